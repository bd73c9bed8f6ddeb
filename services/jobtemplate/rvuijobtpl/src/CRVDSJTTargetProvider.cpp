/*
 * Answers each query by forwarding it to the held target, so m_pTarget must be set before a call.
 */
#include <rvuijobtpl/CRVDSJTServiceTarget.h>
#include <rvuijobtpl/CRVDSJTTargetProvider.h>

qvstd::CQVString CRVDSJTTargetProvider::GetTargetID() { return m_pTarget->GetTargetID(); }

IRVServiceTarget::ESourceType CRVDSJTTargetProvider::GetSourceType() { return m_pTarget->GetSourceType(); }

CRVPropertyMapListOrStruct* CRVDSJTTargetProvider::GetJobTemplateList() { return m_pTarget->GetJobTemplateList(); }
