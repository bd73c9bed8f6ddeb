// The print channels of a KCMI printer: reads from the simulated device
// (snmpsim), writes against the scripted snmpd peer, whose SET log shows
// the variables, their order and types, the lock row and the
// reconfiguration of each write.
#include "CPmdKCMIChannels.h"
#include "CPmdKCMIPrinterParts.h"
#include "kcmi_support.h"

#include <fd/log.h>
#include <fd/log/settings.h>
#include <fd/registry.h>
#include <fd/testsupport/own_process.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace kcmitest;
namespace CH = NPmdChannelProperty;
namespace LP = NPmdChannelLPDProperty;
using Lines = std::vector<std::string>;
using ECode = NPmdChannelType::ECode;

// The five SETs expected ahead of the variables of a locked write. Expected and received lines are
// compared as whole lists, so both their order and their types count.
const Lines kLock = {"3839.1 integer 4", "3840.1 string TarnWelbyHarrow",
                     "3841.1 objectid .1.3.6.1.4.1.253.8.51.8.2", "3842.1 integer 7", "3847.10.1 integer 6"};
// The four SETs expected after the variables when the write ends in a restart.
const Lines kRestart = {"3847.10.1 integer 4", "3849.10.1 integer 4", "3848.10.1 integer 10",
                        "3849.10.1 integer 8"};
// The six SETs expected when there is no restart. 3849.10.1 gets 2 and 6 instead of 4 and 8, and
// two more lines follow, the first of which sets 3839.1, which the lock had set to 4, to 6.
const Lines kNoRestart = {"3847.10.1 integer 4", "3849.10.1 integer 2", "3848.10.1 integer 10",
                          "3849.10.1 integer 6", "3839.1 integer 6", "3847.10.1 integer 6"};
// How a write reaches the device: the SET alone (no lock), or inside the
// lock with a restart by the device, or inside the lock without one.
enum Sent { RESTART, PLAIN, NO_RESTART };
// Builds the full list a write should leave in the log. One variable gives 5 + 1 + 4 = 10 lines
// with a restart, 5 + 1 + 6 = 12 without one, and a single line when sent plain.
Lines locked(const Lines& variables, Sent how = RESTART) {
  if (how == PLAIN) return variables;
  Lines all = kLock;
  all.insert(all.end(), variables.begin(), variables.end());
  const Lines& tail = how == RESTART ? kRestart : kNoRestart;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

// Takes the arguments by value, so string literals arrive at the constructor as plain const char
// pointers. The new object goes straight into its owner, so a failing ASSERT in a test does not
// leak it.
template <class T, class... Args>
Object make(Args... args) {
  return Object(new T(args...));
}

// Reads of the simulated multifunction device (and the plain one).
class KCMIChannelRead : public ::testing::Test {
 protected:
  // One simulator serves the whole suite, since starting it for each test would be slow. Without
  // the program mfp_ stays null, and SetUp then skips each test instead of failing it.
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
    // Each test gets a fresh device, so a channel table swapped in through kcmi_ does not reach
    // the next test.
    device_ = make_device("127.0.0.140", mfp_->port(), &kcmi_);
    ASSERT_TRUE(device_);
  }
  CPmdDevice* dev() const { return as_device(device_.get()); }

  static SimDevice* mfp_;
  Device device_;
  TestKCMIDevice* kcmi_ = nullptr;
};
SimDevice* KCMIChannelRead::mfp_ = nullptr;

// One expected entry. The value is compared only when result is 0; then text is used if it is set,
// and number otherwise.
struct Expect {
  unsigned long id;
  long result;
  long number;
  const char* text = nullptr;
};

// Reads the ids of EXPECTED from OBJECT in one request; the entries (in
// the order the converters give them) are compared by id.
void expect_reads(const IPmdObject* object, const std::vector<Expect>& expected) {
  // The request is built from the expected entries themselves, so a property cannot be asked for
  // without being checked.
  auto l = ids({});
  for (const auto& e : expected) {
    unsigned long id = e.id;
    l->add_tail(&id);
  }
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  ASSERT_EQ(object->get_property_list(l.get(), &out), 0);
  // The owner takes the list before the next ASSERT, which leaves this function early when it
  // fails.
  Own<IPmcPtrList<IPmd::CGetPropertyResult>> results(out);
  std::map<unsigned long, IPmd::CGetPropertyResult> by_id;
  // A second entry for the same id would be lost in the map, so it is reported as it is inserted.
  // With the size check below and the lookup of each wanted id, extra and missing entries are
  // caught too.
  for (const auto& e : items(out)) EXPECT_TRUE(by_id.emplace(e.id, e).second) << "twice: " << std::hex << e.id;
  // An ASSERT here returns from this helper alone; the calling test goes on with its next step.
  ASSERT_EQ(by_id.size(), expected.size());
  for (const auto& want : expected) {
    ASSERT_EQ(by_id.count(want.id), 1u) << std::hex << want.id;
    const auto& got = by_id[want.id];
    EXPECT_EQ(got.result, want.result) << std::hex << want.id;
    if (want.result != 0) continue;
    if (want.text) EXPECT_EQ(text_of(got), want.text) << std::hex << want.id;
    else EXPECT_EQ(got.data.get_number(), want.number) << std::hex << want.id;
  }
}

