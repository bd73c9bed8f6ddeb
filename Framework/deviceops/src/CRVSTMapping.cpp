/*
 * Keeps a table of devices against services and carries changed cells back to the services. Build
 * copies the devices, makes a row for each and gives it an item per service, whose Init finds out
 * whether the device is attached. Apply runs from the manager through mapping and rows to the
 * items, and stops at the first non-zero code without undoing earlier changes. Successful adds and
 * removals are reported to one shared recorder. The manager owns the device copies and the
 * mapping, the mapping its rows and a row its items; services and their targets are borrowed.
 */
#include "deviceops/CRVSTMapping.h"

#include <shell/CRVServiceMgr.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

namespace {
constexpr int kRefused = -7;

bool IsEdited(IRVServiceTarget* target) {
  return target && target->GetEditStatus() == CRVDisplayPropertyMap::TemporarilyModified;
}
}  // namespace

// ---- item ------------------------------------------------------------------------

CRVSTMappingItem::CRVSTMappingItem(CRVSTMappingRow* row, IRVService* service) : m_row(row), m_service(service) {}

CRVSTMappingItem::~CRVSTMappingItem() = default;

// Maps target IDs to position and pointer, so that Init needs no walk of its own. If the walk
// breaks off, stop and stopCode keep the place and the reason, and the entries before it stay
// usable.
CRVSTMappingServiceIndex::CRVSTMappingServiceIndex(IRVService* service) {
  const unsigned count = service ? service->GetServiceTargetCount() : 0;
  first.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    IRVServiceTarget* target = nullptr;
    const int rc = service->GetServiceTargetByIndex(i, target);
    if (rc != 0 || !target) {
      stop = i;
      // A null target reported as success becomes -1, just as in Init's own walk.
      stopCode = rc != 0 ? rc : -1;
      return;
    }
    // try_emplace keeps the first of two equal IDs, the one a walk from the front would find.
    first.try_emplace(target->GetTargetID().c_str(), i, target);
  }
}

// Not finding the device is no error: the item is left unchecked and the service is asked whether
// it supports the device type. A device already attached counts as supported without that
// question.
int CRVSTMappingItem::Init(CRVServiceMgr* service_mgr, CRVLeftView* tree, const CRVSTMappingServiceIndex* index) {
  m_serviceMgr = service_mgr;
  m_tree = tree;
  if (!m_service || !m_row) return -2;
  const CRVCommonTarget* device = m_row->GetTarget();
  if (!device) return -1;
  if (index) {
    const auto found = index->first.find(device->GetTargetID().c_str());
    if (found != index->first.end() && found->second.first < index->stop) {
      m_supported = m_checked = m_enabled = true;
      m_serviceTarget = found->second.second;
      return 0;
    }
    // A miss is conclusive only if the walk was complete. If it stopped at 3 of 5, a device at 1
    // is still found, but one not among the first three may sit further on, so the error is
    // returned.
    if (index->stop != UINT_MAX) return index->stopCode;
    m_supported = m_service->IsDeviceTypeSupported(device->GetDeviceType());
    m_checked = m_enabled = false;
    return 0;
  }
  // Without an index the service is walked directly, giving the same results and codes.
  const unsigned count = m_service->GetServiceTargetCount();
  for (unsigned i = 0; i < count; ++i) {
    IRVServiceTarget* target = nullptr;
    if (const int rc = m_service->GetServiceTargetByIndex(i, target); rc != 0) return rc;
    if (!target) return -1;
    if (target->GetTargetID().compare(device->GetTargetID()) == 0) {
      m_supported = m_checked = m_enabled = true;
      m_serviceTarget = target;
      return 0;
    }
  }
  m_supported = m_service->IsDeviceTypeSupported(device->GetDeviceType());
  m_checked = m_enabled = false;
  return 0;
}

int CRVSTMappingItem::Add() {
  // Refused when the service does not support the type or the device is already attached.
  if (!m_supported || m_enabled) return kRefused;
  const CRVCommonTarget* device = m_row ? m_row->GetTarget() : nullptr;
  if (!device || !m_service) return -1;
  IRVServiceTarget* target = nullptr;
  if (const int rc = m_service->AddServiceTarget(device->GetTargetID(), IRVServiceTarget::Other, false, target); rc != 0)
    return rc;
  if (!target) return -1;
  m_serviceTarget = target;
  // m_enabled is the attached state and m_checked the wanted one; coming from Apply, both are now
  // true.
  m_enabled = m_checked;
  m_applied = true;
  m_row->Record(m_service, target, 1);
  return 0;
}

