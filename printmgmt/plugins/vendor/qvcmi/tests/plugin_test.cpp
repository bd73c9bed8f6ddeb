// The per-model plug-ins loaded from their folder: their model tables and
// SAP product codes, the devices' time ranges, languages and restart limit,
// the printer's channels, firmware version, RAM storage, job manager and job
// trap subject, and the management-service add-on beside them.
#include "IKORRINiManagement.h"
#include "CPmdKCMIChannels.h"
#include "CPmdKCMITrapSubject.h"
#include "pmaMibCatalog.h"
#include "qvcmi_support.h"

namespace {

using namespace qvtest;

struct DestroyFactory {
  void operator()(IPmdDeviceFactory* f) const {
    if (f) f->destroy();
  }
};
using Factory = std::unique_ptr<IPmdDeviceFactory, DestroyFactory>;

// A new factory of the plug-in NAME, loaded from the plug-in folder.
Factory load(const std::string& name) {
  std::string error;
  void* module = fd::dynlib::open_path(std::string(QVCMI_PLUGINS) + "/lib" + name + ".so", &error);
  EXPECT_NE(module, nullptr) << error;
  if (module == nullptr) return nullptr;
  auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
  EXPECT_NE(create, nullptr);
  return Factory(create ? create(nullptr) : nullptr);
}

std::vector<std::string> texts(const char* const* list) {
  std::vector<std::string> out;
  for (; list != nullptr && *list != nullptr; ++list) out.push_back(*list);
  return out;
}

TEST(QVCMIPlugins, ModelTablesAndProductCodes) {
  struct Case {
    const char* plugin;
    std::size_t rows;
    const char* alias;
    const char* model;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"pmmz3320", 4, "1.3.6.1.4.1.253.8.62.1.20.4.23.1", "Opalis 3342", {"QV20", "QV42"}},
      {"pmmy1020", 8, "1.3.6.1.4.1.253.8.62.1.30.2.2.1", "Welby 1027 EPS", {"WB27", "WB20", "WB2E"}},
      {"pmmz3340", 6, "1.3.6.1.4.1.253.8.62.1.20.4.21.1", "Opalis 3445", {"QV40", "QV35"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    Factory factory = load(c.plugin);
    ASSERT_TRUE(factory);
    EXPECT_EQ(texts(factory->get_supported_product_ids()).size(), c.rows);
    const char* model = nullptr;
    ASSERT_EQ(factory->get_model_name(c.alias, nullptr, &model), 0);
    EXPECT_STREQ(model, c.model);
    void* sap_raw = nullptr;
    ASSERT_EQ(factory->query_interface(NPmdInterfaceIdKCMI::SAP_DEVICE_FACTORY, &sap_raw), 0);
    auto* sap = static_cast<IPmdSAPDeviceFactory*>(sap_raw);
    EXPECT_EQ(texts(sap->get_supported_sap_product_ids()), c.codes);
  }
  // A model without a code keeps its primary row; no code leads to it.
  Factory welby = load("pmmy1020");
  void* sap_raw = nullptr;
  ASSERT_EQ(welby->query_interface(NPmdInterfaceIdKCMI::SAP_DEVICE_FACTORY, &sap_raw), 0);
  auto* sap = static_cast<IPmdSAPDeviceFactory*>(sap_raw);
  bool primary = false;
  EXPECT_STREQ(sap->get_product_id("WB2E", &primary), "1.3.6.1.4.1.253.8.62.1.30.2.2");
  EXPECT_TRUE(primary);
  EXPECT_EQ(sap->get_product_id("WB2F", &primary), nullptr);
  // Each call gives a new factory.
  Factory again = load("pmmy1020");
  EXPECT_NE(again.get(), welby.get());
}

// ------------------------------------------------------------ model devices

class QVCMIModels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    sim_ = new QVSim("127.0.0.246", "qvcmi_device");
    plain_ = new QVSim("127.0.0.247", "qvcmi_plain");
  }
  static void TearDownTestSuite() {
    delete sim_;
    delete plain_;
    sim_ = plain_ = nullptr;
  }
  void SetUp() override {
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(sim_->up() && plain_->up());
  }
  // A device of PRODUCT made by the plug-in NAME on the simulated device.
  Device model_device(const std::string& name, const char* product, bool plain = false) {
    factories_.push_back(load(name));
    if (!factories_.back()) return nullptr;
    auto at = plain ? address("127.0.0.247", plain_->port()) : address("127.0.0.246", sim_->port());
    IPmdDevice* d = nullptr;
    if (factories_.back()->create_device_object(at.get(), product, &d) != 0) return nullptr;
    return Device(d);
  }
  IPmdObject* printer(const Device& d) {
    lists_.push_back(std::make_unique<ObjectList>(d.get(), IPmd::CLASS_PRINTER));
    return lists_.back()->first();
  }
  static QVSim* sim_;
  static QVSim* plain_;
  std::vector<Factory> factories_;
  std::vector<std::unique_ptr<ObjectList>> lists_;
};
QVSim* QVCMIModels::sim_ = nullptr;
QVSim* QVCMIModels::plain_ = nullptr;

