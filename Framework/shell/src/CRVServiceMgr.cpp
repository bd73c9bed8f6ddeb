#include "shell/CRVServiceMgr.h"

#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>

namespace {

CRVServiceMgr* g_instance = nullptr;

}  // namespace

CRVServiceMgr::CRVServiceMgr() = default;

CRVServiceMgr::~CRVServiceMgr() = default;

CRVServiceMgr* CRVServiceMgr::GetInstance() {
  if (!g_instance) g_instance = new CRVServiceMgr();
  return g_instance;
}

void CRVServiceMgr::DestroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

bool CRVServiceMgr::AppendService(IRVService* service, fd::dynlib::Handle module) {
  if (!service || Find(service)) return false;
  m_entries.push_back(Entry{service, module, nullptr});
  return true;
}

int CRVServiceMgr::GetServiceCount() const { return static_cast<int>(m_entries.size()); }

IRVService* CRVServiceMgr::GetService(int index) const {
  if (index < 0 || index >= GetServiceCount()) return nullptr;
  return m_entries[static_cast<size_t>(index)].service;
}

const CRVServiceMgr::Entry* CRVServiceMgr::Find(IRVService* service) const {
  if (!service) return nullptr;
  for (const Entry& entry : m_entries)
    if (entry.service == service) return &entry;
  return nullptr;
}

CRVServiceItem* CRVServiceMgr::GetServiceItem(IRVService* service) const {
  const Entry* entry = Find(service);
  return entry ? entry->item : nullptr;
}

void CRVServiceMgr::SetServiceItem(CRVServiceItem* item, IRVService* service) {
  if (const Entry* entry = Find(service)) const_cast<Entry*>(entry)->item = item;
}

qvstd::CQVString CRVServiceMgr::GetServiceDisplayName(IRVService* service) const {
  CRVServiceItem* item = GetServiceItem(service);
  return item ? item->GetName() : qvstd::CQVString();
}

int CRVServiceMgr::FindTargetItems(CRVItem* item, std::vector<CRVItem*>& items) const {
  auto* device = dynamic_cast<CRVServiceTargetItem*>(item);
  if (!device) return 0;
  int found = 0;
  for (const Entry& entry : m_entries) {
    if (!entry.item) continue;
    for (int i = 0; i < entry.item->GetChildCount(); ++i) {
      auto* child = dynamic_cast<CRVServiceTargetItem*>(entry.item->GetChild(static_cast<unsigned>(i)));
      if (child && child->GetTargetID() == device->GetTargetID()) {
        items.push_back(child);
        ++found;
        break;
      }
    }
  }
  return found;
}
