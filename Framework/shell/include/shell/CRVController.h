// CRVController: the process-wide controller of the main program, which
// creates and holds the managers.  Here so far: the instance and the
// managers of the common services it hands the views.
#pragma once

class CRVCommonTargetMgr;
class CRVContextMgr;

class CRVController {
 public:
  // The single controller, created on the first call.
  static CRVController* GetInstance();
  CRVController(const CRVController&) = delete;
  CRVController& operator=(const CRVController&) = delete;
  virtual ~CRVController();

  // The common target manager of the process; null before it exists.
  CRVCommonTargetMgr* GetTargetMgr();
  // The context manager of the process (stored column layouts); null before
  // it exists.
  CRVContextMgr* GetContextMgr();

 private:
  CRVController();
};
