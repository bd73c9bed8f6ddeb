// The search dialogs, "Add Device", "Delete Device" and "Device Identity
// Info" offscreen: their rules, messages and changes, each with a
// screenshot.
#include "search_support.h"

#include "netns_agents.h"

#include <deviceops/CRVDeviceDisplayNameSetDlg.h>
#include <deviceops/CRVSearchAddMgr.h>
#include <deviceops/CRVSearchCondition.h>
#include <deviceops/CRVSearchDialogs.h>
#include <deviceops/CRVSearchMethodMgr.h>
#include <deviceops/CRVServiceTargetAddAttrDeviceDlg.h>
#include <deviceops/DeviceCommands.h>
#include <deviceops/DeviceItems.h>
#include <deviceops/DeviceOpsText.h>

#include <shell/CRVServiceMgr.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVService.h>

#include <BlAddrRes.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace search_test;
using qvstd::CQVString;

template <typename T = QWidget>
T* Control(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString::number(id));
}

std::string Str(unsigned id) { return deviceops::Text(id).c_str(); }

// Runs the event loop until CONDITION holds (at most 20 s).
template <typename F>
bool WaitFor(F condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

// A device a fake find answers.
CRVSearchMethodMgr::CFoundDevice FakeDevice(const char* address, const char* mac, const char* name) {
  auto record = std::make_unique<CRVSearchTarget>();
  record->SetAddress(address);
  record->SetMACAddress(mac);
  record->SetDeviceName(name);
  record->SetDeviceLocation("lab");
  return {std::move(record), kTypeA};
}

// An engine whose finds "answer" fixed devices instead of asking the network.
class FixedEngine : public CRVSearchMethodMgr {
 public:
  std::vector<std::string> searched;

 protected:
  long FindDevices(const CQVString& address, std::vector<CFoundDevice>& devices) override {
    std::lock_guard<std::mutex> hold(m_lock);
    searched.push_back(address.c_str());
    for (int i = 1; i <= 3; ++i) {
      const std::string host = "127.0.1." + std::to_string(70 + i);
      const std::string mac = "00AA0" + std::to_string(i);
      devices.push_back(FakeDevice(host.c_str(), mac.c_str(), ("dev" + std::to_string(i)).c_str()));
    }
    return 0;
  }

 private:
  std::mutex m_lock;
};

// An engine whose broadcast find answers only once the finds of both
// subnets have begun (or after ten seconds): asked one after another, the
// subnets would wait behind it.  The subnets answer at once, the first
// with the broadcast's device again (same MAC address, another name).
class SideBySideEngine : public CRVSearchMethodMgr {
 public:
  bool overlapped = false;

 protected:
  long FindDevices(const CQVString& address, std::vector<CFoundDevice>& devices) override {
    std::unique_lock<std::mutex> hold(m_lock);
    if (address == "255.255.255.255") {
      overlapped = m_changed.wait_for(hold, std::chrono::seconds(10), [this] { return m_subnets == 2; });
      devices.push_back(FakeDevice("10.0.1.7", "00AA07", "by broadcast"));
      return 0;
    }
    ++m_subnets;
    m_changed.notify_all();
    if (address == "10.0.1.255") {
      devices.push_back(FakeDevice("10.0.1.7", "00AA07", "by subnet"));
      devices.push_back(FakeDevice("10.0.1.8", "00AA08", "dev8"));
    } else {
      devices.push_back(FakeDevice("10.0.2.9", "00AA09", "dev9"));
    }
    return 0;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_subnets = 0;
};

TEST(SearchDialogs, MethodDialogKeepsTheUdpMethodAndHandsOverTheStoredCondition) {
  World world;
  CRVSearchMethodMgr engine;
  std::vector<CQVString> methods{NRVSearchMethodName::kSnmpUdp, NRVSearchMethodName::kSnmpIpx};
  CRVSearchMethodDlg dialog(&methods, &engine);
  EXPECT_EQ(methods, std::vector<CQVString>{NRVSearchMethodName::kSnmpUdp});
  auto* udp = Control<QCheckBox>(&dialog, 1131);
  EXPECT_TRUE(udp->isChecked());
  EXPECT_TRUE(Screenshot(&dialog, "138_search_method"));
  dialog.OnUdpClicked();
  EXPECT_FALSE(Control(&dialog, 1)->isEnabled());
  EXPECT_FALSE(Control(&dialog, 1130)->isEnabled());
  dialog.OnUdpClicked();
  EXPECT_TRUE(Control(&dialog, 1)->isEnabled());
  // OK hands the stored subnets to the engine.
  ASSERT_TRUE(CRVSearchCondition::Write({{"10.0.0.255"}, 500}));
  dialog.accept();
  EXPECT_EQ(engine.GetUdpAddressList(), (std::vector<CQVString>{"255.255.255.255", "10.0.0.255"}));
  EXPECT_EQ(engine.GetUdpTimeOut(), 500);

  // Unchecked: the list empties; a service without the UDP method hides it.
  std::vector<CQVString> ipx_only{NRVSearchMethodName::kSnmpIpx};
  CRVSearchMethodDlg without(&ipx_only, &engine);
  EXPECT_TRUE(ipx_only.empty());
  EXPECT_TRUE(Control(&without, 1131)->isHidden());
  EXPECT_FALSE(Control(&without, 1)->isEnabled());
  std::vector<CQVString> unchecked{NRVSearchMethodName::kSnmpUdp};
  CRVSearchMethodDlg off(&unchecked, &engine);
  off.OnUdpClicked();
  off.accept();
  EXPECT_TRUE(unchecked.empty());
}

TEST(SearchDialogs, ConditionDialogSortsStoredSubnetsAndTakesAtMostEight) {
  World world;
  CRVSearchSnmpSetDlg dialog;
  dialog.SetCondition({{"192.168.1.255", "10.0.0.255"}, 10});
  auto* list = Control<QListWidget>(&dialog, 1012);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "10.0.0.255");
  auto type = [&](const char* dotted) {
    const QStringList parts = QString(dotted).split('.');
    for (int i = 0; i < 4; ++i) dialog.Field(i)->setText(parts.value(i));
  };
  type("172.16");
  EXPECT_FALSE(Control(&dialog, 1006)->isEnabled());  // not all four fields
  type("172.16.0.255");
  EXPECT_TRUE(Control(&dialog, 1006)->isEnabled());
  dialog.OnAdd();
  EXPECT_EQ(list->item(2)->text(), "172.16.0.255");
  type("172.16.0.255");
  dialog.OnAdd();  // already listed
  EXPECT_EQ(list->count(), 3);
  for (int n = 1; n <= 5; ++n) {
    type(("10.1." + std::to_string(n) + ".255").c_str());
    dialog.OnAdd();
  }
  EXPECT_EQ(list->count(), 8);
  EXPECT_FALSE(dialog.Field(0)->isEnabled());
  EXPECT_FALSE(Control(&dialog, 1006)->isEnabled());
  EXPECT_TRUE(Screenshot(&dialog, "139_search_condition"));
  dialog.OnDelete();
  EXPECT_EQ(list->count(), 7);
  EXPECT_TRUE(dialog.Field(0)->isEnabled());
  // The time-out edit is held to 1..60 when edited.
  auto* timeout = Control<QLineEdit>(&dialog, 1001);
  timeout->setText("500");
  dialog.OnTimeOutEdited();
  EXPECT_EQ(timeout->text(), "60");
  dialog.accept();
  const CRVSearchCondition taken = dialog.GetCondition();
  EXPECT_EQ(taken.timeout, 60u);
  ASSERT_EQ(taken.subnets.size(), 7u);
  EXPECT_STREQ(taken.subnets[0].c_str(), "10.0.0.255");
  EXPECT_STREQ(taken.subnets[2].c_str(), "172.16.0.255");
}

TEST(SearchDialogs, ResultDialogListsFoundDevicesWithOneCheckedRowAndAdds) {
  World world(2);
  FixedEngine engine;
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  std::vector<CQVString> methods{NRVSearchMethodName::kSnmpUdp};
  fd::ui::BoxAnswerer boxes;
  CRVSearchResultDlg dialog(&engine, &methods);
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.IsIdle() && dialog.GetList()->isEnabled(); }));
  EXPECT_EQ(engine.searched, std::vector<std::string>{"255.255.255.255"});
  QTreeWidget* list = dialog.GetList();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), kTypeAName);
  EXPECT_EQ(list->topLevelItem(1)->text(1), "127.0.1.72");
  EXPECT_EQ(list->topLevelItem(2)->text(2), "dev3");
  auto* ok = Control<QPushButton>(&dialog, 1);
  EXPECT_FALSE(ok->isEnabled());
  list->topLevelItem(0)->setCheckState(0, Qt::Checked);
  list->topLevelItem(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(ok->isEnabled());
  list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(ok->isEnabled());
  list->topLevelItem(2)->setCheckState(0, Qt::Checked);
  EXPECT_TRUE(Screenshot(&dialog, "141_search_result"));
  // OK adds the checked device to both services reading its attributes:
  // the attribute question, the progress dialog naming the device, then
  // the list of added devices.
  Control<QCheckBox>(&dialog, 1011)->setChecked(true);
  QuickProgress progress("291_search_flow_progress");
  ModalAnswerer windows;
  windows.answers = {{"292", fd::ui::IDOK}, {"287", fd::ui::IDOK}};
  windows.pictures = {{"292", "292_search_flow_question"}, {"287", "287_search_flow_added_devices"}};
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  CRVSearchTarget* added = engine.GetFoundTargets()[2];
  EXPECT_TRUE(world.Holds(0, added->GetTargetID().c_str()));
  EXPECT_TRUE(world.Holds(1, added->GetTargetID().c_str()));
  EXPECT_EQ(world.Test(0)->Probe().get_property_calls, 1);
  EXPECT_EQ(world.Test(1)->Probe().get_property_calls, 1);
  ASSERT_EQ(windows.Windows(), (std::vector<std::string>{"292", "287"}));
  EXPECT_EQ(windows.seen[1].text,
            std::string("The following device(s) is added.\n") + kTypeAName + " : 127.0.1.73\n\n");
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"", "From dev3 : 127.0.1.73 : Retrieving Fax.  "}));
  EXPECT_TRUE(boxes.requests().empty());
}

