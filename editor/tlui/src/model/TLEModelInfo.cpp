/*
 * Answers lookups in the static model tables: capability rows, signature and switch keywords,
 * magnification and darkness levels, and service flags, all chosen by an editor type, attribute or
 * keyword number. Most lookups scan a table from its start and report a miss through their return
 * value, often leaving the output as it was. The service flag functions share one table that ties
 * each flag to its bit and header position. Helpers for device data, operator inputs, range checks
 * and reading a whole file into memory complete it.
 */
#include "TLEModelInfo.h"

#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>
#include <fd/text.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

struct Table {
  const TLEAttsInfo* rows;
  int size;
};

// Editor types 2 and 4 share one table. An unknown type gives null rows and size 0, which the
// callers take as an empty table.
Table table_of(int editor_type) {
  switch (editor_type) {
    case 1: return {SCAN_ATTS_INFO, SIZEOF_SCAN_ATTS_INFO};
    case 2:
    case 4: return {BOXOUT_ATTS_INFO, SIZEOF_BOXOUT_ATTS_INFO};
    case 3: return {BOXIN_ATTS_INFO, SIZEOF_BOXIN_ATTS_INFO};
    case 5: return {FAX_ATTS_INFO, SIZEOF_FAX_ATTS_INFO};
    case 6: return {IFAX_ATTS_INFO, SIZEOF_IFAX_ATTS_INFO};
    case 7: return {MAIL_ATTS_INFO, SIZEOF_MAIL_ATTS_INFO};
    case 8: return {PRINT_ATTS_INFO, SIZEOF_PRINT_ATTS_INFO};
    case 9: return {FILE_TRASE_ATTS_INFO, SIZEOF_FILE_TRASE_ATTS_INFO};
    case 10: return {EXTERNAL_SVC_ATTS_INFO, SIZEOF_EXTERNAL_SVC_ATTS_INFO};
    case 11: return {HEADER_INFO, SIZEOF_HEADER_INFO};
    default: return {nullptr, 0};
  }
}

// The lists carry no length; a reader has to stop at -1.
constexpr int kPaperlynSignatures[] = {70113, 70114, 70115, -1};
constexpr int kPdfSignatures[] = {70113, 70114, 70116, 70117, -1};
constexpr int kXpsSignatures[] = {70113, 70114, 70147, -1};

// Flag order: scan, box retrieval, box storage, file transfer, internet fax,
// fax, external service, print, mail.
struct FlagRow {
  int TLEServiceFlags::*flag;
  int bit;
  int header_index;
};
// flag_row_of addresses these rows by position, so a row that is moved or inserted here needs the
// same change there.
constexpr FlagRow kFlagRows[] = {
    {&TLEServiceFlags::scan, 0x1, 0},           {&TLEServiceFlags::boxRetrieval, 0x2, 1},
    {&TLEServiceFlags::boxStorage, 0x4, 2},     {&TLEServiceFlags::fileTransfer, 0x80, 6},
    {&TLEServiceFlags::internetFax, 0x10, 5},   {&TLEServiceFlags::fax, 0x8, 4},
    {&TLEServiceFlags::externalService, 0x100, 8}, {&TLEServiceFlags::print, 0x40, 7},
    {&TLEServiceFlags::mail, 0x20, 3},
};

// Types 2 and 3 share the boxRetrieval row, so they also share its flag, bit and header index.
const FlagRow* flag_row_of(int editor_type) {
  switch (editor_type) {
    case 1: return &kFlagRows[0];
    case 2:
    case 3: return &kFlagRows[1];
    case 4: return &kFlagRows[2];
    case 9: return &kFlagRows[3];
    case 6: return &kFlagRows[4];
    case 5: return &kFlagRows[5];
    case 10: return &kFlagRows[6];
    case 8: return &kFlagRows[7];
    case 7: return &kFlagRows[8];
    default: return nullptr;
  }
}

}  // namespace

int TLEGetAttsTableSize(int editor_type) {
  Table t = table_of(editor_type);
  return t.rows ? t.size : 0;
}

const TLEAttsInfo* TLEGetAttsTable(int editor_type) { return table_of(editor_type).rows; }

bool TLEFindAttsInfo(int editor_type, int attribute, TLEAttsInfo& row) {
  Table t = table_of(editor_type);
  for (int i = 0; t.rows && i < t.size; ++i) {
    if (t.rows[i].attribute == attribute) {
      row = t.rows[i];
      return true;
    }
  }
  return false;
}

const int* TLEGetSignatureValues(int format_keyword) {
  switch (format_keyword) {
    case 70107: return kPaperlynSignatures;
    case 70106: return kPdfSignatures;
    case 70146: return kXpsSignatures;
    default: return nullptr;
  }
}

