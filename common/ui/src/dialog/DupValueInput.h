// The input rules of the duplicate-value dialog: which characters each input
// kind accepts, the maxima enforced while typing and the checks of OK.
// Byte lengths are those of the text in code page 932.
#pragma once

#include <rvcommonui_export.h>

#include <string>

namespace rvcommonui::detail {

class RVCOMMONUI_EXPORT DupValueInput {
 public:
  // KIND as CRVCommonDialog::EMaskEditType; -1 for a bound means none.
  DupValueInput(int kind, long minimum, long maximum) : m_kind(kind), m_min(minimum), m_max(maximum) {}

  // True when every character of TEXT is one the kind accepts.
  bool CharactersAccepted(const std::string& text) const;
  // True when TEXT may stand in the edit while typing (characters, and the
  // maximum as a number or a byte length).
  bool Accepts(const std::string& text) const;
  // True when the trimmed TEXT may be registered on OK (not empty, and at
  // least the minimum).  For the IP address kind TEXT is the dotted address.
  bool AcceptsOnOk(const std::string& text) const;
  // The range label: "(min-max)" for digits with a bound set, else empty.
  std::string RangeLabel() const;

  // True for a character the no-kana kind refuses: one that is in code page
  // 932 a single byte 160-255 or a hiragana, katakana or JIS level 0-2
  // double-byte character.
  static bool IsKanaOrJis(const std::string& utf8_char);

 private:
  int m_kind;
  long m_min;
  long m_max;
};

}  // namespace rvcommonui::detail
