/*
 * Carries out each registry operation on a key object local to the call, so no open key is shared
 * between calls and every method names its root and path afresh. Failures come back as false, an
 * empty optional or an empty list, without a reason. The setters only open keys, so create() has
 * to come first, as in save().
 */
#include "registry_access.h"

#include "fd/registry.h"

namespace fd::logtool {

bool HiveRegistry::exists(HKEY root, const std::string& path) {
  fd::registry::Key key;
  return key.open(root, path);
}

bool HiveRegistry::has_values(HKEY root, const std::string& path) {
  fd::registry::Key key;
  return key.open(root, path) && !key.values().empty();
}

std::vector<std::string> HiveRegistry::subkeys(HKEY root, const std::string& path) {
  fd::registry::Key key;
  // A key that cannot be opened looks like one without subkeys, so find_install_key() just ends
  // that branch.
  if (!key.open(root, path)) return {};
  return key.subkeys();
}

std::optional<std::string> HiveRegistry::get_string(HKEY root, const std::string& path, const std::string& name) {
  fd::registry::Key key;
  std::string value;
  if (!key.open(root, path) || !key.get_string(name, value)) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> HiveRegistry::get_dword(HKEY root, const std::string& path, const std::string& name) {
  fd::registry::Key key;
  std::uint32_t value = 0;
  // A stored 0 is returned as 0; only a failed read lets load() fall back to 1024.
  if (!key.open(root, path) || !key.get_dword(name, value)) return std::nullopt;
  return value;
}

bool HiveRegistry::create(HKEY root, const std::string& path) {
  fd::registry::Key key;
  return key.create(root, path);
}

bool HiveRegistry::set_dword(HKEY root, const std::string& path, const std::string& name, std::uint32_t value) {
  fd::registry::Key key;
  return key.open(root, path) && key.set_dword(name, value);
}

bool HiveRegistry::set_string(HKEY root, const std::string& path, const std::string& name,
                              const std::string& value) {
  fd::registry::Key key;
  return key.open(root, path) && key.set_string(name, value);
}

}  // namespace fd::logtool
