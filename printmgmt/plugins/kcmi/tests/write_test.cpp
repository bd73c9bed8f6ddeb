// Writes of a KCMI device against the scripted snmpd peer: the lock row,
// the SET, the reconfiguration row, the reset and the restart wait, seen in
// the peer's log of SETs with their types.
#include "CPmdKCMIObjects.h"
#include "kcmi_support.h"
#include "pmaMibCatalog.h"

#include <algorithm>
#include <thread>

namespace {

using namespace kcmitest;
namespace DP = NPmdDeviceProperty;
using Lines = std::vector<std::string>;

const Lines kLock = {"3839.1 integer 4", "3840.1 string TarnWelbyHarrow",
                     "3841.1 objectid .1.3.6.1.4.1.253.8.51.8.2", "3842.1 integer 7", "3847.10.1 integer 6"};
const Lines kUnlock = {"3839.1 integer 6", "3847.10.1 integer 6"};
Lines reconf(bool restart) {
  return {"3847.10.1 integer 4", std::string("3849.10.1 integer ") + (restart ? "4" : "2"), "3848.10.1 integer 10",
          std::string("3849.10.1 integer ") + (restart ? "8" : "6")};
}
Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class KCMIWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    agent_ = std::make_unique<fd::test::SnmpAgent>("127.0.0.139", 1, std::string(KCMI_TEST_DATA) + "/kcmi_peer.data");
    device_ = make_device("127.0.0.139", agent_->port(), &kcmi_);
    ASSERT_TRUE(device_);
    CPmdSNMPSetting& s = as_device(device_.get())->get_snmp_setting();
    ASSERT_EQ(s.set_read_community("private"), 0);
    ASSERT_EQ(s.set_write_community("private"), 0);
    s.set_timeout(1000);
    s.set_retry_times(0);
    as_device(device_.get())->set_clock(&clock_);
  }
  IPmdObject* object(IPmd::EClassId cls) {
    lists_.push_back(std::make_unique<ObjectList>(device_.get(), cls));
    return lists_.back()->first();
  }
  Lines sets() const { return agent_->typed_sets(); }
  Lines since(std::size_t before) const {
    const Lines all = sets();
    return Lines(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  }

  std::unique_ptr<fd::test::SnmpAgent> agent_;
  CPmdManualClock clock_;
  Device device_;
  TestKCMIDevice* kcmi_ = nullptr;
  std::vector<std::unique_ptr<ObjectList>> lists_;
};

// A write that asks for the lock but no restart: lock, SET, validate and
// activate, unlock, each in its own request and in this order.
TEST_F(KCMIWrite, LockSetReconfigurationUnlock) {
  IPmdObject* ews = object(IPmd::CLASS_EWS);
  ASSERT_NE(ews, nullptr);
  std::map<unsigned long, long> results;
  ASSERT_EQ(write(ews, Values().number(NPmdEWSProperty::CONNECTION_TIMEOUT, 45), &results), 0);
  EXPECT_EQ(results[NPmdEWSProperty::CONNECTION_TIMEOUT], 0);
  EXPECT_EQ(sets(), join({kLock, {"3858.10.14150913 integer 45"}, reconf(false), kUnlock}));
  EXPECT_EQ(clock_.sleep_count(), 0);
}

TEST_F(KCMIWrite, LockedDeviceWritesNothing) {
  agent_->put("3835|2|1\n");
  IPmdObject* ews = object(IPmd::CLASS_EWS);
  ASSERT_NE(ews, nullptr);
  EXPECT_EQ(write(ews, Values().number(NPmdEWSProperty::CONNECTION_TIMEOUT, 45)), NPmdResult::REFUSED);
  EXPECT_TRUE(sets().empty());
}

