/*
 * Finds devices on the network by SNMP, filters the answers and adds the chosen ones to services.
 * StartFinds may run FindDevices for several addresses on worker threads; SearchSnmp then collects
 * each address's result, or runs the find itself, and passes every record through AddFoundTarget
 * into m_found, which owns it. SelectTarget and DeselectTarget keep plain pointers to records in
 * m_selected, and AddSelectedTargets turns those into managed targets and service targets.
 * Additions that read attributes are queued in m_jobs for one progress run, while duplicates,
 * refusals and attribute warnings are gathered on the way and shown at the end.
 */
#include "deviceops/CRVSearchMethodMgr.h"

#include "deviceops/DeviceOpsText.h"

#include <shell/CRVServiceMgr.h>
#include <views/CRVServiceItem.h>

#include <IPmdDevice.h>
#include <IPmdObject.h>
#include <pmcNetKit.h>
#include <pmfSnmpFind.h>
#include <pmmDevShared.h>
#include <pmmPlugHost.h>

#include <fd/secret_setting.h>
#include <fd/ui.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/IRVService.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <system_error>
#include <memory>
#include <string>

namespace {

using deviceops::Format;
using deviceops::Text;

constexpr const char* kCommunitySetting = "StandardDevice.ReadCommunity";

// Deleters for the two ways the device library lets go of an object: some interfaces end with
// release(), others with destroy(). The alias chosen for a pointer, Released or Destroyed, has to
// match its interface.
struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
struct Destroyer {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->destroy();
  }
};
template <typename T>
using Released = std::unique_ptr<T, Releaser>;
template <typename T>
using Destroyed = std::unique_ptr<T, Destroyer>;

// The text of a property read, when it was read and is not empty.
qvstd::CQVString ResultText(const IPmdObject::CGetPropertyResult& r) {
  // A read counts only when its own result is 0, its type is text and its bytes are there.
  // Otherwise the caller gets an empty string, so a failed read and an empty property look the
  // same to it.
  if (r.result != 0 || r.data.type != IPmdObject::CPropertyCommon::TYPE_TEXT || r.data.text_length() == 0 ||
      r.data.text_bytes() == nullptr)
    return qvstd::CQVString();
  // The byte count is passed on, so the property text needs no terminator of its own; going
  // through c_str() ends the result at the first zero byte, if there is one inside.
  return qvstd::CQVString(std::string(r.data.text_bytes(), r.data.text_length()).c_str());
}

// The first element of LIST, in order.
template <typename T>
std::vector<T*> Elements(IPmcPtrList<T>* list) {
  // Copies every element pointer up to the first null one into a vector. It takes no ownership, so
  // callers keep the list held for as long as they use the pointers.
  std::vector<T*> out;
  IPmcPosition* at = list->create_head_position(nullptr);
  if (at == nullptr) return out;
  for (T* e = list->get_data(at); e != nullptr; list->get_next(at), e = list->get_data(at)) out.push_back(e);
  list->destroy_position(at);
  return out;
}

}  // namespace

// The message gets an owner window only when use_caption is set and a window is active. In the
// other cases it stands alone under the program title. The caption is cut to 257 bytes.
int ShowSearchMessage(bool use_caption, const qvstd::CQVString& text, unsigned type) {
  QWidget* owner = use_caption ? QApplication::activeWindow() : nullptr;
  std::string caption = owner ? owner->windowTitle().toStdString() : Text(deviceops::kProgramTitle).c_str();
  if (caption.size() > 257) caption.resize(257);
  return fd::ui::message_box(owner, text.c_str(), caption, type);
}

void ShowAttributeFailureReport(const qvstd::CQVString& details) {
  deviceops::ShowReport(Text(deviceops::kAddDeviceCaption), Text(deviceops::kAttributeFailureHeading), details);
}

// The list starts with the limited broadcast address, which SetUdpCondition relies on being the
// first entry.
CRVSearchMethodMgr::CRVSearchMethodMgr() : m_udpAddresses{"255.255.255.255"} {}

CRVSearchMethodMgr::~CRVSearchMethodMgr() {
  // Started finds run member functions on this object, so they must have ended before any member
  // goes.
  DropStartedFinds();
  ClearResults();
}