TEST(SearchDialogs, ResultDialogAsksEveryAddressAtOnceAndListsInConditionOrder) {
  World world;
  SideBySideEngine engine;
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  engine.SetUdpCondition(1, {"10.0.1.255", "10.0.2.255"});
  std::vector<CQVString> methods{NRVSearchMethodName::kSnmpUdp};
  fd::ui::BoxAnswerer boxes;
  CRVSearchResultDlg dialog(&engine, &methods);
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.IsIdle() && dialog.GetList()->isEnabled(); }));
  EXPECT_TRUE(engine.overlapped);
  // The broadcast's devices come first although its find ended last; the
  // device it found is not listed again through the subnet.
  QTreeWidget* list = dialog.GetList();
  std::vector<std::string> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows.push_back((list->topLevelItem(i)->text(1) + " " + list->topLevelItem(i)->text(2)).toStdString());
  EXPECT_EQ(rows, (std::vector<std::string>{"10.0.1.7 by broadcast", "10.0.1.8 dev8", "10.0.2.9 dev9"}));
  EXPECT_TRUE(boxes.requests().empty());
  dialog.reject();
}

TEST(SearchDialogs, ResultDialogWithoutUsableMethodReportsNothingFound) {
  World world;
  CRVSearchMethodMgr engine;
  std::vector<CQVString> methods;  // the user unchecked the UDP search
  fd::ui::BoxAnswerer boxes;
  CRVSearchResultDlg dialog(&engine, &methods);
  dialog.show();
  ASSERT_TRUE(WaitFor([&] { return dialog.IsIdle() && !boxes.requests().empty(); }));
  EXPECT_EQ(boxes.requests()[0].text, Str(deviceops::kDeviceNotFound));
  EXPECT_FALSE(Control(&dialog, 1102)->isEnabled());  // no UDP search ran
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(DeleteDevice, ConfirmationDeclinesByDefaultAndDeletesFromAllServices) {
  World world;
  CRVServiceTargetDeleteMsgDlg dialog;
  EXPECT_TRUE(Control<QPushButton>(&dialog, 7)->isDefault());
  EXPECT_TRUE(Control(&dialog, 1149)->isHidden());
  EXPECT_TRUE(dialog.m_bDeleteFromAllServices);
  EXPECT_TRUE(Screenshot(&dialog, "297_delete_device"));
}

// "Add Device" with its questions answered and its progress run recorded.
class AddDialog : public CRVServiceTargetAddAttrDeviceDlg {
 public:
  int attribute_answer = fd::ui::IDOK;
  int progress_runs = 0;

 protected:
  int AskAttributeReading() override { return attribute_answer; }
  long RunProgress(const CQVString& id, std::vector<IRVService*> services, int active) override {
    ++progress_runs;
    return CRVServiceTargetAddAttrDeviceDlg::RunProgress(id, services, active);
  }
};

// The device type a dialog's version lists pick now.
CQVString PickedType(const CRVServiceTargetAddAttrDeviceDlg& dialog) { return dialog.GetDeviceTypeOID(); }
CQVString PickedType(const CRVDeviceDisplayNameSetDlg& dialog) { return dialog.GetSelectedDeviceType(); }

// Selects device and software versions until the dialog picks the device
// type OID; false when no choice gives it.
template <class Dialog>
bool ChooseType(Dialog& dialog, const char* oid) {
  for (int row = 0; row < 8; ++row) {
    dialog.SelectDeviceVersion(row);
    for (int software = -1; software < 8; ++software) {
      if (software >= 0) dialog.SelectSoftwareVersion(software);
      if (PickedType(dialog) == oid) return true;
    }
  }
  return false;
}

TEST(AddDevice, InputRulesAndAddingToEveryServiceOfTheType) {
  World world(2);
  AddDialog dialog;
  dialog.SetActiveService(world.services[0]);
  ASSERT_TRUE(ChooseType(dialog, kTypeA));
  dialog.SetIPAddress("127.0.1");
  EXPECT_FALSE(dialog.IsOkEnabled());
  dialog.SetHostName("   ");
  EXPECT_FALSE(dialog.IsOkEnabled());
  dialog.SetHostName("  printer-7");
  EXPECT_TRUE(dialog.IsOkEnabled());
  dialog.SetIPAddress("127.0.1.80");
  EXPECT_TRUE(dialog.IsOkEnabled());
  EXPECT_TRUE(Screenshot(&dialog, "142_add_device"));

  fd::ui::BoxAnswerer boxes;
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text,
            deviceops::Format(deviceops::Text(deviceops::kDeviceAdded), {CQVString(kTypeAName) + ":127.0.1.80"})
                .c_str());
  std::vector<CRVAddTargetEntry> entries;
  dialog.GetAddedTargets(entries);
  ASSERT_EQ(entries.size(), 2u);  // the other service first, then the active one
  EXPECT_EQ(entries[0].pService, world.services[1]);
  EXPECT_EQ(entries[1].pService, world.services[0]);

  // The same address again: the active service holds it (61464).
  AddDialog again;
  again.SetActiveService(world.services[0]);
  ASSERT_TRUE(ChooseType(again, kTypeA));
  again.SetIPAddress("127.0.1.80");
  again.accept();
  EXPECT_NE(again.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.requests().size(), 2u);
  EXPECT_NE(boxes.requests()[1].text.find("There is already a device"), std::string::npos);
}

