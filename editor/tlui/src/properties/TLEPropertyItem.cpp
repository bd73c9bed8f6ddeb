/*
 * Keeps a property row's cached value in step with the service item's attribute, and turns that
 * value into display text and in-place editors. Filling starts in InitDetailCategory, which sets
 * up the attribute row through InitAttributeItem and then derives the category's other rows from
 * it. An operator input, where one exists, takes precedence over the model's capability table for
 * type and choices. Editing starts in BeginEdit, which picks an editor kind from the row's code
 * and type, reads the value and hands it to the adapter. SetValue is the way back: it replaces the
 * cached value and, if asked, writes the attribute.
 */
#include "TLEPropertyItem.h"

#include "TLEItemHelpers.h"
#include "TLEModelInfo.h"
#include "TLESession.h"
#include "TLESyntaxConversion.h"
#include "TLEPropertyCore.h"

#include <tlui/security/TLESecuritySettings.h>
#include <tlui/security/TLESignatureSettings.h>

#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>

#include <cstdio>
#include <cstring>

using TLCore::TLOIDs;
using TLCore::TLVariant;

namespace {

using tle_property_core::oid;
using tle_property_core::text_of;
using tle_property_core::number_text;

void log_core(int rc) {
  if (rc != 0) TLE_LOG_RESULT(TLEConvertCoreResult(rc));
}

// Reads ATTRIBUTE's first value; false (logged) when it cannot be read.
bool read_attribute(TLCore::TLServiceItem* item, int attribute, TLVariant& out) {
  // A missing item is a plain false without a log entry; only an error code from the library is
  // logged.
  if (!item) return false;
  int rc = item->GetAttributeValue(out, oid(attribute), 0);
  log_core(rc);
  return rc == 0;
}

// A test, not a read: a missing item, a failed read and an undefined value all answer false, and
// nothing is logged.
bool reads_keyword(TLCore::TLServiceItem* item, int attribute, int keyword) {
  TLVariant v;
  if (!item || item->GetAttributeValue(v, oid(attribute), 0) != 0 || v.IsUndefined()) return false;
  return static_cast<TLOIDs>(v) == oid(keyword);
}

// The operator input of ATTRIBUTE (null when it has none of a known type).
TLCore::TLEditItemDetailInfo* input_of(TLCore::TLServiceItem* item, int attribute) {
  if (!item || !item->GetMeta()) return nullptr;
  TLCore::TLAttributeMeta* meta = item->GetMeta()->GetAttribute(oid(attribute));
  if (!meta) return nullptr;
  TLCore::TLEditItemDetailInfo& input = item->GetEditItemDetailInfo(meta);
  // The library hands back a reference even when there is no usable input, so the unknown type
  // stands for "none". The pointer returned below is not owned by the caller.
  if (input.GetType() == TLCore::TLEditItemDetailInfo::eUnknownItem) return nullptr;
  return &input;
}

}  // namespace

TLEEditAdapter::~TLEEditAdapter() = default;
TLEEditorFactory::~TLEEditorFactory() = default;
TLEPropertyItem::~TLEPropertyItem() = default;

int TLEPropertyItem::GetEditorServiceKind() const {
  return item_ ? GetItemServiceType(item_) : 0;
}

// ---- display

void GetValueTypeName(int type, std::string& out) {
  // Types 1, 512 and 1024 share one name, as do 128 and 256. A type without a name clears the
  // output, so no earlier text is left in it.
  unsigned id = 0;
  switch (type) {
    case 1: case 512: case 1024: id = 2004; break;
    case 2: id = 2000; break;
    case 4: id = 2001; break;
    case 8: id = 2002; break;
    case 16: id = 2003; break;
    case 32: id = 2007; break;
    case 64: id = 2005; break;
    case 128: case 256: id = 2006; break;
    default: out.clear(); return;
  }
  out = TLELoadString(id);
}

