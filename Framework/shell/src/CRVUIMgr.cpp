#include "shell/CRVUIMgr.h"

#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

#include <rvcommon/CRVServiceTargetList.h>

#include <memory>

CRVUIMgr::CRVUIMgr() = default;

CRVUIMgr::~CRVUIMgr() = default;

CRVUIMgr* CRVUIMgr::GetInstance() {
  static const std::unique_ptr<CRVUIMgr> instance(new CRVUIMgr());
  return instance.get();
}

bool CRVUIMgr::GetEditedTargets(CRVServiceItem* service, CRVServiceTargetList& targets) {
  if (!service) return false;
  bool found = false;
  for (int i = 0; i < service->GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(service->GetChild(static_cast<unsigned>(i)));
    if (device && device->GetTargetState() == CRVServiceTargetItem::kStateModifying &&
        targets.Append(device->GetServiceTarget()))
      found = true;
  }
  return found;
}
