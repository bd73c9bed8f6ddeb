// The two settings hives and the root-key names callers use for them.
#pragma once

namespace fd::registry {

// LocalMachine: settings of the installation ($FLEETDESK_ETC, /etc/fleetdesk).
// CurrentUser: settings of the user ($XDG_CONFIG_HOME/fleetdesk).
enum class Hive { LocalMachine, CurrentUser };

}  // namespace fd::registry

// Root keys as the callers name them.
using HKEY = fd::registry::Hive;
inline constexpr HKEY HKEY_LOCAL_MACHINE = fd::registry::Hive::LocalMachine;
inline constexpr HKEY HKEY_CURRENT_USER = fd::registry::Hive::CurrentUser;
