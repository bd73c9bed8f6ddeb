// A data folder named after the running test with the real common target
// manager over it, for the item-model tests.
#pragma once

#include <rvcommon/IRVTargetObserver.h>

#include <string>

class CRVCommonTargetMgr;

namespace views_test {

// A fresh data folder named after the running test with the real common
// target manager over it, reporting to OBSERVER (may be null); deleted
// with the object.
class TargetWorld {
 public:
  explicit TargetWorld(IRVTargetObserver* observer = nullptr);
  ~TargetWorld();
  TargetWorld(const TargetWorld&) = delete;
  TargetWorld& operator=(const TargetWorld&) = delete;

  // Adds a managed device; its identifier.
  std::string AddDevice(const char* device_type, const char* address);

  std::string folder;
  CRVCommonTargetMgr* targets = nullptr;
};

}  // namespace views_test
