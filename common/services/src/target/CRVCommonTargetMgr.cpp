/*
 * Keeps the set of managed targets in memory, in the order they were added, and answers lookups by
 * position, ID and address. The list owns the target objects, while the ID and address indexes
 * hold bare pointers to them, so an add, change or delete must update list and indexes together
 * under the exclusive lock. Lookups take the shared lock and mostly hand back copies. Adds and
 * deletes are mirrored in the collaboration service, if there is one, and a changed address or
 * device type is reported to the observer once the lock is released. A single instance registers
 * itself on construction.
 */
#include "rvcommon/CRVCommonTargetMgr.h"

#include "rvcommon/CRVCollaborationService.h"
#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CommonLogger.h"

#include <fd/uuid.h>

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

using qvstd::CQVString;
using NRVResult::ECode;
using Mgr = CRVCommonTargetMgr;

CRVCommonTargetMgr* Mgr::m_pTargetMgr = nullptr;
// Destroyed at program exit, when it deletes the manager that the constructor registered with it.
CRVCommonTargetMgrCleaner Mgr::m_MgrCleaner;

const CQVString Mgr::m_strTargetIDPrefixDevice = "D";
const CQVString Mgr::m_strTargetIDPrefixHost = "H";
const CQVString Mgr::m_strTargetIDPrefixService = "S";

