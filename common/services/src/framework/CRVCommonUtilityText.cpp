// The text, address, version and file helpers of CRVCommonUtility.
#include "rvcommon/CRVCommonUtility.h"

#include <fd/text.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using qvstd::CQVString;

namespace {

// The four dot-separated parts of TEXT when it has the dotted form: not
// empty, a first dot after the first character, exactly three dots, every
// part non-empty ASCII digits.
bool dotted_parts(const char* text, std::array<std::string_view, 4>& parts) {
  if (!text || !*text) return false;
  const std::string_view s(text);
  const auto first_dot = s.find('.');
  if (first_dot == std::string_view::npos || first_dot == 0) return false;
  if (std::count(s.begin(), s.end(), '.') != 3) return false;
  std::size_t start = 0;
  for (std::string_view& part : parts) {
    const std::size_t dot = std::min(s.find('.', start), s.size());
    part = s.substr(start, dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (c < '0' || c > '9') return false;
    start = dot + 1;
  }
  return true;
}

// The value of a part of digits, capped above 255 (only 0..255 matter).
unsigned int part_value(std::string_view digits) {
  unsigned int value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<unsigned int>(c - '0');
    if (value > 1000) return 1000;
  }
  return value;
}

std::string trimmed(const char* text) {
  std::string_view s(text);
  const char* blanks = " \t\r\n\f\v";
  const auto begin = s.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return std::string(s.substr(begin, s.find_last_not_of(blanks) - begin + 1));
}

// Removes the quoted parts of a text that begins with a double quote; a
// backslash inside quotes drops the next character with it.  False for a
// backslash outside quotes or at the end.
bool remove_square(std::wstring& text) {
  if (text.empty() || text[0] != L'"') return true;
  std::wstring kept;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'"') {
      quoted = !quoted;
    } else if (c == L'\\') {
      if (!quoted || i + 1 == text.size()) return false;
      ++i;
    } else if (!quoted) {
      kept += c;
    }
  }
  text = kept;
  return true;
}

// Keeps what stands inside the angle brackets of a text that begins with
// "<"; the ">" must end the text; no backslash inside.
bool remove_bracket(std::wstring& text) {
  if (text.empty() || text[0] != L'<') return true;
  std::wstring kept;
  bool inside = true;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'>') {
      if (!inside || i + 1 != text.size()) return false;
      inside = false;
    } else if (inside) {
      if (c == L'\\') return false;
      kept += c;
    }
  }
  if (inside) return false;
  text = kept;
  return true;
}

// Bytes of code page 932 each character of TEXT takes, in order.
template <typename Fn>
void each_cp932_width(std::string_view text, Fn&& fn) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t code = 0;
    std::size_t bytes = 1;
    if (!fd::text::decode_utf8(text, pos, code, bytes)) bytes = 1;
    fn(fd::text::cp932_length(text.substr(pos, bytes)));
    pos += bytes;
  }
}

}  // namespace

int CRVCommonUtility::CheckFileExist(const CQVString& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return -1;
    // Only a missing file in an existing folder is "not found".
    const std::filesystem::path parent = std::filesystem::path(path.c_str()).parent_path();
    struct stat folder {};
    const bool folder_exists = ::stat(parent.empty() ? "." : parent.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return folder_exists ? 0 : -1;
  }
  // Only a regular file is a file here: opening a FIFO would block until a
  // writer came (at start-up, for ever), and a folder or device is no file
  // of ours.  The open never blocks, and what it opened is checked again,
  // in case the path was replaced in between.
  if (!S_ISREG(st.st_mode)) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? 1 : -1;
}

int CRVCommonUtility::GetRunTimeDirectory(CQVString& folder) {
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec || exe.empty()) return 0;
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return 0;
  folder = exe.substr(0, slash + 1).c_str();
  return 1;
}

int CRVCommonUtility::IsValidMailAddress(CQVString& text) {
  if (text.empty()) return 0;
  std::wstring wide;
  if (!fd::text::utf8_to_wide(text.c_str(), wide)) return 0;
  if (!remove_square(wide) || !remove_bracket(wide)) return 0;
  const auto at = wide.rfind(L'@');
  if (at == std::wstring::npos) return 0;
  const std::wstring_view forbidden = L" ()<>@,;:\\";
  const std::wstring_view local(wide.data(), at), domain(wide.data() + at + 1, wide.size() - at - 1);
  for (std::wstring_view part : {local, domain})
    if (part.find_first_of(forbidden) != std::wstring_view::npos) return 0;
  return 1;
}

