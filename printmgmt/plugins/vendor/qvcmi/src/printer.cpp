// The printer of a QVCMI device: channels, RAM storage, job manager, job
// trap subjects and the firmware version.
#include "CPmdQVCMIPrinter.h"

#include "CPmdIETFPrinter.h"
#include "CPmdKCMIChannels.h"
#include "CPmdKCMIDevice.h"
#include "CPmdKCMITrapSubject.h"
#include "CPmdQVCMIPrinterJob.h"
#include "NPmdProperty.h"
#include "internal.h"

#include <new>

using namespace pmdkcmi;
namespace M = NPmdIETFMib;
namespace PR = NPmdPrinterProperty;
namespace ST = NPmdStorageProperty;
using CData = IPmdObject::CPropertyCommon::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

namespace {

// The simple channels: protocol code asked first, channel index, memory
// area of the buffer size, its reconfiguration code, status setting code.
struct CSimpleChannel {
  // The table rows depend on the order of these fields, since they are filled by position.
  const char* protocol;
  const char* channel_index;
  const char* buffer_area;
  const char* buffer_code;
  const char* status_code;
};
constexpr CSimpleChannel kPort9100 = {"14150100", "", "31", "331", "14150100"};
// The order of the rows is the order in which add_usb_to_list asks for the ports and appends them.
constexpr CSimpleChannel kUsbPorts[] = {{"30000000", "13", "31", "330", "30000000"},
                                        {"30000001", "19", "31", "332", "30000001"}};
constexpr const char* kIppProtocol = "14150200";

// Gives null when there is no device or it is of another type, so callers have to test the result.
// The printer and its RAM storage both use it.
const CPmdKCMIDevice* kcmi_of(const CPmdObject* object) {
  return dynamic_cast<const CPmdKCMIDevice*>(object->get_device());
}

// Two answers are kept apart: the return value says whether the question could be answered, and
// *out whether the protocol is offered. *out means something only when the result is 0.
long offers(const CPmdObject* object, const char* protocol, bool* out) {
  const CPmdKCMIDevice* device = kcmi_of(object);
  return device != nullptr ? device->is_supported_protocol(protocol, out) : NPmdResult::NOT_BOUND;
}

}  // namespace

CPmdQVCMIPrinter::CPmdQVCMIPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index,
                                   const char* host_system_index, const char* host_system_history_index)
    : CPmdKCMIPrinter(device, printer_index, controller_index),
      m_host_system_index(host_system_index ? host_system_index : ""),
      m_host_system_history_index(host_system_history_index ? host_system_history_index : "") {}

CPmdQVCMIPrinter::~CPmdQVCMIPrinter() = default;

// ------------------------------------------------------------ channels

long CPmdQVCMIPrinter::create_port9100(IPmdObject** out) const {
  // The device is asked before anything is created. A failed question returns its own error, while
  // a clear no becomes NOT_SUPPORTED, so callers can tell the two apart. The new channel belongs
  // to the caller, and *out is written only on success.
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool offered = false;
  long rc = offers(this, kPort9100.protocol, &offered);
  if (rc != 0) return rc;
  if (!offered) return NPmdResult::NOT_SUPPORTED;
  auto* channel = new (std::nothrow)
      CPmdKCMISimpleChannel(get_device(), printer_index(), controller_index(), CLASS_CHANNEL_PORT9100,
                            kPort9100.channel_index, kPort9100.buffer_area, kPort9100.buffer_code,
                            kPort9100.status_code);
  if (channel == nullptr) return NPmdResult::NO_MEMORY;
  *out = channel;
  return 0;
}

long CPmdQVCMIPrinter::create_ipp(IPmdObject** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool offered = false;
  // Follows the same steps as create_port9100, but with the channel type for IPP, which needs no
  // buffer or status codes here.
  long rc = offers(this, kIppProtocol, &offered);
  if (rc != 0) return rc;
  if (!offered) return NPmdResult::NOT_SUPPORTED;
  auto* channel = new (std::nothrow) CPmdKCMIChannelIPP(get_device(), printer_index(), controller_index(), "");
  if (channel == nullptr) return NPmdResult::NO_MEMORY;
  *out = channel;
  return 0;
}