// The empty last argument makes the object find its own channel index. The spool kind expected as
// 2 is the device's 4, the one kind for which a spool size is read.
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
  // The same properties on the other row give a different status and no JCL value, which shows
  // that the given index was used and not the profile's "5".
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
    // The null argument leaves the index to the constructor, and asked_type then tells which
    // channel type it asked for. LocalTalk is the odd case in the table: its type is NONE and its
    // index is still "4".
    CPmdKCMISimpleChannel channel(dev(), "1", "10", c.cls, nullptr, "12", "312", "28000000");
    EXPECT_EQ(kcmi_->asked_type(), c.type) << std::hex << c.cls;
    EXPECT_STREQ(channel.get_channel_index(), c.index);
    EXPECT_EQ(channel.get_class_id(), c.cls);
  }
  // NetWare has no single channel type here, so the index stays empty, and get_channel_index
  // returns an empty text rather than null.
  CPmdKCMISimpleChannel given(dev(), "1", "10", IPmd::CLASS_CHANNEL_NETWARE, nullptr, "12", "312", "28000000");
  EXPECT_STREQ(given.get_channel_index(), "");

  // Parallel row 1: default language index 0 (-2), JCL index 3 (-9999);
  // row 2: PostScript and the JCL index.
  Object parallel = make<CPmdKCMISimpleChannel>(dev(), "1", "10", IPmd::CLASS_CHANNEL_PARALLEL, "", "12", "312",
                                                "28000000");
  // Errors are reported per property: two of the four reads fail, and the status and the buffer
  // size still arrive in the same request.
  expect_reads(parallel.get(), {{CH::CHANNEL_STATUS, 0, 1},
                                {CH::DEFAULT_PDL, NPmdResult::BAD_ARGUMENT, 0},
                                {CH::JCL, NPmdResult::NOT_BOUND, 0},
                                {CH::BUFFER_SIZE, 0, 256}});
  // The last argument is the number under which the serial status is written as well: the
  // ChannelKinds write test expects 3858.10.27000000.
  Object serial = make<CPmdKCMISimpleChannel>(dev(), "1", "10", IPmd::CLASS_CHANNEL_SERIAL, "", "18", "318",
                                              "27000000");
  expect_reads(serial.get(), {{CH::CHANNEL_STATUS, 0, 0},
                              {CH::DEFAULT_PDL, 0, 6},
                              {CH::JCL, 0, 1},
                              {CH::BUFFER_SIZE, 0, 64}});
}

// One object stands for two channels, so this test checks which of them each property is taken
// from, first with both channels present and then with the PServer alone.
TEST_F(KCMIChannelRead, NetWareChannel) {
  namespace NW = NPmdChannelNetWareProperty;
  // PServer "6", RPrinter "7"; the device runs the RPrinter mode, so the
  // default language is that channel's; JCL is the larger index (0 and 8).
  Object netware = make<CPmdChannelNetWareKCMI>(dev(), "1", "10");
  expect_reads(netware.get(), {{CH::CHANNEL_STATUS, 0, 1},  // only the second switch is on
                               {CH::DEFAULT_PDL, 0, 48},
                               {CH::JCL, 0, 1},
                               {CH::BUFFER_SIZE, 0, 128},
                               {NW::SAP_UNIT_NAME, 0, 0, "KCMI-SAP"},
                               {NW::SERVICE_MODE, 0, 2},
                               {NW::MASTER_FILE_SERVER_NAME, 0, 0, "FS-MAIN"},
                               {NW::NDS_TREE_NAME, 0, 0, "CORP-TREE"},
                               {NW::NDS_CONTEXT_NAME, 0, 0, "OU=Print"},
                               {NW::PRINTER_MODE, 0, 2},
                               {NW::PSERVER_PASSWORD, 0, 0, "ps-Secret-77"},
                               {NW::PSERVER_NOTIFY_LOCALE, NPmdResult::REFUSED, 0},  // 2
                               {NW::PSERVER_POLL_INTERVAL, 0, 15},
                               {NW::RPRINTER_PASSWORD, 0, 0, "rp-Secret-88"},
                               {NW::RELATED_PSERVER_NAME, 0, 0, "PS-ONE"},
                               {NW::RPRINTER_JOB_TIMEOUT, 0, 45}});

  // A model without an RPrinter channel: always the PServer mode.
  static constexpr CPmdChannelProfile::CCannelTypeIndex kPServerOnly[] = {
      {ECode::NETWARE_PSERVER, "6"}, {ECode::LPD_SERVER, "5"}, {ECode::END, nullptr}};
  // The table is swapped before the second object is made, so that object sees a profile with no
  // RPrinter entry. The END entry closes the table.
  kcmi_->use_channels(kPServerOnly);
  Object pserver = make<CPmdChannelNetWareKCMI>(dev(), "1", "10");
  // The same device data now gives language 6 instead of 48 and JCL 0 instead of 1, because the
  // PServer channel is the source. The three RPrinter properties are refused as not supported, not
  // as unbound.
  expect_reads(pserver.get(), {{NW::PRINTER_MODE, 0, 1},
                               {CH::DEFAULT_PDL, 0, 6},
                               {CH::JCL, 0, 0},
                               {NW::RPRINTER_PASSWORD, NPmdResult::PROPERTY_NOT_SUPPORTED, 0},
                               {NW::RELATED_PSERVER_NAME, NPmdResult::PROPERTY_NOT_SUPPORTED, 0},
                               {NW::RPRINTER_JOB_TIMEOUT, NPmdResult::PROPERTY_NOT_SUPPORTED, 0}});
}

