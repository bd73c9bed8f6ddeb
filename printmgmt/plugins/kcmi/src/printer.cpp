// The printer of a KCMI device.
#include "CPmdKCMIPrinter.h"

#include "CPmdIETFPrinterStatus.h"
#include "CPmdKCMIChannels.h"
#include "CPmdKCMIPrinterJob.h"
#include "CPmdKCMIPrinterParts.h"
#include "CPmdKCMITrapSubject.h"
#include "NPmdMIBUtility.h"
#include "pmdBase.h"
#include "setting.h"

#include <cstdio>
#include <cstring>
#include <new>

using namespace pmdkcmi;
namespace K = NPmdKCMIMib;
namespace M = NPmdIETFMib;
namespace PR = NPmdPrinterProperty;

// Constant-initialised: set before any code of the library runs.
namespace NPmdHrDeviceType {
// The first two are the standard printer and processor types of the Host Resources MIB. The others
// lie in a private enterprise branch, where each history type is numbered 50 above its plain
// counterpart, such as 101 and 151 for the host system.
const char* strHrDevicePrinter = "1.3.6.1.2.1.25.3.1.5";
const char* strHrDeviceProcessor = "1.3.6.1.2.1.25.3.1.3";
const char* strKHrDeviceHostSystem = "1.3.6.1.4.1.253.8.52.2.101";
const char* strKHrDeviceScanner = "1.3.6.1.4.1.253.8.52.2.102";
const char* strKHrDeviceCopier = "1.3.6.1.4.1.253.8.52.2.103";
const char* strKHrDeviceFax = "1.3.6.1.4.1.253.8.52.2.104";
const char* strKHrDeviceHostSystemHistory = "1.3.6.1.4.1.253.8.52.2.151";
const char* strKHrDeviceScannerHistory = "1.3.6.1.4.1.253.8.52.2.152";
const char* strKHrDeviceCopierHistory = "1.3.6.1.4.1.253.8.52.2.153";
const char* strKHrDeviceFaxHistory = "1.3.6.1.4.1.253.8.52.2.154";
}  // namespace NPmdHrDeviceType

namespace {

// Attribute number of the start-up page setting, used for its read, its write and the lookup of
// both replies, in each case with the printer index as instance.
constexpr long kStartupPage = 3918;
// Job texts of a KCMI printer are kept in Shift_JIS.
constexpr unsigned long kJobCharset = 17;
// Device values of the start-up page. A write sends 3 or 4, while 5 is only read and marks a
// device that has no such page.
constexpr long kStartupOn = 3, kStartupOff = 4, kNoStartupPage = 5;

// Appends OBJECT to LIST; an object the list does not take is destroyed.
long append_object(IPmcPtrList<IPmdObject>* list, IPmdObject* object) {
  // Ownership of OBJECT ends here either way: the list holds it on 0, and on any other code it is
  // gone. The caller must not use the pointer after a failure.
  long rc = list->add_tail(object);
  if (rc != 0) object->destroy();
  return rc;
}

// Creates a T and hands it out through its IPmdObject base. OUT is written only on success, so a
// caller's null pointer stays null after a failure, and a shortage of memory for the object comes
// back as a code instead of an exception. The arguments are passed by value, so the strings handed
// in remain pointers to the caller's characters.
template <class T, class... Args>
long made(IPmdObject** out, Args... args) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  T* object = new (std::nothrow) T(args...);
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}

}  // namespace

// ------------------------------------------------------------ interpreter

CPmdKCMIInterpreter::CPmdKCMIInterpreter(CPmdDevice* device, const char* instance)
    : CPmdIETFInterpreter(device, instance) {}
CPmdKCMIInterpreter::~CPmdKCMIInterpreter() = default;

// The instance is the printer's device index and the interpreter index.
// The device's language table names the language of the indexes it knows;
// for the others it answers "other" (1) or "unknown" (2), and the
// interpreter's language family of the Printer MIB tells more.
long CPmdKCMIInterpreter::get_language(const char*, long family) const {
  constexpr unsigned long kOther = 1, kUnknown = 2;
  long printer = 0, index = 0;
  char end = 0;
  // The trailing %c is there to catch extra text. "1.2" converts two items and is accepted, while
  // "1.2.3" converts three and "1" only one, and both of these fall back to FAMILY.
  if (std::sscanf(get_instance(), "%ld.%ld%c", &printer, &index, &end) != 2) return family;
  const auto* device = kcmi_device(this);
  unsigned long language = 0;
  // The device is null here also when it is not a KCMI device, because kcmi_device casts
  // dynamically. A failed table lookup is not reported either: the family value is the answer
  // whenever the table cannot give a better one.
  if (device == nullptr || device->get_pdl(index, &language) != 0) return family;
  if (language == kOther || language == kUnknown) return family;
  return static_cast<long>(language);
}

