// The standard-MIB device against snmpsim devices written by hand and the
// snmpd test peer.
#include "CPmdIETFDevice.h"
#include "support.h"

#include <fd/registry.h>
#include <fd/secret_setting.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

using namespace pmdtest;
using IPmd = IPmdObject;

constexpr const char* kCommunity = "kestra";

// The standard device with the restart limit a derived device would set,
// and its protected wait opened for the test.
class TestIETFDevice final : public CPmdIETFDevice {
 public:
  explicit TestIETFDevice(long restart_limit) : CPmdIETFDevice("IETF MIB Printer", "") {
    m_restart_wait_limit = restart_limit;
  }
  using CPmdIETFDevice::wait_for_startup;
};

struct DeviceDeleter {
  void operator()(CPmdIETFDevice* d) const {
    if (d) d->destroy();
  }
};
using IETFDevice = std::unique_ptr<TestIETFDevice, DeviceDeleter>;

IETFDevice make_device(const std::string& host, int port, long restart_limit = 0) {
  IETFDevice d(new TestIETFDevice(restart_limit));
  auto at = address(host, port);
  if (d->initialize(at.get()) != 0) return nullptr;
  return d;
}

struct Read {
  long result = 0;
  std::string text;
  std::optional<NPmdTypes::CTime> time;
};

// Reads IDS from OBJECT; the entries by id.
std::map<unsigned long, Read> read(IPmdObject* object, std::initializer_list<unsigned long> list, long* rc) {
  auto l = ids(list);
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  *rc = object->get_property_list(l.get(), &out);
  std::map<unsigned long, Read> r;
  if (out == nullptr) return r;
  for (const auto& e : items(out)) {
    Read x;
    x.result = e.result;
    if (e.result == 0 && e.data.type == IPmd::CPropertyCommon::TYPE_TEXT) x.text = text_of(e);
    if (e.result == 0 && e.data.type == IPmd::CPropertyCommon::TYPE_DATE_TIME) x.time = e.data.get_time();
    r[e.id] = x;
  }
  out->release();
  return r;
}

bool sim_available(std::string* why) {
  if (fd::test::find_program("snmpsimd").empty()) {
    *why = "snmpsimd not installed";
    return false;
  }
  return true;
}