std::string DestinationDisplayText(const std::string& address) {
  if (address.rfind("ftp://", 0) == 0) {
    std::string rest = address.substr(6);
    // The password of "user:password@host" is never shown.
    std::size_t end = rest.find('/');
    // The search goes backwards from the first slash, so an "@" in the path is not taken for the
    // end of the login, and a password that itself contains "@" is covered up to the last one.
    std::size_t at = rest.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at != std::string::npos && (end == std::string::npos || at < end)) {
      // The colon must come before the "@". In "user@host:21" it belongs to the port, so nothing
      // is masked.
      std::size_t colon = rest.find(':');
      if (colon != std::string::npos && colon < at)
        rest = rest.substr(0, colon + 1) + TLE_PASSWORD_MASK + rest.substr(at);
    }
    return rest;
  }
  if (address.rfind("smb:", 0) == 0) {
    std::string rest = address.substr(4);
    TLESlashesToBackslashes(rest);
    return rest;
  }
  return address;
}

std::string ValueDisplayText(int value_type, int attribute, const TLEPropertyValue& value) {
  switch (value_type) {
    case 8:
    case 16:
      // An empty text stays empty; converting it would show 0. Other texts are normalised as
      // numbers, so "007" shows as "7".
      if (value.text.empty()) return {};
      return number_text(std::atol(value.text.c_str()));
    case 32:
      // The mask does not depend on the password, so its length is not shown either; an empty
      // password shows as empty.
      return value.text.empty() ? std::string() : std::string(TLE_PASSWORD_MASK);
    case 128: {
      // A size is either a keyword, shown by its text, or a dimension, which is formatted. A
      // variant of another type falls back to the row's text.
      if (value.value.GetType() == TLCore::eVtOID) return text_of(value.value);
      if (value.value.GetType() == TLCore::eVtDimension) {
        std::string out;
        GetInputMediumSizeText(value.value, out);
        return out;
      }
      return value.text;
    }
    case 512: {
      std::string out;
      // The keyword lookup is given "true" or "false" as a string. An undefined variant is
      // replaced by the text, and a variant of another type by the state in the id. If no keyword
      // is found, the row's text is shown.
      TLVariant v = value.value.IsUndefined() ? TLVariant(value.text.c_str()) : value.value;
      if (v.GetType() != TLCore::eVtString) v = TLVariant(value.id ? "true" : "false");
      TLEGetBooleanKeyword(attribute, v, out);
      return out.empty() ? value.text : out;
    }
    default:
      return value.text;
  }
}

std::string TLEPropertyItem::DisplayText() const {
  // Tested ahead of the general case, because the destination needs its login masked whatever
  // value type the row has.
  if (code_ == 72001) return DestinationDisplayText(value_.text);
  if (code_ == TLE_ROW_RANGE) {
    // A range is shown only while the category's attribute row is of type 2, 8, 32 or 64; for
    // choices the text stays cached but hidden.
    int type = GetCategoryValueType(*this);
    return (type == 2 || type == 8 || type == 32 || type == 64) ? value_.text : std::string();
  }
  if (code_ < 0) return value_.text;
  if (code_ == 0) return value_.text;
  return ValueDisplayText(value_type_, code_, value_);
}

// Builds the value of a picked combo entry in the variant type the attribute expects. Entry id 1
// becomes "true" for type 512, the number 1 for type 16 and keyword 1 by default, while type 4
// takes the entry's text.
TLEPropertyValue ComboEntryValue(const std::string& text, int id, int value_type) {
  TLEPropertyValue v;
  v.text = text;
  v.id = id;
  switch (value_type) {
    case 512: v.value = TLVariant(id == 1 ? "true" : "false"); break;
    case 4: v.value = TLVariant(text.c_str()); break;
    case 16: v.value = TLVariant(id); break;
    default: v.value = TLVariant(oid(id)); break;
  }
  return v;
}

TLEPropertyValue SpinValue(int position) {
  TLEPropertyValue v;
  v.value = TLVariant(position);
  // A negative position shows as an empty field, though the variant still carries the number.
  v.text = position < 0 ? std::string() : number_text(position);
  return v;
}

