#include "fd/testsupport/groups.h"

#include <unistd.h>

namespace fd::test {

gid_t other_group() {
  if (::geteuid() == 0) return 4242;
  gid_t groups[64];
  const int n = ::getgroups(64, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != ::getegid()) return groups[i];
  return ::getegid();
}

}  // namespace fd::test