// Replaces the subnets of an earlier call instead of adding to them: after a call with subnet A
// and one with subnet B, the list is the broadcast address and B. FindDevices reads the timeout on
// worker threads without a lock, so set it before StartFinds.
void CRVSearchMethodMgr::SetUdpCondition(int timeout_seconds, const std::vector<qvstd::CQVString>& subnets) {
  m_nUdpTimeOut = timeout_seconds;
  if (m_udpAddresses.size() > 1) m_udpAddresses.assign(1, "255.255.255.255");
  m_udpAddresses.insert(m_udpAddresses.end(), subnets.begin(), subnets.end());
}

// Turns seconds into milliseconds, held between 0 and kMaxTimeOutMs. The comparison is made in
// seconds, before the multiplication, so a huge value cannot overflow: below the cap, 5 gives
// 5000. Zero or a negative value gives 0, on which FindDevices sets no timeout at all.
unsigned long CRVSearchMethodMgr::TimeOutMs(long long seconds) {
  if (seconds <= 0) return 0;
  if (static_cast<unsigned long long>(seconds) >= kMaxTimeOutMs / 1000) return kMaxTimeOutMs;
  return static_cast<unsigned long>(seconds) * 1000UL;
}

// Starts one find per address ahead of time, so that the waits for answers overlap. SearchSnmp
// later looks a find up by the same address text. Finds left from an earlier call are waited for
// and dropped first.
void CRVSearchMethodMgr::StartFinds(const std::vector<qvstd::CQVString>& addresses) {
  DropStartedFinds();
  for (const qvstd::CQVString& address : addresses) {
    try {
      // The async policy forces a real thread; the default policy could put the find off until
      // get(). The address is captured by value because the caller's vector may be gone before the
      // thread ends.
      m_started.emplace_back(address, std::async(std::launch::async, [this, address] {
                               CFindRun run;
                               run.result = FindDevices(address, run.devices);
                               return run;
                             }));
    } catch (const std::system_error&) {
      // No thread to spare: SearchSnmp runs this address's find itself.
      break;
    }
  }
}

void CRVSearchMethodMgr::DropStartedFinds() {
  // A started find's future waits for its end when it goes.
  for (auto& started : m_started)
    if (started.second.valid()) started.second.wait();
  m_started.clear();
}

// Returns 0 when the find itself worked, even if no device passed the filters, and -1 when it
// failed. A find started for this address is waited for and used up, so a second call with the
// same address searches anew.
long CRVSearchMethodMgr::SearchSnmp(const qvstd::CQVString& address) {
  CFindRun run;
  const auto started = std::find_if(m_started.begin(), m_started.end(),
                                    [&](const auto& s) { return s.first == address; });
  if (started != m_started.end()) {
    run = started->second.get();
    m_started.erase(started);
  } else {
    run.result = FindDevices(address, run.devices);
  }
  if (run.result != 0) return -1;
  for (CFoundDevice& found : run.devices) {
    // The type has to be set before AddFoundTarget, which filters on it. Both run here on the
    // calling thread and not in the worker, so m_found needs no lock.
    found.record->SetDeviceType(found.sysObjectID);
    // True means m_found has taken the pointer, so the unique_ptr must give it up. On false the
    // record is deleted with the run.
    if (AddFoundTarget(found.record.get())) found.record.release();
  }
  return 0;
}

