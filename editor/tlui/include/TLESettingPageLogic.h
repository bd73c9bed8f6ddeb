// The rules of the setting pages, without their windows: the checks of the
// range pages (text, number, password), the candidate list of the text and
// number choice pages, and the two lists of the keyword and true/false
// choice pages.  A refused step answers a verdict: the message to show, its
// insertions and the control that gets the focus.
#pragma once

#include <tlui_export.h>

#include "TLEDefs.h"

#include <string>
#include <vector>

struct TLUI_EXPORT TLEPageVerdict {
  unsigned message = 0;  // 0: accepted
  long first = 0;        // range insertions (%1, %2) of 1002 and 1005
  long second = 0;
  std::string insert;    // the display name inserted into 1021
  int control = 0;       // the control to focus
  bool ok() const { return message == 0; }
  bool operator==(const TLEPageVerdict&) const = default;
};

// A whole number typed into an edit; false when TEXT is not one.
TLUI_EXPORT bool TLEReadWholeNumber(const std::string& text, int& value);

// What a range page holds when OK is pressed.
struct TLERangeInput {
  TLE_syntax_t kind = TLE_SYNTAX_TEXT;  // 2 text, 8 number, 32 password
  std::string minText, maxText, defaultText;
  int lower = 0, upper = 0;
  int attribute = 0;
  std::string displayName;  // of the attribute, for message 1021
  // Control numbers of the min edit, max edit and default edit.
  int minEdit = 0, maxEdit = 0, defaultEdit = 0;
};
TLUI_EXPORT TLEPageVerdict TLECheckRangePage(const TLERangeInput& in);

// One entry of a page's list or combo: the text shown and its number.
struct TLEPageEntry {
  std::string text;
  int number = 0;
  bool operator==(const TLEPageEntry&) const = default;
};

// The candidate list and default combo of the text choice (4) and number
// choice (16) pages.
class TLUI_EXPORT TLEChoiceEntries {
 public:
  static constexpr std::size_t kMaxEntries = 100;
  TLEChoiceEntries(TLE_syntax_t kind, int attribute, std::string display_name, int list_control,
                   int edit_control, int combo_control);
  void Init(const TLESyntaxInfo& info);

  const std::vector<TLEPageEntry>& List() const { return list_; }
  const std::vector<TLEPageEntry>& Combo() const { return combo_; }
  int ComboSelection() const { return combo_selection_; }
  void SelectCombo(int index) { combo_selection_ = index; }

  bool CanAdd(const std::string& edit_text) const;
  // Appends TEXT to the list and the combo, or refuses it.
  TLEPageVerdict Add(const std::string& text);
  // Removes ROW and its combo entry; answers its text (for the edit).
  std::string Remove(int row);
  int MoveUp(int row);    // the entry's new row
  int MoveDown(int row);
  TLEPageVerdict Validate() const;
  void Write(TLESyntaxInfo& info) const;

 private:
  bool IsText() const { return kind_ == TLE_SYNTAX_TEXT_CHOICE; }
  TLE_syntax_t kind_;
  int attribute_;
  std::string display_name_;
  int list_control_, edit_control_, combo_control_;
  int lower_ = 0, upper_ = 0;
  std::vector<TLEPageEntry> list_, combo_;
  int combo_selection_ = -1;
};

// The offered and chosen lists and the default combo of the keyword choice
// (1) and true/false choice (512) pages.  Entries carry a keyword id, or 1
// for "true" and 0 for "false".
class TLUI_EXPORT TLETwoListEntries {
 public:
  TLETwoListEntries(TLE_syntax_t kind, int attribute, int chosen_control, int combo_control);
  void Init(const TLESyntaxInfo& info);

  const std::vector<TLEPageEntry>& Offered() const { return offered_; }
  const std::vector<TLEPageEntry>& Chosen() const { return chosen_; }
  const std::vector<TLEPageEntry>& Combo() const { return combo_; }
  int ComboSelection() const { return combo_selection_; }
  void SelectCombo(int index) { combo_selection_ = index; }

  void Add(int offered_row);
  void Remove(int chosen_row);
  int MoveUp(int row);
  int MoveDown(int row);
  TLEPageVerdict Validate() const;
  void Write(TLESyntaxInfo& info) const;

  // The shown text of a keyword, or of "true" (1) / "false" (0).
  std::string TextOf(int number) const;

 private:
  TLE_syntax_t kind_;
  int attribute_;
  int chosen_control_, combo_control_;
  std::vector<TLEPageEntry> offered_, chosen_, combo_;
  int combo_selection_ = -1;
};
