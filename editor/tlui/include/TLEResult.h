// Result numbers of an editing session and the conversions every part of the
// editor uses: document-library results to session results, and the
// document's service types to the editor's own service numbers and back.
#pragma once

#include <tlui_export.h>

#include <string>

// The session's result numbers.  The names (as the error log writes them)
// are kept exactly, spelling included.
enum TLE_result_t : int {
  TLE_SUCCESS = 0,
  TLE_INVALID_ARG = 10,
  TLE_CANCELED = 20,
  TLE_INVALID_FILE_FORMAT = 30,
  TLE_NO_VALUE = 1000,
  TLE_OUTOF_UPPER = 1001,
  TLE_NO_SPECIFIED_VALUE = 1002,
  TLE_NO_DEFAULT_VALUE = 1003,
  TLE_PROHIBITED_TEXT = 1004,
  TLE_NO_MEMORY = 111,
  TLE_SYSTEM = 1008,
  TLE_ACCESS_DENIED = 1005,
  TLE_DISK_FULL = 1006,
  TLE_INVALID_PARAM = 1007,
  TLE_READ_REG_FAIL = 1500,
  TLE_WRITE_REG_FAIL = 1501,
  TLE_WRITE_XML_FAIL = 1502,
  TLE_MOVE_TEMP_FILE_FAIL = 1503,
};

// Unnamed results a session may end with (document opening and model checks).
constexpr int TLE_VERSION_NOT_SUPPORTED = 40;
constexpr int TLE_ADAPTER_FAILED = 50;
constexpr int TLE_MODEL_NOT_POOLED = 60;
constexpr int TLE_MODEL_MAP_MISMATCH = 70;
constexpr int TLE_TARGET_NOT_POOLED = 80;
constexpr int TLE_TARGET_NOT_IN_LIST = 90;
constexpr int TLE_TARGETS_NOT_OFFERED = 100;
constexpr int TLE_MIXED_GENERATIONS = 110;
// Answer of UIC_GetXMLBuff when the caller's buffer is missing or too small.
constexpr int TLE_BUFFER_TOO_SMALL = 5000;

struct TLEResultName {
  int number;
  const char* name;
};
// The table of named results in its fixed order; *COUNT gets its length.
TLUI_EXPORT const TLEResultName* TLEResultTable(int* count);

// The document library's result (TLCore::TLResult) as a session result.
TLUI_EXPORT int TLEConvertCoreResult(int core_result);

// Editor service numbers (they differ from the document's service types).
enum TLEServiceType : int {
  TLE_SVC_START = 0,  // the flow's start item
  TLE_SVC_SCAN = 1,
  TLE_SVC_BOX_IN = 2,
  TLE_SVC_BOX_OUT = 3,
  TLE_SVC_BOX_IN2 = 4,
  TLE_SVC_FAX = 5,
  TLE_SVC_IFAX = 6,
  TLE_SVC_MAIL = 7,
  TLE_SVC_PRINT = 8,
  TLE_SVC_FILE_TRANSFER = 9,
  TLE_SVC_EXTERNAL = 10,
  TLE_SVC_HEADER = 11,  // the job-template header in capability lookups
};

// Document service type -> editor service type; 0 when not in the table.
TLUI_EXPORT int TLEToEditorServiceType(int document_type);
// Editor service type -> document service type; 0 when not in the table.
TLUI_EXPORT int TLEToDocumentServiceType(int editor_type);
// The string number of an editor service type's display name; 0 when none.
TLUI_EXPORT unsigned TLEServiceTypeNameId(int editor_type);
