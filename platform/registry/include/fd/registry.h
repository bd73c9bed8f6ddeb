// Settings registry: two hives of keys with typed values.
//
// A key is addressed by its hive and a backslash-separated path
// ("Software\\Vendor\\Product").  Key and value names match without regard
// to ASCII letter case and keep the case they were created with; the empty
// value name is the key's default value.
//
// Each hive is one XML file: the machine hive in fd::paths::machine_dir(),
// the user hive in fd::paths::config_dir().  Every change takes an exclusive
// flock on a lock file beside the hive, reads the hive afresh, applies the
// change and replaces the file atomically, so that several processes can
// read and write one hive at once without losing each other's changes, and
// a crash leaves the previous hive whole.  Readers need no lock: they see
// either the old or the new file, and re-read only when the file changed.
//
// A hive file that cannot be read as a hive is reported (stderr and
// last_error) and renamed aside ("registry.xml.corrupt-<time>-<pid>"); it
// is never silently replaced.  If it cannot be renamed, writes to that hive
// fail.
#pragma once

#include <fd/hive.h>
#include <fd_registry_export.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fd::registry {

enum class Type { None, Dword, Qword, String, MultiString, Binary };

struct ValueInfo {
  std::string name;
  Type type = Type::None;
};

class FD_REGISTRY_EXPORT Key {
 public:
  Key() = default;

  // Opens an existing key; false (and the key stays closed) when it is absent.
  bool open(Hive hive, const std::string& path);
  // Opens the key, creating it and its missing parents.
  bool create(Hive hive, const std::string& path);
  // The same below this key.
  bool open_subkey(const std::string& path, Key& out) const;
  bool create_subkey(const std::string& path, Key& out) const;
  void close() { m_open = false; }

  bool is_open() const { return m_open; }
  Hive hive() const { return m_hive; }
  const std::string& path() const { return m_path; }
  // True while the key still exists in its hive (another process may delete it).
  bool exists() const;

  // Reads fail (false, OUT unchanged) when the value is absent or of another type.
  bool get_dword(const std::string& name, std::uint32_t& out) const;
  bool get_qword(const std::string& name, std::uint64_t& out) const;
  bool get_string(const std::string& name, std::string& out) const;
  bool get_multi_string(const std::string& name, std::vector<std::string>& out) const;
  bool get_binary(const std::string& name, std::vector<std::uint8_t>& out) const;
  Type get_type(const std::string& name) const;  // None when absent

  // Writes fail when the key is closed or no longer exists, or the hive
  // cannot be written (see last_error).
  bool set_dword(const std::string& name, std::uint32_t value);
  bool set_qword(const std::string& name, std::uint64_t value);
  bool set_string(const std::string& name, const std::string& value);
  bool set_multi_string(const std::string& name, const std::vector<std::string>& value);
  bool set_binary(const std::string& name, const std::vector<std::uint8_t>& value);
  // False when the value was absent.
  bool delete_value(const std::string& name);
  // Deletes a subkey with everything below it; false when it was absent.
  bool delete_subkey(const std::string& path);

  // Names of the direct subkeys and the values, in name order.
  std::vector<std::string> subkeys() const;
  std::vector<ValueInfo> values() const;

 private:
  bool m_open = false;
  Hive m_hive = Hive::CurrentUser;
  std::string m_path;  // normalised: components joined by single backslashes
};

// Deletes the key at PATH with everything below it; false when absent.
FD_REGISTRY_EXPORT bool delete_key(Hive hive, const std::string& path);

// The file that holds HIVE.
FD_REGISTRY_EXPORT std::string hive_file(Hive hive);

// The reason of the calling thread's last failed registry operation.
FD_REGISTRY_EXPORT std::string last_error();

// What the registry finds wrong with the machine hive's lock without
// failing for it, each finding once per process, is handed to HANDLER (any
// thread; standard error while there is none): a lock with more than one
// name (used as it is: its rights are never changed), and, for a user who
// may write the hive's folder, another user's lock that users who do not
// administer the folder may open (left as it is: someone may hold it; the
// text also becomes the error text, last_error, of the read that found it).
// Each text names the lock and what to do.  The registry keeps no log: the
// program that installs a handler logs them.
FD_REGISTRY_EXPORT void set_notice_handler(std::function<void(const std::string&)> handler);

}  // namespace fd::registry