// ---- values

void TLEPropertyItem::GetValue(TLEPropertyValue& out, bool from_editor) const {
  if (from_editor && adapter_) {
    // The adapter gets the cached value to work on, so parts it does not set survive. The changed
    // flag is cleared first, so an earlier edit is not reported again.
    out = value_;
    out.changed = false;
    adapter_->GetValue(out);
    return;
  }
  out = value_;
}

void TLEPropertyItem::SetValue(const TLEPropertyValue& value, bool write_back) {
  // Has to be taken before the cached value is overwritten, since the companion rule below depends
  // on it.
  bool text_changed = value.text != value_.text;
  // The cache takes the new value even if the write below fails; a failure is logged and not
  // reported to the caller.
  value_ = value;
  if (write_back && code_ >= 0 && item_ && code_ != 74002)
    log_core(item_->SetAttributeValue(oid(code_), value.value, 0));
  int companion = 0;
  // A companion attribute belongs to the former text, so it is removed once that text changes.
  // This happens with or without write-back: a new text for 73101, for instance, drops 77133.
  if (code_ == 70003 || code_ == 73153) companion = 77130;
  if (code_ == 73101) companion = 77133;
  if (companion && text_changed && item_ && item_->GetAttributeCount(oid(companion)) > 0)
    log_core(item_->RemoveAttributeValue(oid(companion)));
}

void TLEPropertyItem::ReadValue(int code, TLEPropertyValue& out) const {
  // Starts from the cached value, so a row without an item or with a failed read still yields what
  // it last showed.
  out = value_;
  if (code < 0 || !item_) return;
  // The size can be a keyword or a dimension, so it goes through its own reader; the id is updated
  // only for a keyword.
  if (code == 70940) {
    int kind = 1;
    TLVariant size;
    ReadInputMediumSize(item_, kind, size);
    out.value = size;
    GetInputMediumSizeText(size, out.text);
    if (kind == 1) out.id = static_cast<int>(static_cast<TLOIDs>(size));
    return;
  }
  TLVariant v;
  if (!read_attribute(item_, code, v)) return;
  out.value = v;
  // Only type 4 refreshes the text here. The choice types refresh the id, and the other types keep
  // the cached text next to the new variant.
  switch (value_type_) {
    case 4: out.text = text_of(v); break;
    case 16: out.id = static_cast<int>(v); break;
    case 1: out.id = static_cast<int>(static_cast<TLOIDs>(v)); break;
    case 512: out.id = text_of(v) == "true" ? 1 : 0; break;
    default: break;
  }
}

// ---- editing

bool TLEPropertyItem::Open(TLEEditorFactory& factory, const TLEEditorRequest& request,
                           bool enabled) {
  // The new adapter replaces the one held so far. The factory may return none, and the result then
  // tells the caller not to use it.
  adapter_ = factory.CreateEditor(request, *this);
  editor_enabled_ = enabled;
  if (adapter_) adapter_->SetEnabled(enabled);
  return adapter_ != nullptr;
}

// A category has no editor of its own, but moving to it still has to end the one that was open.
bool TLEPropertyItemCategory::BeginEdit(TLEEditorFactory&) {
  EndEditor();
  return false;
}

