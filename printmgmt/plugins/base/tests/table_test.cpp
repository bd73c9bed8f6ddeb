// The device factory and the device table (no SNMP traffic: binding a
// device to an address sends nothing).
#include "support.h"

#include <future>

namespace {

using namespace pmdtest;

// The device table belongs to the whole process and may hold entries from elsewhere. The tests
// therefore compare its size with the one noted before each test, not with fixed numbers.
class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use factory()
    // without checking it.
    ASSERT_TRUE(plugin_without_addons().ok()) << plugin_without_addons().error();
    baseline_ = CPmdDeviceFactory::get_device_table_size();
  }
  IPmdDeviceFactory* factory() { return plugin_without_addons().factory(); }
  // Checks the result code but goes on after a mismatch, so callers test the pointer themselves.
  // What is returned is a plain pointer holding one reference, and the caller owes one destroy()
  // for it.
  IPmdDevice* create(const IPmcNetworkAddress* at, long expect = 0, const char* product = kProduct) {
    IPmdDevice* d = nullptr;
    EXPECT_EQ(factory()->create_device_object(at, product, &d), expect);
    return d;
  }
  unsigned long baseline_ = 0;
};

TEST_F(Table, OneReferenceCountedDevicePerAddressPortAndKind) {
  auto at = address("10.9.0.1", 8161);
  IPmdDevice* a = create(at.get());
  IPmdDevice* b = create(at.get());
  ASSERT_NE(a, nullptr);
  // The second request finds the entry of the first and adds a reference: same pointer, and the
  // table grew by one, not two.
  EXPECT_EQ(a, b);
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_ + 1);
  a->destroy();
  EXPECT_STREQ(b->get_product_id(), kProduct);  // still alive
  b->destroy();
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_);
  // The new device may land at the address of the freed one, so the table size is checked here and
  // not the pointer.
  IPmdDevice* c = create(at.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_ + 1);
  c->destroy();
}

// An address without a port: the entry is keyed as it was entered (port 0)
// and the last destroy removes exactly that entry, so the next request gets
// a new device, never the freed one (ASan).
TEST_F(Table, PortZeroEntryLeavesWithItsDevice) {
  auto at = address("10.9.0.2", 0);
  IPmdDevice* a = create(at.get());
  ASSERT_NE(a, nullptr);
  Own<IPmaTargetBase> target;
  IPmaTargetBase* raw = nullptr;
  ASSERT_EQ(as_device(a)->clone_target(&raw), 0);
  target.reset(raw);
  // The target got the default port while the table key kept 0. A removal that looked for port 161
  // would miss the entry and leave a dangling pointer behind.
  EXPECT_EQ(target->get_port(), 161);
  a->destroy();
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_);
  IPmdDevice* b = create(at.get());
  ASSERT_NE(b, nullptr);
  // Reads from the device itself, which ASan would report if the table had handed out the freed
  // one.
  EXPECT_STREQ(b->get_model_name(), "Test Device");
  b->destroy();
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_);
}

TEST_F(Table, KindsAndPortsGiveSeparateDevices) {
  auto ip161 = address("10.9.0.3", 161), ip8161 = address("10.9.0.3", 8161);
  IPmdDevice* community = create(ip161.get());
  IPmdDevice* user = nullptr;
  void* p = nullptr;
  ASSERT_EQ(factory()->query_interface(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY, &p), 0);
  // Same address, port and product as the first device; only the factory interface differs, and
  // that alone must lead to a separate entry.
  ASSERT_EQ(static_cast<IPmdSNMPUserDeviceFactory*>(p)->create_snmp_user_device_object(ip161.get(), kProduct, &user),
            0);
  IPmdDevice* other_port = create(ip8161.get());
  EXPECT_NE(community, user);
  EXPECT_NE(community, other_port);
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_ + 3);
  for (IPmdDevice* d : {community, user, other_port}) d->destroy();
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_);
}

