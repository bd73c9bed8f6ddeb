// Log settings read from the settings hives.
#include "fd/log/settings.h"

namespace fd::log {

// Until the settings hives can be read, every file keeps the defaults.
std::shared_ptr<SettingsSource> registry_settings(HKEY, const std::string&, const std::string&) {
  return fixed_settings(Settings{});
}

}  // namespace fd::log
