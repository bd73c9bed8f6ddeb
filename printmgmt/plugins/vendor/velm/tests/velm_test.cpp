// The VELM library through a per-model test plug-in: the factory's model
// table, the device's withdrawn properties and settings, the printer,
// storage, web server, Ethernet and jobs on simulated devices, and writes
// at each reset level on the scripted peer.
#include "CPmdVELMDevice.h"
#include "CPmdVELMPrinter.h"
#include "qvcmi_support.h"

#include <algorithm>

namespace {

using namespace qvtest;
namespace DP = NPmdDeviceProperty;

// These repeat the ids compiled into the test plug-in, which is loaded at run time and shares no
// header with this file. The two places must be changed together.
constexpr const char* kVELM = "1.3.6.1.4.1.8072.9999.9999.1.800";
constexpr const char* kVELMSecond = "1.3.6.1.4.1.8072.9999.9999.1.801";
// Separate loopback addresses let both simulated devices run side by side during the suite.
constexpr const char* kVELMSim = "127.0.2.41";
constexpr const char* kVELMPlain = "127.0.2.42";

// Loads the plug-in on the first call and keeps one factory for the whole test program. It goes
// through the exported C entry point, as a host program would, so the tests also cover the export
// and its name.
IPmdDeviceFactory& velm_factory() {
  static std::unique_ptr<IPmdDeviceFactory, DestroyFactory> f([] {
    std::string error;
    // The handle is not closed: the factory's code and its model table live in the module and must
    // stay mapped for as long as the factory and its devices are used.
    void* module = fd::dynlib::open_path(VELM_TEST_PLUGIN, &error);
    EXPECT_NE(module, nullptr) << error;
    auto create = module ? fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory") : nullptr;
    // The entry point accepts a null result pointer, and a failure shows as a null factory.
    return create ? create(nullptr) : nullptr;
  }());
  return *f;
}

// Returns an empty Device when the factory refuses, so callers test it with ASSERT_TRUE before
// use.
Device make_velm(const std::string& host, int port) {
  auto at = address(host, port);
  IPmdDevice* d = nullptr;
  if (velm_factory().create_device_object(at.get(), kVELM, &d) != 0) return nullptr;
  CPmdSNMPSetting& s = as_device(d)->get_snmp_setting();
  s.set_read_community(kSimCommunity);
  // Replaces the plug-in's default of 10000 ms to keep failing requests short. A test of the
  // defaults therefore can't use a device from here.
  s.set_timeout(1000);
  return Device(d);
}

// A device with no agent behind it: anything sent would fail.
Device silent_velm() { return make_velm("127.0.2.46", fd::test::free_port(false)); }

// snmpsim serving data/NAME.data.
class VELMSim {
 public:
  // The agent reads its own record format, so the data file is converted into the temporary
  // directory before the agent is started on it.
  VELMSim(const std::string& host, const std::string& name) : m_dir("fdvelmsim") {
    const std::string snmprec = m_dir.file(name + ".snmprec");
    fd::test::snmprec_from_data(std::string(VELM_TEST_DATA) + "/" + name + ".data", snmprec);
    m_agent = std::make_unique<SimAgent>(host, snmprec, kSimCommunity, "velm-");
  }
  bool up() const { return m_agent->up(); }
  int port() const { return m_agent->port(); }

 private:
  // The order of these two members matters. Members are destroyed in reverse, so the agent goes
  // first and the directory holding its record file is removed after it.
  fd::test::TempDir m_dir;
  std::unique_ptr<SimAgent> m_agent;
};

// ------------------------------------------------------------ factory

class TableFactory final : public CPmdVELMDeviceFactory {
 public:
  using CPmdVELMDeviceFactory::CPmdVELMDeviceFactory;