// Runs one SNMP broadcast find and fills devices with the answers whose type, name, location and
// MAC address could be read. It may run on several threads at once: m_readLock serialises all work
// with the device library except the wait inside find(). An answer that lacks any of these is
// skipped without failing the find.
long CRVSearchMethodMgr::FindDevices(const qvstd::CQVString& address, std::vector<CFoundDevice>& devices) {
  const unsigned long timeout = TimeOutMs(m_nUdpTimeOut);
  // Declared first so that it is held while the objects below go.
  std::unique_lock<std::mutex> lock(m_readLock);
  long rc = 0;
  Released<IPmcNetworkAddress> target(pmc_create_network_address(&rc));
  if (!target || target->set_host(address.c_str()) != 0 || target->get_kind() != NPmcNetKit::KIND_IPV4 ||
      target->set_port(0) != 0)
    return -1;
  Destroyed<IPmmPluginManager> plugins(pmd_create_plugin_manager(&rc));
  if (!plugins || plugins->load() != 0) return -1;
  Destroyed<IPmfFindMethod> find(pmf_create_snmp_find_method(&rc));
  if (!find || find->set_broadcast_address(target.get()) != 0) return -1;
  target.reset();
  if (timeout != 0) find->set_timeout(timeout);
  IPmcPtrList<CPmfFindResult>* raw = nullptr;
  // Other finds go on while this one waits for its answers.
  lock.unlock();
  rc = find->find(&raw);
  // Locked again before the results are looked at, and kept to the end, so the reads from the
  // devices of parallel finds follow one another.
  lock.lock();
  if (rc != 0 || raw == nullptr) {
    // A failing find may still have handed out a list, which has to be released here because no
    // owner holds it yet.
    if (raw) raw->release();
    return -1;
  }
  Released<IPmcPtrList<CPmfFindResult>> results(raw);

  void* part = nullptr;
  IPmmSnmpDeviceCreator* creator = nullptr;
  if (plugins->query_interface(NPmmDeviceCreator::SNMP_DEVICE_CREATOR, &part) == 0)
    creator = static_cast<IPmmSnmpDeviceCreator*>(part);
  Released<IPmmSnmpParameter> parameter(creator ? creator->create_snmp_parameter(&rc) : nullptr);
  if (parameter) {
    std::string community = fd::secret_setting::value(kCommunitySetting);
    parameter->set_read_community(community.c_str());
    // The read community is a secret, so the local copy is wiped once it has been handed over.
    // Unlike a plain memset, explicit_bzero is not dropped by the optimiser when the buffer is no
    // longer read.
    if (!community.empty()) explicit_bzero(community.data(), community.size());
  }

  for (CPmfFindResult* result : Elements(results.get())) {
    const IPmcNetworkAddress* at = result->get_network_address();
    if (at == nullptr) continue;
    auto record = std::make_unique<CRVSearchTarget>();
    record->SetAddress(at->get_address_text());
    IPmdDevice* made = nullptr;
    // Without a creator or parameter no device object can be made, so every answer is skipped and
    // the find returns 0 with no devices.
    if (!creator || !parameter || creator->create_device_object(at, parameter.get(), made, 0) != 0 || !made)
      continue;
    // From here the device object is destroyed at the end of each turn, including the turns that
    // end with continue.
    Destroyed<IPmdDevice> device(made);
    void* type_part = nullptr;
    const char* sys_object_id = nullptr;
    if (device->query_interface(NPmdInterfaceId::DEVICE_TYPE, &type_part) != 0 || type_part == nullptr ||
        static_cast<IPmdDeviceType*>(type_part)->get_device_type(&sys_object_id) != 0 || sys_object_id == nullptr)
      continue;
    void* object_part = nullptr;
    if (device->query_interface(NPmdInterfaceId::OBJECT, &object_part) != 0 || object_part == nullptr) continue;
    auto* object = static_cast<IPmdObject*>(object_part);
    if (!ReadDeviceInfo(object, record.get()) || ReadMACAddress(object, record.get()) != 0) continue;
    devices.push_back({std::move(record), sys_object_id});
  }
  return 0;
}

// Asks for three properties in one call and takes the values by position, which relies on the
// results coming back in the order of the ids. Index 0 is the product name, asked for but not used
// here; 1 is the name and 2 the location. Changing the id list means changing the indexes.
bool CRVSearchMethodMgr::ReadDeviceInfo(IPmdObject* object, CRVSearchTarget* record) {
  Released<IPmcPtrList<unsigned long>> ids(pmd_create_property_id_list());
  if (!ids) return false;
  for (unsigned long id : {kProductNameProperty, kNameProperty, kLocationProperty})
    if (ids->add_tail(&id) != 0) return false;
  IPmcPtrList<IPmdObject::CGetPropertyResult>* raw = nullptr;
  if (object->get_property_list(ids.get(), &raw) != 0 || raw == nullptr) {
    if (raw) raw->release();
    return false;
  }
  Released<IPmcPtrList<IPmdObject::CGetPropertyResult>> results(raw);
  const auto values = Elements(results.get());
  if (values.size() < 3) return false;
  // A property that could not be read comes out empty and does not reject the device; only a short
  // result list does.
  record->SetDeviceName(ResultText(*values[1]));
  record->SetDeviceLocation(ResultText(*values[2]));
  return true;
}

