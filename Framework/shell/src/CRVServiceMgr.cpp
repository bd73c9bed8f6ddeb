/*
 * Keeps the list of loaded services, pairing a service object with its module handle and tree
 * item, and answers questions about services, devices and targets from it. Init has to run before
 * LoadServiceByName, which opens the module, creates and initializes the service and appends an
 * entry whose item stays null until SetServiceItem fills it. Lookups by name, priority or device
 * go through that item, so they pass over entries without one. Finalize lets the services save and
 * collects the failures; destroy() then releases the services and the manager itself.
 */
#include "shell/CRVServiceMgr.h"

#include "shell/CRVTreeGateway.h"
#include "shell/FrameMessage.h"
#include "shell/LogSession.h"

#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>
#include <views/FrameStrings.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVServiceTarget.h>

#include <BlLogging.h>
#include <fd/paths.h>
#include <fd/ui.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

CRVServiceMgr* g_instance = nullptr;
// Set when a service's Initialize answers kCancelled. It lives outside the instance, so it
// survives the manager's deletion until ClearStartupAbort resets it.
bool g_startupAborted = false;

// The plug-in list marks the services of this bundle with this text in
// their identifiers.
constexpr const char kBundleServiceKey[] = "JobTemplate";
constexpr unsigned kLoadFailureMessage = 61569;
constexpr unsigned kTallyonData = 61600;

// The usual decimal reading of a priority text: leading blanks, a sign and
// digits; anything else ends it, no digits give 0, overflow is clamped.
long PriorityValue(CRVServiceItem* item) {
  // An entry without a tree item sorts as priority 0, so it comes after negative priorities and
  // before positive ones.
  if (!item) return 0;
  qvstd::CQVString text;
  item->GetServicePriority(text);
  errno = 0;
  return std::strtol(text.c_str(), nullptr, 10);
}

// A plain case-sensitive substring test; an empty part is found in every text.
bool Contains(const qvstd::CQVString& text, const qvstd::CQVString& part) {
  return std::string(text.c_str()).find(part.c_str()) != std::string::npos;
}

// The device items directly below a service item.
template <class Fn>
void ForEachDevice(CRVServiceItem* service, Fn fn) {
  // The callback returns true to go on and false to stop the walk over this one service. Children
  // of other types are skipped, and nothing below the first level is visited.
  if (!service) return;
  for (int i = 0; i < service->GetChildCount(); ++i)
    if (auto* device = dynamic_cast<CRVServiceTargetItem*>(service->GetChild(static_cast<unsigned>(i))))
      if (!fn(device)) return;
}

}  // namespace

// ---- provider --------------------------------------------------------------

CRVServiceMgrProvider::~CRVServiceMgrProvider() = default;

int CRVServiceMgrProvider::GetServiceCount() { return m_pMgr->GetServiceCount(); }

IRVServiceProvider* CRVServiceMgrProvider::GetServiceProvider(const qvstd::CQVString& name) {
  IRVService* service = GetService(name);
  return service ? service->GetServiceProvider() : nullptr;
}

IRVServiceProvider* CRVServiceMgrProvider::GetServiceProvider(int index) {
  IRVService* service = m_pMgr->GetService(index);
  return service ? service->GetServiceProvider() : nullptr;
}

// With two services of the same name the one earlier in the manager's list wins, so the answer can
// change after SortServices.
IRVService* CRVServiceMgrProvider::GetService(const qvstd::CQVString& name) {
  for (int i = 0; i < m_pMgr->GetServiceCount(); ++i) {
    IRVService* service = m_pMgr->GetService(i);
    if (service && service->GetServiceName() == name) return service;
  }
  return nullptr;
}

// ---- manager ---------------------------------------------------------------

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

std::string CRVServiceMgr::PluginFolder() {
  // The environment variable overrides the library folder; set but empty counts as not set.
  if (const char* folder = std::getenv("FLEETDESK_SERVICEDIR"); folder && *folder) return folder;
  return fd::paths::lib_dir();
}