long CPmdQVCMIPrinter::add_usb_to_list(IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The list may already hold other channels, so the count on entry is what tells whether a port
  // was added. With 2 entries before and 2 after, the result is NOT_SUPPORTED; with 3 after, it is
  // 0.
  const unsigned long before = list->get_count();
  for (const CSimpleChannel& port : kUsbPorts) {
    bool offered = false;
    long rc = offers(this, port.protocol, &offered);
    // An error ends the search, yet a port added in an earlier round stays in the list.
    if (rc != 0) return rc;
    // A port that is not offered is no error by itself; only when none is found does the call
    // report NOT_SUPPORTED.
    if (!offered) continue;
    auto* channel = new (std::nothrow)
        CPmdKCMISimpleChannel(get_device(), printer_index(), controller_index(), CLASS_CHANNEL_USB,
                              port.channel_index, port.buffer_area, port.buffer_code, port.status_code);
    if (channel == nullptr) return NPmdResult::NO_MEMORY;
    if ((rc = list->add_tail(channel)) != 0) {
      // The list did not take the channel, so it has to be destroyed here.
      channel->destroy();
      return rc;
    }
  }
  return list->get_count() == before ? NPmdResult::NOT_SUPPORTED : 0;
}

// ------------------------------------------------------------ storage, jobs, traps

long CPmdQVCMIPrinter::create_ram(const IPmcPtrList<IPmdObject>* interpreters, IPmdObject** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The constructor takes a list that is not const, hence the cast. The same list object is handed
  // on, not a copy.
  auto* ram = new (std::nothrow) CPmdQVCMIStorageRAM(get_device(), controller_index(),
                                                     const_cast<IPmcPtrList<IPmdObject>*>(interpreters));
  if (ram == nullptr) return NPmdResult::NO_MEMORY;
  *out = ram;
  return 0;
}

long CPmdQVCMIPrinter::create_job_manager_interface(void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The host system index serves as the prefix of the current job table and the history index as
  // that of the finished jobs. Swapping them would make the walk in create_job_in_QVCMI stop at
  // the first current job.
  auto* manager = new (std::nothrow) CPmdQVCMIPrinterJobManager(
      get_device(), printer_index(), host_system_index(), host_system_history_index(), NPmdQVCMIJob::DEFAULT_CHARSET);
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManagerInternal*>(manager);
  return 0;
}

// Job traps name the host system's or its history's device index.
IPmdTrapSubject<IPmdJob*>* CPmdQVCMIPrinter::new_job_trap_subject(IPmaTargetBase* target,
                                                                 IPmdJobManagerInternal* manager) const {
  // Both indexes are passed, so that traps of running and of finished jobs can be matched.
  auto* subject = new (std::nothrow) CPmdKCMIJobTrapSubject(target, host_system_index(), host_system_history_index(),
                                                            manager, nullptr, false, true);
  // The clock comes from the device; without a device the subject is returned with no clock set
  // here. Null is returned when memory runs out.
  if (subject && get_device()) subject->set_clock(&get_device()->clock());
  return subject;
}

IPmdClientJobTrapSubject* CPmdQVCMIPrinter::new_client_job_trap_subject(IPmaTargetBase* target,
                                                                      IPmdJobManagerInternal* manager) const {
  auto* subject = new (std::nothrow) CPmdKCMIClientJobTrapSubject(target, host_system_index(),
                                                                  host_system_history_index(), manager, false, true);
  // As with new_job_trap_subject, the device's clock is set before the subject is handed out.
  if (subject && get_device()) subject->set_clock(&get_device()->clock());
  return subject;
}

// ------------------------------------------------------------ firmware version

