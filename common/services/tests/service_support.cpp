/*
 * Builds the ground the service tests stand on. A World writes a fresh data folder and makes the
 * three managers over it; a LoadedService loads the plug-in's module, creates the service and,
 * once Init succeeds, enters it in the World's target observer, so that a managed-target change
 * travels from the target manager through the observer to the service. The World must outlive a
 * LoadedService initialised with it, whose destructor reaches back into the observer's list. Two
 * small readers fetch values from a service target's property map by path.
 */
#include "service_support.h"

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <fd/dynlib.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace service_test {

namespace {

// The arguments go into the XML unescaped, so they must hold no markup characters such as & or <.
std::string DeviceType(const char* oid, const char* name, const char* civ) {
  return std::string("<DeviceType><OID>") + oid + "</OID><Name>" + name +
         "</Name><IsSupportKorrin>false</IsSupportKorrin><IsSupportSNMP>true</IsSupportSNMP>"
         "<IsSupportHTTP>true</IsSupportHTTP><CIV>" + civ + "</CIV></DeviceType>";
}

}  // namespace

int TargetObserver::NotifyTargetChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target,
                                        int suppress) {
  // A suppressed change reaches no service and leaves no entry in answers.
  if (suppress) return 0;
  for (IRVService* service : services) answers.push_back(service->TargetInfoChanged(old_target, new_target));
  return 0;
}

World::World() {
  // The managers are one per process: a test makes one world at a time.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Needs a running test: current_test_info() is null outside one, so a World cannot be a global
  // object.
  folder = (fs::path(FD_TEST_BINARY_DIR) / "service" / (std::string(info->test_suite_name()) + "." + info->name()))
               .string();
  // Leftovers of an earlier run must go first: copy_file below fails on a file that exists, and a
  // saved service-target file would be read back by a test that expects none.
  fs::remove_all(folder);
  fs::create_directories(folder + "/Target/Device");
  fd::test::write_text(folder + "/Target/Device/BLRVDeviceType.xml",
                       "<?xml version='1.0' encoding='utf-8' ?><DeviceTypeList>" +
                           DeviceType(kProduct, "Test Product", "6.3") +
                           DeviceType(kProductOne, "Test Product One", "6.1") +
                           DeviceType(kSlow, "Test Slow", "7.1") + "</DeviceTypeList>");
  fs::create_directories(ServiceFolder());
  for (const auto& entry : fs::directory_iterator(RV_TEST_SERVICE_DATA))
    fs::copy_file(entry.path(), ServiceFolder() + "/" + entry.path().filename().string());
  ::setenv("FLEETDESK_PLUGINDIR", PMD_TEST_PLUGIN_DIR, 1);
  const qvstd::CQVString path = folder.c_str();
  types = CRVDeviceTypeMgr::GetDeviceTypeMgr(&path);
  targets = CRVCommonTargetMgr::GetTargetMgr(&path, &target_observer);
  settings = CRVSettingsMgr::GetSettingsMgr(&path, &target_observer, "");
  EXPECT_EQ(types->GetInitializeState(), NRVResult::kSuccess);
  EXPECT_EQ(targets->GetInitializeState(), NRVResult::kSuccess);
}

World::~World() {
  // The managers go in the reverse order of their making, and before target_observer, which as a
  // member lives until this body has ended.
  delete settings;
  delete targets;
  delete types;
  ::unsetenv("FLEETDESK_PLUGINDIR");
}

std::string World::AddDevice(const char* device_type, const char* address) {
  CRVCommonTarget added;
  EXPECT_EQ(targets->AddTarget(CRVCommonTarget::kDevice, device_type, address, added), NRVResult::kSuccess);
  return added.GetTargetID().c_str();
}

LoadedService::LoadedService() {
  std::string error;
  module = fd::dynlib::open_in(RV_TEST_SERVICE_DIR, "rvtestservice", &error);
  EXPECT_NE(module, nullptr) << error;
  auto create = fd::dynlib::function<PFN_CreateRVService>(module, kCreateRVServiceName);
  EXPECT_NE(create, nullptr);
  // Without a factory service stays null; the destructor allows for that, but Init, Finish and
  // Target do not.
  if (create) service = create();
}

LoadedService::~LoadedService() {
  if (world_) {
    auto& list = world_->target_observer.services;
    list.erase(std::remove(list.begin(), list.end(), service), list.end());
  }
  // The service goes before its module is closed, because its code lives there.
  if (service) service->destroy();
  fd::dynlib::close(module);
}

NRVResult::ECode LoadedService::Init(World& world, const std::string* data_path) {
  qvstd::CQVString path = data_path ? data_path->c_str() : world.folder.c_str();
  const NRVResult::ECode rc = service->Initialize(path, &world.event_observer);
  // A service that failed to initialise is not registered, and world_ stays null, so the
  // destructor has nothing to take out.
  if (rc == NRVResult::kSuccess) {
    world_ = &world;
    world.target_observer.services.push_back(service);
  }
  return rc;
}

NRVResult::ECode LoadedService::Finish(IRVService::EFinalizeMode mode) {
  const NRVResult::ECode rc = service->Finalize(mode);
  if (world_) {
    auto& list = world_->target_observer.services;
    list.erase(std::remove(list.begin(), list.end(), service), list.end());
    world_ = nullptr;
  }
  service->destroy();
  // Cleared so that the destructor does not destroy the service a second time.
  service = nullptr;
  fd::dynlib::close(module);
  module = nullptr;
  return rc;
}

CRVCommonServiceTarget* LoadedService::Target(unsigned index) const {
  IRVServiceTarget* target = nullptr;
  if (service->GetServiceTargetByIndex(index, target) != NRVResult::kSuccess) return nullptr;
  return dynamic_cast<CRVCommonServiceTarget*>(target);
}

std::string StringAt(CRVCommonServiceTarget* target, const char* path) {
  CRVPropertyMap* node = target && target->GetPropertyMap() ? target->GetPropertyMap()->getNodeByPath(path) : nullptr;
  return node && node->getPropertyMapString() ? node->getPropertyMapString()->getValue().c_str() : "";
}

unsigned NumberAt(CRVCommonServiceTarget* target, const char* path) {
  CRVPropertyMap* node = target && target->GetPropertyMap() ? target->GetPropertyMap()->getNodeByPath(path) : nullptr;
  // 0 would be a valid value, so the largest unsigned number stands for a missing node, a node of
  // another type or a null target.
  return node && node->getPropertyMapNumberUnsigned() ? node->getPropertyMapNumberUnsigned()->getValue() : 0xFFFFFFFFu;
}

}  // namespace service_test