// Takes the address from the first object of the Ethernet class. Any failure returns non-zero, on
// which FindDevices leaves the device out, since AddFoundTarget needs the MAC address to tell
// devices apart.
long CRVSearchMethodMgr::ReadMACAddress(IPmdObject* object, CRVSearchTarget* record) {
  IPmcPtrList<IPmdObject>* raw = nullptr;
  long rc = object->create_object_list(static_cast<IPmdObject::EClassId>(kEthernetClass), &raw);
  if (rc != 0) {
    if (raw) raw->release();
    return rc;
  }
  if (raw == nullptr) return -1;
  Destroyed<IPmdObject> ethernet;
  {
    Released<IPmcPtrList<IPmdObject>> list(raw);
    IPmcPosition* at = list->create_head_position(nullptr);
    if (at != nullptr && list->get_data(at) != nullptr) {
      // The object is taken out of the list as well as held, so that it outlives the list, which
      // is released at the end of this block, and is destroyed just once.
      ethernet.reset(list->get_data(at));
      list->remove_at(at);
    }
    list->destroy_position(at);
  }
  if (!ethernet) return -1;
  Released<IPmcPtrList<unsigned long>> ids(pmd_create_property_id_list());
  unsigned long id = kEthernetAddressProperty;
  if (!ids || ids->add_tail(&id) != 0) return -1;
  IPmcPtrList<IPmdObject::CGetPropertyResult>* got = nullptr;
  rc = ethernet->get_property_list(ids.get(), &got);
  // Wrapped before rc is looked at, so that a list handed out by a failing call is released too.
  Released<IPmcPtrList<IPmdObject::CGetPropertyResult>> results(got);
  if (rc != 0) return rc;
  if (!results) return -1;
  const auto values = Elements(results.get());
  if (values.empty()) return -1;
  std::string text = ResultText(*values[0]).c_str();
  // Colons are removed to give one plain form for the comparison in AddFoundTarget: 0A:1B:2C would
  // become 0A1B2C.
  text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
  record->SetMACAddress(text.c_str());
  return 0;
}

// Decides whether a record is offered to the user, and takes ownership only when it returns true.
// One device can answer both the broadcast and a subnet search, so records are compared by MAC
// address and the first one stays.
bool CRVSearchMethodMgr::AddFoundTarget(CRVSearchTarget* record) {
  // Set before the filters: it says that something answered, even if the record is then turned
  // down.
  m_bDeviceAnswered = true;
  for (CRVSearchTarget* found : m_found)
    if (found->GetMACAddress() == record->GetMACAddress()) return false;
  if (!IsDeviceTypeSupported(record)) return false;
  if (IsManagedInService(record)) return false;
  record->UpdateDeviceTypeName();
  m_found.push_back(record);
  return true;
}

bool CRVSearchMethodMgr::IsDeviceTypeSupported(CRVSearchTarget* record) const {
  if (m_pService == nullptr || record->GetDeviceType().empty()) return false;
  return m_pService->IsDeviceTypeSupported(record->GetDeviceType());
}