// The version follows " v" in the controller description and ends before
// the next " -" (or with the text).
long CPmdQVCMIPrinter::add_property_result_for_get_romVersion(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(s, M::HR_DEVICE_DESCR, controller_index(), &value);
  // A read that succeeds without a value is turned into an error, so the text below is built only
  // from a real value.
  if (rc == 0 && value == nullptr) rc = NPmdResult::NOT_BOUND;
  if (rc != 0) return add_text_result(r, PR::ROM_VERSION, "", 0, rc);
  const std::string text(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  std::string version;
  // The first " v" counts. In "QV 10 v2.5 -A" it stands at 5, so the version starts at 7; the next
  // " -" is at 10, which leaves 3 characters, "2.5". Without a " v" the version stays empty and is
  // still reported with result 0.
  const std::size_t mark = text.find(" v");
  if (mark != std::string::npos) {
    const std::size_t start = mark + 2;
    // The search begins after the mark, so a " -" earlier in the description cannot cut the
    // version short.
    const std::size_t end = text.find(" -", start);
    version = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return add_text_result(r, PR::ROM_VERSION, version.data(), static_cast<unsigned long>(version.size()), 0);
}

// ------------------------------------------------------------ RAM storage

CPmdQVCMIStorageRAM::CPmdQVCMIStorageRAM(CPmdDevice* device, const char* controller_index,
                                         IPmcPtrList<IPmdObject>* interpreters)
    : CPmdKCMIStorageRAM(device, controller_index, interpreters) {}

CPmdQVCMIStorageRAM::~CPmdQVCMIStorageRAM() = default;

// Like offers, it returns an error when the question cannot be answered and puts the answer itself
// in *out. The four formLogoAreaSize methods below all ask it first, because that size applies
// only to a printer without a hard disk.
long CPmdQVCMIStorageRAM::has_hdd(bool* out) const {
  const CPmdKCMIDevice* device = kcmi_of(this);
  return device != nullptr ? device->has_hdd(out) : NPmdResult::NOT_BOUND;
}

long CPmdQVCMIStorageRAM::add_mib_for_get_formLogoAreaSize(IPmaDataAccess* s, IPmaDataAccess* t) const {
  bool disk = false;
  long rc = has_hdd(&disk);
  // With a disk nothing is added to the request and the result is 0, so the other properties of
  // the same request are still read. The matching result method then reports this one as not
  // supported.
  if (rc != 0 || disk) return rc;
  return CPmdKCMIStorageRAM::add_mib_for_get_formLogoAreaSize(s, t);
}

long CPmdQVCMIStorageRAM::add_property_result_for_get_formLogoAreaSize(const IPmaDataAccess* s,
                                                                      const IPmaDataAccessListList* t,
                                                                      GetResults* r) const {
  bool disk = false;
  long rc = has_hdd(&disk);
  if (rc != 0) return rc;
  // An entry is added even though nothing was asked, so the reader sees PROPERTY_NOT_SUPPORTED for
  // this property, with 0 as a placeholder value.
  if (disk)
    return add_number_result(r, ST::FORM_LOGO_AREA_SIZE, CPropertyCommon::TYPE_UNSIGNED, 0,
                             NPmdResult::PROPERTY_NOT_SUPPORTED);
  return CPmdKCMIStorageRAM::add_property_result_for_get_formLogoAreaSize(s, t, r);
}

long CPmdQVCMIStorageRAM::add_mib_for_set_formLogoAreaSize(const CData& data, IPmaDataAccess* a,
                                                           CPmdDeviceResetMode* mode, bool* lock) const {
  bool disk = false;
  long rc = has_hdd(&disk);
  if (rc != 0) return rc;
  // Unlike the read, a write is refused at once, before anything is put into the request.
  if (disk) return NPmdResult::PROPERTY_NOT_SUPPORTED;
  return CPmdKCMIStorageRAM::add_mib_for_set_formLogoAreaSize(data, a, mode, lock);
}

long CPmdQVCMIStorageRAM::add_property_result_for_set_formLogoAreaSize(const IPmaDataAccess* reply,
                                                                      SetResults* r) const {
  bool disk = false;
  long rc = has_hdd(&disk);
  if (rc != 0) return rc;
  // Gives the same answer as the request step, so both halves of a write agree on a printer with a
  // disk.
  if (disk) return NPmdResult::PROPERTY_NOT_SUPPORTED;
  return CPmdKCMIStorageRAM::add_property_result_for_set_formLogoAreaSize(reply, r);
}

// Works out why the PLW area size cannot be written: READ_ONLY if the printer supports one of the
// two languages, otherwise PROPERTY_NOT_SUPPORTED. The second language is asked about only if the
// first is not supported.
long CPmdQVCMIStorageRAM::plw_write_result() const {
  try {
    const bool plw = is_supported_pdl(static_cast<NPmdInterpreterProperty::ELanguage>(1000)) ||
                     is_supported_pdl(static_cast<NPmdInterpreterProperty::ELanguage>(1001));
    return plw ? NPmdResult::READ_ONLY : NPmdResult::PROPERTY_NOT_SUPPORTED;
  } catch (long code) {
    // A long thrown while asking for the languages is an error code; it is turned into a normal
    // return value here, so it does not pass through the set methods. Exceptions of other types
    // are not caught.
    return code;
  }
}

long CPmdQVCMIStorageRAM::add_mib_for_set_PLWAreaSize(const CData&, IPmaDataAccess*, CPmdDeviceResetMode*,
                                                      bool*) const {
  // Neither the request nor the reset mode and lock outputs are touched, as there is nothing to
  // write.
  return plw_write_result();
}

long CPmdQVCMIStorageRAM::add_property_result_for_set_PLWAreaSize(const IPmaDataAccess*, SetResults*) const {
  // The reply is ignored and no entry is added; the refusal is worked out afresh from the
  // supported languages.
  return plw_write_result();
}
