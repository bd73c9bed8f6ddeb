// The print channels of a KCMI printer: reads from the simulated device
// (snmpsim), writes against the scripted snmpd peer, whose SET log shows
// the variables, their order and types, the lock row and the
// reconfiguration of each write.
#include "CPmdKCMIChannels.h"
#include "kcmi_support.h"

#include <algorithm>

namespace {

using namespace kcmitest;
namespace CH = NPmdChannelProperty;
namespace LP = NPmdChannelLPDProperty;
using Lines = std::vector<std::string>;
using ECode = NPmdChannelType::ECode;

const Lines kLock = {"3839.1 integer 4", "3840.1 string TarnWelbyHarrow",
                     "3841.1 objectid .1.3.6.1.4.1.253.8.51.8.2", "3842.1 integer 7", "3847.10.1 integer 6"};
const Lines kRestart = {"3847.10.1 integer 4", "3849.10.1 integer 4", "3848.10.1 integer 10",
                        "3849.10.1 integer 8"};
Lines locked(const Lines& variables) {
  Lines all = kLock;
  all.insert(all.end(), variables.begin(), variables.end());
  all.insert(all.end(), kRestart.begin(), kRestart.end());
  return all;
}

template <class T, class... Args>
Object make(Args... args) {
  return Object(new T(args...));
}

// Reads of the simulated multifunction device (and the plain one).
class KCMIChannelRead : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    mfp_ = new SimDevice("127.0.0.140", "kcmi_mfp");
  }
  static void TearDownTestSuite() {
    delete mfp_;
    mfp_ = nullptr;
  }
  void SetUp() override {
    if (mfp_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(mfp_->up());
    device_ = make_device("127.0.0.140", mfp_->port(), &kcmi_);
    ASSERT_TRUE(device_);
  }
  CPmdDevice* dev() const { return as_device(device_.get()); }

  static SimDevice* mfp_;
  Device device_;
  TestKCMIDevice* kcmi_ = nullptr;
};
SimDevice* KCMIChannelRead::mfp_ = nullptr;

struct Expect {
  unsigned long id;
  long result;
  long number;
  const char* text = nullptr;
};

void expect_reads(const IPmdObject* object, const std::vector<Expect>& expected) {
  std::vector<unsigned long> list;
  for (const auto& e : expected) list.push_back(e.id);
  auto l = ids({});
  for (unsigned long id : list) l->add_tail(&id);
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  ASSERT_EQ(object->get_property_list(l.get(), &out), 0);
  Own<IPmcPtrList<IPmd::CGetPropertyResult>> results(out);
  const auto entries = items(out);
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& got = entries[i];
    const auto& want = expected[i];
    EXPECT_EQ(got.id, want.id) << i;
    EXPECT_EQ(got.result, want.result) << std::hex << want.id;
    if (want.result != 0) continue;
    if (want.text) EXPECT_EQ(text_of(got), want.text) << std::hex << want.id;
    else EXPECT_EQ(got.data.get_number(), want.number) << std::hex << want.id;
  }
}

TEST_F(KCMIChannelRead, LPDChannel) {
  // The channel index comes from the device's profile (LPD is "5").
  Object lpd = make<CPmdChannelLPDKCMI>(dev(), "1", "10", "");
  expect_reads(lpd.get(), {{CH::CHANNEL_STATUS, 0, 1},
                           {CH::DEFAULT_PDL, 0, 6},
                           {CH::JCL, 0, 1},
                           {CH::BUFFER_SIZE, 0, 96},
                           {LP::TRANSPORT, 0, 1},
                           {LP::SPOOL_KIND, 0, 2},
                           {LP::SPOOL_SIZE, 0, 768}});
  // A given index is used as it is: row 1 has state 4, JCL index 3.
  Object other = make<CPmdChannelLPDKCMI>(dev(), "1", "10", "1");
  expect_reads(other.get(), {{CH::CHANNEL_STATUS, 0, 0}, {CH::JCL, NPmdResult::NOT_BOUND, 0}});
}

