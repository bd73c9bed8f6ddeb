// Protection of secrets (passwords, communities, keys) kept in settings and
// data files.
//
// A secret is encrypted with AES-256-GCM under one of two keys and handed
// back as Base64 text, safe to store in the registry or a settings file:
//   - the user's key, "<config folder>/secret.key" (mode 0600, the user's
//     alone), for the user's own settings;
//   - the installation key, "<installation settings folder>/secret.key"
//     (fd::paths::machine_dir()), for the data an installation's
//     administrators share (the managed devices, the services' data):
//     readable by the folder's group where that group may write the folder
//     (its administrators, each of whom reads what another stored), else by
//     its maker alone (fd::paths::administrators_mode).  A key with more
//     rights than that is brought back to them when it is ours and refused
//     when not; no key is made or used in a folder every user may write.
// Each key is 32 random bytes made by the first protect that needs it
// (written beside it through the descriptor that made the file and linked
// into place, whatever the umask), never in the source or beside the
// protected texts.  Unprotecting tries both keys.  A text that was altered,
// or protected under a key this user cannot read, does not unprotect.
//
// This library keeps no log: where a key cannot be used, the functions
// below hand the reason to their caller, which logs it.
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
// gets the text under the user's key, and FALLBACK (when given) receives
// which key could not be used and why; it is left untouched otherwise.
FD_SECRET_EXPORT bool protect(std::string_view plain, std::string& text, Scope scope = Scope::User,
                              std::string* fallback = nullptr);

// Decrypts TEXT (from protect) into PLAIN, under the installation key or
// else the user's; false (PLAIN untouched) for a text that is not intact or
// not made with either.  Never makes a key.  REFUSED (when given) receives
// why a key that is there was refused (its path, owner, mode and what an
// administrator does about it), empty when none was.
FD_SECRET_EXPORT bool unprotect(std::string_view text, std::string& plain, std::string* refused = nullptr);

// The file that holds the key of SCOPE.
FD_SECRET_EXPORT std::string key_file(Scope scope = Scope::User);

}  // namespace fd::secret
