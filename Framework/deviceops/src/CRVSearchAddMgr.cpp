/*
 * Leads the user through searching for devices and adding them for the active service. Run checks
 * its inputs and goes on only for a service whose targets are devices; StartSearch then prepares a
 * new engine and collects the search methods. The method dialog and the result dialog follow one
 * another and share that engine and the method list, which the first may shorten for the second.
 * Afterwards GetAddedTargets reads the outcome from the engine.
 */
#include "deviceops/CRVSearchAddMgr.h"

#include "deviceops/CRVSearchDialogs.h"

#include <shell/CRVServiceMgr.h>

#include <rvcommon/IRVService.h>

CRVSearchAddMgr::~CRVSearchAddMgr() = default;

void CRVSearchAddMgr::Run(CRVServiceMgr* service_mgr, CRVCommonTargetMgr* target_mgr) {
  if (service_mgr == nullptr || target_mgr == nullptr) return;
  m_pServiceMgr = service_mgr;
  m_pTargetMgr = target_mgr;
  m_pService = service_mgr->GetActiveService();
  if (m_pService == nullptr) return;
  if (m_pService->GetServiceTargetType() != IRVService::kServiceTargetDevice) return;
  StartSearch();
}

// With no engine or nothing added it returns false and leaves the caller's entries untouched.
bool CRVSearchAddMgr::GetAddedTargets(std::vector<CRVAddTargetEntry>& entries) const {
  if (!m_engine || m_engine->GetAddedEntries().empty()) return false;
  entries = m_engine->GetAddedEntries();
  return true;
}

std::unique_ptr<CRVSearchMethodMgr> CRVSearchAddMgr::MakeEngine() { return std::make_unique<CRVSearchMethodMgr>(); }

bool CRVSearchAddMgr::StartSearch() {
  m_engine = MakeEngine();
  m_engine->SetService(m_pService);
  m_engine->SetTargetMgr(m_pTargetMgr);
  m_engine->SetServiceMgr(m_pServiceMgr);
  if (!CollectSearchMethods(m_pService)) return false;
  ShowMethodDialog();
  return true;
}

// Returns false if the service supports none of the three methods, and StartSearch then shows no
// dialog.
bool CRVSearchAddMgr::CollectSearchMethods(IRVService* service) {
  m_methods.clear();
  if (service == nullptr) return false;
  const struct {
    IRVService::ESearchMethodType type;
    const char* name;
  } kinds[] = {{IRVService::kSearchSNMPOverUDP, NRVSearchMethodName::kSnmpUdp},
               {IRVService::kSearchSNMPOverIPX, NRVSearchMethodName::kSnmpIpx},
               {IRVService::kSearchSalutation, NRVSearchMethodName::kSalutation}};
  for (const auto& kind : kinds)
    if (service->IsSearchMethodSupported(kind.type)) m_methods.push_back(kind.name);
  return !m_methods.empty();
}

void CRVSearchAddMgr::ShowMethodDialog() {
  CRVSearchMethodDlg dialog(&m_methods, m_engine.get());
  if (dialog.exec() == QDialog::Accepted) ShowResultDialog();
}

void CRVSearchAddMgr::ShowResultDialog() {
  CRVSearchResultDlg dialog(m_engine.get(), &m_methods);
  dialog.exec();
}