TEST_F(Table, RefusedProductsAndAddressesLeaveTheTable) {
  auto good = address("10.9.0.4", 161);
  // The address is usable here, so the refusal can only come from the product id.
  EXPECT_EQ(create(good.get(), NPmdResult::REFUSED, "other-product"), nullptr);
  for (const char* host : {"", "0.0.0.0", "255.255.255.255"}) {
    auto at = address(host, 161);
    EXPECT_EQ(create(at.get(), NPmdResult::REFUSED), nullptr) << host;
  }
  // Binding fails (an address kind the device cannot use): no entry.
  auto odd = address("10.9.0.4", 161, 3);
  // initialize() itself answers NOT_SUPPORTED for kind 3, as InitializeChoosesThePort shows, but
  // the factory reports a failed binding as NO_MEMORY.
  EXPECT_EQ(create(odd.get(), NPmdResult::NO_MEMORY), nullptr);
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_);
}

TEST_F(Table, FactoryInterfacesFollowTheConstructor) {
  struct Case {
    IPmdDeviceFactory* factory;
    long device_factory, user_factory;
  };
  // The two forms exclude each other: the default constructor offers the device factory, and the
  // one given an interface id offers the SNMP user factory instead. Each row gives the expected
  // code for both queries.
  const Case cases[] = {
      {plugin_without_addons().plain_factory(), 0, NPmdResult::UNKNOWN_INTERFACE},
      {plugin_without_addons().factory(), NPmdResult::UNKNOWN_INTERFACE, 0},
  };
  for (const Case& c : cases) {
    // Starts with a value that is neither null nor a real object, so a query that succeeds without
    // storing anything would show in the next check.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(c.factory->query_interface(NPmdInterfaceId::ROOT, &p), 0);
    EXPECT_EQ(p, static_cast<IPmdDeviceFactory*>(c.factory));
    EXPECT_EQ(c.factory->query_interface(NPmdInterfaceId::DEVICE_FACTORY, &p), c.device_factory);
    EXPECT_EQ(c.factory->query_interface(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY, &p), c.user_factory);
    EXPECT_EQ(c.factory->query_interface("unknown", &p), NPmdResult::UNKNOWN_INTERFACE);
    // A failed query must also clear the pointer, or a caller that ignores the code would use the
    // result of an earlier query.
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(c.factory->query_interface(nullptr, &p), NPmdResult::BAD_ARGUMENT);
    // create_interface() refuses even the root id that query_interface() accepts.
    EXPECT_EQ(c.factory->create_interface(NPmdInterfaceId::ROOT, &p), NPmdResult::UNKNOWN_INTERFACE);
  }
}

// Default ports by address kind (a port in the address wins), the request
// limit the class gives its target, and kinds a device cannot use.
TEST_F(Table, InitializeChoosesThePort) {
  struct Case {
    long kind;
    const char* host;
    unsigned short port, expect;
    unsigned long limit;
  };
  // Port 0 becomes 36879 for kind 2 and 161 for kinds 1 and 4, while a given 8161 stays. The
  // limits come from the plug-in's initialize_target(): 400 for kind 2, 1000 otherwise.
  const Case cases[] = {
      {2, "00000001:0000c0a80001", 0, 36879, 400},
      {1, "10.9.0.5", 0, 161, 1000},
      {1, "10.9.0.5", 8161, 8161, 1000},
      {4, "fd00::5", 0, 161, 1000},
  };
  for (const Case& c : cases) {
    auto at = address(c.host, c.port, c.kind);
    IPmdDevice* d = create(at.get());
    ASSERT_NE(d, nullptr) << c.host;
    IPmaTargetBase* raw = nullptr;
    ASSERT_EQ(as_device(d)->clone_target(&raw), 0);
    Own<IPmaTargetBase> target(raw);
    EXPECT_EQ(target->get_port(), c.expect) << c.host;
    EXPECT_EQ(target->get_limit(), c.limit) << c.host;
    // The device is already bound at this point, so these calls also show that a refused second
    // binding leaves it fit to be destroyed.
    auto odd = address(c.host, c.port, 3);
    EXPECT_EQ(d->initialize(odd.get()), NPmdResult::NOT_SUPPORTED);
    EXPECT_EQ(d->initialize(nullptr), NPmdResult::BAD_ARGUMENT);
    d->destroy();
  }
}

