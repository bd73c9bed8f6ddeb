/*
 * Turns the attributes of workflow items into the category and row objects that a property list
 * displays. One of three builders fills categories_: BuildSettings for one item's values,
 * BuildOverview for the inputs of a whole document and BuildDetail for the input options of one
 * item. FillList then hands the visible entries to the list as plain pointers, while this class
 * keeps ownership. The refresh methods write new values into the existing rows, so those pointers
 * stay valid until the next Clear or build.
 */
#include "TLEAttributeRows.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLEPropertyList.h"
#include "TLESession.h"
#include "TLEPropertyCore.h"

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <tlui/security/TLESecuritySettings.h>
#include <tlui/security/TLESignatureSettings.h>

using TLCore::TLOIDs;
using TLCore::TLVariant;

namespace {

using tle_property_core::oid;
using tle_property_core::text_of;

// Gives an empty string if the item, its meta data, the attribute or the name is missing, so
// callers can use the result as a title unchecked.
std::string display_name(TLCore::TLServiceItem* item, int attribute) {
  TLCore::TLAttributeMeta* meta =
      item && item->GetMeta() ? item->GetMeta()->GetAttribute(oid(attribute)) : nullptr;
  const char* name = meta ? meta->GetDisplayName() : nullptr;
  return name ? name : "";
}

// True only if the attribute exists in the item's meta data and its edit detail has a known type;
// BuildOverview uses this to choose its rows.
bool has_input(TLCore::TLServiceItem* item, int attribute) {
  TLCore::TLAttributeMeta* meta =
      item && item->GetMeta() ? item->GetMeta()->GetAttribute(oid(attribute)) : nullptr;
  return meta &&
         item->GetEditItemDetailInfo(meta).GetType() != TLCore::TLEditItemDetailInfo::eUnknownItem;
}

TLEPropertyValue string_value(int id) {
  TLEPropertyValue v;
  v.id = id;
  v.text = TLELoadString(static_cast<unsigned>(id));
  return v;
}

// Whether the operator-input row of ATTRIBUTE may be changed.
bool editable_row_enabled(TLCore::TLServiceItem* item, int kind, int attribute) {
  // Several attributes depend on another one: 77020 and 77021 can be changed only while 77019
  // reads "true", and 70942 of a scan item only while 71420 holds 71330. A failed read counts as
  // not enabled. Attributes without a case are enabled.
  TLVariant v;
  switch (attribute) {
    case 70112: return TLUI::NLogic::TLESignatureHandler(item).IsSupported();
    case 70123: return TLUI::NLogic::TLESecurityHandler(item).IsSupported();
    case 70942:
      if (kind != TLE_ITEM_SCAN) return true;
      return item->GetAttributeValue(v, oid(71420), 0) == 0 && !v.IsUndefined() &&
             static_cast<TLOIDs>(v) == oid(71330);
    case 77020:
    case 77021:
      return item->GetAttributeValue(v, oid(77019), 0) == 0 && text_of(v) == "true";
    default: return true;
  }
}

}  // namespace

// Destroys the rows, so a list filled from them must have dropped its entries before. The
// settings_ flag is left alone because each builder sets it.
void TLEAttributeRows::Clear() {
  categories_.clear();
  item_ = nullptr;
  table_ = nullptr;
  count_ = 0;
  kind_ = 0;
  ftp_destination_ = false;
}

TLEPropertyItem* TLEAttributeRows::Find(int code) const {
  for (const auto& category : categories_) {
    // Categories without a code report 0, so a search for 0 must not match them. The first hit in
    // display order wins, a category before its own rows.
    if (category->Code() == code && code != 0) return category.get();
    if (TLEPropertyItem* row = category->FindRow(code)) return row;
  }
  return nullptr;
}