// ------------------------------------------------------------ printer

CPmdKCMIPrinter::CPmdKCMIPrinter(CPmdDevice* device, const char* printer_index, const char* controller_index)
    : CPmdIETFPrinter(device, printer_index),
      m_printer_index(printer_index ? printer_index : ""),
      m_controller_index(controller_index ? controller_index : "") {}
CPmdKCMIPrinter::~CPmdKCMIPrinter() = default;

// Null arguments are refused before the base class sees them; the lookup itself is left entirely
// to the base.
long CPmdKCMIPrinter::query_interface(const char* iid, const void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdIETFPrinter::query_interface(iid, out);
}

long CPmdKCMIPrinter::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdIETFPrinter::query_interface(iid, out);
}

// Makes a new object for each identifier tested here and leaves the rest to the base class. The
// trap subject branches come back into this method for the job manager or the printer status they
// are built on, so a change to one of those branches also changes what the trap subjects receive.
long CPmdKCMIPrinter::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdInterfaceId::PRINTER_TRAP_SUBJECT) == 0) return create_printer_trap_subject_interface(out);
  if (std::strcmp(iid, NPmdInterfaceId::JOB_TRAP_SUBJECT) == 0) return create_job_trap_subject_interface(out);
  if (std::strcmp(iid, NPmdInterfaceId::CLIENT_JOB_TRAP_SUBJECT) == 0)
    return create_client_job_trap_subject_interface(out);
  if (std::strcmp(iid, NPmdInterfaceId::JOB_MANAGER) == 0) return create_job_manager_interface(out);
  if (std::strcmp(iid, NPmdInterfaceId::JOB_MANAGER_INTERNAL) == 0) return create_job_manager_internal_interface(out);
  if (std::strcmp(iid, M::IID_PRINTER_STATUS_INTERNAL) == 0) return create_printer_status_internal_interface(out);
  return CPmdIETFPrinter::create_interface(iid, out);
}

// Both job-manager identifiers give a new manager.
long CPmdKCMIPrinter::create_job_manager_interface(void** out) const {
  // The manager is handed out as its IPmdJobManagerInternal base.
  // create_job_trap_subject_parameters casts the void pointer back to exactly that type, so
  // storing a pointer to another base or to the full class could yield a wrong address.
  auto* manager = new (std::nothrow) CPmdKCMIPrinterJobManager(get_device(), m_printer_index.c_str(), kJobCharset);
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManagerInternal*>(manager);
  return 0;
}
long CPmdKCMIPrinter::create_job_manager_internal_interface(void** out) const {
  return create_job_manager_interface(out);
}

// Supplies the two objects a job trap subject is built from, or neither of them: the outputs are
// written only once both exist. After success the caller is responsible for both, and has to
// release the target and destroy the manager if it cannot pass them on.
long CPmdKCMIPrinter::create_job_trap_subject_parameters(IPmaTargetBase** target,
                                                         IPmdJobManagerInternal** manager) const {
  IPmaTargetBase* cloned = nullptr;
  long rc = get_device() ? get_device()->clone_target(&cloned) : NPmdResult::NOT_BOUND;
  if (rc != 0) return rc;
  void* made = nullptr;
  rc = create_interface(NPmdInterfaceId::JOB_MANAGER_INTERNAL, &made);
  if (rc != 0) {
    // The clone was already made when the manager failed, and the caller never gets to see it, so
    // it has to be released here.
    cloned->release();
    return rc;
  }
  *target = cloned;
  *manager = static_cast<IPmdJobManagerInternal*>(made);
  return 0;
}

// Returns null when memory is short and then leaves TARGET and MANAGER untouched, so that the
// calling method can free them. Keeping the cleanup in one place avoids freeing them twice.
IPmdTrapSubject<IPmdJob*>* CPmdKCMIPrinter::new_job_trap_subject(IPmaTargetBase* target,
                                                                 IPmdJobManagerInternal* manager) const {
  auto* subject = new (std::nothrow)
      CPmdKCMIJobTrapSubject(target, m_printer_index.c_str(), nullptr, manager, nullptr, false, true);
  // Gives the subject the address of the device's clock instead of a clock of its own. Without a
  // device this step is skipped and the subject is still returned.
  if (subject && get_device()) subject->set_clock(&get_device()->clock());
  return subject;
}

