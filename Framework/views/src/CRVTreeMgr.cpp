/*
 * Keeps the item tree in step with changed targets and remembers which device items were touched.
 * CRVTargetObserver takes a replaced target, looks for its device under each service and rebuilds
 * or marks the item found. CRVTreeMgr::UpdateNotify instead passes a path-based notification to
 * the one device item that belongs to the given service target. Both collect raw item pointers for
 * a later reader, without owning the items. The manager is a single object created on first use,
 * and Destroy ends it together with the top item.
 */
#include "views/CRVTreeMgr.h"

#include "views/CRVItem.h"
#include "views/CRVServiceItem.h"
#include "views/CRVServiceTargetItem.h"

#include <deviceops/CRVDeviceTypeQuestion.h>
#include <deviceops/CRVPrgBar4RW.h>
#include <shell/CRVServiceMgr.h>
#include <shell/LogSession.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The answer to the event observer's first operation.
constexpr auto kNotHandled = static_cast<NRVResult::ECode>(-6);

// Set by GetInstance and cleared by Destroy, after which the next GetInstance creates a new
// manager.
CRVTreeMgr* g_instance = nullptr;

}  // namespace

// ---- target observer ------------------------------------------------------

CRVTargetObserver::CRVTargetObserver() = default;

CRVTargetObserver::~CRVTargetObserver() = default;

CRVServiceTargetItem* CRVTargetObserver::GetModifiedItem(int index) const {
  if (index < 0 || index >= GetModifiedItemCount()) return nullptr;
  return m_modifiedItems[static_cast<size_t>(index)];
}

// Hands over the collected items and leaves the member list empty, so each change is delivered
// once. Nulls and repeats are dropped and the order of first appearance is kept: A, B, A gives A,
// B.
std::vector<CRVServiceTargetItem*> CRVTargetObserver::TakeModifiedItems() {
  std::vector<CRVServiceTargetItem*> items;
  for (CRVServiceTargetItem* item : std::exchange(m_modifiedItems, {}))
    if (item && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  return items;
}

int CRVTargetObserver::NotifyTargetChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target,
                                           int do_not_ask) {
  // The old target's ID is the key, since the items still carry the ID cached at their last build.
  const qvstd::CQVString id = old_target.GetTargetID();
  // These depend on the two targets only: the same for every service.
  const bool same_host = old_target.IsSameAddress(new_target.GetAddress());
  const bool same_text = std::strcmp(old_target.GetAddress().c_str(), new_target.GetAddress().c_str()) == 0;
  const bool same_type = std::strcmp(old_target.GetDeviceType().c_str(), new_target.GetDeviceType().c_str()) == 0;

  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  if (!services) return 0;
  for (int i = 0; i < services->GetServiceCount(); ++i) {
    IRVService* service = services->GetService(i);
    CRVServiceItem* service_item = services->GetServiceItem(service);
    CRVServiceTargetItem* item = service_item ? service_item->FindTargetItemByID(id) : nullptr;
    if (!item) continue;
    if (same_text && same_type) {
      // Nothing to rebuild.
    } else if (same_host && same_type) {
      item->BuildPropertyTree();
    } else {
      // A nonzero do_not_ask skips the service and counts as the answer 0, which leads to a
      // rebuild.
      const int answer = do_not_ask == 0 ? service->TargetInfoChanged(old_target, new_target) : 0;
      if (answer == NRVResult::kDeviceTypeDropped)
        item->SetType(CRVItem::kTypeRemoved);
      else
        item->BuildPropertyTree();
    }
    // Reached for each item found, including one that needed no rebuild.
    m_modifiedItems.push_back(item);
  }
  return 0;
}

int CRVTargetObserver::NotifyNameStyleChanged() { return 0; }

