// CRVCommonFunctionTarget: the base of every concrete function target.
//
// It keeps the ID of its managed target and the outcome of the last
// management-service call (result, fault code, fault subcode; all 0 after
// construction and after ResetAllVXMiCode).  Run does nothing and succeeds;
// CreateThreadToRun runs Run on the calling thread and answers
// kNotSupported.  GetTargetFunctionName is left to each concrete target.
// The virtual destructor is the one slot it adds after the interface's.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/IRVFunctionTarget.h>

#include <qvstd/CQVString.h>

class IRVService;

class RVCOMMON_EXPORT CRVCommonFunctionTarget : public IRVFunctionTarget {
 public:
  CRVCommonFunctionTarget();
  // The same as the default constructor: none of the arguments is kept.
  CRVCommonFunctionTarget(IRVService* service, EFunctionType type, qvstd::CQVString id);
  CRVCommonFunctionTarget(const CRVCommonFunctionTarget& other);
  CRVCommonFunctionTarget& operator=(const CRVCommonFunctionTarget& other);

  void destroy() override;
  EFunctionStatus Run(const char* function, CRVPropertyMap*& map) override;
  EFunctionStatus CreateThreadToRun(const char* function, CRVPropertyMap*& map) override;
  ETargetStatus TargetStatus() override;
  void SetLastVXMiCode(long result, NVxmi::IFault::ECode fault, NVxmi::IFault::ESubCode subcode) override;
  void ResetAllVXMiCode() override;
  long GetLastVXMiResultCode() override;
  NVxmi::IFault::ECode GetLastVXMiFaultCode() override;
  NVxmi::IFault::ESubCode GetLastVXMiFaultSubCode() override;
  virtual ~CRVCommonFunctionTarget();

  void SetTargetID(const qvstd::CQVString& id) { m_strTargetID = id; }
  const qvstd::CQVString& GetTargetID() const { return m_strTargetID; }

 protected:
  qvstd::CQVString m_strTargetID;
  long m_lLastResultCode = 0;
  NVxmi::IFault::ECode m_eLastFaultCode = NVxmi::IFault::kCodeNone;
  NVxmi::IFault::ESubCode m_eLastFaultSubCode = NVxmi::IFault::kSubCodeNone;
};
