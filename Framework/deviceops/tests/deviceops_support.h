// What the device-operation tests share: the offscreen application, a
// world of folders and real managers (the shell tests' World) with the
// service manager initialised over it, test services loaded as entries with
// items named as the test wants, and screenshots.
#pragma once

#include "shell_support.h"

#include <views/CRVServiceItem.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CRVServiceMgr;
class IRVService;
class QApplication;
class QWidget;

namespace deviceops_test {

QApplication& App();
// Saves WIDGET's picture as NAME.png in the test's build folder.
void Screenshot(QWidget* widget, const char* name);
// The knobs and records of a loaded test service.
TestServiceProbe& ProbeOf(IRVService* service);

class DeviceOps : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes DEVICE_TYPES (the DeviceType elements) as the device-type file;
  // call before MakeManagers.
  void WriteDeviceTypes(const std::string& device_types);
  // The managers and the service manager over the world's folders.
  void MakeManagers();
  // Loads the test service as an entry whose item is named NAME.
  IRVService* Load(const std::string& name);

  std::unique_ptr<shell_test::World> world;
  CRVServiceMgr* mgr = nullptr;
  std::vector<std::unique_ptr<CRVServiceItem>> items;
};

// One device type element of the device-type file.
std::string DeviceType(const std::string& oid, const std::string& name, const std::string& civ,
                       bool soap = false, const std::string& more = "");

}  // namespace deviceops_test
