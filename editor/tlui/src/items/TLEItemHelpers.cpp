/*
 * Fills, resets and removes attributes of a service item with the help of the capability table for
 * its editor type, converts the input medium size between a keyword and a dimension, and wraps
 * registry access. The default functions share one path: the item's service type picks a table,
 * each row names an attribute, and GetDefaultValue turns that row into a value. Core failures
 * there are logged and the loop goes on, while WriteInputMediumSize also returns them. The
 * operator input functions work on the session's current document, so they do nothing without one.
 */
#include "TLEItemHelpers.h"

#include "TLEModelInfo.h"
#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <strings.h>
#include <tlui/security/TLESignatureSettings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using TLCore::TLOIDs;
using TLCore::TLVariant;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// Logs a core error and lets the caller go on, for steps whose failure must not stop the rest of a
// loop.
void log_failure(int rc) {
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

constexpr int kStandardSize = 70940;
constexpr int kNonStandardSize = 70941;
constexpr int kX = 71504, kY = 71505, kW = 71506, kH = 71507, kUnit = 71513;

}  // namespace

// Returns 0 for a null item or one without meta data. No capability table belongs to 0, so loops
// over the rows of such an item end before they touch it.
int GetItemServiceType(TLCore::TLServiceItem* item) {
  if (!item || !item->GetMeta()) return 0;
  return TLEToEditorServiceType(item->GetMeta()->GetServiceType());
}

// Rows and count come from the same type, so an index below the returned count fits the table. The
// pointer may still be set to null, which callers must test.
int GetItemCapabilityRows(TLCore::TLServiceItem* item, const TLEAttsInfo** rows) {
  int type = GetItemServiceType(item);
  if (rows) *rows = TLEGetAttsTable(type);
  return TLEGetAttsTableSize(type);
}

// These four attributes have no default: FillMissingDefaults leaves them absent, and
// ResetToDefaults removes them without setting them again.
bool HasDefaultValue(int attribute) {
  return attribute != 70410 && attribute != 73104 && attribute != 73150 && attribute != 74002;
}

// Attributes whose default depends on the item or is fixed here come first; the others follow the
// syntax type of their row. An unlisted syntax gives an undefined variant.
TLVariant GetDefaultValue(TLCore::TLServiceItem* item, const TLEAttsInfo& row) {
  switch (row.attribute) {
    case 70112: {
      bool supported = false;
      try {
        // The handler may throw for an item it cannot deal with; that counts as not supported, so
        // the default becomes 70114 and the caller's loop is not broken off.
        supported = TLUI::NLogic::TLESignatureHandler(item).IsSupported();
      } catch (...) {
        supported = false;
      }
      return TLVariant(oid(supported ? 70113 : 70114));
    }
    case 77002: {
      std::string label;
      TLELoadServiceTypeName(GetItemServiceType(item), label);
      return TLVariant(label.c_str());
    }
    case 77020: return TLVariant(0);
    default: break;
  }
  switch (row.type) {
    case TLE_SYNTAX_KEYWORD_CHOICE:
    case TLE_SYNTAX_SECURITY_CHOICE: {
      // This is the core's service type, not the editor type that GetItemServiceType returns, so 4
      // and 7 must not be read as rows of the editor tables.
      int document_type = item && item->GetMeta() ? item->GetMeta()->GetServiceType() : 0;
      if (row.attribute == 70100 && (document_type == 4 || document_type == 7))
        return TLVariant(oid(70104));
      return TLVariant(oid(row.defaultValue));
    }
    case TLE_SYNTAX_TEXT:
    case TLE_SYNTAX_PASSWORD:
    case TLE_SYNTAX_DESTINATION: return TLVariant("");
    case TLE_SYNTAX_NUMBER: return TLVariant(row.defaultValue);
    // A boolean is stored as the name of its keyword, not as the keyword itself;
    // TLEGetBooleanKeyword likewise compares such a value as text.
    case TLE_SYNTAX_BOOLEAN_CHOICE: {
      TLVariant keyword(oid(row.defaultValue));
      const char* name = keyword.GetName();
      return TLVariant(name ? name : "");
    }
    default: return TLVariant();
  }
}

// Adds defaults only where a read of the attribute fails, so values already present are kept.
// Running it again adds nothing for attributes that can be read by then.
void FillMissingDefaults(TLCore::TLServiceItem* item) {
  const TLEAttsInfo* rows = nullptr;
  int count = GetItemCapabilityRows(item, &rows);
  for (int i = 0; rows && i < count; ++i) {
    // The size row is looked up and stored under 70900, yet GetDefaultValue still gets the
    // unchanged row, so the default comes from the row of 70940.
    int attribute = rows[i].attribute == kStandardSize ? 70900 : rows[i].attribute;
    TLVariant present;
    if (item->GetAttributeValue(present, oid(attribute), 0) == 0) continue;
    if (!HasDefaultValue(attribute)) continue;
    log_failure(item->AddAttributeValue(oid(attribute), GetDefaultValue(item, rows[i])));
  }
}