TEST_F(KCMIChannelRead, ChannelKinds) {
  namespace AT = NPmdChannelAppleTalkProperty;
  namespace PA = NPmdChannelParallelProperty;
  namespace SE = NPmdChannelSerialProperty;
  namespace SM = NPmdChannelSMBProperty;
  // The empty index is looked up as for LPD; EtherTalk then answers the common channel properties
  // and its own names in one request.
  Object ethertalk = make<CPmdKCMIChannelEtherTalk>(dev(), "1", "10", "");
  expect_reads(ethertalk.get(), {{CH::CHANNEL_STATUS, 0, 1},
                                 {CH::BUFFER_SIZE, 0, 160},
                                 {AT::PRINTER_NAME, 0, 0, "Front Desk"},
                                 {AT::PRINTER_TYPE, 0, 0, "LaserWriter"},
                                 {AT::ZONE, 0, 0, "Zone A"}});
  EXPECT_EQ(ethertalk->get_class_id(), IPmd::CLASS_CHANNEL_ETHERTALK);
  // LocalTalk takes no index argument, and the names expected from it differ from EtherTalk's, so
  // a mix-up of the two channels would show.
  Object localtalk = make<CPmdKCMIChannelLocalTalk>(dev(), "1", "10");
  expect_reads(localtalk.get(), {{CH::CHANNEL_STATUS, 0, 0},
                                 {AT::PRINTER_NAME, 0, 0, "LT Desk"},
                                 {AT::PRINTER_TYPE, 0, 0, "LT Type"}});
  // IPP reads the device's spool kind 3 as 1; its default language comes
  // from the channel row the constructor names.
  Object ipp = make<CPmdKCMIChannelIPP>(dev(), "1", "10", "12");
  expect_reads(ipp.get(), {{NPmdChannelIPPProperty::SPOOL_KIND, 0, 1}, {CH::DEFAULT_PDL, 0, 6}, {CH::BUFFER_SIZE, 0, 224}});
  Object serial = make<CPmdKCMIChannelSerial>(dev(), "1", "10");
  // The device's 1 means off for flow control, although 1 is the "on" value of the channel
  // switches elsewhere in these tests. The write test checks the opposite direction.
  expect_reads(serial.get(), {{SE::INPUT_SPEED, 0, 9600},
                              {SE::INPUT_TIMEOUT, 0, 60},
                              {SE::PARITY, 0, 1},
                              {SE::DATA_BITS, 0, 8},
                              {SE::FLOW_CONTROL, 0, 0},  // 1 is off here
                              {SE::STOP_BITS, 0, 1},
                              {SE::DTR, 0, 2},
                              {SE::PROTOCOL, 0, 3}});
  // Input prime is not offered (entry 2): learned from the first read, not
  // asked again.
  Object parallel = make<CPmdKCMIChannelParallel>(dev(), "1", "10");
  const std::vector<Expect> parallel_reads = {{PA::INPUT_TIMEOUT, 0, 30},
                                              {PA::INPUT_PRIME, NPmdResult::PROPERTY_NOT_SUPPORTED, 0},
                                              {PA::HANDSHAKE, 0, 3},
                                              {PA::PROTOCOL, 0, 4},
                                              {PA::BIDIRECTIONAL, 0, 1}};
  expect_reads(parallel.get(), parallel_reads);
  // The second read must give the same answers as the first, now that the object knows input prime
  // is not offered.
  expect_reads(parallel.get(), parallel_reads);
  // What the reads learned holds for writes as well: the value is refused as not supported.
  EXPECT_EQ(write(parallel.get(), Values().number(PA::INPUT_PRIME, 1)), NPmdResult::PROPERTY_NOT_SUPPORTED);
  // SMB: the status is its Printer MIB row's; transport 2 is the first
  // switch alone.
  Object smb = make<CPmdKCMIChannelSMB>(dev(), "1", "10", "");
  // The first switch counts 2 and the second 1 in the transport value, so 2 is the first switch
  // alone. The spool kind reads 0 here, and the spool size is 0 with it.
  expect_reads(smb.get(), {{CH::CHANNEL_STATUS, 0, 1},
                           {CH::DEFAULT_PDL, 0, 6},
                           {CH::BUFFER_SIZE, 0, 192},
                           {SM::TRANSPORT, 0, 2},
                           {SM::SPOOL_KIND, 0, 0},
                           {SM::SPOOL_SIZE, 0, 0},
                           {SM::NAME, 0, 0, "KCMISMB"},
                           {SM::GROUP_NAME, 0, 0, "WORKGROUP"},
                           {SM::MAX_CONNECTION, 0, 5}});
}

TEST_F(KCMIChannelRead, TrayDescriptionsInTheDevicesCharacterSet) {
  Object input = make<CPmdKCMIInputTray>(dev(), "1.1", NPmdInputTrayProperty::EType{});
  // An escape with a small u takes exactly four hex digits, so the final 1 is an ordinary digit
  // after the third character, not part of its code.
  expect_reads(input.get(), {{NPmdInputTrayProperty::DESCRIPTION, 0, 0, "\u30c8\u30ec\u30a41"}});
  Object output = make<CPmdKCMIOutputTray>(dev(), "1.1", NPmdOutputTrayProperty::EType{});
  expect_reads(output.get(), {{NPmdOutputTrayProperty::DESCRIPTION, 0, 0, "\u6392\u7d19"}});
  // Row 1.9 has no description on the device; the property is then reported as not supported
  // instead of as an empty text.
  Object missing = make<CPmdKCMIInputTray>(dev(), "1.9", NPmdInputTrayProperty::EType{});
  expect_reads(missing.get(), {{NPmdInputTrayProperty::DESCRIPTION, NPmdResult::PROPERTY_NOT_SUPPORTED, 0}});
}

