#include "shell/CRVController.h"

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVContextMgr.h>

#include <memory>

CRVController::CRVController() = default;

CRVController::~CRVController() = default;

CRVController* CRVController::GetInstance() {
  static const std::unique_ptr<CRVController> instance(new CRVController());
  return instance.get();
}

CRVCommonTargetMgr* CRVController::GetTargetMgr() { return CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr); }

CRVContextMgr* CRVController::GetContextMgr() { return CRVContextMgr::GetContextMgr(nullptr); }
