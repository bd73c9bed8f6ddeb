// CRVCommonServiceProvider: the read-only view of a CRVCommonService that
// other services get; every operation forwards to the service.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/IRVServiceProvider.h>

class CRVCommonService;

class RVCOMMON_EXPORT CRVCommonServiceProvider : public IRVServiceProvider {
 public:
  explicit CRVCommonServiceProvider(CRVCommonService* service) : m_pService(service) {}
  CRVCommonServiceProvider(const CRVCommonServiceProvider&) = delete;
  CRVCommonServiceProvider& operator=(const CRVCommonServiceProvider&) = delete;

  qvstd::CQVString GetServiceName() const override;
  unsigned int GetServiceTargetCount() override;
  NRVResult::ECode GetServiceTarget(unsigned int index, IRVServiceTargetProvider*& out) override;
  NRVResult::ECode GetServiceTarget(const qvstd::CQVString& id, IRVServiceTargetProvider*& out) override;
  virtual ~CRVCommonServiceProvider();

 private:
  CRVCommonService* m_pService;
};