// The count is set to 0 when there is no table, so a caller can loop over it without testing the
// pointer.
const TLESwitchValue* TLEGetBooleanValueTable(int attribute, int* count) {
  const TLESwitchValue* rows = nullptr;
  int n = 0;
  switch (attribute) {
    case 71210: rows = BACKGROUNDELIMANATION; n = SIZEOF_BACKGROUNDELIMANATION; break;
    case 71422: rows = NEXT_ORIGINAL; n = SIZEOF_NEXT_ORIGINAL; break;
    case 73105: rows = REMOTE_PRINT; n = SIZEOF_REMOTE_PRINT; break;
    case 75051: rows = COLLATION; n = SIZEOF_COLLATION; break;
    case 77019: rows = RETRY; n = SIZEOF_RETRY; break;
    default: break;
  }
  if (count) *count = rows ? n : 0;
  return rows;
}

// Only the text "true" counts as on; undefined values, other types and other texts count as off.
// out is left alone when the attribute has no switch table or no row for that state.
void TLEGetBooleanKeyword(int attribute, const TLCore::TLVariant& value, std::string& out) {
  int count = 0;
  const TLESwitchValue* rows = TLEGetBooleanValueTable(attribute, &count);
  if (!rows) return;
  bool on = !value.IsUndefined() && value.GetType() == TLCore::eVtString &&
            std::strcmp(static_cast<const char*>(value), "true") == 0;
  for (int i = 0; i < count; ++i) {
    if (rows[i].state == (on ? 1 : 0)) {
      TLCore::TLVariant keyword(static_cast<TLCore::TLOIDs>(rows[i].keyword));
      const char* name = keyword.GetName();
      out = name ? name : "";
      return;
    }
  }
}

bool TLEGetMagnificationValue(int key, int& value) {
  for (int i = 0; MAGNIFICATION_VALUES_WJ && i < SIZEOF_MAGNIFICATION_VALUES_WJ; ++i) {
    if (MAGNIFICATION_VALUES_WJ[i].level == key) {
      value = MAGNIFICATION_VALUES_WJ[i].keyword;
      return true;
    }
  }
  return false;
}

// Accepts the integer types and those keyword numbers that lie in the plain range, where the OID
// stands for its own number. Other keywords are refused, so they are not taken for quantities.
bool TLEIsPlainNumber(const TLCore::TLVariant& value, int& number) {
  if (value.IsUndefined()) return false;
  switch (value.GetType()) {
    case TLCore::eVtInt:
    case TLCore::eVtUnsigned:
    case TLCore::eVtInt64:
    case TLCore::eVtUInt64:
      number = static_cast<int>(value);
      return true;
    case TLCore::eVtOID: {
      const int id = static_cast<int>(static_cast<TLCore::TLOIDs>(value));
      if (id < TLCore::eOIDPlainMin || id > TLCore::eOIDPlainMax) return false;
      number = id;
      return true;
    }
    default: return false;
  }
}

// Finds the listed keyword whose name reads like the number: a value of 5 matches a keyword named
// "5". Keywords in or below the plain range are passed over, since those are plain numbers
// themselves.
bool TLEListedKeywordOf(const TLEAttsInfo& row, const TLCore::TLVariant& value, int& keyword) {
  int number = 0;
  if (!TLEIsPlainNumber(value, number)) return false;
  const std::string text = std::to_string(number);
  for (const std::int32_t* k = row.values; k && *k != TLE_VALUES_END; ++k) {
    const char* name = TLCore::TLVariant(static_cast<TLCore::TLOIDs>(*k)).GetName();
    if (*k > TLCore::eOIDPlainMax && name && text == name) {
      keyword = *k;
      return true;
    }
  }
  return false;
}

// Takes either a keyword or a level. A known keyword is returned as it is, and an unknown one
// above 69999 is treated as level 0. A level is limited to the table's ends and then rounded
// towards 0: with levels -4, -2, 0, 2, 4, the input -3 gives -2 and 3 gives 2. The rows must be
// sorted by rising level, because the limits are taken from the first and last row.
bool TLEGetDarknessValue(int a, int& value) {
  const TLELevelValue* rows = DARKNESS_MODE_VALUES;
  int n = rows ? SIZEOF_DARKNESS_MODE_VALUES : 0;
  if (n <= 0) return false;
  if (a > 69999) {
    for (int i = 0; i < n; ++i) {
      if (rows[i].keyword == a) {
        value = a;
        return true;
      }
    }
    a = 0;
  }
  if (a < rows[0].level) a = rows[0].level;
  if (a > rows[n - 1].level) a = rows[n - 1].level;
  int level = 0;
  if (a < 0) {
    // From the top: the first level not below A, or 0 when reached first.
    for (int i = 0; i < n; ++i) {
      if (rows[i].level == 0 || rows[i].level >= a) {
        level = rows[i].level;
        break;
      }
    }
  } else if (a > 0) {
    // From the level-0 row on: the last level not above A.
    for (int i = 0; i < n; ++i) {
      if (rows[i].level < 0) continue;
      if (rows[i].level <= a) level = rows[i].level;
    }
  }
  for (int i = 0; i < n; ++i) {
    if (rows[i].level == level) {
      value = rows[i].keyword;
      return true;
    }
  }
  return false;
}