TLEPropertyValue TLEAttributeRows::ReadShownValue(const TLEAttsInfo& row) const {
  TLEPropertyValue v;
  TLVariant value;
  // A failed read is logged but does not stop the build; the row then shows whatever text the
  // variant yields.
  int rc = item_->GetAttributeValue(value, oid(row.attribute), 0);
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
  v.value = value;
  v.text = text_of(value);
  // For this type the row only says whether a file is set, while v.value keeps what was read.
  if (row.type == 256)
    v.text = TLELoadString(v.text.empty() ? TLE_STR_FILE_NOT_SET : TLE_STR_FILE_SET);
  return v;
}

// Also records in ftp_destination_ which protocol the address stands for, so the flag is up to
// date once the row is built.
std::unique_ptr<TLEPropertyItem> TLEAttributeRows::MakeProtocolRow(const std::string& title) {
  auto row = std::make_unique<TLEPropertyItem>();
  row->SetTitle(title);
  row->SetCode(TLE_ROW_PROTOCOL);
  row->SetValueType(1);
  row->SetSubKind(TLE_SUB_COMBO);
  row->SetServiceItem(item_);
  row->SetChoices({string_value(TLE_STR_FTP), string_value(TLE_STR_SMB)});
  TLVariant address;
  item_->GetAttributeValue(address, oid(72001), 0);
  ftp_destination_ = text_of(address).rfind("ftp://", 0) == 0;
  row->SetValue(string_value(ftp_destination_ ? TLE_STR_FTP : TLE_STR_SMB), false);
  return row;
}

// Puts all rows into one expanded category without a title, which FillList leaves out of the list.
// An item kind without a table gives an empty category.
void TLEAttributeRows::BuildSettings(TLCore::TLServiceItem* item, int kind) {
  Clear();
  if (!item) return;
  item_ = item;
  kind_ = kind;
  settings_ = true;
  table_ = TLEGetAttsTable(kind);
  count_ = table_ ? TLEGetAttsTableSize(kind) : 0;
  auto category = std::make_unique<TLEPropertyItemCategory>();
  category->SetExpanded(true);
  category->SetServiceItem(item);
  for (int i = 0; i < count_; ++i) {
    const TLEAttsInfo& caps = table_[i];
    TLEPropertyValue value = ReadShownValue(caps);
    // Filled only to check that the table entry can be found again by its attribute; a miss is
    // logged and the row is still built.
    TLEAttsInfo again;
    if (!TLEFindAttsInfo(kind, caps.attribute, again)) TLE_LOG_RESULT(1000);
    auto row = std::make_unique<TLEPropertyItem>();
    row->SetTitle(display_name(item, caps.attribute));
    row->SetCode(caps.attribute);
    row->SetValue(value, false);
    row->SetServiceItem(item);
    row->SetIndent((caps.flags & TLE_ATTS_INDENTED) != 0);
    // The move empties ROW, so the following initialisation has to use the pointer that AddRow
    // returns.
    TLEPropertyItem* added = category->AddRow(std::move(row));
    InitAttributeItem(item, caps.attribute, added, false);
    // The protocol row follows the first table row and has no table entry of its own.
    if (kind == TLE_ITEM_FILE_TRANSFER && i == 0)
      category->AddRow(MakeProtocolRow(TLELoadString(2062)));
  }
  categories_.push_back(std::move(category));
}

