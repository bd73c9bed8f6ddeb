// Reads of KCMI devices simulated by snmpsim from hand-written data files:
// device properties, capabilities, the controller's objects, faults and
// meters.
#include "CPmdKCMIObjects.h"
#include "kcmi_support.h"

#include <thread>

namespace {

using namespace kcmitest;
namespace DP = NPmdDeviceProperty;

// Fixture of the read tests: two simulated devices shared by the whole suite, while each test
// makes its own device objects against them. The agents' request counters therefore run on from
// test to test, so tests compare counts before and after a step and never absolute values.
class KCMIRead : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Without snmpsimd it returns with both pointers
  // still null, which SetUp takes as the sign to skip.
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    mfp_ = new SimDevice("127.0.0.137", "kcmi_mfp");
    plain_ = new SimDevice("127.0.0.138", "kcmi_plain");
  }
  // Deleting null does nothing, so this also holds when the simulators were never started.
  static void TearDownTestSuite() {
    delete mfp_;
    delete plain_;
    mfp_ = plain_ = nullptr;
  }
  void SetUp() override {
    // Both pointers are set together, so testing one is enough. A skip or a fatal failure in SetUp
    // keeps the test body from running, so the bodies can use mfp_ and plain_ unchecked.
    if (mfp_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(mfp_->up() && plain_->up());
  }
  // The returned Device owns the object; RAW is only a second, typed pointer to it and must not be
  // used after the Device is gone. The result is null when the factory fails, hence the
  // ASSERT_TRUE in each test.
  static Device mfp(TestKCMIDevice** raw = nullptr) { return make_device("127.0.0.137", mfp_->port(), raw); }
  static Device plain(TestKCMIDevice** raw = nullptr) { return make_device("127.0.0.138", plain_->port(), raw); }

  static SimDevice* mfp_;
  static SimDevice* plain_;
};
SimDevice* KCMIRead::mfp_ = nullptr;
SimDevice* KCMIRead::plain_ = nullptr;

TEST_F(KCMIRead, DeviceProperties) {
  // A row with a text compares the text. A row without one compares the number, but only if the
  // expected result is 0; for an expected error the result code alone counts.
  struct Case {
    bool mfp;
    unsigned long id;
    long result;
    const char* text;
    long number;
  } cases[] = {
      {true, DP::PRODUCT_NAME, 0, "KCMI MFP 4500ci", 0},
      {true, DP::DESCRIPTION, 0, "Front office", 0},
      {true, DP::PRODUCT_CODE, 0, "AB12CD34", 0},
      {true, DP::SERIAL_NUMBER, 0, "123456", 0},
      {true, DP::POWER_SAVE_TIME, 0, nullptr, 5},  // 300 seconds (units 5)
      {false, DP::PRODUCT_CODE, NPmdResult::PROPERTY_NOT_SUPPORTED, nullptr, 0},  // 9 characters
      {false, DP::SERIAL_NUMBER, 0, "LS2035DN9", 0},
      {false, DP::POWER_SAVE_TIME, NPmdResult::PROPERTY_NOT_SUPPORTED, nullptr, 0},  // units 7
      {false, DP::DESCRIPTION, NPmdResult::PROPERTY_NOT_SUPPORTED, nullptr, 0},
  };
  Device m = mfp(), p = plain();
  ASSERT_TRUE(m && p);
  for (const auto& c : cases) {
    long rc = 0;
    auto r = read(c.mfp ? m.get() : p.get(), {c.id}, &rc);
    ASSERT_EQ(rc, 0);
    // This must come before r[c.id]: the map would insert a default entry for a missing id, and
    // its result of 0 would look like a successful read.
    ASSERT_EQ(r.count(c.id), 1u) << std::hex << c.id;
    EXPECT_EQ(r[c.id].result, c.result) << std::hex << c.id << (c.mfp ? " mfp" : " plain");
    if (c.text) {
      EXPECT_EQ(r[c.id].text, c.text);
    } else if (c.result == 0) {
      EXPECT_EQ(r[c.id].number, c.number);
    }
  }
  // Product code and serial number share one variable in one request.
  const int before = mfp_->agent().gets();
  // Both ids go into one property list, and the agent's counter may rise by exactly 1 for the two
  // answers.
  auto both = read(m.get(), {DP::PRODUCT_CODE, DP::SERIAL_NUMBER});
  EXPECT_EQ(both[DP::PRODUCT_CODE].text, "AB12CD34");
  EXPECT_EQ(both[DP::SERIAL_NUMBER].text, "123456");
  EXPECT_EQ(mfp_->agent().gets() - before, 1);
}

