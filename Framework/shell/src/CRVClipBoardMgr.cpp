/*
 * Copies devices between services and pastes them back as new targets. Copy collects one entry for
 * each service that knows the device, Paste groups those entries by device id so that its services
 * can share one new id, and Clear destroys the copies. Paste refuses to run while m_pService is
 * null, and Clear sets it to null. The pasted targets stay in m_pastedTargets until the next Paste
 * starts.
 */
#include "shell/CRVClipBoardMgr.h"

#include "shell/CRVController.h"
#include "shell/CRVServiceMgr.h"

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

CRVClipBoardMgr* g_clipboard = nullptr;

}  // namespace

// Deletes the clipboard when the program ends.
class CClipBoardMgrCleaner {
 public:
  // Runs at program exit, because GetInstance holds the cleaner as a function-local static;
  // deleting a null pointer is harmless.
  ~CClipBoardMgrCleaner() { delete g_clipboard; }
};

CRVClipBoardMgr* CRVClipBoardMgr::GetInstance() {
  static CClipBoardMgrCleaner cleaner;
  if (!g_clipboard) g_clipboard = new CRVClipBoardMgr();
  return g_clipboard;
}

CRVClipBoardMgr::~CRVClipBoardMgr() {
  // Resets the global first, so that the exit cleaner cannot delete the object twice and a later
  // GetInstance makes a new one.
  if (g_clipboard == this) g_clipboard = nullptr;
  Clear();
}

// The target manager must know the device, since its type is stored with each entry for pasting
// after the original is gone. True is returned even when no service holds the target; entries
// appended before a failure stay.
bool CRVClipBoardMgr::Copy(IRVServiceTarget* target) {
  if (!target) return false;
  const qvstd::CQVString id = target->GetTargetID();
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  CRVCommonTarget managed;
  if (!targets || targets->GetTargetByID(id, managed) != NRVResult::kSuccess) return false;
  const qvstd::CQVString device_type = managed.GetDeviceType();

  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    IRVService* service = services->GetService(i);
    if (!service) continue;
    IRVServiceTarget* found = nullptr;
    const NRVResult::ECode code = service->FindServiceTarget(id, found);
    // A service without this device is passed over; any other failure ends the copy.
    if (code == NRVResult::kNotFound) continue;
    if (code != NRVResult::kSuccess) return false;
    IRVServiceTarget* copy = nullptr;
    if (service->CopyServiceTarget(found, copy) != NRVResult::kSuccess || !copy) return false;
    m_copyItems.emplace_back(copy->GetTargetID(), device_type, copy);
  }
  return true;
}

// Gives "type: address" for a device still managed, the address alone when its type has no name,
// and only the type name once the device is no longer managed.
qvstd::CQVString CRVClipBoardMgr::DeviceText(const CRVServiceTargetCopyItem& item) const {
  CRVController* controller = CRVController::GetInstance();
  CRVDeviceTypeMgr* types = controller->GetDeviceTypeMgr();
  if (!types) types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  auto type_name = [types](const qvstd::CQVString& oid) {
    CRVDeviceType type;
    if (types && types->GetDeviceTypeByID(oid, type) == NRVResult::kSuccess) return type.GetDeviceTypeName();
    return qvstd::CQVString();
  };
  CRVCommonTargetMgr* targets = controller->GetTargetMgr();
  CRVCommonTarget managed;
  if (targets && targets->GetTargetByID(item.GetTargetID(), managed) == NRVResult::kSuccess) {
    const qvstd::CQVString name = type_name(managed.GetDeviceType());
    if (std::string(name.c_str()).empty()) return managed.GetAddress();
    qvstd::CQVString text = name;
    text += ": ";
    text += managed.GetAddress();
    return text;
  }
  return type_name(item.GetDeviceType());
}

// Pastes the entries of one device id. For services A and B the report gains the device line, then
// " \n  A" and " \n  B".
bool CRVClipBoardMgr::PasteDevice(const qvstd::CQVString& id, bool source_only, qvstd::CQVString& report) {
  qvstd::CQVString device_line;
  qvstd::CQVString new_id;
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  for (const CRVServiceTargetCopyItem& item : m_copyItems) {
    if (std::string(item.GetTargetID().c_str()) != id.c_str()) continue;
    IRVService* service = item.GetCopy()->GetService();
    if (source_only && service != m_pService) continue;
    if (!service) return false;
    IRVServiceTarget* pasted = nullptr;
    if (service->PasteServiceTarget(item.GetCopy(), item.GetDeviceType(), new_id, pasted) != NRVResult::kSuccess ||
        !pasted)
      return false;
    // An empty device_line marks that the heading is still to be written, so it appears once above
    // the service names.
    if (std::string(device_line.c_str()).empty()) {
      device_line = DeviceText(item);
      if (!std::string(report.c_str()).empty()) report += "\n";
      report += device_line;
    }
    report += " \n  ";
    report += services->GetServiceDisplayName(service);
    // The first pasted target supplies the id when the service left it empty; later services
    // receive the same new_id and so join the same device.
    if (std::string(new_id.c_str()).empty()) new_id = pasted->GetTargetID();
    m_pastedTargets.push_back(pasted);
  }
  return true;
}

bool CRVClipBoardMgr::Paste(bool source_only, qvstd::CQVString& report) {
  if (!m_pService) return false;
  m_pastedTargets.clear();
  // Distinct ids in the order of their first copy, so a device held by several services is pasted
  // once as a group.
  std::vector<std::string> ids;
  for (const CRVServiceTargetCopyItem& item : m_copyItems) {
    const std::string id = item.GetTargetID().c_str();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  for (const std::string& id : ids)
    if (!PasteDevice(id.c_str(), source_only, report)) return false;
  // With source_only, the filter may leave nothing to paste, which counts as failure.
  return !m_pastedTargets.empty();
}

void CRVClipBoardMgr::Clear() {
  for (CRVServiceTargetCopyItem& item : m_copyItems)
    if (item.GetCopy()) item.GetCopy()->destroy();
  m_copyItems.clear();
  m_pService = nullptr;
}

// Also true for an empty clipboard, as all_of holds for no elements.
bool CRVClipBoardMgr::IsFromSourceOnly() const {
  return std::all_of(m_copyItems.begin(), m_copyItems.end(),
                     [this](const CRVServiceTargetCopyItem& item) { return item.GetCopy()->GetService() == m_pService; });
}
