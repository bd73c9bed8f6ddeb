// "Add Device" and "Device Identity Info" over an installation of this
// build: its device types, its device plug-ins and the job-template
// service's list of supported types (given to the test service), against a
// simulated Opalis 3320, and a device of one model of each other per-model
// plug-in (the KCMI and QVCMI plug-ins' device data, as the end-to-end test
// builds it), in a network of the test's own.
#include "e2e_support.h"
#include "netns_agents.h"
#include "search_support.h"

#include <deviceops/CRVDeviceDisplayNameSetDlg.h>
#include <deviceops/CRVServiceTargetAddAttrDeviceDlg.h>
#include <deviceops/DeviceOpsText.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVService.h>

#include <IPmdDevice.h>
#include <pmcNetKit.h>
#include <pmmPlugHost.h>

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QComboBox>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace search_test;
using qvstd::CQVString;

constexpr const char* kPrimary = "1.3.6.1.4.1.253.8.62.1.20.4.22";
constexpr const char* kSecond = "1.3.6.1.4.1.253.8.62.1.20.4.22.1";
constexpr const char* kModel = "Opalis 3320";
constexpr const char* kDevice = "127.0.30.1";

// "Add Device" going on with attribute reading when asked.
class AddDialog : public CRVServiceTargetAddAttrDeviceDlg {
 protected:
  int AskAttributeReading() override { return fd::ui::IDYES; }
};

// Selects MODEL in the device-type list (SELF's control TYPES) and then,
// unless it is empty, the software version named SOFTWARE; the software
// version shown afterwards.
std::string Choose(QWidget* dialog, const char* types, const char* model, const char* software = "") {
  auto* type_list = dialog->findChild<QComboBox*>(types);
  auto* software_list = dialog->findChild<QComboBox*>("1166");
  if (type_list == nullptr || software_list == nullptr) return "(no lists)";
  const int row = type_list->findText(model);
  if (row < 0) return "(no model)";
  type_list->setCurrentIndex(row);
  if (*software) {
    const int version = software_list->findText(software);
    if (version < 0) return "(no software version)";
    software_list->setCurrentIndex(version);
  }
  return software_list->currentText().toStdString();
}

std::string StoredType(World& world, const std::string& address) {
  CRVCommonTarget target;
  return world.targets->IsTargetAddressExist(address.c_str(), target) ? target.GetDeviceType().c_str() : "(none)";
}

// What the program's log gained since BEFORE (its size then).
std::string LogSince(std::size_t before) {
  const std::string text = fd::test::read_text(fd::paths::log_dir() + "/TasklineEditor.log");
  return text.size() > before ? text.substr(before) : std::string();
}
std::size_t LogSize() {
  try {
    return fd::test::read_text(fd::paths::log_dir() + "/TasklineEditor.log").size();
  } catch (...) {
    return 0;
  }
}

// The SNMP records of a device of the installed KCMI catalogue, with the
// overlay of these tests and SERIAL as its serial number; empty with WHY
// said when the catalogue cannot be read.
std::string DeviceRecords(const fd::e2e::Installation& installation, const std::string& folder, const char* serial,
                          std::string* why) {
  std::string records = fd::e2e::KcmiDeviceRecords(
      installation, folder, fd::test::read_text(E2E_DATA_DIR "/kcmi_overlay.snmprec"), why);
  for (std::size_t at; (at = records.find("@SERIAL@")) != std::string::npos;) records.replace(at, 8, serial);
  return records;
}

