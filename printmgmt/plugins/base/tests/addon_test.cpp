// Add-ons beside the device plug-in: which load, in which order they are
// asked, and what a device answers for an interface none of them offers.
#include "support.h"

namespace {

using namespace pmdtest;

struct AddOnCase {
  const char* iid;
  long expect;
  const char* file;  // the add-on that served it
};

TEST(AddOns, AskedInNameOrderFromThePluginsOwnFolder) {
  ASSERT_TRUE(plugin_with_addons().ok()) << plugin_with_addons().error();
  auto at = address("10.9.1.1", 161);
  Device d = plugin_with_addons().create(at.get());
  ASSERT_TRUE(d);
  const AddOnCase cases[] = {
      {"test-iid-serve", 0, "d_serve.xao"},                     // a and b answer -4 first
      {"test-iid-two", NPmdResult::BAD_ARGUMENT, nullptr},      // a's -2 ends the search before d
      {"test-iid-refused", NPmdResult::UNKNOWN_INTERFACE, nullptr},  // c refused the device: unloaded
      {"test-iid-junk", NPmdResult::UNKNOWN_INTERFACE, nullptr},     // ".xaox" is not an add-on
      {"anything-else", NPmdResult::UNKNOWN_INTERFACE, nullptr},
  };
  for (const AddOnCase& c : cases) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(d->create_interface(c.iid, &out), c.expect) << c.iid;
    if (c.file == nullptr) {
      EXPECT_EQ(out, c.expect == NPmdResult::UNKNOWN_INTERFACE ? nullptr : out) << c.iid;
      continue;
    }
    auto* object = static_cast<ITestAddOnObject*>(out);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->name(), c.iid);
    // Loaded by absolute path from the plug-in's folder.
    EXPECT_EQ(object->module_path(), std::string(PMD_TEST_ADDONS) + "/" + c.file);
    object->destroy();
  }
  void* out = nullptr;
  EXPECT_EQ(d->create_interface(nullptr, &out), NPmdResult::BAD_ARGUMENT);
}

TEST(AddOns, NoneWithoutAddOnsOrWithoutAPluginHandle) {
  struct Case {
    Plugin* plugin;
    const char* product;
  };
  const Case cases[] = {{&plugin_without_addons(), kProduct}, {&plugin_with_addons(), kNoHandleProduct}};
  int n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(c.plugin->ok());
    auto at = address("10.9.1." + std::to_string(2 + n++), 161);
    Device d = c.plugin->create(at.get(), c.product);
    ASSERT_TRUE(d);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(d->create_interface("test-iid-serve", &out), NPmdResult::UNKNOWN_INTERFACE) << c.product;
    EXPECT_EQ(out, nullptr);
  }
}

TEST(AddOns, ManagerStates) {
  ASSERT_TRUE(plugin_with_addons().ok());
  auto at = address("10.9.1.9", 161);
  Device d = plugin_with_addons().create(at.get());
  ASSERT_TRUE(d);
  const std::string plugin = std::string(PMD_TEST_ADDONS) + "/libpmdtestdev.so";
  void* out = nullptr;

  CPmdAddOnManager manager;
  EXPECT_EQ(manager.create_interface("test-iid-serve", &out), NPmdResult::NOT_READY);
  EXPECT_EQ(manager.initialize(d.get(), plugin.c_str()), 0);
  EXPECT_EQ(manager.get_count(), 3u);  // a, b, d: c refused, e is no add-on
  EXPECT_EQ(manager.initialize(d.get(), plugin.c_str()), NPmdResult::ALREADY_INITIALIZED);

  CPmdAddOnManager unreadable;
  EXPECT_EQ(unreadable.initialize(d.get(), "/nonexistent-folder/libx.so"), NPmdResult::MODULE_UNREADABLE);
  EXPECT_EQ(unreadable.create_interface("test-iid-serve", &out), NPmdResult::NOT_READY);
}

}  // namespace