bool TLEPropertyItem::BeginEdit(TLEEditorFactory& factory) {
  if (value_type_ == 0) return false;
  EndEditor();
  // The destination is tested first, as its code would otherwise also match the general attribute
  // case on the next line.
  if (code_ == 72001) return BeginDestinationEdit(factory);
  if (code_ >= 1) return BeginAttributeEdit(factory);

  TLEEditorRequest request;
  TLEPropertyValue value = value_;
  TLECategoryRows rows = GetCategoryRows(parent_);
  switch (sub_kind_) {
    case TLE_SUB_COMBO:
      // With an operator input in place the size is limited to keywords, so switching between
      // standard and custom size is not offered.
      if (code_ == TLE_ROW_SIZE_TYPE && rows.editable && rows.editable->Value().id == TLE_STR_YES)
        return false;
      request.kind = TLEEditorKind::kComboBox;
      break;
    case TLE_SUB_EDIT: request.kind = TLEEditorKind::kEdit; break;
    case TLE_SUB_BUTTON: request.kind = TLEEditorKind::kButton; break;
    case TLE_SUB_SPIN: request.kind = TLEEditorKind::kSpin; break;
    case TLE_SUB_EDIT_BUTTON: request.kind = TLEEditorKind::kEditButton; break;
    case TLE_SUB_PASSWORD:
      request.kind = TLEEditorKind::kEdit;
      request.password = true;
      break;
    default: return false;
  }
  // This button edits the attribute's value, not its own type name, so the attribute row's value
  // and code are passed on. It is enabled only with an operator input, and not for type 1024.
  if (code_ == TLE_ROW_DATA_TYPE && rows.value) {
    enabled_ = rows.value->ValueType() != 1024 && rows.editable &&
               rows.editable->Value().id == TLE_STR_YES;
    value = rows.value->Value();
    value.buttonMode = 0;
    value.attributeId = rows.value->Code();
  }
  if (!Open(factory, request, enabled_)) return false;
  adapter_->SetChoices(choices_);
  adapter_->SetValue(value);
  adapter_->SetValueType(value_type_);
  adapter_->SetServiceItem(item_);
  // Opening the editor already brings the operator input's default in line with the attribute's
  // value.
  if (code_ == TLE_ROW_DATA_TYPE && rows.value) ApplyValueToInputItem(this, value);
  return true;
}

// Opens the editor of an attribute row after checking the settings it depends on. A cleared "open"
// means no editor at all; a cleared "enabled" opens one that is disabled.
bool TLEPropertyItem::BeginAttributeEdit(TLEEditorFactory& factory) {
  bool open = true, enabled = true;
  switch (code_) {
    case 70112: enabled = TLUI::NLogic::TLESignatureHandler(item_).IsSupported(); break;
    case 70123: enabled = TLUI::NLogic::TLESecurityHandler(item_).IsSupported(); break;
    // 70942 applies only while the magnification 71420 is 71330, the same link the commit rules
    // keep.
    case 70942: enabled = reads_keyword(item_, 71420, 71330); break;
    // No editor under modes 71203 and 71202. If the mode cannot be read, both tests are false and
    // the editor opens.
    case 71170: open = !reads_keyword(item_, 71200, 71203) && !reads_keyword(item_, 71200, 71202); break;
    case 74002: enabled = reads_keyword(item_, 74003, 70419); break;
    case 77020:
    case 77021: {
      TLVariant v;
      // Both rows depend on the switch 77019: an unreadable or undefined switch counts as off.
      open = item_ && item_->GetAttributeValue(v, oid(77019), 0) == 0 && text_of(v) == "true";
      break;
    }
    default: break;
  }
  if (!open) return false;

  TLEEditorRequest request;
  switch (value_type_) {
    case 1: case 4: case 16: case 512: request.kind = TLEEditorKind::kComboBox; break;
    case 2:
      request.kind = TLEEditorKind::kEdit;
      request.numberOnly = code_ == 71800 || code_ == 73104 || code_ == 73150;
      break;
    case 8: request.kind = TLEEditorKind::kSpin; break;
    case 32:
      request.kind = TLEEditorKind::kEdit;
      request.password = true;
      // For a fax item the password field takes digits only.
      request.numberOnly = GetEditorServiceKind() == TLE_ITEM_FAX;
      break;
    case 64: request.kind = TLEEditorKind::kEdit; break;
    case 128:
      request.kind = TLEEditorKind::kButton;
      // The button mode goes into the cached value on purpose: ReadValue below starts from that
      // cache and so carries the mode to the adapter.
      value_.buttonMode = 3;
      break;
    case 256:
      request.kind = TLEEditorKind::kButton;
      value_.buttonMode = 1;
      value_.attributeId = code_;
      break;
    case 1024:
      // Of the rows of type 1024, only these two have a dialog behind the button, each with its
      // own mode.
      if (code_ != 70112 && code_ != 70123) return false;
      request.kind = TLEEditorKind::kButton;
      value_.buttonMode = code_ == 70112 ? 5 : 4;
      value_.attributeId = code_;
      break;
    default: return false;
  }
  TLEPropertyValue current;
  // Read again from the item, so the editor starts from the stored attribute and not from what the
  // row last showed.
  ReadValue(code_, current);
  if (!Open(factory, request, enabled)) return false;
  adapter_->SetRange(min_, max_);
  adapter_->SetChoices(choices_);
  adapter_->SetValue(current);
  adapter_->SetValueType(value_type_);
  adapter_->SetServiceItem(item_);
  return true;
}