// True keeps the record out of the results. Besides a target the active service already holds,
// that covers every failure to read or update the managed targets, so a doubtful record is not
// offered.
bool CRVSearchMethodMgr::IsManagedInService(CRVSearchTarget* record) {
  if (m_pTargetMgr == nullptr) return true;
  const unsigned int count = m_pTargetMgr->GetTargetCount();
  for (unsigned int i = 0; i < count; ++i) {
    CRVCommonTarget target;
    if (m_pTargetMgr->GetTargetByIndex(i, target) != NRVResult::kSuccess) return true;
    if (target.GetAddress() != record->GetAddress()) continue;
    // The address is managed under another type. If a service still uses the target, the record is
    // turned down; if none does, the managed target is changed to the type just found and the
    // record can be offered.
    if (target.GetDeviceType() != record->GetDeviceType()) {
      if (IsTargetInUse(target.GetTargetID(), target.GetDeviceType())) return true;
      target.SetDeviceType(record->GetDeviceType());
      if (m_pTargetMgr->SetTarget(target, 0) != NRVResult::kSuccess) return true;
    }
    record->SetTargetID(target.GetTargetID());
    IRVServiceTarget* held = nullptr;
    return m_pService != nullptr && m_pService->FindServiceTarget(target.GetTargetID(), held) == NRVResult::kSuccess;
  }
  return false;
}

// Tells whether a service holds the target. Device services that do not support device_type are
// passed over without a lookup. With no service manager the answer is true, which stops the caller
// from changing the target's type.
bool CRVSearchMethodMgr::IsTargetInUse(const qvstd::CQVString& id, const qvstd::CQVString& device_type) const {
  if (m_pServiceMgr == nullptr) return true;
  for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
    IRVService* service = m_pServiceMgr->GetService(i);
    if (service == nullptr) continue;
    if (service->GetServiceTargetType() == IRVService::kServiceTargetDevice && !service->IsDeviceTypeSupported(device_type))
      continue;
    IRVServiceTarget* held = nullptr;
    if (service->FindServiceTarget(id, held) == NRVResult::kSuccess) return true;
  }
  return false;
}

void CRVSearchMethodMgr::SelectTarget(CRVSearchTarget* target) {
  if (std::find(m_selected.begin(), m_selected.end(), target) == m_selected.end()) m_selected.push_back(target);
}

void CRVSearchMethodMgr::DeselectTarget(CRVSearchTarget* target) {
  m_selected.erase(std::remove(m_selected.begin(), m_selected.end(), target), m_selected.end());
}

// m_selected points to the same records as m_found, so both are emptied together; only m_found
// deletes.
void CRVSearchMethodMgr::ClearResults() {
  m_selected.clear();
  for (CRVSearchTarget* t : m_found) delete t;
  m_found.clear();
}

qvstd::CQVString CRVSearchMethodMgr::ServiceItemName(IRVService* service) const {
  CRVServiceItem* item = m_pServiceMgr ? m_pServiceMgr->GetServiceItem(service) : nullptr;
  return item ? item->GetName() : qvstd::CQVString();
}

qvstd::CQVString CRVSearchMethodMgr::ServiceDisplayName(IRVService* service) const {
  return m_pServiceMgr ? m_pServiceMgr->GetServiceDisplayName(service) : qvstd::CQVString();
}

void CRVSearchMethodMgr::DiscardProgress() {
  m_jobs.clear();
  m_bProgress = false;
  m_bQuestionAsked = false;
}

