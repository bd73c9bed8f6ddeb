/*
 * Keeps the rules of the setting pages apart from their widgets: it checks the fields of a range
 * page and holds the rows of the choice pages. An entries object is filled by Init from a
 * TLESyntaxInfo, changed row by row, checked by Validate and stored by Write. Next to its main
 * list it has a second one for the default combo, which starts as a copy but is not reordered by
 * moves. A refusal carries the message number, the control to focus and the values for the
 * message; an empty verdict means accepted.
 */
#include "TLESettingPageLogic.h"

#include "TLEInputChecks.h"
#include "TLEModelInfo.h"

#include <TLCore/TLVariant.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

TLEPageVerdict Refuse(unsigned message, int control, long first = 0, long second = 0,
                      std::string insert = {}) {
  TLEPageVerdict verdict;
  verdict.message = message;
  verdict.control = control;
  verdict.first = first;
  verdict.second = second;
  verdict.insert = std::move(insert);
  return verdict;
}

bool SameText(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

int Position(const std::string& text, int lower) {
  // With a lower limit of 1, an unreadable text gives 0. One less than INT_MIN would overflow, so
  // INT_MAX is used there.
  int value = 0;
  // A text the spin cannot read reports a position outside its range.
  return TLEReadWholeNumber(text, value) ? value : (lower == INT_MIN ? INT_MAX : lower - 1);
}

template <typename T>
int MoveEntry(std::vector<T>& list, int row, int step) {
  // The result is the row where the entry ends up, so that the page can keep it selected. In a
  // list of three, row 1 moved by 1 gives 2, while row 2 cannot move and gives 2 again.
  int to = row + step;
  if (row < 0 || to < 0 || to >= static_cast<int>(list.size())) return row;
  std::swap(list[static_cast<std::size_t>(row)], list[static_cast<std::size_t>(to)]);
  return to;
}

}  // namespace

// Spaces before and after the number are accepted: " 12 " gives 12, while "12a" and an empty text
// are refused. On failure value is left as it was.
bool TLEReadWholeNumber(const std::string& text, int& value) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  const char* begin = text.c_str() + start;
  char* end = nullptr;
  // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would refuse
  // a good number. The int limits are tested as well because long can be wider than int.
  errno = 0;
  long number = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) return false;
  while (*end == ' ') ++end;
  if (*end != '\0') return false;
  value = static_cast<int>(number);
  return true;
}

// The first failure decides the message and the focused control, so the order of the checks
// matters. The default comes last because it is measured against the entered minimum and maximum,
// not the page's limits: with limits 0 to 100 and entries 10 and 20, a default of 30 is refused
// and the message gets 10 and 20.
TLEPageVerdict TLECheckRangePage(const TLERangeInput& in) {
  if (in.minText.empty()) return Refuse(1026, in.minEdit);
  if (in.maxText.empty()) return Refuse(1025, in.maxEdit);
  int min = Position(in.minText, in.lower);
  int max = Position(in.maxText, in.lower);
  if (TLEIsValueOutside(min, in.lower, in.upper))
    return Refuse(1005, in.minEdit, in.lower, in.upper);
  if (max < min) return Refuse(1006, in.minEdit);
  if (TLEIsValueOutside(max, in.lower, in.upper))
    return Refuse(1005, in.maxEdit, in.lower, in.upper);
  // For a text, min and max bound the length of the default; for a number, they bound its value.
  // Another kind, such as the password page's, passes without a default check.
  if (in.kind == TLE_SYNTAX_TEXT) {
    if (in.defaultText.empty()) return Refuse(2383, in.defaultEdit);
    if (TLEIsLengthOutside(in.defaultText.c_str(), min, max))
      return Refuse(1002, in.defaultEdit, min, max);
    if (!IsValidAttributeValue(in.defaultText.c_str(), in.attribute))
      return Refuse(1021, in.defaultEdit, 0, 0, in.displayName);
  } else if (in.kind == TLE_SYNTAX_NUMBER) {
    if (in.defaultText.empty()) return Refuse(1008, in.defaultEdit);
    int value = 0;
    if (!TLEReadWholeNumber(in.defaultText, value) || TLEIsValueOutside(value, min, max))
      return Refuse(1005, in.defaultEdit, min, max);
  }
  return {};
}

// ---- text and number choices

TLEChoiceEntries::TLEChoiceEntries(TLE_syntax_t kind, int attribute, std::string display_name,
                                   int list_control, int edit_control, int combo_control)
    : kind_(kind), attribute_(attribute), display_name_(std::move(display_name)),
      list_control_(list_control), edit_control_(edit_control), combo_control_(combo_control) {}