bool TLEPropertyItem::BeginDestinationEdit(TLEEditorFactory& factory) {
  TLEPropertyValue current;
  ReadValue(code_, current);
  std::string address = text_of(current.value);
  if (address.empty()) address = current.text;
  TLEEditorRequest request;
  // An FTP address gets a plain edit field; other addresses also get the button.
  request.kind = address.rfind("ftp://", 0) == 0 ? TLEEditorKind::kEdit : TLEEditorKind::kEditButton;
  current.text = DestinationDisplayText(address);
  // Text and variant both take the display form, so the masked password is what reaches the
  // editor, not the stored one.
  current.value = TLVariant(current.text.c_str());
  if (!Open(factory, request, true)) return false;
  adapter_->SetValue(current);
  return true;
}

// ---- categories

TLEPropertyItem* TLEPropertyItemCategory::AddRow(std::unique_ptr<TLEPropertyItem> row) {
  row->SetParent(this);
  rows_.push_back(std::move(row));
  // The pointer stays valid when more rows are added, because the vector moves the owning pointers
  // and not the rows themselves.
  return rows_.back().get();
}

TLEPropertyItem* TLEPropertyItemCategory::FindRow(int code) const {
  for (const auto& row : rows_)
    if (row->Code() == code) return row.get();
  return nullptr;
}

// Sorts a category's rows by role. A row with a positive code is the attribute row; if there were
// several, the last would win. Without a category, every role stays null.
TLECategoryRows GetCategoryRows(const TLEPropertyItemCategory* category) {
  TLECategoryRows out;
  if (!category) return out;
  for (const auto& row : category->Rows()) {
    switch (row->Code()) {
      case TLE_ROW_EDITABLE: out.editable = row.get(); break;
      case TLE_ROW_DATA_TYPE: out.dataType = row.get(); break;
      case TLE_ROW_SIZE_TYPE: out.sizeType = row.get(); break;
      case TLE_ROW_RANGE: out.range = row.get(); break;
      default:
        if (row->Code() > 0) {
          out.value = row.get();
          out.attribute = row->Code();
        }
        break;
    }
  }
  return out;
}

// Lets a helper row follow the type of the attribute row beside it; a row outside a category
// answers with its own.
int GetCategoryValueType(const TLEPropertyItem& row) {
  if (!row.Parent()) return row.ValueType();
  TLECategoryRows rows = GetCategoryRows(row.Parent());
  return rows.value ? rows.value->ValueType() : row.ValueType();
}

// ---- filling rows

TLEChoiceList CapabilityChoices(const TLEAttsInfo& row, int value_type) {
  // Lists the choices the model offers. Type 1 walks the keywords up to TLE_VALUES_END, type 512
  // uses the attribute's switch table, and other types yield an empty list.
  TLEChoiceList out;
  if (value_type == 1) {
    for (const std::int32_t* v = row.values; v && *v != TLE_VALUES_END; ++v) {
      TLEPropertyValue c;
      c.value = TLVariant(oid(*v));
      c.text = text_of(c.value);
      c.id = *v;
      out.push_back(c);
    }
  } else if (value_type == 512) {
    int count = 0;
    const TLESwitchValue* table = TLEGetBooleanValueTable(row.attribute, &count);
    for (int i = 0; table && i < count; ++i) {
      TLEPropertyValue c;
      // The name may be null, which a std::string cannot be built from, so it becomes an empty
      // text.
      c.text = TLVariant(oid(table[i].keyword)).GetName() ? TLVariant(oid(table[i].keyword)).GetName() : "";
      c.id = table[i].state;
      c.value = TLVariant(table[i].state ? "true" : "false");
      out.push_back(c);
    }
  }
  return out;
}

