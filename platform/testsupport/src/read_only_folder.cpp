#include "fd/testsupport/read_only_folder.h"

#include "fd/testsupport/own_network.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace fd::test {

std::string bind_read_only(const std::string& folder) {
  auto failed = [](const std::string& what) { return what + ": " + std::strerror(errno); };
  if (!inside_own_network_namespace())
    return "a folder is bound read-only only inside the test's own namespace (FD_TEST_IN_OWN_NETWORK_NAMESPACE)";
  // Mount namespaces belong to threads; the test's thread keeps its own.
  static thread_local bool own_mounts = false;
  if (!own_mounts) {
    if (::unshare(CLONE_NEWNS) != 0) return failed("no mount namespace of the test's own (unshare)");
    // Nothing mounted here reaches the namespace this one was copied from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return failed("the mounts cannot be made private");
    own_mounts = true;
  }
  if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return failed("cannot bind " + folder);
  // A user namespace may not clear what the mount below already has
  // (nosuid, nodev, noexec, ...): those flags go with the read-only one.
  struct statvfs below {};
  if (::statvfs(folder.c_str(), &below) != 0) return failed("cannot examine " + folder);
  unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
  const std::pair<unsigned long, unsigned long> kept[] = {
      {ST_NOSUID, MS_NOSUID},     {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
      {ST_NOATIME, MS_NOATIME},   {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
  for (const auto& [has, keep] : kept)
    if (below.f_flag & has) flags |= keep;
  if (::mount(nullptr, folder.c_str(), nullptr, flags, nullptr) != 0)
    return failed("cannot make " + folder + " read-only");
  return {};
}

}  // namespace fd::test