TEST(AddDevice, RefusalByTheActiveServiceKeepsTheDialogOpenAndItsEntries) {
  World world(2);
  world.Test(0)->Probe().create_target_answer = -1;
  AddDialog dialog;
  dialog.SetActiveService(world.services[0]);
  ASSERT_TRUE(ChooseType(dialog, kTypeA));
  dialog.SetIPAddress("127.0.1.81");
  fd::ui::BoxAnswerer boxes;
  dialog.accept();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, Str(deviceops::kCannotAdd));
  // The other service's target exists and is handed to the frame.
  std::vector<CRVAddTargetEntry> entries;
  dialog.GetAddedTargets(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].pService, world.services[1]);
  const auto items = deviceops::MakeDeviceItems(world.mgr, entries);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].second->GetParent(), world.items[1].get());
}

TEST(AddDevice, CheckOnTheNetworkInOwnNetworkNamespace) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::netns::SimAgents agents({{"127.0.1.90", kTypeA, "right", "lab", "00AA90"},
                                     {"127.0.1.91", kTypeB, "other", "lab", "00AA91"},
                                     {"127.0.0.1", kTypeA, "local", "lab", "00AA92"}},
                                    "kestra");
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();
  // "localhost" is checked where it names the IPv4 loopback first (the
  // simulator serves IPv4 only).
  mfcstd::CString local;
  const bool local_v4 = CBlAddrResolution().GetIPAddressFromHostName("localhost", local, 5000) == 0 &&
                        std::string(local.GetString()) == "127.0.0.1";
  // The second service cannot read the attributes: added devices are
  // reported in the result report after the progress dialog.
  World world(2);
  world.Test(1)->Probe().get_property_answer = -1;
  const struct {
    const char* address;
    bool host;
    bool added;
    std::string message;  // start of the message shown
  } rows[] = {
      {"127.0.1.90", false, true, ""},
      {"127.0.1.91", false, false, Str(deviceops::kOtherDeviceType)},
      {"127.0.1.92", false, false, "Failed to retrieve the latest attributes"},
      {"localhost", true, true, ""},
      {"a-label-of-sixty-four-characters-is-longer-than-any-dns-name-has.example", true, false,
       "Failed to retrieve the latest attributes"},
  };
  for (const auto& row : rows) {
    if (std::string(row.address) == "localhost" && !local_v4) continue;
    AddDialog dialog;
    dialog.SetActiveService(world.services[0]);
    ASSERT_TRUE(ChooseType(dialog, kTypeA));
    if (row.host) {
      dialog.SetHostName(row.address);
    } else {
      dialog.SetIPAddress(row.address);
    }
    dialog.SetGetAttributes(true);
    fd::ui::BoxAnswerer boxes;
    QuickProgress progress(row.host ? "" : "291_add_flow_progress");
    ModalAnswerer windows;
    windows.answers["308"] = fd::ui::IDOK;
    windows.pictures["308"] = "308_add_flow_attribute_report";
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, row.added) << row.address;
    EXPECT_EQ(dialog.progress_runs, row.added ? 1 : 0) << row.address;
    if (row.added) {
      // Active service first; the device named by its type and address.
      EXPECT_EQ(progress.texts, (std::vector<std::string>{"", std::string("From ") + kTypeAName + " : " + row.address +
                                                                  " : Retrieving Fax.  "}));
      ASSERT_EQ(windows.Windows(), (std::vector<std::string>{"308"})) << row.address;
      EXPECT_NE(windows.seen[0].text.find(std::string("Mail") + Str(deviceops::kServiceWord) + " : " + kTypeAName +
                                          " : " + row.address + "\n"),
                std::string::npos)
          << windows.seen[0].text;
    } else {
      EXPECT_TRUE(windows.seen.empty()) << row.address;
    }
    ASSERT_FALSE(boxes.requests().empty()) << row.address;
    const std::string& shown = row.added ? boxes.requests().back().text : boxes.requests()[0].text;
    const std::string expected = row.added ? Str(deviceops::kDeviceAdded).substr(0, 10) : row.message.substr(0, 40);
    EXPECT_EQ(shown.rfind(expected, 0), 0u) << row.address << ": " << shown;
  }
}

