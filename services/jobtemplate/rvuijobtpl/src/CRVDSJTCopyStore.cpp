/*
 * Keeps private copies of job-template entries and pastes them into the map of another or the same
 * target. Copying first empties the store, then adds the entries that are not deleted and last
 * records the device type they came from. Pasting builds a new entry from the target's own
 * default, merges a stored copy into it, marks it as added, adjusts it to the target's limitation
 * and appends it to the list. The stored copies stay untouched by a paste, so one copy can be
 * pasted several times.
 */
#include "CRVDSJTCopyStore.h"

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/IRVEventObserver.h>

using NRVResult::ECode;
using qvstd::CQVString;
namespace K = NRVJobTemplateKey;

CRVDSJTCopyStore::~CRVDSJTCopyStore() { Clear(); }

// ITEM stays owned by the store: the pointer dies with the next Clear or with the store, and a
// caller must not delete it. An index past the end returns false and leaves ITEM as it was.
bool CRVDSJTCopyStore::GetItem(unsigned index, CRVPropertyMap*& item) const {
  if (index >= m_items.size()) return false;
  item = m_items[index];
  return true;
}

bool CRVDSJTCopyStore::Add(CRVPropertyMap* entry) {
  if (!entry) return false;
  CRVPropertyMap* copy = nullptr;
  if (!CRVPropertyMapService::CreatePropertyMapCopy(entry, copy) || !copy) return false;
  // Drops the number the entry had in its source list, so "JobTemplate#3" is kept as
  // "JobTemplate".
  copy->setAttrName(entry->getAttrNameWithoutNo());
  m_items.push_back(copy);
  return true;
}

void CRVDSJTCopyStore::Clear() {
  for (CRVPropertyMap* item : m_items) delete item;
  m_items.clear();
}

namespace {

// Guards the calls of getPropertyMapListOrStruct; a null node counts as no container.
bool IsContainer(CRVPropertyMap* node) {
  return node && (node->getType() == CRVPropertyMap::List || node->getType() == CRVPropertyMap::Structure);
}

// The "JobTemplateList" List below ROOT; null when ROOT is no container or
// has none.
CRVPropertyMapListOrStruct* JobTemplateList(CRVPropertyMap* root) {
  if (!IsContainer(root)) return nullptr;
  CRVPropertyMap* list = root->getPropertyMapListOrStruct()->find(K::kJobTemplateList, CRVPropertyMap::List);
  return list ? list->getPropertyMapListOrStruct() : nullptr;
}

// Copies ENTRY into STORE unless it is Deleted; -5 when it is no
// "JobTemplate" entry.
ECode CopyEntry(CRVDSJTCopyStore* store, CRVPropertyMap* entry) {
  if (!entry) return NRVResult::kFailed;
  if (entry->getAttrNameWithoutNo() != K::kJobTemplate) return NRVResult::kNotSupported;
  CRVPropertyMapListOrStruct* container = entry->getPropertyMapListOrStruct();
  // A container's state is refreshed before it is read, while a plain node's state is taken as
  // stored.
  const CRVPropertyMap::EStateType state = container ? container->getAndRefreshState() : entry->getState();
  // A deleted entry is skipped with success, so the caller's loop goes on and the store can end up
  // with fewer items than were selected.
  if (state == CRVPropertyMap::Deleted) return NRVResult::kSuccess;
  return store->Add(entry) ? NRVResult::kSuccess : NRVResult::kFailed;
}

// Records the source device type of the copies just made.
ECode RecordDeviceType(CRVDSJTCopyStore* store, CRVCommonServiceTarget* target) {
  CRVCommonTarget managed;
  const ECode rc = target->GetTarget(managed);
  if (rc != NRVResult::kSuccess) return rc;
  store->SetDeviceType(managed.GetDeviceType());
  return NRVResult::kSuccess;
}

}  // namespace