// Leaves item_ and table_ null after Clear, which makes both refresh methods return at once for an
// overview.
void TLEAttributeRows::BuildOverview(TLCore::TLDirectionsDocument* document) {
  Clear();
  settings_ = false;
  TLCore::TLDocumentProcess* process = document ? document->GetDocumentProcess() : nullptr;
  if (!process) return;
  std::vector<TLCore::TLServiceItem*> order;
  std::vector<TLCore::TLServiceItem*> stack;
  // Pushed last to first so that the first successor is popped first. The walk is depth first:
  // with successors A and B, and A followed by A1 and A2, the order becomes A, A1, A2, B.
  for (int i = process->GetNextServiceItemCount() - 1; i >= 0; --i)
    stack.push_back(process->GetNextServiceItem(i));
  while (!stack.empty()) {
    TLCore::TLServiceItem* item = stack.back();
    stack.pop_back();
    if (!item) continue;
    order.push_back(item);
    for (int i = item->GetNextServiceItemCount() - 1; i >= 0; --i)
      stack.push_back(item->GetNextServiceItem(i));
  }
  for (TLCore::TLServiceItem* item : order) {
    int kind = GetItemServiceType(item);
    const TLEAttsInfo* table = TLEGetAttsTable(kind);
    int count = table ? TLEGetAttsTableSize(kind) : 0;
    TLEPropertyItemCategory* category = nullptr;
    for (int i = 0; i < count; ++i) {
      int attribute = table[i].attribute;
      if (!has_input(item, attribute)) continue;
      // The category is created with the first row that qualifies, so items without any input get
      // no heading.
      if (!category) {
        TLVariant label;
        item->GetAttributeValue(label, oid(77002), 0);
        categories_.push_back(std::make_unique<TLEPropertyItemCategory>());
        category = categories_.back().get();
        category->SetTitle(text_of(label));
        category->SetServiceItem(item);
      }
      auto row = std::make_unique<TLEPropertyItem>();
      row->SetTitle(display_name(item, attribute));
      row->SetCode(attribute);
      row->SetSubKind(TLE_SUB_NONE);
      row->SetValueType(0);
      row->SetServiceItem(item);
      TLEPropertyValue v;
      TLVariant value;
      item->GetAttributeValue(value, oid(attribute), 0);
      v.value = value;
      v.text = text_of(value);
      // Only the displayed text is masked; v.value still holds the real password. An empty
      // password stays empty, which shows that none is set.
      if (table[i].type == 32 && !v.text.empty()) v.text = TLE_PASSWORD_MASK;
      if (table[i].type == 512) TLEGetBooleanKeyword(attribute, value, v.text);
      row->SetValue(v, false);
      category->AddRow(std::move(row));
    }
  }
}

// Builds one category per table entry, in table order, and gives it the attribute as its code.
// RefreshDetail depends on that order.
void TLEAttributeRows::BuildDetail(TLCore::TLServiceItem* item, int kind) {
  Clear();
  if (!item) return;
  item_ = item;
  kind_ = kind;
  settings_ = false;
  table_ = TLEGetAttsTable(kind);
  count_ = table_ ? TLEGetAttsTableSize(kind) : 0;
  TLEChoiceList yes_no = {string_value(TLE_STR_YES), string_value(TLE_STR_NO)};
  for (int i = 0; i < count_; ++i) {
    const TLEAttsInfo& caps = table_[i];
    TLEPropertyValue value = ReadShownValue(caps);
    auto category = std::make_unique<TLEPropertyItemCategory>();
    category->SetTitle(display_name(item, caps.attribute));
    category->SetCode(caps.attribute);
    category->SetServiceItem(item);
    category->SetIndent((caps.flags & TLE_ATTS_INDENTED) != 0);
    bool all = (caps.flags & TLE_ATTS_LIST_DETAILS) != 0;
    bool retry = caps.attribute == 77020 || caps.attribute == 77021;
    // Captures by reference the category and value of the current pass, so it must be called
    // before the category is moved into categories_. The data type row starts with an empty value
    // instead of the attribute's.
    auto make = [&](int code, int sub_kind, unsigned title) {
      auto row = std::make_unique<TLEPropertyItem>();
      row->SetTitle(TLELoadString(title));
      row->SetCode(code);
      row->SetSubKind(sub_kind);
      row->SetServiceItem(item);
      row->SetIndent(category->GetIndent());
      row->SetValue(code == TLE_ROW_DATA_TYPE ? TLEPropertyValue() : value, false);
      return row;
    };
    if (all) {
      auto editable = make(TLE_ROW_EDITABLE, TLE_SUB_COMBO, 2056);
      editable->SetChoices(yes_no);
      // The starting choice is No; the initialisation after the rows are complete may still adjust
      // it.
      editable->SetValue(yes_no[1], false);
      editable->SetEnabled(editable_row_enabled(item, kind, caps.attribute));
      category->AddRow(std::move(editable));
      category->AddRow(make(TLE_ROW_DATA_TYPE, TLE_SUB_BUTTON, 2057));
    }
    if (caps.attribute == 70940) {
      auto size_type = make(TLE_ROW_SIZE_TYPE, TLE_SUB_COMBO, 2071);
      size_type->SetValueType(1);
      TLEChoiceList sizes = {string_value(TLE_STR_STANDARD_SIZE), string_value(TLE_STR_CUSTOM_SIZE)};
      size_type->SetChoices(sizes);
      size_type->SetValue(sizes[0], false);
      category->AddRow(std::move(size_type));
    }
    auto value_row = make(0, TLE_SUB_NONE, 2059);
    value_row->SetCode(caps.attribute);
    category->AddRow(std::move(value_row));
    // The two retry attributes get a range row even without the list details flag.
    if (all || retry) category->AddRow(make(TLE_ROW_RANGE, TLE_SUB_NONE, 2058));
    // Runs once the category has all its rows, and before the special case for 77002 sets that
    // row's value type.
    InitDetailCategory(category.get(), false);
    if (caps.attribute == 77002) {
      if (TLEPropertyItem* label = category->FindRow(77002)) label->SetValueType(2);
    }
    categories_.push_back(std::move(category));
    if (kind == TLE_ITEM_FILE_TRANSFER && i == 0) {
      // This category gets no code, which tells RefreshDetail that it does not use up a table
      // entry.
      auto protocol = std::make_unique<TLEPropertyItemCategory>();
      protocol->SetTitle(TLELoadString(2062));
      protocol->SetServiceItem(item);
      protocol->AddRow(MakeProtocolRow(TLELoadString(2059)));
      categories_.push_back(std::move(protocol));
    }
  }
}