// The printer's interpreters (rows 1.1 PostScript, 1.2 PCL XL, 1.3 PLW).
Own<IPmcPtrList<IPmdObject>> interpreters(CPmdDevice* device, std::initializer_list<const char*> rows) {
  Own<IPmcPtrList<IPmdObject>> list(pmd_create_object_list());
  for (const char* row : rows) {
    IPmdObject* o = new CPmdIETFInterpreter(device, row);
    list->add_tail(o);
  }
  return list;
}

// The interpreter list decides which areas exist. With PostScript alone the font, art, form and
// PLW areas are not supported; with no interpreters at all the five areas come back as NOT_BOUND.
// Capacity, rest and page buffer do not depend on the list. The largest PLW case would be (2^31 -
// 1) * 4 KiB, about 8.6 billion, so the expected value is capped at 4294967295.
TEST_F(KCMIChannelRead, RAMStorageAreasByInterpreterLanguages) {
  namespace ST = NPmdStorageProperty;
  constexpr long kNo = NPmdResult::PROPERTY_NOT_SUPPORTED;
  struct Case {
    std::initializer_list<const char*> rows;
    long font, art, form, postscript, plw;  // sizes, or -1005 / -9999
  } cases[] = {
      // PLW: 2^31-1 units of 4096 bytes is beyond the 32-bit value.
      {{"1.1", "1.2", "1.3"}, 10, 12, 4, 400, 4294967295L},
      {{"1.1"}, kNo, kNo, kNo, 400, kNo},
      {{}, NPmdResult::NOT_BOUND, NPmdResult::NOT_BOUND, NPmdResult::NOT_BOUND, NPmdResult::NOT_BOUND,
       NPmdResult::NOT_BOUND},
  };
  for (const auto& c : cases) {
    auto list = interpreters(dev(), c.rows);
    Object ram = make<CPmdKCMIStorageRAM>(dev(), "10", list.get());
    // The table keeps sizes and error codes in one number: a negative entry becomes the expected
    // result, and another one becomes the expected value with result 0.
    auto area = [](unsigned long id, long v) {
      return v < 0 ? Expect{id, v, 0} : Expect{id, 0, v};
    };
    // Size 100, used 120, unit 1024: no rest.
    expect_reads(ram.get(), {{ST::CAPACITY, 0, 100},
                             {ST::REST, 0, 0},
                             {ST::PAGE_BUFFER_AREA_SIZE, 0, 1024},
                             area(ST::FONT_CACHE_AREA_SIZE, c.font),
                             area(ST::ART_USER_AREA_SIZE, c.art),
                             area(ST::FORM_LOGO_AREA_SIZE, c.form),
                             area(ST::POSTSCRIPT_AREA_SIZE, c.postscript),
                             area(ST::PLW_AREA_SIZE, c.plw)});
    // Starts as null so that the check below can tell that a refused call leaves the pointer
    // alone.
    IPmcPtrList<IPmd::CSupportedProperty>* supported = nullptr;
    EXPECT_EQ(ram->create_supported_property_list(&supported), NPmdResult::NOT_SUPPORTED);
    EXPECT_EQ(supported, nullptr);
  }
}

// Writes against the scripted peer.
class KCMIChannelWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    // The peer must run before the device is made, because the device needs its port.
    agent_ = std::make_unique<fd::test::SnmpAgent>("127.0.0.141", 1, std::string(KCMI_TEST_DATA) + "/kcmi_peer.data");
    device_ = make_device("127.0.0.141", agent_->port(), &kcmi_);
    ASSERT_TRUE(device_);
    CPmdSNMPSetting& s = dev()->get_snmp_setting();
    // Reads and writes use the same community, so one peer configuration answers both.
    ASSERT_EQ(s.set_read_community("private"), 0);
    ASSERT_EQ(s.set_write_community("private"), 0);
    s.set_timeout(1000);
    // Without retries a slow answer cannot put the same SET into the log twice, which would break
    // the line-by-line comparison.
    s.set_retry_times(0);
    dev()->set_clock(&clock_);
  }
  CPmdDevice* dev() const { return as_device(device_.get()); }
  Lines sets() const { return agent_->typed_sets(); }
  // The log grows over the whole test, so a case looks only at the lines added after its own
  // start. The min keeps the range valid if BEFORE is beyond the end.
  Lines since(std::size_t before) const {
    const Lines all = sets();
    return Lines(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  }

  // Values: numbers, or texts after "t:".
  struct WriteCase {
    // A list of pairs rather than a map: the values are handed to the write in the order in which
    // the case names them.
    std::vector<std::pair<unsigned long, std::string>> values;
    long result;
    // Left empty, it means that the peer must receive nothing at all, not even the lock.
    Lines sent;  // the variables
    Sent how = RESTART;
  };
  // Writes each case to OBJECT and compares what the peer received.
  void expect_writes(const IPmdObject* object, std::vector<WriteCase>& cases) {
    for (auto& c : cases) {
      // Taken before the write, so that lines from earlier cases and from the test's own steps do
      // not count.
      const std::size_t before = sets().size();
      std::map<unsigned long, long> results;
      Values v;
      for (const auto& [id, value] : c.values) {
        // Calling rfind with position 0 tests for the prefix alone; a "t:" further inside a value
        // is left as it is.
        if (value.rfind("t:", 0) == 0) v.text(id, value.substr(2));
        else v.number(id, std::stol(value));
      }
      EXPECT_EQ(write(object, v, &results), c.result) << ::testing::PrintToString(c.sent);
      const Lines got = since(before);
      if (c.sent.empty()) EXPECT_TRUE(got.empty()) << ::testing::PrintToString(got);
      else EXPECT_EQ(got, locked(c.sent, c.how));
      // The per-property results must be 0 wherever the write reports them, also in a refused
      // case, where the error is expected in the overall result.
      for (const auto& [id, r] : results) EXPECT_EQ(r, 0) << std::hex << id;
    }
  }

  std::unique_ptr<fd::test::SnmpAgent> agent_;
  // Declared before device_, which holds a pointer to it: members are destroyed in reverse order,
  // so the clock outlives the device.
  CPmdManualClock clock_;
  Device device_;
  TestKCMIDevice* kcmi_ = nullptr;
};