bool CRVServiceMgr::IsStartupAborted() { return g_startupAborted; }

void CRVServiceMgr::ClearStartupAbort() { g_startupAborted = false; }

void CRVServiceMgr::Init(const qvstd::CQVString& install_dir, const qvstd::CQVString& data_dir) {
  m_strInstallDir = install_dir;
  m_strDataDir = data_dir;
  m_bInitialized = true;
}

IRVService* CRVServiceMgr::LoadServiceByName(const qvstd::CQVString& file_name) {
  // A call before Init is turned down without a log line or an entry in the failure list.
  if (!m_bInitialized) return nullptr;
  BlLogging* log = GetLogSession();
  try {
    qvstd::CQVString name;
    if (CRVTreeGateway* gateway = CRVTreeGateway::GetInstance())
      name = gateway->GetDisplayNameByFileName(file_name);
    // The module comes from the plug-in folder only; dynlib refuses names
    // with a path separator or "..".
    fd::dynlib::Handle module = fd::dynlib::open_in(PluginFolder(), file_name.c_str());
    // The failure list gets the display name, not the file name, because ReportLoadFailures shows
    // it to the user. The name is empty when the plug-in list has no entry for this file.
    if (!module) {
      log->LogWrite(1, "Failed to load plugin %s", file_name.c_str());
      m_failedPlugins.push_back(name);
      return nullptr;
    }
    auto create = fd::dynlib::function<PFN_CreateRVService>(module, kCreateRVServiceName);
    // A module without the factory export and a factory that returns null end in the same failure
    // branch below.
    IRVService* service = create ? create() : nullptr;
    // A module that failed stays loaded (its handle is dropped, never
    // closed): its factory or Initialize may have left something behind
    // (a registration, a thread, an object of the service) that still
    // points into its code.
    if (!service) {
      log->LogWrite(1, "Failed to call CreateRVService() in plugin %s", file_name.c_str());
      m_failedPlugins.push_back(name);
      return nullptr;
    }
    qvstd::CQVString data_dir = m_strDataDir;
    const NRVResult::ECode code = service->Initialize(data_dir, CRVTreeMgr::GetInstance());
    if (code != NRVResult::kSuccess) {
      log->LogWrite(1, "Failed to initialize plugin %s", file_name.c_str());
      service->destroy();
      m_failedPlugins.push_back(name);
      // Cancelling is recorded as a failed plug-in like other errors, but it also raises the flag
      // that makes CRVTreeGateway::BuildNode give up the rest of the tree.
      if (code == NRVResult::kCancelled) g_startupAborted = true;
      return nullptr;
    }
    service->SetServiceMgrProvider(GetServiceMgrProvider());
    // The entry is added after Initialize has succeeded, so failed services never show up in the
    // list. The item is still null here; CRVTreeGateway::LoadService supplies it through
    // SetServiceItem.
    m_entries.push_back(Entry{service, module, nullptr});
    return service;
  } catch (...) {
    log->LogWrite(1, "Exception occurs in CRVServiceMgr::LoadServiceByName()");
    return nullptr;
  }
}

bool CRVServiceMgr::AppendService(IRVService* service, fd::dynlib::Handle module) {
  // A service may be listed once only: a second entry would make destroy() release the same object
  // twice.
  if (!service || Find(service)) return false;
  m_entries.push_back(Entry{service, module, nullptr});
  return true;
}

int CRVServiceMgr::GetServiceCount() const { return static_cast<int>(m_entries.size()); }

IRVService* CRVServiceMgr::GetService(int index) const {
  if (index < 0 || index >= GetServiceCount()) return nullptr;
  return m_entries[static_cast<size_t>(index)].service;
}

// The result points into the vector, so it must not be kept across anything that adds, erases or
// sorts entries.
CRVServiceMgr::Entry* CRVServiceMgr::Find(IRVService* service) {
  if (!service) return nullptr;
  for (Entry& entry : m_entries)
    if (entry.service == service) return &entry;
  return nullptr;
}