// The model name of the device the installed plug-ins make of what answers
// at ADDRESS with COMMUNITY, as the dialog's device check makes it (the
// plug-in manager's SNMP device creator): the per-model plug-in that serves
// the device's sysObjectID names its model; without one, the generic
// plug-in would make the device.
std::string IdentifiedModel(const std::string& address, const std::string& community) {
  long rc = 0;
  std::unique_ptr<IPmcNetworkAddress, void (*)(IPmcNetworkAddress*)> at(pmc_create_network_address(&rc),
                                                                         [](IPmcNetworkAddress* a) { a->release(); });
  if (!at || at->set_host(address.c_str()) != 0 || at->set_port(0) != 0) return "(no address)";
  std::unique_ptr<IPmmPluginManager, void (*)(IPmmPluginManager*)> plugins(pmd_create_plugin_manager(&rc),
                                                                           [](IPmmPluginManager* m) { m->destroy(); });
  if (!plugins || plugins->load() != 0) return "(no plug-ins)";
  void* part = nullptr;
  if (plugins->query_interface(NPmmDeviceCreator::SNMP_DEVICE_CREATOR, &part) != 0 || part == nullptr)
    return "(no device creator)";
  auto* creator = static_cast<IPmmSnmpDeviceCreator*>(part);
  std::unique_ptr<IPmmSnmpParameter, void (*)(IPmmSnmpParameter*)> parameter(
      creator->create_snmp_parameter(&rc), [](IPmmSnmpParameter* p) { p->release(); });
  if (!parameter) return "(no parameter)";
  parameter->set_read_community(community.c_str());
  IPmdDevice* made = nullptr;
  if (creator->create_device_object(at.get(), parameter.get(), made, 0) != 0 || made == nullptr) return "(no device)";
  const std::string model = made->get_model_name() ? made->get_model_name() : "(no model name)";
  made->destroy();
  return model;
}

TEST(InstalledAddDevice, EveryProductIdStoresTheTypeItShowsAndTheDeviceCheckNamesBoth) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::TempDir root("fdinstadd");
  const fd::e2e::Installation installation(root.path());
  std::string why;
  const std::string records = DeviceRecords(installation, root.path(), "300001", &why);
  ASSERT_FALSE(records.empty()) << why;
  fd::test::netns::SimAgents agents({{kDevice, kPrimary, "opalis", "lab", "0000AA003001"}},
                                    installation.secret_default("StandardDevice.ReadCommunity"), 161,
                                    {.records = records});
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();
  World world(1, installation.prefix());
  QuickProgress progress;
  EXPECT_EQ(IdentifiedModel(kDevice, installation.secret_default("StandardDevice.ReadCommunity")), kModel);

  // With the attributes read: the choice that shows the primary product id
  // (the one preselected) is the device found at the address.
  {
    AddDialog dialog;
    dialog.SetActiveService(world.services[0]);
    EXPECT_EQ(Choose(&dialog, "1052", kModel), "Product id 1");
    dialog.SetIPAddress(kDevice);
    dialog.SetGetAttributes(true);
    fd::ui::BoxAnswerer boxes;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_FALSE(boxes.requests().empty());
    const std::string added = deviceops::Text(deviceops::kDeviceAdded).c_str();
    EXPECT_EQ(boxes.requests().back().text.rfind(added.substr(0, 10), 0), 0u) << boxes.requests().back().text;
    EXPECT_NE(boxes.requests().back().text.find(std::string(kModel) + ":" + kDevice), std::string::npos)
        << boxes.requests().back().text;
    EXPECT_EQ(StoredType(world, kDevice), kPrimary);
  }

  // Without: each product id's choice stores the type it shows.
  const struct {
    const char* software;
    const char* address;
    const char* stored;
  } choices[] = {{"Product id 1", "127.0.30.11", kPrimary}, {"Product id 2", "127.0.30.12", kSecond}};
  for (const auto& c : choices) {
    AddDialog dialog;
    dialog.SetActiveService(world.services[0]);
    ASSERT_EQ(Choose(&dialog, "1052", kModel, c.software), c.software);
    dialog.SetIPAddress(c.address);
    fd::ui::BoxAnswerer boxes;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.software;
    EXPECT_EQ(StoredType(world, c.address), c.stored) << c.software;
  }

  // "Device Identity Info" opened on the device found and closed with OK
  // unchanged keeps its type.
  {
    CRVCommonTarget found;
    ASSERT_TRUE(world.targets->IsTargetAddressExist(kDevice, found));
    IRVServiceTarget* held = nullptr;
    ASSERT_EQ(world.services[0]->FindServiceTarget(found.GetTargetID(), held), NRVResult::kSuccess);
    CRVDeviceDisplayNameSetDlg identity;
    identity.SetServiceMgr(world.mgr);
    identity.SetTargetMgr(world.targets);
    identity.SetService(world.services[0]);
    identity.SetServiceTarget(held);
    identity.Load();
    EXPECT_EQ(identity.GetSelectedDeviceType(), kPrimary);
    identity.accept();
    EXPECT_EQ(identity.result(), QDialog::Accepted);
    EXPECT_EQ(StoredType(world, kDevice), kPrimary);
  }

  // The second product id chosen for the device of the primary one, with
  // the attributes read: refused, and the log names both types.
  {
    const std::string other = "127.0.30.21";
    fd::test::netns::SimAgents second({{other, kPrimary, "opalis-2", "lab", "0000AA003021"}},
                                      installation.secret_default("StandardDevice.ReadCommunity"), 161,
                                      {.records = records});
    ASSERT_TRUE(second.ready()) << second.why();
    const std::size_t before = LogSize();
    AddDialog dialog;
    dialog.SetActiveService(world.services[0]);
    ASSERT_EQ(Choose(&dialog, "1052", kModel, "Product id 2"), "Product id 2");
    dialog.SetIPAddress(other.c_str());
    dialog.SetGetAttributes(true);
    fd::ui::BoxAnswerer boxes;
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, deviceops::Text(deviceops::kOtherDeviceType).c_str());
    const std::string log = LogSince(before);
    EXPECT_NE(log.find(std::string("the device at ") + other + " is of device type " + kPrimary +
                       ", not of the chosen " + kSecond),
              std::string::npos)
        << log;
  }
}

