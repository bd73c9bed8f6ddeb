// Writes of a legacy device against the scripted snmpd peer, seen in the
// peer's log of SETs with their types: device properties without pause,
// network settings with wake-up, pause, SET, reset and the wait for the
// restart; the resets by written variable; the bounded waits; refusals.
#include "CPmdLegacyNetwork.h"
#include "NPmdProperty.h"
#include "legacy_support.h"
#include "pmaMibCatalog.h"

namespace {

using namespace legacytest;
namespace DP = NPmdDeviceProperty;
namespace TC = NPmdTCPIPProperty;
namespace IX = NPmdIPXSPXProperty;
namespace L = NPmdLegacyMib;

const Lines kPause = {"12022 integer 9", "12022 integer 4"};
const Lines kSystemReset = {"12022 integer 7"};
Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class LegacyWrite : public PeerTest {
 protected:
  IPmdObject* network(IPmd::EClassId cls) {
    lists_.push_back(std::make_unique<ObjectList>(device_.get(), cls));
    auto all = lists_.back()->objects();
    return all.empty() ? nullptr : all.front();
  }
  TestLegacyDevice* dev() { return legacy(device_); }
  std::vector<std::unique_ptr<ObjectList>> lists_;
};

// Device properties: JIS on the wire, the 17-character date, the validated
// power-save time; none wakes, pauses or resets the device.
TEST_F(LegacyWrite, DevicePropertiesWithoutPause) {
  std::map<unsigned long, long> results;
  Values values;
  values.text(DP::LOCATION, "\x93\x8C\x8B\x9E").number(DP::POWER_SAVE_TIME, 25);
  IPmdObject::CProperty date;
  date.id = DP::DATE_TIME;
  date.data = IPmd::CPropertyCommon::CData::time({9, 56, 6, 31, 5, 2007});
  values.get()->add_tail(&date);
  ASSERT_EQ(write(device_.get(), values, &results), 0);
  EXPECT_EQ(results[DP::LOCATION], 0);
  EXPECT_EQ(results[DP::DATE_TIME], 0);
  EXPECT_EQ(sets(), (Lines{"10002 octet 1B2442456C357E1B284A", "12180 integer 25",
                           "12015 string 07/05/31 09:56:06"}));
  EXPECT_EQ(clock_.sleep_count(), 0);

  for (long minutes : {24L, 121L})
    EXPECT_EQ(write(device_.get(), Values().number(DP::POWER_SAVE_TIME, minutes)), NPmdResult::BAD_ARGUMENT);
  for (long minutes : {0L, 120L}) EXPECT_EQ(write(device_.get(), Values().number(DP::POWER_SAVE_TIME, minutes)), 0);
}

// A network setting: wake-up (state 9 at once), pause, the SET, the system
// reset, then one start-up poll after its pause.
TEST_F(LegacyWrite, NetworkSettingsPauseResetAndWait) {
  struct Case {
    IPmd::EClassId cls;
    unsigned long id;
    std::string text;  // empty: NUMBER
    long number;
    long result;
    Lines variables;   // between the pause and the reset
  } cases[] = {
      {IPmd::CLASS_TCPIP, TC::SUBNET_MASK, "255.255.0.0", 0, 0, {"12096 octet FFFF0000"}},
      {IPmd::CLASS_TCPIP, TC::DEFAULT_GATEWAY, "10.0.0.1 ", 0, 0, {"12097 octet 0A000001"}},
      {IPmd::CLASS_IPXSPX, IX::FRAME_TYPE, "", 5, 0, {"12076 integer 5"}},
      {IPmd::CLASS_IPXSPX, IX::FRAME_TYPE, "", 1, 0, {"12076 integer 2"}},
      {IPmd::CLASS_IPXSPX, IX::FRAME_TYPE, "", 6, NPmdResult::BAD_ARGUMENT, {}},
      {IPmd::CLASS_TCPIP, TC::IP_ADDRESS, "192.168.1.300", 0, NPmdResult::BAD_ARGUMENT, {}},
      {IPmd::CLASS_TCPIP, TC::IP_ADDRESS, "192.168.1", 0, NPmdResult::BAD_ARGUMENT, {}},
      {IPmd::CLASS_TCPIP, TC::DHCP_STATUS, "", 1, NPmdResult::PROPERTY_NOT_SUPPORTED, {}},
  };
  for (const auto& c : cases) {
    const std::size_t before = sets().size();
    const int sleeps = clock_.sleep_count();
    IPmdObject* object = network(c.cls);
    ASSERT_NE(object, nullptr);
    Values v;
    if (c.text.empty()) v.number(c.id, c.number);
    else v.text(c.id, c.text);
    std::map<unsigned long, long> results;
    EXPECT_EQ(write(object, v, &results), c.result) << c.text << c.number;
    const Lines all = sets();
    const Lines now(all.begin() + static_cast<long>(before), all.end());
    if (c.result != 0) {
      EXPECT_TRUE(now.empty()) << c.text << c.number;
      continue;
    }
    EXPECT_EQ(results[c.id], 0);
    EXPECT_EQ(now, join({kPause, c.variables, kSystemReset})) << c.text << c.number;
    EXPECT_EQ(clock_.sleep_count() - sleeps, 1);  // one poll after 2500 ms
  }
}

// A refused SET is -109 in its property's result; a refused wake-up ends
// the write before anything else is sent.
TEST_F(LegacyWrite, RefusedSets) {
  agent_->put("@refuse 12096\n");
  std::map<unsigned long, long> results;
  IPmdObject* tcpip = network(IPmd::CLASS_TCPIP);
  ASSERT_NE(tcpip, nullptr);
  EXPECT_EQ(write(tcpip, Values().text(TC::SUBNET_MASK, "255.0.0.0"), &results), NPmdResult::SNMP_REFUSED);
  // The device resumes after the failed write.
  EXPECT_EQ(sets(), join({kPause, {"12096 octet FF000000 refused", "12022 integer 6"}}));

  agent_->put("@refuse 12022\n");
  EXPECT_EQ(dev()->lock(), NPmdResult::SNMP_REFUSED);
  EXPECT_EQ(sets().back(), "12022 integer 9 refused");
}

// The JT service is reset for its own settings (then a 1 s pause), the
// system for the system and NetWare lists; other variables need neither.
TEST_F(LegacyWrite, ResetsByWrittenVariable) {
  struct Case {
    long mib;
    Lines resets;
    int sleeps;
  } cases[] = {
      {12112, {"12116 integer 2"}, 1},
      {12061, {"12022 integer 7"}, 0},
      {12006, {"12022 integer 7"}, 0},
      {10002, {}, 0},
  };
  for (const auto& c : cases) {
    const std::size_t before = sets().size();
    const int sleeps = clock_.sleep_count();
    long rc = 0;
    Own<IPmaDataAccess> access(as_device(device_.get())->create_data_access(&rc));
    ASSERT_EQ(access->add_write_number(c.mib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, 1), 0);
    EXPECT_EQ(dev()->do_reset(access.get()), 0);
    const Lines all = sets();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()), c.resets) << c.mib;
    EXPECT_EQ(clock_.sleep_count() - sleeps, c.sleeps) << c.mib;
  }
  EXPECT_EQ(clock_.total_slept_ms(), 1000);
}

