/*
 * Implements the target record, with its address, device type and credentials, the list that
 * stores such records by value, and the cache behind the configured credential texts. A target
 * built with a device type takes its starting account from what the device type manager says about
 * that type. Stored credentials that could not be unprotected are kept apart from the usable ones,
 * so that a save can write them back. The cache is shared by all threads under one mutex.
 */
#include "rvcommon/CRVCommonTarget.h"

#include "ConfiguredText.h"
#include "rvcommon/CRVCommonUtility.h"
#include "rvcommon/CRVDeviceTypeMgr.h"

#include <map>
#include <mutex>
#include <string>

using qvstd::CQVString;

// Setting names of the built-in credentials; the values are installed with
// the product (secret-defaults) and may be overridden by the user.
const CRVConfiguredText CRVCommonTarget::CST_BLSACCOUNT_NAME("Target.BLSAccountName");
const CRVConfiguredText CRVCommonTarget::CST_BLSPASSWORD("Target.BLSPassword");
const CRVConfiguredText CRVCommonTarget::CST_ACCOUNT_NAME("Target.AccountName");
const CRVConfiguredText CRVCommonTarget::CST_PASSWORD("Target.Password");
const CRVConfiguredText CRVCommonTarget::CST_SNMPV3_SECURITY_NAME("Target.SNMPv3SecurityName");
const CRVConfiguredText CRVCommonTarget::CST_SNMPV3_AUTH_PASSWORD("Target.SNMPv3AuthPassword");
const CRVConfiguredText CRVCommonTarget::CST_SNMPV3_PRIV_PASSWORD("Target.SNMPv3PrivPassword");

namespace {

// The values read so far, by setting name, each with the generation it was
// read in (Reload only marks them stale).
struct Cache {
  std::mutex lock;
  std::map<std::string, std::pair<CQVString, unsigned>, std::less<>> values;
  unsigned generation = 1;
};

Cache& cache() {
  static Cache* c = new Cache;  // never destroyed: statics of other libraries may read it at exit
  return *c;
}

}  // namespace

CQVString CRVConfiguredText::Get() const {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  auto [it, added] = c.values.try_emplace(m_lpszName);
  // With the generation at 1, a value is read once and stamped 1. Reload makes it 2, so the next
  // Get sees 1 != 2, reads again and stamps 2.
  if (added || it->second.second != c.generation) {
    // This runs with the lock held, so the reader must not call Get or Reload: the mutex is not
    // recursive.
    it->second.first = rvcommon::detail::read_configured_text(m_lpszName).c_str();
    it->second.second = c.generation;
  }
  // The copy is made before the guard lets go; a reference could be overwritten by another
  // thread's refresh.
  return it->second.first;
}

void CRVConfiguredText::Reload() {
  Cache& c = cache();
  std::lock_guard<std::mutex> guard(c.lock);
  ++c.generation;
}

// The texts are fetched once at construction, so a later Reload does not reach a context that
// already exists.
CRVSNMPContext::CRVSNMPContext()
    : m_strAuthPassword(CRVCommonTarget::CST_SNMPV3_AUTH_PASSWORD.Get()),
      m_strPrivPassword(CRVCommonTarget::CST_SNMPV3_PRIV_PASSWORD.Get()),
      m_strSecurityName(CRVCommonTarget::CST_SNMPV3_SECURITY_NAME.Get()) {}

CRVSNMPContext::~CRVSNMPContext() = default;

CRVCommonTarget::CRVCommonTarget() : m_strAccountName(CST_BLSACCOUNT_NAME), m_strPassword(CST_BLSPASSWORD) {}

CRVCommonTarget::CRVCommonTarget(const CQVString& id, ETargetType type, const CQVString& device_type,
                                 const CQVString& address)
    : m_strTargetID(id), m_strAddress(address), m_strDeviceType(device_type), m_eTargetType(type) {
  SetDeviceTypeRelated();
}

CRVCommonTarget::~CRVCommonTarget() = default;

// Resets account and password to the built-in pair for the device type, overwriting what was set
// before. Credentials of the target's own must therefore be set after this call.
void CRVCommonTarget::SetDeviceTypeRelated() {
  m_strAccountName = CST_BLSACCOUNT_NAME;
  m_strPassword = CST_BLSPASSWORD;
  // Null only asks for an existing manager. Without one, or with an unknown type, the BLS pair set
  // above stays.
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  if (types && types->GetDeviceTypeByID(m_strDeviceType, type) == NRVResult::kSuccess && type.IsSupportKorrin()) {
    m_strAccountName = CST_ACCOUNT_NAME;
    m_strPassword = CST_PASSWORD;
  }
}

void CRVCommonTarget::KeepUnreadable(ECredential which, const CQVString& stored) {
  // Dropping the old text first keeps at most one entry for each credential, which GetUnreadable
  // and Forget rely on when they stop at the first match. An empty STORED just clears it.
  Forget(which);
  if (!stored.empty()) m_unreadable.emplace_back(which, stored);
}

const CQVString& CRVCommonTarget::GetUnreadable(ECredential which) const {
  // Static, so that a reference can be returned when nothing is kept.
  static const CQVString none;
  for (const auto& [credential, stored] : m_unreadable)
    if (credential == which) return stored;
  return none;
}

void CRVCommonTarget::Forget(ECredential which) {
  for (auto it = m_unreadable.begin(); it != m_unreadable.end(); ++it) {
    if (it->first != which) continue;
    m_unreadable.erase(it);
    // The erase has invalidated the iterator, so the loop must not go on.
    return;
  }
}

void CRVCommonTarget::SetNameStyle(bool show_device_type, bool show_address) {
  if (!show_device_type && !show_address) return;
  m_bShowDeviceType = show_device_type;
  m_bShowAddress = show_address;
}

bool CRVCommonTarget::IsIPAddress(const CQVString& text) const { return CRVCommonUtility::IsValidIPAddress(text); }

bool CRVCommonTarget::IsSameAddress(const CQVString& address) const {
  // Two targets without an address are not the same target, so a pair of empty texts does not
  // count as a match.
  if (m_strAddress.empty() && address.empty()) return false;
  return CRVCommonUtility::IsSameAddress(m_strAddress, address);
}

CRVDMPVersion CRVCommonTarget::GetCIV() const {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  if (types && types->GetDeviceTypeByID(m_strDeviceType, type) == NRVResult::kSuccess) return type.GetCIV();
  // Version "0" is the answer when there is no manager or the type is unknown.
  return CRVDMPVersion(mfcstd::CString("0"));
}

CRVCommonTargetList::~CRVCommonTargetList() = default;

bool CRVCommonTargetList::GetItem(unsigned int index, CRVCommonTarget& out) const {
  if (index >= m_items.size()) return false;
  // A copy: changes to OUT do not reach the list.
  out = m_items[index];
  return true;
}

bool CRVCommonTargetList::Append(const CRVCommonTarget& target) {
  m_items.push_back(target);
  return true;
}

bool CRVCommonTargetList::InsertAt(unsigned int index, const CRVCommonTarget& target) {
  // An index equal to the size is allowed and appends.
  if (index > m_items.size()) return false;
  m_items.insert(m_items.begin() + index, target);
  return true;
}

bool CRVCommonTargetList::RemoveAt(unsigned int index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}
