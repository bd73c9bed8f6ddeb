// The text form of a certificate: standard Base64 of its DER bytes.
#pragma once

#include <cstddef>
#include <string>

namespace pki {

// Groups of three bytes become four characters; a last group of one byte gives
// two characters and "==", of two bytes three and "=".  CR LF follows every
// 16th group (lines of 64 characters) and ends the text unless it already
// ends with LF.
std::string Base64Encode(const unsigned char* data, std::size_t length);

// CR and LF are skipped; the first other character outside the alphabet
// (padding "=" and any byte of 128 or more included) ends the input.  The
// result holds the bytes completed up to there.
std::string Base64Decode(const char* text, std::size_t length);

}  // namespace pki
