// The read-only view of a job-template service target that other service
// plug-ins reach through the service's provider (IRVServiceProvider::
// GetServiceTarget): the target's ID, where its values came from, and its
// list of job templates.
//
// IRVServiceTargetProvider is declared by the framework and defined by the
// plug-ins that hand one out; this is the job-template service's form.  The
// order of the virtual operations is part of the contract.
#pragma once

#include <rvcommon/IRVServiceTarget.h>

#include <qvstd/CQVString.h>

class CRVDSJTServiceTarget;
class CRVPropertyMapListOrStruct;

class IRVServiceTargetProvider {
 public:
  virtual qvstd::CQVString GetTargetID() = 0;
  virtual IRVServiceTarget::ESourceType GetSourceType() = 0;
  // The "JobTemplateList" node of the target's map; null when missing.
  virtual CRVPropertyMapListOrStruct* GetJobTemplateList() = 0;
  virtual ~IRVServiceTargetProvider() = default;
};

class CRVDSJTTargetProvider : public IRVServiceTargetProvider {
 public:
  explicit CRVDSJTTargetProvider(CRVDSJTServiceTarget* target) : m_pTarget(target) {}
  CRVDSJTTargetProvider(const CRVDSJTTargetProvider&) = delete;
  CRVDSJTTargetProvider& operator=(const CRVDSJTTargetProvider&) = delete;

  qvstd::CQVString GetTargetID() override;
  IRVServiceTarget::ESourceType GetSourceType() override;
  CRVPropertyMapListOrStruct* GetJobTemplateList() override;
  ~CRVDSJTTargetProvider() override = default;

 private:
  CRVDSJTServiceTarget* m_pTarget;
};
