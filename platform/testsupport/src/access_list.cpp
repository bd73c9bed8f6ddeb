/*
 * Sets a path's POSIX access control list from text and reads one back as text; the setter answers
 * an empty string on success and the reason otherwise.
 */
#include "fd/testsupport/access_list.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <cstring>

namespace fd::test {

std::string set_access_list(const std::string& path, const std::string& text, bool default_list) {
  acl_t acl = ::acl_from_text(text.c_str());
  if (!acl) return "not an access list: " + text;
  const int set = ::acl_set_file(path.c_str(), default_list ? ACL_TYPE_DEFAULT : ACL_TYPE_ACCESS, acl);
  // Kept before acl_free, which may change errno, since the messages below depend on it.
  const int error = errno;
  ::acl_free(acl);
  if (set == 0) return {};
  if (error == ENOTSUP || error == ENOSYS)
    return "no access lists here: the file system of " + path + " refuses them (" + std::strerror(error) + ")";
  return "cannot set the access list of " + path + ": " + std::strerror(error);
}

std::string access_list(const std::string& path) {
  // Only 1 means entries beyond the mode bits; 0 and an error both give an empty answer.
  if (::acl_extended_file_nofollow(path.c_str()) != 1) return {};
  acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (!acl) return {};
  char* text = ::acl_to_any_text(acl, nullptr, '\n', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  std::string out = text ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return out;
}

}  // namespace fd::test