TEST_F(KCMIRead, Capabilities) {
  TestKCMIDevice *m = nullptr, *p = nullptr;
  Device md = mfp(&m), pd = plain(&p);
  ASSERT_TRUE(m && p);
  // Each row holds a member function to ask and the answer expected from either device; has_hdd,
  // for example, must be true on the MFP and false on the plain device.
  struct Ask {
    long (TestKCMIDevice::*query)(bool*) const;
    bool mfp, plain;
  } asks[] = {
      {&TestKCMIDevice::has_hdd, true, false},
      {&TestKCMIDevice::has_postscript, true, false},
      {&TestKCMIDevice::has_scanner, true, false},
      {&TestKCMIDevice::has_writable_hrSystemDate, false, true},
      {&TestKCMIDevice::has_dhcp_with_auto_ip, true, false},
      {&TestKCMIDevice::has_dhcp, true, true},
      {&TestKCMIDevice::has_hrSystemDate, true, true},
  };
  for (const auto& a : asks) {
    // The flag starts as the opposite of the expected answer, so a query that returns 0 without
    // setting it fails the next check. For has_hdd on the MFP it starts false and must become
    // true.
    bool on = !a.mfp;
    EXPECT_EQ((m->*a.query)(&on), 0);
    EXPECT_EQ(on, a.mfp);
    on = !a.plain;
    EXPECT_EQ((p->*a.query)(&on), 0);
    EXPECT_EQ(on, a.plain);
  }
  // Cached answers are not asked again; the protocol question is.
  const int gets = mfp_->agent().gets(), walks = mfp_->agent().walk_steps();
  // Only the return codes matter in this loop, as the values were checked above. Reads and walk
  // steps are both counted, so an answer fetched again by either way would show.
  bool on = false;
  for (auto q : {&TestKCMIDevice::has_hdd, &TestKCMIDevice::has_postscript,
                 &TestKCMIDevice::has_writable_hrSystemDate, &TestKCMIDevice::has_dhcp_with_auto_ip})
    EXPECT_EQ((m->*q)(&on), 0);
  EXPECT_EQ(mfp_->agent().gets(), gets);
  EXPECT_EQ(mfp_->agent().walk_steps(), walks);
  EXPECT_EQ(m->is_supported_protocol("14156100", &on), 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(m->is_supported_protocol("14150400", &on), 0);
  EXPECT_FALSE(on);
  // Two protocol questions at one request each: the counter stands 2 above the value taken before
  // the cached queries, which added nothing.
  EXPECT_EQ(mfp_->agent().gets(), gets + 2);

  // Sub-devices: only the scanner on the KCMI device; none at all on a
  // device without scanner.
  ObjectList subs(md.get(), IPmd::CLASS_SUBDEVICE);
  ASSERT_EQ(subs.result(), 0);
  // The size is asserted before first() is used, because first() gives null for an empty list.
  ASSERT_EQ(subs.objects().size(), 1u);
  EXPECT_EQ(subs.first()->get_class_id(), IPmd::CLASS_SCANNER);
  ObjectList nothing(pd.get(), IPmd::CLASS_SUBDEVICE);
  // A device without sub-devices reports an error code here, not success with an empty list.
  EXPECT_EQ(nothing.result(), NPmdResult::NOT_SUPPORTED);
}

// The hard-disk and PostScript answers are cached without a lock; many
// first askers at once all get the same answer (run under TSan).
TEST_F(KCMIRead, CapabilityCacheSharedByThreads) {
  // The device object is made for this test, so nothing has been asked of it before the threads
  // start.
  TestKCMIDevice* m = nullptr;
  Device md = mfp(&m);
  ASSERT_TRUE(m);
  std::vector<std::thread> threads;
  // The threads only count their successes and the main thread does the checking. The counter is
  // atomic because all six may raise it at once.
  std::atomic<int> right{0};
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] {
      bool on = false;
      long rc = i % 2 ? m->has_hdd(&on) : m->has_postscript(&on);
      if (rc == 0 && on) ++right;
    });
  // All threads must be joined before the counter is read and before the locals they hold by
  // reference, and the device, go out of scope.
  for (auto& t : threads) t.join();
  EXPECT_EQ(right.load(), 6);
}

