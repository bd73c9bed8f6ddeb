/*
 * Gives the dialog tests one shared QApplication, a fresh test world per test, and helpers that
 * write device types, load services and save pictures of widgets. SetUp makes the world the other
 * fixture methods rely on, and MakeManagers has to run before Load because it sets the manager
 * that Load uses.
 */
#include "deviceops_support.h"
#include "label_check.h"
#include <fd/testsupport/caption_check.h>

#include <shell/CRVServiceMgr.h>
#include <views/CRVServiceItem.h>

#include <fd/testsupport.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace deviceops_test {

QApplication& App() {
  // QApplication keeps references to argc and argv, so both must live as long as it does, hence
  // static.
  static int argc = 1;
  static char name[] = "tleframe_deviceops_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the test library's input devices outlive static
  // objects at exit.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void Screenshot(QWidget* widget, const char* name) {
  // Both checks return the offending labels, so a failure prints them along with the picture's
  // name.
  EXPECT_EQ(label_check::LoneMnemonicLabels(widget), std::vector<std::string>{}) << name;
  EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
  const QPixmap shot = widget->grab();
  EXPECT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 100);
  EXPECT_TRUE(shot.save(QString::fromStdString(std::string(FD_TEST_BINARY_DIR) + "/" + name + ".png")));
}

// The cast is unchecked: SERVICE must really be a CTestService.
TestServiceProbe& ProbeOf(IRVService* service) { return static_cast<CTestService*>(service)->Probe(); }

// SOAP sets only the IsSupportKorrin flag; SNMP and HTTP are always on. Nothing is escaped, so
// MORE can add whole elements, and the other texts must be valid XML content.
std::string DeviceType(const std::string& oid, const std::string& name, const std::string& civ, bool soap,
                       const std::string& more) {
  return "<DeviceType><OID>" + oid + "</OID><Name>" + name + "</Name><IsSupportKorrin>" + (soap ? "true" : "false") +
         "</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
         "<IsSupportHTTP>true</IsSupportHTTP><CIV>" +
         civ + "</CIV>" + more + "</DeviceType>";
}

void DeviceOps::SetUp() {
  App();
  world = std::make_unique<shell_test::World>();
}

void DeviceOps::TearDown() {
  // The items point to services loaded through the world's managers, so they go before the world
  // does.
  items.clear();
  world.reset();
}

void DeviceOps::WriteDeviceTypes(const std::string& device_types) {
  // The path is joined without a separator, so world->data has to end with one.
  fd::test::write_text(world->data + "Target/Device/BLRVDeviceType.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList>" + device_types + "</DeviceTypeList>");
}

void DeviceOps::MakeManagers() {
  world->MakeManagers();
  mgr = CRVServiceMgr::GetInstance();
  mgr->Init(world->install.c_str(), world->data.c_str());
}

IRVService* DeviceOps::Load(const std::string& name) {
  // The same service is loaded whatever NAME is; NAME only labels the item.
  IRVService* service = mgr->LoadServiceByName("rvtestservice");
  EXPECT_NE(service, nullptr);
  // EXPECT_NE records a failure but does not leave the function, so null needs its own return.
  if (!service) return nullptr;
  auto* item = new CRVServiceItem();
  item->SetName(name.c_str());
  item->SetService(service);
  items.emplace_back(item);
  mgr->SetServiceItem(item, service);
  return service;
}

}  // namespace deviceops_test
