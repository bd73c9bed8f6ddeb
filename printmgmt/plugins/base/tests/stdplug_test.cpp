// The standard-MIB device against snmpsim devices written by hand and the
// snmpd test peer.
#include "CPmdIETFDevice.h"
#include "ietf_dump.h"
#include "support.h"

#include <fd/registry.h>
#include <fd/secret_setting.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include <sys/stat.h>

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
  using CPmdIETFDevice::do_reset;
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
// object.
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

  for (auto family : {IPmd::CLASS_NETWORK, IPmd::CLASS_TCPIP, IPmd::CLASS_ETHERNET}) {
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

// ------------------------------------------------------------ printer

struct ObjectDeleter {
  void operator()(IPmdObject* o) const {
    if (o) o->destroy();
  }
};
using Object = std::unique_ptr<IPmdObject, ObjectDeleter>;

// The first object of FAMILY below OBJECT.
Object first_object(const IPmdObject* object, IPmd::EClassId family, long* rc) {
  IPmcPtrList<IPmdObject>* list = nullptr;
  *rc = object->create_object_list(family, &list);
  if (*rc != 0) return nullptr;
  IPmcPosition* at = list->create_head_position(nullptr);
  IPmdObject* first = list->get_data(at);
  list->remove_at(at);
  list->destroy_position(at);
  list->release();
  return Object(first);
}

IPmdIETFPrinterError* query_error_fields(IPmdPrinterError* error) {
  void* fields = nullptr;
  error->query_interface(NPmdIETFMib::IID_IETF_PRINTER_ERROR, &fields);
  return static_cast<IPmdIETFPrinterError*>(fields);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The whole multifunction device, compared with its expected dump.
TEST(IETFPrinter, FullDumpOfTheMultifunctionDevice) {
  SimAgent sim("127.0.0.81", "ietf_mfp", kCommunity, "mfp-name");
  ASSERT_TRUE(sim.up());
  auto device = make_device("127.0.0.81", sim.port());
  ASSERT_TRUE(device);
  const std::string dump = dump_device(device.get());
  const std::string expected_file = std::string(PMD_TEST_DATA) + "/ietf_mfp.dump";
  if (std::getenv("FD_WRITE_EXPECTED")) fd::test::write_text(expected_file, dump);
  EXPECT_EQ(dump, read_file(expected_file));
}

// Paper sizes in both units, the search order and the continuous widths.
TEST(IETFPrinter, PaperSizeCodes) {
  const struct {
    long feed, cross, unit, code;
  } sheets[] = {
      {116929, 82677, 3, 6},   // A4 in 1/10000 inch
      {116929, 82677, 4, 0},   // the same numbers in micrometers
      {110000, 85000, 3, 50},  // Letter
      {297000, 210000, 4, 6},  // swapped
      {211900, 299000, 4, 6},  // 2000 off
      {212001, 297000, 4, 0},  // 2001 off
      {-1, 297000, 4, 0},      {297000, 210000, 7, 0},
      {453000, 328000, 4, 85}, {457000, 330000, 4, 85},
  };
  for (const auto& c : sheets)
    EXPECT_EQ(CPmdIETFInputTray::paper_size_code(c.feed, c.cross, c.unit), c.code) << c.feed << "x" << c.cross;
  const struct {
    long width, unit, code;
  } rolls[] = {{215900, 4, 45}, {85000, 3, 45}, {841000, 4, 2}, {32000, 4, 23}, {620000, 4, 83}, {-5, 4, 0},
               {100, 4, 0},     {215900, 1, 0}};
  for (const auto& c : rolls)
    EXPECT_EQ(CPmdIETFInputTray::continuous_paper_size_code(c.width, c.unit), c.code) << c.width;
}

TEST(IETFPrinter, MibIndexOfAnInstance) {
  const struct {
    const char* instance;
    long rc, index;
  } cases[] = {{"1.2", 0, 2}, {"17", 0, 17}, {"1.2a", -9999, 0}, {"3.", 0, 0}, {"", 0, 0}, {"x.12", 0, 12}};
  for (const auto& c : cases) {
    CPmdIETFMIBIndex index(c.instance);
    long out = 0;
    EXPECT_EQ(index.get_index(&out), c.rc) << c.instance;
    EXPECT_EQ(out, c.index) << c.instance;
    EXPECT_STREQ(index.get_instance_id(), c.instance);
  }
  EXPECT_EQ(CPmdIETFMIBIndex("1").get_index(nullptr), NPmdResult::BAD_ARGUMENT);
}

// Threads that ask a new tray for its MIB index at the same moment all get
// the one index object of the tray's instance.
TEST(IETFPrinter, MibIndexOfATrayAskedOnSeveralThreads) {
  auto device = make_device("127.0.0.81", 161);
  ASSERT_TRUE(device);
  for (bool input : {true, false}) {
    SCOPED_TRACE(input ? "input tray" : "output tray");
    IPmdObject* tray = input ? static_cast<IPmdObject*>(new CPmdIETFInputTray(device.get(), "1.4"))
                             : static_cast<IPmdObject*>(new CPmdIETFOutputTray(device.get(), "1.4"));
    std::atomic<bool> go{false};
    std::vector<void*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (void*& out : seen)
      threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        tray->query_interface(NPmdIETFMib::IID_MIB_INDEX, &out);
      });
    go = true;
    for (std::thread& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (void* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_STREQ(static_cast<CPmdIETFMIBIndex*>(seen[0])->get_instance_id(), "1.4");
    tray->destroy();
  }
}

TEST(IETFPrinterStatus, GeneralStatusFromTheHostResources) {
  const struct {
    long device, printer;
    unsigned long errors;
    long status;
  } cases[] = {
      {2, 3, 0, 0},
      {5, 5, 0x04000000, 0x18008},  // down, warm-up, jammed
      {3, 4, 0x80000000, 0x442},    // warning, printing, low paper
      {4, 1, 0x00080000, 0x1800},   // testing, output full
      {2, 1, 0x00040000, 0x10},     // input tray empty
      {9, 1, 0x00020000, 0x2},      // unknown device status, overdue maintenance
      {1, 1, 0x00100000, 0},        // output near full adds nothing
      // warm-up; low and no toner, door open, jammed, offline, service, tray missing
      {2, 5, 0x3F800000, 0x10000 | 0x20000 | 0x40000 | 0x400000 | 0x8 | 0x80 | 0x100000},
  };
  for (const auto& c : cases) {
    long out = -1;
    EXPECT_EQ(CPmdIETFPrinterStatus::convert_hostresources_to_general_status(c.device, c.printer, c.errors, &out), 0);
    EXPECT_EQ(out, c.status) << c.device << "/" << c.printer << "/" << std::hex << c.errors;
  }
}

TEST(IETFPrinterStatus, PriorityAndStoredAlertFields) {
  const struct {
    long code, severity, training, priority;
  } cases[] = {{1, 3, 3, 5}, {1, 3, 4, 6}, {1, 3, 5, 7}, {1, 3, 9, 0}, {1, 4, 3, 3}, {1, 5, 4, 4},
               {1, 4, 5, 0}, {8, 3, 1, 2}, {8, 4, 1, 1}, {8, 1, 4, 0}};
  for (const auto& c : cases) {
    long out = -1;
    EXPECT_EQ(CPmdIETFPrinterStatus::get_priority_in_IETF(c.code, c.severity, c.training, &out), 0);
    EXPECT_EQ(out, c.priority) << c.code << "/" << c.severity << "/" << c.training;
  }

  CPmdIETFPrinterError e;
  long v = 0;
  const struct {
    long (CPmdIETFPrinterError::*set)(long);
    long (CPmdIETFPrinterError::*get)(long*) const;
    long in, stored;
  } fields[] = {
      {&CPmdIETFPrinterError::set_traininglevel, &CPmdIETFPrinterError::get_traininglevel, 9, 2},
      {&CPmdIETFPrinterError::set_traininglevel, &CPmdIETFPrinterError::get_traininglevel, 7, 7},
      {&CPmdIETFPrinterError::set_severitylevel, &CPmdIETFPrinterError::get_severitylevel, 2, 1},
      {&CPmdIETFPrinterError::set_severitylevel, &CPmdIETFPrinterError::get_severitylevel, 5, 5},
      {&CPmdIETFPrinterError::set_prtAlertGroup, &CPmdIETFPrinterError::get_prtAlertGroup, 19, 1},
      {&CPmdIETFPrinterError::set_prtAlertGroup, &CPmdIETFPrinterError::get_prtAlertGroup, 33, 33},
      {&CPmdIETFPrinterError::set_prtAlertCode, &CPmdIETFPrinterError::get_prtAlertCode, 39, 2},
      {&CPmdIETFPrinterError::set_prtAlertCode, &CPmdIETFPrinterError::get_prtAlertCode, 1801, 1801},
      {&CPmdIETFPrinterError::set_prtAlertCode, &CPmdIETFPrinterError::get_prtAlertCode, 1116, 2},
      {&CPmdIETFPrinterError::set_prtAlertLocation, &CPmdIETFPrinterError::get_prtAlertLocation, -7, -7},
  };
  for (const auto& f : fields) {
    EXPECT_EQ((e.*f.set)(f.in), 0);
    EXPECT_EQ((e.*f.get)(&v), 0);
    EXPECT_EQ(v, f.stored) << f.in;
  }
  EXPECT_EQ(e.get_priority(nullptr), NPmdResult::BAD_ARGUMENT);

  // A clone owns its own copy of the description.
  ASSERT_EQ(e.set_description("Cover open"), 0);
  e.set_event(0x400000);
  IPmdPrinterError* copy = nullptr;
  ASSERT_EQ(e.clone(&copy), 0);
  auto* fields_of_copy = query_error_fields(copy);
  ASSERT_NE(fields_of_copy, nullptr);
  const char* mine = nullptr;
  const char* theirs = nullptr;
  e.get_description(&mine);
  fields_of_copy->get_description(&theirs);
  EXPECT_STREQ(theirs, "Cover open");
  EXPECT_NE(theirs, mine);
  long event = 0, code = 0;
  copy->get_event(&event);
  fields_of_copy->get_prtAlertCode(&code);
  EXPECT_EQ(event, 0x400000);
  EXPECT_EQ(code, 2);
  copy->destroy();
}

// Texts in the device's character set, the UTF-8 panel check, and a panel
// line that is not UTF-8.
TEST(IETFPrinterStatus, PanelAndDeviceCharacterSets) {
  SimAgent panel("127.0.0.85", "ietf_panel", kCommunity, "panel-name");
  SimAgent shortdev("127.0.0.83", "ietf_short", kCommunity, "short-name");
  ASSERT_TRUE(panel.up());
  ASSERT_TRUE(shortdev.up());
  auto device = make_device("127.0.0.85", panel.port());
  ASSERT_TRUE(device);
  const std::string dump = dump_device(device.get());
  const std::string expected_file = std::string(PMD_TEST_DATA) + "/ietf_panel.dump";
  if (std::getenv("FD_WRITE_EXPECTED")) fd::test::write_text(expected_file, dump);
  EXPECT_EQ(dump, read_file(expected_file));

  auto other = make_device("127.0.0.83", shortdev.port());
  ASSERT_TRUE(other);
  long rc = 0;
  Object printer = first_object(other.get(), IPmd::CLASS_PRINTER, &rc);
  ASSERT_TRUE(printer) << rc;
  void* made = nullptr;
  ASSERT_EQ(printer->create_interface(NPmdInterfaceId::PRINTER_STATUS, &made), 0);
  auto* status = static_cast<IPmdPrinterStatus*>(made);
  IPmcPtrList<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer>* lines = nullptr;
  EXPECT_EQ(status->get_operationpanel_string(&lines), NPmdResult::NOT_BOUND);
  EXPECT_EQ(lines, nullptr);
  status->destroy();
}

// The tray type is read once; a device without a printer row still gives a
// printer whose lists and status fail on the missing rows.
TEST(IETFPrinter, TrayTypeCachedAndBareDevice) {
  SimAgent mfp("127.0.0.81", "ietf_mfp", kCommunity, "mfp-name");
  ASSERT_TRUE(mfp.up());
  auto device = make_device("127.0.0.81", mfp.port());
  ASSERT_TRUE(device);
  long rc = 0;
  Object printer = first_object(device.get(), IPmd::CLASS_PRINTER, &rc);
  ASSERT_TRUE(printer) << rc;
  Object tray = first_object(printer.get(), IPmd::CLASS_INPUT_TRAY, &rc);
  ASSERT_TRUE(tray) << rc;
  auto first = read(tray.get(), {NPmdInputTrayProperty::TYPE}, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(first[NPmdInputTrayProperty::TYPE].result, 0);
  const int asked = mfp.gets() + mfp.walk_steps();
  auto again = read(tray.get(), {NPmdInputTrayProperty::TYPE}, &rc);
  EXPECT_EQ(mfp.gets() + mfp.walk_steps(), asked);
  auto* index = query<CPmdIETFMIBIndex>(tray.get(), NPmdIETFMib::IID_MIB_INDEX);
  ASSERT_NE(index, nullptr);
  long row = 0;
  EXPECT_EQ(index->get_index(&row), 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(query<CPmdIETFMIBIndex>(tray.get(), NPmdIETFMib::IID_MIB_INDEX), index);

  SimAgent bare("127.0.0.82", "ietf_bare", kCommunity, "bare-name");
  ASSERT_TRUE(bare.up());
  auto none = make_device("127.0.0.82", bare.port());
  ASSERT_TRUE(none);
  Object lone = first_object(none.get(), IPmd::CLASS_PRINTER, &rc);
  ASSERT_TRUE(lone) << rc;
  IPmcPtrList<IPmdObject>* list = nullptr;
  const struct {
    IPmd::EClassId family;
    long rc;
  } lists[] = {{IPmd::CLASS_INPUT_TRAY, -9999}, {IPmd::CLASS_OUTPUT_TRAY, -9999}, {IPmd::CLASS_SUPPLY, -9999},
               {IPmd::CLASS_INTERPRETER, -5},   {IPmd::CLASS_STORAGE, -5},       {IPmd::CLASS_CHANNEL, -5}};
  for (const auto& c : lists) {
    EXPECT_EQ(lone->create_object_list(c.family, &list), c.rc) << std::hex << c.family;
    EXPECT_EQ(list, nullptr);
  }
  void* made = nullptr;
  EXPECT_EQ(lone->create_interface(NPmdIETFMib::IID_CHANNEL_LIST, &made), NPmdResult::UNKNOWN_INTERFACE);
  // No marker, marker-colorant or media-path rows: each property that needs
  // them carries its own -9999, and the read as a whole answers.
  namespace P = NPmdPrinterProperty;
  auto readings = read(lone.get(),
                       {P::LIFE_COUNT, P::MAX_RESOLUTION, P::DUPLEX_UNIT, P::COLOR_MODE, P::MAX_PRINT_SPEED}, &rc);
  EXPECT_EQ(rc, 0);
  const std::pair<unsigned long, long> expected[] = {{P::LIFE_COUNT, NPmdResult::NOT_BOUND},
                                                     {P::MAX_RESOLUTION, NPmdResult::NOT_BOUND},
                                                     {P::DUPLEX_UNIT, 0},
                                                     {P::COLOR_MODE, NPmdResult::NOT_BOUND},
                                                     {P::MAX_PRINT_SPEED, NPmdResult::NOT_BOUND}};
  EXPECT_EQ(readings.size(), std::size(expected));
  for (const auto& [id, result] : expected) {
    ASSERT_TRUE(readings.count(id)) << std::hex << id;
    EXPECT_EQ(readings[id].result, result) << std::hex << id;
  }
}

// Both RAM rows as storage objects (one RAM object from the printer's
// list), and hardware addresses of 6 octets and of 12 characters.
TEST(IETFPrinter, StorageRowsAndHardwareAddresses) {
  SimAgent mfp("127.0.0.81", "ietf_mfp", kCommunity, "mfp-name");
  ASSERT_TRUE(mfp.up());
  auto device = make_device("127.0.0.81", mfp.port());
  ASSERT_TRUE(device);
  Own<IPmcPtrList<IPmdObject>> list(pmd_create_object_list());
  EXPECT_EQ(CPmdIETFStorage::add_instance_to_list(device.get(), IPmd::CLASS_STORAGE_RAM, list.get()), 0);
  EXPECT_EQ(list->get_count(), 2u);
  EXPECT_EQ(CPmdIETFStorage::add_instance_to_list(device.get(), IPmd::CLASS_STORAGE_HARD_DISK, list.get()), 0);
  EXPECT_EQ(list->get_count(), 3u);
  EXPECT_EQ(CPmdIETFStorage::add_instance_to_list(device.get(), IPmd::CLASS_STORAGE, list.get()),
            NPmdResult::NOT_SUPPORTED);

  const struct {
    const char* index;
    long result;
    const char* text;
  } cases[] = {{"1", 0, "00:00:AA:01:02:03"}, {"2", 0, "0A:0B:0C:0D:0E:0F"}, {"9", NPmdResult::PROPERTY_NOT_SUPPORTED, ""}};
  for (const auto& c : cases) {
    Object ethernet(new CPmdIETFEthernet(device.get(), c.index));
    long rc = 0;
    auto r = read(ethernet.get(), {NPmdEthernetProperty::ADDRESS}, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(r[NPmdEthernetProperty::ADDRESS].result, c.result) << c.index;
    EXPECT_EQ(r[NPmdEthernetProperty::ADDRESS].text, c.text) << c.index;
  }
}

// The generic plug-in loaded from its folder: one product id in its exact
// case, the model name from the first successful product-name read, and
// add-ons found beside the plug-in.
TEST(GenericPlugin, FactoryModelNameAndAddOns) {
  std::string error;
  void* module = fd::dynlib::open_path(std::string(PMD_TEST_STDGEN) + "/libpmstdgen.so", &error);
  ASSERT_NE(module, nullptr) << error;
  auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
  ASSERT_NE(create, nullptr);
  long rc = -1;
  std::unique_ptr<IPmdDeviceFactory, void (*)(IPmdDeviceFactory*)> factory(
      create(&rc), [](IPmdDeviceFactory* f) { f->destroy(); });
  ASSERT_TRUE(factory);
  EXPECT_EQ(rc, 0);
  const char* const* products = factory->get_supported_product_ids();
  ASSERT_NE(products, nullptr);
  EXPECT_STREQ(products[0], "IETF MIB Printer");
  EXPECT_EQ(products[1], nullptr);
  const char* model = "stale";
  EXPECT_EQ(factory->get_model_name("IETF MIB Printer", nullptr, &model), 0);
  EXPECT_STREQ(model, "IETF MIB Printer");
  EXPECT_NE(factory->get_model_name("ietf mib printer", nullptr, &model), 0);
  EXPECT_EQ(model, nullptr);

  SimAgent mfp("127.0.0.81", "ietf_mfp", kCommunity, "mfp-name");
  SimAgent bare("127.0.0.82", "ietf_bare", kCommunity, "bare-name");
  ASSERT_TRUE(mfp.up());
  ASSERT_TRUE(bare.up());
  auto at = address("127.0.0.81", mfp.port());
  IPmdDevice* raw = nullptr;
  EXPECT_EQ(factory->create_device_object(at.get(), "ietf mib printer", &raw), NPmdResult::REFUSED);
  ASSERT_EQ(factory->create_device_object(at.get(), "IETF MIB Printer", &raw), 0);
  Device device(raw);
  EXPECT_STREQ(device->get_model_name(), "FD Multi 9000");
  const int asked = mfp.gets() + mfp.walk_steps();
  EXPECT_STREQ(device->get_model_name(), "FD Multi 9000");
  EXPECT_EQ(mfp.gets() + mfp.walk_steps(), asked);

  void* served = nullptr;
  ASSERT_EQ(device->create_interface("test-iid-serve", &served), 0);
  auto* addon = static_cast<ITestAddOnObject*>(served);
  EXPECT_EQ(addon->module_path(), std::string(PMD_TEST_STDGEN) + "/serve.xao");
  addon->destroy();

  // No printer row: the product id's model name, asked again next time.
  auto at_bare = address("127.0.0.82", bare.port());
  ASSERT_EQ(factory->create_device_object(at_bare.get(), "IETF MIB Printer", &raw), 0);
  Device plain(raw);
  EXPECT_STREQ(plain->get_model_name(), "IETF MIB Printer");
  const int first = bare.gets() + bare.walk_steps();
  EXPECT_STREQ(plain->get_model_name(), "IETF MIB Printer");
  EXPECT_GT(bare.gets() + bare.walk_steps(), first);
}

// Writes the device accepts: sysName as sent, hrSystemDate as exactly 8
// octets, and the reset (prtGeneralReset 5 at the printer index).
TEST(IETFDevice, AcceptedWritesAndReset) {
  SimAgent sim("127.0.0.86", "ietf_write", kCommunity, "write-name");
  ASSERT_TRUE(sim.up());
  auto device = make_device("127.0.0.86", sim.port());
  ASSERT_TRUE(device);
  NPmdTypes::CTime when{};
  when.year = 2027;
  when.month = 1;
  when.day = 2;
  when.hour = 3;
  when.minute = 4;
  when.second = 5;
  Own<IPmcPtrList<IPmdObject::CProperty>> values(pmd_create_set_property_list());
  IPmdObject::CProperty date;
  date.id = NPmdDeviceProperty::DATE_TIME;
  date.data = IPmdObject::CPropertyCommon::CData::time(when);
  values->add_tail(&date);
  IPmdObject::CProperty name;
  name.id = NPmdDeviceProperty::NAME;
  name.data = IPmdObject::CPropertyCommon::CData::text("renamed", 7);
  values->add_tail(&name);
  IPmcPtrList<IPmd::CSetPropertyResult>* out = nullptr;
  ASSERT_EQ(device->set_property_list(values.get(), &out), 0);
  Own<IPmcPtrList<IPmd::CSetPropertyResult>> results(out);
  for (const auto& r : items(out)) EXPECT_EQ(r.result, 0) << std::hex << r.id;

  long rc = 0;
  auto back = read(device.get(), {NPmdDeviceProperty::NAME, NPmdDeviceProperty::DATE_TIME}, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(back[NPmdDeviceProperty::NAME].text, "renamed");
  ASSERT_TRUE(back[NPmdDeviceProperty::DATE_TIME].time);
  EXPECT_EQ(back[NPmdDeviceProperty::DATE_TIME].time->year, 2027);
  EXPECT_EQ(back[NPmdDeviceProperty::DATE_TIME].time->second, 5);

  // The tool is run through a wrapper that first writes a line of
  // hex-looking text to standard error, as the tool's own warnings may:
  // the value is read from standard output alone, its value line.
  fd::test::TempDir tools("fdsnmpget");
  const std::string snmpget = tools.file("snmpget");
  fd::test::write_text(snmpget, "#!/bin/sh\necho 'bffeaeadce1717' >&2\nexec '" + fd::test::find_program("snmpget") +
                                    "' \"$@\"\n");
  ASSERT_EQ(::chmod(snmpget.c_str(), 0755), 0);
  auto get = [&](const char* oid) {
    std::string text, errors;
    const int status = fd::test::run({snmpget, "-m", "", "-v2c", "-c", kCommunity, "-Ox", "-Oqv",
                                      "127.0.0.86:" + std::to_string(sim.port()), oid},
                                     &text, &errors);
    EXPECT_EQ(status, 0) << errors;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && line.find_first_not_of(" \t\r") == std::string::npos) {
    }
    std::string bare;  // the value's hex digits alone
    for (char c : line)
      if (std::isxdigit(static_cast<unsigned char>(c))) bare += c;
    return bare;
  };
  EXPECT_EQ(get("1.3.6.1.2.1.25.1.2.0"), "07EB010203040500");
  EXPECT_EQ(device->do_reset(nullptr), 0);
  EXPECT_EQ(get("1.3.6.1.2.1.43.5.1.1.3.1"), "5");
}

// A standard device that lets a test order two threads: the first request
// made once the device is armed waits until a SET holds the device's write
// lock; the SET procedure itself only tells that it runs.
class OrderedIETFDevice final : public CPmdIETFDevice {
 public:
  OrderedIETFDevice() : CPmdIETFDevice("IETF MIB Printer", "") {}
  IPmaDataAccess* create_data_access(long* result) const override {
    if (armed.exchange(false)) {
      entered.set_value();
      write_held_seen.wait();
    }
    return CPmdIETFDevice::create_data_access(result);
  }
  long set_mib_instance_procedure(IPmaDataAccess*, const CPmdDeviceResetMode&, bool, IPmaDataAccess**) const override {
    write_held.set_value();
    return 0;
  }

  mutable std::atomic<bool> armed{false};
  mutable std::promise<void> entered, write_held;
  std::shared_future<void> write_held_seen = write_held.get_future().share();
};

// A reset (which asks for the printer index under the SET's write lock) and
// a first query of the character set or of hrSystemDate (which hold the
// device's cache while they wait for the read lock) on two threads, the
// query first: both end.
TEST(IETFDevice, AResetBesideAFirstQueryOfTheDeviceFacts) {
  std::string why;
  if (!sim_available(&why)) GTEST_SKIP() << why;
  SimAgent sim("127.0.0.86", "ietf_write", kCommunity, "write-name");
  ASSERT_TRUE(sim.up());
  const struct {
    const char* name;
    std::function<void(const CPmdIETFDevice*)> query;
  } cases[] = {
      {"character set", [](const CPmdIETFDevice* d) { long charset = 0; d->get_character_set(&charset); }},
      {"system date", [](const CPmdIETFDevice* d) { bool present = false; d->has_hrSystemDate(&present); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* device = new OrderedIETFDevice;
    auto at = address("127.0.0.86", sim.port());
    ASSERT_EQ(device->initialize(at.get()), 0);
    device->armed = true;
    auto query = std::async(std::launch::async, [&] { c.query(device); });
    device->entered.get_future().wait();
    auto reset = std::async(std::launch::async, [&] {
      Own<IPmaDataAccess> access(device->create_data_access(nullptr));
      CPmdDeviceResetMode mode;
      mode.level = NPmdDeviceResetMode::RESET_BY_PLUGIN;
      mode.wait = NPmdSetPropertyMode::NO_WAIT;
      IPmaDataAccess* reply = nullptr;
      return device->set_mib_instance(access.get(), mode, false, &reply);
    });
    const auto limit = std::chrono::seconds(30);
    if (reset.wait_for(limit) != std::future_status::ready || query.wait_for(limit) != std::future_status::ready) {
      // Both threads wait for each other: leave them (and the device) be.
      ADD_FAILURE() << "the reset and the query wait for each other";
      new auto(std::move(reset));
      new auto(std::move(query));
      return;
    }
    EXPECT_EQ(reset.get(), 0);
    device->destroy();
  }
}

// An error object made from one alert's variables (as a trap brings them):
// the basic fields and the event word; a missing code gives no object.
TEST(IETFPrinterStatus, ErrorObjectFromAlertVariables) {
  CPmdIETFPrinterStatus status(nullptr, "1");
  Own<IPmaDataAccess> alert(pma_create_data_access(nullptr));
  for (auto [mib, value] : {std::pair{NPmdIETFMib::PRT_ALERT_SEVERITY_LEVEL, 4L}, {NPmdIETFMib::PRT_ALERT_GROUP, 8L},
                            {NPmdIETFMib::PRT_ALERT_GROUP_INDEX, 2L}, {NPmdIETFMib::PRT_ALERT_LOCATION, 9L}})
    alert->add_write_number(mib, "1.5", NPmcAsnDatum::ASNTYPE_INTEGER, value);
  long rc = 0;
  EXPECT_EQ(status.create_error_object_internal(alert.get(), &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::NOT_BOUND);
  alert->add_write_number(NPmdIETFMib::PRT_ALERT_CODE, "1.5", NPmcAsnDatum::ASNTYPE_INTEGER, 808);
  IPmdPrinterError* error = status.create_error_object_internal(alert.get(), &rc);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(rc, 0);
  long event = 0, code = 0, location = 0;
  error->get_event(&event);
  auto* fields = query_error_fields(error);
  fields->get_prtAlertCode(&code);
  fields->get_prtAlertLocation(&location);
  EXPECT_EQ(event, 0x2 | 0x10);  // warning, no paper
  EXPECT_EQ(code, 808);
  EXPECT_EQ(location, 9);
  error->destroy();
}

// A walk reply made up in the test: one data access per column.
class Columns final : public IPmaDataAccessListList {
 public:
  ~Columns() {
    for (auto& c : m_columns) c.second->release();
  }
  // Adds a row of column MIB with an INTEGER, or a variable without value
  // when VALUE is empty.
  Columns& row(long mib, const char* instance, std::optional<long> value) {
    auto& c = m_columns[mib];
    if (c == nullptr) c = pma_create_data_access(nullptr);
    if (value) c->add_write_number(mib, instance, NPmcAsnDatum::ASNTYPE_INTEGER, *value);
    else c->add_read(mib, instance);
    return *this;
  }
  // A row whose value is a text where a number is expected.
  Columns& text(long mib, const char* instance) {
    auto& c = m_columns[mib];
    if (c == nullptr) c = pma_create_data_access(nullptr);
    c->add_write(mib, instance, NPmcAsnDatum::ASNTYPE_OCTET_STRING, "x", 1);
    return *this;
  }
  void release() override {}
  long get_count() const override { return static_cast<long>(m_columns.size()); }
  long get_list(long, const IPmaDataAccess**) const override { return NPmdResult::BAD_ARGUMENT; }
  long find_list(long mib, const IPmaDataAccess** out) const override {
    auto it = m_columns.find(mib);
    if (it == m_columns.end()) return NPmdResult::NOT_BOUND;
    *out = it->second;
    return 0;
  }

 private:
  std::map<long, IPmaDataAccess*> m_columns;
};

class ReplyPrinter final : public CPmdIETFPrinter {
 public:
  ReplyPrinter() : CPmdIETFPrinter(nullptr, "1") {}
  using CPmdIETFPrinter::convert_mib_to_property_for_get;
  using CPmdIETFPrinter::create_outputtray_list;
};

// Printer properties from replies no fixture device gives: only duplex
// paths, a resolution of -2, one process colorant, unreadable colorants,
// and an output-tray table whose last row cannot be read.
TEST(IETFPrinter, PropertiesFromEdgeReplies) {
  namespace M = NPmdIETFMib;
  namespace P = NPmdPrinterProperty;
  auto* p = new ReplyPrinter();
  Object printer(p);
  const auto value_of = [&](const Columns& t, unsigned long id, long* rc) {
    auto ids_list = ids({id});
    Own<IPmcPtrList<IPmdObject::CGetPropertyResult>> results(pmd_create_get_property_result_list());
    *rc = p->convert_mib_to_property_for_get(ids_list.get(), nullptr, &t, results.get());
    auto r = items(results.get());
    return r.empty() ? std::pair<long, long>{*rc, 0} : std::pair<long, long>{r[0].result, r[0].data.get_number()};
  };
  long rc = 0;
  Columns duplex;
  duplex.row(M::PRT_MEDIA_PATH_TYPE, "1.1", 3).row(M::PRT_MEDIA_PATH_TYPE, "1.2", 4);
  duplex.row(M::PRT_MEDIA_PATH_MAX_SPEED_PRINT_UNIT, "1.1", 8).row(M::PRT_MEDIA_PATH_MAX_SPEED_PRINT_UNIT, "1.2", 8);
  duplex.row(M::PRT_MEDIA_PATH_MAX_SPEED, "1.1", 3600).row(M::PRT_MEDIA_PATH_MAX_SPEED, "1.2", 3600);
  EXPECT_EQ(value_of(duplex, P::MAX_PRINT_SPEED, &rc).first, NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(value_of(duplex, P::DUPLEX_UNIT, &rc), (std::pair<long, long>{0, 1}));

  Columns resolution;
  resolution.row(M::PRT_MARKER_ADDRESSABILITY_FEED_DIR, "1.1", 600)
      .row(M::PRT_MARKER_ADDRESSABILITY_XFEED_DIR, "1.1", -2);
  EXPECT_EQ(value_of(resolution, P::MAX_RESOLUTION, &rc), (std::pair<long, long>{0, -2}));

  Columns mono, unreadable, spot_only;
  mono.row(M::PRT_MARKER_PROCESS_COLORANTS, "1.1", 1).row(M::PRT_MARKER_SPOT_COLORANTS, "1.1", 0);
  unreadable.text(M::PRT_MARKER_PROCESS_COLORANTS, "1.1").text(M::PRT_MARKER_SPOT_COLORANTS, "1.1");
  spot_only.text(M::PRT_MARKER_PROCESS_COLORANTS, "1.1").row(M::PRT_MARKER_SPOT_COLORANTS, "1.1", 4);
  EXPECT_EQ(value_of(mono, P::COLOR_MODE, &rc), (std::pair<long, long>{0, 1}));
  EXPECT_EQ(value_of(unreadable, P::COLOR_MODE, &rc).first, NPmdResult::BAD_ARGUMENT);  // the text's read error
  EXPECT_EQ(value_of(spot_only, P::COLOR_MODE, &rc), (std::pair<long, long>{0, 2}));

  // Columns missing from the reply: each of the two carries its own -9999
  // and the read goes on to the next property.
  Columns empty;
  auto both = ids({P::COLOR_MODE, P::MAX_PRINT_SPEED, P::ROM_VERSION});
  Own<IPmcPtrList<IPmdObject::CGetPropertyResult>> results(pmd_create_get_property_result_list());
  EXPECT_EQ(p->convert_mib_to_property_for_get(both.get(), nullptr, &empty, results.get()), 0);
  auto r = items(results.get());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].id, P::COLOR_MODE);
  EXPECT_EQ(r[0].result, NPmdResult::NOT_BOUND);
  EXPECT_EQ(r[1].id, P::MAX_PRINT_SPEED);
  EXPECT_EQ(r[1].result, NPmdResult::NOT_BOUND);
  EXPECT_EQ(r[2].result, NPmdResult::PROPERTY_NOT_SUPPORTED);

  Columns bins;
  bins.row(M::PRT_OUTPUT_TYPE, "1.1", 4).row(M::PRT_OUTPUT_TYPE, "1.2", std::nullopt);
  Own<IPmcPtrList<IPmdObject>> list(pmd_create_object_list());
  EXPECT_EQ(p->create_outputtray_list(&bins, list.get()), NPmdResult::NOT_BOUND);
  EXPECT_EQ(list->get_count(), 1u);
}

}  // namespace
