// What the shell's tests share: a world of folders named after the running
// test (data folder with the device types and the test plug-in's files,
// install folder for the plug-in list and classification, settings hives),
// the knobs of the test service plug-in, and the log.
#pragma once

#include "test_service.h"

#include <qvstd/CQVString.h>

#include <string>
#include <vector>

class CRVCommonTargetMgr;
class QApplication;
class CRVDeviceTypeMgr;
class CRVSettingsMgr;

namespace shell_test {

// One plug-in list entry; empty fields are written empty.
struct Plugin {
  std::string id;
  std::string name;
  std::string priority = "1";
  std::string file = "rvtestservice";
  std::string icon = "test.ico";
};
std::string PluginList(const std::vector<Plugin>& plugins);
// A classification root holding CHILDREN (XML text).
std::string Classification(const std::string& children);
std::string Category(const std::string& name, const std::string& children);
std::string Service(const std::string& id);

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Writes the two files into the install folder.
  void WriteConfig(const std::string& plugin_list, const std::string& classification);
  // Makes the device-type, target and settings managers over the data
  // folder (the controller makes them itself).
  void MakeManagers();
  // Adds a managed device (the target manager must exist); its identifier.
  std::string AddDevice(const char* address);

  std::string folder;
  std::string data;     // ends in "/"
  std::string install;  // ends in "/"
  CRVDeviceTypeMgr* types = nullptr;
  CRVCommonTargetMgr* targets = nullptr;
  CRVSettingsMgr* settings = nullptr;
};

// The program's one application object, made at the first call.  Every
// source of the program uses this one: a second would replace the first as
// Qt's instance, and both would be torn down at exit.
QApplication& App();

// The knobs every new test service starts from (the module stays loaded).
TestServiceProbe& Defaults();
// The application log so far.
std::string LogText();
// The records of LogText written by the calling thread since the running
// test made its World.  The cases of a test program run side by side as
// processes of their own and write one log file, and run one after another
// on one thread when the program runs whole: a record another case wrote is
// not this case's.
std::string OwnLogText();
// Deletes the shell's managers and the tree between tests of one process.
void ResetShell();

}  // namespace shell_test