namespace {

BlLogging* log() { return GetCommonLogger(); }

// Copies by length rather than up to a terminator. The resulting keys are compared exactly, so IDs
// and device types that differ in letter case are different keys.
std::string key_of(const CQVString& text) { return std::string(text.c_str(), text.length()); }

// The key under which the address index files ADDRESS.  Two addresses that
// are not both empty are the same (CRVCommonUtility::IsSameAddress) exactly
// when their keys are equal: valid IPv4 addresses by their four values,
// other texts by their trimmed text without letter case.  The empty address
// has a key of its own ("e"), so that the rule "two empty addresses are
// never the same" can look past it; it equals every blank text ("n").
std::string address_key(const CQVString& address) {
  if (address.empty()) return "e";
  if (CRVCommonUtility::IsValidIPAddress(address)) {
    std::string key = "i";
    const char* p = address.c_str();
    for (int part = 0; part < 4; ++part) {
      // atoi stops at the dot, so it reads just the current part; the next two steps move p past
      // that dot.
      key += static_cast<char>(static_cast<unsigned char>(std::atoi(p)));
      while (*p && *p != '.') ++p;
      if (*p) ++p;
    }
    return key;
  }
  std::string_view s(address.c_str(), address.length());
  const char* blanks = " \t\r\n\f\v";
  const auto begin = s.find_first_not_of(blanks);
  std::string key = "n";
  if (begin == std::string_view::npos) return key;
  // A non-blank character is known to exist here, so find_last_not_of cannot fail. " Host-A "
  // becomes "nhost-a". The cast to unsigned char is needed because tolower is undefined for
  // negative char values.
  for (char c : s.substr(begin, s.find_last_not_of(blanks) - begin + 1))
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

// The manager's destructor calls Set(nullptr) on this same cleaner while the delete is still
// running.
CRVCommonTargetMgrCleaner::~CRVCommonTargetMgrCleaner() {
  delete m_pMgr;
  m_pMgr = nullptr;
}

// The first call with both arguments non-null creates the manager; later calls ignore their
// arguments and return the existing one. Before that, a call with a null argument returns null.
// The result of new is not kept here because the constructor stores it in m_pTargetMgr.
CRVCommonTargetMgr* Mgr::GetTargetMgr(const CQVString* data_path, IRVTargetObserver* observer) {
  if (!m_pTargetMgr && data_path && observer) new CRVCommonTargetMgr(*data_path, observer);
  return m_pTargetMgr;
}

CRVCommonTargetMgr::CRVCommonTargetMgr(const CQVString& data_path, IRVTargetObserver* observer)
    : m_pObserver(observer) {
  // Set before Initialize runs, so that a GetTargetMgr call made during it finds this instance
  // instead of constructing a second one.
  m_pTargetMgr = this;
  m_MgrCleaner.Set(this);
  m_eInitializeState = Initialize(data_path);
}

CRVCommonTargetMgr::~CRVCommonTargetMgr() {
  for (Entry& e : m_targets) delete e.target;
  m_targets.clear();
  // Only the registered instance clears the registration, so destroying another one leaves the
  // current manager reachable.
  if (m_pTargetMgr == this) {
    m_pTargetMgr = nullptr;
    m_MgrCleaner.Set(nullptr);
  }
}

CQVString Mgr::GetFileVersion() const {
  std::shared_lock guard(m_lock);
  return m_strFileVersion;
}

// ---------------------------------------------------------------- indexes

void Mgr::IndexTarget(CRVCommonTarget* target, std::uint64_t order) {
  m_byID[key_of(target->GetTargetID())].emplace(order, target);
  m_byAddress[address_key(target->GetAddress())].emplace(order, target);
  if (target->GetAddress().empty()) ++m_emptyAddressCount[key_of(target->GetDeviceType())];
  m_order[target] = order;
}

void Mgr::UnindexTarget(CRVCommonTarget* target, std::uint64_t order) {
  auto drop = [&](std::unordered_map<std::string, Bucket>& index, const std::string& key) {
    auto it = index.find(key);
    if (it == index.end()) return;
    it->second.erase(order);
    // An empty bucket is removed at once, because FindByID reads the first entry of a bucket
    // without checking that there is one.
    if (it->second.empty()) index.erase(it);
  };
  drop(m_byID, key_of(target->GetTargetID()));
  drop(m_byAddress, address_key(target->GetAddress()));
  if (target->GetAddress().empty()) {
    auto it = m_emptyAddressCount.find(key_of(target->GetDeviceType()));
    if (it != m_emptyAddressCount.end() && --it->second == 0) m_emptyAddressCount.erase(it);
  }
  m_order.erase(target);
}

CRVCommonTarget* Mgr::FindByID(const std::string& id) const {
  auto it = m_byID.find(id);
  return it == m_byID.end() ? nullptr : it->second.begin()->second;
}

// Returns the match that was added first, skipping the target whose ID is *except_id if one is
// given. The caller holds the lock.
CRVCommonTarget* Mgr::FindByAddress(const CQVString& address, const CQVString* except_id) const {
  const std::string key = address_key(address);
  // The buckets that may hold a match: the address's own, and for a blank
  // text also the empty addresses (an empty address matches a blank text,
  // but never the empty text).
  const Bucket* buckets[2] = {nullptr, nullptr};
  if (key != "e") {
    if (auto it = m_byAddress.find(key); it != m_byAddress.end()) buckets[0] = &it->second;
  }
  // The empty text thus looks only among blank texts, while a blank text looks in both buckets.
  // With one target stored under "" and one under two spaces, searching for "" finds only the
  // second.
  if (key == "n" || key == "e") {
    const char* other = key == "e" ? "n" : "e";
    if (auto it = m_byAddress.find(other); it != m_byAddress.end()) buckets[1] = &it->second;
  }
  CRVCommonTarget* best = nullptr;
  std::uint64_t best_order = 0;
  for (const Bucket* bucket : buckets) {
    if (!bucket) continue;
    for (const auto& [order, target] : *bucket) {
      if (except_id && target->GetTargetID() == *except_id) continue;
      // Each bucket offers its earliest eligible target, and the lower order wins: order 7 from
      // the first bucket loses to order 3 from the second. The result is the one a scan of the
      // list from the front would give.
      if (!best || order < best_order) {
        best = target;
        best_order = order;
      }
      // Entries later in this bucket have higher orders, so the first eligible one is enough.
      break;
    }
  }
  return best;
}

// ---------------------------------------------------------------- adding

bool Mgr::GenerateTargetID(CRVCommonTarget::ETargetType type, CQVString& id) {
  const CQVString* prefix = nullptr;
  switch (type) {
    case CRVCommonTarget::kDevice: prefix = &m_strTargetIDPrefixDevice; break;
    case CRVCommonTarget::kHost: prefix = &m_strTargetIDPrefixHost; break;
    case CRVCommonTarget::kService: prefix = &m_strTargetIDPrefixService; break;
    default: return false;
  }
  GUID guid{};
  if (CoCreateGuid(&guid) != 0 || fd::uuid::is_null(guid)) return false;
  char text[40];
  // The 32 digits and the terminator fit in the 40 characters. For a device, Data1 0x1A2B3C4D,
  // Data2 0x00FF and Data3 0x4ABC give "D1A2B3C4D00FF4abc", followed by the 16 digits of Data4.
  std::snprintf(text, sizeof text, "%08lX%04X%04x%02X%02X%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
                guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  id = *prefix + text;
  return true;
}

ECode Mgr::AddCollaborationServiceTarget(const CRVCommonTarget* target, CRVCollaborationServiceTarget** out) {
  if (!target) return NRVResult::kInvalidArgument;
  if (target->GetTargetID().empty()) return NRVResult::kFailed;
  // An empty data path never creates the service.
  CRVCollaborationService* service = CRVCollaborationService::GetCollaborationService(CQVString(), nullptr);
  if (!service) return NRVResult::kNoCollaborationService;
  IRVServiceTarget* created = nullptr;
  const ECode rc = service->AddServiceTarget(target->GetTargetID(), IRVServiceTarget::Other, false, created);
  // out is written on success only, and becomes null if the created object is of another class.
  if (rc == NRVResult::kSuccess && out) *out = dynamic_cast<CRVCollaborationServiceTarget*>(created);
  return rc;
}

ECode Mgr::DeleteCollaborationServiceTarget(const CRVCommonTarget* target) {
  if (!target) return NRVResult::kInvalidArgument;
  if (target->GetTargetID().empty()) return NRVResult::kFailed;
  CRVCollaborationService* service = CRVCollaborationService::GetCollaborationService(CQVString(), nullptr);
  // Without a service there is no counterpart to remove, so this counts as success and the
  // deletion can go on.
  if (!service) return NRVResult::kSuccess;
  return service->DeleteServiceTarget(target->GetTargetID());
}

// Stores a target under a given ID. It takes no lock and does not look for duplicates; its callers
// do both. This overload has the ID first, whereas the public one has the type first and locks, so
// calling that one from locked code would lock the mutex twice.
ECode Mgr::AddTarget(const CQVString& id, CRVCommonTarget::ETargetType type, const CQVString& device_type,
                     const CQVString& address, CRVCommonTarget** out) {
  if (id.empty() || device_type.empty()) return NRVResult::kInvalidArgument;
  auto* target = new CRVCommonTarget(id, type, device_type, address);
  const std::uint64_t order = m_nNextOrder++;
  m_targets.push_back({target, order});
  IndexTarget(target, order);
  const ECode rc = AddCollaborationServiceTarget(target, nullptr);
  // A service that is absent, does not support the target or already has it does not prevent the
  // add. Other failures undo the steps above in reverse; the target must leave the indexes before
  // it is deleted, since its keys are read from it.
  if (rc != NRVResult::kSuccess && rc != NRVResult::kAlreadyExists && rc != NRVResult::kNoCollaborationService &&
      rc != NRVResult::kNotSupported) {
    UnindexTarget(target, order);
    m_targets.pop_back();
    delete target;
    return rc;
  }
  if (out) *out = target;
  return NRVResult::kSuccess;
}

ECode Mgr::AddNewTarget(CRVCommonTarget::ETargetType type, const CQVString& device_type, const CQVString& address,
                        CRVCommonTarget** out) {
  // An empty address never matches another empty one, so any number of targets without an address
  // can be added.
  if (FindByAddress(address, nullptr)) return NRVResult::kAlreadyExists;
  CQVString id;
  if (!GenerateTargetID(type, id)) return NRVResult::kFailed;
  return AddTarget(id, type, device_type, address, out);
}

ECode Mgr::AddTarget(CRVCommonTarget::ETargetType type, const CQVString& device_type, const CQVString& address,
                     CRVCommonTarget& out) {
  return AddTarget(type, device_type, address, nullptr, out);
}

// fill runs under the exclusive lock, so it must not call methods here that lock. It must also
// leave the ID, address and device type alone, as the target is already indexed by them. out is
// copied afterwards and so includes what fill has set; on failure it stays unchanged.
ECode Mgr::AddTarget(CRVCommonTarget::ETargetType type, const CQVString& device_type, const CQVString& address,
                     const std::function<void(CRVCommonTarget&)>& fill, CRVCommonTarget& out) {
  std::unique_lock guard(m_lock);
  CRVCommonTarget* stored = nullptr;
  const ECode rc = AddNewTarget(type, device_type, address, &stored);
  if (rc != NRVResult::kSuccess) return rc;
  if (fill) fill(*stored);
  out = *stored;
  return rc;
}

// Hands out the stored object itself, not a copy. The manager still owns it, and the pointer
// dangles once the target is deleted.
ECode Mgr::AddTarget(CRVCommonTarget::ETargetType type, const CQVString& device_type, const CQVString& address,
                     CRVCommonTarget*& out) {
  std::unique_lock guard(m_lock);
  return AddNewTarget(type, device_type, address, &out);
}

ECode Mgr::AddTarget(CRVCommonTarget::ETargetType type, const CQVString& device_type, const CQVString& address) {
  std::unique_lock guard(m_lock);
  return AddNewTarget(type, device_type, address, nullptr);
}

// Takes only the type, device type and address from source; the new target gets its own generated
// ID.
ECode Mgr::AddTarget(const CRVCommonTarget& source, CRVCommonTarget& out) {
  return AddTarget(source.GetTargetType(), source.GetDeviceType(), source.GetAddress(), out);
}

// Checks the ID but not the address, so several targets may share an address bucket.
ECode Mgr::AddTarget(CRVCommonTarget::ETargetType type, const CQVString& id, const CQVString& device_type,
                     const CQVString& address, CRVCommonTarget** out) {
  std::unique_lock guard(m_lock);
  if (id.empty()) return NRVResult::kFailed;
  if (FindByID(key_of(id))) return NRVResult::kAlreadyExists;
  return AddTarget(id, type, device_type, address, out);
}

// ---------------------------------------------------------------- deleting

ECode Mgr::DeleteTargetAt(std::size_t index) {
  if (index >= m_targets.size()) return NRVResult::kInvalidArgument;
  // A copy, not a reference, because the entry is still needed after erase has removed it from the
  // list.
  const Entry entry = m_targets[index];
  const ECode rc = DeleteCollaborationServiceTarget(entry.target);
  // kNotFound means the service has no such target, so deletion goes on. On other errors the
  // target stays in both list and indexes.
  if (rc != NRVResult::kSuccess && rc != NRVResult::kNotFound) return rc;
  UnindexTarget(entry.target, entry.order);
  m_targets.erase(m_targets.begin() + static_cast<std::ptrdiff_t>(index));
  delete entry.target;
  return NRVResult::kSuccess;
}

ECode Mgr::DeleteTarget(const CQVString& id) {
  std::unique_lock guard(m_lock);
  CRVCommonTarget* target = FindByID(key_of(id));
  if (!target) return NRVResult::kNotFound;
  for (std::size_t i = 0; i < m_targets.size(); ++i)
    if (m_targets[i].target == target) return DeleteTargetAt(i);
  return NRVResult::kNotFound;
}

ECode Mgr::DeleteTarget(unsigned int index) {
  std::unique_lock guard(m_lock);
  return DeleteTargetAt(index);
}

ECode Mgr::ReleaseCancelledTargets() {
  std::unique_lock guard(m_lock);
  // Runs from the back so that an erase shifts only entries already visited. The test happens
  // before the decrement, so i never wraps below zero, even for an empty list. A target that the
  // service refuses to delete simply stays.
  for (std::size_t i = m_targets.size(); i-- > 0;)
    if (m_targets[i].target->GetUpgradeState() == CRVCommonTarget::kUpgradeCancelled) DeleteTargetAt(i);
  return NRVResult::kSuccess;
}

// ---------------------------------------------------------------- finding

unsigned int Mgr::GetTargetCount() const {
  std::shared_lock guard(m_lock);
  return static_cast<unsigned int>(m_targets.size());
}

// Positions are not stable: deleting a target moves the later ones down by one.
ECode Mgr::GetTargetByIndex(unsigned int index, CRVCommonTarget& out) const {
  std::shared_lock guard(m_lock);
  if (index >= m_targets.size()) return NRVResult::kInvalidArgument;
  out = *m_targets[index].target;
  return NRVResult::kSuccess;
}

ECode Mgr::GetTargetByID(const CQVString& id, CRVCommonTarget& out) const {
  std::shared_lock guard(m_lock);
  const CRVCommonTarget* target = FindByID(key_of(id));
  if (!target) return NRVResult::kNotFound;
  out = *target;
  return NRVResult::kSuccess;
}

int Mgr::IsTargetExist(const CQVString& id) const {
  std::shared_lock guard(m_lock);
  return FindByID(key_of(id)) ? 1 : 0;
}

ECode Mgr::GetTargetList(CRVCommonTargetList& list) const {
  std::shared_lock guard(m_lock);
  list.RemoveAll();
  for (const Entry& e : m_targets) list.Append(*e.target);
  return NRVResult::kSuccess;
}

ECode Mgr::GetTargetList(CRVCommonTarget::ETargetType type, CRVCommonTargetList& list) const {
  std::shared_lock guard(m_lock);
  list.RemoveAll();
  for (const Entry& e : m_targets)
    if (e.target->GetTargetType() == type) list.Append(*e.target);
  return NRVResult::kSuccess;
}

bool Mgr::IsTargetAddressExist(const CQVString&, const CQVString& address) const {
  std::shared_lock guard(m_lock);
  return FindByAddress(address, nullptr) != nullptr;
}

bool Mgr::IsTargetAddressExist(const CQVString& address, CRVCommonTarget& out) const {
  std::shared_lock guard(m_lock);
  const CRVCommonTarget* target = FindByAddress(address, nullptr);
  if (target) out = *target;
  return target != nullptr;
}

// Must not lock here, because the overload it calls takes the lock itself.
bool Mgr::IsTargetAddressExist(const CQVString&, const CQVString& address, CRVCommonTarget& out) const {
  return IsTargetAddressExist(address, out);
}

// Ignores the target with the given ID, so a target can be tested against its own current address
// without clashing with itself.
bool Mgr::IsTargetAddressExist(const CQVString&, const CQVString& id, const CQVString& address) const {
  std::shared_lock guard(m_lock);
  return FindByAddress(address, &id) != nullptr;
}

// Reads a count that IndexTarget and UnindexTarget keep up to date. Addresses made only of blanks
// are not empty and do not count.
int Mgr::GetEmptyAddressCount(const CQVString& device_type) const {
  std::shared_lock guard(m_lock);
  auto it = m_emptyAddressCount.find(key_of(device_type));
  return it == m_emptyAddressCount.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- changing

ECode Mgr::SetTarget(const CRVCommonTarget& target, int suppress) {
  // Declared outside the locked block so that the observer can be given copies after the lock is
  // gone.
  CRVCommonTarget old_target, new_target;
  bool notify = false;
  int argument = suppress;
  {
    std::unique_lock guard(m_lock);
    CRVCommonTarget* stored = FindByID(key_of(target.GetTargetID()));
    if (!stored) return NRVResult::kNotFound;
    const CQVString& id = target.GetTargetID();
    // The target's own entry is excluded; otherwise saving it with an unchanged address would be
    // rejected.
    if (FindByAddress(target.GetAddress(), &id)) return NRVResult::kAlreadyExists;
    const bool address_changed = stored->GetAddress() != target.GetAddress();
    const bool type_changed = stored->GetDeviceType() != target.GetDeviceType();
    // A change from "host-a" to "HOST-A" with the same device type passes 1 to the observer,
    // whatever suppress was.
    if (!type_changed && ::strcasecmp(stored->GetAddress().c_str(), target.GetAddress().c_str()) == 0)
      argument = 1;
    old_target = *stored;
    // Must be read before UnindexTarget, which erases it; a later lookup with [] would create a
    // zero. Reusing the number keeps the target's rank among matches.
    const std::uint64_t order = m_order[stored];
    // Has to come before the assignment, as the keys to remove are computed from the old values.
    UnindexTarget(stored, order);
    *stored = target;
    IndexTarget(stored, order);
    // Runs before new_target is copied, so the observer sees the lowered SNMP mode.
    if (old_target.GetCIV() >= "7" && old_target.GetSNMPMode() == CRVSNMPContext::SNMPV3 &&
        stored->GetCIV() < "7") {
      stored->SetSNMPMode(CRVSNMPContext::SNMPV1);
      log()->LogWrite(2, "CRVCommonTargetMgr:SetTarget, SNMPv3 not supported by device type, SNMPv1 used:%s %s",
                      stored->GetTargetID().c_str(), stored->GetDeviceType().c_str());
    }
    notify = (address_changed || type_changed) && m_pObserver;
    if (notify) new_target = *stored;
  }
  // Called without the lock, so the observer may call back into the manager without deadlocking.
  if (notify) m_pObserver->NotifyTargetChanged(old_target, new_target, argument);
  return NRVResult::kSuccess;
}

// kSuccess means that no upgrade is needed and kUpgradeChosen that new_oid has been set; otherwise
// new_oid is left as it was. A nonzero result from the observer is passed on as the error code. No
// lock is held while the observer chooses.
ECode Mgr::CheckDeviceTypeUpgradeNeeded(const CQVString& oid, const CQVString& address,
                                        IRVTargetObserver::EUpgradeType type, CQVString& new_oid) {
  if (oid.empty()) return NRVResult::kInvalidArgument;
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (!types) return NRVResult::kFailed;
  if (!types->IsUpgradableOID(oid)) return NRVResult::kSuccess;
  if (!m_pObserver) return NRVResult::kCancelled;
  CQVString chosen;
  const int rc = m_pObserver->SelectUpgradeDeviceType(oid, address, type, chosen);
  if (rc != 0) return static_cast<ECode>(rc);
  new_oid = chosen;
  return NRVResult::kUpgradeChosen;
}