void TLEChoiceEntries::Init(const TLESyntaxInfo& info) {
  lower_ = info.lower;
  upper_ = info.upper;
  list_.clear();
  if (IsText()) {
    // Empty texts are dropped, just as CanAdd does not allow an empty entry.
    for (const std::string& text : info.texts)
      if (!text.empty()) list_.push_back({text, 0});
  } else {
    for (int value : info.values) list_.push_back({std::to_string(value), value});
  }
  combo_ = list_;
  // The first row is the fallback when no row equals the stored default, so a combo with rows
  // starts with a selection.
  combo_selection_ = combo_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < combo_.size(); ++i) {
    bool match = IsText() ? SameText(combo_[i].text, info.defaultText)
                          : combo_[i].number == info.defaultNumber;
    if (match) {
      combo_selection_ = static_cast<int>(i);
      break;
    }
  }
}

bool TLEChoiceEntries::CanAdd(const std::string& edit_text) const {
  return !edit_text.empty() && list_.size() < kMaxEntries;
}

TLEPageVerdict TLEChoiceEntries::Add(const std::string& text) {
  TLEPageEntry entry{text, 0};
  if (list_.size() >= kMaxEntries) return {};  // add is disabled then
  // The limits bound the length of a text entry but the value of a number entry. Reading the
  // number also fills entry.number, which is stored below.
  if (IsText()) {
    if (TLEIsLengthOutside(text.c_str(), lower_, upper_))
      return Refuse(1002, edit_control_, lower_, upper_);
    if (!IsValidAttributeValue(text.c_str(), attribute_))
      return Refuse(1021, edit_control_, 0, 0, display_name_);
  } else if (!TLEReadWholeNumber(text, entry.number) ||
             TLEIsValueOutside(entry.number, lower_, upper_)) {
    return Refuse(1005, edit_control_, lower_, upper_);
  }
  // Case is ignored: "Red" is refused while "red" is in the list.
  for (const TLEPageEntry& held : list_)
    if (SameText(held.text, text)) return Refuse(1017, edit_control_);
  list_.push_back(entry);
  combo_.push_back(entry);
  // The first entry added to an empty combo becomes the default.
  if (combo_selection_ < 0) combo_selection_ = 0;
  return {};
}

// Gives back the removed text so that the page can offer it for editing. A row outside the list
// changes nothing and gives an empty text.
std::string TLEChoiceEntries::Remove(int row) {
  if (row < 0 || row >= static_cast<int>(list_.size())) return {};
  TLEPageEntry entry = list_[static_cast<std::size_t>(row)];
  list_.erase(list_.begin() + row);
  // The entry is looked up by content, not by row, because moves may have given the two lists
  // different orders.
  auto match = std::find_if(combo_.begin(), combo_.end(), [&](const TLEPageEntry& e) {
    return IsText() ? SameText(e.text, entry.text) : e.number == entry.number;
  });
  if (match != combo_.end()) combo_.erase(match);
  // After a removal the default returns to the first remaining row, or to -1 when none is left, so
  // the index cannot point past the end.
  combo_selection_ = combo_.empty() ? -1 : 0;
  return entry.text;
}

// The combo keeps its order, so combo_selection_ goes on naming the same default after a move.
int TLEChoiceEntries::MoveUp(int row) { return MoveEntry(list_, row, -1); }
int TLEChoiceEntries::MoveDown(int row) { return MoveEntry(list_, row, 1); }

TLEPageVerdict TLEChoiceEntries::Validate() const {
  if (list_.empty()) return Refuse(1007, list_control_);
  if (combo_selection_ < 0) return Refuse(1008, combo_control_);
  return {};
}

// Rows are appended, so those already in info stay ahead of them. Without a valid combo selection
// the default in info is left unchanged.
void TLEChoiceEntries::Write(TLESyntaxInfo& info) const {
  for (const TLEPageEntry& entry : list_) {
    if (IsText())
      info.texts.push_back(entry.text);
    else
      info.values.push_back(entry.number);
  }
  if (combo_selection_ < 0 || combo_selection_ >= static_cast<int>(combo_.size())) return;
  const TLEPageEntry& chosen = combo_[static_cast<std::size_t>(combo_selection_)];
  if (IsText())
    info.defaultText = chosen.text;
  else
    info.defaultNumber = chosen.number;
}

// ---- keyword and true/false choices

TLETwoListEntries::TLETwoListEntries(TLE_syntax_t kind, int attribute, int chosen_control,
                                     int combo_control)
    : kind_(kind), attribute_(attribute), chosen_control_(chosen_control),
      combo_control_(combo_control) {}

