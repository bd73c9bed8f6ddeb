// What the device-operation tests share: a world of folders named after the
// running test (data folder with the search's device types and the test
// service plug-in's files, settings hives of its own), the real device-type
// and target managers over it, and the service manager with test services
// (each its own tree item) of which one is active.
#pragma once

#include "test_service.h"

#include <fd/testsupport.h>

#include <qvstd/CQVString.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CRVCommonTargetMgr;
class CRVProgressBar;
class CRVDeviceTypeMgr;
class CRVServiceItem;
class CRVServiceMgr;
class CRVSettingsMgr;
class IRVService;

namespace search_test {

// Device types: A (and its child software version A.5, of an older
// interface version than A) supported by the test services, B known but
// supported by none.
inline constexpr const char* kTypeA = "1.3.6.1.4.1.8072.9999.77.1";
inline constexpr const char* kTypeA5 = "1.3.6.1.4.1.8072.9999.77.1.5";
inline constexpr const char* kTypeB = "1.3.6.1.4.1.8072.9999.77.2";
inline constexpr const char* kTypeAName = "Search Model A";
inline constexpr const char* kTypeBName = "Search Model B";

QApplication& App();

class World {
 public:
  // SERVICES test services named "Fax", "Mail", ... (the first active).
  // With INSTALLATION (the prefix of an installation of this build) the
  // world is that installation's instead of the search's own: its device
  // types, the job-template service's list of supported types for the test
  // services, and its device plug-ins.
  explicit World(int services = 1, const std::string& installation = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Makes service INDEX the active one.
  void Activate(int index);
  CTestService* Test(int index) const { return static_cast<CTestService*>(services[index]); }
  std::string AddDevice(const char* device_type, const char* address);
  // The IDs of the managed targets SERVICE holds.
  bool Holds(int index, const std::string& target_id) const;

  std::string folder;
  std::string data;  // ends in "/"
  CRVDeviceTypeMgr* types = nullptr;
  CRVCommonTargetMgr* targets = nullptr;
  CRVSettingsMgr* settings = nullptr;
  CRVServiceMgr* mgr = nullptr;
  std::vector<IRVService*> services;
  std::vector<std::unique_ptr<CRVServiceItem>> items;
  CRVServiceItem* active = nullptr;

 private:
  std::unique_ptr<fd::test::ScopedEnv> m_share;  // an installation's share folder
};

// Saves WIDGET's picture as <build>/screenshots/NAME.png; false when empty.
bool Screenshot(QWidget* widget, const std::string& name);

// While it lives, looks at the topmost modal window every few milliseconds
// of any event loop: each new one is recorded (window number, caption, its
// label and text-box texts), pictured as `pictures[number]` when named
// there, and ended with `answers[number]` when one is set, or handed to
// `actions[number]` (run from the event loop, so it may open further
// windows).  Other windows are only recorded; progress dialogs (which end
// by themselves, and may do so between two looks) are left to QuickProgress.
class ModalAnswerer {
 public:
  struct Seen {
    std::string window;  // the window number (object name)
    std::string caption;
    std::string text;  // label and text-box texts, each followed by "\n"
  };
  ModalAnswerer();
  std::map<std::string, int> answers;
  std::map<std::string, std::string> pictures;
  std::map<std::string, std::function<void(QWidget*)>> actions;
  std::vector<Seen> seen;
  // The numbers of the windows seen, in order.
  std::vector<std::string> Windows() const;

 private:
  void Look();
  QTimer m_timer;
  std::vector<QPointer<QWidget>> m_seen;
};

// While it lives, every progress dialog of the search and of "Add Device"
// runs without its pause between pairs.  Where the pause would be, on the
// GUI thread: the dialog's text so far is kept in `texts` (empty before the
// first pair), the dialog is pictured as PICTURE once its first pair is
// named (when PICTURE is given), and `on_pair` is called with the index of
// the pair about to start.
class QuickProgress {
 public:
  explicit QuickProgress(std::string picture = {});
  ~QuickProgress();
  QuickProgress(const QuickProgress&) = delete;
  QuickProgress& operator=(const QuickProgress&) = delete;

  int runs = 0;
  std::vector<std::string> texts;
  std::function<void(CRVProgressBar&, int)> on_pair;

 private:
  std::string m_picture;
};

}  // namespace search_test