TEST_F(KCMIChannelWrite, LPDChannel) {
  // The row "5" found through the profile shows in the expected lines: 1111.1.5 for the language
  // and 1110.1.5 for JCL.
  Object lpd = make<CPmdChannelLPDKCMI>(dev(), "1", "10", "");
  std::vector<WriteCase> cases;
  cases.push_back({{{CH::CHANNEL_STATUS, "1"}}, 0, {"3858.10.14150300 integer 1"}});
  cases.push_back({{{CH::BUFFER_SIZE, "100"}}, 0, {"3858.10.322 integer 3"}});
  // 1000 is sent as 3, and LPDSpoolSizeByKind reads 3 as 768, so the size goes down to whole units
  // of 256: 1000 / 256 is 3.9.
  cases.push_back({{{LP::SPOOL_SIZE, "1000"}}, 0, {"3858.10.315 integer 3"}});
  // Language and JCL are sent plain, without lock or restart. The public values are translated on
  // the way: language 6 goes out as 2 and 48 as 7, JCL on as 8 and off as 0.
  cases.push_back({{{CH::DEFAULT_PDL, "6"}}, 0, {"1111.1.5 integer 2"}, PLAIN});
  cases.push_back({{{CH::JCL, "1"}}, 0, {"1110.1.5 integer 8"}, PLAIN});
  cases.push_back({{{CH::JCL, "0"}}, 0, {"1110.1.5 integer 0"}, PLAIN});
  // 77 has no device value, so the write fails before anything is sent.
  cases.push_back({{{CH::DEFAULT_PDL, "77"}}, NPmdResult::BAD_ARGUMENT, {}});
  // Transport: bit 0 is the switch, bits 1 and 2 are refused.
  for (auto [value, sent] : {std::pair{0L, 2L}, std::pair{1L, 1L}, std::pair{8L, 2L}})
    cases.push_back({{{LP::TRANSPORT, std::to_string(value)}}, 0, {"3858.10.14150300 integer " + std::to_string(sent)}});
  // 2, 4 and 6 each hold bit 1 or bit 2. The 8 above holds neither of them, nor bit 0, so it went
  // through as off and was sent as 2.
  for (long refused : {2L, 4L, 6L}) cases.push_back({{{LP::TRANSPORT, std::to_string(refused)}}, -2, {}});
  // Spool kinds 0, 1, 2 are the device's 1, 3, 4.
  for (auto [kind, sent] : {std::pair{0L, 1L}, std::pair{1L, 3L}, std::pair{2L, 4L}})
    cases.push_back({{{LP::SPOOL_KIND, std::to_string(kind)}}, 0, {"3858.10.14150331 integer " + std::to_string(sent)}});
  // There are three spool kinds, 0 to 2; the next number is refused with nothing sent.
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
    // Changes the peer while the object lives, so the following read must fetch the kind again for
    // the size to follow it. The area holds 3 units throughout, which read as 768 for kind 4 and
    // as 0 for kinds 1 and 3; kind 2 has no public value and gives -1.
    agent_->put("2620.1.10.15|2|3\n5310.10.14150331|2|" + std::to_string(kind) + "\n");
    expect_reads(lpd.get(), {{LP::SPOOL_SIZE, result, size}});
  }
}