// The system group, the product name and the date of three devices: a
// multifunction device (printer row not first, hrSystemDate with a time
// zone), one without printer row and hrSystemDate, one with a date shorter
// than a DateAndTime.
TEST(IETFDevice, DeviceProperties) {
  std::string why;
  if (!sim_available(&why)) GTEST_SKIP() << why;
  struct Case {
    const char* source;
    const char* host;
    const char* probe;
    long product_result;
    std::string product;
    std::string name;
    long date_result;
  };
  const Case cases[] = {
      {"ietf_mfp", "127.0.0.81", "mfp-name", 0, "FD Multi 9000", "mfp-name", 0},
      {"ietf_bare", "127.0.0.82", "bare-name", NPmdResult::NOT_BOUND, "", "bare-name",
       NPmdResult::PROPERTY_NOT_SUPPORTED},
      {"ietf_short", "127.0.0.83", "short-name", 0, "FD short printer", "short-name",
       NPmdResult::PROPERTY_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SimAgent sim(c.host, c.source, kCommunity, c.probe);
    ASSERT_TRUE(sim.up()) << c.source;
    auto device = make_device(sim.host(), sim.port());
    ASSERT_TRUE(device) << c.source;
    long rc = 0;
    auto r = read(device.get(), {0x100, 0x101, 0x103, 0x107}, &rc);
    EXPECT_EQ(rc, 0) << c.source;
    ASSERT_EQ(r.size(), 4u) << c.source;
    EXPECT_EQ(r[0x100].result, c.product_result) << c.source;
    EXPECT_EQ(r[0x100].text, c.product) << c.source;
    EXPECT_EQ(r[0x101].result, 0) << c.source;
    EXPECT_EQ(r[0x101].text, c.name) << c.source;
    EXPECT_EQ(r[0x103].result, NPmdResult::PROPERTY_NOT_SUPPORTED) << c.source;
    EXPECT_EQ(r[0x107].result, c.date_result) << c.source;
  }
}

// Texts of the system group keep the device's octets; the date drops the
// deci-seconds and the time zone.
TEST(IETFDevice, TextsAsSentAndDateFields) {
  std::string why;
  if (!sim_available(&why)) GTEST_SKIP() << why;
  SimAgent sim("127.0.0.81", "ietf_mfp", kCommunity, "mfp-name");
  ASSERT_TRUE(sim.up());
  auto device = make_device(sim.host(), sim.port());
  ASSERT_TRUE(device);
  long rc = 0;
  auto r = read(device.get(), {0x102, 0x104, 0x107}, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(r[0x102].text, std::string("floor \xe4"));  // not converted
  EXPECT_EQ(r[0x104].text, "mfp-contact");
  ASSERT_TRUE(r[0x107].time.has_value());
  const NPmdTypes::CTime t = *r[0x107].time;
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 17);
  EXPECT_EQ(t.hour, 6);
  EXPECT_EQ(t.minute, 45);
  EXPECT_EQ(t.second, 30);
}

// The printer index is the first printer row's index and is asked once;
// an empty answer is asked again.  The character set follows the printer's
// current localization and is kept; 17 stands in when it cannot be read.
TEST(IETFDevice, PrinterIndexAndCharacterSetCached) {
  std::string why;
  if (!sim_available(&why)) GTEST_SKIP() << why;
  SimAgent mfp("127.0.0.81", "ietf_mfp", kCommunity, "mfp-name");
  SimAgent bare("127.0.0.82", "ietf_bare", kCommunity, "bare-name");
  ASSERT_TRUE(mfp.up());
  ASSERT_TRUE(bare.up());
  auto full = make_device(mfp.host(), mfp.port());
  auto none = make_device(bare.host(), bare.port());
  ASSERT_TRUE(full && none);

  const char* index = nullptr;
  ASSERT_EQ(full->get_printer_index(&index), 0);
  EXPECT_STREQ(index, "3");
  long charset = 0;
  EXPECT_EQ(full->get_character_set(&charset), 0);
  EXPECT_EQ(charset, 106);
  const int asked = mfp.gets() + mfp.walk_steps();
  ASSERT_EQ(full->get_printer_index(&index), 0);
  EXPECT_STREQ(index, "3");
  EXPECT_EQ(full->get_character_set(&charset), 0);
  EXPECT_EQ(charset, 106);
  EXPECT_EQ(mfp.gets() + mfp.walk_steps(), asked);

  ASSERT_EQ(none->get_printer_index(&index), 0);
  EXPECT_STREQ(index, "");
  EXPECT_EQ(none->get_character_set(&charset), 0);
  EXPECT_EQ(charset, 17);
  const int first = bare.gets() + bare.walk_steps();
  ASSERT_EQ(none->get_printer_index(&index), 0);
  EXPECT_EQ(none->get_character_set(&charset), 0);
  EXPECT_EQ(charset, 17);
  EXPECT_GT(bare.gets() + bare.walk_steps(), first);
}

// Default settings, and the object lists: the standard MIBs give no network
// object; no printer object is made by this class.
TEST(IETFDevice, DefaultSettingsAndLists) {
  auto device = make_device("127.0.0.84", fd::test::free_port(false));
  ASSERT_TRUE(device);
  const CPmcSNMPSetting& s = device->get_snmp_setting();
  EXPECT_STREQ(s.community().read_community.get(), kCommunity);
  EXPECT_STREQ(s.community().write_community.get(), kCommunity);
  EXPECT_STREQ(s.community().trap_community.get(), kCommunity);
  EXPECT_EQ(s.get_timeout(), 3000);
  EXPECT_EQ(s.get_retry_times(), 1);
  EXPECT_STREQ(s.user().user_name.get(), "");
  EXPECT_EQ(s.user().security_level, NPmaTarget::NO_AUTH_NO_PRIV);
  EXPECT_STREQ(s.user().auth_password.get(), "");

  // The communities are settings: a user's own value replaces the installed
  // one for the devices made afterwards, an unreadable one leaves it empty.
  fd::test::TempDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ASSERT_TRUE(fd::secret_setting::store("StandardDevice.ReadCommunity", "users-own"));
  fd::registry::Key key;
  ASSERT_TRUE(key.open(HKEY_CURRENT_USER, fd::secret_setting::user_key()));
  ASSERT_TRUE(key.set_string("StandardDevice.TrapCommunity", "not protected"));
  auto mine = make_device("127.0.0.84", fd::test::free_port(false));
  ASSERT_TRUE(mine);
  const CPmcSNMPSetting& m = mine->get_snmp_setting();
  EXPECT_STREQ(m.community().read_community.get(), "users-own");
  EXPECT_STREQ(m.community().write_community.get(), kCommunity);
  EXPECT_STREQ(m.community().trap_community.get(), "");

  for (auto family : {IPmd::CLASS_NETWORK, IPmd::CLASS_TCPIP, IPmd::CLASS_ETHERNET, IPmd::CLASS_SUBDEVICE}) {
    IPmcPtrList<IPmdObject>* list = nullptr;
    EXPECT_EQ(device->create_object_list(family, &list), NPmdResult::NOT_SUPPORTED) << family;
    if (list) list->release();
  }
}

// The wait for start-up probes a silent device as often as the restart
// limit allows, each after a pause on the device's clock.
TEST(IETFDevice, WaitForStartupAttemptsFromTheRestartLimit) {
  struct Case {
    long limit;
    int probes;
  };
  for (const Case& c : {Case{0, 1}, Case{5399, 2}, Case{5400, 3}}) {
    auto device = make_device("127.0.0.84", fd::test::free_port(false), c.limit);
    ASSERT_TRUE(device);
    device->get_snmp_setting().set_timeout(200);
    device->get_snmp_setting().set_retry_times(0);
    CPmdManualClock clock;
    device->set_clock(&clock);
    EXPECT_NE(device->wait_for_startup(200), 0) << c.limit;
    EXPECT_EQ(clock.sleep_count(), c.probes) << c.limit;
    EXPECT_EQ(clock.total_slept_ms(), 2500LL * c.probes) << c.limit;
  }
}

// Writes reach the device as OCTET STRINGs; a refused variable fails the
// write with the mapped SNMP error.
TEST(IETFDevice, RefusedWrite) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  fd::test::SnmpAgent agent("127.0.0.1", 1);
  auto device = make_device(agent.host(), agent.port());
  ASSERT_TRUE(device);
  ASSERT_EQ(device->get_snmp_setting().set_read_community("private"), 0);
  ASSERT_EQ(device->get_snmp_setting().set_write_community("private"), 0);
  IPmcPtrList<IPmd::CSetPropertyResult>* out = nullptr;
  const long rc = device->set_property_list(Values().text(0x101, "renamed").get(), &out);
  Own<IPmcPtrList<IPmd::CSetPropertyResult>> results(out);
  EXPECT_EQ(rc, NPmdResult::SNMP_REFUSED);
}

}  // namespace
