/*
 * Holds one device version together with the software versions it owns, and knows the object
 * identifiers of certain devices. The list can be searched, sorted and edited; versions handed to
 * Append or InsertAt belong to the device version from then on and are deleted with it.
 * DefaultIndexAdjust looks at the first two entries, so its answer depends on the order Sort or
 * the insertions left. IsMorrowDevice asks the target manager for a target's device type and
 * compares it with the table of full identifiers.
 */
#include "rvcommon/CRVDeviceVersion.h"

#include "rvcommon/CRVCommonServiceTarget.h"
#include "rvcommon/CRVCommonTargetMgr.h"

#include <algorithm>
#include <cstring>

using qvstd::CQVString;
using DV = CRVDeviceVersion;

#define RV_GENERATION "1.3.6.1.4.1.297.1.11.93.1.21."
// The macro is joined to each suffix as adjacent string literals. These six shorter identifiers
// are prefixes of the longer ones below: "6.1" is extended to "6.1.1", "6.1.2" and "6.1.3".
const CQVString DV::CSTR_OID_r130 = RV_GENERATION "6.1";
const CQVString DV::CSTR_OID_r120 = RV_GENERATION "7.1";
const CQVString DV::CSTR_OID_r110 = RV_GENERATION "8.1";
const CQVString DV::CSTR_OID_s130 = RV_GENERATION "6.2";
const CQVString DV::CSTR_OID_s120 = RV_GENERATION "7.2";
const CQVString DV::CSTR_OID_s110 = RV_GENERATION "8.2";
const CQVString DV::CSTR_OID_R130 = RV_GENERATION "6.1.1";
const CQVString DV::CSTR_OID_R130PL = RV_GENERATION "6.1.2";
const CQVString DV::CSTR_OID_R130PL2 = RV_GENERATION "6.1.3";
const CQVString DV::CSTR_OID_R120 = RV_GENERATION "7.1.1";
const CQVString DV::CSTR_OID_R120PL = RV_GENERATION "7.1.2";
const CQVString DV::CSTR_OID_R120PL2 = RV_GENERATION "7.1.3";
const CQVString DV::CSTR_OID_R110 = RV_GENERATION "8.1.1";
const CQVString DV::CSTR_OID_R110PL = RV_GENERATION "8.1.2";
const CQVString DV::CSTR_OID_R110PL2 = RV_GENERATION "8.1.3";
const CQVString DV::CSTR_OID_S130 = RV_GENERATION "6.2.1";
const CQVString DV::CSTR_OID_S130PL = RV_GENERATION "6.2.2";
const CQVString DV::CSTR_OID_S130PL2 = RV_GENERATION "6.2.3";
const CQVString DV::CSTR_OID_S120 = RV_GENERATION "7.2.1";
const CQVString DV::CSTR_OID_S120PL = RV_GENERATION "7.2.2";
const CQVString DV::CSTR_OID_S120PL2 = RV_GENERATION "7.2.3";
const CQVString DV::CSTR_OID_S110 = RV_GENERATION "8.2.1";
const CQVString DV::CSTR_OID_S110PL = RV_GENERATION "8.2.2";
const CQVString DV::CSTR_OID_S110PL2 = RV_GENERATION "8.2.3";
// Spelled out again rather than copied from the constants above: the order
// in which statics of one file are made is their order here, but the table
// must not depend on that.
const CQVString DV::CSTR_MORROW[DV::MORROW_DEVICE_COUNT] = {
    RV_GENERATION "6.1.1", RV_GENERATION "7.1.1", RV_GENERATION "8.1.1", RV_GENERATION "6.2.1",
    RV_GENERATION "7.2.1", RV_GENERATION "8.2.1", RV_GENERATION "6.1.2", RV_GENERATION "7.1.2",
    RV_GENERATION "8.1.2", RV_GENERATION "6.2.2", RV_GENERATION "7.2.2", RV_GENERATION "8.2.2",
    RV_GENERATION "6.1.3", RV_GENERATION "7.1.3", RV_GENERATION "8.1.3", RV_GENERATION "6.2.3",
    RV_GENERATION "7.2.3", RV_GENERATION "8.2.3"};
#undef RV_GENERATION
// Compared as text with software versions in DefaultIndexAdjust.
const CQVString DV::CSTR_ROM_V13 = "4";
const CQVString DV::CSTR_ROM_V12 = "3";

CRVSoftwareVersion::~CRVSoftwareVersion() = default;

// Copies each software version, because the destructor deletes them and two objects sharing
// pointers would free them twice. Append and InsertAt refuse null, so the entries can be
// dereferenced.
CRVDeviceVersion::CRVDeviceVersion(const CRVDeviceVersion& other)
    : m_strDeviceVersion(other.m_strDeviceVersion), m_strDeviceVersionName(other.m_strDeviceVersionName) {
  for (const CRVSoftwareVersion* v : other.m_softwareVersions) m_softwareVersions.push_back(new CRVSoftwareVersion(*v));
}

