// Settings whose value is a secret with a factory default: SNMP communities,
// built-in accounts, default passwords.
//
// The default is installed, not compiled in: "<share folder>/secret-defaults.ini"
// holds one line "Name=Value" per setting ('#' starts a comment line).  A
// user's own value overrides it: it is kept in the user hive under
// "<product key>\Secrets" as a value of the setting's name, protected with
// fd::secret, never in the clear.  Names compare without regard to ASCII
// case; by convention they read "<Owner>.<Setting>", e.g.
// "StandardDevice.ReadCommunity".
//
// Nothing here writes a value to a log or to stderr; callers must not either.
//
//   std::string community;
//   if (fd::secret_setting::read("StandardDevice.ReadCommunity", community) <=
//       fd::secret_setting::Source::Installed) { ... use community ... }
#pragma once

#include <fd_secret_setting_export.h>

#include <string>
#include <string_view>

namespace fd::secret_setting {

// Where a value came from.  The first two carry a value; the others leave it
// empty.
enum class Source {
  User,        // the user's protected override
  Installed,   // the installed default
  Unreadable,  // the user's stored value exists but does not unprotect (altered,
               // or made under another installation key); the default is NOT used
  Absent,      // neither an override nor an installed default
};

// Reads setting NAME into VALUE (cleared unless User or Installed).
FD_SECRET_SETTING_EXPORT Source read(std::string_view name, std::string& value);

// The value of NAME, or empty when it is Unreadable or Absent.
FD_SECRET_SETTING_EXPORT std::string value(std::string_view name);

// Stores VALUE as the user's override of NAME, protected.  False when it
// cannot be protected or written (fd::registry::last_error tells why).
FD_SECRET_SETTING_EXPORT bool store(std::string_view name, std::string_view value);

// Removes the user's override, so that the installed default applies again.
// True when no override is left.
FD_SECRET_SETTING_EXPORT bool reset(std::string_view name);

// The installed default of NAME alone; false when it has none.
FD_SECRET_SETTING_EXPORT bool installed_default(std::string_view name, std::string& value);

// The file of installed defaults and the user-hive key of the overrides.
FD_SECRET_SETTING_EXPORT std::string defaults_file();
FD_SECRET_SETTING_EXPORT std::string user_key();

}  // namespace fd::secret_setting