// The start-up wait polls within its 90 s budget: 17 polls for 3 s per
// request, and a device still starting then is not reported started.
TEST_F(LegacyWrite, StartupWaitIsBounded) {
  ASSERT_EQ(dev()->wait_for_startup(3000), 0);
  EXPECT_EQ(clock_.sleep_count(), 1);
  agent_->put("12172|2|1\n");
  EXPECT_EQ(dev()->wait_for_startup(3000), NPmdResult::NOT_BOUND);
  EXPECT_EQ(clock_.sleep_count(), 1 + 17);
  EXPECT_EQ(clock_.total_slept_ms(), 18 * 2500);
  agent_->put("12172|2|0\n12019|2|2\n");
  EXPECT_EQ(dev()->wait_for_startup(3000), NPmdResult::NOT_BOUND);
}

// The wake-up waits 500 ms while the state changes, ends at once for an
// unknown state and gives up at the start-up budget.
TEST_F(LegacyWrite, WakeUpIsBounded) {
  agent_->put("12173|2|3\n");
  EXPECT_EQ(dev()->wake_up(), NPmdResult::NOT_BOUND);
  EXPECT_EQ(clock_.sleep_count(), 0);
  agent_->put("12173|2|10\n");
  EXPECT_EQ(dev()->wake_up(), NPmdResult::NOT_BOUND);
  EXPECT_EQ(clock_.total_slept_ms(), L::STARTUP_BUDGET_MS);
  EXPECT_EQ(clock_.sleep_count(), L::STARTUP_BUDGET_MS / L::WAKE_POLL_MS);
}

}  // namespace
