// Stand-ins for the framework's target tests: a device-type manager with the
// types a test adds, an observer that records its calls, fresh data folders.
#pragma once

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/IRVTargetObserver.h>

#include <filesystem>
#include <string>
#include <vector>

namespace target_test {

// Types of the tests: "1.1" (CIV 6.0), "1.2" (CIV 6.2, management service),
// "1.3" (CIV 7.1), the upgrade pair "2.1" -> "2.1.5".
class Types : public CRVDeviceTypeMgr {
 public:
  Types() {
    Add("1.1", false, "6.0");
    Add("1.2", true, "6.2");
    Add("1.3", false, "7.1");
    Add("2.1", false, "6.0");
    Add("2.1.5", false, "6.2");
  }
  void Add(const char* id, bool korrin, const char* civ) {
    CRVDeviceType* type = nullptr;
    AddDeviceType(id, (std::string("Type ") + id).c_str(), korrin, type);
    type->SetCIV(CRVDMPVersion(mfcstd::CString(civ)));
  }
};

class Observer : public IRVTargetObserver {
 public:
  struct Change {
    std::string old_address, new_address, new_type;
    int suppress;
  };
  int NotifyTargetChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target,
                          int suppress) override {
    changes.push_back({old_target.GetAddress().c_str(), new_target.GetAddress().c_str(),
                       new_target.GetDeviceType().c_str(), suppress});
    return 0;
  }
  int NotifyNameStyleChanged() override {
    ++style_changes;
    return 0;
  }
  int SelectUpgradeDeviceType(const qvstd::CQVString& oid, const qvstd::CQVString& address, EUpgradeType type,
                              qvstd::CQVString& chosen) override {
    questions.push_back(std::string(oid.c_str()) + "@" + address.c_str() + "#" + std::to_string(type));
    if (answer != 0) return answer;
    chosen = choice.c_str();
    return 0;
  }

  std::vector<Change> changes;
  int style_changes = 0;
  std::vector<std::string> questions;
  int answer = 0;  // what SelectUpgradeDeviceType answers
  std::string choice = "2.1.5";
};

// A fresh folder below the test program's build folder, named after the
// running test (the test cases run in parallel).
std::string fresh_folder(const std::string& area);

}  // namespace target_test
