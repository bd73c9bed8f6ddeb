// The rows of the attribute panes' property list, without windows: the value
// record that travels between rows, editors and the service item; the row
// (a setting, an operator-input detail row or the protocol row) and the
// collapsible category; how a row shows its value, which in-place editor it
// asks for, how it is filled from the device model's capability row and the
// attribute's operator input, and how an edited value is written back.
//
// The in-place editors themselves are behind TLEEditAdapter: a row asks a
// TLEEditorFactory for the editor its value type needs and then talks to the
// adapter only, so the rules run in tests with a fake factory.
#pragma once

#include <tlui_export.h>

#include <TLCore/TLVariant.h>
#include <tldevbase.h>

#include <memory>
#include <string>
#include <vector>

namespace TLCore {
class TLServiceItem;
}

// The value of a row.  ID is the chosen entry of a choice (a keyword, a string
// number of a fixed choice, 0/1 of an on/off choice, the number of an integer
// choice, the index of a text choice).
struct TLEPropertyValue {
  std::string text;
  int id = 0;
  TLCore::TLVariant value;
  int buttonMode = 0;   // button rows: 0 operator input, 1 file, 3 size, 4 protection, 5 signature
  int attributeId = 0;  // button rows: the attribute the dialog works on
  bool changed = false; // the file dialog chose a file during the current edit
};
using TLEChoiceList = std::vector<TLEPropertyValue>;

// Codes of the rows that are not settings.
enum TLERowCode : int {
  TLE_ROW_PROTOCOL = -10,
  TLE_ROW_EDITABLE = -9,
  TLE_ROW_DATA_TYPE = -8,
  TLE_ROW_RANGE = -7,
  TLE_ROW_SIZE_TYPE = -5,
};

// Editors of the rows that are not settings (the row's sub-kind).
enum TLERowEditor : int {
  TLE_SUB_NONE = 0,
  TLE_SUB_COMBO = 1,
  TLE_SUB_EDIT = 2,
  TLE_SUB_BUTTON = 3,
  TLE_SUB_SPIN = 4,
  TLE_SUB_EDIT_BUTTON = 5,
  TLE_SUB_PASSWORD = 6,
};

// String numbers of the fixed choices.
constexpr int TLE_STR_FTP = 2063;
constexpr int TLE_STR_SMB = 2064;
constexpr int TLE_STR_YES = 2065;
constexpr int TLE_STR_NO = 2066;
constexpr int TLE_STR_FILE_SET = 2067;
constexpr int TLE_STR_FILE_NOT_SET = 2068;
constexpr int TLE_STR_STANDARD_SIZE = 2072;
constexpr int TLE_STR_CUSTOM_SIZE = 2073;

// The mask shown instead of a password.
constexpr const char* TLE_PASSWORD_MASK = "**********";

// The open in-place editor of a row, as the row sees it.
class TLUI_EXPORT TLEEditAdapter {
 public:
  virtual ~TLEEditAdapter();
  // What the editor holds now.
  virtual void GetValue(TLEPropertyValue& out) = 0;
  // Shows VALUE in the editor.
  virtual void SetValue(const TLEPropertyValue& value) = 0;
  virtual void SetChoices(const TLEChoiceList&) {}
  virtual void SetRange(int, int) {}
  virtual void SetValueType(int) {}
  virtual void SetServiceItem(TLCore::TLServiceItem*) {}
  virtual void SetEnabled(bool enabled) = 0;
};

enum class TLEEditorKind { kEdit, kSpin, kComboBox, kButton, kEditButton };
struct TLEEditorRequest {
  TLEEditorKind kind = TLEEditorKind::kEdit;
  bool numberOnly = false;  // edits: digits only
  bool password = false;    // edits: shown masked
};

class TLEPropertyItem;
// Makes the editor of a row (the property list; a fake in tests).  Null when
// none can be made.
class TLUI_EXPORT TLEEditorFactory {
 public:
  virtual ~TLEEditorFactory();
  virtual std::unique_ptr<TLEEditAdapter> CreateEditor(const TLEEditorRequest& request,
                                                       TLEPropertyItem& row) = 0;
};

class TLEPropertyItemCategory;

class TLUI_EXPORT TLEPropertyItem {
 public:
  TLEPropertyItem() = default;
  virtual ~TLEPropertyItem();
  TLEPropertyItem(const TLEPropertyItem&) = delete;
  TLEPropertyItem& operator=(const TLEPropertyItem&) = delete;

  virtual bool IsCategory() const { return false; }

  // The text of the value cell (empty for a category).
  virtual std::string DisplayText() const;

  // Opens the row's editor through FACTORY (dropping any editor the row had);
  // false when the row opens none.
  virtual bool BeginEdit(TLEEditorFactory& factory);
  // Forgets the open editor.
  void EndEditor() { adapter_.reset(); }
  TLEEditAdapter* Adapter() const { return adapter_.get(); }

  // With FROM_EDITOR and an open editor, what the editor holds; else the
  // row's value.
  void GetValue(TLEPropertyValue& out, bool from_editor) const;
  // Takes VALUE; with WRITE_BACK a setting row writes it as the attribute's
  // first value (74002 excepted), and a changed text removes the companion
  // attribute of 70003, 73153 (77130) and 73101 (77133).
  void SetValue(const TLEPropertyValue& value, bool write_back);
  const TLEPropertyValue& Value() const { return value_; }
  TLEPropertyValue& MutableValue() { return value_; }
  // The row's value, and for a setting row the attribute as the item holds it.
  void ReadValue(int code, TLEPropertyValue& out) const;

