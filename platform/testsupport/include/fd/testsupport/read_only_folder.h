// A folder that nobody may write, root included, for one test.  Permission
// bits do not stop root (nor the root of a user namespace, who owns the
// test's files), but a read-only mount stops everyone: the test binds the
// folder read-only onto itself in a mount namespace of its own.
//
// Only inside the namespace FD_TEST_IN_OWN_NETWORK_NAMESPACE runs the test
// in (own_network.h): there the test is root of a user namespace of its own
// and may make mount namespaces; outside, the macro has already skipped the
// test, saying why, where user namespaces are refused.
//
//   TEST(Suite, Name) {
//     FD_TEST_IN_OWN_NETWORK_NAMESPACE();
//     ASSERT_EQ(fd::test::bind_read_only(folder), "");
//     ... FOLDER refuses every write (EROFS) ...
//   }
#pragma once

#include <string>

namespace fd::test {

// Gives the calling thread a mount namespace of its own (once; the threads it
// starts afterwards share it) and binds FOLDER, which must exist, read-only
// onto itself there.  Empty when done, else why not.
std::string bind_read_only(const std::string& folder);

}  // namespace fd::test