int CRVTargetObserver::SelectUpgradeDeviceType(const qvstd::CQVString& device_type, const qvstd::CQVString& text,
                                               EUpgradeType upgrade_type, qvstd::CQVString& chosen) {
  // The question must not hide behind the progress window.
  const bool had_progress = m_progressBar != nullptr;
  // Remembered in a flag because the pointer is cleared here, and the window must come back after
  // the question just when there was one before.
  if (had_progress) {
    m_progressBar->End();
    m_progressBar = nullptr;
  }
  // Asked from the worker of a start-up or an import: the question is the
  // GUI thread's and the work waits for it.
  const int answer = fd::ui::call_on_gui_thread(
      [&] { return CRVDeviceSpecifyDlg::AskDeviceType(device_type, text, upgrade_type, chosen); });
  if (had_progress) {
    m_progressBar = CRVPrgBar4RW::Create(0, 100, 1);
    // Create may give null; the work then goes on without a progress window.
    if (m_progressBar) m_progressBar->Start(m_progressText);
  }
  // Just the answer 1 counts as a choice; any other is reported as cancelled.
  return answer == 1 ? 0 : NRVResult::kCancelled;
}

// ---- tree manager ---------------------------------------------------------

CRVTreeMgr::CRVTreeMgr() = default;

CRVTreeMgr::~CRVTreeMgr() = default;

CRVTreeMgr* CRVTreeMgr::GetInstance() {
  // With nothrow a failed allocation gives null instead of an exception, so the result can be
  // null.
  if (!g_instance) g_instance = new (std::nothrow) CRVTreeMgr();
  return g_instance;
}

bool CRVTreeMgr::Initialize() { return true; }

NRVResult::ECode CRVTreeMgr::NotifyEvent() { return kNotHandled; }

// Fails when the target is null or has no item in the tree. Once the item is found the result is
// success, even if ApplyUpdate returned false; in that case the item is just not added to the
// updated list.
NRVResult::ECode CRVTreeMgr::UpdateNotify(int mode, IRVServiceTarget* target, qvstd::CQVString path) {
  if (!target) return NRVResult::kFailed;
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  CRVServiceItem* service_item = services ? services->GetServiceItem(target->GetService()) : nullptr;
  CRVServiceTargetItem* item = service_item ? service_item->FindTargetItemByServiceTarget(target) : nullptr;
  if (!item) return NRVResult::kFailed;
  GetLogSession()->LogWrite(4, "TreeMgr::UpdateNotify(), item is %s, mode is %d a_emode", path.c_str(), mode);
  if (item->ApplyUpdate(path, mode) &&
      std::find(m_updatedItems.begin(), m_updatedItems.end(), item) == m_updatedItems.end())
    m_updatedItems.push_back(item);
  return NRVResult::kSuccess;
}

// The previous top item is returned, not deleted, so the caller must take care of it.
CRVItem* CRVTreeMgr::SetTopItem(CRVItem* item) {
  CRVItem* previous = m_topItem;
  m_topItem = item;
  return previous;
}

bool CRVTreeMgr::DeleteItem(CRVItem* item) {
  // Refuses an item from another tree, and any item while no top item is set.
  if (!item || !m_topItem || item->GetRoot() != m_topItem) return false;
  CRVItem* parent = item->GetParent();
  // An item without a parent cannot be removed this way; the top item is deleted by Destroy.
  return parent && parent->RemoveChild(item);
}

CRVServiceTargetItem* CRVTreeMgr::GetUpdatedItem(int index) const {
  if (index < 0 || index >= GetUpdatedItemCount()) return nullptr;
  return m_updatedItems[static_cast<size_t>(index)];
}

// The manager must have been created with new, as GetInstance does, and no pointer to it or to the
// tree below the top item may be used afterwards.
void CRVTreeMgr::Destroy() {
  delete m_topItem;
  m_topItem = nullptr;
  // Cleared before the object goes, so that no later GetInstance hands out
  // freed memory.
  if (g_instance == this) g_instance = nullptr;
  delete this;
}
