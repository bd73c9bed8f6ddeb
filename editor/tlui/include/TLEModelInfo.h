// The editor's access to what the selected device models support: the
// capability table of each editor service type, single-attribute value
// tables, device information and table updates that record their failures,
// sysObjectID cutting, and small shared utilities (operator-input count,
// length and range checks, the service flags, a whole-file reader).
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <tldevadapter.h>
#include <tldevbase.h>

#include <cstddef>
#include <string>

namespace TLCore {
class TLVariant;
}

// Capability table of an editor service type (2 and 4 share the box-storing
// table; 11 is the header's); size 0 and null for any other type.
TLUI_EXPORT int TLEGetAttsTableSize(int editor_type);
TLUI_EXPORT const TLEAttsInfo* TLEGetAttsTable(int editor_type);
// Copies the first row of the type's table for ATTRIBUTE; false when none.
TLUI_EXPORT bool TLEFindAttsInfo(int editor_type, int attribute, TLEAttsInfo& row);

// Signature keywords offered for an output format keyword, ended by -1; null
// for other formats.
TLUI_EXPORT const int* TLEGetSignatureValues(int format_keyword);
// The two-row on/off table of a boolean attribute (71210, 71422, 73105,
// 75051, 77019); null (and *COUNT 0) for others.
TLUI_EXPORT const TLESwitchValue* TLEGetBooleanValueTable(int attribute, int* count = nullptr);
// The keyword text of the on/off row matching VALUE ("true" text: state 1,
// anything else: state 0); OUT unchanged for an attribute without a table.
TLUI_EXPORT void TLEGetBooleanKeyword(int attribute, const TLCore::TLVariant& value,
                                      std::string& out);
TLUI_EXPORT bool TLEGetMagnificationValue(int key, int& value);
// Whether VALUE is a plain number rather than a keyword: the document library
// reads a keyword whose text is a number ("100" of a magnification ratio,
// "-30" of a darkness step) as that number, an identifier in the plain range.
// NUMBER takes it.
TLUI_EXPORT bool TLEIsPlainNumber(const TLCore::TLVariant& value, int& number);
// The keyword of ROW's value list whose text is VALUE's plain number; false
// for a keyword, a text, or a number the row does not list.
TLUI_EXPORT bool TLEListedKeywordOf(const TLEAttsInfo& row, const TLCore::TLVariant& value,
                                    int& keyword);
// The darkness keyword for a level (or a keyword above 69999).
TLUI_EXPORT bool TLEGetDarknessValue(int level_or_keyword, int& value);

// Adapter calls whose failure stores the session result 111.
TLUI_EXPORT bool TLEGetDeviceInfo(int model_index, TLADeviceInfo& info);
TLUI_EXPORT bool TLEUpdateCapabilities();

// The first N dot-separated components of OID (the whole text when it has
// fewer, or for N <= 0).
TLUI_EXPORT void TLECutSysOid(std::string& out, const char* oid, int n);

// Operator-input items in all edit groups of the current document.
TLUI_EXPORT int TLECountOperatorInputs();
// Length in code-page-932 bytes (0 for null) below MIN or above MAX.
TLUI_EXPORT bool TLEIsLengthOutside(const char* text, int min, int max);
TLUI_EXPORT bool TLEIsValueOutside(int value, int min, int max);

// Service flags: all -1; true when any flag is not -1; the flags from the
// adapter's supported-service bits; the flag of an editor service type.
TLUI_EXPORT void TLEResetServiceFlags(TLEServiceFlags& flags);
TLUI_EXPORT bool TLEAnyServiceFlagSet(const TLEServiceFlags& flags);
TLUI_EXPORT void TLESetServiceFlagsFromBits(TLEServiceFlags& flags, int bits);
// The flag of EDITOR_TYPE (0 for types without one).
TLUI_EXPORT int TLEServiceFlagOf(const TLEServiceFlags& flags, int editor_type);
// Index of the document header's service flag compared with EDITOR_TYPE's
// flag; -1 for types without one.
TLUI_EXPORT int TLEHeaderServiceIndex(int editor_type);

// A whole file in memory.
class TLUI_EXPORT BinaryFileIn {
 public:
  enum FErrorCode {
    eNone = 0, eNotFound = 1, eFileError = 2, eShortRead = 3, eAccessDenied = 4,
    eEmptyFile = 5, eNoMemory = 6, eOther = 7,
  };
  explicit BinaryFileIn(const char* path);
  ~BinaryFileIn();
  BinaryFileIn(const BinaryFileIn&) = delete;
  BinaryFileIn& operator=(const BinaryFileIn&) = delete;
  void Release();

  int size() const { return size_; }
  const unsigned char* data() const { return data_; }
  FErrorCode error() const { return error_; }

 private:
  int size_ = 0;
  unsigned char* data_ = nullptr;
  FErrorCode error_ = eNone;
};
