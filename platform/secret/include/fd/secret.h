// Protection of secrets (passwords, communities, keys) kept in settings.
//
// A secret is encrypted with AES-256-GCM under the installation key and
// handed back as Base64 text, safe to store in the registry or a settings
// file.  The key is 32 random bytes made on first use and kept in
// "<config folder>/secret.key" (mode 0600), never in the source or beside
// the protected texts.  A text that was altered, or protected under another
// key, does not unprotect.
#pragma once

#include <fd_secret_export.h>

#include <string>
#include <string_view>

namespace fd::secret {

// Encrypts PLAIN into TEXT; false when the key cannot be made or read.
FD_SECRET_EXPORT bool protect(std::string_view plain, std::string& text);

// Decrypts TEXT (from protect) into PLAIN; false for a text that is not
// intact or not made with this installation's key.
FD_SECRET_EXPORT bool unprotect(std::string_view text, std::string& plain);

// The file that holds the installation key.
FD_SECRET_EXPORT std::string key_file();

}  // namespace fd::secret