bool TLEGetDeviceInfo(int model_index, TLADeviceInfo& info) {
  if (TLA_GetDeviceInfo(model_index, &info) != 0) {
    TLESetLastResult(TLE_NO_MEMORY);
    return false;
  }
  return true;
}

bool TLEUpdateCapabilities() {
  if (TLA_Update() != 0) {
    TLESetLastResult(TLE_NO_MEMORY);
    return false;
  }
  return true;
}

void TLECutSysOid(std::string& out, const char* oid, int n) {
  out = oid ? oid : "";
  if (n <= 0) return;
  std::size_t pos = 0;
  for (int dots = 0; dots < n; ++dots) {
    pos = out.find('.', dots == 0 ? 0 : pos + 1);
    if (pos == std::string::npos) return;
  }
  out.resize(pos);
}

int TLECountOperatorInputs() {
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  if (!setup) return 0;
  int count = 0;
  for (int g = 0; g < setup->GetEditGroupCount(); ++g) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(g);
    if (group) count += group->GetEditItemDetailInfoCount();
  }
  return count;
}

bool TLEIsLengthOutside(const char* text, int min, int max) {
  // Measures in code page 932 rather than by strlen. The signed wide type keeps the comparison
  // right for a negative min, which an unsigned length would turn into a huge number.
  long long length = text ? static_cast<long long>(fd::text::cp932_length(text)) : 0;
  return length < min || length > max;
}

bool TLEIsValueOutside(int value, int min, int max) { return value < min || value > max; }

void TLEResetServiceFlags(TLEServiceFlags& flags) { flags = TLEServiceFlags(); }

// A flag counts as set as soon as it differs from -1, so a flag of 0 counts too.
bool TLEAnyServiceFlagSet(const TLEServiceFlags& flags) {
  for (const auto& r : kFlagRows)
    if (flags.*r.flag != -1) return true;
  return false;
}

// Clears the flags first, so nothing from an earlier call remains. Bits 0x81 set scan (0x1) and
// fileTransfer (0x80); bits without a row are ignored.
void TLESetServiceFlagsFromBits(TLEServiceFlags& flags, int bits) {
  TLEResetServiceFlags(flags);
  for (const auto& r : kFlagRows)
    if (bits & r.bit) flags.*r.flag = 1;
}

// Returns 0 for an unknown type, where TLEHeaderServiceIndex returns -1 because 0 is a real header
// index.
int TLEServiceFlagOf(const TLEServiceFlags& flags, int editor_type) {
  const FlagRow* r = flag_row_of(editor_type);
  return r ? flags.*(r->flag) : 0;
}

int TLEHeaderServiceIndex(int editor_type) {
  const FlagRow* r = flag_row_of(editor_type);
  return r ? r->header_index : -1;
}

// Reads the whole file at once and reports trouble through error_ instead of throwing. The object
// owns data_ until Release; each failure path closes the file and leaves no partial data behind.
BinaryFileIn::BinaryFileIn(const char* path) {
  try {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
      // errno is read straight after fopen, before another call can change it. A null path counts
      // as not found.
      error_ = (!path || errno == ENOENT || errno == ENOTDIR) ? eNotFound
               : (errno == EACCES || errno == EPERM)          ? eAccessDenied
                                                              : eFileError;
      return;
    }
    struct stat st {};
    long length = -1;
    // Opening a folder for reading can succeed, so the file type is checked before the length is
    // trusted.
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && std::fseek(f, 0, SEEK_END) == 0)
      length = std::ftell(f);
    std::rewind(f);
    if (length < 0) {
      std::fclose(f);
      error_ = eFileError;  // a folder or a stream without a length
      return;
    }
    if (length == 0) {
      std::fclose(f);
      error_ = eEmptyFile;
      return;
    }
    // size_ is an int, so a longer file could not be described by it.
    if (length > 0x7FFFFFFF) {
      std::fclose(f);
      error_ = eNoMemory;
      return;
    }
    data_ = new (std::nothrow) unsigned char[static_cast<std::size_t>(length)];
    if (!data_) {
      std::fclose(f);
      error_ = eNoMemory;
      return;
    }
    std::size_t read = std::fread(data_, 1, static_cast<std::size_t>(length), f);
    std::fclose(f);
    if (read < static_cast<std::size_t>(length)) {
      Release();
      error_ = eShortRead;
      return;
    }
    size_ = static_cast<int>(length);
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the buffer is freed
    // here.
    Release();
    error_ = eOther;
  }
}

BinaryFileIn::~BinaryFileIn() { Release(); }

void BinaryFileIn::Release() {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
}
