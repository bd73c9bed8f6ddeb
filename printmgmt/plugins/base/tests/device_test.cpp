// The property engine and the device against real agents: snmpsim for
// reads (requests counted at the agent), the snmpd peer for writes.
#include "support.h"

#include "fd/log.h"
#include "fd/log/settings.h"
#include "fd/registry.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <future>

namespace {

using namespace pmdtest;
using IPmd = IPmdObject;

class SimDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    sim_ = new SimAgent("127.0.0.61");
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsim is not installed";
    ASSERT_TRUE(sim_->up());
    ASSERT_TRUE(plugin_with_addons().ok()) << plugin_with_addons().error();
    auto at = address(sim_->host(), sim_->port());
    device_ = plugin_with_addons().create(at.get());
    ASSERT_TRUE(device_);
    // The plug-in manager's way of handing the device its community.
    ASSERT_EQ(communities(device_.get())->read_community.set("testdev"), 0);
  }
  // Reads IDS and gives the results, counting the agent's requests.
  std::vector<IPmd::CGetPropertyResult> read(std::initializer_list<unsigned long> list, long expect = 0) {
    gets_ = sim_->gets();
    steps_ = sim_->walk_steps();
    auto l = ids(list);
    IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
    EXPECT_EQ(device_->get_property_list(l.get(), &out), expect);
    std::vector<IPmd::CGetPropertyResult> r;
    if (out) {
      // Texts point into the list's records: keep copies of the records only
      // while the list lives, so compare inside the callers via copies.
      for (auto& e : items(out)) {
        if (e.data.type == IPmd::CPropertyCommon::TYPE_TEXT && e.result == 0) {
          texts_.push_back(text_of(e));
          e.data = IPmd::CPropertyCommon::CData::text(texts_.back().data(),
                                                      static_cast<unsigned long>(texts_.back().size()));
        }
        r.push_back(e);
      }
      out->release();
    }
    gets_ = sim_->gets() - gets_;
    steps_ = sim_->walk_steps() - steps_;
    return r;
  }

  static SimAgent* sim_;
  Device device_;
  int gets_ = 0, steps_ = 0;
  std::deque<std::string> texts_;
};
SimAgent* SimDevice::sim_ = nullptr;

TEST_F(SimDevice, OneGetAndOneWalkSetPerRead) {
  // Unknown identifiers are skipped, duplicates repeated, order kept.
  auto r = read({0x101, 0x120, 0x999, 0x140, 0x104, 0x141, 0x101, 0x105});
  EXPECT_EQ(gets_, 1);
  EXPECT_EQ(steps_, 2);  // one walk step per column: each fits one bulk answer
  ASSERT_EQ(r.size(), 7u);
  const unsigned long order[] = {0x101, 0x120, 0x140, 0x104, 0x141, 0x101, 0x105};
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].id, order[i]);
  EXPECT_EQ(text_of(r[0]), "sim-device");
  EXPECT_EQ(r[1].data.get_number(), 101);
  // Columns walked under printer index 1 only (printer 2 has rows too).
  EXPECT_EQ(r[2].data.get_number(), 3);
  EXPECT_EQ(text_of(r[3]), "sim-contact");
  EXPECT_EQ(r[4].data.get_number(), 2);
  EXPECT_EQ(r[6].result, NPmdResult::PROPERTY_NOT_SUPPORTED);  // productCode: the base answers
}