// Adds every selected record and returns 0 when done, -2 with nothing selected, -19 when the user
// cancels and -1 after an error or when duplicates were found. An error stops the loop, but
// records handled before it stay added. Refusals by a service do not count as errors.
long CRVSearchMethodMgr::AddSelectedTargets() {
  if (m_selected.empty()) return -2;
  const qvstd::CQVString cannot = Text(deviceops::kCannotAdd);
  m_bQuestionAsked = false;
  const auto fail_with_address = [&](CRVSearchTarget* record) {
    ShowSearchMessage(true, Format("%s\n\r%s", {record->GetAddress(), cannot}), fd::ui::MB_ICONERROR);
    DiscardProgress();
    return -1L;
  };
  for (CRVSearchTarget* record : m_selected) {
    bool read_ok = true;
    // FindManagedTarget reports two things. A false return with read_ok still true means the
    // address is not managed yet, and only then is a target created; read_ok false means the
    // targets could not be read.
    if (!FindManagedTarget(record, read_ok)) {
      if (!read_ok || !CreateManagedTarget(record)) return fail_with_address(record);
    } else if (!read_ok) {
      return fail_with_address(record);
    }
    IRVService* named = nullptr;
    long rc = 0;
    if (m_bAddToAllServices) {
      rc = AddToAllServices(record, named);
    } else if (m_bReadLatestAttributes) {
      // The question is put once per call, at the first record. After No the flag is off, so this
      // record is added directly by AddWithAttributes and the later ones take the plain branch
      // below.
      if (!m_bQuestionAsked) {
        m_bQuestionAsked = true;
        const int answer = AskAttributeReading();
        if (answer == fd::ui::IDCANCEL) {
          DiscardProgress();
          return -19;
        }
        if (answer == fd::ui::IDNO) m_bReadLatestAttributes = false;
      }
      rc = AddWithAttributes(record);
      named = m_pService;
    } else {
      // A refusal from CanAddToService is noted for the report at the end and the loop goes on;
      // only a failing add stops it.
      if (CanAddToService(m_pService, record) && AddToService(m_pService, record) != NRVResult::kSuccess)
        return fail_with_address(record);
      continue;
    }
    if (rc == 0 || rc == NRVResult::kNotSupported) continue;
    if (rc == NRVResult::kAlreadyExists) {
      m_bDuplicateFound = true;
      continue;
    }
    if (rc == NRVResult::kAttributeReadFailed) continue;  // its warning line is kept
    if (rc == NRVResult::kCancelled) {
      DiscardProgress();
      return -19;
    }
    if (named == nullptr) {
      ShowSearchMessage(true, cannot, fd::ui::MB_ICONERROR);
      DiscardProgress();
      return -1;
    }
    ShowSearchMessage(true, Format(Text(deviceops::kCannotAddNamed), {ServiceDisplayName(named)}),
                      fd::ui::MB_ICONERROR);
    DiscardProgress();
    return -1;
  }
  if (m_bProgress) {
    // All queued jobs go through one progress run after the loop. It gives a single result for all
    // of them, so a failure is reported with the address of the last selected record.
    const std::vector<CRVSearchAddJob> jobs = std::move(m_jobs);
    const long result = RunProgress(jobs);
    DiscardProgress();
    if (result != 0 && result != NRVResult::kAttributeReadFailed) return fail_with_address(m_selected.back());
  }
  // With a duplicate among the records the call ends in -1 and shows only the duplicate list, even
  // if other records were added.
  if (m_bDuplicateFound) {
    ShowDuplicates();
    return -1;
  }
  ShowAttributeFailures();
  ShowRefusals();
  const std::vector<qvstd::CQVString> lines = GetAddedDeviceLines();
  if (!lines.empty()) ShowAddedReport(lines);
  return 0;
}

// Returns false only when all targets were read and none has the record's address. If reading
// fails it returns true with found set to false, so callers must look at both. On a match the
// record takes over the managed target's id and type, in place of the type found by the search.
bool CRVSearchMethodMgr::FindManagedTarget(CRVSearchTarget* record, bool& found) {
  found = true;
  if (m_pTargetMgr == nullptr) {
    found = false;
    return true;
  }
  const unsigned int count = m_pTargetMgr->GetTargetCount();
  for (unsigned int i = 0; i < count; ++i) {
    CRVCommonTarget target;
    if (m_pTargetMgr->GetTargetByIndex(i, target) != NRVResult::kSuccess) {
      found = false;
      return true;
    }
    if (target.GetAddress() != record->GetAddress()) continue;
    record->SetTargetID(target.GetTargetID());
    record->SetDeviceType(target.GetDeviceType());
    return true;
  }
  return false;
}

bool CRVSearchMethodMgr::CreateManagedTarget(CRVSearchTarget* record) {
  if (m_pTargetMgr == nullptr || record->GetDeviceType().empty()) return false;
  CRVCommonTarget added;
  if (m_pTargetMgr->AddTarget(CRVCommonTarget::kDevice, record->GetDeviceType(), record->GetAddress(), added) !=
      NRVResult::kSuccess)
    return false;
  record->SetTargetID(added.GetTargetID());
  return true;
}