 protected:
  // The protected destructor rules out a plain delete from outside, which is why the tests hold
  // these factories with DestroyFactory.
  ~TableFactory() override = default;
  // Stands for a device that can't be made: the factory must turn this null into NO_MEMORY.
  CPmdDevice* new_device(const char*, const char*) override { return nullptr; }
};

// Checks name lookup and refusal on the plug-in's table first, then on two small factories that
// reach the empty table and the failed creation.
TEST(VELMFactory, ModelTable) {
  IPmdDeviceFactory& f = velm_factory();
  ASSERT_EQ(f.get_supported_product_ids()[0], std::string(kVELM));
  // Two rows of one id: the first one's name; the row without id is
  // passed over.
  const char* model = nullptr;
  ASSERT_EQ(f.get_model_name(kVELM, nullptr, &model), 0);
  EXPECT_STREQ(model, "VELM Test 800");
  ASSERT_EQ(f.get_model_name(kVELMSecond, nullptr, &model), 0);
  EXPECT_STREQ(model, "VELM Test 801");
  // This id is the first one without its last digit, so it would match if the lookup compared
  // prefixes. The next check shows that the failed call cleared the pointer, which still held
  // "VELM Test 801".
  EXPECT_NE(f.get_model_name("1.3.6.1.4.1.8072.9999.9999.1.80", nullptr, &model), 0);
  EXPECT_EQ(model, nullptr);
  auto at = address(kVELMSim, fd::test::free_port(false));
  IPmdDevice* d = nullptr;
  // No agent listens at this address; the refusal comes from the id alone. The outer call answers
  // REFUSED, not the NOT_SUPPORTED of create_real_device_object.
  EXPECT_EQ(f.create_device_object(at.get(), "1.3.6.1.4.1.8072.9999.9999.1.802", &d), NPmdResult::REFUSED);
  EXPECT_EQ(d, nullptr);

  // A table of no rows serves nothing; a device that cannot be made is -3.
  static constexpr CPmdVELMDeviceFactory::CModel kRows[] = {{kVELM, "VELM"}};
  // The id list names the product in both factories below. With a count of 0 the lookup loop
  // doesn't run, so the id is refused although it is listed: the model rows decide, not the list.
  static constexpr const char* kIds[] = {kVELM, nullptr};
  std::unique_ptr<IPmdDeviceFactory, DestroyFactory> empty(new TableFactory(kRows, 0, kIds));
  EXPECT_NE(empty->get_model_name(kVELM, nullptr, &model), 0);
  EXPECT_EQ(empty->create_device_object(at.get(), kVELM, &d), NPmdResult::REFUSED);
  // The same row with a count of 1 is found, so the call gets as far as new_device and its null.
  std::unique_ptr<IPmdDeviceFactory, DestroyFactory> failing(new TableFactory(kRows, 1, kIds));
  EXPECT_EQ(failing->create_device_object(at.get(), kVELM, &d), NPmdResult::NO_MEMORY);
}

// ------------------------------------------------------------ device, printer, objects

class VELMDevices : public ::testing::Test {
 protected:
  // Starts the two agents once for the suite. Without the simulator program both pointers stay
  // null, which SetUp reads as a reason to skip.
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    sim_ = new VELMSim(kVELMSim, "velm_device");
    plain_ = new VELMSim(kVELMPlain, "velm_plain");
  }
  static void TearDownTestSuite() {
    // Also runs when nothing was started; deleting a null pointer does nothing.
    delete sim_;
    delete plain_;
    sim_ = plain_ = nullptr;
  }
  void SetUp() override {
    // Has to come before the next line, which dereferences both pointers.
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(sim_->up() && plain_->up());
  }
  static VELMSim* sim_;
  static VELMSim* plain_;
};
VELMSim* VELMDevices::sim_ = nullptr;
VELMSim* VELMDevices::plain_ = nullptr;

