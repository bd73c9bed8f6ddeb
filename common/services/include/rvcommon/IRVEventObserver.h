// IRVEventObserver: the observer through which services report that data of
// one of their service targets changed (the main program's tree manager).
// Declared here with its two operations; the main program implements it.
#pragma once

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class IRVServiceTarget;

class IRVEventObserver {
 public:
  // What UpdateNotify reports.
  enum EUpdateMode : int {
    kModeAdd = 0,
    kModeModify = 1,
    kModeRefresh = 2,  // re-read the subtree at the path
  };

  virtual NRVResult::ECode NotifyEvent() = 0;
  // PATH is the "/"-separated full path of the changed node from the root
  // of TARGET's property map.
  virtual NRVResult::ECode UpdateNotify(int mode, IRVServiceTarget* target, qvstd::CQVString path) = 0;

 protected:
  ~IRVEventObserver() = default;
};
