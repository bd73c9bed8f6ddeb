// Groups a test may hand its files to.
#pragma once

#include <sys/types.h>

namespace fd::test {

// A group this process may give its files to other than its own: any group
// for root (4242, which needs no entry in the group database), else one of
// its supplementary groups; its own group when it has no other, so a test
// that needs another one checks the answer against getegid().
gid_t other_group();

}  // namespace fd::test
