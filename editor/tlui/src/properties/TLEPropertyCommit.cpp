// The commit rules of settings that other settings depend on (file format,
// colour mode and resolution, input size and magnification, message file)
// and the creation of an operator input from the operator-input view.
#include "TLEPropertyList.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "TLESyntaxConversion.h"
#include "TLEPropertyCore.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>
#include <fd/xml/dom.h>
#include <tldevadapter.h>

#include <algorithm>
#include <memory>

using TLCore::TLEditItemDetailInfo;
using TLCore::TLOIDs;
using TLCore::TLVariant;

namespace {

using tle_property_core::oid;
using tle_property_core::text_of;

// Zero is success and leaves no log entry, so a return code can be passed straight in without a
// test at the call.
void log_core(int rc) {
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

// Fills the variant, the id and the text from one keyword, so the three stay in step when a commit
// replaces the operator's choice with another.
TLEPropertyValue keyword_value(int keyword) {
  TLEPropertyValue v;
  v.value = TLVariant(oid(keyword));
  v.id = keyword;
  v.text = text_of(v.value);
  return v;
}

// The chosen keyword of a choice value.
int keyword_of(const TLEPropertyValue& v) {
  // The variant decides when it holds a keyword; the id counts only for a value of another type,
  // such as a choice carried as a string.
  if (v.value.GetType() == TLCore::eVtOID) return static_cast<int>(static_cast<TLOIDs>(v.value));
  return v.id;
}

// Reads a keyword attribute: 0 (logged) when it cannot be read.
bool read_keyword(TLCore::TLServiceItem* item, int attribute, int& keyword) {
  TLVariant v;
  // A missing item takes the failure path through -1 but is not logged. On failure the output
  // stays untouched, so callers initialise it first.
  int rc = item ? item->GetAttributeValue(v, oid(attribute), 0) : -1;
  if (rc != 0) {
    if (item) log_core(rc);
    return false;
  }
  // An undefined attribute still counts as read and yields 0, which matches none of the keywords
  // the commits compare against.
  keyword = v.IsUndefined() ? 0 : static_cast<int>(static_cast<TLOIDs>(v));
  return true;
}

// The markup of an XML file read through the XML layer (no DTD, no outside
// entities); false when it cannot be read.
bool read_message_file(const std::string& path, std::string& markup) {
  try {
    fd::xml::Document document;
    if (!document.load(path)) return false;
    fd::xml::Node root = document.documentElement();
    if (root.isNull()) return false;
    markup = root.xml();
    return !markup.empty();
  } catch (...) {
    // An exception from the XML layer is treated like an unreadable file, so the caller has one
    // failure case to handle.
    return false;
  }
}

}  // namespace

// Gate for the rule tying colour mode 71203 to resolution 71235. When it is false, both commits
// below fall back to the plain commit.
bool TLEPropertyList::GrayscaleLimitsResolution() { return TLA_IsSupportedFunc(65538, 0) != 0; }

int TLEPropertyList::CommitMessageFile(TLEPropertyItem* row, const TLEPropertyValue& v) {
  std::string path = text_of(v.value);
  if (path.empty()) path = v.text;
  // No path in the variant or in the text means no file was chosen: the commit succeeds and
  // changes nothing.
  if (path.empty()) return 1;
  // The markup is read before the first write, so an unreadable file is refused with the attribute
  // as it was.
  std::string markup;
  TLCore::TLServiceItem* item = row->ServiceItem();
  // The library writes an external service's own message only once the item
  // was given a file: the path goes first, and the markup read through the
  // XML layer replaces it (the library never loads the path itself).
  if (!read_message_file(path, markup) || !item ||
      item->SetAttributeValue(oid(70410), TLVariant(path.c_str()), 0) != 0 ||
      item->SetAttributeValue(oid(70410), TLVariant(markup.c_str()), 0) != 0)
    return Refuse(1012, {path});
  // The row shows a fixed text instead of the path, while its value carries the markup. The
  // attribute already holds that markup, hence no write-back here.
  TLEPropertyValue shown = v;
  shown.text = TLELoadString(TLE_STR_FILE_SET);
  shown.value = TLVariant(markup.c_str());
  shown.changed = false;
  row->SetValue(shown, false);
  Invalidate();
  return 1;
}

int TLEPropertyList::CommitFileFormat(TLEPropertyItem* row, const TLEPropertyValue& v,
                                      const TLEPropertyValue& old) {
  TLEAttsInfo protection;
  int kind = row->GetEditorServiceKind();
  // A service kind without a capability entry for 70123 has no dependent settings to look after,
  // so the format is stored like any other value.
  if (!TLEFindAttsInfo(kind, 70123, protection)) return CommitPlain(row, v);
  CommitPlain(row, v);
  TLCore::TLServiceItem* item = row->ServiceItem();
  EnableEditableRow(item, 70123);
  EnableEditableRow(item, 70112);
  // Dependents are reset only when the keyword really differs; committing the same format again
  // keeps the settings made under 70123 and 70112.
  if (keyword_of(v) != keyword_of(old)) {
    ResetDependent(item, 70123);
    ResetDependent(item, 70112);
    if (item) {
      // Resetting the rows does not cover the nested settings stored on the item, so these are
      // removed here, each after a check that it exists.
      if (item->GetComplexAttribute(oid(70123))) log_core(item->RemoveComplexAttribute(oid(70123)));
      if (item->GetComplexAttribute(oid(70112))) log_core(item->RemoveComplexAttribute(oid(70112)));
    }
  }
  Invalidate();
  return 1;
}

// Keeps 71203 from being stored together with resolution 71235. Choosing 71203 while the item
// holds 71235 first lowers the resolution to 71234, then stores the mode; other combinations go
// through the plain commit.
int TLEPropertyList::CommitColourMode(TLEPropertyItem* row, const TLEPropertyValue& v) {
  if (!GrayscaleLimitsResolution()) return CommitPlain(row, v);
  TLCore::TLServiceItem* item = row->ServiceItem();
  int resolution = 0;
  if (keyword_of(v) != 71203) return CommitPlain(row, v);
  if (!read_keyword(item, 71230, resolution)) return 1;
  if (resolution != 71235) return CommitPlain(row, v);
  // The resolution goes first: if lowering it fails, the commit returns 0 with the mode not yet
  // written, so the excluded pair is not created.
  int rc = item->SetAttributeValue(oid(71230), TLVariant(oid(71234)), 0);
  if (rc != 0) {
    log_core(rc);
    return 0;
  }
  row->SetValue(v, true);
  // The resolution row still shows the old value, so its top-level row is looked up and updated,
  // together with its editor if one is open.
  for (int i = 0; i < Count(); ++i) {
    TLEPropertyItem* entry = GetItem(i);
    if (entry->IsCategory() || entry->Code() != 71230 || !IsTopLevel(entry)) continue;
    TLEPropertyValue lower = keyword_value(71234);
    entry->SetValue(lower, true);
    if (entry->Adapter()) entry->Adapter()->SetValue(lower);
    break;
  }
  Invalidate();
  return 1;
}

// The same rule from the other side: asking for 71235 while the mode is 71203 stores 71234
// instead. The mode is read only if 71235 was asked for.
int TLEPropertyList::CommitResolution(TLEPropertyItem* row, const TLEPropertyValue& v) {
  if (!GrayscaleLimitsResolution()) return CommitPlain(row, v);
  int colour = 0;
  if (keyword_of(v) == 71235 && read_keyword(row->ServiceItem(), 71200, colour) && colour == 71203) {
    TLEPropertyValue lower = keyword_value(71234);
    row->SetValue(lower, true);
    // An open editor still shows the resolution that was asked for and has to be given the one
    // actually stored.
    if (row->Adapter()) row->Adapter()->SetValue(lower);
    return 1;
  }
  return CommitPlain(row, v);
}

int TLEPropertyList::CommitInputSize(TLEPropertyItem* row, const TLEPropertyValue& v,
                                     const TLEPropertyValue& old) {
  TLCore::TLServiceItem* item = row->ServiceItem();
  int magnification = 0;
  if (!read_keyword(item, 71420, magnification)) return 1;
  // Type 128 is a size given by its dimensions. It is written as it stands and only its display
  // text is rebuilt; the magnification rule below concerns keyword sizes.
  if (row->ValueType() == 128) {
    WriteInputMediumSize(item, 128, v.value);
    TLEPropertyValue shown = v;
    GetInputMediumSizeText(v.value, shown.text);
    row->SetValue(shown, false);
    return 1;
  }
  if (keyword_of(v) != keyword_of(old)) {
    WriteInputMediumSize(item, 1, v.value);
    // WriteInputMediumSize has done the storing, so the row takes the value for display only.
    row->SetValue(v, false);
    int size = keyword_of(v);
    // Magnification 71330 is not kept with sizes 70901 and 70935. It falls back to 71301, and
    // 70942, which is editable only under 71330, is reset with it.
    if (magnification == 71330 && (size == 70901 || size == 70935)) {
      log_core(item->SetAttributeValue(oid(71420), TLVariant(oid(71301)), 0));
      SetValueByCode(71420, keyword_value(71301));
      ResetDependent(item, 70942);
      RedrawWithEditor();
    }
  }
  Invalidate();
  return 1;
}

// Applies the size rule of CommitInputSize when the magnification is what changes. A numeric row
// goes to CommitNumber, since there is no keyword to compare.
int TLEPropertyList::CommitMagnification(TLEPropertyItem* row, const TLEPropertyValue& v,
                                         const TLEPropertyValue& old) {
  if (row->ValueType() == 8) return CommitNumber(row, v);
  if (keyword_of(v) == keyword_of(old)) return 1;
  TLCore::TLServiceItem* item = row->ServiceItem();
  row->SetValue(v, true);
  EnableEditableRow(item, 70942);
  if (keyword_of(v) == 71330) {
    int kind = 1;
    TLVariant size;
    if (item) ReadInputMediumSize(item, kind, size);
    // Only kind 1 holds a keyword. For a size given by dimensions 0 is used, which matches neither
    // size below, so 71330 is kept.
    int keyword = kind == 1 ? static_cast<int>(static_cast<TLOIDs>(size)) : 0;
    if (keyword == 70901 || keyword == 70935) {
      int rc = item->SetAttributeValue(oid(71420), TLVariant(oid(71301)), 0);
      if (rc != 0) {
        log_core(rc);
        return 0;
      }
      // The row was already set to 71330 above, so row and item are both moved on to 71301.
      row->SetValue(keyword_value(71301), true);
      ResetDependent(item, 70942);
      RedrawWithEditor();
      Invalidate();
    }
    return 1;
  }
  ResetDependent(item, 70942);
  Invalidate();
  return 1;
}

// Builds an operator input for the category's attribute, with the current value as its default and
// the row's range and choices as its limits, then attaches it to the item. Returns false when a
// step fails.
bool TLEPropertyList::CreateOperatorInput(TLEPropertyItemCategory* category) {
  TLECategoryRows rows = GetCategoryRows(category);
  if (!rows.value) return false;
  TLCore::TLServiceItem* item = rows.value->ServiceItem();
  if (!item || !item->GetMeta()) return false;
  int attribute = rows.attribute;

  // The size input is a choice among keywords, so a size given by dimensions is replaced by 70901.
  // This is written before the attribute is read below, so the input's default comes from the new
  // size.
  if (attribute == 70940) {
    TLEPropertyValue size = rows.value->Value();
    if (rows.value->ValueType() == 128 || size.value.GetType() != TLCore::eVtOID)
      size = keyword_value(70901);
    WriteInputMediumSize(item, 1, size.value);
    rows.value->SetValueType(1);
    rows.value->SetValue(size, false);
    if (rows.sizeType) {
      TLEPropertyValue standard;
      standard.id = TLE_STR_STANDARD_SIZE;
      standard.text = TLELoadString(TLE_STR_STANDARD_SIZE);
      rows.sizeType->SetValue(standard, false);
    }
  }
  TLVariant value;
  int rc = item->GetAttributeValue(value, oid(attribute), 0);
  if (rc != 0) {
    log_core(rc);
    return false;
  }

  TLCore::TLDirectionsDocument* document = TLEGetCurrentDocument();
  TLCore::TLSetupNode* setup = document ? document->GetSetupNode() : nullptr;
  if (!setup) return false;
  // The setup node needs at least one edit group before an input is created; an existing group is
  // left alone.
  if (setup->GetEditGroupCount() == 0) {
    std::string name;
    TLEMakeUniqueName(name);
    TLCore::TLEditGroup* group = setup->CreateEditGroup(name.c_str(), TLELoadString(2253).c_str());
    if (!group) return false;
    setup->AddEditGroup(group);
  }

  TLESyntaxInfo syntax;
  syntax.min = rows.value->Min();
  syntax.max = rows.value->Max();
  for (const TLEPropertyValue& choice : rows.value->Choices()) syntax.values.push_back(choice.id);
  // Attribute 72001 is handled as a destination whatever type its row currently has.
  int type = attribute == 72001 ? 64 : rows.value->ValueType();
  TLEditItemDetailInfo::TLEditItemType item_type;
  switch (type) {
    case 1:
    case 1024:
      item_type = TLEditItemDetailInfo::eChoice;
      syntax.defaultKeyword = value.IsUndefined() ? 0 : static_cast<int>(static_cast<TLOIDs>(value));
      break;
    case 2:
      item_type = TLEditItemDetailInfo::eString;
      syntax.defaultText = text_of(value);
      break;
    case 8:
      item_type = TLEditItemDetailInfo::eNumeric;
      syntax.defaultNumber = value.IsUndefined() ? 0 : static_cast<int>(value);
      break;
    case 32: item_type = TLEditItemDetailInfo::ePassword; break;
    case 64: item_type = TLEditItemDetailInfo::eDestination; break;
    case 512:
      item_type = TLEditItemDetailInfo::eChoice;
      syntax.defaultText = text_of(value);
      for (const TLEPropertyValue& choice : rows.value->Choices())
        syntax.texts.push_back(choice.id ? "true" : "false");
      break;
    // The remaining row types, for example 4, 16 and 128, have no operator input and end the
    // creation here.
    default: return false;
  }
  if (attribute == 70112) {
    // Adds the values the current file format allows, up to the -1 that ends the list, skipping
    // those present. Row values {a, b} with allowed {b, c} give {a, b, c}.
    int format = 0;
    if (read_keyword(item, 70100, format))
      for (const int* allowed = TLEGetSignatureValues(format); allowed && *allowed != -1; ++allowed)
        if (std::find(syntax.values.begin(), syntax.values.end(), *allowed) == syntax.values.end())
          syntax.values.push_back(*allowed);
  }

  TLEditItemDetailInfo* raw = nullptr;
  rc = TLEditItemDetailInfo::CreateInstance(item_type, raw);
  if (rc != 0 || !raw) {
    log_core(rc);
    return false;
  }
  // Until it is attached, the input belongs to this guard, which returns it through the library's
  // own DeleteInstance on an early exit.
  std::unique_ptr<TLEditItemDetailInfo, void (*)(TLEditItemDetailInfo*)> input(
      raw, [](TLEditItemDetailInfo* p) { TLEditItemDetailInfo::DeleteInstance(p); });
  std::string name;
  TLEMakeUniqueName(name);
  input->SetName(name.c_str());
  input->SetLabel(category->Title().c_str());
  switch (type) {
    case 1: case 1024: WriteKeywordChoice(input.get(), syntax); break;
    case 2: WriteText(input.get(), syntax); break;
    case 8: WriteNumber(input.get(), syntax, attribute); break;
    case 32: WritePassword(input.get(), syntax); break;
    case 64: WriteDestination(input.get(), syntax, 9, text_of(value).rfind("ftp://", 0) == 0); break;
    case 512: WriteBooleanChoice(input.get(), syntax, attribute); break;
    default: break;
  }
  TLCore::TLAttributeMeta* meta = item->GetMeta()->GetAttribute(oid(attribute));
  rc = meta ? item->SetEditItemDetailInfo(input.get(), meta) : -1;
  if (rc != 0) {
    log_core(rc);
    return false;
  }
  // Reached only after the item accepted the input; from here on the guard must not delete it.
  input.release();
  return true;
}
