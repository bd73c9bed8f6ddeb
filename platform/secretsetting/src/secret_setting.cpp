/*
 * Resolves a named secret from two places: first the user's registry hive, then the installed text
 * file. A name must pass valid_name before either is consulted. Once an override is present, the
 * lookup ends there, whether or not it can be unprotected; the file is reached only when none is
 * found. Nothing is cached here, so a stored or reset override takes effect on the next read.
 */
#include "fd/secret_setting.h"

#include "fd/paths.h"
#include "fd/product.h"
#include "fd/registry.h"
#include "fd/secret.h"

#include <sstream>

namespace fd::secret_setting {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The npos test must come before the length is computed. For "  ab " first is 2 and the last
// non-blank is 3, so the length is 3 - 2 + 1 = 2.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A name is usable as a registry value name and as the key of a defaults line.
bool valid_name(std::string_view name) {
  // A name holding '=' or a line break, or with blanks at its ends, could never match a key cut
  // from a line at its first '=' and trimmed.
  return !name.empty() && name.find_first_of("=\\\r\n") == std::string_view::npos &&
         trim(name).size() == name.size();
}

}  // namespace

std::string defaults_file() { return fd::paths::share_dir() + "/secret-defaults.ini"; }

std::string user_key() {
  const std::string& product = fd::product::get("ProductRegKey");
  return product.empty() ? std::string("Secrets") : product + "\\Secrets";
}

bool installed_default(std::string_view name, std::string& value) {
  if (!valid_name(name)) return false;
  std::string content;
  if (!fd::paths::read_file(defaults_file(), content)) return false;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes only the line feed, and since values are not trimmed, a CRLF file would
    // otherwise leave a carriage return at the end of each value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view text(line);
    if (trim(text).empty() || trim(text).front() == '#') continue;
    const auto eq = text.find('=');
    if (eq == std::string_view::npos || !same_name(trim(text.substr(0, eq)), name)) continue;
    // Only the key is trimmed: "A = b=c" gives " b=c". Returning here makes the first of duplicate
    // lines win.
    value.assign(text.substr(eq + 1));
    return true;
  }
  return false;
}

Source read(std::string_view name, std::string& value) {
  value.clear();
  if (!valid_name(name)) return Source::Absent;
  const std::string value_name(name);
  fd::registry::Key key;
  std::string stored;
  // Presence is tested by type before the string is read, so a value of another type counts as an
  // unreadable override, not as a missing one.
  if (key.open(HKEY_CURRENT_USER, user_key()) && key.get_type(value_name) != fd::registry::Type::None) {
    // An override that is there but cannot be read never falls back to the
    // default: the user chose another value, and a default community or
    // password must not be used in its place unnoticed.
    if (!key.get_string(value_name, stored) || !fd::secret::unprotect(stored, value)) {
      value.clear();
      return Source::Unreadable;
    }
    return Source::User;
  }
  if (installed_default(name, value)) return Source::Installed;
  value.clear();
  return Source::Absent;
}

std::string value(std::string_view name) {
  std::string out;
  read(name, out);
  return out;
}

bool store(std::string_view name, std::string_view value) {
  if (!valid_name(name)) return false;
  std::string text;
  if (!fd::secret::protect(value, text)) return false;
  fd::registry::Key key;
  return key.create(HKEY_CURRENT_USER, user_key()) && key.set_string(std::string(name), text);
}

bool reset(std::string_view name) {
  if (!valid_name(name)) return false;
  fd::registry::Key key;
  if (!key.open(HKEY_CURRENT_USER, user_key())) return true;
  const std::string value_name(name);
  // A failed delete still succeeds when the value is not there; false means that it remains.
  return key.delete_value(value_name) || key.get_type(value_name) == fd::registry::Type::None;
}

}  // namespace fd::secret_setting