TEST_F(KCMIChannelRead, SimpleChannel) {
  // The channel index is asked for by the class's channel type; a class
  // without one keeps an empty index.
  struct Case {
    IPmd::EClassId cls;
    ECode type;
    const char* index;
  } cases[] = {
      {IPmd::CLASS_CHANNEL_LOCALTALK, ECode::NONE, "4"},
      {IPmd::CLASS_CHANNEL_PARALLEL, ECode::IEEE1284_PORT, "1"},
      {IPmd::CLASS_CHANNEL_PORT9100, ECode::PORT9100, "14"},
      {IPmd::CLASS_CHANNEL_ETHERTALK, ECode::APPLETALK_PAP, "3"},
  };
  for (const auto& c : cases) {
    CPmdKCMISimpleChannel channel(dev(), "1", "10", c.cls, nullptr, "12", "312", "28000000");
    EXPECT_EQ(kcmi_->asked_type(), c.type) << std::hex << c.cls;
    EXPECT_STREQ(channel.get_channel_index(), c.index);
    EXPECT_EQ(channel.get_class_id(), c.cls);
  }
  CPmdKCMISimpleChannel given(dev(), "1", "10", IPmd::CLASS_CHANNEL_NETWARE, nullptr, "12", "312", "28000000");
  EXPECT_STREQ(given.get_channel_index(), "");

  // Parallel row 1: default language index 0 (-2), JCL index 3 (-9999);
  // row 2: PostScript and the JCL index.
  Object parallel = make<CPmdKCMISimpleChannel>(dev(), "1", "10", IPmd::CLASS_CHANNEL_PARALLEL, "", "12", "312",
                                                "28000000");
  expect_reads(parallel.get(), {{CH::CHANNEL_STATUS, 0, 1},
                                {CH::DEFAULT_PDL, NPmdResult::BAD_ARGUMENT, 0},
                                {CH::JCL, NPmdResult::NOT_BOUND, 0},
                                {CH::BUFFER_SIZE, 0, 256}});
  Object serial = make<CPmdKCMISimpleChannel>(dev(), "1", "10", IPmd::CLASS_CHANNEL_SERIAL, "", "18", "318",
                                              "27000000");
  expect_reads(serial.get(), {{CH::CHANNEL_STATUS, 0, 0},
                              {CH::DEFAULT_PDL, 0, 6},
                              {CH::JCL, 0, 1},
                              {CH::BUFFER_SIZE, 0, 64}});
}

// Writes against the scripted peer.
class KCMIChannelWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    agent_ = std::make_unique<fd::test::SnmpAgent>("127.0.0.141", 1, std::string(KCMI_TEST_DATA) + "/kcmi_peer.data");
    device_ = make_device("127.0.0.141", agent_->port(), &kcmi_);
    ASSERT_TRUE(device_);
    CPmdSNMPSetting& s = dev()->get_snmp_setting();
    ASSERT_EQ(s.set_read_community("private"), 0);
    ASSERT_EQ(s.set_write_community("private"), 0);
    s.set_timeout(1000);
    s.set_retry_times(0);
    dev()->set_clock(&clock_);
  }
  CPmdDevice* dev() const { return as_device(device_.get()); }
  Lines sets() const { return agent_->typed_sets(); }
  Lines since(std::size_t before) const {
    const Lines all = sets();
    return Lines(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  }

  // Values: numbers, or texts after "t:".
  struct WriteCase {
    std::vector<std::pair<unsigned long, std::string>> values;
    long result;
    Lines sent;  // the variables; with the lock and restart unless plain
    bool plain = false;
  };
  // Writes each case to OBJECT and compares what the peer received.
  void expect_writes(const IPmdObject* object, std::vector<WriteCase>& cases) {
    for (auto& c : cases) {
      const std::size_t before = sets().size();
      std::map<unsigned long, long> results;
      Values v;
      for (const auto& [id, value] : c.values) {
        if (value.rfind("t:", 0) == 0) v.text(id, value.substr(2));
        else v.number(id, std::stol(value));
      }
      EXPECT_EQ(write(object, v, &results), c.result) << ::testing::PrintToString(c.sent);
      const Lines got = since(before);
      if (c.sent.empty()) EXPECT_TRUE(got.empty()) << ::testing::PrintToString(got);
      else EXPECT_EQ(got, c.plain ? c.sent : locked(c.sent));
      for (const auto& [id, r] : results) EXPECT_EQ(r, 0) << std::hex << id;
    }
  }

  std::unique_ptr<fd::test::SnmpAgent> agent_;
  CPmdManualClock clock_;
  Device device_;
  TestKCMIDevice* kcmi_ = nullptr;
};