NRVResult::ECode CRVSearchMethodMgr::AddToService(IRVService* service, CRVSearchTarget* record) {
  if (service == nullptr || record == nullptr) return NRVResult::kFailed;
  IRVServiceTarget* made = nullptr;
  const NRVResult::ECode rc =
      service->AddServiceTarget(record->GetTargetID(), IRVServiceTarget::Other, m_bReadLatestAttributes, made);
  // A target whose attributes could not be read has still been added, so it is recorded like a
  // success, with a flag and a warning line.
  if (rc != NRVResult::kSuccess && rc != NRVResult::kAttributeReadFailed) return rc;
  CRVAddTargetEntry entry;
  entry.pService = service;
  entry.pServiceTarget = made;
  entry.strDeviceTypeName = record->GetDeviceTypeName();
  entry.strAddress = record->GetAddress();
  entry.bAttributesMissing = rc == NRVResult::kAttributeReadFailed;
  m_added.push_back(entry);
  if (entry.bAttributesMissing)
    m_attributeWarnings.push_back(ServiceItemName(service) + Text(deviceops::kServiceWord) + " : " +
                                  record->GetDeviceTypeName() + " : " + record->GetAddress());
  return rc;
}

CRVSearchAddJob CRVSearchMethodMgr::MakeJob(CRVSearchTarget* record) const {
  CRVSearchAddJob job;
  // The record is copied into the job, so the job does not depend on the record staying in
  // m_found.
  job.record = *record;
  return job;
}

// Adds the record to every device service that accepts it, or to none if any service already holds
// it. While attributes are to be read it only queues one job with all the services; otherwise it
// adds at once. On a failing add, failed names the service for the caller's message.
long CRVSearchMethodMgr::AddToAllServices(CRVSearchTarget* record, IRVService*& failed) {
  failed = nullptr;
  if (m_pServiceMgr == nullptr) return NRVResult::kFailed;
  std::vector<IRVService*> holders;
  for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
    IRVService* service = m_pServiceMgr->GetService(i);
    IRVServiceTarget* held = nullptr;
    if (service && service->FindServiceTarget(record->GetTargetID(), held) == NRVResult::kSuccess)
      holders.push_back(service);
  }
  if (!holders.empty()) {
    qvstd::CQVString text = record->GetDeviceName() + " : " + record->GetAddress() + "\r\r\n";
    for (IRVService* service : holders) text += "  " + ServiceDisplayName(service) + "\r\r\n";
    m_duplicates.push_back(text);
    failed = holders.back();
    return NRVResult::kAlreadyExists;
  }
  if (m_bReadLatestAttributes && !m_bQuestionAsked) {
    m_bQuestionAsked = true;
    const int answer = AskAttributeReading();
    if (answer == fd::ui::IDCANCEL) return NRVResult::kCancelled;
    if (answer == fd::ui::IDNO) m_bReadLatestAttributes = false;
  }
  CRVSearchAddJob job = MakeJob(record);
  bool missing = false;
  for (int i = 0; i < m_pServiceMgr->GetServiceCount(); ++i) {
    IRVService* service = m_pServiceMgr->GetService(i);
    if (service == nullptr || service->GetServiceTargetType() != IRVService::kServiceTargetDevice) continue;
    if (!CanAddToService(service, record)) continue;
    if (m_bReadLatestAttributes) {
      job.services.push_back(service);
      // The index is taken right after the push, so it is the active service's place in the job:
      // as third accepted service it gets 2.
      if (service == m_pService) job.activeIndex = static_cast<int>(job.services.size()) - 1;
      continue;
    }
    const NRVResult::ECode rc = AddToService(service, record);
    // A failed attribute read does not stop the other services; it is remembered and returned once
    // all have been tried.
    if (rc == NRVResult::kAttributeReadFailed) {
      missing = true;
    } else if (rc != NRVResult::kSuccess && rc != NRVResult::kNotSupported) {
      failed = service;
      return rc;
    }
  }
  if (m_bReadLatestAttributes) {
    m_bProgress = true;
    m_jobs.push_back(job);
  }
  return missing ? NRVResult::kAttributeReadFailed : 0;
}

NRVResult::ECode CRVSearchMethodMgr::AddWithAttributes(CRVSearchTarget* record) {
  CRVSearchAddJob job = MakeJob(record);
  job.services.push_back(m_pService);
  job.activeIndex = 0;
  // A refusal returns success because CanAddToService has already noted it for the report; any
  // other code would make AddSelectedTargets stop.
  if (!CanAddToService(m_pService, record)) return NRVResult::kSuccess;
  if (m_bReadLatestAttributes) {
    m_bProgress = true;
    m_jobs.push_back(job);
    return NRVResult::kSuccess;
  }
  return AddToService(m_pService, record);
}