// The dialog's identification of a device through each other per-model
// plug-in (the one above is that of the Opalis 3320): a device of one model
// of each, found at its address with its attributes read, is added as the
// type of its primary product id; chosen as the model's second product id,
// it is refused and the log names both types.
TEST(InstalledAddDevice, EachOtherModelPluginIdentifiesItsDevice) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  const struct {
    const char* model;
    const char* primary;
    const char* added;
    const char* refused;
  } models[] = {
      {"Welby 1020", "1.3.6.1.4.1.253.8.62.1.30.2.3", "127.0.30.41", "127.0.30.42"},    // pmmy1020
      {"Opalis 3340", "1.3.6.1.4.1.253.8.62.1.20.4.19", "127.0.30.51", "127.0.30.52"},  // pmmz3340
  };
  fd::test::TempDir root("fdinstadd");
  const fd::e2e::Installation installation(root.path());
  std::string why;
  const std::string records = DeviceRecords(installation, root.path(), "300041", &why);
  ASSERT_FALSE(records.empty()) << why;
  World world(1, installation.prefix());
  QuickProgress progress;
  for (const auto& m : models) {
    SCOPED_TRACE(m.model);
    fd::test::netns::SimAgents agents(
        {{m.added, m.primary, "added", "lab", "0000AA003041"}, {m.refused, m.primary, "refused", "lab", "0000AA003042"}},
        installation.secret_default("StandardDevice.ReadCommunity"), 161, {.records = records});
    if (agents.missing()) GTEST_SKIP() << agents.why();
    ASSERT_TRUE(agents.ready()) << agents.why();
    // The device check finds the device through the model's own plug-in.
    EXPECT_EQ(IdentifiedModel(m.added, installation.secret_default("StandardDevice.ReadCommunity")), m.model);
    {
      AddDialog dialog;
      dialog.SetActiveService(world.services[0]);
      EXPECT_EQ(Choose(&dialog, "1052", m.model), "Product id 1");
      dialog.SetIPAddress(m.added);
      dialog.SetGetAttributes(true);
      fd::ui::BoxAnswerer boxes;
      dialog.accept();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      ASSERT_FALSE(boxes.requests().empty());
      EXPECT_NE(boxes.requests().back().text.find(std::string(m.model) + ":" + m.added), std::string::npos)
          << boxes.requests().back().text;
      EXPECT_EQ(StoredType(world, m.added), m.primary);
    }
    {
      const std::size_t before = LogSize();
      AddDialog dialog;
      dialog.SetActiveService(world.services[0]);
      ASSERT_EQ(Choose(&dialog, "1052", m.model, "Product id 2"), "Product id 2");
      dialog.SetIPAddress(m.refused);
      dialog.SetGetAttributes(true);
      fd::ui::BoxAnswerer boxes;
      dialog.accept();
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      ASSERT_EQ(boxes.requests().size(), 1u);
      EXPECT_EQ(boxes.requests()[0].text, deviceops::Text(deviceops::kOtherDeviceType).c_str());
      const std::string log = LogSince(before);
      EXPECT_NE(log.find(std::string("the device at ") + m.refused + " is of device type " + m.primary +
                         ", not of the chosen " + m.primary + ".1"),
                std::string::npos)
          << log;
      EXPECT_EQ(StoredType(world, m.refused), "(none)");
    }
  }
}

}  // namespace
