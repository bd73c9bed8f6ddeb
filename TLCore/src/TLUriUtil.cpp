// Percent-encoding and the checking URI splitter.  The rules follow the
// generic URI syntax with IPv6 literals, with the departures that stored job
// templates and devices rely on (listed where they apply).  Texts are UTF-8,
// so no code-page conversion is needed around encoding and decoding.
#include <TLCore/TLUriUtil.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kSubDelimiters = "!$&'()*+,;=";
const std::string kHexDigits = "0123456789abcdefABCDEF";
// Differs from the set above by including ":". The characters ! ' ( ) * are absent because the
// unreserved class already covers them.
const std::string kUserInfoExtras = ";:&=+$,";

bool In(const std::string& set, char c) { return c != '\0' && set.find(c) != std::string::npos; }

// The cast matters because the character functions are undefined for negative values. The limit of
// 128 keeps bytes of UTF-8 sequences from counting as letters in locales that would accept them.
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return In(kHexDigits, c); }

// Character classes as byte tables, built once.
struct ClassTable {
  // Both tables start out false and no byte from 128 up is set, so the bytes of non-ASCII
  // characters belong to neither class and Encode escapes them.
  bool reserved[256] = {};
  bool unreserved[256] = {};
  ClassTable() {
    for (unsigned char c : std::string(";/?:@&=+$,")) reserved[c] = true;
    for (unsigned char c : std::string("-_.!~*'()")) unreserved[c] = true;
    for (int c = 0; c < 128; ++c) {
      if (std::isalnum(c)) unreserved[c] = true;
    }
  }
};

const ClassTable& Classes() {
  // Built on the first call and shared afterwards, so the tables exist even when another static
  // initializer asks for them.
  static const ClassTable table;
  return table;
}

bool IsReservedCharacters(char c, bool brackets) {
  return Classes().reserved[static_cast<unsigned char>(c)] ||
         (brackets && (c == '[' || c == ']'));
}

bool IsUnreservedCharacters(char c) { return Classes().unreserved[static_cast<unsigned char>(c)]; }

// A URI character: reserved (without brackets), unreserved or "%" (the two
// characters after a "%" are not looked at).
bool IsUriCharacter(char c) {
  return IsReservedCharacters(c, false) || IsUnreservedCharacters(c) || c == '%';
}