namespace {

// Turns an operator input's candidates into choices. The id depends on the kind: the keyword
// itself, the position for texts (three texts get 0, 1 and 2), the number for type 16, and 1 or 0
// for a switch.
TLEChoiceList SyntaxChoices(const TLESyntaxInfo& syntax, int attribute) {
  TLEChoiceList out;
  switch (syntax.kind) {
    case 1:
    case 1024:
      for (int keyword : syntax.values) {
        TLEPropertyValue c;
        c.value = TLVariant(oid(keyword));
        c.text = text_of(c.value);
        c.id = keyword;
        out.push_back(c);
      }
      break;
    case 4: {
      int index = 0;
      for (const std::string& t : syntax.texts) {
        TLEPropertyValue c;
        c.text = t;
        c.value = TLVariant(t.c_str());
        c.id = index++;
        out.push_back(c);
      }
      break;
    }
    case 16:
      for (int n : syntax.values) {
        TLEPropertyValue c;
        c.text = number_text(n);
        c.value = TLVariant(n);
        c.id = n;
        out.push_back(c);
      }
      break;
    case 512:
      for (const std::string& t : syntax.texts) {
        TLEPropertyValue c;
        c.value = TLVariant(t.c_str());
        TLEGetBooleanKeyword(attribute, c.value, c.text);
        c.id = t == "true" ? 1 : 0;
        out.push_back(c);
      }
      break;
    default: break;
  }
  return out;
}

}  // namespace