TEST_F(VELMDevices, DeviceTypesSettingsAndWithdrawnProperties) {
  Device d = make_velm(kVELMSim, sim_->port());
  ASSERT_TRUE(d);
  // The cast reaches methods that the public device interface does not offer, and proves that the
  // plug-in made a VELM device.
  auto* device = dynamic_cast<CPmdVELMDevice*>(d.get());
  ASSERT_NE(device, nullptr);
  // These indexes are the strings of create_device_type_table, and the scanner asked for below is
  // a type that table leaves out.
  EXPECT_EQ(device->get_device_type_count(), 4);
  EXPECT_STREQ(device->controller_index(), "10");
  EXPECT_STREQ(device->host_system_index(), "101");
  EXPECT_STREQ(device->host_system_history_index(), "151");
  std::string index;
  EXPECT_EQ(device->get_device_index(NPmdHrDeviceType::strKHrDeviceScanner, &index), NPmdResult::NOT_SUPPORTED);
  long charset = 0;
  EXPECT_EQ(device->get_character_set(&charset), 0);
  EXPECT_EQ(charset, 3);
  // A fresh device straight from the factory, because make_velm has already replaced the default
  // timeout on the other one. Nothing is sent, so the address needs no agent.
  auto at = address("127.0.2.46", fd::test::free_port(false));
  IPmdDevice* raw = nullptr;
  ASSERT_EQ(velm_factory().create_device_object(at.get(), kVELM, &raw), 0);
  Device fresh(raw);
  const CPmcSNMPSetting& s = as_device(raw)->get_snmp_setting();
  EXPECT_EQ(s.get_timeout(), 10000);
  EXPECT_EQ(s.get_retry_times(), 0);

  // The name is read along with the four withdrawn properties as a control: it must arrive from
  // the agent, so the other four errors can't be put down to a device that does not answer.
  auto got = read(d.get(), {DP::SLEEP_TIME, DP::POWER_SAVE_TIME, DP::PRODUCT_CODE, DP::SERIAL_NUMBER, DP::NAME});
  for (unsigned long id : {DP::SLEEP_TIME, DP::POWER_SAVE_TIME, DP::PRODUCT_CODE, DP::SERIAL_NUMBER})
    EXPECT_EQ(got[id].result, NPmdResult::PROPERTY_NOT_SUPPORTED) << std::hex << id;
  EXPECT_EQ(got[DP::NAME].text, "velm-sim");
  // The network objects: web server and Ethernet, no TCP/IP or IPX/SPX.
  ObjectList network(d.get(), IPmd::CLASS_NETWORK);
  std::vector<long> classes;
  for (IPmdObject* o : network.objects()) classes.push_back(static_cast<long>(o->get_class_id()));
  // Sorted so that the order in which the device lists its objects doesn't matter; the expected
  // list has to be in ascending order of class id.
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes, std::vector<long>({IPmd::CLASS_ETHERNET, IPmd::CLASS_EWS}));
}