  void SetChoices(const TLEChoiceList& choices) { choices_ = choices; }
  const TLEChoiceList& Choices() const { return choices_; }
  void SetValueType(int type) { value_type_ = type; }
  int ValueType() const { return value_type_; }
  void SetRange(int min, int max) { min_ = min; max_ = max; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& Title() const { return title_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }
  void SetCode(int code) { code_ = code; }
  int Code() const { return code_; }
  void SetSubKind(int sub_kind) { sub_kind_ = sub_kind; }
  int SubKind() const { return sub_kind_; }
  void SetParent(TLEPropertyItemCategory* parent) { parent_ = parent; }
  TLEPropertyItemCategory* Parent() const { return parent_; }
  void SetServiceItem(TLCore::TLServiceItem* item) { item_ = item; }
  TLCore::TLServiceItem* ServiceItem() const { return item_; }
  virtual void SetIndent(bool indent) { indent_ = indent; }
  virtual bool GetIndent() const { return indent_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  // Whether the open editor was enabled when it opened.
  bool EditorEnabled() const { return editor_enabled_; }

  // The editor kind of the row's service item (0 without one).
  int GetEditorServiceKind() const;

 protected:
  TLEPropertyValue value_;

 private:
  bool BeginAttributeEdit(TLEEditorFactory& factory);
  bool BeginDestinationEdit(TLEEditorFactory& factory);
  bool Open(TLEEditorFactory& factory, const TLEEditorRequest& request, bool enabled);

  std::unique_ptr<TLEEditAdapter> adapter_;
  int min_ = 0;
  int max_ = 0;
  std::string title_;
  bool visible_ = true;
  int code_ = 0;
  int sub_kind_ = 0;
  TLEChoiceList choices_;
  TLEPropertyItemCategory* parent_ = nullptr;
  int value_type_ = 1;
  TLCore::TLServiceItem* item_ = nullptr;
  bool indent_ = false;
  bool enabled_ = true;
  bool editor_enabled_ = true;
};

// A collapsible heading with the rows it owns.
class TLUI_EXPORT TLEPropertyItemCategory : public TLEPropertyItem {
 public:
  bool IsCategory() const override { return true; }
  std::string DisplayText() const override { return {}; }
  bool BeginEdit(TLEEditorFactory&) override;
  void SetIndent(bool indent) override { category_indent_ = indent; }
  bool GetIndent() const override { return category_indent_; }

  // Appends ROW (owned) with this category as its parent.
  TLEPropertyItem* AddRow(std::unique_ptr<TLEPropertyItem> row);
  const std::vector<std::unique_ptr<TLEPropertyItem>>& Rows() const { return rows_; }
  bool IsExpanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }
  // The first row with CODE (null: none).
  TLEPropertyItem* FindRow(int code) const;

 private:
  std::vector<std::unique_ptr<TLEPropertyItem>> rows_;
  bool expanded_ = false;
  bool category_indent_ = false;
};

// The rows of an operator-input category.  VALUE the row with a positive code.
struct TLECategoryRows {
  TLEPropertyItem* editable = nullptr;
  TLEPropertyItem* dataType = nullptr;
  TLEPropertyItem* sizeType = nullptr;
  TLEPropertyItem* value = nullptr;
  TLEPropertyItem* range = nullptr;
  int attribute = 0;
};
TLUI_EXPORT TLECategoryRows GetCategoryRows(const TLEPropertyItemCategory* category);
// The value row's type, or ROW's own at top level.
TLUI_EXPORT int GetCategoryValueType(const TLEPropertyItem& row);

// The name of a value type (2000..2007); empty for types without one.
TLUI_EXPORT void GetValueTypeName(int type, std::string& out);
// An address shown without "ftp://", or without "smb:" and with "\" for "/".
// The password of an ftp address is shown masked.
TLUI_EXPORT std::string DestinationDisplayText(const std::string& address);
// The text a setting row of VALUE_TYPE shows for VALUE.
TLUI_EXPORT std::string ValueDisplayText(int value_type, int attribute,
                                         const TLEPropertyValue& value);
// The value of a combo-box entry (TEXT, ID) as a row of VALUE_TYPE stores it.
TLUI_EXPORT TLEPropertyValue ComboEntryValue(const std::string& text, int id, int value_type);
// The value of a spin position (-1: empty).
TLUI_EXPORT TLEPropertyValue SpinValue(int position);

// Fills ROW for ATTRIBUTE of ITEM from the capability row and the attribute's
// operator input; WRITE_BACK writes the values it settles.
TLUI_EXPORT void InitAttributeItem(TLCore::TLServiceItem* item, int attribute,
                                   TLEPropertyItem* row, bool write_back);
// Fills an operator-input category's rows.
TLUI_EXPORT void InitDetailCategory(TLEPropertyItemCategory* category, bool write_back);
// Shows 2065 when the attribute has an operator input, else 2066 (no write).
TLUI_EXPORT void SyncEditableRow(TLEPropertyItem* row, int attribute);
// Sets VALUE on the operator inputs of ROW's category.
TLUI_EXPORT void ApplyValueToInputItem(TLEPropertyItem* row, const TLEPropertyValue& value);
// The value row back to the capability row's type, limits and choices.
TLUI_EXPORT void ResetToCapabilities(int editor_kind, int attribute, TLEPropertyItem* value_row);
// The choices of a capability row of VALUE_TYPE for ATTRIBUTE (types 1, 512).
TLUI_EXPORT TLEChoiceList CapabilityChoices(const TLEAttsInfo& row, int value_type);
