/*
 * Thin static wrappers that read and write string and DWORD registry values, opening a local key
 * object per call and reporting any failure as a plain false; writes go through create(), reads
 * through open().
 */
#include "shell/CRVRegistry.h"

#include <fd/registry.h>

#include <cstring>

namespace {

bool OpenForWrite(HKEY root, const std::string& sub_key, fd::registry::Key& key) {
  return key.create(root, sub_key);
}

}  // namespace

bool CRVRegistry::SetStringValue(HKEY root, const std::string& sub_key, const std::string& name,
                                 const std::string& text) {
  fd::registry::Key key;
  return OpenForWrite(root, sub_key, key) && key.set_string(name, text);
}

bool CRVRegistry::SetDWordValue(HKEY root, const std::string& sub_key, const std::string& name, std::uint32_t value) {
  fd::registry::Key key;
  return OpenForWrite(root, sub_key, key) && key.set_dword(name, value);
}

bool CRVRegistry::GetStringValue(HKEY root, const std::string& sub_key, const std::string& name, char* buffer,
                                 std::size_t size) {
  fd::registry::Key key;
  std::string text;
  // The terminator needs room too, so a text of 4 characters fails with a size of 4 and fits with
  // 5. A text that is too long is refused rather than cut, and the buffer stays unwritten.
  if (!buffer || size == 0 || !key.open(root, sub_key) || !key.get_string(name, text) || text.size() >= size)
    return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

bool CRVRegistry::GetDWordValue(HKEY root, const std::string& sub_key, const std::string& name,
                                std::uint32_t& value) {
  fd::registry::Key key;
  return key.open(root, sub_key) && key.get_dword(name, value);
}
