/*
 * Gives the function-target base its default behaviour: Run does nothing and reports success, and
 * CreateThreadToRun calls it on the calling thread. The last result, fault and subcode are kept as
 * one triple, written by SetLastVXMiCode, which ResetAllVXMiCode also goes through.
 */
#include "rvcommon/CRVCommonFunctionTarget.h"

using FT = CRVCommonFunctionTarget;

FT::CRVCommonFunctionTarget() = default;

FT::CRVCommonFunctionTarget(IRVService*, EFunctionType, qvstd::CQVString) {}

FT::CRVCommonFunctionTarget(const CRVCommonFunctionTarget& other) = default;

FT& FT::operator=(const CRVCommonFunctionTarget& other) = default;

FT::~CRVCommonFunctionTarget() = default;

// Needs an object made with new; the caller's pointer is dangling once this returns.
void FT::destroy() { delete this; }

FT::EFunctionStatus FT::Run(const char*, CRVPropertyMap*&) { return kSuccess; }

FT::EFunctionStatus FT::CreateThreadToRun(const char* function, CRVPropertyMap*& map) {
  Run(function, map);
  return kNotSupported;
}

FT::ETargetStatus FT::TargetStatus() { return kTargetStatusNone; }

void FT::SetLastVXMiCode(long result, NVxmi::IFault::ECode fault, NVxmi::IFault::ESubCode subcode) {
  m_lLastResultCode = result;
  m_eLastFaultCode = fault;
  m_eLastFaultSubCode = subcode;
}

void FT::ResetAllVXMiCode() { SetLastVXMiCode(0, NVxmi::IFault::kCodeNone, NVxmi::IFault::kSubCodeNone); }

long FT::GetLastVXMiResultCode() { return m_lLastResultCode; }

NVxmi::IFault::ECode FT::GetLastVXMiFaultCode() { return m_eLastFaultCode; }

NVxmi::IFault::ESubCode FT::GetLastVXMiFaultSubCode() { return m_eLastFaultSubCode; }
