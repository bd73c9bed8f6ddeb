// Log settings read from the settings hives.
#include "fd/log/settings.h"

#include "fd/registry.h"

#include <sys/stat.h>

namespace fd::log {
namespace {

class RegistrySource final : public SettingsSource {
 public:
  RegistrySource(HKEY root, std::string key, std::string category)
      : root_(root), key_(std::move(key)), category_(std::move(category)) {}

  // A hive is replaced as a whole on every change (new file, new inode), so
  // its file identity and time are a change token that costs one stat().
  std::uint64_t version() override {
    struct stat st {};
    if (::stat(fd::registry::hive_file(root_).c_str(), &st) != 0) return 0;
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint64_t v : {std::uint64_t(st.st_ino), std::uint64_t(st.st_size), std::uint64_t(st.st_mtim.tv_sec),
                            std::uint64_t(st.st_mtim.tv_nsec)})
      h = (h ^ v) * 1099511628211ull;
    return h | 1;  // never 0, the token of a missing hive
  }

  Settings read() override {
    Settings s;
    fd::registry::Key key;
    if (!key.open(root_, key_)) return s;
    std::uint32_t kb = 0;
    if (key.get_dword("FileMaxSize", kb)) s.max_bytes = std::uint64_t(kb) * 1024;
    fd::registry::Key level_key;
    if (!key.open_subkey("LogLevel", level_key)) return s;
    std::string text;
    if (!category_.empty() && level_key.get_string(category_, text)) {
      if (auto levels = levels_from_text(text)) {
        s.levels = *levels;
        return s;
      }
    }
    if (level_key.get_string("All", text)) {
      if (auto levels = levels_from_text(text)) s.levels = *levels;
    }
    return s;
  }

 private:
  HKEY root_;
  std::string key_;
  std::string category_;
};

}  // namespace

std::shared_ptr<SettingsSource> registry_settings(HKEY root, const std::string& key, const std::string& category) {
  // No key (the product's identity file is missing): the defaults.
  if (key.empty()) return fixed_settings(Settings{});
  return std::make_shared<RegistrySource>(root, key, category);
}

}  // namespace fd::log
