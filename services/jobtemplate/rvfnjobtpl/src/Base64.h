// Base64 of the module's job-template transport: the standard alphabet, no
// line breaks, "=" padding.  Decoding stops at the first "=" and skips every
// character outside the alphabet (line ends, blanks, bytes from 128 up), so
// it never fails.
#pragma once

#include <rvfnjobtpl_export.h>

#include <string>
#include <string_view>

namespace rvfnjobtpl::detail {

// Appends the Base64 text of BYTES to OUT.
RVFNJOBTPL_EXPORT void EncodeBase64(std::string_view bytes, std::string& out);
// Appends the bytes of TEXT to OUT; bits left over at the end are dropped.
RVFNJOBTPL_EXPORT void DecodeBase64(std::string_view text, std::string& out);

}  // namespace rvfnjobtpl::detail