std::string TLETwoListEntries::TextOf(int number) const {
  if (kind_ == TLE_SYNTAX_BOOLEAN_CHOICE) {
    // The plain word is what remains if TLEGetBooleanKeyword leaves text alone.
    std::string text = number ? "true" : "false";
    TLEGetBooleanKeyword(attribute_, TLCore::TLVariant(text.c_str()), text);
    return text;
  }
  TLCore::TLVariant keyword(static_cast<TLCore::TLOIDs>(number));
  const char* text = static_cast<const char*>(keyword);
  // A number without a keyword text is shown as its digits, such as "57" for 57.
  return text ? text : std::to_string(number);
}

void TLETwoListEntries::Init(const TLESyntaxInfo& info) {
  offered_.clear();
  chosen_.clear();
  if (kind_ == TLE_SYNTAX_BOOLEAN_CHOICE) {
    for (const std::string& text : info.texts) {
      int number = text == "true" ? 1 : 0;
      chosen_.push_back({TextOf(number), number});
    }
    // With a single value chosen, the other one must stay reachable, so the opposite of the
    // default is offered: a default of "true" offers 0. With both chosen, nothing is left to
    // offer.
    if (chosen_.size() <= 1) {
      int number = info.defaultText == "true" ? 0 : 1;
      offered_.push_back({TextOf(number), number});
    }
  } else {
    for (int value : info.values) chosen_.push_back({TextOf(value), value});
    for (int value : info.offeredValues) offered_.push_back({TextOf(value), value});
  }
  combo_ = chosen_;
  combo_selection_ = combo_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < combo_.size(); ++i) {
    // A true/false default is stored as a word and a keyword default as a number, so each kind
    // compares its own field.
    bool match = kind_ == TLE_SYNTAX_BOOLEAN_CHOICE
                     ? (combo_[i].number ? "true" : "false") == info.defaultText
                     : combo_[i].number == info.defaultKeyword;
    if (match) {
      combo_selection_ = static_cast<int>(i);
      break;
    }
  }
}

// Moves the entry from one list to the other, so it is not offered again while chosen. A row of
// -1, which a list without a current row reports, is ignored.
void TLETwoListEntries::Add(int offered_row) {
  if (offered_row < 0 || offered_row >= static_cast<int>(offered_.size())) return;
  TLEPageEntry entry = offered_[static_cast<std::size_t>(offered_row)];
  offered_.erase(offered_.begin() + offered_row);
  chosen_.push_back(entry);
  combo_.push_back(entry);
  if (combo_selection_ < 0) combo_selection_ = 0;
}

void TLETwoListEntries::Remove(int chosen_row) {
  if (chosen_row < 0 || chosen_row >= static_cast<int>(chosen_.size())) return;
  TLEPageEntry entry = chosen_[static_cast<std::size_t>(chosen_row)];
  chosen_.erase(chosen_.begin() + chosen_row);
  offered_.push_back(entry);
  // Matched by number, because the combo's order can differ from that of the chosen list.
  auto match = std::find_if(combo_.begin(), combo_.end(),
                            [&](const TLEPageEntry& e) { return e.number == entry.number; });
  if (match != combo_.end()) combo_.erase(match);
  combo_selection_ = combo_.empty() ? -1 : 0;
}

int TLETwoListEntries::MoveUp(int row) { return MoveEntry(chosen_, row, -1); }
int TLETwoListEntries::MoveDown(int row) { return MoveEntry(chosen_, row, 1); }

TLEPageVerdict TLETwoListEntries::Validate() const {
  if (chosen_.empty()) return Refuse(1007, chosen_control_);
  if (combo_selection_ < 0) return Refuse(1008, combo_control_);
  return {};
}

// Booleans are stored as the plain words that Init compares with, not as the texts shown in the
// lists.
void TLETwoListEntries::Write(TLESyntaxInfo& info) const {
  bool boolean = kind_ == TLE_SYNTAX_BOOLEAN_CHOICE;
  for (const TLEPageEntry& entry : chosen_) {
    if (boolean)
      info.texts.push_back(entry.number ? "true" : "false");
    else
      info.values.push_back(entry.number);
  }
  if (combo_selection_ < 0 || combo_selection_ >= static_cast<int>(combo_.size())) return;
  int number = combo_[static_cast<std::size_t>(combo_selection_)].number;
  if (boolean)
    info.defaultText = number ? "true" : "false";
  else
    info.defaultKeyword = number;
}