TEST_F(KCMIChannelWrite, NetWareChannel) {
  namespace NW = NPmdChannelNetWareProperty;
  // The peer has the second NetWare switch and runs the PServer mode ("6").
  Object netware = make<CPmdChannelNetWareKCMI>(dev(), "1", "10");
  // The first case shows what the second switch means: one status value becomes two variables, one
  // for each switch.
  std::vector<WriteCase> cases;
  cases.push_back({{{CH::CHANNEL_STATUS, "1"}}, 0, {"3858.10.19170000 integer 1", "3858.10.191700001 integer 1"}});
  // The language goes to row 6, the PServer's, because that mode is running; the RPrinter's row 7
  // is left alone.
  cases.push_back({{{CH::DEFAULT_PDL, "48"}}, 0, {"1111.1.6 integer 7"}, PLAIN});
  cases.push_back({{{CH::JCL, "1"}}, 0, {"1110.1.6 integer 8"}, PLAIN});
  cases.push_back({{{CH::BUFFER_SIZE, "100"}}, 0, {"3858.10.313 integer 3"}});
  // The mode is held as a pair of switches, where 1 is on and 2 is off. Mode 2 turns the first off
  // and the second on, and mode 1 the reverse, so the two are sent together.
  cases.push_back({{{NW::SERVICE_MODE, "2"}}, 0, {"3858.10.19150700 integer 2", "3858.10.19150800 integer 1"}});
  cases.push_back({{{NW::SERVICE_MODE, "1"}}, 0, {"3858.10.19150700 integer 1", "3858.10.19150800 integer 2"}});
  cases.push_back({{{NW::PRINTER_MODE, "2"}}, 0, {"3858.10.19150300 integer 2", "3858.10.19150900 integer 1"}});
  // Texts go out under 3860 as strings, numbers under 3858 as integers.
  cases.push_back({{{NW::NDS_TREE_NAME, "t:CORP-TREE"}}, 0, {"3860.10.19150801 string CORP-TREE"}});
  cases.push_back({{{NW::PSERVER_NOTIFY_LOCALE, "1"}}, 0, {"3858.10.1915030700 integer 1"}});
  cases.push_back({{{NW::RPRINTER_JOB_TIMEOUT, "90"}}, 0, {"3858.10.19150940 integer 90"}});
  for (const char* refused : {"3", "0"}) cases.push_back({{{NW::SERVICE_MODE, refused}}, -2, {}});
  cases.push_back({{{NW::PRINTER_MODE, "3"}}, -2, {}});
  // The read test refuses the same value when the device holds it, so 2 is outside the range in
  // both directions.
  cases.push_back({{{NW::PSERVER_NOTIFY_LOCALE, "2"}}, -2, {}});
  expect_writes(netware.get(), cases);

  // No printer mode runs: the languages cannot be written.
  agent_->put("5310.10.19150300|2|2\n5310.10.19150900|2|2\n");
  std::vector<WriteCase> idle;
  // Which row to write depends on the running mode. With both mode switches off there is no row to
  // choose, so even valid values are refused and nothing is sent.
  idle.push_back({{{CH::DEFAULT_PDL, "6"}}, -2, {}});
  idle.push_back({{{CH::JCL, "0"}}, -2, {}});
  expect_writes(netware.get(), idle);

  // Without an RPrinter channel the PServer mode is written as nothing.
  static constexpr CPmdChannelProfile::CCannelTypeIndex kPServerOnly[] = {{ECode::NETWARE_PSERVER, "6"},
                                                                         {ECode::END, nullptr}};
  kcmi_->use_channels(kPServerOnly);
  Object pserver = make<CPmdChannelNetWareKCMI>(dev(), "1", "10");
  std::map<unsigned long, long> results;
  // Counted once for the three writes below, so the final comparison also proves that the two
  // refused ones sent nothing.
  const std::size_t before = sets().size();
  // PServer is the one mode this model has, so asking for it succeeds without a variable of its
  // own. The poll interval in the same write is still sent.
  EXPECT_EQ(write(pserver.get(), Values().number(NW::PRINTER_MODE, 1).number(NW::PSERVER_POLL_INTERVAL, 20), &results),
            0);
  EXPECT_EQ(results[NW::PRINTER_MODE], 0);
  EXPECT_EQ(write(pserver.get(), Values().number(NW::PRINTER_MODE, 2)), -2);
  EXPECT_EQ(write(pserver.get(), Values().text(NW::RPRINTER_PASSWORD, "x")), NPmdResult::PROPERTY_NOT_SUPPORTED);
  // One variable inside the lock: ten lines in all, and none for the printer mode.
  EXPECT_EQ(since(before), locked({"3858.10.1915030400 integer 20"}));
}

// Shows for each kind of channel how its values are turned into device values and whether the
// write ends in a restart. The status and buffer cases expect one; the plain port settings are
// locked but end without it.
TEST_F(KCMIChannelWrite, ChannelKinds) {
  namespace AT = NPmdChannelAppleTalkProperty;
  namespace PA = NPmdChannelParallelProperty;
  namespace SE = NPmdChannelSerialProperty;
  Object serial = make<CPmdKCMIChannelSerial>(dev(), "1", "10");
  std::vector<WriteCase> serial_cases;
  // Flow control holds 2 for on.
  serial_cases.push_back({{{SE::FLOW_CONTROL, "1"}}, 0, {"3858.10.27111300 integer 2"}, NO_RESTART});
  // Off is sent as 1 and on as 2, the reverse of the channel switches, where 1 is on. A shared
  // switch conversion would get this wrong.
  serial_cases.push_back({{{SE::FLOW_CONTROL, "0"}}, 0, {"3858.10.27111300 integer 1"}, NO_RESTART});
  serial_cases.push_back({{{SE::INPUT_SPEED, "19200"}}, 0, {"3858.10.1951030001 integer 19200"}, NO_RESTART});
  serial_cases.push_back({{{CH::CHANNEL_STATUS, "1"}}, 0, {"3858.10.27000000 integer 1"}});
  expect_writes(serial.get(), serial_cases);

  // The peer offers input prime.
  Object parallel = make<CPmdKCMIChannelParallel>(dev(), "1", "10");
  std::vector<WriteCase> parallel_cases;
  parallel_cases.push_back({{{PA::INPUT_PRIME, "1"}}, 0, {"3858.10.28111600 integer 1"}, NO_RESTART});
  // Bidirectional follows the usual switch values, so off is sent as 2.
  parallel_cases.push_back({{{PA::BIDIRECTIONAL, "0"}}, 0, {"3858.10.28110400 integer 2"}, NO_RESTART});
  parallel_cases.push_back({{{CH::BUFFER_SIZE, "100"}}, 0, {"3858.10.312 integer 3"}});
  // The handshake can be read, as the read test shows, but not written; the error is READ_ONLY and
  // not "not supported".
  parallel_cases.push_back({{{PA::HANDSHAKE, "1"}}, NPmdResult::READ_ONLY, {}});
  expect_writes(parallel.get(), parallel_cases);

  Object ipp = make<CPmdKCMIChannelIPP>(dev(), "1", "10", "12");
  std::vector<WriteCase> ipp_cases;
  ipp_cases.push_back({{{NPmdChannelIPPProperty::SPOOL_KIND, "1"}}, 0, {"3858.10.14150231 integer 3"}});
  // LPD and SMB accept kind 2 and send 4 for it. IPP has no such kind, so the shared numbering
  // must not be taken over blindly.
  ipp_cases.push_back({{{NPmdChannelIPPProperty::SPOOL_KIND, "2"}}, -2, {}});
  expect_writes(ipp.get(), ipp_cases);

  // The zone asks for the restart; the names alone do not.
  Object ethertalk = make<CPmdKCMIChannelEtherTalk>(dev(), "1", "10", "");
  std::vector<WriteCase> ethertalk_cases;
  // The name alone is locked but needs no restart; in the next case the zone raises the whole
  // write, name included, to one with a restart.
  ethertalk_cases.push_back({{{AT::PRINTER_NAME, "t:Desk"}}, 0, {"3860.10.1815031100 string Desk"}, NO_RESTART});
  ethertalk_cases.push_back({{{AT::ZONE, "t:Zone B"}, {AT::PRINTER_NAME, "t:Desk"}},
                             0,
                             {"3860.10.1815031300 string Zone B", "3860.10.1815031100 string Desk"}});
  expect_writes(ethertalk.get(), ethertalk_cases);

  Object localtalk = make<CPmdKCMIChannelLocalTalk>(dev(), "1", "10");
  std::vector<WriteCase> localtalk_cases;
  // LocalTalk names have their own variables and, like EtherTalk's, end without a restart.
  localtalk_cases.push_back({{{AT::PRINTER_TYPE, "t:LW"}}, 0, {"3860.10.18150312 string LW"}, NO_RESTART});
  expect_writes(localtalk.get(), localtalk_cases);
}