TEST_F(SimDevice, OnlyWhatIsNeededIsSent) {
  struct Case {
    std::initializer_list<unsigned long> ids;
    int gets, steps;
    std::size_t results;
  };
  const Case cases[] = {
      {{0x120, 0x121, 0x122}, 1, 0, 3},  // scalars only: no walk
      {{0x140}, 0, 1, 1},                // a column only: no GET
      {{0x998, 0x999}, 0, 0, 0},         // nothing known: nothing sent, an empty list
      {{0x107, 0x108}, 0, 0, 2},         // unsupported by the class: entries, nothing sent
  };
  for (const Case& c : cases) {
    auto r = read(c.ids);
    EXPECT_EQ(gets_, c.gets) << *c.ids.begin();
    EXPECT_EQ(steps_, c.steps) << *c.ids.begin();
    EXPECT_EQ(r.size(), c.results) << *c.ids.begin();
  }
  // A missing object gives its entry a code, not the call.
  auto r = read({0x122, 0x12F});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].result, 0);
  EXPECT_EQ(r[1].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  // An empty list or no out pointer: -2.
  auto empty = ids({});
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  EXPECT_EQ(device_->get_property_list(empty.get(), &out), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(device_->get_property_list(ids({0x101}).get(), nullptr), NPmdResult::BAD_ARGUMENT);
}

TEST_F(SimDevice, DeviceTypeIsReadOnce) {
  const int before = sim_->gets();
  auto* reader = query<IPmdDeviceType>(device_.get(), NPmdInterfaceId::DEVICE_TYPE);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(query<IPmdDeviceType>(device_.get(), NPmdInterfaceId::DEVICE_TYPE), reader);
  const char* type = nullptr;
  ASSERT_EQ(reader->get_device_type(&type), 0);
  EXPECT_STREQ(type, "1.3.6.1.4.1.8072.3.2.77");
  ASSERT_EQ(reader->get_device_type(&type), 0);
  EXPECT_EQ(sim_->gets() - before, 1);
}

TEST_F(SimDevice, MibHelpers) {
  using NPmdMIBUtility::CMIB;
  CPmdDevice* d = as_device(device_.get());
  struct Case {
    std::vector<CMIB> list;
    bool exist, effective;
  };
  // 9013 and 9015 hold 1, 9014 holds 2, 9016 is absent.
  const Case cases[] = {
      {{{9013, nullptr}, {9015, nullptr}, {0, nullptr}}, true, true},
      {{{9013, nullptr}, {9014, nullptr}, {0, nullptr}}, true, false},
      {{{9013, nullptr}, {9016, nullptr}, {0, nullptr}}, false, false},
  };
  for (const Case& c : cases) {
    bool exist = !c.exist, effective = !c.effective;
    EXPECT_EQ(NPmdMIBUtility::exist_mibs(d, c.list.data(), &exist), 0);
    EXPECT_EQ(NPmdMIBUtility::is_effective_rows(d, c.list.data(), &effective), 0);
    EXPECT_EQ(exist, c.exist) << c.list[1].mib;
    EXPECT_EQ(effective, c.effective) << c.list[1].mib;
  }
  IPmaDataAccess* reply = nullptr;
  const CMIB missing[] = {{9016, nullptr}, {0, nullptr}};
  ASSERT_EQ(NPmdMIBUtility::get_mibs(d, missing, &reply), 0);
  EXPECT_TRUE(NPmdMIBUtility::has_NoSuchName_item(reply));
  reply->release();
}

// Many threads on one fresh device: the lazy binding of the device to
// itself and the lazily made support objects are race-free (TSan).
TEST_F(SimDevice, ConcurrentReadsOnAFreshDevice) {
  std::vector<std::future<long>> runs;
  std::atomic<int> readers{0};
  for (int t = 0; t < 8; ++t)
    runs.push_back(std::async(std::launch::async, [this, &readers] {
      ++readers;
      auto l = ids({0x101, 0x140});
      IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
      long rc = device_->get_property_list(l.get(), &out);
      if (out) out->release();
      void* type = nullptr;
      device_->query_interface(NPmdInterfaceId::DEVICE_TYPE, &type);
      void* set = nullptr;
      device_->query_interface(NPmdInterfaceId::MULTI_OBJECT_SET, &set);
      return rc;
    }));
  for (auto& r : runs) EXPECT_EQ(r.get(), 0);
  EXPECT_EQ(readers.load(), 8);
}

TEST(SilentDevice, ReadsTimeOut) {
  ASSERT_TRUE(plugin_with_addons().ok());
  auto at = address("127.0.0.62", fd::test::free_port(false));
  Device d = plugin_with_addons().create(at.get());
  ASSERT_TRUE(d);
  as_device(d.get())->get_snmp_setting().set_timeout(100);
  as_device(d.get())->get_snmp_setting().set_retry_times(0);
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  EXPECT_EQ(d->get_property_list(ids({0x101}).get(), &out), -203);
  EXPECT_EQ(out, nullptr);
}

// The 180 s restart limit of a slow model, probed every 2.5 s: with a test
// clock it passes at once.
TEST(SilentDevice, RestartWaitKeepsToTheLimitOnTheDevicesClock) {
  ASSERT_TRUE(plugin_with_addons().ok());
  auto at = address("127.0.0.62", fd::test::free_port(false));
  Device d = plugin_with_addons().create(at.get(), kSlowProduct);
  ASSERT_TRUE(d);
  CPmdManualClock clock;
  as_device(d.get())->set_clock(&clock);
  as_device(d.get())->get_snmp_setting().set_timeout(5);
  as_device(d.get())->get_snmp_setting().set_retry_times(0);
  EXPECT_EQ(as_device(d.get())->get_restart_wait_limit(), 180000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(hooks(d.get())->run_wait_for_startup(10), -203);
  EXPECT_EQ(clock.total_slept_ms(), 180000);
  EXPECT_EQ(clock.sleep_count(), 72);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// ------------------------------------------------------------------ writes

class AgentDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(plugin_with_addons().ok());
    agent_ = std::make_unique<fd::test::SnmpAgent>("127.0.0.1", 5);
    auto at = address(agent_->host(), agent_->port());
    device_ = plugin_with_addons().create(at.get());
    ASSERT_TRUE(device_);
    hooks_ = hooks(device_.get());
    ASSERT_NE(hooks_, nullptr);
  }
  long write(const Values& values, std::vector<IPmd::CSetPropertyResult>* results) {
    IPmcPtrList<IPmd::CSetPropertyResult>* out = nullptr;
    long rc = device_->set_property_list(values.get(), results ? &out : nullptr);
    if (out) {
      *results = items(out);
      out->release();
    }
    return rc;
  }

  std::unique_ptr<fd::test::SnmpAgent> agent_;
  Device device_;
  ITestDeviceHooks* hooks_ = nullptr;
  std::vector<std::vector<IPmd::CSetPropertyResult>> last_codes_;
};

TEST_F(AgentDevice, WriteWithoutOutListIsStillSent) {
  EXPECT_EQ(write(Values().text(0x103, "no-out-list"), nullptr), 0);
  EXPECT_NE(agent_->set_log().find("SET .7001.0 no-out-list"), std::string::npos);
  std::vector<IPmd::CSetPropertyResult> r;
  EXPECT_EQ(write(Values().text(0x103, "with-list").number(0x10A, 12), &r), 0);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].id, 0x103u);
  EXPECT_EQ(r[1].result, 0);
  EXPECT_NE(agent_->set_log().find("SET .7002.0 12"), std::string::npos);
}

