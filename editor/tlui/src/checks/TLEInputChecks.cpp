/*
 * Decides whether the text of an input field may be stored: names, UNC and FTP locations, mail
 * addresses, dial numbers, codes and box numbers. The checks keep no state, answer yes or no and
 * show nothing themselves. IsValidAttributeValue picks the check for a service attribute id; after
 * a refusal the caller can hand the control to FocusInvalidControl. Whether empty text passes is
 * settled check by check, so it matters which function a caller picks.
 */
#include "TLEInputChecks.h"

#include <TLCore/TLUriUtil.h>
#include <fd/text.h>
#include <strings.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

constexpr const char* kNameForbidden = "\\/:;*?<>|\"";
constexpr const char* kFaxDigits = "0123456789*# ";
constexpr const wchar_t* kMailForbidden = L" ()<>@,;:\\\"";
constexpr const wchar_t* kMailEdge = L".[]";

bool empty(const char* text) { return text == nullptr || *text == '\0'; }

// Only whole names match, ignoring case: "con" and "Com7" are reserved, "con.txt" and "COM0" are
// not.
bool is_reserved_name(const char* name) {
  static const char* const kReserved[] = {"CON", "PRN", "AUX", "CLOCK$", "NUL"};
  for (const char* r : kReserved)
    if (::strcasecmp(name, r) == 0) return true;
  // COM1..COM9, LPT1..LPT9
  if (std::strlen(name) == 4 && name[3] >= '1' && name[3] <= '9' &&
      (::strncasecmp(name, "COM", 3) == 0 || ::strncasecmp(name, "LPT", 3) == 0))
    return true;
  return false;
}

bool all_digits(const char* text) {
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Compares the value, not the number of digits: "007" is cut to "7" and lies within 1 to 99, "000"
// is cut to "0" and does not. Empty text passes all_digits but fails IsAsciiText, so the answer is
// false.
bool digits_in_range(const char* text, long low, long high) {
  if (!all_digits(text) || !IsAsciiText(text)) return false;
  // Leading zeros are allowed; a long run of digits is out of range anyway.
  const char* p = text;
  while (*p == '0' && p[1]) ++p;
  // At most nine digits reach strtol, so the result fits even a 32-bit long.
  if (std::strlen(p) > 9) return false;
  long value = std::strtol(p, nullptr, 10);
  return value >= low && value <= high;
}

}  // namespace

// Empty or null text is not invalid here, yet IsValidName refuses it too, so the two are not
// opposites. Negate this one where a field may stay blank; use IsValidName where a name is
// required.
bool IsInvalidName(const char* name) {
  if (empty(name)) return false;
  if (std::strpbrk(name, kNameForbidden)) return true;
  if (is_reserved_name(name)) return true;
  if (name[std::strlen(name) - 1] == ' ') return true;
  return false;
}

bool IsValidName(const char* name) { return !empty(name) && !IsInvalidName(name); }

