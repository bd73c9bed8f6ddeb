// Capability base shared by the capability adapter, the per-model capability
// plug-ins and the editor:
//  - the row layouts of the capability tables (TLEAttsInfo and the small rows),
//  - the item kinds and operation codes of the editor's service flow,
//  - TLDevUtil, helpers that compare sysObjectID and dotted version texts,
//  - the default availability rules, one class per service, from which a
//    plug-in derives its own rules.
#pragma once

#include <tldevbase_export.h>

#include <cstdint>

// Identifier of a keyword or attribute element of the job-template document
// library; only the number travels through the capability tables.
using TLEOid = std::int32_t;

// Kind of an item in the editor's service flow.
enum TLE_item_t : std::int32_t {
  TLE_ITEM_START = 0,
  TLE_ITEM_SCAN = 1,
  TLE_ITEM_BOX = 2,
  TLE_ITEM_BOX_IN = 3,
  TLE_ITEM_BOX_OUT = 4,
  TLE_ITEM_FAX = 5,
  TLE_ITEM_IFAX = 6,
  TLE_ITEM_MAIL = 7,
  TLE_ITEM_PRINT = 8,
  TLE_ITEM_FILE_TRANSFER = 9,
  TLE_ITEM_EXTERNAL_SERVICE = 10,
};

// Editing operation asked about an item (passed as a plain int).
enum TLEItemOperation : std::int32_t {
  TLE_OP_MOVE_UP = 0,
  TLE_OP_MOVE_DOWN = 1,
  TLE_OP_APPEND = 2,
  TLE_OP_CUT = 3,
  TLE_OP_PASTE = 4,
  TLE_OP_COPY = 5,
  TLE_OP_DELETE = 6,
  TLE_OP_RESET = 7,
  TLE_OP_DROP = 8,
};

// Value types: bits of TLEAttsInfo::type and TLEAttsInfo::types.
enum TLEValueType : std::int32_t {
  TLE_VT_KEYWORD = 1,
  TLE_VT_TEXT = 2,
  TLE_VT_TEXT_CHOICE = 4,
  TLE_VT_NUMBER = 8,
  TLE_VT_INTEGER_CHOICE = 16,
  TLE_VT_PASSWORD = 32,
  TLE_VT_DESTINATION = 64,
  TLE_VT_CUSTOM_SIZE = 128,
  TLE_VT_TEXT_DIALOG = 256,
  TLE_VT_ON_OFF = 512,
  TLE_VT_KEYWORD_DIALOG = 1024,
};

// Bits of TLEAttsInfo::flags.
enum TLEAttsFlag : std::int32_t {
  TLE_ATTS_LIST_DETAILS = 1,  // the operator-input view lists every detail row
  TLE_ATTS_INDENTED = 2,      // shown indented under the setting before it
  TLE_ATTS_ROW_STATE = 512,   // handed to the editor row's state as bit 8
};

// End marker of a TLEAttsInfo value list.
constexpr std::int32_t TLE_VALUES_END = -1;

// One identifier row (the parts of a custom size).
using TLEAttributeId = TLEOid;

// On/off row: the keyword the editor shows and the state it stands for.
struct TLESwitchValue {
  TLEOid keyword;
  std::int32_t state;
};

// Level row: a darkness step or magnification percentage and its keyword.
struct TLELevelValue {
  std::int32_t level;
  TLEOid keyword;
};

// Unit row: an attribute and the string number of its unit name.
struct TLEUnitInfo {
  TLEOid attribute;
  std::int32_t unitText;
};

// One setting of a service step: its value type, the types an operator input
// may take, its limits, default and allowed keywords (ended by -1, or null).
struct TLDEVBASE_EXPORT TLEAttsInfo {
  TLEOid attribute = 0;
  std::int32_t type = 0;
  std::int32_t types = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t defaultValue = 0;
  const std::int32_t* values = nullptr;
  std::int32_t flags = 0;

  constexpr TLEAttsInfo() = default;
  constexpr TLEAttsInfo(TLEOid attribute_, std::int32_t type_, std::int32_t types_,
                        std::int32_t minimum_, std::int32_t maximum_,
                        std::int32_t default_value, const std::int32_t* values_,
                        std::int32_t flags_)
      : attribute(attribute_), type(type_), types(types_), minimum(minimum_),
        maximum(maximum_), defaultValue(default_value), values(values_), flags(flags_) {}
  TLEAttsInfo(const TLEAttsInfo& other) = default;

  // Copies the row as it is; the value list is shared, not duplicated.
  TLEAttsInfo& operator=(const TLEAttsInfo& other);
};

// Static helpers over sysObjectID texts ("1.3.6.1...") and dotted versions.
class TLDEVBASE_EXPORT TLDevUtil {
 public:
  // Number of components: 0 for null or empty; a trailing '.' adds none.
  static int GetSysOidFigures(const char* oid);
  // Value of the last component of a 15-component text, else -1.
  static int GetSysOidLastFigureValue(const char* oid);
  // Whether B agrees with A over A's first N components (N 0: the whole
  // text).  Components are compared whole: "1.3" never agrees with "1.35".
  static bool IsEqualSysOid(const char* a, const char* b, int n);
  // 1 when version A is newer than B, -1 when older, 0 when equal.
  static int CompVersion(const char* a, const char* b);
  // True for null or an empty text.
  static bool IsEmpty(const char* text);
};

// Default availability rules.  Each class answers two questions about an
// item of its service: may operation OP be applied to it (self rule, PARENT
// is the kind of the item before it or 0), and may an item of kind OTHER be
// placed after it (next-item rule, FIRST is the kind of the first service
// item of its branch, OP is TLE_OP_APPEND or TLE_OP_DROP).  A plug-in
// derives from these classes and replaces either answer for its models.
#define TLDEV_DECLARE_SERVICE_RULE(Class)                                     \
  class TLDEVBASE_EXPORT Class {                                              \
   public:                                                                    \
    Class();                                                                  \
    Class(const Class& other);                                                \
    virtual ~Class();                                                         \
    Class& operator=(const Class& other);                                     \
    virtual int IsAvailable(int op, TLE_item_t first, TLE_item_t other);      \
    virtual int IsAvailable(int op, TLE_item_t parent);                       \
  }

TLDEV_DECLARE_SERVICE_RULE(TLServiceScan);
TLDEV_DECLARE_SERVICE_RULE(TLServiceBox);
TLDEV_DECLARE_SERVICE_RULE(TLServiceFax);
TLDEV_DECLARE_SERVICE_RULE(TLServiceIFax);
TLDEV_DECLARE_SERVICE_RULE(TLServiceFileTransfer);
TLDEV_DECLARE_SERVICE_RULE(TLServicePrint);
TLDEV_DECLARE_SERVICE_RULE(TLServiceMail);
TLDEV_DECLARE_SERVICE_RULE(TLServiceExternalService);

#undef TLDEV_DECLARE_SERVICE_RULE