// An unsupported type is turned down silently, while a service that does not allow the add is
// noted in m_refusals. Refusals are grouped by device, with each service name once: a device
// refused by two services makes one entry with two names.
bool CRVSearchMethodMgr::CanAddToService(IRVService* service, CRVSearchTarget* record) {
  if (service == nullptr || !service->IsDeviceTypeSupported(record->GetDeviceType())) return false;
  if (service->IsTargetAddAllowed(record->GetTargetID())) return true;
  const qvstd::CQVString key = record->GetDeviceName() + " : " + record->GetAddress();
  const qvstd::CQVString name = ServiceItemName(service);
  for (CRVAddRefusal& refusal : m_refusals) {
    if (refusal.strKey != key) continue;
    if (std::find(refusal.services.begin(), refusal.services.end(), name) == refusal.services.end())
      refusal.services.push_back(name);
    return false;
  }
  m_refusals.push_back({key, {name}});
  return false;
}

qvstd::CQVString CRVSearchMethodMgr::RefusalText(const std::vector<CRVAddRefusal>& refusals) {
  qvstd::CQVString text;
  for (const CRVAddRefusal& refusal : refusals) {
    text += refusal.strKey + "\r\n";
    for (const qvstd::CQVString& service : refusal.services) text += "  " + service + "\r\n";
  }
  return text;
}

// Takes the lines by value because it sorts them, which leaves m_attributeWarnings in its own
// order.
qvstd::CQVString CRVSearchMethodMgr::AttributeFailureText(std::vector<qvstd::CQVString> lines) {
  std::sort(lines.begin(), lines.end());
  qvstd::CQVString joined;
  for (const qvstd::CQVString& line : lines) joined += line + "\n";
  return Format(Text(deviceops::kAttributeFailureDetails), {joined});
}

// A device has one entry in m_added for each service that took it, but identical lines are listed
// once: one device in three services gives one line.
std::vector<qvstd::CQVString> CRVSearchMethodMgr::GetAddedDeviceLines() const {
  std::vector<qvstd::CQVString> lines;
  for (const CRVAddTargetEntry& entry : m_added) {
    const qvstd::CQVString line = entry.strDeviceTypeName + " : " + entry.strAddress;
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  return lines;
}

void CRVSearchMethodMgr::ShowDuplicates() {
  if (!m_bDuplicateFound) return;
  ShowDuplicateReport(m_duplicates);
  m_duplicates.clear();
}

void CRVSearchMethodMgr::ShowRefusals() {
  if (!m_refusals.empty()) ShowRefusalReport(RefusalText(m_refusals));
}

void CRVSearchMethodMgr::ShowAttributeFailures() {
  if (m_attributeWarnings.empty()) return;
  ShowAttributeReport(AttributeFailureText(m_attributeWarnings));
  m_attributeWarnings.clear();
}

int CRVSearchMethodMgr::AskAttributeReading() { return deviceops::AskAttributeReading(); }

long CRVSearchMethodMgr::RunProgress(const std::vector<CRVSearchAddJob>& jobs) {
  return deviceops::RunSearchProgress(this, jobs);
}

void CRVSearchMethodMgr::ShowDuplicateReport(const std::vector<qvstd::CQVString>& texts) {
  deviceops::ShowDuplicateList(0, texts);
}

// Refusals use the same list dialog as duplicates, told apart by the first argument, with the
// whole text as a single item.
void CRVSearchMethodMgr::ShowRefusalReport(const qvstd::CQVString& text) { deviceops::ShowDuplicateList(1, {text}); }

void CRVSearchMethodMgr::ShowAttributeReport(const qvstd::CQVString& details) { ShowAttributeFailureReport(details); }

void CRVSearchMethodMgr::ShowAddedReport(const std::vector<qvstd::CQVString>& lines) {
  deviceops::ShowAddedDevices(lines);
}