TEST_F(VELMDevices, PrinterVersionChannelsTraysAndStorage) {
  struct Case { const char* host; VELMSim* sim; const char* version; bool memory; };
  // The first device has a version in its description and a memory size. The second gives an empty
  // version with result 0, which means its description was read but yielded no version text; a
  // missing description would have been an error.
  for (const Case& c : {Case{kVELMSim, sim_, "2.3 (build V9)", true}, Case{kVELMPlain, plain_, "", false}}) {
    SCOPED_TRACE(c.host);
    Device d = make_velm(c.host, c.sim->port());
    ASSERT_TRUE(d);
    ObjectList printers(d.get(), IPmd::CLASS_PRINTER);
    IPmdObject* printer = printers.first();
    // A null from an empty printer list fails this cast too, so the reads below have a printer to
    // work on.
    ASSERT_NE(dynamic_cast<CPmdVELMPrinter*>(printer), nullptr);
    auto got = read(printer, {NPmdPrinterProperty::ROM_VERSION, NPmdPrinterProperty::STARTUP_PAGE});
    EXPECT_EQ(got[NPmdPrinterProperty::ROM_VERSION].result, 0);
    EXPECT_EQ(got[NPmdPrinterProperty::ROM_VERSION].text, c.version);
    EXPECT_EQ(got[NPmdPrinterProperty::STARTUP_PAGE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
    // The error belongs to the listing itself; an empty list with result 0 would not pass.
    EXPECT_EQ(ObjectList(printer, IPmd::CLASS_CHANNEL).result(), NPmdResult::NOT_SUPPORTED);

    // Expected on both devices, as the storage object is made without asking for the memory size.
    // The difference between them shows up in the capacity read.
    ObjectList ram(printer, IPmd::CLASS_STORAGE_RAM);
    ASSERT_EQ(ram.objects().size(), 1u);
    EXPECT_EQ(ram.first()->get_class_id(), IPmd::CLASS_STORAGE_RAM);
    EXPECT_NE(dynamic_cast<CPmdVELMStorageRAM*>(ram.first()), nullptr);
    auto size = read(ram.first(), {NPmdStorageProperty::CAPACITY, NPmdStorageProperty::REST});
    EXPECT_EQ(size[NPmdStorageProperty::REST].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
    if (c.memory) {
      EXPECT_EQ(size[NPmdStorageProperty::CAPACITY].result, 0);
      EXPECT_EQ(size[NPmdStorageProperty::CAPACITY].number, 131072);
      ObjectList trays(printer, IPmd::CLASS_INPUT_TRAY);
      ASSERT_EQ(trays.objects().size(), 1u);
      // Two checks, because the printer must replace the KCMI tray and not merely supply something
      // that can be used as an IETF tray.
      EXPECT_EQ(dynamic_cast<CPmdKCMIInputTray*>(trays.first()), nullptr);
      EXPECT_NE(dynamic_cast<CPmdIETFInputTray*>(trays.first()), nullptr);
    } else {
      // The error code is left open, since the point is that a missing size does not pass for a
      // capacity of 0.
      EXPECT_NE(size[NPmdStorageProperty::CAPACITY].result, 0);
    }
  }
}

// The web server answers fixed values and Ethernet withdraws its type,
// without a request (the device has no agent); nothing can be written.
TEST_F(VELMDevices, WebServerAndEthernetWithoutRequests) {
  namespace WP = NPmdEWSProperty;
  namespace EP = NPmdEthernetProperty;
  // With no agent behind the device, a property that sent a request would come back with an error
  // in place of the values expected below.
  Device d = silent_velm();
  ASSERT_TRUE(d);
  // The objects are built directly on the device and not taken from its lists, so the result rests
  // on their own methods.
  Object ews(new CPmdVELMEWS(as_device(d.get())));
  auto got = read(ews.get(), {WP::STATUS, WP::LISTEN_SOCKET, WP::MAX_CONNECTIONS, WP::CONNECTION_TIMEOUT});
  EXPECT_EQ(got[WP::STATUS].result, 0);
  // The constants of the web server class: status 1 and port 80, both with result 0.
  EXPECT_EQ(got[WP::STATUS].number, 1);
  EXPECT_EQ(got[WP::LISTEN_SOCKET].result, 0);
  EXPECT_EQ(got[WP::LISTEN_SOCKET].number, 80);
  EXPECT_EQ(got[WP::MAX_CONNECTIONS].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(got[WP::CONNECTION_TIMEOUT].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  Object ethernet(new CPmdVELMEthernet(as_device(d.get())));
  auto eth = read(ethernet.get(), {EP::TYPE, EP::DETECTED_TYPE});
  EXPECT_EQ(eth[EP::TYPE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(eth[EP::DETECTED_TYPE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);

  struct Case { IPmdObject* object; unsigned long id; long result; };
  // Fixed values must refuse a write as READ_ONLY, withdrawn ones as PROPERTY_NOT_SUPPORTED. A
  // caller can so tell a value that can be read from one that does not exist.
  for (const Case& c : {Case{ews.get(), WP::STATUS, NPmdResult::READ_ONLY},
                        Case{ews.get(), WP::LISTEN_SOCKET, NPmdResult::READ_ONLY},
                        Case{ews.get(), WP::MAX_CONNECTIONS, NPmdResult::PROPERTY_NOT_SUPPORTED},
                        Case{ews.get(), WP::CONNECTION_TIMEOUT, NPmdResult::PROPERTY_NOT_SUPPORTED},
                        Case{ethernet.get(), EP::TYPE, NPmdResult::PROPERTY_NOT_SUPPORTED}}) {
    std::map<unsigned long, long> results;
    const long rc = write(c.object, Values().number(c.id, 1), &results);
    // A refusal may come back as the return code of the whole write or in the property's own
    // entry, and either is accepted. If the entry is missing, the map supplies 0, which differs
    // from the expected codes and fails the check.
    EXPECT_EQ(rc != 0 ? rc : results[c.id], c.result) << std::hex << c.id;
  }
}

// "file-register" and "unknown" jobs are print jobs on a VELM device (other
// jobs on a QVCMI device); input tray and pages per side are not offered,
// nothing asked for them; a clone is a VELM job with status 1.
TEST_F(VELMDevices, JobsOfTheCurrentTable) {
  Device d = make_velm(kVELMSim, sim_->port());
  ASSERT_TRUE(d);
  ObjectList printers(d.get(), IPmd::CLASS_PRINTER);
  Manager manager = manager_of(printers.first());
  ASSERT_TRUE(manager);
  // The manager is reached through its internal interface, the one create_job_manager_interface
  // hands out, and then cast down to the VELM class.
  auto* velm = dynamic_cast<CPmdVELMPrinterJobManager*>(static_cast<IPmdJobManagerInternal*>(
      dynamic_cast<CPmdKCMIPrinterJobManager*>(manager.get())));
  ASSERT_NE(velm, nullptr);
  EXPECT_EQ(velm->get_supported_job_operations(), 1u);
  EXPECT_EQ(velm->get_character_set(), 3u);
  // The capital letter in the third name is enough to leave the VELM mapping and get the QVCMI
  // class. The line after these asks the QVCMI mapping directly and shows that "file-register"
  // would be a host system job without the override.
  EXPECT_EQ(velm->get_job_classId("file-register"), IPmd::CLASS_PRINT_JOB);
  EXPECT_EQ(velm->get_job_classId("unknown"), IPmd::CLASS_PRINT_JOB);
  EXPECT_EQ(velm->get_job_classId("Unknown"), IPmd::CLASS_HOST_SYSTEM_JOB);
  EXPECT_EQ(NPmdQVCMIJob::job_type_class("file-register"), IPmd::CLASS_HOST_SYSTEM_JOB);

  // The list is requested with the two properties that a VELM job does not offer; creating it must
  // succeed all the same.
  auto l = ids({NPmdJob::INPUT_TRAY, NPmdJob::NUP});
  IPmdJobList* raw = nullptr;
  ASSERT_EQ(manager->create_job_list(nullptr, l.get(), &raw, nullptr), 0);
  JobList current(raw);
  // An instance id is the table prefix and the job index: "101.1" is job 1 under host system index
  // 101.
  EXPECT_EQ(instances(current.get()), std::vector<std::string>({"101.1", "101.2", "101.4"}));
  // The loop checks that the base manager built its jobs through create_KCMI_job_object and took
  // over the class fixed there.
  for (IPmdJob* job : pointers<IPmdJob>(current.get())) {
    EXPECT_NE(dynamic_cast<CPmdVELMPrinterJob*>(job), nullptr);
    EXPECT_EQ(job->get_class_id(), IPmd::CLASS_PRINT_JOB);
  }
  IPmdJob* job = job_at(current.get(), "101.1");
  ASSERT_NE(job, nullptr);
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  // The call as a whole returns 0 and gives one entry for each requested id; the refusal sits in
  // the entries.
  ASSERT_EQ(job->get_property_list(l.get(), &out), 0);
  // Takes ownership of the list before the assertions that follow, which may leave the test early.
  Own<IPmcPtrList<IPmd::CGetPropertyResult>> results(out);
  ASSERT_EQ(out->get_count(), 2u);
  for (const auto& e : items(out)) EXPECT_EQ(e.result, NPmdResult::PROPERTY_NOT_SUPPORTED) << std::hex << e.id;

  IPmdJob* copy = nullptr;
  ASSERT_EQ(job->clone(&copy), 0);
  // Owns the copy from here on, so a failed assertion below does not leak it.
  Job clone(copy);
  ASSERT_NE(dynamic_cast<CPmdVELMPrinterJob*>(copy), nullptr);
  // The status is the constructor's starting value, while the instance id must be that of the
  // original.
  EXPECT_EQ(dynamic_cast<CPmdKCMIPrinterJob*>(copy)->get_status(), NPmdJob::STATUS_OTHER);
  EXPECT_EQ(dynamic_cast<CPmdPrinterJob*>(copy)->get_instanceId(), std::string("101.1"));
  EXPECT_EQ(job->clone(nullptr), NPmdResult::BAD_ARGUMENT);
}

// ------------------------------------------------------------ writes

// No lock: a write that asks for it fails before anything is sent.  No
// reset and no wait: a level 1 write (either wait mode) and a level 2
// write that waits are sent and then fail; a level 2 write that does not
// wait succeeds.
TEST(VELMWrite, ResetLevelsAndWaitModes) {
  std::string why;
  // Skips with the stated reason when the scripted peer can't be run here.
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  fd::test::TempDir dir("fdvelmpeer");
  const std::string data = dir.file("peer.data");
  fd::test::write_text(data, fd::test::read_text(std::string(VELM_TEST_DATA) + "/velm_peer.data"));
  fd::test::SnmpAgent agent("127.0.2.43", 1, data);
  Device d = make_velm("127.0.2.43", agent.port());
  ASSERT_TRUE(d);
  CPmdDevice* device = as_device(d.get());
  // The peer expects another community than the simulator, so the read community from make_velm is
  // replaced and a write community added.
  device->get_snmp_setting().set_read_community("private");
  device->get_snmp_setting().set_write_community("private");

  using R = NPmdDeviceResetMode::EResetMode;
  using W = NPmdSetPropertyMode::EWaitMode;
  // The last field is a running total over the cases, not the number of writes of one case: the
  // agent's record is not cleared in between. Adding, removing or reordering cases means counting
  // that column again.
  struct Case { R level; W wait; bool lock; long result; std::size_t sent; };
  // The lock case stops at lock() and leaves the total at 0. The next three are sent, raising it
  // to 1, 2 and 3, and then fail: two on the plug-in reset, the third on the wait for startup. The
  // last one needs neither, succeeds and brings it to 4.
  const Case cases[] = {
      {NPmdDeviceResetMode::RESET_NONE, NPmdSetPropertyMode::WAIT_FOR_STARTUP, true, NPmdResult::NOT_SUPPORTED, 0},
      {NPmdDeviceResetMode::RESET_BY_PLUGIN, NPmdSetPropertyMode::WAIT_FOR_STARTUP, false,
       NPmdResult::NOT_SUPPORTED, 1},
      {NPmdDeviceResetMode::RESET_BY_PLUGIN, NPmdSetPropertyMode::NO_WAIT, false, NPmdResult::NOT_SUPPORTED, 2},
      {NPmdDeviceResetMode::RESET_BY_DEVICE, NPmdSetPropertyMode::WAIT_FOR_STARTUP, false,
       NPmdResult::NOT_SUPPORTED, 3},
      {NPmdDeviceResetMode::RESET_BY_DEVICE, NPmdSetPropertyMode::NO_WAIT, false, 0, 4},
  };
  for (const Case& c : cases) {
    // A new access for each case, so that one write carries one value and doesn't pick up those of
    // the case before.
    Own<IPmaDataAccess> access(device->create_data_access(nullptr));
    ASSERT_EQ(access->add_write_number(2544, "1", NPmcAsnDatum::ASNTYPE_INTEGER, 30), 0);
    CPmdDeviceResetMode mode;
    mode.level = c.level;
    mode.wait = c.wait;
    IPmaDataAccess* reply = nullptr;
    EXPECT_EQ(device->set_mib_instance(access.get(), mode, c.lock, &reply), c.result) << c.level << c.wait;
    // Takes over the reply after failed calls as well, because a write that fails in its reset or
    // wait step has already been sent.
    Own<IPmaDataAccess> keep(reply);
    // Compared even when an error was expected: this tells a write refused before sending from one
    // that failed afterwards.
    EXPECT_EQ(agent.typed_sets().size(), c.sent) << c.level << c.wait;
  }
  // The power-save time is not offered: nothing is sent.
  std::map<unsigned long, long> results;
  // The device has a working agent and a write community here, so the refusal comes from the
  // property itself. The total of 4 left by the table above must not move.
  const long rc = write(d.get(), Values().number(DP::POWER_SAVE_TIME, 10), &results);
  EXPECT_EQ(rc != 0 ? rc : results[DP::POWER_SAVE_TIME], NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(agent.typed_sets().size(), 4u);
}

}  // namespace
