/*
 * Builds a data folder for the running test and opens the real target manager over it. The
 * constructor empties the folder before the manager is created, AddDevice then stores devices
 * through that manager, and the destructor deletes the manager but leaves the folder on disk.
 */
#include "target_world.h"

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace views_test {

TargetWorld::TargetWorld(IRVTargetObserver* observer) {
  // The target manager is one per process: a test makes one world at a time.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = (fs::path(FD_TEST_BINARY_DIR) / "views" / (std::string(info->test_suite_name()) + "." + info->name()))
               .string();
  // remove_all accepts a folder that does not exist, so a first run gets through here too.
  fs::remove_all(folder);
  fs::create_directories(folder + "/Target/Device");
  const qvstd::CQVString path = folder.c_str();
  // Static, because the manager goes on using its observer after this constructor has returned.
  static struct : IRVTargetObserver {
    int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
    int NotifyNameStyleChanged() override { return 0; }
    int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                                qvstd::CQVString&) override {
      return -19;
    }
  } silent;
  targets = CRVCommonTargetMgr::GetTargetMgr(&path, observer ? observer : &silent);
  EXPECT_EQ(targets->GetInitializeState(), NRVResult::kSuccess);
}

TargetWorld::~TargetWorld() { delete targets; }

std::string TargetWorld::AddDevice(const char* device_type, const char* address) {
  CRVCommonTarget added;
  EXPECT_EQ(targets->AddTarget(CRVCommonTarget::kDevice, device_type, address, added), NRVResult::kSuccess);
  return added.GetTargetID().c_str();
}

}  // namespace views_test