TEST_F(KCMIRead, ControllerObjects) {
  Device m = mfp();
  ASSERT_TRUE(m);
  // This list must outlive by_class, which holds plain pointers to the objects in it.
  ObjectList network(m.get(), IPmd::CLASS_NETWORK);
  ASSERT_EQ(network.result(), 0);
  std::map<IPmd::EClassId, IPmdObject*> by_class;
  for (IPmdObject* o : network.objects()) by_class[o->get_class_id()] = o;
  // Objects of the same class would share one map entry, so a size of 4 means four different
  // classes, as many as the table below names.
  ASSERT_EQ(by_class.size(), 4u);

  // Every row expects result 0, so the loop compares the number whenever there is no text. The
  // Ethernet address and the second half of the IPX address are the same six octets, 0080910A0B0C,
  // in two notations.
  struct Case {
    IPmd::EClassId cls;
    unsigned long id;
    long result;
    const char* text;
    long number;
  } cases[] = {
      {IPmd::CLASS_ETHERNET, NPmdEthernetProperty::ADDRESS, 0, "00:80:91:0A:0B:0C", 0},
      {IPmd::CLASS_ETHERNET, NPmdEthernetProperty::TYPE, 0, nullptr, 2},           // device 5
      {IPmd::CLASS_ETHERNET, NPmdEthernetProperty::DETECTED_TYPE, 0, nullptr, 0},  // device 1
      {IPmd::CLASS_EWS, NPmdEWSProperty::STATUS, 0, nullptr, 1},
      {IPmd::CLASS_EWS, NPmdEWSProperty::LISTEN_SOCKET, 0, nullptr, 80},
      {IPmd::CLASS_EWS, NPmdEWSProperty::MAX_CONNECTIONS, 0, nullptr, 16},
      {IPmd::CLASS_EWS, NPmdEWSProperty::CONNECTION_TIMEOUT, 0, nullptr, 30},
      {IPmd::CLASS_IPXSPX, NPmdIPXSPXProperty::IPX_ADDRESS, 0, "0000000A:0080910A0B0C", 0},
      {IPmd::CLASS_IPXSPX, NPmdIPXSPXProperty::FRAME_TYPE, 0, nullptr, 5},
      {IPmd::CLASS_TCPIP, NPmdTCPIPProperty::IP_ADDRESS, 0, "192.168.0.10", 0},
      {IPmd::CLASS_TCPIP, NPmdTCPIPProperty::SUBNET_MASK, 0, "255.255.255.0", 0},
      {IPmd::CLASS_TCPIP, NPmdTCPIPProperty::DEFAULT_GATEWAY, 0, "192.168.0.1", 0},
      {IPmd::CLASS_TCPIP, NPmdTCPIPProperty::DHCP_STATUS, 0, nullptr, 1},  // DHCP 2, automatic IP 1
  };
  for (const auto& c : cases) {
    auto r = read(by_class[c.cls], {c.id});
    ASSERT_EQ(r.count(c.id), 1u) << std::hex << c.id;
    EXPECT_EQ(r[c.id].result, c.result) << std::hex << c.id;
    if (c.text) {
      EXPECT_EQ(r[c.id].text, c.text) << std::hex << c.id;
    } else {
      EXPECT_EQ(r[c.id].number, c.number) << std::hex << c.id;
    }
  }

  ObjectList scanner(m.get(), IPmd::CLASS_SCANNER);
  ASSERT_EQ(scanner.result(), 0);
  auto s = read(scanner.first(), {NPmdScannerProperty::SALUTATION_STATUS, NPmdScannerProperty::FTP_CLIENT_STATUS});
  EXPECT_EQ(s[NPmdScannerProperty::SALUTATION_STATUS].result, 0);
  EXPECT_EQ(s[NPmdScannerProperty::SALUTATION_STATUS].number, 1);
  EXPECT_EQ(s[NPmdScannerProperty::FTP_CLIENT_STATUS].result, NPmdResult::PROPERTY_NOT_SUPPORTED);  // 5307 is 0

  // An IPX text of 8 characters is refused rather than read past.
  Device p = plain();
  ObjectList ipx(p.get(), IPmd::CLASS_IPXSPX);
  // Listing the object succeeds even with the bad address text; the error appears only when the
  // property is read.
  ASSERT_EQ(ipx.result(), 0);
  EXPECT_EQ(read(ipx.first(), {NPmdIPXSPXProperty::IPX_ADDRESS})[NPmdIPXSPXProperty::IPX_ADDRESS].result,
            NPmdResult::NOT_BOUND);
}