TEST_F(AgentDevice, RefusedVariableGivesPartialFailureWithTheList) {
  std::vector<IPmd::CSetPropertyResult> r;
  EXPECT_EQ(write(Values().text(0x103, "x").text(0x101, "renamed"), &r), NPmdResult::PARTLY_FAILED);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].result, 0);
  EXPECT_EQ(r[1].id, 0x101u);
  EXPECT_EQ(r[1].result, NPmdResult::SNMP_REFUSED);
}

TEST_F(AgentDevice, ReadOnlyPropertyStopsTheWriteBeforeSending) {
  std::vector<IPmd::CSetPropertyResult> r;
  EXPECT_EQ(write(Values().text(0x103, "never").text(0x100, "product"), &r), NPmdResult::READ_ONLY);
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(agent_->set_log().find("never"), std::string::npos);
  EXPECT_EQ(hooks_->trace(), "");
}

// Reset levels, device lock and the wait for the restart, as the device's
// open operations saw them.
TEST_F(AgentDevice, ResetLevelsLocksAndWaits) {
  struct Case {
    std::vector<long> levels;
    bool lock;
    long lock_result, reset_result;
    long expect;
    const char* trace;
  };
  // (retries + 1) x time-out of the test defaults: 2 x 1000 ms.
  const Case cases[] = {
      {{0}, false, 0, 0, 0, "set"},
      {{0}, true, 0, 0, 0, "lock set unlock"},
      {{1, 3}, true, 0, 0, NPmdResult::RESET_NEEDED, "lock set unlock"},  // highest wins: no reset
      {{1}, true, 0, 0, 0, "lock set reset wait:2000 probe"},            // the lock goes with the restart
      {{2}, false, 0, 0, 0, "set wait:2000 probe"},
      {{1}, true, 0, -88, -88, "lock set reset unlock"},
      {{1}, true, -77, 0, -77, "lock"},  // no lock, no write
  };
  int n = 0;
  for (const Case& c : cases) {
    hooks_->clear_trace();
    hooks_->set_lock_result(c.lock_result);
    hooks_->set_reset_result(c.reset_result);
    const std::string text = "level-case-" + std::to_string(++n);
    Values v;
    v.text(0x103, text);
    for (long level : c.levels) v.number(0x10B, level);
    if (c.lock) v.number(0x10C, 1);
    std::vector<IPmd::CSetPropertyResult> r;
    EXPECT_EQ(write(v, &r), c.expect) << n;
    EXPECT_EQ(hooks_->trace(), c.trace) << n;
    EXPECT_EQ(agent_->set_log().find(text) != std::string::npos, c.lock_result == 0) << n;
    // -1007 comes with the list: one entry per written value.
    if (c.expect == NPmdResult::RESET_NEEDED) {
      EXPECT_EQ(r.size(), 1u + c.levels.size() + (c.lock ? 1 : 0)) << n;
    }
  }
  // A level 2 write that does not wait returns at once and leaves the lock.
  hooks_->clear_trace();
  hooks_->set_lock_result(0);
  Own<IPmaDataAccess> access(as_device(device_.get())->create_data_access(nullptr));
  access->add_write(9002, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, "no-wait", 7);
  IPmaDataAccess* reply = nullptr;
  CPmdDeviceResetMode mode;
  mode.level = NPmdDeviceResetMode::RESET_BY_DEVICE;
  mode.wait = NPmdSetPropertyMode::NO_WAIT;
  EXPECT_EQ(as_device(device_.get())->set_mib_instance(access.get(), mode, true, &reply), 0);
  Own<IPmaDataAccess> keep(reply);
  EXPECT_EQ(hooks_->trace(), "lock set");
}