// The SMB status and transport: alone the status writes both switches;
// beside a transport it must agree and writes nothing itself.
TEST_F(KCMIChannelWrite, SMBStatusAndTransport) {
  namespace SM = NPmdChannelSMBProperty;
  Object smb = make<CPmdKCMIChannelSMB>(dev(), "1", "10", "");
  std::vector<WriteCase> cases;
  cases.push_back({{{CH::CHANNEL_STATUS, "1"}}, 0, {"3858.10.25150111 integer 1", "3858.10.25150112 integer 1"}});
  cases.push_back({{{CH::CHANNEL_STATUS, "0"}}, 0, {"3858.10.25150111 integer 2", "3858.10.25150112 integer 2"}});
  // Status on agrees with transport 2, so only the transport decides the switches: first on,
  // second off. Had the status been written too, both switches would have come out on.
  cases.push_back({{{CH::CHANNEL_STATUS, "1"}, {SM::TRANSPORT, "2"}},
                   0,
                   {"3858.10.25150111 integer 1", "3858.10.25150112 integer 2"}});
  cases.push_back({{{SM::TRANSPORT, "1"}}, 0, {"3858.10.25150111 integer 2", "3858.10.25150112 integer 1"}});
  // Off beside a transport that turns a switch on, and on beside a transport of 0, contradict each
  // other. Neither value is given preference; the write is refused whole.
  cases.push_back({{{CH::CHANNEL_STATUS, "0"}, {SM::TRANSPORT, "1"}}, -2, {}});
  cases.push_back({{{CH::CHANNEL_STATUS, "1"}, {SM::TRANSPORT, "0"}}, -2, {}});
  cases.push_back({{{SM::SPOOL_KIND, "2"}}, 0, {"3858.10.25170331 integer 4"}});
  cases.push_back({{{SM::SPOOL_KIND, "3"}}, -2, {}});
  cases.push_back({{{SM::SPOOL_SIZE, "1000"}}, 0, {"3858.10.316 integer 3"}});
  cases.push_back({{{SM::GROUP_NAME, "t:OFFICE"}}, 0, {"3860.10.25150102 string OFFICE"}});
  // JCL alone would go out plain. Beside the connection limit it is sent in the same locked write,
  // and it comes first.
  cases.push_back({{{CH::JCL, "1"}, {SM::MAX_CONNECTION, "4"}},
                   0,
                   {"1110.1.9 integer 8", "3858.10.25170304 integer 4"}});
  expect_writes(smb.get(), cases);
}

// The transport is 2 for the first switch plus 1 for the second, where the device's 1 is on: 1 and
// 1 give 3, 2 and 2 give 0. Device kinds 1, 3 and 4 read as 0, 1 and 2, and kind 2 gives -1
// without disturbing the transport read beside it.
TEST_F(KCMIChannelWrite, SMBReadsOfTransportAndSpoolKind) {
  namespace SM = NPmdChannelSMBProperty;
  Object smb = make<CPmdKCMIChannelSMB>(dev(), "1", "10", "");
  struct Case {
    long first, second, transport, kind, kind_result, kind_value;
  } cases[] = {
      {1, 1, 3, 1, 0, 0}, {1, 2, 2, 3, 0, 1}, {2, 1, 1, 4, 0, 2}, {2, 2, 0, 2, -1, 0},
  };
  for (const auto& c : cases) {
    // Both switches and the kind are replaced together, so no read sees a mixture of two cases.
    agent_->put("5310.10.25150111|2|" + std::to_string(c.first) + "\n5310.10.25150112|2|" + std::to_string(c.second) +
                "\n5310.10.25170331|2|" + std::to_string(c.kind) + "\n");
    expect_reads(smb.get(), {{SM::TRANSPORT, 0, c.transport}, {SM::SPOOL_KIND, c.kind_result, c.kind_value}});
  }
}

