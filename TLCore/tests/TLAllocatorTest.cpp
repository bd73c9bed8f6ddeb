// Programs, tests and benchmarks of the suite allocate through jemalloc
// (FLEETDESK_JEMALLOC): the library's reading and writing of templates relies
// on it to free a model of some hundred thousand blocks without merging them
// one by one.  A test program is linked the way every program is, so this
// one's own malloc shows whether the link holds.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

TEST(Allocator, MallocOfTheProgramIsJemallocs) {
#ifndef FD_JEMALLOC
  GTEST_SKIP() << "built without jemalloc (sanitizer and fuzzer builds keep their own allocator)";
#else
  void* process_malloc = dlsym(RTLD_DEFAULT, "malloc");
  ASSERT_NE(process_malloc, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(process_malloc, &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  EXPECT_NE(std::string(info.dli_fname).find("libjemalloc"), std::string::npos) << info.dli_fname;
#endif
}

}  // namespace