int CRVSTMappingItem::Remove() {
  if (!m_supported || !m_enabled) return kRefused;
  const CRVCommonTarget* device = m_row ? m_row->GetTarget() : nullptr;
  if (!device || !m_serviceTarget || !m_service) return -1;
  IRVServiceTarget* target = m_serviceTarget;
  if (const int rc = m_service->DeleteServiceTarget(target); rc != 0) return rc;
  // The service has destroyed the target: the record keeps its address only
  // to find the tree item bound to it.
  m_row->Record(m_service, target, 0);
  // The pointer must not outlive the target, which the service has already destroyed.
  m_serviceTarget = nullptr;
  m_applied = true;
  // m_checked must be false by now, or the item would count as attached while holding no target.
  // Apply and RemoveFromAllServices both see to that.
  m_enabled = m_checked;
  return 0;
}

int CRVSTMappingItem::Apply() {
  // Nothing to do counts as success; the -7 from Add or Remove would stop the Apply of the whole
  // table.
  if (!m_supported || !IsChanged()) return 0;
  return m_checked ? Add() : Remove();
}

// ---- row -------------------------------------------------------------------------

CRVSTMappingRow::CRVSTMappingRow(CRVCommonTarget* target, CRVServiceMgr* service_mgr, CRVLeftView* tree,
                                 const CRVSTMappingRecorder* recorder)
    : m_target(target), m_serviceMgr(service_mgr), m_tree(tree), m_recorder(recorder) {}

// Pointers handed out by AddItem and GetItem end with the row.
CRVSTMappingRow::~CRVSTMappingRow() {
  for (CRVSTMappingItem* item : m_items) delete item;
}

CRVSTMappingItem* CRVSTMappingRow::AddItem(IRVService* service) {
  auto* item = new CRVSTMappingItem(this, service);
  m_items.push_back(item);
  return item;
}

CRVSTMappingItem* CRVSTMappingRow::GetItem(int index) const {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return m_items[static_cast<std::size_t>(index)];
}

bool CRVSTMappingRow::HasEdits() const {
  for (const CRVSTMappingItem* item : m_items)
    if (item->IsEnabled() && IsEdited(item->GetServiceTarget())) return true;
  return false;
}

int CRVSTMappingRow::RemoveFromAllServices() {
  for (CRVSTMappingItem* item : m_items) {
    if (!item->IsEnabled()) continue;
    // The device goes from every service, whatever the cell shows.
    item->SetChecked(false);
    // A failure leaves the earlier services without the device. Calling again passes over them,
    // because their items are no longer enabled.
    if (const int rc = item->Remove(); rc != 0) return rc;
  }
  return 0;
}

int CRVSTMappingRow::Apply() {
  for (CRVSTMappingItem* item : m_items)
    if (const int rc = item->Apply(); rc != 0) return rc;
  return 0;
}

void CRVSTMappingRow::Record(IRVService* service, IRVServiceTarget* target, int add) const {
  // Both the pointer and the recorder behind it may be unset; the change then simply goes
  // unrecorded.
  if (m_recorder && *m_recorder) (*m_recorder)(service, target, add);
}

// ---- mapping ---------------------------------------------------------------------

CRVSTMapping::CRVSTMapping(int service_count, CRVServiceMgr* service_mgr, CRVLeftView* tree,
                           const CRVSTMappingRecorder* recorder)
    : m_serviceCount(service_count), m_serviceMgr(service_mgr), m_tree(tree), m_recorder(recorder) {}

CRVSTMapping::~CRVSTMapping() {
  for (CRVSTMappingRow* row : m_rows) delete row;
}

CRVSTMappingRow* CRVSTMapping::AddRow(CRVCommonTarget* target) {
  auto* row = new CRVSTMappingRow(target, m_serviceMgr, m_tree, m_recorder);
  m_rows.push_back(row);
  return row;
}

CRVSTMappingRow* CRVSTMapping::GetRow(int index) const {
  // The -1 of FindRow may be passed straight in and yields null, which IsDeviceEdited and
  // DeleteDevice rely on.
  if (index < 0 || index >= GetRowCount()) return nullptr;
  return m_rows[static_cast<std::size_t>(index)];
}

