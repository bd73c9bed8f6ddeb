// RFC 4648 Base64 over the bytes of a text, without line breaks.
#pragma once

#include <string>
#include <string_view>

namespace rvcommon::detail {

extern const char kBase64Alphabet[65];

std::string base64_encode(std::string_view bytes);
// Four characters at a time; stops at the first "=" in the third or fourth
// place of a group; a group cut short by the end gives the bytes its
// characters make; characters outside the alphabet count as 0.  Never fails.
std::string base64_decode(std::string_view text);

}  // namespace rvcommon::detail