bool CRVCommonUtility::IsIPAddress(const char* text) {
  std::array<std::string_view, 4> parts;
  return dotted_parts(text, parts);
}

bool CRVCommonUtility::IsValidIPAddress(const char* text) {
  std::array<std::string_view, 4> parts;
  if (!dotted_parts(text, parts)) return false;
  for (std::string_view part : parts)
    if (part_value(part) > 255) return false;
  const unsigned int first = part_value(parts[0]);
  return first != 127 && first < 224;
}

bool CRVCommonUtility::IsValidSubNetMask(const char* text) {
  std::array<std::string_view, 4> parts;
  if (!dotted_parts(text, parts)) return false;
  static constexpr unsigned int kOctets[] = {0, 128, 192, 224, 240, 248, 252, 254, 255};
  for (std::string_view part : parts)
    if (std::find(std::begin(kOctets), std::end(kOctets), part_value(part)) == std::end(kOctets)) return false;
  return true;
}

bool CRVCommonUtility::IsSameIPAddress(const char* first, const char* second) {
  if (!first || !second) return false;
  std::array<unsigned char, 4> octets[2];
  const char* texts[2] = {first, second};
  for (int t = 0; t < 2; ++t) {
    const std::string s = std::string(texts[t]) + ".";
    std::size_t start = 0;
    for (unsigned char& octet : octets[t]) {
      const auto dot = s.find('.', start);
      if (dot == std::string::npos) return false;
      octet = static_cast<unsigned char>(std::atoi(s.substr(start, dot - start).c_str()));
      start = dot + 1;
    }
  }
  return octets[0] == octets[1];
}

bool CRVCommonUtility::IsSameAddress(const char* first, const char* second) {
  if (!first || !second) return false;
  if (!*first && !*second) return true;
  const bool a = IsValidIPAddress(first), b = IsValidIPAddress(second);
  if (a && b) return IsSameIPAddress(first, second);
  if (a || b) return false;
  return ::strcasecmp(trimmed(first).c_str(), trimmed(second).c_str()) == 0;
}

int CRVCommonUtility::GetVersionFromString(const CQVString& text) {
  if (text.empty()) return -1;
  const std::string s = std::string(text.c_str()) + ".";
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < s.size();) {
    const auto dot = s.find('.', start);
    if (dot == start) return -1;
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
  if (parts.empty() || parts.size() > 3) return -1;
  // Unsigned arithmetic: large parts wrap instead of overflowing.
  unsigned int value = 0;
  const unsigned int weights[] = {65536u, 256u, 1u};
  for (std::size_t i = 0; i < parts.size(); ++i) value += static_cast<unsigned int>(std::atoi(parts[i].c_str())) * weights[i];
  return static_cast<int>(value);
}

int CRVCommonUtility::IsOldVersion(const CQVString& first, const CQVString& second) {
  return GetVersionFromString(second) < GetVersionFromString(first) ? 1 : 0;
}

int CRVCommonUtility::CountHalfAngel(mfcstd::CString text) {
  int count = 0;
  each_cp932_width(text.GetString(), [&](std::size_t width) { count += width == 1; });
  return count;
}

int CRVCommonUtility::CountFullAngel(mfcstd::CString text) {
  int count = 0;
  each_cp932_width(text.GetString(), [&](std::size_t width) { count += width != 1; });
  return count;
}

bool CRVCommonUtility::IsHalfAngel(mfcstd::CString text) {
  return fd::text::cp932_length(text.GetString()) == static_cast<std::size_t>(CountHalfAngel(text));
}

bool CRVCommonUtility::IsFullAngel(mfcstd::CString text) {
  return fd::text::cp932_length(text.GetString()) == 2 * static_cast<std::size_t>(CountFullAngel(text));
}

bool CRVCommonUtility::IsConsonantMark(unsigned int code) {
  static constexpr unsigned int kMarked[] = {0x82AA, 0x82AC, 0x82AE, 0x82B0, 0x82B2, 0x82B4, 0x82B6, 0x82B8, 0x82BA,
                                             0x82BC, 0x82BE, 0x82C0, 0x82C3, 0x82C5, 0x82C7, 0x82CE, 0x82CF, 0x82D1,
                                             0x82D2, 0x82D4, 0x82D5, 0x82D7, 0x82D8, 0x82DA, 0x82DB};
  return std::find(std::begin(kMarked), std::end(kMarked), code) != std::end(kMarked);
}