int CRVSTMapping::FindRow(const CRVCommonTarget* target) const {
  if (!target) return -1;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const CRVCommonTarget* device = m_rows[i]->GetTarget();
    // Matching by ID as well lets a caller pass its own copy of a device instead of the one held
    // here.
    if (device == target || (device && device->GetTargetID().compare(target->GetTargetID()) == 0))
      return static_cast<int>(i);
  }
  return -1;
}

int CRVSTMapping::DeleteRowAt(int index) {
  if (index < 0 || index >= GetRowCount()) return -2;
  delete m_rows[static_cast<std::size_t>(index)];
  // Later rows move down by one, so indexes obtained earlier are no longer valid.
  m_rows.erase(m_rows.begin() + index);
  return 0;
}

int CRVSTMapping::Apply() {
  for (CRVSTMappingRow* row : m_rows)
    if (const int rc = row->Apply(); rc != 0) return rc;
  return 0;
}

// ---- manager ---------------------------------------------------------------------

CRVSTMappingMgr::CRVSTMappingMgr() = default;

CRVSTMappingMgr::~CRVSTMappingMgr() {
  // The rows point to the device copies, so the mapping goes first.
  delete m_mapping;
  for (CRVCommonTarget* target : m_targets) delete target;
}

// Call it once per object, since it appends to the lists and sets m_mapping anew. After an error
// the parts built so far stay owned here and are freed by the destructor.
int CRVSTMappingMgr::Build(CRVServiceMgr* service_mgr, CRVLeftView* tree) {
  m_serviceMgr = service_mgr;
  m_tree = tree;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!service_mgr || !targets) return -1;
  const unsigned count = targets->GetTargetCount();
  m_targets.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    auto* copy = new CRVCommonTarget;
    if (const int rc = targets->GetTargetByIndex(i, *copy); rc != 0) {
      delete copy;
      return rc;
    }
    m_targets.push_back(copy);
  }
  // Null services are left out, so positions here can differ from the service manager's: A, null,
  // B puts B at 1.
  for (int i = 0; i < service_mgr->GetServiceCount(); ++i)
    if (IRVService* service = service_mgr->GetService(i)) m_services.push_back(service);

  // Passing the address of m_recorder means that a recorder set after Build is still used.
  m_mapping = new CRVSTMapping(GetServiceCount(), service_mgr, tree, &m_recorder);
  // Each service's targets are walked once, not once per device.
  std::vector<CRVSTMappingServiceIndex> indexes;
  indexes.reserve(m_services.size());
  for (IRVService* service : m_services) indexes.emplace_back(service);
  for (CRVCommonTarget* target : m_targets) {
    CRVSTMappingRow* row = m_mapping->AddRow(target);
    for (std::size_t s = 0; s < m_services.size(); ++s)
      if (const int rc = row->AddItem(m_services[s])->Init(service_mgr, tree, &indexes[s]); rc != 0) return rc;
  }
  return 0;
}

IRVService* CRVSTMappingMgr::GetService(int index) const {
  if (index < 0 || index >= GetServiceCount()) return nullptr;
  return m_services[static_cast<std::size_t>(index)];
}

bool CRVSTMappingMgr::IsDeviceEdited(const CRVCommonTarget* target) const {
  if (!m_mapping) return false;
  const CRVSTMappingRow* row = m_mapping->GetRow(m_mapping->FindRow(target));
  return row && row->HasEdits();
}

// Works from the outside in: services, target manager, row, then the device copy. An error from
// the services or the target manager returns before the row is touched, so the device stays in the
// table and the call can be repeated.
int CRVSTMappingMgr::DeleteDevice(const CRVCommonTarget* target) {
  if (!m_mapping || !target) return -1;
  const int index = m_mapping->FindRow(target);
  CRVSTMappingRow* row = m_mapping->GetRow(index);
  if (!row) return -1;
  if (const int rc = row->RemoveFromAllServices(); rc != 0) return rc;
  // Fetched before the row is deleted, as it is needed afterwards to find the copy in m_targets.
  CRVCommonTarget* device = row->GetTarget();
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return -1;
  if (const int rc = targets->DeleteTarget(device->GetTargetID()); rc != 0) return rc;
  if (const int rc = m_mapping->DeleteRowAt(index); rc != 0) return rc;
  for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
    if (*it == device) {
      // Freed only now that no row points to it. If the caller passed this very object, its
      // pointer is invalid from here on.
      delete device;
      m_targets.erase(it);
      break;
    }
  }
  return 0;
}

// Gives -1 as long as Build has not created a mapping.
int CRVSTMappingMgr::Apply() { return m_mapping ? m_mapping->Apply() : -1; }
