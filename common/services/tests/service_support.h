// What the tests of the service framework share: a data folder with the
// test plug-in's files and the real device-type, target and settings
// managers over it, observers that record what they are told, and the test
// service plug-in loaded through fd::dynlib.
#pragma once

#include "test_service.h"

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/IRVEventObserver.h>
#include <rvcommon/IRVTargetObserver.h>

#include <string>
#include <vector>

class CRVCommonTargetMgr;
class CRVDeviceTypeMgr;
class CRVSettingsMgr;

namespace service_test {

// Device types of the tests (all known to the test device plug-in by their
// own ID or their parent's): "test-product" CIV 6.3 with defaults of its
// own, "test-product.1" CIV 6.1 on the fallback defaults, "test-slow" CIV
// 7.1, which the test service does not support.
inline constexpr const char* kProduct = "test-product";
inline constexpr const char* kProductOne = "test-product.1";
inline constexpr const char* kSlow = "test-slow";

// Follows the target manager's changes the way the application does: every
// service it holds hears TargetInfoChanged for a change it is to be told.
class TargetObserver : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target,
                          int suppress) override;
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString& oid, const qvstd::CQVString& address, EUpgradeType,
                              qvstd::CQVString& chosen) override {
    upgrade_questions.push_back(std::string(oid.c_str()) + ":" + address.c_str());
    if (upgrade_answer == 0) chosen = upgrade_choice.c_str();
    return upgrade_answer;
  }

  std::vector<IRVService*> services;
  std::vector<int> answers;  // what the services answered, in order
  // The answer to a device-type upgrade question (-19: declined) and the
  // type chosen when it is 0; the questions asked, "<type>:<address>".
  int upgrade_answer = -19;
  std::string upgrade_choice;
  std::vector<std::string> upgrade_questions;
};

class EventObserver : public IRVEventObserver {
 public:
  NRVResult::ECode NotifyEvent() override { return NRVResult::kSuccess; }
  NRVResult::ECode UpdateNotify(int mode, IRVServiceTarget*, qvstd::CQVString path) override {
    updates.push_back(std::to_string(mode) + ":" + path.c_str());
    return NRVResult::kSuccess;
  }
  std::vector<std::string> updates;
};

// A fresh data folder named after the running test, holding the device-type
// file and Plugin/TestService/ with the plug-in's installation data, and
// the managers made over it (deleted with the object).
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  std::string ServiceFolder() const { return folder + "/Plugin/TestService"; }
  // Adds a managed device; its ID.
  std::string AddDevice(const char* device_type, const char* address);

  std::string folder;
  TargetObserver target_observer;
  EventObserver event_observer;
  CRVDeviceTypeMgr* types = nullptr;
  CRVCommonTargetMgr* targets = nullptr;
  CRVSettingsMgr* settings = nullptr;
};

// The test service plug-in, loaded from its module and created; destroyed
// and unloaded with the object unless the test did it already.
class LoadedService {
 public:
  LoadedService();
  ~LoadedService();
  LoadedService(const LoadedService&) = delete;
  LoadedService& operator=(const LoadedService&) = delete;

  // Initialize with WORLD's folder (or DATA_PATH) and its event observer;
  // on success WORLD's target observer forwards changes to the service.
  NRVResult::ECode Init(World& world, const std::string* data_path = nullptr);
  // Finalize, destroy and unload now.
  NRVResult::ECode Finish(IRVService::EFinalizeMode mode);

  CTestService* test() const { return static_cast<CTestService*>(service); }
  CRVCommonServiceTarget* Target(unsigned index) const;

  void* module = nullptr;
  IRVService* service = nullptr;

 private:
  World* world_ = nullptr;
};

// Text of the value at PATH of TARGET's map ("" when missing or not a String).
std::string StringAt(CRVCommonServiceTarget* target, const char* path);
unsigned NumberAt(CRVCommonServiceTarget* target, const char* path);

}  // namespace service_test
