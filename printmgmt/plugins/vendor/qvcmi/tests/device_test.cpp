// The QVCMI device: its device type table and indexes, channel table,
// time ranges, and the sleep and power-save times read from simulated
// devices and written to the scripted peer.
#include "qvcmi_support.h"

#include <algorithm>

namespace {

using namespace qvtest;
namespace DP = NPmdDeviceProperty;

// Both tests that ask a simulated device share two simulators, started once for the suite and
// deleted after its last test. Where snmpsimd is not installed the pointers stay null, and SetUp
// skips each test before its body runs.
class QVCMIDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    disk_ = new QVSim("127.0.0.240", "qvcmi_device");
    plain_ = new QVSim("127.0.0.241", "qvcmi_plain");
  }
  static void TearDownTestSuite() {
    // Deleting a null pointer does nothing, so this also holds when the simulators were never
    // started.
    delete disk_;
    delete plain_;
    disk_ = plain_ = nullptr;
  }
  void SetUp() override {
    // This check has to come before the next line, which goes through both pointers.
    if (disk_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(disk_->up() && plain_->up());
  }
  static QVSim* disk_;
  static QVSim* plain_;
};
QVSim* QVCMIDevice::disk_ = nullptr;
QVSim* QVCMIDevice::plain_ = nullptr;

TEST_F(QVCMIDevice, DeviceTypesIndexesAndChannelTable) {
  Device d = make_qv_device("127.0.0.240", disk_->port());
  ASSERT_TRUE(d);
  TestQVDevice* device = qv(d);
  EXPECT_EQ(device->get_device_type_count(), 7);
  EXPECT_STREQ(device->host_system_index(), "101");
  EXPECT_STREQ(device->host_system_history_index(), "151");
  EXPECT_STREQ(device->printer_index(), "1");
  EXPECT_STREQ(device->controller_index(), "10");
  // The seven types are there before this call; building the table again must not add them a
  // second time.
  EXPECT_EQ(device->create_device_type_table(), 0);
  EXPECT_EQ(device->get_device_type_count(), 7);

  // The QVCMI channel table has no NetWare remote-printer row; the KCMI
  // one has it at "7".  The SMB row stays.
  const char* index = nullptr;
  EXPECT_NE(device->get_channel_index(NPmdChannelType::NETWARE_RPRINTER, &index), 0);
  EXPECT_EQ(device->get_channel_index(NPmdChannelType::SERVER_MESSAGE_BLOCK, &index), 0);
  EXPECT_STREQ(index, "9");
  auto* kcmi_device = new TestKCMIDevice(kQVProduct, kQVModel);
  // Holds the device to the end of the test, also when the ASSERT_EQ below leaves it early.
  Device keep(kcmi_device);
  ASSERT_EQ(kcmi_device->get_channel_index(NPmdChannelType::NETWARE_RPRINTER, &index), 0);
  EXPECT_STREQ(index, "7");
}

TEST_F(QVCMIDevice, TimeRanges) {
  Device d = make_qv_device("127.0.0.240", disk_->port());
  ASSERT_TRUE(d);
  // The first pair names its type so that the bare braces after it can be deduced. Power-save time
  // runs from 6 to 240 minutes, both ends included, and 0 is refused.
  for (auto [minutes, result] : {std::pair{5L, -2L}, {6L, 0L}, {240L, 0L}, {241L, -2L}, {0L, -2L}})
    EXPECT_EQ(qv(d)->validate_power_save_time(minutes), result) << minutes;
  // Unlike power-save time, 0 is accepted here although it lies outside the range of 15 to 240.
  for (auto [minutes, result] : {std::pair{0L, 0L}, {1L, -2L}, {14L, -2L}, {15L, 0L}, {240L, 0L}, {241L, -2L}})
    EXPECT_EQ(qv(d)->validate_sleep_time(minutes), result) << minutes;
}