// With attribute reading and an address where nothing answers (no agent on
// a loopback address, a host name that cannot resolve), the device check
// runs on a worker: an event posted before OK runs while the work runs,
// before any box is asked; then the box says the attributes could not be
// read, and the dialog stays open.
TEST(AddDevice, CheckOfAnUnansweredAddressLeavesTheWindowsResponsive) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  World world;
  const struct {
    const char* address;
    bool host;
  } rows[] = {
      {"127.0.1.93", false},
      {"a-label-of-sixty-four-characters-is-longer-than-any-dns-name-has.example", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    AddDialog dialog;
    dialog.SetActiveService(world.services[0]);
    ASSERT_TRUE(ChooseType(dialog, kTypeA));
    if (row.host) {
      dialog.SetHostName(row.address);
    } else {
      dialog.SetIPAddress(row.address);
    }
    dialog.SetGetAttributes(true);
    fd::ui::BoxAnswerer boxes;
    bool posted_ran = false, during_work = false, before_box = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          posted_ran = true;
          during_work = fd::ui::work_running();
          before_box = boxes.requests().empty();
        },
        Qt::QueuedConnection);
    dialog.accept();
    EXPECT_TRUE(posted_ran);
    EXPECT_TRUE(during_work);
    EXPECT_TRUE(before_box);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.progress_runs, 0);
    ASSERT_EQ(boxes.requests().size(), 1u);
    const CQVString detail = world.mgr->GetServiceDisplayName(world.services[0]) +
                             deviceops::Text(deviceops::kServiceWord) + ":" + kTypeAName + ":" + row.address + "\n";
    EXPECT_EQ(boxes.requests()[0].text,
              deviceops::Format(deviceops::Text(deviceops::kAttributesNotRead), {detail}).c_str());
    // A posted event not handled yet runs while this row's variables live.
    QCoreApplication::processEvents();
  }
}