void ResetToDefaults(TLCore::TLServiceItem* item) {
  const TLEAttsInfo* rows = nullptr;
  int count = GetItemCapabilityRows(item, &rows);
  for (int i = 0; rows && i < count; ++i) {
    int attribute = rows[i].attribute;
    item->RemoveAttributeValue(oid(attribute));
    if (HasDefaultValue(attribute))
      log_failure(item->SetAttributeValue(oid(attribute), GetDefaultValue(item, rows[i]), 0));
  }
  // Edit groups that hold no input are dropped once, after the loop, rather than after each
  // attribute.
  RemoveEmptyEditGroups();
}

// Takes out the first operator input bound to the attribute and reports its group, position and
// name. The outputs are optional and stay untouched when false is returned. The group itself stays
// even if it is now empty; RemoveEmptyEditGroups deals with that, and until it runs the reported
// group index still fits.
bool FindAndRemoveOperatorInput(TLCore::TLServiceItem* item, int attribute, int* group_index,
                                int* position, std::string* name) {
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  if (!item || !setup) return false;
  std::intptr_t identity = item->GetAttributeID(oid(attribute));
  if (identity == 0) return false;
  for (int g = 0; g < setup->GetEditGroupCount(); ++g) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(g);
    for (int i = 0; group && i < group->GetEditItemDetailInfoCount(); ++i) {
      TLCore::TLEditItemDetailInfo* input = group->GetEditItemDetailInfo(i);
      // An input belongs to the attribute when the address of its detail info equals the attribute
      // ID, so this is a comparison of identity, not of names or values.
      if (!input || reinterpret_cast<std::intptr_t>(&input->GetDetailInfo()) != identity) continue;
      // The name is copied before the removal, because the input may not outlive it.
      if (name) name->assign(input->GetName() ? input->GetName() : "");
      if (group_index) *group_index = g;
      if (position) *position = i;
      // A failed removal is only logged; the function still returns true because the input was
      // found.
      log_failure(group->RemoveEditItemDetailInfo(i));
      return true;
    }
  }
  return false;
}

void RemoveEmptyEditGroups() {
  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  if (!setup) return;
  // Runs from the last group to the first, since removing a group shifts the ones behind it. With
  // groups 1 and 2 empty, a forward loop would remove 1 and then skip the old 2, now at index 1.
  for (int g = setup->GetEditGroupCount() - 1; g >= 0; --g) {
    TLCore::TLEditGroup* group = setup->GetEditGroup(g);
    if (group && group->GetEditItemDetailInfoCount() == 0) setup->RemoveEditGroup(group);
  }
}

// Gives a dimension only when every attribute of the non-standard table can be read. One missing
// attribute makes it a keyword choice, with 70901 if no standard size is stored either.
void ReadInputMediumSize(TLCore::TLServiceItem* item, int& kind, TLVariant& value) {
  int height = 15, width = 15;
  bool all = true;
  for (int i = 0; NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS && i < SIZEOF_NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS; ++i) {
    TLVariant v;
    int attribute = NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS[i];
    if (item->GetAttributeValue(v, oid(attribute), 0) != 0) {
      all = false;
      break;
    }
    if (attribute == kH) height = static_cast<int>(v);
    if (attribute == kW) width = static_cast<int>(v);
  }
  if (!all) {
    kind = TLE_SYNTAX_KEYWORD_CHOICE;
    if (item->GetAttributeValue(value, oid(kStandardSize), 0) != 0) value = TLVariant(oid(70901));
    return;
  }
  kind = TLE_SYNTAX_MEDIUM_SIZE;
  // The order is height, then width; WriteInputMediumSize and GetInputMediumSizeText rely on it
  // through first and second.
  value = TLVariant(height, width);
}

// Writes one form and removes the other, so that ReadInputMediumSize finds just one. It returns 0
// or the converted result of the first failed step; steps already done are not undone.
int WriteInputMediumSize(TLCore::TLServiceItem* item, int kind, const TLVariant& value) {
  auto step = [&](int rc) {
    if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
    return rc == 0 ? 0 : TLEConvertCoreResult(rc);
  };
  if (kind == TLE_SYNTAX_KEYWORD_CHOICE) {
    if (int rc = step(item->SetAttributeValue(oid(kStandardSize), value, 0))) return rc;
    // These must go, because ReadInputMediumSize prefers a complete set of them over the keyword
    // just stored.
    for (int i = 0; NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS && i < SIZEOF_NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS; ++i)
      log_failure(item->RemoveAttributeValue(oid(NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS[i])));
    log_failure(item->RemoveAttributeValue(oid(kNonStandardSize)));
    return 0;
  }
  TLCore::tagDIMENSION size = static_cast<TLCore::tagDIMENSION>(value);
  if (int rc = step(item->SetAttributeValue(oid(kNonStandardSize), TLVariant(0), 0))) return rc;
  if (int rc = step(item->SetAttributeValue(oid(kX), TLVariant(0), 0))) return rc;
  if (int rc = step(item->SetAttributeValue(oid(kY), TLVariant(0), 0))) return rc;
  if (int rc = step(item->SetAttributeValue(oid(kW), TLVariant(size.second), 0))) return rc;
  if (int rc = step(item->SetAttributeValue(oid(kH), TLVariant(size.first), 0))) return rc;
  if (int rc = step(item->SetAttributeValue(oid(kUnit), TLVariant(oid(71515)), 0))) return rc;
  // The standard size goes last, so a failure in an earlier step leaves the old keyword in place.
  if (int rc = step(item->RemoveAttributeValue(oid(kStandardSize)))) return rc;
  return 0;
}