// Sets a row's type, range, choices and value, from the operator input if there is one, else from
// the capability table. The write_back flag governs only the input's default; some attributes
// further down store a normalised value regardless of it.
void InitAttributeItem(TLCore::TLServiceItem* item, int attribute, TLEPropertyItem* row,
                       bool write_back) {
  if (!row) return;
  TLESyntaxInfo syntax;
  bool has_input = ReadSyntaxInfo(item, attribute, syntax) && syntax.kind != TLE_SYNTAX_NONE;
  TLEAttsInfo caps;
  bool has_caps = TLEFindAttsInfo(item ? GetItemServiceType(item) : 0, attribute, caps);

  TLEChoiceList choices;
  int type = has_caps ? caps.type : row->ValueType();
  int min = has_caps ? caps.minimum : 0, max = has_caps ? caps.maximum : 0;
  if (has_input) {
    choices = SyntaxChoices(syntax, attribute);
    type = syntax.kind;
    // For types 4, 16 and 64 the input's limits are not used, and the range stays that of the
    // capability table, or 0 to 0 without one.
    if (type != 4 && type != 16 && type != 64) {
      min = syntax.min;
      max = syntax.max;
    }
    // Defaults of passwords and destinations are left out: the attribute is not overwritten from
    // the operator input for these.
    if (write_back && type != 32 && type != 64) {
      TLEPropertyValue v = row->Value();
      bool set = true;
      switch (type) {
        case 1: case 1024:
          v.value = TLVariant(oid(syntax.defaultKeyword));
          v.id = syntax.defaultKeyword;
          v.text = text_of(v.value);
          break;
        case 2: case 4: case 512:
          v.value = TLVariant(syntax.defaultText.c_str());
          v.text = syntax.defaultText;
          if (type == 512) v.id = syntax.defaultText == "true" ? 1 : 0;
          break;
        case 8: case 16:
          v.value = TLVariant(syntax.defaultNumber);
          v.text = number_text(syntax.defaultNumber);
          v.id = syntax.defaultNumber;
          break;
        default: set = false; break;
      }
      if (set) row->SetValue(v, true);
    }
  } else if (has_caps) {
    choices = CapabilityChoices(caps, caps.type);
  }
  row->SetChoices(choices);
  row->SetRange(min, max);
  row->SetValueType(type);

  // Taken after the default was applied, so the special cases below start from the value the row
  // now holds.
  TLEPropertyValue v = row->Value();
  TLVariant stored;
  switch (attribute) {
    case 71420: {
      bool numeric = has_input && syntax.kind == TLE_SYNTAX_NUMBER;
      if (!item || item->GetAttributeValue(stored, oid(attribute), 0) != 0) break;
      if (numeric) {
        row->SetValueType(8);
        v.text = number_text(static_cast<long>(static_cast<int>(stored)));
        v.value = stored;
        row->SetValue(v, false);
        break;
      }
      // A ratio saved as its keyword's text ("100") is read back as a plain
      // number: it is looked up as a percentage like any stored number.
      int keyword = 0, n = static_cast<int>(stored);
      if (stored.GetType() == TLCore::eVtOID && !TLEIsPlainNumber(stored, n)) {
        keyword = static_cast<int>(static_cast<TLOIDs>(stored));
      } else if (TLEGetMagnificationValue(n, keyword)) {
      } else {
        if (n >= 25 && n <= 400) {
          row->SetValueType(8);
          v.text = number_text(n);
          v.value = stored;
          row->SetValue(v, false);
          break;
        }
        // Neither listed nor in range: shown and kept as it stands.
        keyword = static_cast<int>(static_cast<TLOIDs>(stored));
      }
      row->SetValueType(1);
      v.value = TLVariant(oid(keyword));
      v.id = keyword;
      v.text = text_of(v.value);
      // Written back so that a ratio stored as a number is from now on held as its keyword.
      row->SetValue(v, true);
      break;
    }
    case 71211: {
      if (!item || item->GetAttributeValue(stored, oid(attribute), 0) != 0) break;
      if (has_input && syntax.kind == TLE_SYNTAX_NUMBER) {
        row->SetValueType(8);
        v.text = number_text(static_cast<int>(stored));
        v.value = stored;
        row->SetValue(v, false);
        break;
      }
      // The level may be stored as a keyword or as a number; either way its integer is looked up.
      int level = stored.GetType() == TLCore::eVtOID ? static_cast<int>(static_cast<TLOIDs>(stored))
                                                      : static_cast<int>(stored);
      int keyword = 0;
      // A level without a keyword leaves the row as set up above, and nothing is written.
      if (!TLEGetDarknessValue(level, keyword)) break;
      row->SetValueType(1);
      v.value = TLVariant(oid(keyword));
      v.id = keyword;
      v.text = text_of(v.value);
      row->SetValue(v, true);
      break;
    }
    case 70940: {
      if (!item) break;
      int kind = 1;
      ReadInputMediumSize(item, kind, stored);
      v.value = stored;
      GetInputMediumSizeText(stored, v.text);
      v.id = kind == 1 ? static_cast<int>(static_cast<TLOIDs>(stored)) : 0;
      // The kind doubles as the row's type: 1 for a keyword, otherwise the type of a size given by
      // dimensions. The commit and display rules branch on it.
      row->SetValueType(kind);
      row->SetValue(v, false);
      break;
    }
    case 77019: {
      TLVariant count;
      // The switch is not read but derived from the count in 77020: a count of 3 gives "true",
      // while 0, an undefined or an unreadable count gives "false". The result is then stored.
      bool on = item && item->GetAttributeValue(count, oid(77020), 0) == 0 && !count.IsUndefined() &&
                static_cast<int>(count) != 0;
      v.value = TLVariant(on ? "true" : "false");
      v.id = on ? 1 : 0;
      TLEGetBooleanKeyword(77019, v.value, v.text);
      row->SetValue(v, true);
      break;
    }
    case 77020:
    case 77021: {
      TLVariant count;
      if (!item || item->GetAttributeValue(count, oid(77020), 0) != 0 || count.IsUndefined() ||
          static_cast<int>(count) == 0) {
        // With no count, both rows are blanked for display only; the stored attributes are not
        // touched.
        TLEPropertyValue empty;
        row->SetValue(empty, false);
      }
      break;
    }
    default: break;
  }
}