// Writes that end with a restart by the device: the second pair of
// reconfiguration codes, no unlock (the restart ends the lock), one probe
// after the pause (restart limit 0).
TEST_F(KCMIWrite, VariablesInTheOrderTheStepsAddThem) {
  struct Case {
    IPmd::EClassId cls;
    std::vector<std::pair<unsigned long, std::string>> values;  // numbers, or texts after "t:"
    long result;
    Lines variables;
  } cases[] = {
      {IPmd::CLASS_ETHERNET, {{NPmdEthernetProperty::TYPE, "2"}}, 0,
       {"3858.10.11110233 integer 2", "3858.10.11110231 integer 5"}},
      {IPmd::CLASS_ETHERNET, {{NPmdEthernetProperty::TYPE, "1"}}, 0,
       {"3858.10.11110233 integer 1", "3858.10.11110231 integer 1"}},
      {IPmd::CLASS_IPXSPX, {{NPmdIPXSPXProperty::FRAME_TYPE, "5"}}, 0,
       {"3858.10.11120103 integer 1", "3858.10.11120101 integer 5"}},
      {IPmd::CLASS_IPXSPX, {{NPmdIPXSPXProperty::FRAME_TYPE, "3"}}, 0,
       {"3858.10.11120103 integer 2", "3858.10.11120101 integer 3"}},
      {IPmd::CLASS_IPXSPX, {{NPmdIPXSPXProperty::FRAME_TYPE, "6"}}, NPmdResult::BAD_ARGUMENT, {}},
      {IPmd::CLASS_TCPIP, {{NPmdTCPIPProperty::IP_ADDRESS, "t:10.0.0.9"}}, 0,
       {"3860.10.14130101 string 10.0.0.9", "3858.10.14130400 integer 2", "3858.10.14130410 integer 2"}},
      {IPmd::CLASS_TCPIP, {{NPmdTCPIPProperty::DHCP_STATUS, "1"}, {NPmdTCPIPProperty::IP_ADDRESS, "t:10.0.0.9"}}, 0,
       {"3858.10.14130400 integer 1", "3858.10.14130410 integer 2", "3860.10.14130101 string 10.0.0.9"}},
      {IPmd::CLASS_TCPIP, {{NPmdTCPIPProperty::IP_ADDRESS, "t:10.0.0.9"}, {NPmdTCPIPProperty::DHCP_STATUS, "1"}}, 0,
       {"3860.10.14130101 string 10.0.0.9", "3858.10.14130400 integer 2", "3858.10.14130410 integer 2"}},
      {IPmd::CLASS_EWS, {{NPmdEWSProperty::STATUS, "0"}}, 0, {"3858.10.14150900 integer 2"}},
      {IPmd::CLASS_SCANNER, {{NPmdScannerProperty::SALUTATION_STATUS, "1"}}, 0, {"3858.10.14156100 integer 1"}},
      {IPmd::CLASS_SCANNER, {{NPmdScannerProperty::FTP_CLIENT_STATUS, "1"}}, NPmdResult::PROPERTY_NOT_SUPPORTED, {}},
  };
  for (const auto& c : cases) {
    const std::size_t before = sets().size();
    const int sleeps = clock_.sleep_count();
    Values v;
    std::vector<std::string> texts;
    texts.reserve(c.values.size());
    for (const auto& [id, value] : c.values) {
      if (value.rfind("t:", 0) == 0) v.text(id, texts.emplace_back(value.substr(2)));
      else v.number(id, std::stol(value));
    }
    IPmdObject* o = object(c.cls);
    ASSERT_NE(o, nullptr) << std::hex << c.cls;
    EXPECT_EQ(write(o, v), c.result) << std::hex << c.values.front().first;
    const Lines got = since(before);
    if (c.variables.empty()) {
      EXPECT_TRUE(got.empty()) << std::hex << c.values.front().first;
      continue;
    }
    EXPECT_EQ(got, join({kLock, c.variables, reconf(true)})) << std::hex << c.values.front().first;
    // IP writes do not wait: the device may move to the new address.
    const bool ip = c.cls == IPmd::CLASS_TCPIP;
    EXPECT_EQ(clock_.sleep_count() - sleeps, ip ? 0 : 1) << std::hex << c.values.front().first;
  }
}

TEST_F(KCMIWrite, RefusedReconfiguration) {
  IPmdObject* ews = object(IPmd::CLASS_EWS);
  ASSERT_NE(ews, nullptr);
  for (auto [error, result] : {std::pair{12L, NPmdResult::BAD_ARGUMENT}, std::pair{99L, NPmdResult::NOT_BOUND}}) {
    agent_->put("3850.10.1|2|1\n3851.10.1|2|" + std::to_string(error) + "\n");
    const std::size_t before = sets().size();
    EXPECT_EQ(write(ews, Values().number(NPmdEWSProperty::CONNECTION_TIMEOUT, 45)), result) << error;
    const Lines got = since(before);
    const Lines validate = {"3847.10.1 integer 4", "3849.10.1 integer 2", "3848.10.1 integer 10"};
    EXPECT_EQ(got, join({kLock, {"3858.10.14150913 integer 45"}, validate, kUnlock})) << error;
  }
}