TEST_F(AgentDevice, MultiObjectWriteInOneSet) {
  IPmcPtrList<IPmdObject>* children = nullptr;
  ASSERT_EQ(device_->create_object_list(IPmd::CLASS_SUBDEVICE, &children), 0);
  Own<IPmcPtrList<IPmdObject>> kids(children);
  IPmdObject* child = pointers(children).at(0);
  auto* writer = query<IPmdMultiObjectSet>(device_.get(), NPmdInterfaceId::MULTI_OBJECT_SET);
  ASSERT_NE(writer, nullptr);

  auto run = [&](const Values& first, const Values& second, std::vector<CPmdObjectPropertyList>* out) {
    Own<IPmcPtrList<CPmdObjectPropertyList>> in(pmd_create_property_list());
    CPmdObjectPropertyList a{device_.get(), first.get(), nullptr}, b{child, second.get(), nullptr};
    in->add_tail(&a);
    in->add_tail(&b);
    IPmcPtrList<CPmdObjectPropertyList>* result = nullptr;
    long rc = writer->set_property_list(in.get(), &result);
    if (result) {
      for (auto& e : items(result)) out->push_back({e.object, nullptr, nullptr});
      // Keep the per-object result codes before the list goes.
      for (auto& e : items(result)) last_codes_.push_back(items(e.results));
      result->release();
    }
    return rc;
  };
  std::vector<CPmdObjectPropertyList> out;
  hooks_->clear_trace();
  EXPECT_EQ(run(Values().text(0x103, "multi-a"), Values().number(0x4201, 42), &out), 0);
  EXPECT_EQ(hooks_->trace(), "set");  // one SET for both objects
  EXPECT_NE(agent_->set_log().find("SET .7001.0 multi-a"), std::string::npos);
  EXPECT_NE(agent_->set_log().find("SET .7002.0 42"), std::string::npos);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].object, child);

  // The device refuses the second object's variable.
  out.clear();
  last_codes_.clear();
  EXPECT_EQ(run(Values().text(0x103, "multi-b"), Values().text(0x4202, "renamed"), &out), NPmdResult::PARTLY_FAILED);
  ASSERT_EQ(last_codes_.size(), 2u);
  EXPECT_EQ(last_codes_[0].at(0).result, 0);
  EXPECT_EQ(last_codes_[1].at(0).id, 0x4202u);
  EXPECT_EQ(last_codes_[1].at(0).result, NPmdResult::SNMP_REFUSED);

  // One object's conversion fails: nothing is sent.
  hooks_->clear_trace();
  out.clear();
  EXPECT_EQ(run(Values().text(0x103, "multi-never"), Values().number(0x4203, 1), &out), NPmdResult::READ_ONLY);
  EXPECT_EQ(hooks_->trace(), "");
  EXPECT_EQ(agent_->set_log().find("multi-never"), std::string::npos);
  EXPECT_TRUE(out.empty());
}

}  // namespace