void InitDetailCategory(TLEPropertyItemCategory* category, bool write_back) {
  TLECategoryRows rows = GetCategoryRows(category);
  if (!rows.value) return;
  // The attribute row comes first, since its type and range, which this call may change, feed the
  // rows below.
  InitAttributeItem(rows.value->ServiceItem(), rows.attribute, rows.value, write_back);
  int type = rows.value->ValueType();
  if (rows.sizeType) {
    TLEPropertyValue v;
    v.id = type == 128 ? TLE_STR_CUSTOM_SIZE : TLE_STR_STANDARD_SIZE;
    v.text = TLELoadString(static_cast<unsigned>(v.id));
    rows.sizeType->SetValue(v, false);
    rows.sizeType->SetValueType(type);
  }
  if (rows.range) {
    TLEPropertyValue v;
    // The range text is rebuilt from the limits just set; whether it is shown is decided later by
    // DisplayText.
    v.text = TLEInsertTexts(TLELoadString(2069),
                            {number_text(rows.value->Min()), number_text(rows.value->Max())});
    rows.range->SetValue(v, false);
  }
  if (rows.dataType) {
    TLEPropertyValue v;
    GetValueTypeName(type, v.text);
    rows.dataType->SetValue(v, false);
    rows.dataType->SetValueType(type);
  }
  if (rows.editable) SyncEditableRow(rows.editable, rows.attribute);
}

// The answer comes from the item itself: yes if the attribute has an operator input of a known
// type. It is display only and writes no attribute.
void SyncEditableRow(TLEPropertyItem* row, int attribute) {
  if (!row) return;
  bool has_input = input_of(row->ServiceItem(), attribute) != nullptr;
  TLEPropertyValue v;
  v.id = has_input ? TLE_STR_YES : TLE_STR_NO;
  v.text = TLELoadString(static_cast<unsigned>(v.id));
  row->SetValue(v, false);
}

// Makes a value the default of the operator input in the row's category. Helper rows, with codes
// of 0 or less, and attributes without an input are skipped.
void ApplyValueToInputItem(TLEPropertyItem* row, const TLEPropertyValue& value) {
  if (!row || !row->Parent()) return;
  for (const auto& r : row->Parent()->Rows()) {
    if (r->Code() <= 0) continue;
    TLCore::TLEditItemDetailInfo* input = input_of(r->ServiceItem(), r->Code());
    if (!input) continue;
    // Copied anew for each row, so the conversion to a number below does not carry over to the
    // next one.
    TLVariant v = value.value;
    // In a choice input the matching candidate is marked as the default before the value itself is
    // set.
    if (input->GetType() == TLCore::TLEditItemDetailInfo::eChoice)
      MarkDefaultCandidate(input, v, r->ValueType());
    // These two rows hold text, but their input is given a number, so "12" is passed on as 12.
    if (r->Code() == 71800 || r->Code() == 73150) v = TLVariant(static_cast<int>(v));
    log_core(input->SetValue(v));
  }
}

// Puts a row back to what the model allows by itself, without the limits of an operator input. An
// attribute missing from the table leaves the row unchanged, and the row's value is not touched
// either way.
void ResetToCapabilities(int editor_kind, int attribute, TLEPropertyItem* value_row) {
  TLEAttsInfo caps;
  if (!value_row || !TLEFindAttsInfo(editor_kind, attribute, caps)) return;
  value_row->SetValueType(caps.type);
  value_row->SetRange(caps.minimum, caps.maximum);
  // CapabilityChoices builds lists for these two types only; for the others the existing choices
  // are kept and not replaced by an empty list.
  if (caps.type == 1 || caps.type == 512) value_row->SetChoices(CapabilityChoices(caps, caps.type));
}
