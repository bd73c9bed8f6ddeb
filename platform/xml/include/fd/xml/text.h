// Texts XML 1.0 can carry.
//
// Device texts read over SNMP or typed by a user can hold any bytes: control
// characters and bytes that are not well-formed UTF-8.  Written raw, they
// make a file that no XML reader accepts, so every writer of the system's
// files and documents passes its texts through carriable() (the DOM does so
// for every text, attribute value, comment and processing instruction it is
// given; MxWriter for the texts it writes).  A request to a device must not
// have a value changed behind its caller's back: it refuses a text for which
// is_carriable() is false instead.
#pragma once

#include <fd_xml_export.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace fd::xml {

// The UTF-8 form of U+FFFD, which stands for every byte XML cannot carry.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Offset of the first byte of TEXT that is not part of a character XML 1.0
// can carry: a control character other than tab, line feed and carriage
// return; a byte that does not belong to a well-formed UTF-8 sequence (stray
// or truncated, overlong, a surrogate, beyond U+10FFFF); U+FFFE or U+FFFF.
// npos when there is none.
FD_XML_EXPORT std::size_t find_uncarriable(std::string_view text);

inline bool is_carriable(std::string_view text) { return find_uncarriable(text) == std::string_view::npos; }

// TEXT itself when XML can carry all of it; otherwise a view of BUFFER, set
// to TEXT with every byte it cannot carry replaced by U+FFFD (one for each
// byte, so the length of what is left stays recognisable).
FD_XML_EXPORT std::string_view carriable(std::string_view text, std::string& buffer);

// The same as a text of its own.
inline std::string carriable(std::string_view text) {
  std::string buffer;
  return std::string(carriable(text, buffer));
}

}  // namespace fd::xml