// Units code 5 counts seconds, 8 minutes; the power-save time is 2544.
TEST_F(QVCMIDevice, SleepAndPowerSaveTimesRead) {
  struct Case { QVSim* sim; const char* host; long sleep, power_save; };
  // The sleep times are equal but the power-save times differ, so a value taken from the wrong
  // device or the wrong object shows up.
  for (const Case& c : {Case{disk_, "127.0.0.240", 15, 10}, Case{plain_, "127.0.0.241", 15, 20}}) {
    Device d = make_qv_device(c.host, c.sim->port());
    ASSERT_TRUE(d);
    auto got = read(d.get(), {DP::SLEEP_TIME, DP::POWER_SAVE_TIME});
    EXPECT_EQ(got[DP::SLEEP_TIME].result, 0) << c.host;
    EXPECT_EQ(got[DP::SLEEP_TIME].number, c.sleep) << c.host;
    EXPECT_EQ(got[DP::SLEEP_TIME].type, IPmd::CPropertyCommon::TYPE_UNSIGNED);
    EXPECT_EQ(got[DP::POWER_SAVE_TIME].result, 0) << c.host;
    EXPECT_EQ(got[DP::POWER_SAVE_TIME].number, c.power_save) << c.host;
  }
}

// ------------------------------------------------------------ writes

class QVCMIWrite : public ::testing::Test {
 protected:
  // Each test gets a new peer, so the values it puts and the SETs it records do not reach another
  // test.
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    peer_ = std::make_unique<QVPeer>("127.0.0.242");
    ASSERT_TRUE(peer_->device());
  }
  // The SETs of the time objects the peer received.
  std::vector<std::string> time_sets() const {
    std::vector<std::string> out;
    // A match at position 0 is a prefix test; the dot keeps out longer numbers that merely begin
    // with 2544 or 2546.
    for (const std::string& line : peer_->agent().typed_sets())
      if (line.rfind("2544.", 0) == 0 || line.rfind("2546.", 0) == 0) out.push_back(line);
    return out;
  }
  long write_number(unsigned long id, long value) {
    std::map<unsigned long, long> results;
    long rc = write(peer_->device().get(), Values().number(id, value), &results);
    // A failure of the whole write comes first; only when that is 0 does the result of the single
    // property count.
    return rc != 0 ? rc : results[id];
  }
  std::unique_ptr<QVPeer> peer_;
};

TEST_F(QVCMIWrite, SleepTimeAndPowerSaveTime) {
  // Refused values send nothing.
  for (long minutes : {14L, 241L}) EXPECT_EQ(write_number(DP::SLEEP_TIME, minutes), -2) << minutes;
  EXPECT_EQ(write_number(DP::POWER_SAVE_TIME, 5), -2);
  EXPECT_TRUE(time_sets().empty());

  EXPECT_EQ(write_number(DP::SLEEP_TIME, 15), 0);
  EXPECT_EQ(write_number(DP::SLEEP_TIME, 0), 0);
  EXPECT_EQ(write_number(DP::SLEEP_TIME, 240), 0);
  EXPECT_EQ(write_number(DP::POWER_SAVE_TIME, 6), 0);
  // Minutes go out as seconds: 15 * 60 = 900, 240 * 60 = 14400 and 6 * 60 = 360. The list is in
  // sending order and keeps growing through the test.
  EXPECT_EQ(time_sets(), std::vector<std::string>({"2546.1 integer 900", "2546.1 integer 0", "2546.1 integer 14400",
                                                   "2544.1 integer 360"}));
  // With minutes as units the value goes as it is; an unknown unit is
  // refused (-5) before anything is sent.
  peer_->agent().put("2541.1|2|8\n");
  EXPECT_EQ(write_number(DP::SLEEP_TIME, 15), 0);
  EXPECT_EQ(time_sets().back(), "2546.1 integer 15");
  peer_->agent().put("2541.1|2|3\n");
  EXPECT_EQ(write_number(DP::SLEEP_TIME, 15), NPmdResult::NOT_SUPPORTED);
  // Four SETs in seconds and one in minutes; the refused write added none.
  EXPECT_EQ(time_sets().size(), 5u);
}

}  // namespace