// Counterpart of new_job_trap_subject for client jobs, with the same rule that a null return
// leaves both arguments to the caller.
IPmdClientJobTrapSubject* CPmdKCMIPrinter::new_client_job_trap_subject(IPmaTargetBase* target,
                                                                      IPmdJobManagerInternal* manager) const {
  auto* subject = new (std::nothrow)
      CPmdKCMIClientJobTrapSubject(target, m_printer_index.c_str(), nullptr, manager, false, true);
  if (subject && get_device()) subject->set_clock(&get_device()->clock());
  return subject;
}

long CPmdKCMIPrinter::create_job_trap_subject_interface(void** out) const {
  IPmaTargetBase* target = nullptr;
  IPmdJobManagerInternal* manager = nullptr;
  long rc = create_job_trap_subject_parameters(&target, &manager);
  if (rc != 0) return rc;
  IPmdTrapSubject<IPmdJob*>* subject = new_job_trap_subject(target, manager);
  // No subject exists that could have taken the two objects, so both are given back here, each
  // through its own call: destroy for the manager, release for the target.
  if (subject == nullptr) {
    manager->destroy();
    target->release();
    return NPmdResult::NO_MEMORY;
  }
  *out = subject;
  return 0;
}

// Runs the same steps as create_job_trap_subject_interface and differs only in the kind of subject
// it makes. The cleanup in both has to stay in step with what create_job_trap_subject_parameters
// hands out.
long CPmdKCMIPrinter::create_client_job_trap_subject_interface(void** out) const {
  IPmaTargetBase* target = nullptr;
  IPmdJobManagerInternal* manager = nullptr;
  long rc = create_job_trap_subject_parameters(&target, &manager);
  if (rc != 0) return rc;
  IPmdClientJobTrapSubject* subject = new_client_job_trap_subject(target, manager);
  if (subject == nullptr) {
    manager->destroy();
    target->release();
    return NPmdResult::NO_MEMORY;
  }
  *out = subject;
  return 0;
}

// Builds the subject from a cloned target and a printer status. The status is obtained through
// create_interface, the same way an outside caller would get it. Each failing step frees what the
// earlier steps made, and OUT is written only at the end.
long CPmdKCMIPrinter::create_printer_trap_subject_interface(void** out) const {
  IPmaTargetBase* target = nullptr;
  long rc = get_device() ? get_device()->clone_target(&target) : NPmdResult::NOT_BOUND;
  if (rc != 0) return rc;
  void* made = nullptr;
  rc = create_interface(M::IID_PRINTER_STATUS_INTERNAL, &made);
  if (rc != 0) {
    target->release();
    return rc;
  }
  // This cast is valid because create_printer_status_internal_interface stores the pointer as this
  // very type before it becomes a void pointer.
  auto* status = static_cast<IPmdPrinterStatusInternal*>(made);
  auto* subject = new (std::nothrow) CPmdKCMIPrinterTrapSubject(target, status, false, true);
  if (subject == nullptr) {
    target->release();
    status->destroy();
    return NPmdResult::NO_MEMORY;
  }
  if (get_device()) subject->set_clock(&get_device()->clock());
  *out = static_cast<IPmdTrapSubject<IPmdPrinterError*>*>(subject);
  return 0;
}

