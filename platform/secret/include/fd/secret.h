// Protection of secrets (passwords, communities, keys) kept in settings and
// data files.
//
// A secret is encrypted with AES-256-GCM under one of two keys and handed
// back as Base64 text, safe to store in the registry or a settings file:
//   - the user's key, "<config folder>/secret.key" (mode 0600, the user's
//     alone), for the user's own settings;
//   - the installation key, "<installation settings folder>/secret.key"
//     (fd::paths::machine_dir(); mode 0640, the group of that folder), for
//     the data an installation's administrators share (the managed devices,
//     the services' data), so that each of them reads what another stored.
// Each key is 32 random bytes made by the first protect that needs it
// (written beside it and linked into place, whatever the umask), never in
// the source or beside the protected texts.  Unprotecting tries both keys.
// A text that was altered, or protected under a key this user cannot read,
// does not unprotect.
#pragma once

#include <fd_secret_export.h>

#include <string>
#include <string_view>

namespace fd::secret {

// Whose key protects a text.
enum class Scope {
  User,          // the user's own settings
  Installation,  // data shared by the installation's administrators
};

// Encrypts PLAIN into TEXT under the key of SCOPE; false when no key can be
// made or read.  Whoever may neither make nor read the installation key
// gets the text under the user's key (and a line on stderr saying so).
FD_SECRET_EXPORT bool protect(std::string_view plain, std::string& text, Scope scope = Scope::User);

// Decrypts TEXT (from protect) into PLAIN, under the installation key or
// else the user's; false (PLAIN untouched) for a text that is not intact or
// not made with either.  Never makes a key.
FD_SECRET_EXPORT bool unprotect(std::string_view text, std::string& plain);

// The file that holds the key of SCOPE.
FD_SECRET_EXPORT std::string key_file(Scope scope = Scope::User);

}  // namespace fd::secret