void TLEAttributeRows::FillList(TLEPropertyList& list) const {
  std::vector<TLEPropertyItem*> entries;
  for (const auto& category : categories_) {
    // Settings rows stand alone in the list. In the other builds the category is an entry itself
    // and its rows follow only while it is expanded.
    if (!settings_) entries.push_back(category.get());
    if (settings_ || category->IsExpanded())
      for (const auto& row : category->Rows())
        if (row->IsVisible()) entries.push_back(row.get());
  }
  list.SetEntries(entries);
}

// Searches by code instead of position, because the protocol row shifts the rows against the
// table.
void TLEAttributeRows::RefreshSettings(TLEPropertyList& list) {
  if (!item_ || !table_ || kind_ == 0 || kind_ == 3 || kind_ == 10) return;
  for (int i = 0; i < count_; ++i) {
    TLEPropertyValue value = ReadShownValue(table_[i]);
    for (const auto& category : categories_)
      for (const auto& row : category->Rows())
        if (row->Code() == table_[i].attribute) {
          row->SetValue(value, false);
          InitAttributeItem(item_, table_[i].attribute, row.get(), false);
        }
  }
  if (kind_ == TLE_ITEM_FILE_TRANSFER) list.SyncProtocolRow(item_);
}

void TLEAttributeRows::RefreshDetail(TLEPropertyList& list) {
  if (!item_ || !table_) return;
  int cursor = 0;
  for (const auto& category : categories_) {
    if (cursor >= count_) break;
    const TLEAttsInfo& caps = table_[cursor];
    TLEPropertyValue value = ReadShownValue(caps);
    for (const auto& row : category->Rows()) {
      if (row->Code() == TLE_ROW_EDITABLE) {
        row->SetEnabled(editable_row_enabled(item_, kind_, caps.attribute));
        SyncEditableRow(row.get(), caps.attribute);
      }
      if (row->Code() == caps.attribute) {
        row->SetValue(value, false);
        InitAttributeItem(item_, caps.attribute, row.get(), false);
      }
    }
    // Keeps the cursor in step with the table. For a file transfer the categories are entry 0,
    // protocol, entry 1: the cursor becomes 1 after the first, stays 1 across the protocol
    // category and so still fits the third.
    if (category->Code() != 0) ++cursor;
  }
  if (kind_ == TLE_ITEM_FILE_TRANSFER) list.SyncProtocolRow(item_);
}
