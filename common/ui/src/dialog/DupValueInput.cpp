/*
 * Decides whether text typed into an input field is acceptable for its kind and range. Accepts
 * checks the characters and the upper bound, while AcceptsOnOk checks the lower bound and refuses
 * empty text, so a half-typed value is not rejected too early. A bound of -1 means there is none.
 * For digits the bounds apply to the number, otherwise to the text's length in code page 932.
 */
#include "DupValueInput.h"

#include "common/UiResources.h"

#include <fd/text.h>

namespace rvcommonui::detail {

namespace {

enum { kDigits = 0, kAlphanumeric = 1, kNoKana = 2, kAny = 3, kIPAddress = 4 };

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The value of a digit text, saturated far above any long bound.
long long number_of(const std::string& digits) {
  long long n = 0;
  for (char c : digits) {
    n = n * 10 + (c - '0');
    // Leaving as soon as the limit is passed keeps n from overflowing, however many digits follow.
    if (n > 1'000'000'000'000LL) return n;
  }
  return n;
}

}  // namespace

bool DupValueInput::IsKanaOrJis(const std::string& utf8_char) {
  std::string sjis;
  // A character the code page cannot hold is none of its kana or JIS levels.
  if (!fd::text::utf8_to_cp932(utf8_char, sjis) || sjis.empty()) return false;
  const auto b0 = static_cast<unsigned char>(sjis[0]);
  // Single bytes from 160 up are the half-width kana; ASCII lies below.
  if (sjis.size() == 1) return b0 >= 160;
  const unsigned code = (b0 << 8) | static_cast<unsigned char>(sjis[1]);
  // JIS level 0 (symbols, letters, kana: 0x8140-0x889E), level 1
  // (0x889F-0x9872) and level 2 (0x989F-0xEAA4).
  return code >= 0x8140 && code <= 0xEAA4;
}

bool DupValueInput::CharactersAccepted(const std::string& text) const {
  switch (m_kind) {
    case kDigits:
      for (char c : text)
        if (!is_digit(c)) return false;
      return true;
    case kAlphanumeric:
      for (char c : text)
        if (!is_alnum(c)) return false;
      return true;
    // Refuses kanji and full-width symbols as well as kana, since IsKanaOrJis covers them all.
    // Malformed UTF-8 is refused too.
    case kNoKana: {
      size_t pos = 0;
      while (pos < text.size()) {
        char32_t code = 0;
        size_t bytes = 1;
        if (!fd::text::decode_utf8(text, pos, code, bytes)) return false;
        if (IsKanaOrJis(text.substr(pos, bytes))) return false;
        pos += bytes;
      }
      return true;
    }
    default: return true;
  }
}

bool DupValueInput::Accepts(const std::string& text) const {
  if (!CharactersAccepted(text)) return false;
  if (m_max == -1 || m_kind == kIPAddress) return true;
  // Empty text passes so that the field can be cleared. With a maximum of 50, "50" passes and "51"
  // does not.
  if (m_kind == kDigits) return text.empty() || number_of(text) <= m_max;
  return static_cast<long>(fd::text::cp932_length(text)) <= m_max;
}

bool DupValueInput::AcceptsOnOk(const std::string& text) const {
  if (text.empty()) return false;
  if (m_min == -1) return true;
  // With a minimum of 10, "5" is refused here although Accepts let it through on the way to "50".
  if (m_kind == kDigits) return number_of(text) >= m_min;
  return static_cast<long>(fd::text::cp932_length(text)) >= m_min;
}

std::string DupValueInput::RangeLabel() const {
  if (m_kind != kDigits || (m_min == -1 && m_max == -1)) return {};
  // An absent lower bound is shown as 0, so a maximum of 100 alone reads as 0 to 100.
  const unsigned lower = m_min == -1 ? 0u : static_cast<unsigned>(m_min);
  return FormatText(LoadUiString(37).c_str(), lower, static_cast<unsigned>(m_max));
}

}  // namespace rvcommonui::detail
