// The application password's rules and stored forms.
//
//  * A valid password has 4 to 16 characters, each a byte from 0x20 to 0x7E.
//  * The stored form written now: "$p2$<iterations>$<salt>$<hash>", PBKDF2
//    with HMAC-SHA-256 over a new random salt of 12 bytes, 24 bytes of hash,
//    salt and hash in Base64 without padding (60 characters, within the
//    64-byte value the settings keep).  The password cannot be read back.
//  * The older form, still read: the password's bytes in standard Base64,
//    then every ASCII letter of that text rotated by 13 within its case.
//  * The default password of a fresh installation is the protected setting
//    "Shell.LoginPassword" (installed default, user override).
#pragma once

#include <string>
#include <string_view>

namespace tleframe::password {

// The longest stored value the settings keep (64 bytes with its end).
constexpr size_t kMaxStoredLength = 63;

bool IsValid(std::string_view password);
// Whether one of PASSWORD's bytes is outside 0x20..0x7E.
bool HasNonPrintable(std::string_view password);
// The stored form of PASSWORD; empty when no salt could be made.
std::string Hash(std::string_view password);
bool IsHashForm(std::string_view stored);
// Whether ENTRY is the password of the stored form HASH (false for a
// malformed HASH).
bool Verify(std::string_view entry, std::string_view hash);
// Decodes a value of the older form; false when it is not one (a character
// outside the Base64 alphabet, or nothing decoded).
bool DecodeOlderForm(std::string_view stored, std::string& password);
// The default login password; empty when the setting is absent or unreadable.
std::string DefaultPassword();

}  // namespace tleframe::password
