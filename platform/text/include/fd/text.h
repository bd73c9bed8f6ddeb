// Text conversions.  Text is UTF-8 throughout the product; these helpers
// measure and convert it where a device or a byte limit expects code page
// 932 (Shift-JIS with the Windows extensions) or ISO-2022-JP, and convert
// to and from wide text at the boundaries that use wchar_t (UTF-32 here).
#pragma once

#include <fd_text_export.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace fd::text {

// The number of bytes UTF8 takes in code page 932.  A character that code
// page cannot hold, and a byte that is not part of valid UTF-8, counts 2.
FD_TEXT_EXPORT std::size_t cp932_length(std::string_view utf8);

// The longest prefix of UTF8 that takes at most MAX_BYTES in code page 932,
// never cutting a character.
FD_TEXT_EXPORT std::string cp932_truncate(std::string_view utf8, std::size_t max_bytes);

// True when BYTE starts a two-byte character of code page 932.
FD_TEXT_EXPORT bool cp932_is_lead_byte(unsigned char byte);

// Conversions through iconv.  Strict: false (OUT unspecified) when a
// character cannot be converted or the input is not valid, unless REPLACE is
// set, in which case such characters become '?' and the result is true.
FD_TEXT_EXPORT bool utf8_to_cp932(std::string_view utf8, std::string& out, bool replace = false);
FD_TEXT_EXPORT bool cp932_to_utf8(std::string_view sjis, std::string& out, bool replace = false);
FD_TEXT_EXPORT bool utf8_to_iso2022jp(std::string_view utf8, std::string& out,
                                      bool replace = false);
FD_TEXT_EXPORT bool iso2022jp_to_utf8(std::string_view jis, std::string& out,
                                      bool replace = false);

// The iconv name of an IANA character-set number (its MIBenum: 3 US-ASCII,
// 4 ISO-8859-1, 17 Shift_JIS as code page 932, 106 UTF-8, ...); empty when
// the number is not one of the known sets.
FD_TEXT_EXPORT std::string charset_name(long mibenum);

// Converts TEXT from the iconv encoding FROM to TO.  Strict: false (OUT
// unspecified) when a character cannot be converted, the input is not
// valid or an encoding is unknown.
FD_TEXT_EXPORT bool convert(std::string_view text, const char* from, const char* to, std::string& out);

// UTF-8 <-> wide text.  Invalid input gives false.
FD_TEXT_EXPORT bool utf8_to_wide(std::string_view utf8, std::wstring& out);
FD_TEXT_EXPORT bool wide_to_utf8(std::wstring_view wide, std::string& out);

// Decodes the UTF-8 character at TEXT[POS]: its code point and byte count,
// or false for an invalid sequence.
FD_TEXT_EXPORT bool decode_utf8(std::string_view text, std::size_t pos, char32_t& code,
                                std::size_t& bytes);

}  // namespace fd::text