const CRVServiceMgr::Entry* CRVServiceMgr::Find(IRVService* service) const {
  // Dropping const is harmless here because the other overload merely searches, and the result is
  // const again.
  return const_cast<CRVServiceMgr*>(this)->Find(service);
}

CRVServiceItem* CRVServiceMgr::GetServiceItem(IRVService* service) const {
  const Entry* entry = Find(service);
  return entry ? entry->item : nullptr;
}

void CRVServiceMgr::SetServiceItem(CRVServiceItem* item, IRVService* service) {
  // A service that is not in the list is ignored, so it has to be loaded or appended before its
  // item can be set.
  if (Entry* entry = Find(service)) entry->item = item;
}

qvstd::CQVString CRVServiceMgr::GetServiceDisplayName(IRVService* service) const {
  CRVServiceItem* item = GetServiceItem(service);
  return item ? item->GetName() : qvstd::CQVString();
}

IRVService* CRVServiceMgr::GetActiveService() const {
  // The selection comes from a callback; until SetSelectedServiceItemSource has supplied one, no
  // service counts as active.
  if (!m_selectionSource) return nullptr;
  CRVServiceItem* item = m_selectionSource();
  return item ? item->GetService() : nullptr;
}

void CRVServiceMgr::SetSelectedServiceItemSource(std::function<CRVServiceItem*()> source) {
  m_selectionSource = std::move(source);
}

CRVServiceItem* CRVServiceMgr::SortServices() {
  // With fewer than two entries there is nothing to sort and the result is null, even if one
  // service exists. Null therefore does not mean that the list is empty.
  if (m_entries.size() < 2) return nullptr;
  // Ascending by number, not by text: "2" comes before "10". std::sort is not stable, so services
  // of equal priority may change places.
  std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
    return PriorityValue(a.item) < PriorityValue(b.item);
  });
  return m_entries.front().item;
}

void CRVServiceMgr::GetAllServiceNames(std::vector<qvstd::CQVString>& names) const {
  names.clear();
  for (const Entry& entry : m_entries)
    if (entry.item) names.push_back(entry.item->GetName());
}

// The text is searched for in the service ID, while the result is the display name. The first
// entry that contains it wins, and no match gives an empty string.
qvstd::CQVString CRVServiceMgr::FindServiceDisplayName(const qvstd::CQVString& text) const {
  for (const Entry& entry : m_entries)
    if (entry.item && Contains(entry.item->GetServiceID(), text)) return entry.item->GetName();
  return {};
}

bool CRVServiceMgr::IsActiveServiceTallyonData() const {
  IRVService* service = GetActiveService();
  if (!service) return false;
  // The decision rests on the display name containing a frame string, so changing either text
  // changes the result.
  return Contains(GetServiceDisplayName(service), tleframe::FrameString(kTallyonData));
}

bool CRVServiceMgr::IsTargetUsed(const qvstd::CQVString& id) const {
  bool used = false;
  for (const Entry& entry : m_entries) {
    ForEachDevice(entry.item, [&](CRVServiceTargetItem* device) {
      // A device with the right ID but no service target does not count as using it.
      if (device->GetTargetID() == id && device->GetServiceTarget()) used = true;
      return !used;
    });
    if (used) return true;
  }
  return false;
}

void CRVServiceMgr::FindTargetItemsInOtherServices(CRVServiceItem* service_item, const qvstd::CQVString& address,
                                                   std::vector<CRVItem*>& items) const {
  // The list is emptied first and then takes every match of the other services, unlike
  // FindTargetItems, which appends to what the caller passes in.
  items.clear();
  for (const Entry& entry : m_entries) {
    if (!entry.item || entry.item == service_item) continue;
    ForEachDevice(entry.item, [&](CRVServiceTargetItem* device) {
      if (device->GetAddress() == address) items.push_back(device);
      return true;
    });
  }
}