// An empty text passes. That lets absent parts such as a query or user information through;
// callers that need some text test for empty themselves.
bool AllOf(const std::string& text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

// An empty text is not all zeros, so "no digits" and "the number 0" stay apart.
bool IsAllZeros(const std::string& text) {
  return !text.empty() && text.find_first_not_of('0') == std::string::npos;
}

// --- pre-check, scheme, hier-part -------------------------------------------

bool IsPreCheck(const std::string& uri) {
  // Allows at most one "#", and it must have text after it: "a:b" and "a:b#c" pass, "a:b#" and
  // "a:b#c#d" do not.
  std::size_t hash = uri.find('#');
  if (hash == std::string::npos) return true;
  std::string fragment = uri.substr(hash + 1);
  return !fragment.empty() && fragment.find('#') == std::string::npos;
}

bool GetScheme(const std::string& uri, std::string& scheme, std::string& rest) {
  std::size_t colon = uri.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  scheme = uri.substr(0, colon);
  if (scheme.find_first_of("/?#") != std::string::npos) return false;
  if (!IsAlpha(scheme[0])) return false;
  for (char c : scheme) {
    if (!IsAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  rest = uri.substr(colon + 1);
  return true;
}

// A true answer promises a leading "[" and a "]" somewhere after it; the code that cuts the
// address out later relies on both without asking again.
bool IsIPv6Authority(const std::string& text) {
  return !text.empty() && text[0] == '[' && text.find(']') != std::string::npos;
}

enum HierpartType { eNetPath = 0, eAbsPath = 1, eOpaquePart = 2, eEmptyPart = 3, eInvalid = 4 };

// The test for "//" has to come before the one for "/", which it would also satisfy. PART is what
// follows these slashes; in the other cases it is the whole text.
HierpartType GetHierpartType(const std::string& rest, std::string& part) {
  if (rest.compare(0, 2, "//") == 0) {
    part = rest.substr(2);
    return eNetPath;
  }
  if (rest.compare(0, 1, "/") == 0) {
    part = rest.substr(1);
    return eAbsPath;
  }
  part = rest;
  if (rest.empty()) return eEmptyPart;
  char c = rest[0];
  if (IsUnreservedCharacters(c)) return eOpaquePart;
  // A leading escape must be complete: "%41" is accepted, "%4" and "%4G" are not.
  if (c == '%') return rest.size() > 2 && IsHex(rest[1]) && IsHex(rest[2]) ? eOpaquePart : eInvalid;
  if (In(kSubDelimiters, c) || c == ':' || c == '@') return eOpaquePart;
  if (c == '?' || c == '#') return eEmptyPart;
  if (c == '[' && IsIPv6Authority(rest)) return eOpaquePart;
  return eInvalid;
}

// Cuts the text up to the first "/", "?" or "#" off as the authority. For "//[::1]:80/x" the
// bracketed address is taken first, ":80" is added to it, and "/x" remains.
bool GetAuthorityHierpart(const std::string& rest, std::string& authority,
                          std::string& remainder, HierpartType& type) {
  std::string part;
  type = GetHierpartType(rest, part);
  if (type == eInvalid) return false;
  authority.clear();
  // The bracketed address is lifted out whole because it may contain a "/" before a prefix length,
  // which would otherwise end the authority. Brackets in any text that does not start with such an
  // address are refused.
  if (IsIPv6Authority(part)) {
    std::size_t close = part.find(']');
    authority = part.substr(0, close + 1);
    part = part.substr(close + 1);
  } else if (part.find_first_of("[]") != std::string::npos) {
    return false;
  }
  std::size_t end = part.find_first_of("/?#");
  authority += part.substr(0, end);
  remainder = end == std::string::npos ? std::string() : part.substr(end);
  return !(authority.empty() && remainder.empty());
}

// --- authority ----------------------------------------------------------------

bool IsPort(const std::string& port) {
  // An empty port means that none was given and is accepted.
  if (port.empty()) return true;
  if (!AllOf(port, IsDigit) || IsAllZeros(port)) return false;
  // Refuses more than five digits after the leading zeros, so strtol cannot overflow. "123456"
  // stops here; "000080" goes on and is read as 80.
  if (port.size() > 5 && port.find_first_not_of('0') < port.size() - 5) return false;
  long value = std::strtol(port.c_str(), nullptr, 10);
  return value >= 1 && value <= 65535;
}

bool IsUserInfoCharacter(char c) {
  return IsUnreservedCharacters(c) || In(kUserInfoExtras, c) || c == '%';
}

// One number of an IPv4 address: zeros only, or 1 to 255 (leading zeros
// accepted: 010 is 10).
bool GetByteData(const std::string& text) {
  if (text.empty() || !AllOf(text, IsDigit)) return false;
  if (IsAllZeros(text)) return true;
  // Leading zeros don't count towards the three digits: "0010" has two that matter and gives 10,
  // while "256" fails the range below.
  std::size_t first = text.find_first_not_of('0');
  if (text.size() - first > 3) return false;
  long value = std::strtol(text.c_str() + first, nullptr, 10);
  return value >= 1 && value <= 255;
}

bool IsIPv4HostInfo(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c) && c != '.') return false;
  }
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t dot = text.find('.', start);
    // The first three numbers must be followed by a dot and the fourth must not, so "1.2.3" and
    // "1.2.3.4.5" both fail.
    if ((i < 3) != (dot != std::string::npos)) return false;
    if (!GetByteData(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start)))
      return false;
    // In the last round there is no dot and the sum wraps to 0, which does no harm because the
    // loop ends there.
    start = dot + 1;
  }
  return true;
}

// A host name.  The label taken as the top label is the whole text when it
// has no ".", else the second label; it must begin with a letter.
bool GetIPv4NameData(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsAlnum(c) && c != '-' && c != '.') return false;
  }
  if (!IsAlnum(text.front()) || !IsAlnum(text.back())) return false;
  std::size_t firstDot = text.find('.');
  std::string firstLabel = text.substr(0, firstDot);
  if (firstLabel.empty() || !IsAlnum(firstLabel[0])) return false;
  std::string top;
  if (firstDot == std::string::npos) {
    top = text;
  } else {
    std::size_t secondDot = text.find('.', firstDot + 1);
    top = text.substr(firstDot + 1, secondDot == std::string::npos ? std::string::npos
                                                                     : secondDot - firstDot - 1);
  }
  return !top.empty() && IsAlpha(top[0]);
}

bool GetShortData(const std::string& group) {
  return !group.empty() && group.size() <= 4 && AllOf(group, IsHex);
}