void GetInputMediumSizeText(const TLVariant& value, std::string& out) {
  if (value.GetType() == TLCore::eVtDimension) {
    TLCore::tagDIMENSION size = static_cast<TLCore::tagDIMENSION>(value);
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%ld", static_cast<long>(size.first));
    std::snprintf(b, sizeof b, "%ld", static_cast<long>(size.second));
    out = TLEInsertTexts(TLELoadString(2070), {a, b});
    return;
  }
  const char* text = static_cast<const char*>(value);
  out = text ? text : "";
}

void TLEBackslashesToSlashes(std::string& text) {
  for (char& c : text)
    if (c == '\\') c = '/';
}

void TLESlashesToBackslashes(std::string& text) {
  for (char& c : text)
    if (c == '/') c = '\\';
}

int TLETextToNumber(const char* text) { return text ? std::atoi(text) : 0; }

// Pads to at least four characters and does not cut longer numbers: 7 becomes "0007" and 12345
// stays "12345". The buffer holds the longest int with its sign.
std::string TLENumberToText(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", number);
  return text;
}

// Opens first and creates only if that fails, which is how it knows what to report in created. The
// work is done on a local key, so on failure the key held so far stays open.
long TLERegKey::Create(HKEY root, const char* subkey, bool* created) {
  fd::registry::Key key;
  bool existed = key.open(root, subkey ? subkey : "");
  if (!existed && !key.create(root, subkey ? subkey : "")) return TLE_REG_ACCESS_DENIED;
  if (created) *created = !existed;
  Close();
  key_ = key;
  return TLE_REG_OK;
}

long TLERegKey::Open(HKEY root, const char* subkey) {
  fd::registry::Key key;
  if (!key.open(root, subkey ? subkey : "")) return TLE_REG_NOT_FOUND;
  Close();
  key_ = key;
  return TLE_REG_OK;
}

long TLERegKey::Close() {
  key_.close();
  return TLE_REG_OK;
}

long TLERegKey::QueryDword(std::uint32_t& out, const char* name) const {
  if (!key_.is_open()) return TLE_REG_NOT_FOUND;
  return key_.get_dword(name ? name : "", out) ? TLE_REG_OK : TLE_REG_NOT_FOUND;
}

// Copies a string with its terminator; size is the buffer's capacity on entry and the bytes needed
// on return. With a null or too small buffer it returns 234 and the size to retry with: "abc"
// needs 4.
long TLERegKey::Query(char* buffer, const char* name, std::uint32_t* size) const {
  if (!key_.is_open() || !size) return TLE_REG_NOT_FOUND;
  std::string value;
  if (!key_.get_string(name ? name : "", value)) return TLE_REG_NOT_FOUND;
  std::uint32_t needed = static_cast<std::uint32_t>(value.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return 234;
  }
  std::memcpy(buffer, value.c_str(), needed);
  *size = needed;
  return TLE_REG_OK;
}

long TLERegKey::SetDword(std::uint32_t value, const char* name) {
  if (!key_.is_open()) return TLE_REG_NOT_FOUND;
  return key_.set_dword(name ? name : "", value) ? TLE_REG_OK : TLE_REG_ACCESS_DENIED;
}

// Searches depth first, a key before its subkeys, and stops at the first whose Name and InstallDir
// both match without regard to case. Only a match writes out. It returns 1000 when nothing
// matches, or the open error when path itself cannot be opened.
long FindRegistryKey(HKEY root, const char* path, const char* folder, const char* name,
                     std::string& out) {
  TLERegKey key;
  if (long rc = key.Open(root, path); rc != TLE_REG_OK) return rc;
  if (!key.key().values().empty()) {
    std::string found_name, found_dir;
    key.key().get_string("Name", found_name);
    key.key().get_string("InstallDir", found_dir);
    if (::strcasecmp(found_name.c_str(), name ? name : "") == 0 &&
        ::strcasecmp(found_dir.c_str(), folder ? folder : "") == 0) {
      out = path ? path : "";
      return 0;
    }
  }
  // A key whose values do not match may still hold the product's key below it.
  for (const std::string& sub : key.key().subkeys()) {
    // A subkey that cannot be opened counts as no match, so the search goes on with the next one.
    std::string below = std::string(path ? path : "") + "\\" + sub;
    if (FindRegistryKey(root, below.c_str(), folder, name, out) == 0) return 0;
  }
  return 1000;
}
