#include "rvcommon/CRVCommonServiceTarget.h"

#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVPropertyMap.h"

using qvstd::CQVString;

CRVCommonServiceTarget::CRVCommonServiceTarget() = default;

CRVCommonServiceTarget::CRVCommonServiceTarget(const CQVString& id, CRVPropertyMap* map)
    : m_strTargetID(id), m_pPropertyMap(map) {}

CRVCommonServiceTarget::~CRVCommonServiceTarget() { delete m_pPropertyMap; }

IRVEventObserver* CRVCommonServiceTarget::GetEventObserver() const { return m_pEventObserver; }

CQVString CRVCommonServiceTarget::GetTargetID() { return m_strTargetID; }

CRVPropertyMap* CRVCommonServiceTarget::GetPropertyMap() { return m_pPropertyMap; }

void CRVCommonServiceTarget::SetPropertyMap(CRVPropertyMap* map) { m_pPropertyMap = map; }

bool CRVCommonServiceTarget::IsNodeVisible(CRVPropertyMap* node) { return node != nullptr; }

NRVResult::ECode CRVCommonServiceTarget::GetDisplayString(CRVPropertyMap*, CRVAttributeDisplayStyle*, CQVString&) {
  return NRVResult::kNotSupported;
}

NRVResult::ECode CRVCommonServiceTarget::GetTarget(CRVCommonTarget& out) { return GetTarget(m_strTargetID, out); }

NRVResult::ECode CRVCommonServiceTarget::GetTarget(const CQVString& id, CRVCommonTarget& out) {
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  return targets ? targets->GetTargetByID(id, out) : NRVResult::kFailed;
}