TEST_F(KCMIWrite, DeviceProperties) {
  // Date through the detail table: 8 octets, under the lock, restart by the device.
  NPmdTypes::CTime t{};
  t.year = 2026;
  t.month = 12;
  t.day = 17;
  t.hour = 10;
  t.minute = 30;
  t.second = 15;
  auto values = Values();
  IPmd::CProperty date;
  date.id = DP::DATE_TIME;
  date.data = IPmd::CPropertyCommon::CData::time(t);
  values.get()->add_tail(&date);
  ASSERT_EQ(write(device_.get(), values), 0);
  EXPECT_EQ(sets(), join({kLock, {"3860.10.10 octet 07EA0C110A1E0F00"}, reconf(true)}));

  // Description: no lock.
  std::size_t before = sets().size();
  ASSERT_EQ(write(device_.get(), Values().text(DP::DESCRIPTION, "Lab 3")), 0);
  EXPECT_EQ(since(before), Lines{"2602.1.6.1 string Lab 3"});

  // Power-save time: the KCMI device accepts no value; a model that does
  // writes seconds (units 5).
  before = sets().size();
  EXPECT_EQ(write(device_.get(), Values().number(DP::POWER_SAVE_TIME, 10)), -6);
  EXPECT_EQ(sets().size(), before);
  kcmi_->accept_power_save(true);
  ASSERT_EQ(write(device_.get(), Values().number(DP::POWER_SAVE_TIME, 10)), 0);
  EXPECT_EQ(since(before), Lines{"2546.1 integer 600"});
  EXPECT_EQ(read(device_.get(), {DP::SERIAL_NUMBER})[DP::SERIAL_NUMBER].text, "Q98765432");  // 10 characters
}

// The reset is prtGeneralReset = 5 at the printer index; the peer then
// stays silent for a while: a probe fails with a time-out (no extra sleep),
// a later one answers.
TEST_F(KCMIWrite, ResetAndRestartWait) {
  ASSERT_EQ(kcmi_->do_reset(nullptr), 0);
  EXPECT_EQ(sets(), Lines{"1002.1 integer 5"});
  ASSERT_TRUE(agent_->wait_silent(std::chrono::seconds(5)));
  EXPECT_EQ(kcmi_->wait_for_startup(6000), NPmaError::ERR_TIMEOUT);
  EXPECT_EQ(clock_.sleep_count(), 1);  // T = 0: no first sleep, one pause, one probe
  EXPECT_EQ(clock_.total_slept_ms(), 2500);
  long rc = -1;
  for (int i = 0; i < 20 && rc != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    rc = kcmi_->wait_for_startup(6000);
  }
  EXPECT_EQ(rc, 0);
}

TEST_F(KCMIWrite, WaitScheduleOfALongRestart) {
  auto silent = address("127.0.0.139", fd::test::free_port(false));
  TestKCMIDevice device(kModelProduct, kModel);
  ASSERT_EQ(device.initialize(silent.get()), 0);
  device.get_snmp_setting().set_timeout(30);
  device.get_snmp_setting().set_retry_times(0);
  CPmdManualClock clock;
  device.set_clock(&clock);
  device.set_restart_limit(180000);
  EXPECT_EQ(device.wait_for_startup(6000), NPmaError::ERR_TIMEOUT);
  EXPECT_EQ(clock.sleep_count(), 1 + 18);
  EXPECT_EQ(clock.total_slept_ms(), 30000 + 18 * 2500);
}

TEST_F(KCMIWrite, LockAndUnlockFailures) {
  // Clearing an old reconfiguration row fails: the lock is given back.
  agent_->put("@refuse 3847\n");
  EXPECT_EQ(kcmi_->advisory_lock(), NPmdResult::SNMP_REFUSED);
  Lines lock_lines(kLock.begin(), kLock.end() - 1);
  EXPECT_EQ(sets(), join({lock_lines, {"3847.10.1 integer 6 refused", "3839.1 integer 6"}}));
  // The lock row cannot be removed: the reconfiguration row removal is
  // still sent, the first failure reported.
  agent_->put("@refuse 3839\n");
  const std::size_t before = sets().size();
  EXPECT_EQ(kcmi_->advisory_unlock(), NPmdResult::SNMP_REFUSED);
  EXPECT_EQ(since(before),
            (Lines{"3839.1 integer 6 refused", "3847.10.1 integer 6 refused"}));
}

}  // namespace