// The frame's "Add Device" (32782) and "Search and Add" (32783) commands
// over simulated devices, with attribute reading: each runs through the
// attribute question, the progress dialog and its reports.
TEST(DeviceCommands, AddDeviceAndSearchRunThroughProgressAndReports) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  fd::test::netns::SimAgents agents(
      {{"127.0.1.90", kTypeA, "front", "lab", "00AA90"}, {"127.0.1.95", kTypeA, "back", "hall", "00AA95"}}, "kestra");
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();
  World world(2);
  world.Test(1)->Probe().get_property_answer = -1;  // the second service cannot read attributes
  ASSERT_TRUE(CRVSearchCondition::Write({{"127.0.1.255"}, 2}));
  const tleframe::CDeviceCommandViews views;  // no panes: the device items are made, not shown
  fd::ui::BoxAnswerer boxes;
  const auto holds = [&](const char* address) {
    CRVCommonTarget target;
    return world.targets->IsTargetAddressExist(address, target) &&
           world.Holds(0, target.GetTargetID().c_str()) && world.Holds(1, target.GetTargetID().c_str());
  };

  {
    QuickProgress progress;
    ModalAnswerer windows;
    windows.actions["142"] = [](QWidget* shown) {
      auto* dialog = static_cast<CRVServiceTargetAddAttrDeviceDlg*>(shown);
      EXPECT_TRUE(ChooseType(*dialog, kTypeA));
      dialog->SetIPAddress("127.0.1.90");
      dialog->SetGetAttributes(true);
      dialog->accept();
      if (dialog->isVisible()) dialog->reject();
    };
    windows.answers = {{"292", fd::ui::IDOK}, {"308", fd::ui::IDOK}};
    tleframe::OnMenuTargetAddAttr(views);
    EXPECT_EQ(windows.Windows(), (std::vector<std::string>{"142", "292", "308"}));
    EXPECT_EQ(progress.texts,
              (std::vector<std::string>{"", std::string("From ") + kTypeAName + " : 127.0.1.90 : Retrieving Fax.  "}));
    EXPECT_TRUE(holds("127.0.1.90"));
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text.rfind(Str(deviceops::kDeviceAdded).substr(0, 10), 0), 0u);
  }

  // The device just added is in the active service and not offered again.
  {
    QuickProgress progress;
    ModalAnswerer windows;
    windows.actions["138"] = [](QWidget* shown) { static_cast<QDialog*>(shown)->accept(); };
    windows.actions["141"] = [](QWidget* shown) {
      auto* dialog = static_cast<CRVSearchResultDlg*>(shown);
      QTreeWidget* list = dialog->GetList();
      if (!WaitFor([&] { return dialog->IsIdle() && list->isEnabled(); }) || list->topLevelItemCount() != 1) {
        ADD_FAILURE() << "rows found: " << list->topLevelItemCount();
        dialog->reject();
        return;
      }
      EXPECT_EQ(list->topLevelItem(0)->text(1), "127.0.1.95");
      list->topLevelItem(0)->setCheckState(0, Qt::Checked);
      Control<QCheckBox>(dialog, 1011)->setChecked(true);
      dialog->accept();
      if (dialog->isVisible()) dialog->reject();
    };
    windows.answers = {{"292", fd::ui::IDOK}, {"308", fd::ui::IDOK}, {"287", fd::ui::IDOK}};
    windows.pictures = {{"287", "287_search_command_added_devices"}};
    tleframe::OnMenuTargetAddSearch(views);
    EXPECT_EQ(windows.Windows(), (std::vector<std::string>{"138", "141", "292", "308", "287"}));
    EXPECT_EQ(progress.texts, (std::vector<std::string>{"", "From back : 127.0.1.95 : Retrieving Fax.  "}));
    EXPECT_TRUE(holds("127.0.1.95"));
    EXPECT_EQ(boxes.requests().size(), 1u);
  }
}

