/*
 * Checks the plug-in manager through its public interfaces: loading a plug-in folder, listing
 * product identifiers, looking up factories and device creators, and fetching the creating
 * function by ordinal. Each test makes its own manager and ends it with destroy(). Where a folder
 * is set, the guard object is declared before the manager, so the setting holds from creation
 * until after destroy(). Calls report through return codes: 0 for success, -2 for a refused
 * argument and -4 for an identifier nobody serves.
 */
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
  // The final 1 overwrites a value already set. The destructor unsets the variable rather than
  // restoring an earlier value, so two of these must not overlap.
  explicit PluginFolder(const std::string& folder) { ::setenv("FLEETDESK_PLUGINDIR", folder.c_str(), 1); }
  ~PluginFolder() { ::unsetenv("FLEETDESK_PLUGINDIR"); }
};

// RC receives the call's result even on failure, when the returned vector is empty and the list is
// not touched. The texts are copied into strings, so the result outlives the list released at the
// end.
std::vector<std::string> ids_of(IPmmPluginManager* manager, long* rc = nullptr) {
  IPmcPtrList<char>* list = nullptr;
  long r = manager->get_supported_product_ids(&list);
  if (rc) *rc = r;
  std::vector<std::string> ids;
  if (r != 0) return ids;
  IPmcPosition* at = list->create_head_position(nullptr);
  // The comma keeps the order: step first, then read. A null from get_data ends the walk, so an
  // empty list never enters the body.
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
  // A second load that added to the first would give six here.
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
  // The second path is never created, so both an empty folder and an absent one must load with
  // result 0.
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
  // The manager's code lives in the library, so it has to be destroyed before the library is
  // closed.
  manager->destroy();
  fd::dynlib::close(lib);
}

}  // namespace

namespace {

TEST(PlugHost, HandsOutItsDeviceCreators) {
  PluginFolder folder(PMD_TEST_PLUGIN_DIR);
  IPmmPluginManager* manager = pmd_create_plugin_manager(nullptr);
  ASSERT_NE(manager, nullptr);
  void* out = nullptr;
  ASSERT_EQ(manager->query_interface(NPmmDeviceCreator::SNMP_DEVICE_CREATOR, &out), 0);
  auto* creator = static_cast<IPmmSnmpDeviceCreator*>(out);
  ASSERT_NE(creator, nullptr);
  ASSERT_EQ(manager->query_interface(NPmmDeviceCreator::SNMP_USER_DEVICE_CREATOR, &out), 0);
  auto* user_creator = static_cast<IPmmSnmpUserDeviceCreator*>(out);
  ASSERT_NE(user_creator, nullptr);
  // OUT still holds the creator from the previous query, so the null check that follows proves
  // that a failed query clears it.
  EXPECT_EQ(manager->query_interface("15129ed6-d997-4a3e-8165-9fd89d4ba814", &out), -4);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(manager->query_interface(nullptr, &out), -2);

  long rc = -1;
  IPmmSnmpParameter* communities = creator->create_snmp_parameter(&rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(communities->set_read_community(""), 0);  // an empty text means the default
  EXPECT_EQ(communities->set_write_community(nullptr), -2);
  IPmmSnmpUserParameter* user = user_creator->create_snmp_user_parameter(&rc);
  ASSERT_EQ(rc, 0);
  const struct {
    long (IPmmSnmpUserParameter::*set)(long);
    long highest;
  } ranges[] = {{&IPmmSnmpUserParameter::set_security_level, 2},
                {&IPmmSnmpUserParameter::set_auth_protocol, 6},
                {&IPmmSnmpUserParameter::set_priv_protocol, 4}};
  // Checks the edges of each range through a member pointer: the security level, for example,
  // takes 2 and refuses 3 and -1.
  for (const auto& r : ranges) {
    EXPECT_EQ((user->*r.set)(r.highest), 0);
    EXPECT_EQ((user->*r.set)(r.highest + 1), -2);
    EXPECT_EQ((user->*r.set)(-1), -2);
  }
  IPmdDevice* device = nullptr;
  EXPECT_EQ(creator->create_device_object(nullptr, communities, device, 0), -2);
  EXPECT_EQ(user_creator->create_device_object(nullptr, user, device, 0), -2);
  EXPECT_EQ(device, nullptr);
  communities->release();
  user->release();
  manager->destroy();
}

}  // namespace