namespace {

// ------------------------------------------------------------------ secrets

// A community device and an SNMPv3 device read and write at the most verbose
// log level; no file of the log folder may then hold a community or a pass
// phrase.
TEST(SecretsInTheLog, NeverWrittenAtTheMostVerboseLevel) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  ASSERT_TRUE(plugin_with_addons().ok());
  const char* data_home = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data_home, nullptr);
  const std::filesystem::path folder = std::filesystem::path(data_home) / "fleetdesk" / "log";

  // Every level for every file: the settings' "All" value, and the library's
  // own file bound to all levels in case the settings key is not there.
  const std::string key = fd::log::default_settings_key();
  if (!key.empty()) {
    fd::registry::Key levels;
    ASSERT_TRUE(levels.create(HKEY_CURRENT_USER, key + "\\LogLevel"));
    ASSERT_TRUE(levels.set_string("All", "Trace"));
  }
  fd::log::Settings all;
  all.levels = *fd::log::levels_from_text("Trace");
  fd::log::bind_settings("pmdbase.log", fd::log::fixed_settings(all));

  fd::test::SnmpAgent agent("127.0.0.1", 5);
  auto at = address(agent.host(), agent.port());
  Device community(plugin_with_addons().create(at.get()));
  ASSERT_TRUE(community);
  ASSERT_EQ(communities(community.get())->read_community.set(fd::test::kOtherCommunity), 0);
  ASSERT_EQ(communities(community.get())->write_community.set(fd::test::kOtherCommunity), 0);

  void* p = nullptr;
  ASSERT_EQ(plugin_with_addons().factory()->query_interface(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY, &p), 0);
  IPmdDevice* raw = nullptr;
  ASSERT_EQ(static_cast<IPmdSNMPUserDeviceFactory*>(p)->create_snmp_user_device_object(at.get(), kProduct, &raw), 0);
  Device user(raw);
  auto* u = query<CPmdSNMPUserSetting>(user.get(), NPmaTarget::USM_TARGET_ID);
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->user_name.set(fd::test::kV3User), 0);
  u->security_level = NPmaTarget::AUTH_PRIV;
  u->auth_protocol = NPmaTarget::AUTH_SHA;
  u->priv_protocol = NPmaTarget::PRIV_AES;
  ASSERT_EQ(u->auth_password.set(fd::test::kV3AuthPass), 0);
  ASSERT_EQ(u->priv_password.set(fd::test::kV3PrivPass), 0);

  // Both devices really talk to the agent with their secrets.
  for (IPmdDevice* d : {community.get(), user.get()}) {
    IPmcPtrList<IPmdObject::CGetPropertyResult>* out = nullptr;
    ASSERT_EQ(d->get_property_list(ids({0x102}).get(), &out), 0);
    Own<IPmcPtrList<IPmdObject::CGetPropertyResult>> read(out);
    auto r = items(out);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(text_of(r[0]), "test-lab");
    const std::string text = d == community.get() ? "by-community" : "by-user";
    EXPECT_EQ(d->set_property_list(Values().text(0x103, text).get(), nullptr), 0);
    EXPECT_NE(agent.set_log().find("SET .7001.0 " + text), std::string::npos);
  }

  std::string log;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) log += fd::test::read_text(entry.path().string());
  }
  EXPECT_NE(log.find("bound"), std::string::npos) << "nothing was logged";
  for (const char* secret : {fd::test::kOtherCommunity, fd::test::kV3AuthPass, fd::test::kV3PrivPass}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
