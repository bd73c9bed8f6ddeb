// "Add Device" and "Device Identity Info" over an installation of this
// build: its device types, its device plug-ins and the job-template
// service's list of supported types (given to the test service), against a
// simulated Opalis 3320 (the KCMI and QVCMI plug-ins' device data, as the
// end-to-end test builds it) in a network of the test's own.
#include "e2e_support.h"
#include "netns_agents.h"
#include "search_support.h"

#include <deviceops/CRVDeviceDisplayNameSetDlg.h>
#include <deviceops/CRVServiceTargetAddAttrDeviceDlg.h>
#include <deviceops/DeviceOpsText.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVService.h>

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/testsupport/own_network.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QComboBox>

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

TEST(InstalledAddDevice, EveryProductIdStoresTheTypeItShowsAndTheDeviceCheckNamesBoth) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::TempDir root("fdinstadd");
  const fd::e2e::Installation installation(root.path());
  std::string why;
  std::string records = fd::e2e::KcmiDeviceRecords(
      installation, root.path(), fd::test::read_text(E2E_DATA_DIR "/kcmi_overlay.snmprec"), &why);
  ASSERT_FALSE(records.empty()) << why;
  for (std::size_t at; (at = records.find("@SERIAL@")) != std::string::npos;) records.replace(at, 8, "300001");
  fd::test::netns::SimAgents agents({{kDevice, kPrimary, "opalis", "lab", "0000AA003001"}},
                                    installation.secret_default("StandardDevice.ReadCommunity"), 161,
                                    {.records = records});
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();
  World world(1, installation.prefix());
  QuickProgress progress;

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

}  // namespace
