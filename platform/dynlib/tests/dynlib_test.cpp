/*
 * Checks the loader against a small probe module built into the modules folder, and against
 * libraries the test process already has. Each test closes the handles it opens, because a module
 * left loaded would change what open_loaded() finds.
 */
#include "fd/dynlib.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::string kModules = std::string(FD_TEST_BINARY_DIR) + "/modules";

TEST(DynlibName, MapsProductNamesToPlatformFiles) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"tlui.dll", "libtlui.so"}, {"TLCoreRc.dll", "libTLCoreRc.so"}, {"foo", "libfoo.so"},
      {"libfoo.so", "libfoo.so"},  {"addon.xao", "libaddon.so"},       {"foo.so", "libfoo.so"}};
  for (const auto& c : cases) EXPECT_EQ(fd::dynlib::library_file_name(c.in), c.out) << c.in;
}

TEST(Dynlib, LoadsFromFolderAndResolvesSymbols) {
  std::string error;
  auto h = fd::dynlib::open_in(kModules, "fd_dynlib_probe.dll", &error);
  ASSERT_NE(h, nullptr) << error;
  auto fn = fd::dynlib::function<int (*)()>(h, "probe_answer");
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(), 42);
  EXPECT_EQ(fd::dynlib::symbol(h, "no_such_symbol"), nullptr);

  const fd::dynlib::OrdinalEntry table[] = {{1, "probe_answer"}, {2, "probe_second"}};
  // The first 2 is the table's length and the second the ordinal, which leads to probe_second.
  auto second = reinterpret_cast<int (*)()>(fd::dynlib::symbol_by_ordinal(h, table, 2, 2));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second(), 2);
  EXPECT_EQ(fd::dynlib::symbol_by_ordinal(h, table, 2, 3), nullptr);
  // The already-loaded test expects the probe to be absent at its start, so the handle must not be
  // kept here.
  fd::dynlib::close(h);
}

TEST(Dynlib, AbsentOrEscapingNamesFailCleanly) {
  // The first name passes the name check and fails because there is no such file; the other three
  // are refused before the disk is looked at. Both ways must fill the error text.
  for (const char* name : {"no_such_module", "../modules/fd_dynlib_probe", "a/b", ""}) {
    std::string error;
    EXPECT_EQ(fd::dynlib::open_in(kModules, name, &error), nullptr) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  fd::dynlib::close(nullptr);  // tolerated
}

TEST(Dynlib, OpenLoadedFindsOnlyWhatIsLoaded) {
  const std::string probe = kModules + "/libfd_dynlib_probe.so";
  // Not loaded yet: nothing is found and nothing gets loaded.
  EXPECT_EQ(fd::dynlib::open_loaded(probe), nullptr);
  // Asked twice because a first call that loaded the module by mistake would make this one
  // succeed.
  EXPECT_EQ(fd::dynlib::open_loaded(probe), nullptr);
  EXPECT_EQ(fd::dynlib::open_loaded(""), nullptr);
  auto h = fd::dynlib::open_in(kModules, "fd_dynlib_probe");
  ASSERT_NE(h, nullptr);
  auto again = fd::dynlib::open_loaded(probe);
  // The loader gives the same handle for the same library but counts each opening, so both must be
  // closed.
  EXPECT_EQ(again, h);
  fd::dynlib::close(again);
  fd::dynlib::close(h);
  // A dependency of the test program, by the name it was loaded under.
  auto c = fd::dynlib::open_loaded("libc.so.6");
  EXPECT_NE(fd::dynlib::symbol(c, "getpid"), nullptr);
  fd::dynlib::close(c);
}

TEST(Dynlib, ModuleFolderOfCaller) {
  // The folder of the dynlib library itself is the build's library folder.
  std::string folder = fd::dynlib::module_folder(
      reinterpret_cast<const void*>(&fd::dynlib::library_file_name));
  // Both sides are made canonical, so links or ".." in the build path don't matter.
  EXPECT_EQ(std::filesystem::canonical(folder), std::filesystem::canonical(FD_BUILD_LIBDIR));
}

}  // namespace
