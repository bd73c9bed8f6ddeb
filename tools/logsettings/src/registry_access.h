// The few registry operations the log settings tool performs, behind an
// interface so that a test can make a write fail.
#pragma once

#include "fd/hive.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fd::logtool {

class RegistryAccess {
 public:
  virtual ~RegistryAccess() = default;
  // True when the key can be opened for reading.
  virtual bool exists(HKEY root, const std::string& path) = 0;
  virtual bool has_values(HKEY root, const std::string& path) = 0;
  virtual std::vector<std::string> subkeys(HKEY root, const std::string& path) = 0;
  virtual std::optional<std::string> get_string(HKEY root, const std::string& path, const std::string& name) = 0;
  virtual std::optional<std::uint32_t> get_dword(HKEY root, const std::string& path, const std::string& name) = 0;
  // Creates the key (and its parents) or opens it when it exists.
  virtual bool create(HKEY root, const std::string& path) = 0;
  virtual bool set_dword(HKEY root, const std::string& path, const std::string& name, std::uint32_t value) = 0;
  virtual bool set_string(HKEY root, const std::string& path, const std::string& name,
                          const std::string& value) = 0;
};

// The settings hives of this installation.
class HiveRegistry : public RegistryAccess {
 public:
  bool exists(HKEY root, const std::string& path) override;
  bool has_values(HKEY root, const std::string& path) override;
  std::vector<std::string> subkeys(HKEY root, const std::string& path) override;
  std::optional<std::string> get_string(HKEY root, const std::string& path, const std::string& name) override;
  std::optional<std::uint32_t> get_dword(HKEY root, const std::string& path, const std::string& name) override;
  bool create(HKEY root, const std::string& path) override;
  bool set_dword(HKEY root, const std::string& path, const std::string& name, std::uint32_t value) override;
  bool set_string(HKEY root, const std::string& path, const std::string& name, const std::string& value) override;
};

}  // namespace fd::logtool