bool IsValidUncPath(const char* path) {
  if (empty(path)) return false;
  std::string p(path);
  bool unc = p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
  // A server name alone (\\server).
  if (unc && p.find('\\', 2) == std::string::npos) return false;
  if (!unc) return false;
  if (p.back() == '\\') return false;
  std::size_t server_end = p.find('\\', 2);
  std::string server = p.substr(2, server_end - 2);
  // An empty server fails here: in \\\share the third backslash ends the server name at length 0.
  if (!IsValidName(server.c_str())) return false;
  std::string rest = p.substr(server_end + 1);
  std::size_t start = 0;
  // For \\srv\a\b the rest is a\b: the first pass takes a, the second finds no further backslash,
  // takes b and leaves the loop. A doubled backslash yields an empty component and fails.
  while (true) {
    std::size_t end = rest.find('\\', start);
    std::string component = rest.substr(start, end == std::string::npos ? end : end - start);
    if (component.empty()) return false;
    if (IsInvalidName(component.c_str())) return false;
    // Components of dots alone, such as . and .., are refused, so a path with relative steps does
    // not pass.
    if (component.find_first_not_of('.') == std::string::npos) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

// The outputs are written only after the address was split. Blank text answers true without
// touching them, so the caller has to initialise them.
bool ParseFtpUrl(const char* text, std::string& path, std::string& host, std::string& user,
                 std::string& password, int& port) {
  std::string t = text ? text : "";
  std::string address = t.find("ftp://") != std::string::npos ? t : "ftp://" + t;
  if (t.find_first_not_of(' ') == std::string::npos) return true;
  std::string scheme, authority, u, pw, h, po, pa, query, fragment;
  // The address is encoded before it is split, which is why host, user and password are decoded
  // again below.
  if (!TLUriUtil::CanonicalizeUri(TLUriUtil::Encode(address, false), scheme, authority, u, pw, h,
                                  po, pa, query, fragment))
    return false;
  path = TLUriUtil::CreateUrl(pa, query, fragment);
  host = TLUriUtil::Decode(h);
  user = TLUriUtil::Decode(u);
  password = TLUriUtil::Decode(pw);
  port = po.empty() ? 0 : std::atoi(po.c_str());
  return true;
}

bool IsValidMailAddress(const char* address) {
  if (empty(address)) return false;
  std::wstring a;
  if (!fd::text::utf8_to_wide(address, a)) return false;

  // Quoted parts: only what lies outside double quotes stays.
  if (a.front() == L'"') {
    std::wstring kept;
    bool quoted = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      wchar_t c = a[i];
      if (c == L'\\') {
        // A backslash needs an open quote and a character after it. The pair is dropped, so an
        // escaped quote does not end the quoted part.
        if (!quoted || i + 1 == a.size()) return false;
        ++i;
        continue;
      }
      if (c == L'"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted) kept += c;
    }
    a = kept;
  }
  // Angle brackets: only what lies inside them stays.
  if (!a.empty() && a.front() == L'<') {
    std::wstring kept;
    bool inside = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      wchar_t c = a[i];
      if (c == L'<') {
        inside = !inside;
      } else if (c == L'>') {
        if (!inside || i + 1 != a.size()) return false;
        break;
      } else if (c == L'\\') {
        if (inside || i + 1 == a.size()) return false;
        ++i;
      } else if (inside) {
        kept += c;
      }
    }
    a = kept;
  }
  // Splitting at the last @ leaves an earlier one in the local part, where kMailForbidden catches
  // it: a@b@c fails.
  std::size_t at = a.rfind(L'@');
  if (at == std::wstring::npos) return false;
  std::wstring local = a.substr(0, at);
  std::wstring domain = a.substr(at + 1);
  if (domain.find_first_of(kMailForbidden) != std::wstring::npos) return false;
  if (local.find_first_of(kMailForbidden) != std::wstring::npos) return false;
  if (!local.empty() && std::wcschr(kMailEdge, local.front())) return false;
  if (!domain.empty() && std::wcschr(kMailEdge, domain.back())) return false;
  return true;
}

bool IsAsciiText(const char* text) {
  if (empty(text)) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p >= 0x80) return false;
  return true;
}

bool IsValidDialNumber(const char* text) {
  return !empty(text) && fd::text::cp932_length(text) <= 128 && IsAsciiText(text);
}

bool IsValidFCode(const char* text) {
  if (empty(text)) return true;
  if (fd::text::cp932_length(text) > 20) return false;
  return std::strspn(text, kFaxDigits) == std::strlen(text);
}

bool IsValidRemoteIdentifier(const char* text) {
  if (empty(text)) return true;
  return digits_in_range(text, 1, 99);
}

// Unlike the remote identifier, a box number may not be empty. "0500" passes, "501" does not.
bool IsValidBoxNumber(const char* text) {
  if (empty(text)) return false;
  return digits_in_range(text, 1, 500);
}

bool IsValidFinalDestinations(const char* text) {
  if (empty(text)) return true;
  if (std::strspn(text, kFaxDigits) != std::strlen(text)) return false;
  int blanks = 0;
  for (const char* p = text; *p; ++p)
    if (*p == ' ') ++blanks;
  // Up to 19 blanks pass, which makes 20 entries when single blanks separate them.
  return blanks < 20;
}

// Null counts as empty. Ids 70150, 70200, 71800 and 73150 refuse empty text, the other listed ids
// accept it. An id without a case passes with any text.
bool IsValidAttributeValue(const char* text, int attribute_id) {
  const char* t = text ? text : "";
  switch (attribute_id) {
    case 70150: return IsValidMailAddress(t);
    case 70200: return IsValidDialNumber(t);
    case 71800:
    case 73150: return IsValidBoxNumber(t);
    case 71802:
    case 72007:
    case 72006: return !IsInvalidName(t);
    case 73100: return IsValidFCode(t);
    case 73104: return IsValidRemoteIdentifier(t);
    case 73106: return IsValidFinalDestinations(t);
    default: return true;
  }
}

// Selecting the text lets the user type over the refused value. Answers the widget that had the
// focus before; a null window moves nothing.
QWidget* FocusInvalidControl(QWidget* window) {
  QWidget* before = QApplication::focusWidget();
  if (!window) return before;
  if (auto* line = qobject_cast<QLineEdit*>(window)) {
    line->selectAll();
  } else if (auto* edit = qobject_cast<QTextEdit*>(window)) {
    edit->selectAll();
    edit->ensureCursorVisible();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(window)) {
    plain->selectAll();
    plain->ensureCursorVisible();
  }
  window->setFocus(Qt::OtherFocusReason);
  return before;
}
