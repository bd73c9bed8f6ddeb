#include <pmmPlugHost.h>
#include <pmd_test_device.h>

#include <fd/dynlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Points the managers at FOLDER for the life of the object.
class PluginFolder {
 public:
  explicit PluginFolder(const std::string& folder) { ::setenv("FLEETDESK_PLUGINDIR", folder.c_str(), 1); }
  ~PluginFolder() { ::unsetenv("FLEETDESK_PLUGINDIR"); }
};

std::vector<std::string> ids_of(IPmmPluginManager* manager, long* rc = nullptr) {
  IPmcPtrList<char>* list = nullptr;
  long r = manager->get_supported_product_ids(&list);
  if (rc) *rc = r;
  std::vector<std::string> ids;
  if (r != 0) return ids;
  IPmcPosition* at = list->create_head_position(nullptr);
  for (char* id = list->get_data(at); id; list->get_next(at), id = list->get_data(at)) ids.push_back(id);
  list->destroy_position(at);
  list->release();
  return ids;
}

TEST(PlugHost, ListsTheIdentifiersOfTheTestPlugin) {
  PluginFolder folder(PMD_TEST_PLUGIN_DIR);
  long rc = -1;
  IPmmPluginManager* manager = pmd_create_plugin_manager(&rc);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(manager->load(), 0);
  EXPECT_EQ(manager->get_factory_count(), 1u);
  EXPECT_EQ(ids_of(manager),
            (std::vector<std::string>{pmdtest::kProduct, pmdtest::kSlowProduct, pmdtest::kNoHandleProduct}));
  // Loading again replaces what was loaded.
  ASSERT_EQ(manager->load(), 0);
  EXPECT_EQ(ids_of(manager).size(), 3u);

  void* factory = nullptr;
  EXPECT_EQ(manager->query_interface(pmdtest::kProduct, NPmdInterfaceId::ROOT, &factory), 0);
  EXPECT_NE(factory, nullptr);
  EXPECT_EQ(manager->query_interface("no-such-product", NPmdInterfaceId::ROOT, &factory), -4);
  EXPECT_EQ(manager->query_interface(nullptr, NPmdInterfaceId::ROOT, &factory), -2);
  EXPECT_EQ(manager->get_supported_product_ids(nullptr), -2);
  manager->destroy();
}

TEST(PlugHost, EmptyOrMissingFolderLoadsNothing) {
  const std::string empty = std::string(FD_TEST_BINARY_DIR) + "/empty_plugins";
  std::filesystem::create_directories(empty);
  for (const std::string& where : {empty, empty + "/missing"}) {
    PluginFolder folder(where);
    IPmmPluginManager* manager = pmd_create_plugin_manager(nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->load(), 0) << where;
    long rc = -1;
    EXPECT_TRUE(ids_of(manager, &rc).empty()) << where;
    EXPECT_EQ(rc, 0);
    manager->destroy();
  }
}

TEST(PlugHost, CreatorIsOrdinalOne) {
  std::string error;
  fd::dynlib::Handle lib = fd::dynlib::open_in(FD_BUILD_LIBDIR, "pmmplughost", &error);
  ASSERT_NE(lib, nullptr) << error;
  auto create = reinterpret_cast<PFN_pmd_create_plugin_manager>(
      fd::dynlib::symbol_by_ordinal(lib, kPlugHostOrdinals, std::size(kPlugHostOrdinals), 1));
  ASSERT_NE(create, nullptr);
  IPmmPluginManager* manager = create(nullptr);
  ASSERT_NE(manager, nullptr);
  manager->destroy();
  fd::dynlib::close(lib);
}

}  // namespace