// Splits at ":" and checks every group.
bool GetIPv6ShortData(const std::string& text, std::size_t& groups, std::string* last = nullptr,
                      std::string* secondLast = nullptr, bool* zerosBefore = nullptr) {
  // An empty group is refused, so a colon at either end or two in a row fail. Callers therefore
  // cut a "::" out before they come here.
  groups = 0;
  std::size_t start = 0;
  std::vector<std::string> all;
  while (true) {
    std::size_t colon = text.find(':', start);
    std::string group = text.substr(start, colon == std::string::npos ? std::string::npos
                                                                       : colon - start);
    if (!GetShortData(group)) return false;
    all.push_back(group);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  groups = all.size();
  if (last) *last = all.back();
  if (secondLast) *secondLast = all.size() > 1 ? all[all.size() - 2] : std::string();
  if (zerosBefore) {
    *zerosBefore = true;
    // The last group is left out: ZEROSBEFORE speaks of the groups before it, and the caller
    // judges the last one by its own value.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
      if (std::strtol(all[i].c_str(), nullptr, 16) != 0) *zerosBefore = false;
    }
  }
  return true;
}

// The groups of an IPv6 address (without zone and prefix).  EMBEDDED marks
// that an IPv4 address followed the text.
bool IsIPv6Groups(const std::string& text, bool embedded) {
  if (text.empty()) return false;
  if (embedded && text == ":") return true;  // "::" right before the IPv4 address
  if (text.find(":::") != std::string::npos) return false;
  std::size_t compress = text.find("::");
  if (compress == std::string::npos) {
    std::size_t groups = 0;
    std::string last;
    bool zerosBefore = false;
    if (!GetIPv6ShortData(text, groups, &last, nullptr, &zerosBefore)) return false;
    if (groups == 8) return true;
    // IPv4-compatible and IPv4-mapped forms: five zero groups, then 0 or ffff.
    if (embedded && groups == 6 && zerosBefore) {
      long tail = std::strtol(last.c_str(), nullptr, 16);
      return tail == 0 || tail == 0xffff;
    }
    return false;
  }
  // A second "::" would leave open how many zero groups each one stands for.
  if (text.find("::", compress + 1) != std::string::npos) return false;
  std::string before = text.substr(0, compress);
  std::string after = text.substr(compress + 2);
  std::size_t groupsBefore = 0, groupsAfter = 0;
  if (!before.empty() && !GetIPv6ShortData(before, groupsBefore)) return false;
  if (!after.empty() && !GetIPv6ShortData(after, groupsAfter)) return false;
  // The "::" replaces at least one group, so at most seven may be written around it:
  // "1:2:3::4:5:6:7" passes, and one more group would not.
  if (!before.empty() && !after.empty()) return groupsBefore + groupsAfter < 8;
  return true;
}

bool IsIPv6Prefix(const std::string& prefix) {
  // At most three digits reach strtol, so it cannot overflow; "064" is read as 64.
  if (prefix.empty() || prefix.size() > 3 || !AllOf(prefix, IsDigit) || IsAllZeros(prefix))
    return false;
  long value = std::strtol(prefix.c_str(), nullptr, 10);
  return value >= 1 && value <= 128;
}

bool IsScopeId(const std::string& zone) { return !zone.empty() && zone != " "; }

bool IsIPv6HostInfo(const std::string& host) {
  // HOST comes without its brackets. It is decoded first because the "%" before a zone is itself
  // escaped in a URI: "fe80::1%25eth0" becomes "fe80::1%eth0".
  std::string text = TLUriUtil::Decode(host);
  if (text.empty()) text = host;
  std::string address = text;
  std::size_t percent = text.find('%');
  if (percent != std::string::npos) {
    if (!IsScopeId(text.substr(percent + 1))) return false;
    // The zone is taken off before the character test below, which would refuse the letters of an
    // interface name.
    address = text.substr(0, percent);
  }
  for (char c : address) {
    if (!IsHex(c) && c != ':' && c != '.' && c != '/') return false;
  }
  std::size_t slash = address.find('/');
  if (slash != std::string::npos) {
    if (!IsIPv6Prefix(address.substr(slash + 1))) return false;
    // The prefix length has been checked and goes, so that "fe80::1/64" leaves "fe80::1" for the
    // group check.
    address.resize(slash);
  }
  bool embedded = false;
  if (address.find('.') != std::string::npos) {
    if (address.back() == '.') return false;
    std::size_t colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    std::string ipv4 = address.substr(colon + 1);
    if (ipv4.empty() || !IsIPv4HostInfo(ipv4)) return false;
    address.resize(colon);
    if (address.empty()) return false;
    embedded = true;
  }
  return IsIPv6Groups(address, embedded);
}