TEST_F(KCMIRead, FaultHistory) {
  Device m = mfp();
  ASSERT_TRUE(m);
  void* p = nullptr;
  // The interface arrives as a void pointer, so the cast below must name exactly the type that
  // belongs to this interface id.
  ASSERT_EQ(m->query_interface(NPmdInterfaceId::SYSTEM_FAULT_HISTORY, &p), 0);
  auto* history = static_cast<CPmdSystemFaultHistory*>(p);
  IPmcPtrList<IPmdSystemFault>* faults = nullptr;
  ASSERT_EQ(history->create_system_fault_list(&faults), 0);
  // These are plain pointers into the fault list, so they are used only before the release at the
  // end.
  auto list = pointers(faults);
  ASSERT_EQ(list.size(), 2u);
  long code = 0;
  const char* text = nullptr;
  NPmdTypes::CTime t{};
  EXPECT_EQ(list[0]->get_code(&code), 0);
  EXPECT_EQ(code, 1234);
  EXPECT_EQ(list[0]->get_description(&text), 0);
  EXPECT_STREQ(text, "paper jam");
  ASSERT_EQ(list[0]->get_time(&t), 0);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.second, 5);
  EXPECT_EQ(list[1]->get_code(&code), 0);
  EXPECT_EQ(code, 99);
  // Only the return code is checked, since T still holds the time of the first fault.
  EXPECT_EQ(list[1]->get_time(&t), NPmdResult::NOT_SUPPORTED);  // 8 octets: time left unset
  faults->release();
}

TEST_F(KCMIRead, BillingMeters) {
  Device m = mfp();
  ASSERT_TRUE(m);
  ObjectList meters(m.get(), IPmd::CLASS_BILLING_METER);
  ASSERT_EQ(meters.result(), 0);
  auto list = meters.objects();
  // Row 3 is no meter, row 4 has no number, row 5 no text: passed over,
  // and the meter of row 6 still answers.
  ASSERT_EQ(list.size(), 3u);
  namespace BM = NPmdBillingMeterProperty;
  // Taken after the list was created, so the requests that built the list are not counted against
  // the property reads.
  const int gets = mfp_->agent().gets();
  auto first = read(list[0], {BM::NUMBER, BM::TYPE});
  EXPECT_EQ(mfp_->agent().gets(), gets);  // number and type send nothing
  EXPECT_EQ(first[BM::NUMBER].number, 1);
  EXPECT_EQ(first[BM::TYPE].number, 4);
  auto second = read(list[1], {BM::NUMBER, BM::TYPE, BM::COUNT});
  // The number is the meter's own and not its place in the list: the second entry answers 12 and
  // the third 6.
  EXPECT_EQ(second[BM::NUMBER].number, 12);
  EXPECT_EQ(second[BM::TYPE].number, 5);  // the first name in the table's order
  EXPECT_EQ(second[BM::COUNT].result, 0);
  EXPECT_EQ(second[BM::COUNT].number, 5678);
  EXPECT_EQ(read(list[0], {BM::COUNT})[BM::COUNT].number, 120034);
  auto third = read(list[2], {BM::NUMBER, BM::TYPE});
  EXPECT_EQ(third[BM::NUMBER].number, 6);
  // The type does not identify a meter, as this one and the second both answer 5.
  EXPECT_EQ(third[BM::TYPE].number, 5);
  std::map<unsigned long, long> results;
  // The refusal is the result of the whole call, not only of the entry for the number.
  EXPECT_EQ(write(list[0], Values().number(BM::NUMBER, 3), &results), NPmdResult::READ_ONLY);

  // A device whose meter table has no rows.
  Device p = plain();
  ObjectList none(p.get(), IPmd::CLASS_BILLING_METER);
  // An empty meter table makes the list call itself fail, with a different code from the
  // NOT_SUPPORTED that missing sub-devices give.
  EXPECT_EQ(none.result(), NPmdResult::NOT_BOUND);
}

}  // namespace