TEST_F(KCMIChannelWrite, LPDChannel) {
  Object lpd = make<CPmdChannelLPDKCMI>(dev(), "1", "10", "");
  std::vector<WriteCase> cases;
  cases.push_back({{{CH::CHANNEL_STATUS, "1"}}, 0, {"3858.10.14150300 integer 1"}});
  cases.push_back({{{CH::BUFFER_SIZE, "100"}}, 0, {"3858.10.322 integer 3"}});
  cases.push_back({{{LP::SPOOL_SIZE, "1000"}}, 0, {"3858.10.315 integer 3"}});
  cases.push_back({{{CH::DEFAULT_PDL, "6"}}, 0, {"1111.1.5 integer 2"}, true});
  cases.push_back({{{CH::JCL, "1"}}, 0, {"1110.1.5 integer 8"}, true});
  cases.push_back({{{CH::JCL, "0"}}, 0, {"1110.1.5 integer 0"}, true});
  cases.push_back({{{CH::DEFAULT_PDL, "77"}}, NPmdResult::BAD_ARGUMENT, {}});
  // Transport: bit 0 is the switch, bits 1 and 2 are refused.
  for (auto [value, sent] : {std::pair{0L, 2L}, std::pair{1L, 1L}, std::pair{8L, 2L}})
    cases.push_back({{{LP::TRANSPORT, std::to_string(value)}}, 0, {"3858.10.14150300 integer " + std::to_string(sent)}});
  for (long refused : {2L, 4L, 6L}) cases.push_back({{{LP::TRANSPORT, std::to_string(refused)}}, -2, {}});
  // Spool kinds 0, 1, 2 are the device's 1, 3, 4.
  for (auto [kind, sent] : {std::pair{0L, 1L}, std::pair{1L, 3L}, std::pair{2L, 4L}})
    cases.push_back({{{LP::SPOOL_KIND, std::to_string(kind)}}, 0, {"3858.10.14150331 integer " + std::to_string(sent)}});
  cases.push_back({{{LP::SPOOL_KIND, "3"}}, -2, {}});
  // The higher demands win: status and language together lock and restart.
  cases.push_back({{{CH::CHANNEL_STATUS, "0"}, {CH::DEFAULT_PDL, "48"}}, 0,
                   {"3858.10.14150300 integer 2", "1111.1.5 integer 7"}});
  expect_writes(lpd.get(), cases);
}

// The spool size follows the spool kind; only kind 4 reads the area.
TEST_F(KCMIChannelWrite, LPDSpoolSizeByKind) {
  Object lpd = make<CPmdChannelLPDKCMI>(dev(), "1", "10", "");
  for (auto [kind, result, size] : {std::tuple{4L, 0L, 768L}, std::tuple{1L, 0L, 0L}, std::tuple{3L, 0L, 0L},
                                    std::tuple{2L, -1L, 0L}}) {
    agent_->put("2620.1.10.15|2|3\n5310.10.14150331|2|" + std::to_string(kind) + "\n");
    expect_reads(lpd.get(), {{LP::SPOOL_SIZE, result, size}});
  }
}

}  // namespace