bool IsHostInfo(const std::string& host, bool ipv6) {
  // A host name is tried first; IPV6 decides only which numeric form is tested when the text is no
  // name.
  if (GetIPv4NameData(host)) return true;
  return ipv6 ? IsIPv6HostInfo(host) : IsIPv4HostInfo(host);
}

// Splits the authority that followed "//". "bob:pw@host:80" gives user "bob", password "pw", host
// "host" and port "80". The outputs are written before the checks, so they mean nothing when the
// answer is false.
bool GetAuthorityPart(const std::string& authority, bool ipv6, std::string& user,
                      std::string& password, std::string& host, std::string& port) {
  std::string userInfo;
  if (ipv6) {
    // The caller has made sure that the "]" exists. In "[::1]:80" it is at 4, the host is the
    // three characters from 1, and the port starts at 6.
    std::size_t close = authority.find(']');
    host = authority.substr(1, close - 1);
    port = authority.compare(close, 2, "]:") == 0 ? authority.substr(close + 2) : std::string();
  } else {
    std::string hostPort = authority;
    std::size_t at = authority.find('@');
    if (at != std::string::npos) {
      userInfo = authority.substr(0, at);
      hostPort = authority.substr(at + 1);
    }
    // Searched for after the user information is gone, since the colon before a password would
    // otherwise be a candidate.
    std::size_t colon = hostPort.rfind(':');
    if (colon != std::string::npos) {
      host = hostPort.substr(0, colon);
      port = hostPort.substr(colon + 1);
      if (port.size() < 2) return false;  // a port needs at least two characters
    } else {
      host = hostPort;
      port.clear();
    }
  }
  if (!IsPort(port)) return false;
  if (!AllOf(userInfo, IsUserInfoCharacter)) return false;
  // A user name without a password keeps the whole user information.
  std::size_t colon = userInfo.find(':');
  user = userInfo.substr(0, colon);
  password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
  return IsHostInfo(host, ipv6);
}

// "[" address "]", optionally ":" and a port of at least two characters.
bool GetIPv6ServerBasedNamingAuthorityHierpart(const std::string& authority) {
  // After the "]" there may be nothing or a port: ":80" is long enough, ":8" is not, and text
  // without a colon is refused.
  std::size_t close = authority.find(']');
  std::string tail = authority.substr(close + 1);
  if (!tail.empty() && (tail[0] != ':' || tail.size() < 3)) return false;
  return AllOf(authority.substr(1, close - 1), IsUriCharacter);
}

bool IsServerBasedNamingAuthorityHierpart(const std::string& authority, bool ipv6) {
  if (ipv6) return GetIPv6ServerBasedNamingAuthorityHierpart(authority);
  return AllOf(authority, IsUriCharacter);
}

// A registry-based name: unlike the generic syntax, "%" is not allowed.
bool IsRegistryBasedNamingAuthorityHierpart(const std::string& authority) {
  for (char c : authority) {
    if (!IsUnreservedCharacters(c) && !In(kUserInfoExtras, c) && c != '@') return false;
  }
  return true;
}

// Takes the authority off REST and splits it where the form allows. REMAINDER starts at the path,
// the "?" or the "#".
bool GetAuthority(const std::string& rest, std::string& authority, std::string& user,
                  std::string& password, std::string& host, std::string& port,
                  std::string& remainder) {
  std::string found;
  HierpartType type = eInvalid;
  if (!GetAuthorityHierpart(rest, found, remainder, type)) return false;
  bool ipv6 = IsIPv6Authority(found);
  bool server = IsServerBasedNamingAuthorityHierpart(found, ipv6);
  bool registry = IsRegistryBasedNamingAuthorityHierpart(found);
  if (!server && !registry) return false;
  authority = found;
  if (!server) {
    host = found;
    user.clear();
    password.clear();
    port.clear();
    return true;
  }
  if (found.empty()) {
    user.clear();
    password.clear();
    host.clear();
    port.clear();
  } else if (type == eNetPath) {
    // Only an authority after "//" is split and has its host checked.
    if (!GetAuthorityPart(found, ipv6, user, password, host, port)) return false;
  } else {
    // For other forms the text is returned as the authority alone: "urn:abc" gives the authority
    // "abc" and no host or port.
    host.clear();
    port.clear();
  }
  return true;
}

