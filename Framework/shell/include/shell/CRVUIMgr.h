// CRVUIMgr: the UI manager of the main program.  It builds the image lists
// and keeps their indexes in its icon-policy base, which tells each item's
// image; here so far: the instance and the edited devices of a service.
#pragma once

#include <views/CRVUIIconPolicy.h>

class CRVServiceItem;
class CRVServiceTargetList;

class CRVUIMgr : public CRVUIIconPolicy {
 public:
  // The single UI manager, created on the first call.
  static CRVUIMgr* GetInstance();
  CRVUIMgr(const CRVUIMgr&) = delete;
  CRVUIMgr& operator=(const CRVUIMgr&) = delete;
  ~CRVUIMgr() override;

  // Appends the service targets of SERVICE's devices in target state 0x50
  // (being modified) to TARGETS; true when there is at least one.
  bool GetEditedTargets(CRVServiceItem* service, CRVServiceTargetList& targets);

 private:
  CRVUIMgr();
};