CRVDeviceVersion& CRVDeviceVersion::operator=(const CRVDeviceVersion& other) {
  if (this == &other) return *this;
  CRVDeviceVersion copy(other);
  // The old versions move into the local copy and are freed when it goes out of scope.
  std::swap(m_softwareVersions, copy.m_softwareVersions);
  m_strDeviceVersion = other.m_strDeviceVersion;
  m_strDeviceVersionName = other.m_strDeviceVersionName;
  return *this;
}

CRVDeviceVersion::~CRVDeviceVersion() { RemoveAll(); }

CRVSoftwareVersion* DV::GetSoftwareVersion(int index) const {
  if (index < 0 || index >= GetSoftwareVersionCount()) return nullptr;
  return m_softwareVersions[static_cast<std::size_t>(index)];
}

// Answers the first match, or null; the object stays owned by this list.
CRVSoftwareVersion* DV::GetSoftwareVersion(const CQVString& version) const {
  for (CRVSoftwareVersion* v : m_softwareVersions)
    if (v->GetSoftwareVersion() == version) return v;
  return nullptr;
}

// Takes ownership only when it answers true; after false the caller still has to free the version.
bool DV::Append(CRVSoftwareVersion* version) {
  if (!version) return false;
  m_softwareVersions.push_back(version);
  return true;
}

// An index equal to the count is allowed and appends.
bool DV::InsertAt(int index, CRVSoftwareVersion* version) {
  if (!version || index < 0 || index > GetSoftwareVersionCount()) return false;
  m_softwareVersions.insert(m_softwareVersions.begin() + index, version);
  return true;
}

// Deletes the version and moves later ones down by one, so pointers to it and indices behind it
// are no longer valid.
bool DV::RemoveAt(int index) {
  if (index < 0 || index >= GetSoftwareVersionCount()) return false;
  delete m_softwareVersions[static_cast<std::size_t>(index)];
  m_softwareVersions.erase(m_softwareVersions.begin() + index);
  return true;
}

void DV::RemoveAll() {
  for (CRVSoftwareVersion* v : m_softwareVersions) delete v;
  m_softwareVersions.clear();
}

// Compares as text, not as numbers: "10" comes before "9". Equal texts answer false, as std::sort
// requires of its comparison.
bool DV::SortCompareAscending(const CRVSoftwareVersion* first, const CRVSoftwareVersion* second) {
  if (!first || !second) return false;
  return std::strcmp(first->GetSoftwareVersion().c_str(), second->GetSoftwareVersion().c_str()) < 0;
}

bool DV::SortCompareDescending(const CRVSoftwareVersion* first, const CRVSoftwareVersion* second) {
  if (!first || !second) return false;
  return std::strcmp(first->GetSoftwareVersion().c_str(), second->GetSoftwareVersion().c_str()) > 0;
}

// std::sort does not keep the order of entries with equal text.
void DV::Sort(bool ascending) {
  std::sort(m_softwareVersions.begin(), m_softwareVersions.end(),
            ascending ? &SortCompareAscending : &SortCompareDescending);
}

// Gives 1 when the device is one of the six shorter identifiers and its list starts with "4", "3";
// otherwise 0. A descending sort yields that start, while an ascending "3", "4" gives 0. The count
// check comes first so that entries 0 and 1 exist.
int DV::DefaultIndexAdjust(const CRVDeviceVersion* version) {
  if (!version || version->GetSoftwareVersionCount() < 2) return 0;
  const CQVString& text = version->GetDeviceVersion();
  if (text != CSTR_OID_s130 && text != CSTR_OID_s120 && text != CSTR_OID_s110 && text != CSTR_OID_r130 &&
      text != CSTR_OID_r120 && text != CSTR_OID_r110)
    return 0;
  return version->GetSoftwareVersion(0)->GetSoftwareVersion() == CSTR_ROM_V13 &&
                 version->GetSoftwareVersion(1)->GetSoftwareVersion() == CSTR_ROM_V12
             ? 1
             : 0;
}

bool DV::IsMorrowDevice(CRVCommonServiceTarget* target) {
  if (!target) return false;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return false;
  CRVCommonTarget managed;
  targets->GetTargetByID(target->GetTargetID(), managed);
  // Whole texts are compared, so an identifier ending in "6.1" does not match the entry ending in
  // "6.1.1".
  for (const CQVString& oid : CSTR_MORROW)
    if (managed.GetDeviceType() == oid) return true;
  return false;
}