// The status is the general IETF one, bound to this printer's index; nothing specific to KCMI is
// added to it here.
long CPmdKCMIPrinter::create_printer_status_internal_interface(void** out) const {
  auto* status = new (std::nothrow) CPmdIETFPrinterStatus(get_device(), m_printer_index.c_str());
  if (status == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdPrinterStatusInternal*>(status);
  return 0;
}

// The channel family lists the ten kinds in this order; -5 only when no
// kind has a channel.
long CPmdKCMIPrinter::add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  switch (family) {
    case CLASS_CHANNEL: {
      bool any = false;
      for (EClassId kind : {CLASS_CHANNEL_LPD, CLASS_CHANNEL_NETWARE, CLASS_CHANNEL_SERIAL, CLASS_CHANNEL_PARALLEL,
                            CLASS_CHANNEL_LOCALTALK, CLASS_CHANNEL_ETHERTALK, CLASS_CHANNEL_SMB,
                            CLASS_CHANNEL_PORT9100, CLASS_CHANNEL_IPP, CLASS_CHANNEL_USB}) {
        // Calls this method again with a single kind. NOT_SUPPORTED only means that the printer
        // lacks that channel, so the walk goes on. Any other error ends it at once, and the
        // channels appended so far stay in the list.
        long rc = add_channel_to_list(kind, list);
        if (rc == 0) any = true;
        else if (rc != NPmdResult::NOT_SUPPORTED) return rc;
      }
      return any ? 0 : NPmdResult::NOT_SUPPORTED;
    }
    // USB is given the list itself and so is not tied to one object, whereas each of the other
    // kinds adds at most one channel through append_channel.
    case CLASS_CHANNEL_USB: return add_usb_to_list(list);
    case CLASS_CHANNEL_LPD: return append_channel(&CPmdKCMIPrinter::create_lpd, list);
    case CLASS_CHANNEL_NETWARE: return append_channel(&CPmdKCMIPrinter::create_netware, list);
    case CLASS_CHANNEL_SERIAL: return append_channel(&CPmdKCMIPrinter::create_serial, list);
    case CLASS_CHANNEL_PARALLEL: return append_channel(&CPmdKCMIPrinter::create_parallel, list);
    case CLASS_CHANNEL_LOCALTALK: return append_channel(&CPmdKCMIPrinter::create_localtalk, list);
    case CLASS_CHANNEL_ETHERTALK: return append_channel(&CPmdKCMIPrinter::create_ethertalk, list);
    case CLASS_CHANNEL_SMB: return append_channel(&CPmdKCMIPrinter::create_smb, list);
    case CLASS_CHANNEL_PORT9100: return append_channel(&CPmdKCMIPrinter::create_port9100, list);
    case CLASS_CHANNEL_IPP: return append_channel(&CPmdKCMIPrinter::create_ipp, list);
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

// Runs one of the create methods on this printer and passes the result on. A create method must
// set its output whenever it returns 0, because the pointer goes straight to append_object, which
// may destroy it.
long CPmdKCMIPrinter::append_channel(long (CPmdKCMIPrinter::*create)(IPmdObject**) const,
                                     IPmcPtrList<IPmdObject>* list) const {
  IPmdObject* channel = nullptr;
  long rc = (this->*create)(&channel);
  return rc != 0 ? rc : append_object(list, channel);
}

long CPmdKCMIPrinter::create_lpd(IPmdObject** out) const {
  return made<CPmdChannelLPDKCMI>(out, get_device(), m_printer_index.c_str(), m_controller_index.c_str(), "");
}
long CPmdKCMIPrinter::create_netware(IPmdObject** out) const {
  return made<CPmdChannelNetWareKCMI>(out, get_device(), m_printer_index.c_str(), m_controller_index.c_str());
}
// These kinds answer NOT_SUPPORTED without asking the device, which lets the channel family pass
// over them instead of stopping.
long CPmdKCMIPrinter::create_serial(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIPrinter::create_localtalk(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIPrinter::create_port9100(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIPrinter::create_ipp(IPmdObject**) const { return NPmdResult::NOT_SUPPORTED; }
long CPmdKCMIPrinter::add_usb_to_list(IPmcPtrList<IPmdObject>*) const { return NPmdResult::NOT_SUPPORTED; }

// The parallel port and EtherTalk exist only where the device has their
// status setting.
long CPmdKCMIPrinter::create_parallel(IPmdObject** out) const {
  const auto* device = kcmi_device(this);
  bool offered = false;
  // Three outcomes are kept apart: a failed query returns its own code, a clear no becomes
  // NOT_SUPPORTED, and only a yes makes the channel. The difference matters to the channel family,
  // which skips NOT_SUPPORTED but gives up on other codes.
  long rc = device != nullptr ? device->is_supported_protocol("28000000", &offered) : NPmdResult::NOT_BOUND;
  if (rc != 0) return rc;
  if (!offered) return NPmdResult::NOT_SUPPORTED;
  return made<CPmdKCMIChannelParallel>(out, get_device(), m_printer_index.c_str(), m_controller_index.c_str());
}
long CPmdKCMIPrinter::create_ethertalk(IPmdObject** out) const {
  const auto* device = kcmi_device(this);
  bool offered = false;
  // The same three outcomes as for the parallel port, asked with the code of the EtherTalk
  // setting.
  long rc = device != nullptr ? device->is_supported_protocol("18120200", &offered) : NPmdResult::NOT_BOUND;
  if (rc != 0) return rc;
  if (!offered) return NPmdResult::NOT_SUPPORTED;
  return made<CPmdKCMIChannelEtherTalk>(out, get_device(), m_printer_index.c_str(), m_controller_index.c_str(), "");
}
long CPmdKCMIPrinter::create_smb(IPmdObject** out) const {
  return made<CPmdKCMIChannelSMB>(out, get_device(), m_printer_index.c_str(), m_controller_index.c_str(), "");
}

// The tray type arrives as a plain number and is cast as it stands, so the caller has to pass a
// value of EType.
long CPmdKCMIPrinter::create_inputtray(const char* instance, long tray_type, IPmdObject** out) const {
  return made<CPmdKCMIInputTray>(out, get_device(), instance, static_cast<NPmdInputTrayProperty::EType>(tray_type));
}

long CPmdKCMIPrinter::create_interpreter(const char* instance, IPmdObject** out) const {
  return made<CPmdKCMIInterpreter>(out, get_device(), instance);
}

// Collects the printer's interpreters first, since the RAM object is built from them. The list is
// released here on success and on failure alike, so the RAM object cannot count on this method's
// reference after its construction.
long CPmdKCMIPrinter::create_ram(IPmdObject** out) const {
  IPmcPtrList<IPmdObject>* interpreters = pmd_create_object_list();
  if (interpreters == nullptr) return NPmdResult::NO_MEMORY;
  long rc = add_interpreter_to_list(CLASS_INTERPRETER, interpreters);
  if (rc == 0) rc = create_ram(interpreters, out);
  interpreters->release();
  return rc;
}

// The constructor is given a non-const list, hence the cast; this method itself changes nothing in
// the list.
long CPmdKCMIPrinter::create_ram(const IPmcPtrList<IPmdObject>* interpreters, IPmdObject** out) const {
  return made<CPmdKCMIStorageRAM>(out, get_device(), m_controller_index.c_str(),
                                  const_cast<IPmcPtrList<IPmdObject>*>(interpreters));
}

// The ROM version is the bracketed part of the controller's description
// (the whole text when it has no bracket).
long CPmdKCMIPrinter::add_mib_for_get_romVersion(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, M::HR_DEVICE_DESCR, m_controller_index.c_str());
}
long CPmdKCMIPrinter::add_property_result_for_get_romVersion(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                             GetResults* r) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(s, M::HR_DEVICE_DESCR, m_controller_index.c_str(), &value);
  // A failed read still adds an entry, with empty text and the error code, so the property does
  // not simply drop out of the results.
  if (rc != 0) return add_text_result(r, PR::ROM_VERSION, "", 0, rc);
  // Copied with an explicit length, because the octets of a reply need not end in a zero byte.
  const std::string text(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  // For "Model (1.23)" the bracket is found at 6, OPEN becomes 7 and CLOSE 11, which gives "1.23".
  // With no opening bracket the text is taken from its start, and with no closing one after OPEN
  // it runs to the end, so "Model (1.2" gives "1.2".
  std::size_t open = text.find('(');
  open = open == std::string::npos ? 0 : open + 1;
  std::size_t close = text.find(')', open);
  if (close == std::string::npos) close = text.size();
  const std::string inside = text.substr(open, close - open);
  return add_text_result(r, PR::ROM_VERSION, inside.data(), static_cast<unsigned long>(inside.size()), 0);
}

long CPmdKCMIPrinter::add_mib_for_get_startupPage(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, kStartupPage, m_printer_index.c_str());
}
long CPmdKCMIPrinter::add_property_result_for_get_startupPage(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  long value = 0;
  long rc = reply_number(s, kStartupPage, m_printer_index.c_str(), &value);
  // Values 3 and 4 pass as on and off. A 5 becomes "property not supported", and any other number
  // is reported as an error rather than being read as off.
  if (rc == 0 && value == kNoStartupPage) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  else if (rc == 0 && value != kStartupOn && value != kStartupOff) rc = NPmdResult::NOT_BOUND;
  return add_number_result(r, PR::STARTUP_PAGE, CPropertyCommon::TYPE_BOOL, value == kStartupOn ? 1 : 0, rc);
}
// Written without the lock and without a restart, unless the device has
// no start-up page (then not supported).
long CPmdKCMIPrinter::add_mib_for_set_startupPage(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                  bool* lock) const {
  long current = 0;
  // Read at once instead of being queued, because the choice between writing and refusing has to
  // be made while the request is still being built.
  long rc = read_numbers_now(get_device(), {{kStartupPage, m_printer_index}}, &current);
  if (rc != 0) return rc;
  if (current == kNoStartupPage) return CPmdIETFPrinter::add_mib_for_set_startupPage(data, a, mode, lock);
  // Any nonzero input is sent as 3 and zero as 4. MODE and LOCK are left as the caller set them.
  return a->add_write_number(kStartupPage, m_printer_index.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER,
                             data.get_number() != 0 ? kStartupOn : kStartupOff);
}
// The result is looked up under the attribute and instance that the write used, so the two must be
// changed together.
long CPmdKCMIPrinter::add_property_result_for_set_startupPage(const IPmaDataAccess* reply, SetResults* r) const {
  return add_set_result(r, reply, PR::STARTUP_PAGE, kStartupPage, m_printer_index.c_str());
}