// The arguments and the root are checked before the store is emptied, so a failure there keeps the
// earlier copies. A failure later, such as a path that names no node, ends the loop and leaves the
// copies made up to then, with the device type not updated.
ECode CopySelectedJobTemplates(CRVDSJTCopyStore* store, CRVCommonServiceTarget* target, CRVQVStringList* paths) {
  if (!store || !target || !paths) return NRVResult::kInvalidArgument;
  CRVPropertyMap* root = target->GetPropertyMap();
  if (!root) return NRVResult::kFailed;
  store->Clear();
  // An empty selection ends here with an emptied store; the recorded device type is not touched.
  if (paths->GetItemCount() == 0) return NRVResult::kSuccess;
  for (unsigned i = 0; i < paths->GetItemCount(); ++i) {
    CQVString path;
    if (!paths->GetItem(i, path)) return NRVResult::kFailed;
    CRVPropertyMap* node = CRVPropertyMapService::getNodeByPath(root, path);
    if (!node) return NRVResult::kFailed;
    const ECode rc = CopyEntry(store, node);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return RecordDeviceType(store, target);
}

ECode CopyAllJobTemplates(CRVDSJTCopyStore* store, CRVCommonServiceTarget* target) {
  if (!store || !target) return NRVResult::kInvalidArgument;
  // The list is looked up before Clear, so a target without one leaves the store's content in
  // place.
  CRVPropertyMapListOrStruct* list = JobTemplateList(target->GetPropertyMap());
  if (!list) return NRVResult::kFailed;
  store->Clear();
  list->refreshState();
  for (unsigned i = 0; i < list->count(); ++i) {
    const ECode rc = CopyEntry(store, (*list)[i]);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return RecordDeviceType(store, target);
}

// Finds the default entry for the device type that the target manager holds under the target's ID.
// OUT is set only on success. The callers here neither delete nor change the entry: they copy it
// or pass it on for comparison.
ECode GetDefaultJobTemplate(CRVCommonService* service, CRVCommonServiceTarget* target, CRVPropertyMap*& out) {
  if (!target) return NRVResult::kInvalidArgument;
  CRVCommonTargetMgr* mgr = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!mgr || !service) return NRVResult::kFailed;
  CRVCommonTarget managed;
  ECode rc = mgr->GetTargetByID(target->GetTargetID(), managed);
  if (rc != NRVResult::kSuccess) return rc;
  CRVDefaultPropertyMgr* defaults = nullptr;
  rc = service->GetDefaultPropertyMgr(defaults);
  if (rc != NRVResult::kSuccess) return rc;
  if (!defaults) return NRVResult::kFailed;
  CRVPropertyMap* entry = nullptr;
  rc = defaults->GetListItemDefault(managed.GetDeviceType(), K::kJobTemplate, entry);
  if (rc != NRVResult::kSuccess) return rc;
  if (!entry) return NRVResult::kFailed;
  if (entry->getAttrNameWithoutNo() != K::kJobTemplate) return NRVResult::kNotSupported;
  out = entry;
  return NRVResult::kSuccess;
}

// Makes the present value of NODE its origin value, going down through lists and structures to the
// leaves. A null child stops the walk with kInvalidArgument, with the leaves before it already
// committed; types not named in the switch are passed over with success.
ECode CommitOriginValues(CRVPropertyMap* node) {
  if (!node) return NRVResult::kInvalidArgument;
  switch (node->getType()) {
    case CRVPropertyMap::String:
      node->getPropertyMapString()->setValueOrigin(node->getPropertyMapString()->getValue());
      break;
    case CRVPropertyMap::Boolean:
      node->getPropertyMapBool()->setValueOrigin(node->getPropertyMapBool()->getValue());
      break;
    case CRVPropertyMap::NumberSigned:
      node->getPropertyMapNumberSigned()->setValueOrigin(node->getPropertyMapNumberSigned()->getValue());
      break;
    case CRVPropertyMap::NumberUnsigned:
      node->getPropertyMapNumberUnsigned()->setValueOrigin(node->getPropertyMapNumberUnsigned()->getValue());
      break;
    case CRVPropertyMap::Time:
      node->getPropertyMapTime()->setValueOrigin(node->getPropertyMapTime()->getValue());
      break;
    case CRVPropertyMap::Binary:
      node->getPropertyMapBinary()->setValueOrigin(node->getPropertyMapBinary()->getValue());
      break;
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure: {
      CRVPropertyMapListOrStruct* container = node->getPropertyMapListOrStruct();
      for (unsigned i = 0; i < container->count(); ++i) {
        const ECode rc = CommitOriginValues((*container)[i]);
        if (rc != NRVResult::kSuccess) return rc;
      }
      break;
    }
    default:
      break;
  }
  return NRVResult::kSuccess;
}

// Hands the entry, the target's limitation node and the default entry to the function target,
// whose result code goes back unchanged. It needs a job-template function target; with another
// kind the cast gives null and the result is kFailed.
ECode AdjustPastedJobTemplate(CRVCommonServiceTarget* target, CRVPropertyMap* entry) {
  if (!target || !entry) return NRVResult::kInvalidArgument;
  auto* service = dynamic_cast<CRVCommonService*>(target->GetService());
  if (!service) return NRVResult::kFailed;
  CRVPropertyMap* default_entry = nullptr;
  ECode rc = GetDefaultJobTemplate(service, target, default_entry);
  if (rc != NRVResult::kSuccess) return rc;
  if (!default_entry) return NRVResult::kFailed;
  CRVPropertyMap* root = target->GetPropertyMap();
  if (!IsContainer(root)) return NRVResult::kFailed;
  CRVPropertyMap* limitation = root->getPropertyMapListOrStruct()->find(K::kLimitation);
  if (!limitation) return NRVResult::kFailed;
  auto* function = dynamic_cast<CRVDSJTFunctionTarget*>(target->GetFunctionTarget());
  if (!function) return NRVResult::kFailed;
  return function->AdjustPropertyMapValue(limitation, entry, default_entry);
}

// ENTRY passes to the list only when this succeeds; on failure it still belongs to the caller,
// which has to delete it.
ECode AppendPastedJobTemplate(CRVCommonServiceTarget* target, CRVPropertyMap* entry, bool adjust) {
  if (!target || !IsContainer(entry)) return NRVResult::kInvalidArgument;
  CRVPropertyMapListOrStruct* list = JobTemplateList(target->GetPropertyMap());
  if (!list) return NRVResult::kFailed;
  entry->getPropertyMapListOrStruct()->setAllNodeState(CRVPropertyMap::Added);
  // Comes before the adjustment, so the origin values are those of the merged entry and not the
  // adjusted ones.
  ECode rc = CommitOriginValues(entry);
  if (rc != NRVResult::kSuccess) return rc;
  if (adjust) {
    rc = AdjustPastedJobTemplate(target, entry);
    if (rc != NRVResult::kSuccess) return rc;
  }
  entry->setAttrName(entry->getAttrNameWithoutNo());
  return list->append(entry) ? NRVResult::kSuccess : NRVResult::kFailed;
}

// Starts from a copy of the target's default, not from the stored copy itself, so the new entry
// has the default's structure for this device type before the stored values are merged in. Neither
// DEFAULT_ENTRY nor COPY is given away.
ECode PasteOneJobTemplate(CRVCommonServiceTarget* target, CRVPropertyMap* default_entry, CRVPropertyMap* copy) {
  if (!target || !default_entry || !copy) return NRVResult::kInvalidArgument;
  CRVPropertyMap* fresh = nullptr;
  if (!CRVPropertyMapService::CreatePropertyMapCopy(default_entry, fresh) || !fresh) return NRVResult::kFailed;
  if (!IsContainer(fresh) || !IsContainer(copy) ||
      !CRVPropertyMapService::updateList(*fresh->getPropertyMapListOrStruct(), *copy->getPropertyMapListOrStruct())) {
    delete fresh;
    return NRVResult::kFailed;
  }
  const ECode rc = AppendPastedJobTemplate(target, fresh, true);
  // The list has not taken the new entry, so it is freed here.
  if (rc != NRVResult::kSuccess) {
    delete fresh;
    return rc;
  }
  return NRVResult::kSuccess;
}

ECode PasteJobTemplates(CRVDSJTCopyStore* store, CRVCommonService* service, CRVCommonServiceTarget* target) {
  if (!store || !service || !target) return NRVResult::kInvalidArgument;
  CRVPropertyMap* root = target->GetPropertyMap();
  CRVPropertyMapListOrStruct* list = JobTemplateList(root);
  // A non-null list proves that root is a container, which allows the lookup on it. The limitation
  // node is required up front because the adjustment of a pasted entry fails without it.
  if (!list || !root->getPropertyMapListOrStruct()->find(K::kLimitation)) return NRVResult::kFailed;
  if (store->GetCount() == 0) return NRVResult::kSuccess;
  CRVPropertyMap* default_entry = nullptr;
  ECode rc = GetDefaultJobTemplate(service, target, default_entry);
  if (rc != NRVResult::kSuccess) return rc;
  if (!default_entry || default_entry->getType() != CRVPropertyMap::Structure) return NRVResult::kFailed;
  unsigned pasted = 0;
  for (unsigned i = 0; i < store->GetCount(); ++i) {
    CRVPropertyMap* copy = nullptr;
    if (!store->GetItem(i, copy) || !copy) return NRVResult::kFailed;
    if (copy->getAttrNameWithoutNo() != K::kJobTemplate) return NRVResult::kNotSupported;
    if (copy->getType() != CRVPropertyMap::Structure) return NRVResult::kFailed;
    rc = PasteOneJobTemplate(target, default_entry, copy);
    if (rc == NRVResult::kSuccess) {
      ++pasted;
    } else if (rc != NRVResult::kBadData) {
      return rc;
    }
  }
  // One refresh of the list node covers all entries pasted; none is sent when nothing was appended
  // or no observer is set.
  if (pasted > 0) {
    if (IRVEventObserver* observer = target->GetEventObserver())
      observer->UpdateNotify(IRVEventObserver::kModeRefresh, target, list->getFullPath());
  }
  return NRVResult::kSuccess;
}
