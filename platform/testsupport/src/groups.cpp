/*
 * Finds a group besides the process's own, or explains its absence, and checks for a non-empty CI.
 */
#include "fd/testsupport/groups.h"

#include <unistd.h>

#include <cstdlib>

namespace fd::test {

gid_t other_group() {
  // Root may hand files to any group id, existing or not.
  if (::geteuid() == 0) return 4242;
  gid_t groups[64];
  const int n = ::getgroups(64, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != ::getegid()) return groups[i];
  // Answering the own group is how no_other_group() learns there is none.
  return ::getegid();
}

std::string no_other_group() {
  if (other_group() != ::getegid()) return {};
  return "needs a group other than its own to hand files to: this user (uid " + std::to_string(::geteuid()) +
         ") is in no supplementary group (root, or .ci/run run as root, gives one)";
}

bool missing_fails() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace fd::test
