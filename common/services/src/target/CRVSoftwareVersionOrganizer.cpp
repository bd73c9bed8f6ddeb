/*
 * Turns a flat list of device types into a two-level one: device versions, each with its software
 * versions. Initialize feeds the types to AddDeviceType, which finds or creates the device entry
 * and adds the software version if it is new. GetDeviceTypeOID joins the two levels into one
 * identifier, and GetVersionInfo splits an identifier by asking the device type manager. The
 * organizer owns its device versions, whereas the service target list further down only refers to
 * its targets.
 */
#include "rvcommon/CRVSoftwareVersionOrganizer.h"

#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CRVServiceTargetList.h"
#include "rvcommon/CRVSimpleAdjustContext.h"

using qvstd::CQVString;
using NRVResult::ECode;
using Organizer = CRVSoftwareVersionOrganizer;

CRVSoftwareVersionOrganizer::~CRVSoftwareVersionOrganizer() { RemoveAll(); }

// Stops at the first failure; types added before it stay in the organizer.
ECode Organizer::Initialize(const CRVDeviceTypeList& list) {
  CRVDeviceType type;
  for (unsigned int i = 0; i < list.GetItemCount(); ++i) {
    if (!list.GetItem(i, type)) return NRVResult::kFailed;
    const ECode rc = AddDeviceType(&type);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

// Two types with the same device version and software "1" and "2" end up as one device entry with
// two software versions. Adding the same pair again changes nothing and still succeeds.
ECode Organizer::AddDeviceType(const CRVDeviceType* type) {
  if (!type) return NRVResult::kFailed;
  CQVString device_text = type->GetDeviceVersion(), device_name = type->GetDeviceVersionName();
  CQVString software_text = type->GetSoftwareVersion(), software_name = type->GetSoftwareVersionName();
  const bool own_version = !device_text.empty();
  if (!own_version) {
    // A type without device version stands for itself.
    device_text = type->GetDeviceTypeID();
    device_name = type->GetDeviceTypeName();
    software_text = software_name = "";
  }
  CRVDeviceVersion* device = GetDeviceVersion(device_text);
  // An existing entry is reused with the name it got from the first type that created it.
  if (!device) {
    device = new CRVDeviceVersion;
    device->SetDeviceVersion(device_text);
    device->SetDeviceVersionName(device_name);
    // Append takes ownership only on success, so a refused object is freed here.
    if (!Append(device)) {
      delete device;
      return NRVResult::kFailed;
    }
  }
  // A type that stands for itself gets no software entry.
  if (own_version && !device->GetSoftwareVersion(software_text)) {
    auto* software = new CRVSoftwareVersion(software_text, software_name);
    if (!device->Append(software)) {
      delete software;
      return NRVResult::kFailed;
    }
  }
  return NRVResult::kSuccess;
}

CRVDeviceVersion* Organizer::GetDeviceVersion(int index) const {
  if (index < 0 || index >= GetDeviceVersionCount()) return nullptr;
  return m_deviceVersions[static_cast<std::size_t>(index)];
}

CRVDeviceVersion* Organizer::GetDeviceVersion(const CQVString& version) const {
  for (CRVDeviceVersion* v : m_deviceVersions)
    if (v->GetDeviceVersion() == version) return v;
  return nullptr;
}

void Organizer::SortSoftwareVersion(bool ascending) {
  for (CRVDeviceVersion* v : m_deviceVersions) v->Sort(ascending);
}

// Joins with a dot, so a device version ending in "7.1" and software "3" give "7.1.3" at the end.
// If one part is empty the other is returned without a dot; a null argument gives an empty text.
CQVString Organizer::GetDeviceTypeOID(const CRVDeviceVersion* device, const CRVSoftwareVersion* software) {
  if (!device || !software) return CQVString();
  const CQVString& d = device->GetDeviceVersion();
  const CQVString& s = software->GetSoftwareVersion();
  if (d.empty()) return s;
  if (s.empty()) return d;
  return d + "." + s;
}

// Applies the same rule as AddDeviceType: a type without device version answers with its own ID
// and no software version. The outputs are left alone on failure.
ECode Organizer::GetVersionInfo(const CQVString& oid, CQVString& device_version, CQVString& software_version) {
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  if (!types) return NRVResult::kFailed;
  CRVDeviceType type;
  const ECode rc = types->GetDeviceTypeByID(oid, type);
  if (rc != NRVResult::kSuccess) return rc;
  if (type.GetDeviceVersion().empty()) {
    device_version = type.GetDeviceTypeID();
    software_version = "";
  } else {
    device_version = type.GetDeviceVersion();
    software_version = type.GetSoftwareVersion();
  }
  return NRVResult::kSuccess;
}

// On true the organizer owns the version and deletes it in RemoveAt or RemoveAll.
bool Organizer::Append(CRVDeviceVersion* version) {
  if (!version) return false;
  m_deviceVersions.push_back(version);
  return true;
}

// An index equal to the count appends.
bool Organizer::InsertAt(int index, CRVDeviceVersion* version) {
  if (!version || index < 0 || index > GetDeviceVersionCount()) return false;
  m_deviceVersions.insert(m_deviceVersions.begin() + index, version);
  return true;
}

bool Organizer::RemoveAt(int index) {
  if (index < 0 || index >= GetDeviceVersionCount()) return false;
  delete m_deviceVersions[static_cast<std::size_t>(index)];
  m_deviceVersions.erase(m_deviceVersions.begin() + index);
  return true;
}

// Clearing after the deletes leaves no dangling pointers, so the destructor may follow an explicit
// call.
void Organizer::RemoveAll() {
  for (CRVDeviceVersion* v : m_deviceVersions) delete v;
  m_deviceVersions.clear();
}

// ---------------------------------------------------------------- lists

CRVServiceTargetList::~CRVServiceTargetList() = default;

// Answers null past the end instead of failing.
IRVServiceTarget* CRVServiceTargetList::GetItem(unsigned int index) const {
  return index < m_items.size() ? m_items[index] : nullptr;
}

bool CRVServiceTargetList::Append(IRVServiceTarget* target) {
  if (!target) return false;
  m_items.push_back(target);
  return true;
}

bool CRVServiceTargetList::InsertAt(unsigned int index, IRVServiceTarget* target) {
  if (!target || index > m_items.size()) return false;
  m_items.insert(m_items.begin() + index, target);
  return true;
}

// Drops the pointer without deleting the target, which Append and InsertAt never took over.
bool CRVServiceTargetList::RemoveAt(unsigned int index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}

// ---------------------------------------------------------------- adjust context

const CRVRuntimeClass CRVSimpleAdjustContext::classCRVSimpleAdjustContext{
    "CRVSimpleAdjustContext", &CRVAdjustContext::classCRVAdjustContext, 0xFFFF};
const CRVRuntimeClass* CRVSimpleAdjustContext::GetRuntimeClass() const { return &classCRVSimpleAdjustContext; }
// Names the same base descriptor that the class record above links to.
const CRVRuntimeClass* CRVSimpleAdjustContext::_GetBaseClass() { return &CRVAdjustContext::classCRVAdjustContext; }
CRVSimpleAdjustContext::~CRVSimpleAdjustContext() = default;