TEST_F(QVCMIModels, TimeRangesLanguagesAndRestartLimit) {
  struct Case { const char* plugin; const char* product; std::vector<std::pair<long, long>> times; };
  const Case cases[] = {
      {"pmmz3320", "1.3.6.1.4.1.253.8.62.1.20.4.22", {{0, 0}, {1, -2}, {2, 0}, {60, 0}, {61, -2}}},
      {"pmmy1020", "1.3.6.1.4.1.253.8.62.1.30.2.4.1", {{0, 0}, {1, -2}, {60, 0}, {240, -2}}},
      {"pmmz3340", "1.3.6.1.4.1.253.8.62.1.20.4.19", {{0, 0}, {1, 0}, {240, 0}, {241, -2}, {-1, -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    Device d = model_device(c.plugin, c.product);
    ASSERT_TRUE(d);
    auto* device = dynamic_cast<CPmdQVCMIDevice*>(d.get());
    ASSERT_NE(device, nullptr);
    for (auto [minutes, result] : c.times) {
      EXPECT_EQ(device->validate_power_save_time(minutes), result) << minutes;
      EXPECT_EQ(device->validate_sleep_time(minutes), result) << minutes;
    }
    EXPECT_EQ(device->get_restart_wait_limit(), 180000);
    long index = 0;
    EXPECT_EQ(device->get_interpreter_index(37, &index), 0);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(device->get_interpreter_index(2, &index), -2);
    unsigned long language = 0;
    for (auto [kind, want] : {std::pair{3L, 2UL}, {9L, 1001UL}, {18L, 1UL}, {1L, 4UL}}) {
      EXPECT_EQ(device->get_pdl(kind, &language), 0);
      EXPECT_EQ(language, want) << kind;
    }
    EXPECT_EQ(device->get_jcl_index(), 12);
    EXPECT_STREQ(device->host_system_history_index(), "151");
  }
}

// The restart wait of a model device runs up to 180000 ms: on the
// injected clock, the first 30 s sleep and 18 probes 2.5 s apart (6 s a
// probe) against a device that never answers.
struct WaitOpener : CPmdKCMIDevice {
  static long wait(const CPmdKCMIDevice* device, long budget) {
    return (device->*(&WaitOpener::wait_for_startup))(budget);
  }
};

TEST_F(QVCMIModels, RestartLimitOnTheInjectedClock) {
  auto silent = address("127.0.0.247", fd::test::free_port(false));
  Factory f = load("pmmz3320");
  IPmdDevice* raw = nullptr;
  ASSERT_EQ(f->create_device_object(silent.get(), "1.3.6.1.4.1.253.8.62.1.20.4.22", &raw), 0);
  Device d(raw);
  auto* device = dynamic_cast<CPmdKCMIDevice*>(d.get());
  device->get_snmp_setting().set_timeout(30);
  device->get_snmp_setting().set_retry_times(0);
  CPmdManualClock clock;
  device->set_clock(&clock);
  EXPECT_EQ(WaitOpener::wait(device, 6000), NPmaError::ERR_TIMEOUT);
  EXPECT_EQ(clock.sleep_count(), 1 + 18);
  EXPECT_EQ(clock.total_slept_ms(), 30000 + 18 * 2500);
  device->set_clock(nullptr);
}

// The write and trap communities are settings with the family's defaults.
TEST_F(QVCMIModels, CommunitiesFromTheSecretSettings) {
  Device d = model_device("pmmz3320", "1.3.6.1.4.1.253.8.62.1.20.4.22");
  ASSERT_TRUE(d);
  const CPmcSNMPSetting& s = as_device(d.get())->get_snmp_setting();
  EXPECT_STREQ(s.community().write_community.get(), "vintola");
  EXPECT_STREQ(s.community().trap_community.get(), "KRWM_dusk");
}

TEST_F(QVCMIModels, PrinterChannelsVersionAndStorage) {
  struct Case { bool plain; std::vector<long> classes; const char* version; };
  for (const Case& c : {Case{false, {IPmd::CLASS_CHANNEL_PORT9100, IPmd::CLASS_CHANNEL_IPP, IPmd::CLASS_CHANNEL_USB},
                             "1.20.3"},
                        Case{true, {}, "2.0.1"}}) {
    SCOPED_TRACE(c.plain);
    Device d = model_device("pmmz3340", "1.3.6.1.4.1.253.8.62.1.20.4.20", c.plain);
    ASSERT_TRUE(d);
    Object p = printer_of(d);
    auto* qvp = dynamic_cast<TestQVPrinter*>(p.get());
    std::vector<long> classes;
    IPmdObject* made = nullptr;
    if (qvp->create_port9100(&made) == 0) classes.push_back(Object(made)->get_class_id());
    if (qvp->create_ipp(&made) == 0) classes.push_back(Object(made)->get_class_id());
    Own<IPmcPtrList<IPmdObject>> usb(pmd_create_object_list());
    const long usb_rc = qvp->add_usb_to_list(usb.get());
    EXPECT_EQ(usb_rc, c.plain ? NPmdResult::NOT_SUPPORTED : 0);
    for (IPmdObject* u : pointers<IPmdObject>(usb.get())) {
      classes.push_back(u->get_class_id());
      EXPECT_STREQ(dynamic_cast<CPmdKCMISimpleChannel*>(u)->get_channel_index(), "19");
    }
    EXPECT_EQ(classes, c.classes);
    auto version = read(p.get(), {NPmdPrinterProperty::ROM_VERSION});
    EXPECT_EQ(version[NPmdPrinterProperty::ROM_VERSION].text, c.version);
  }
  // An error asking the first USB protocol is returned, the list unchanged.
  auto at = address("127.0.0.247", fd::test::free_port(false));
  IPmdDevice* raw = nullptr;
  Factory f = load("pmmz3340");
  ASSERT_EQ(f->create_device_object(at.get(), "1.3.6.1.4.1.253.8.62.1.20.4.20", &raw), 0);
  Device silent(raw);
  as_device(silent.get())->get_snmp_setting().set_timeout(200);
  as_device(silent.get())->get_snmp_setting().set_retry_times(0);
  Object p = printer_of(silent);
  Own<IPmcPtrList<IPmdObject>> usb(pmd_create_object_list());
  EXPECT_NE(dynamic_cast<TestQVPrinter*>(p.get())->add_usb_to_list(usb.get()), 0);
  EXPECT_NE(dynamic_cast<TestQVPrinter*>(p.get())->add_usb_to_list(usb.get()), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(usb->get_count(), 0u);
}

// With a hard disk the form and logo area is not offered (and not asked
// of the device); the PLW area of a printer with a PLW interpreter is
// read-only.
TEST_F(QVCMIModels, RamStorage) {
  Device d = model_device("pmmz3320", "1.3.6.1.4.1.253.8.62.1.20.4.22");
  ASSERT_TRUE(d);
  IPmdObject* printer_object = printer(d);
  ASSERT_NE(printer_object, nullptr);
  ObjectList rams(printer_object, IPmd::CLASS_STORAGE_RAM);
  IPmdObject* ram = rams.first();
  ASSERT_NE(ram, nullptr);
  const int gets = sim_->agent().gets();
  auto got = read(ram, {NPmdStorageProperty::FORM_LOGO_AREA_SIZE});
  EXPECT_EQ(got[NPmdStorageProperty::FORM_LOGO_AREA_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(sim_->agent().gets(), gets);
  EXPECT_EQ(write(ram, Values().number(NPmdStorageProperty::FORM_LOGO_AREA_SIZE, 64)),
            NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(write(ram, Values().number(NPmdStorageProperty::PLW_AREA_SIZE, 64)), NPmdResult::READ_ONLY);
}

// The model printer's job manager reads the texts in the character set of
// the device's localization (17 where it has none); job traps of the host
// system and its history reach the job trap subject, others do not.
TEST_F(QVCMIModels, JobManagerAndTrapSubject) {
  for (bool plain : {false, true}) {
    Device d = model_device("pmmy1020", "1.3.6.1.4.1.253.8.62.1.30.2.1", plain);
    ASSERT_TRUE(d);
    IPmdObject* p = printer(d);
    ASSERT_NE(p, nullptr);
    Manager m = manager_of(p);
    auto* multi = dynamic_cast<CPmdQVCMIMultiCharSetPrinterJobManager*>(m.get());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->get_character_set(), plain ? 17u : 106u);
    auto l = ids({NPmdJob::NUP});
    IPmdJobList* raw = nullptr;
    ASSERT_EQ(m->create_job_list(nullptr, l.get(), &raw, nullptr), 0);
    JobList current(raw);
    EXPECT_EQ(instances(current.get()),
              plain ? std::vector<std::string>{} : std::vector<std::string>({"101.1", "101.2", "101.4"}));
  }
  Device d = model_device("pmmy1020", "1.3.6.1.4.1.253.8.62.1.30.2.1");
  IPmdObject* p = printer(d);
  void* made = nullptr;
  ASSERT_EQ(p->create_interface(NPmdInterfaceId::JOB_TRAP_SUBJECT, &made), 0);
  auto* subject = static_cast<IPmdTrapSubject<IPmdJob*>*>(made);
  auto* kcmi_subject = dynamic_cast<CPmdKCMIJobTrapSubject*>(subject);
  ASSERT_NE(kcmi_subject, nullptr);
  for (auto [index, accepted] : {std::pair{151L, true}, {101L, true}, {1L, false}}) {
    Own<IPmaDataAccess> trap(pma_create_data_access(nullptr));
    trap->add_write_number(2015, "0", NPmcAsnDatum::ASNTYPE_INTEGER, index);
    EXPECT_EQ(kcmi_subject->is_valid_trap(trap.get()), accepted) << index;
  }
  EXPECT_EQ(subject->destroy(), 0);
}

// With the management-service add-on beside the plug-ins, the device of a
// served model hands out the factory of its management interfaces.
TEST_F(QVCMIModels, ManagementAddOnBesideThePlugins) {
  struct Case { const char* plugin; const char* product; unsigned long level; };
  for (const Case& c : {Case{"pmmz3320", "1.3.6.1.4.1.253.8.62.1.20.4.23.1", 2},
                        Case{"pmmy1020", "1.3.6.1.4.1.253.8.62.1.30.2.4", 1},
                        Case{"pmmz3340", "1.3.6.1.4.1.253.8.62.1.20.4.21", 3}}) {
    Device d = model_device(c.plugin, c.product);
    ASSERT_TRUE(d) << c.plugin;
    void* out = nullptr;
    ASSERT_EQ(d->create_interface(NKORRINiAddOn::kManagementId, &out), 0) << c.plugin;
    auto* management = static_cast<IKORRINiManagement*>(out);
    EXPECT_EQ(management->get_service_level(), c.level) << c.plugin;
    management->destroy();
  }
}

}  // namespace
