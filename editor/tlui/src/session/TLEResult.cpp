/*
 * Translates between the numberings the editor and the document library use for results and
 * service types, and finds the names that go with them. Each translation searches a constant table
 * or a switch, keeps no state and has a fixed answer for a number it does not know: TLE_SYSTEM for
 * results, 0 for types and name ids.
 */
#include "TLEResult.h"

#include <TLCore/TLResult.h>
#include <TLCore/TLServiceItemMeta.h>

#include <iterator>

namespace {

constexpr TLEResultName kResults[] = {
    {0, "Success"},
    {10, "Invalida Arg"},
    {20, "Canceld"},
    {30, "Invalid file format"},
    {1000, "No value"},
    {1001, "Outof upper"},
    {1002, "No specified value"},
    {1003, "No default value"},
    {1004, "Prohibited text"},
    {111, "No memory"},
    {1008, "System"},
    {1005, "Access denied"},
    {1006, "Disk full"},
    {1007, "Invalid param"},
    {1500, "read reg fail"},
    {1501, "write reg fail"},
    {1502, "write xml fail"},
    {1503, "move temp file fail"},
};

struct TypePair {
  int document;
  int editor;
};
using ST = TLCore::TLServiceItemMeta;
// Searched in both directions, so a number may stand only once in each column; a second row with
// it would never be found. The box names cross over: eBoxIn pairs with TLE_SVC_BOX_OUT.
constexpr TypePair kTypes[] = {
    {ST::eScan, TLE_SVC_SCAN},         {ST::eBoxIn, TLE_SVC_BOX_OUT},
    {ST::eBoxOut, TLE_SVC_BOX_IN2},    {ST::eMail, TLE_SVC_MAIL},
    {ST::eFax, TLE_SVC_FAX},           {ST::eIFax, TLE_SVC_IFAX},
    {ST::eFileTransfer, TLE_SVC_FILE_TRANSFER}, {ST::ePrint, TLE_SVC_PRINT},
    {ST::eExternalService, TLE_SVC_EXTERNAL},
};

struct NamePair {
  int editor;
  unsigned string_id;
};
// Editor types 2, 3 and 4 share one name, so a string id does not lead back to a single type.
constexpr NamePair kNames[] = {
    {0, 2108}, {1, 2100}, {2, 2101}, {3, 2101}, {4, 2101}, {9, 2105},
    {8, 2104}, {7, 2106}, {5, 2102}, {6, 2103}, {10, 2107},
};

}  // namespace

const TLEResultName* TLEResultTable(int* count) {
  if (count) *count = static_cast<int>(std::size(kResults));
  return kResults;
}

int TLEConvertCoreResult(int core_result) {
  switch (core_result) {
    case TLCore::eSuccess: return TLE_SUCCESS;
    case TLCore::eOutOfMemory: return TLE_NO_MEMORY;
    case 4: case 7: case TLCore::eReadFailed: return TLE_INVALID_FILE_FORMAT;
    case TLCore::eNotPermitted: case 8: return TLE_ACCESS_DENIED;
    case TLCore::eDiskFull: return TLE_DISK_FULL;
    case TLCore::eInvalidArgument: case 10: return TLE_INVALID_PARAM;
    case TLCore::eNotFound: return TLE_NO_VALUE;
    default: return TLE_SYSTEM;
  }
}

int TLEToEditorServiceType(int document_type) {
  for (const auto& p : kTypes)
    if (p.document == document_type) return p.editor;
  return 0;
}

int TLEToDocumentServiceType(int editor_type) {
  for (const auto& p : kTypes)
    if (p.editor == editor_type) return p.document;
  return 0;
}

// 0 means that the type has no name; TLELoadServiceTypeName relies on this and loads nothing then.
unsigned TLEServiceTypeNameId(int editor_type) {
  for (const auto& p : kNames)
    if (p.editor == editor_type) return p.string_id;
  return 0;
}