// Collects at most one device per service with the same target ID as the given item, whose own
// service is searched as well. If three services hold the target, three items are appended and 3
// is returned; an item that is no device gives 0.
int CRVServiceMgr::FindTargetItems(CRVItem* item, std::vector<CRVItem*>& items) const {
  auto* device = dynamic_cast<CRVServiceTargetItem*>(item);
  if (!device) return 0;
  int found = 0;
  for (const Entry& entry : m_entries) {
    ForEachDevice(entry.item, [&](CRVServiceTargetItem* child) {
      if (child->GetTargetID() != device->GetTargetID()) return true;
      items.push_back(child);
      ++found;
      // Returning false ends the walk over this service; the outer loop goes on with the next one.
      return false;
    });
  }
  return found;
}

void CRVServiceMgr::ReplaceTarget(const qvstd::CQVString& old_id, const qvstd::CQVString& new_id,
                                  std::vector<CRVItem*>& items) {
  // Replacing an identifier by itself would delete the very target the
  // devices keep using.
  if (old_id == new_id) return;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  CRVCommonTarget old_target;
  CRVCommonTarget new_target;
  if (targets) {
    targets->GetTargetByID(old_id, old_target);
    targets->GetTargetByID(new_id, new_target);
  }
  // The old target keeps its other data but takes the new target's ID, so the services are told of
  // a change in which both sides carry the same identifier.
  old_target.SetTargetID(new_target.GetTargetID());
  for (const Entry& entry : m_entries) {
    bool changed = false;
    ForEachDevice(entry.item, [&](CRVServiceTargetItem* device) {
      IRVServiceTarget* target = device->GetServiceTarget();
      // Only devices with a service target can be switched; the switched ones are appended to
      // items without clearing it.
      if (device->GetTargetID() == old_id && target) {
        target->SetTargetID(new_id);
        items.push_back(device);
        changed = true;
      }
      return true;
    });
    // Called after the walk, so a service with several switched devices is notified once, when all
    // of them already carry the new ID.
    if (changed && entry.service) entry.service->TargetInfoChanged(old_target, new_target);
  }
  // Deleting comes last: until the loop is done, devices may still refer to the old ID.
  if (targets) targets->DeleteTarget(old_id);
}

void CRVServiceMgr::ReportLoadFailures() {
  // The list is not emptied after the message, so a second call shows the same names again.
  if (m_failedPlugins.empty()) return;
  tleframe::FrameMessage(tleframe::FormatFrameString(kLoadFailureMessage, tleframe::JoinLines(m_failedPlugins)),
                         fd::ui::MB_OK | fd::ui::MB_ICONERROR);
}

// Works from the leaves up: child items first, then the item itself if it is a service item. It
// releases services but leaves the tree items in place, so the child counts hold during the
// recursion and the caller does the removal.
void CRVServiceMgr::ReleaseServicesBelow(CRVItem* item) {
  if (!item) return;
  for (int i = 0; i < item->GetChildCount(); ++i) ReleaseServicesBelow(item->GetChild(static_cast<unsigned>(i)));
  auto* service_item = dynamic_cast<CRVServiceItem*>(item);
  if (!service_item) return;
  IRVService* service = service_item->GetService();
  // Matching by item or by service also catches an entry whose item was not set, as after
  // AppendService.
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
    return entry.item == service_item || (service && entry.service == service);
  });
  if (it != m_entries.end()) {
    // The pointer is saved and the entry erased before destroy(), so the list does not hold a
    // destroyed service while its code runs.
    IRVService* held = it->service;
    m_entries.erase(it);
    if (held) held->destroy();
  }
  // The item may outlive the service, so its pointer is cleared.
  service_item->SetService(nullptr);
}