// Sizes are given in KiB and sent in the area's own units: 2048 * 1024 / 4096 = 512. With a unit
// of 1 byte, 3,000,000 KiB would be 3,072,000,000, above the 2,147,483,647 that a signed 32-bit
// INTEGER holds, so that case is refused instead of wrapping.
TEST_F(KCMIChannelWrite, RAMStorageAreaSizes) {
  namespace ST = NPmdStorageProperty;
  Own<IPmcPtrList<IPmdObject>> list(pmd_create_object_list());
  for (const char* row : {"1.1", "1.2", "1.3"}) list->add_tail(new CPmdIETFInterpreter(dev(), row));
  Object ram = make<CPmdKCMIStorageRAM>(dev(), "10", list.get());
  std::vector<WriteCase> cases;
  // value x 1024 / unit: 2048 KiB in units of 4096 bytes.
  cases.push_back({{{ST::POSTSCRIPT_AREA_SIZE, "2048"}}, 0, {"3858.10.311 integer 512"}});
  // Here the sent number equals the given one, which fits a unit of 1024 bytes.
  cases.push_back({{{ST::FONT_CACHE_AREA_SIZE, "64"}}, 0, {"3858.10.310 integer 64"}});
  // Unit 1: 3,000,000 KiB is more units than the INTEGER holds.
  cases.push_back({{{ST::PLW_AREA_SIZE, "3000000"}}, -2, {}});
  cases.push_back({{{ST::CAPACITY, "1"}}, NPmdResult::READ_ONLY, {}});
  expect_writes(ram.get(), cases);

  // An allocation unit of 0 fails the write before anything is queued.
  agent_->put("2620.1.7.11|2|0\n");
  // With a unit of 0 the division has no result, so the write must end with NOT_BOUND and leave
  // the log empty, the lock included.
  std::vector<WriteCase> zero;
  zero.push_back({{{ST::POSTSCRIPT_AREA_SIZE, "2048"}}, NPmdResult::NOT_BOUND, {}});
  expect_writes(ram.get(), zero);

  // Only PostScript: the PCL XL areas are not offered.
  Own<IPmcPtrList<IPmdObject>> postscript(pmd_create_object_list());
  // The same device offers fewer areas once the interpreter list is shorter, so the write is
  // refused by the list and not by the peer.
  postscript->add_tail(new CPmdIETFInterpreter(dev(), "1.1"));
  Object ps = make<CPmdKCMIStorageRAM>(dev(), "10", postscript.get());
  EXPECT_EQ(write(ps.get(), Values().number(ST::ART_USER_AREA_SIZE, 64)), NPmdResult::PROPERTY_NOT_SUPPORTED);
}

// The NetWare passwords travel only in the SET and the reply: no log line
// (at the most detailed level) nor any other file holds them.
TEST(KCMIChannelSecrets, NetWarePasswordsNeverLogged) {
  FD_TEST_IN_OWN_PROCESS();  // the log is opened once per process, in the folders set here
  namespace NW = NPmdChannelNetWareProperty;
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  fd::test::TempDir config, data;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  // The most detailed level is set in two ways, through the registry when a default key exists and
  // through the bound settings below, so that a line written at a low level would be caught.
  const std::string key = fd::log::default_settings_key();
  if (!key.empty()) {
    fd::registry::Key levels;
    ASSERT_TRUE(levels.create(HKEY_CURRENT_USER, key + "\\LogLevel"));
    ASSERT_TRUE(levels.set_string("All", "Trace"));
  }
  fd::log::Settings all;
  // Every level is opened for this log; with a higher threshold the test could pass simply because
  // the line was left out.
  all.levels = *fd::log::levels_from_text("Trace");
  fd::log::bind_settings("pmdbase.log", fd::log::fixed_settings(all));

  fd::test::SnmpAgent agent("127.0.0.142", 1, std::string(KCMI_TEST_DATA) + "/kcmi_peer.data");
  Device device = make_device("127.0.0.142", agent.port());
  ASSERT_TRUE(device);
  CPmdSNMPSetting& s = as_device(device.get())->get_snmp_setting();
  ASSERT_EQ(s.set_read_community("private"), 0);
  ASSERT_EQ(s.set_write_community("private"), 0);
  CPmdManualClock clock;
  as_device(device.get())->set_clock(&clock);
  Object netware = make<CPmdChannelNetWareKCMI>(as_device(device.get()), "1", "10");
  // Two different texts, so a leak can be traced to the property it came from.
  ASSERT_EQ(write(netware.get(), Values().text(NW::PSERVER_PASSWORD, "pw-Write-91").text(NW::RPRINTER_PASSWORD,
                                                                                         "pw-Other-92")),
            0);
  // The passwords come back in a reply as well, so the reading path is put through the same search
  // as the writing path.
  read(netware.get(), {NW::PSERVER_PASSWORD, NW::RPRINTER_PASSWORD});
  // Five lock lines, two passwords and four restart lines make 11. The count proves that the
  // passwords really travelled; without it, finding no trace of them would mean nothing.
  EXPECT_EQ(agent.typed_sets().size(), 11u) << "both passwords were written in one SET";

  std::string files;
  for (const std::string& folder : {config.path(), data.path()})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files += fd::test::read_text(entry.path().string());
  // The same holds for the log: a word known to be logged must be found first, or the search below
  // would pass on empty files.
  EXPECT_NE(files.find("bound"), std::string::npos) << "nothing was logged";
  for (const char* secret : {"pw-Write-91", "pw-Other-92"}) EXPECT_EQ(files.find(secret), std::string::npos) << secret;
}

}  // namespace