// --- path, query, fragment --------------------------------------------------------

bool IsPathCharacter(char c) {
  return c == '/' || IsUnreservedCharacters(c) || In(kSubDelimiters, c) || c == '%' || c == ':' ||
         c == '@';
}

bool GetPath(const std::string& text, std::string& path, std::string& remainder) {
  std::size_t end = text.find_first_of("?#");
  path = text.substr(0, end);
  if (end == std::string::npos) {
    remainder.clear();
  } else {
    // The "?" is dropped but a "#" is kept, so that GetQuery can tell the two apart: "/p?q#f"
    // leaves "q#f", and "/p#f" leaves "#f", which is read as an empty query.
    remainder = text[end] == '?' ? text.substr(end + 1) : text.substr(end);
  }
  return AllOf(path, IsPathCharacter);
}

bool GetQuery(const std::string& text, std::string& query, std::string& remainder) {
  std::size_t hash = text.find('#');
  query = text.substr(0, hash);
  // The "#" stays in front of the remainder, because GetFragment looks for it to know that there
  // is a fragment.
  remainder = hash == std::string::npos ? std::string() : text.substr(hash);
  return AllOf(query, IsUriCharacter);
}

bool GetFragment(const std::string& text, std::string& fragment) {
  std::size_t hash = text.find('#');
  // An empty result means that the URI has no fragment; one that ends in "#" was refused by
  // IsPreCheck.
  fragment = hash == std::string::npos ? std::string() : text.substr(hash + 1);
  return AllOf(fragment, IsUriCharacter);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Escapes bytes, not characters: "a b/c" becomes "a%20b/c". Reserved characters stay as they are,
// so a "/" or "?" meant as data is not protected. A "%" is escaped, so encoding twice changes the
// text: "%20" becomes "%2520". ENCODEALL decides only about "#", "[" and "]".
std::string TLUriUtil::Encode(const std::string& text, bool encodeAll) {
  static const char kDigits[] = "0123456789ABCDEF";
  const ClassTable& classes = Classes();
  // Sized for the worst case, three characters per byte, and cut to the length used at the end.
  std::string out(text.size() * 3, '\0');
  std::size_t n = 0;
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (classes.reserved[b] || classes.unreserved[b] ||
        (!encodeAll && (c == '#' || c == '[' || c == ']'))) {
      out[n++] = c;
    } else {
      out[n++] = '%';
      // The high half of the byte comes first: a space, 0x20, gives "2" and then "0".
      out[n++] = kDigits[b >> 4];
      out[n++] = kDigits[b & 15];
    }
  }
  out.resize(n);
  return out;
}

// Gives either the fully decoded text or the unchanged input, not a mixture: "a%20b%4" comes back
// as it was, because its last escape is cut short. A "+" stays a "+". The result is raw bytes and
// is not checked as UTF-8.
std::string TLUriUtil::Decode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow; they are read as a hexadecimal number up
    // to the first non-digit, so "%4G" is the byte 4.
    if (i + 2 >= text.size()) return text;
    // Stays 0 for an escape without a leading digit, such as "%zz", so the test for 0 below
    // refuses that as well.
    int value = 0;
    for (std::size_t k = i + 1; k <= i + 2; ++k) {
      int digit = HexValue(text[k]);
      if (digit < 0) break;
      value = value * 16 + digit;
    }
    // A byte 0 would cut the text: refuse the escape.
    if (value == 0) return text;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

bool TLUriUtil::CanonicalizeUri(const std::string& uri, std::string& scheme,
                                std::string& authority, std::string& user,
                                std::string& password, std::string& host, std::string& port,
                                std::string& path, std::string& query, std::string& fragment) {
  std::string rest, afterAuthority, afterPath, afterQuery;
  return IsPreCheck(uri) && GetScheme(uri, scheme, rest) &&
         GetAuthority(rest, authority, user, password, host, port, afterAuthority) &&
         GetPath(afterAuthority, path, afterPath) && GetQuery(afterPath, query, afterQuery) &&
         GetFragment(afterQuery, fragment);
}

// Joins the parts without encoding or checking them. QUERY and FRAGMENT come without their "?" and
// "#", and an empty one is left out together with its sign.
std::string TLUriUtil::CreateUrl(const std::string& base, const std::string& query,
                                 const std::string& fragment) {
  std::string url = base;
  if (!query.empty()) url += "?" + query;
  if (!fragment.empty()) url += "#" + fragment;
  return url;
}