// Reduces the tree to one level of categories holding bundle services. Empty categories go, a
// category that starts with another category goes with all its services, and services whose ID
// lacks kBundleServiceKey are released and removed. The service count is checked afterwards and
// merely logged.
void CRVServiceMgr::CheckBundleTree(CRVItem* root) {
  BlLogging* log = GetLogSession();
  if (root) {
    // Each item is looked at once: the list is copied before any removal.
    std::vector<CRVItem*> categories;
    for (int i = 0; i < root->GetChildCount(); ++i) categories.push_back(root->GetChild(static_cast<unsigned>(i)));
    for (CRVItem* category : categories) {
      if (category->GetType() != CRVItem::kTypeCategory) continue;
      if (category->GetChildCount() == 0) {
        root->RemoveChild(category);
        continue;
      }
      // The first child alone decides whether the category counts as nested; the empty case was
      // handled above, so index 0 exists.
      if (category->GetChild(0)->GetType() == CRVItem::kTypeCategory) {
        // Releasing has to come before RemoveChild, as it walks the subtree and reads the services
        // from its items.
        ReleaseServicesBelow(category);
        root->RemoveChild(category);
        log->LogWrite(1, "Invalid XML configuration file, only 1 Level category node permited\n");
        continue;
      }
      std::vector<CRVItem*> children;
      for (int i = 0; i < category->GetChildCount(); ++i)
        children.push_back(category->GetChild(static_cast<unsigned>(i)));
      for (CRVItem* child : children) {
        auto* service_item = dynamic_cast<CRVServiceItem*>(child);
        if (!service_item || Contains(service_item->GetServiceID(), kBundleServiceKey)) continue;
        ReleaseServicesBelow(service_item);
        category->RemoveChild(service_item);
      }
    }
  }
  if (GetServiceCount() > 1)
    log->LogWrite(1, "XML: More than 1 service exist in the RV Bundle Build Version, maybe the XML file is invalid");
  else if (GetServiceCount() == 0)
    log->LogWrite(1, "XML: No valid service exist in RV Bundle Build Version, maybe the XML file is invalid");
}

IRVServiceMgrProvider* CRVServiceMgr::GetServiceMgrProvider() {
  // Created on first use and owned by the manager. Services get the bare pointer, which is valid
  // only as long as the manager lives.
  if (!m_pProvider) m_pProvider = std::make_unique<CRVServiceMgrProvider>(this);
  return m_pProvider.get();
}

// Returns 0 when all services saved and -1 otherwise. The two lists are not cleared here, so names
// already in them on entry also lead to -1.
int CRVServiceMgr::Finalize(IRVService::EFinalizeMode mode, std::vector<qvstd::CQVString>& save_failures,
                            std::vector<qvstd::CQVString>& disk_full) {
  try {
    for (size_t i = 0; i < m_entries.size(); ++i) {
      const Entry& entry = m_entries[i];
      if (!entry.service) continue;
      const NRVResult::ECode code = entry.service->Finalize(mode);
      if (code == NRVResult::kDiskFull) {
        // A full disk stops the round: the services after this one are not asked to save and are
        // listed along with it. With four services and the disk full at the third, disk_full
        // receives the third and fourth names.
        for (size_t j = i; j < m_entries.size(); ++j) disk_full.push_back(GetServiceDisplayName(m_entries[j].service));
        return -1;
      }
      // Every other failure code is a failed save too, not only -1.
      if (code != NRVResult::kSuccess) save_failures.push_back(GetServiceDisplayName(entry.service));
    }
    return save_failures.empty() && disk_full.empty() ? 0 : -1;
  } catch (...) {
    GetLogSession()->LogWrite(1, "Exception occurs in CRVServiceMgr::Finalize()");
    return -1;
  }
}

void CRVServiceMgr::destroy() {
  try {
    for (const Entry& entry : m_entries)
      if (entry.service) entry.service->destroy();
    m_entries.clear();
  } catch (...) {
    GetLogSession()->LogWrite(1, "Exception occurs in CRVServiceMgr::destroy()");
  }
  // Forgetting the global first lets a later GetInstance create a new manager instead of returning
  // a deleted one.
  if (g_instance == this) g_instance = nullptr;
  // The object must come from new, as in GetInstance, and nobody may touch it after this call.
  delete this;
}