TEST_F(Table, SettingsAndObjectListsThroughTheDevice) {
  auto at = address("10.9.0.6", 161);
  // The holder gives the device back even when one of the ASSERTs below leaves the test early.
  Device d(create(at.get()));
  ASSERT_TRUE(d);
  long rc = 0;
  auto* c = query<CPmdSNMPCommunitySetting>(d.get(), NPmaTarget::COMMUNITY_TARGET_ID, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_STREQ(c->read_community.get(), "public");  // the class's default
  // Set before the target is cloned, since the clone is expected to carry the settings in force
  // when it is made.
  ASSERT_EQ(c->trap_community.set("trap-words"), 0);
  IPmaTargetBase* raw = nullptr;
  ASSERT_EQ(as_device(d.get())->clone_target(&raw), 0);
  Own<IPmaTargetBase> target(raw);
  EXPECT_STREQ(dynamic_cast<IPmaCommunityTarget*>(target.get())->get_trap_community(), "trap-words");
  EXPECT_NE(query<CPmdSNMPUserSetting>(d.get(), NPmaTarget::USM_TARGET_ID), nullptr);
  // With void as the type the cast does nothing; only the null pointer and the code matter here.
  EXPECT_EQ(query<void>(d.get(), "no-such-interface", &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::UNKNOWN_INTERFACE);
  EXPECT_EQ(query<void>(d.get(), NPmdInterfaceId::SYSTEM_FAULT_HISTORY, &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::UNKNOWN_INTERFACE);

  struct Case {
    unsigned long family;
    long expect;
    unsigned long count;
  };
  // Both 0x200 and 0x4200 lead to the plug-in's one sub-device. For the refused families the list
  // is expected to stay null: an empty list would make at(0) below throw.
  const Case cases[] = {{0x200, 0, 1}, {0x4200, 0, 1}, {0xF00, NPmdResult::NOT_SUPPORTED, 0},
                        {0x1000, NPmdResult::NOT_SUPPORTED, 0}, {0x300, NPmdResult::NOT_SUPPORTED, 0}};
  for (const Case& k : cases) {
    IPmcPtrList<IPmdObject>* list = nullptr;
    EXPECT_EQ(d->create_object_list(static_cast<IPmdObject::EClassId>(k.family), &list), k.expect) << k.family;
    if (list) {
      EXPECT_EQ(list->get_count(), k.count);
      EXPECT_EQ(pointers(list).at(0)->get_class_id(), 0x4200u);
      list->release();
    }
  }
}

// Eight threads asking for and releasing the same device (TSan, ASan).
TEST_F(Table, EightThreadsShareOneDevice) {
  auto at = address("10.9.0.7", 161);
  std::vector<std::future<int>> runs;
  // The lambda refers to the address and the fixture by reference, which holds because get() below
  // waits for each thread before the test ends.
  for (int t = 0; t < 8; ++t)
    runs.push_back(std::async(std::launch::async, [&] {
      int ok = 0;
      // Eight threads make 1600 create and destroy pairs. The count can fall to zero at many
      // points, so removing and making the entry compete with each other as well as the plain
      // counting.
      for (int i = 0; i < 200; ++i) {
        IPmdDevice* d = nullptr;
        if (factory()->create_device_object(at.get(), kProduct, &d) == 0) {
          ok += std::string(d->get_product_id()) == kProduct;
          void* type = nullptr;
          // The answer is not looked at; the call is there to use the device while other threads
          // give back their references.
          d->query_interface(NPmdInterfaceId::DEVICE_TYPE, &type);
          d->destroy();
        }
      }
      return ok;
    }));
  // A thread reaches 200 only if each request succeeded and gave the right product.
  for (auto& r : runs) EXPECT_EQ(r.get(), 200);
  EXPECT_EQ(CPmdDeviceFactory::get_device_table_size(), baseline_);
}

}  // namespace
