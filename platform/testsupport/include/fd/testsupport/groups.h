// Groups a test may hand its files to.
#pragma once

#include <sys/types.h>

#include <string>

namespace fd::test {

// A group this process may give its files to other than its own: any group
// for root (4242, which needs no entry in the group database), else one of
// its supplementary groups; its own group when it has no other, so a test
// that needs another one checks the answer against getegid()
// (FD_TEST_NEED_OTHER_GROUP).
gid_t other_group();

// Empty where other_group() gives a group other than this process's own,
// else why a test that needs one cannot run.
std::string no_other_group();

// Whether a test that cannot have what it needs fails instead of skipping:
// where CI is set (and not empty), so that a CI run that skipped those
// tests does not pass.  (.ci/run gives its user a second group of its own
// making; an ordinary user's run of it without one fails them on purpose.)
bool missing_fails();

}  // namespace fd::test

// The first statement of a test that needs a group other than its own
// (fd::test::other_group()): where there is none, the test is skipped
// saying why, and under CI (fd::test::missing_fails) it fails instead.
#define FD_TEST_NEED_OTHER_GROUP()                                             \
  do {                                                                         \
    const std::string fd_test_no_group_ = ::fd::test::no_other_group();        \
    if (!fd_test_no_group_.empty()) {                                          \
      if (::fd::test::missing_fails())                                         \
        FAIL() << fd_test_no_group_ << "; with CI set that fails the test";    \
      GTEST_SKIP() << fd_test_no_group_;                                       \
    }                                                                          \
  } while (false)