// "Device Identity Info" with its questions answered.
class IdentityDialog : public CRVDeviceDisplayNameSetDlg {
 public:
  std::vector<int> answers;  // in order, then IDYES
  std::vector<std::string> asked;
  bool change_answer = true;
  std::vector<std::string> change_asked;  // "<service name>|<plural>|<text>"

 protected:
  bool ConfirmChangeDevice(const CQVString& service_name, bool plural, const CQVString& text) override {
    change_asked.push_back(std::string(service_name.c_str()) + "|" + (plural ? "plural" : "one") + "|" +
                           text.c_str());
    return change_answer;
  }
  int Ask(const CQVString& text, unsigned) override {
    asked.push_back(text.c_str());
    if (answers.empty()) return fd::ui::IDYES;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

struct IdentityWorld {
  explicit IdentityWorld(int services) : world(services) {}
  // Adds a managed device of TYPE at ADDRESS to the listed services and
  // rebuilds their device items; its ID.
  std::string Device(const char* type, const char* address, std::vector<int> in) {
    const std::string id = world.AddDevice(type, address);
    for (int s : in)
      EXPECT_EQ(world.services[s]->AddServiceTarget(id.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);
    for (auto& item : world.items) item->LoadTargetItems();
    return id;
  }
  void Open(IdentityDialog& dialog, int service, const std::string& id) {
    IRVServiceTarget* target = nullptr;
    ASSERT_EQ(world.services[service]->FindServiceTarget(id.c_str(), target), NRVResult::kSuccess);
    dialog.SetServiceMgr(world.mgr);
    dialog.SetTargetMgr(world.targets);
    dialog.SetService(world.services[service]);
    dialog.SetServiceTarget(target);
    dialog.Load();
  }
  std::string Address(const std::string& id) {
    CRVCommonTarget t;
    return world.targets->GetTargetByID(id.c_str(), t) == NRVResult::kSuccess ? t.GetAddress().c_str() : "(gone)";
  }
  World world;
};

TEST(DeviceIdentity, OpensInTheModeOfTheStoredAddress) {
  IdentityWorld w(1);
  const struct {
    const char* address;
    bool ip;
    bool ok;
  } rows[] = {{"10.1.2.3", true, true}, {"printer.example", false, true}, {"10.1.2.x3", false, true}};
  for (const auto& row : rows) {
    const std::string id = w.Device(kTypeA, row.address, {0});
    IdentityDialog dialog;
    w.Open(dialog, 0, id);
    EXPECT_EQ(dialog.IsIPMode(), row.ip) << row.address;
    EXPECT_EQ(dialog.IsOkEnabled(), row.ok) << row.address;
    EXPECT_EQ(row.ip ? dialog.GetIPAddress() : dialog.GetHostName(), row.address);
  }
  IdentityDialog dialog;
  w.Open(dialog, 0, w.Device(kTypeA, "10.9.9.9", {0}));
  EXPECT_TRUE(Screenshot(&dialog, "252_device_identity"));
  dialog.SetHostName("   ");
  EXPECT_FALSE(dialog.IsOkEnabled());
}

TEST(DeviceIdentity, AddressChangesMergeOrRefuse) {
  IdentityWorld w(2);
  const std::string mine = w.Device(kTypeA, "10.0.0.1", {0});
  const std::string unused = w.world.AddDevice(kTypeA, "10.0.0.2");
  const std::string used = w.Device(kTypeA, "10.0.0.3", {1});
  const std::string both = w.Device(kTypeA, "10.0.0.4", {0});
  w.Device(kTypeA5, "10.0.0.5", {1});

  // The address of a device one service holds beside this one: 61583.
  IdentityDialog refused;
  w.Open(refused, 0, mine);
  refused.SetIPAddress("10.0.0.4");
  refused.accept();
  ASSERT_EQ(refused.asked.size(), 1u);
  EXPECT_EQ(refused.asked[0].rfind("Cannot change the IP address / host name.\nThe specified", 0), 0u);
  EXPECT_EQ(w.Address(mine), "10.0.0.1");

  // The address of a device of another type in another service: 61584.
  IdentityDialog other_type;
  w.Open(other_type, 0, mine);
  other_type.SetIPAddress("10.0.0.5");
  other_type.accept();
  ASSERT_EQ(other_type.asked.size(), 1u);
  EXPECT_EQ(other_type.asked[0], Str(deviceops::kAddressOtherType));
  EXPECT_EQ(w.Address(mine), "10.0.0.1");

  // The address of a managed device no service uses: that one goes.
  IdentityDialog merge_unused;
  w.Open(merge_unused, 0, mine);
  merge_unused.SetIPAddress("10.0.0.2");
  merge_unused.accept();
  EXPECT_EQ(merge_unused.result(), QDialog::Accepted);
  EXPECT_EQ(w.Address(mine), "10.0.0.2");
  EXPECT_EQ(w.Address(unused), "(gone)");

  // The address of a device another service uses: this device's service
  // targets move to it and its own record goes.
  IdentityDialog merge_used;
  w.Open(merge_used, 0, mine);
  merge_used.SetIPAddress("10.0.0.3");
  merge_used.accept();
  EXPECT_EQ(merge_used.result(), QDialog::Accepted);
  EXPECT_EQ(w.Address(mine), "(gone)");
  EXPECT_TRUE(w.world.Holds(0, used));
  EXPECT_EQ(merge_used.GetMovedItems().size(), 1u);
  (void)both;
}

TEST(DeviceIdentity, TypeChangeNotesAndRefusalsChangeNothingUntilAllowed) {
  IdentityWorld w(2);
  const std::string id = w.Device(kTypeA, "10.0.1.1", {0, 1});
  w.world.Test(0)->Probe().type_change_answer = CRVDeviceDisplayNameSetDlg::kSettingsChange;
  w.world.Test(0)->Probe().type_change_message = "paper trays reset";

  // Changing only the software version: both services are asked; the -72
  // note is shown as one line, and "No" keeps everything.
  IdentityDialog declined;
  declined.answers = {fd::ui::IDNO};
  w.Open(declined, 0, id);
  ASSERT_TRUE(ChooseType(declined, kTypeA5));
  declined.accept();
  ASSERT_EQ(declined.asked.size(), 1u);
  EXPECT_NE(declined.asked[0].find("  Fax : paper trays reset\n"), std::string::npos) << declined.asked[0];
  CRVCommonTarget t;
  ASSERT_EQ(w.world.targets->GetTargetByID(id.c_str(), t), NRVResult::kSuccess);
  EXPECT_STREQ(t.GetDeviceType().c_str(), kTypeA);

  // A refusing service: 61592, still nothing changed.
  w.world.Test(1)->Probe().type_change_answer = -1;
  w.world.Test(1)->Probe().type_change_message = "not for this model";
  IdentityDialog refused;
  w.Open(refused, 0, id);
  ASSERT_TRUE(ChooseType(refused, kTypeA5));
  refused.accept();
  ASSERT_EQ(refused.asked.size(), 1u);
  EXPECT_NE(refused.asked[0].find("  Mail : not for this model\n"), std::string::npos);
  ASSERT_EQ(w.world.targets->GetTargetByID(id.c_str(), t), NRVResult::kSuccess);
  EXPECT_STREQ(t.GetDeviceType().c_str(), kTypeA);

  // Allowed: Yes to the -72 note stores the new type.
  w.world.Test(1)->Probe().type_change_answer = 0;
  IdentityDialog allowed;
  w.Open(allowed, 0, id);
  ASSERT_TRUE(ChooseType(allowed, kTypeA5));
  allowed.accept();
  EXPECT_EQ(allowed.result(), QDialog::Accepted);
  ASSERT_EQ(w.world.targets->GetTargetByID(id.c_str(), t), NRVResult::kSuccess);
  EXPECT_STREQ(t.GetDeviceType().c_str(), kTypeA5);
}

// A service that does not support the new type loses the device only with
// the stored change: when storing fails (here the managed device went
// meanwhile) every service keeps its device and every device item its
// service target, so that Cancel leaves all as it was; a store that
// succeeds drops the device from that service and hands its item over as
// removed.
TEST(DeviceIdentity, UnsupportingServiceLosesTheDeviceOnlyWithTheStoredChange) {
  IdentityWorld w(2);
  w.world.Test(1)->Probe().unsupported_types = {kTypeA5};
  for (const bool store_fails : {true, false}) {
    SCOPED_TRACE(store_fails ? "store fails" : "store succeeds");
    const std::string id = w.Device(kTypeA, store_fails ? "10.0.3.1" : "10.0.3.2", {0, 1});
    IdentityDialog dialog;
    w.Open(dialog, 0, id);
    ASSERT_TRUE(ChooseType(dialog, kTypeA5));
    if (store_fails) {
      ASSERT_EQ(w.world.targets->DeleteTarget(id.c_str()), NRVResult::kSuccess);
    }
    dialog.accept();
    ASSERT_FALSE(dialog.asked.empty());
    EXPECT_EQ(dialog.asked[0].rfind("A service that is not supported by this device", 0), 0u) << dialog.asked[0];
    EXPECT_EQ(dialog.asked.size(), store_fails ? 2u : 1u);
    if (store_fails) {
      EXPECT_EQ(dialog.asked.back(), Str(deviceops::kIdentityNotChanged));
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      dialog.reject();
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(w.world.Holds(0, id));
    EXPECT_EQ(w.world.Holds(1, id), store_fails);
    CRVServiceTargetItem* mine = w.world.items[0]->FindTargetItemByID(id.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine->GetServiceTarget(), nullptr);
    if (store_fails) {
      EXPECT_TRUE(dialog.GetRemovedItems().empty());
      CRVServiceTargetItem* theirs = w.world.items[1]->FindTargetItemByID(id.c_str());
      ASSERT_NE(theirs, nullptr);
      IRVServiceTarget* held = nullptr;
      ASSERT_EQ(w.world.services[1]->FindServiceTarget(id.c_str(), held), NRVResult::kSuccess);
      EXPECT_EQ(theirs->GetServiceTarget(), held);
    } else {
      ASSERT_EQ(dialog.GetRemovedItems().size(), 1u);
      auto* removed = dynamic_cast<CRVServiceTargetItem*>(dialog.GetRemovedItems()[0]);
      ASSERT_NE(removed, nullptr);
      EXPECT_EQ(removed->GetParent(), w.world.items[1].get());
      EXPECT_EQ(removed->GetServiceTarget(), nullptr);
      CRVCommonTarget t;
      ASSERT_EQ(w.world.targets->GetTargetByID(id.c_str(), t), NRVResult::kSuccess);
      EXPECT_STREQ(t.GetDeviceType().c_str(), kTypeA5);
    }
  }
}

// Going from a device of interface 6.2 or later to an older type asks
// first when a service holding the device warns about its passwords; the
// warnings of every holding service are shown together.
TEST(DeviceIdentity, OlderTypeWithPasswordWarningAsksFirst) {
  IdentityWorld w(2);
  const std::string id = w.Device(kTypeA, "10.0.2.1", {0, 1});
  w.world.Test(1)->Probe().password_warning = "The administrator password is sent as plain text.";
  for (bool answer : {false, true}) {
    IdentityDialog dialog;
    dialog.change_answer = answer;
    w.Open(dialog, 0, id);
    ASSERT_TRUE(ChooseType(dialog, kTypeA5));
    dialog.accept();
    ASSERT_EQ(dialog.change_asked.size(), 1u) << answer;
    EXPECT_EQ(dialog.change_asked[0], "|plural|\r\nThe administrator password is sent as plain text.\r\n");
    EXPECT_EQ(dialog.result() == QDialog::Accepted, answer);
    CRVCommonTarget t;
    ASSERT_EQ(w.world.targets->GetTargetByID(id.c_str(), t), NRVResult::kSuccess);
    EXPECT_STREQ(t.GetDeviceType().c_str(), answer ? kTypeA5 : kTypeA);
  }
  // Back to the newer type: nothing to ask.
  IdentityDialog newer;
  w.Open(newer, 0, id);
  ASSERT_TRUE(ChooseType(newer, kTypeA));
  newer.accept();
  EXPECT_TRUE(newer.change_asked.empty());
  EXPECT_EQ(newer.result(), QDialog::Accepted);
}

}  // namespace
