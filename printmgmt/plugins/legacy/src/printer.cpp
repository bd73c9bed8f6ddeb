// The legacy printer: printer properties, channel and storage lists, and
// the interfaces it hands out.
#include "CPmdLegacyPrinter.h"

#include "CPmdLegacyChannel.h"
#include "CPmdLegacyDevice.h"
#include "CPmdLegacyJob.h"
#include "CPmdLegacyPrinterStatus.h"
#include "CPmdLegacyStorage.h"
#include "CPmdLegacySupply.h"
#include "CPmdLegacyTray.h"
#include "CPmdLegacyTrapSubject.h"
#include "NPmdMIBUtility.h"
#include "NPmdProperty.h"
#include "channel_steps.h"
#include "pmmDevShared.h"

#include <cstring>
#include <new>

using namespace pmdold;
namespace PR = NPmdPrinterProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

// Answers the legacy printer's properties and creates the objects and interfaces that belong to
// it. The list methods take a class id: a family id is split into its concrete kinds, and each
// kind is checked against the device where needed, created and appended. Trays are built from
// table walks, one object per row. Property get steps queue a variable, and their result steps
// decode octets of the reply. Startup page and jam recovery share one octet, so a set has to read
// it from the device, change its bit and write it back whole.
constexpr long kRomVersion = 12001;
constexpr long kPageControl = 12023;
constexpr long kChannelBits = 12025;
constexpr long kResolution = 12182;
constexpr long kLifeCount = 12183;
constexpr long kEquipment = 12184;

// These two masks are used both by the decoders for reading and by the set steps, so a get and a
// set of one property agree on its bit.
constexpr unsigned char kStartupPageBit = 0x01;
constexpr unsigned char kJamRecoveryBit = 0x02;

// The out pointer is written only on success. Allocation failure comes back as a code rather than
// an exception, and the caller owns the object made.
template <class T>
long make(IPmdObject** out, CPmdDevice* device) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  T* object = new (std::nothrow) T(device);
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}

// Runs ONE for each class of KINDS with the family rule: -5 answers are
// skipped, another failure ends the walk; 0 when one added an object.
template <class One>
long each_kind(std::initializer_list<IPmdObject::EClassId> kinds, One one) {
  // Tells "nothing is present" from "something was added". If the kinds answer -5, 0, -5 the walk
  // returns 0; if all of them answer -5 it returns -5 too.
  bool any = false;
  for (IPmdObject::EClassId kind : kinds) {
    long rc = one(kind);
    if (rc == NPmdResult::NOT_SUPPORTED) continue;
    // Objects appended by earlier kinds stay in the list when a later kind fails, so a failure
    // code does not mean an empty list.
    if (rc != 0) return rc;
    any = true;
  }
  return any ? 0 : NPmdResult::NOT_SUPPORTED;
}

// Compares the characters, not the pointers, so an id from another module matches too. Both
// strings must be non-null.
bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

CPmdLegacyPrinter::CPmdLegacyPrinter(CPmdDevice* device) : CPmdPrinter(device) {}
CPmdLegacyPrinter::~CPmdLegacyPrinter() = default;

long CPmdLegacyPrinter::query_interface(const char* iid, const void** out) const {
  // Null arguments are turned away here, before the base class's lookup is reached.
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdPrinter::query_interface(iid, out);
}

long CPmdLegacyPrinter::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdPrinter::query_interface(iid, out);
}

// Makes a new object for the interface id and hands it out as a void pointer. The caller must cast
// it back to exactly the interface type the id stands for, as make_subject does with its part. Ids
// that match none of these go to the base class.
long CPmdLegacyPrinter::create_interface(const char* iid, void** out) const {
  namespace I = NPmdLegacyPrinterInterfaceId;
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (same(iid, I::PRINTER_TRAP_SUBJECT)) return create_printer_trap_subject_interface(out);
  if (same(iid, I::JOB_TRAP_SUBJECT)) return create_job_trap_subject_interface(out);
  if (same(iid, I::CLIENT_JOB_TRAP_SUBJECT)) return create_client_job_trap_subject_interface(out);
  if (same(iid, I::PRINTER_STATUS)) return create_printer_status_interface(out);
  if (same(iid, I::PRINTER_STATUS_INTERNAL)) return create_printer_status_internal_interface(out);
  if (same(iid, I::JOB_MANAGER)) return create_job_manager_interface(out);
  if (same(iid, I::JOB_MANAGER_INTERNAL)) return create_job_manager_internal_interface(out);
  return CPmdPrinter::create_interface(iid, out);
}

// The trap subjects take a copy of the device's SNMP target and the part
// they make their objects with, asked of this printer.
namespace {
// Gathers what a trap subject needs, the target first and the part second, and passes both to the
// maker. On each failure path whatever was already obtained is given back, the target by release
// and the part by destroy. The maker is a plain function pointer, so the lambdas passed in cannot
// capture anything.
template <class Subject, class Part>
long make_subject(const CPmdLegacyPrinter* printer, const char* part_id, void** out,
                  Subject* (*make)(IPmaTargetBase*, Part*)) {
  IPmaTargetBase* target = nullptr;
  CPmdDevice* device = printer->get_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  long rc = device->clone_target(&target);
  if (rc != 0) return rc;
  void* part = nullptr;
  // Goes back through create_interface, so part_id must be the id whose interface is Part; the
  // cast from void pointer below relies on it and nothing checks it.
  if ((rc = printer->create_interface(part_id, &part)) != 0) {
    target->release();
    return rc;
  }
  Subject* subject = make(target, static_cast<Part*>(part));
  // The makers allocate without throwing, so null means out of memory. No subject exists then to
  // take the target and the part over, and both must be given up here.
  if (subject == nullptr) {
    target->release();
    static_cast<Part*>(part)->destroy();
    return NPmdResult::NO_MEMORY;
  }
  *out = subject;
  return 0;
}
}  // namespace

long CPmdLegacyPrinter::create_printer_trap_subject_interface(void** out) const {
  // The subject's part is the internal status interface, obtained as a new object for this subject
  // rather than shared with other callers.
  return make_subject<IPmdTrapSubject<IPmdPrinterError*>, IPmdPrinterStatusInternal>(
      this, NPmdLegacyPrinterInterfaceId::PRINTER_STATUS_INTERNAL, out,
      [](IPmaTargetBase* t, IPmdPrinterStatusInternal* s) -> IPmdTrapSubject<IPmdPrinterError*>* {
        return new (std::nothrow) CPmdLegacyPrinterTrapSubject(t, s);
      });
}
long CPmdLegacyPrinter::create_job_trap_subject_interface(void** out) const {
  // The part is an internal job manager, which this printer creates for the printer class.
  return make_subject<IPmdTrapSubject<IPmdJob*>, IPmdJobManagerInternal>(
      this, NPmdLegacyPrinterInterfaceId::JOB_MANAGER_INTERNAL, out,
      [](IPmaTargetBase* t, IPmdJobManagerInternal* m) -> IPmdTrapSubject<IPmdJob*>* {
        return new (std::nothrow) CPmdLegacyJobTrapSubject(t, m, nullptr);
      });
}
long CPmdLegacyPrinter::create_client_job_trap_subject_interface(void** out) const {
  return make_subject<IPmdClientJobTrapSubject, IPmdJobManagerInternal>(
      this, NPmdLegacyPrinterInterfaceId::JOB_MANAGER_INTERNAL, out,
      [](IPmaTargetBase* t, IPmdJobManagerInternal* m) -> IPmdClientJobTrapSubject* {
        return new (std::nothrow) CPmdLegacyClientJobTrapSubject(t, m);
      });
}
// Creates the same class as the internal variant below, but hands out the other interface. The
// cast before the store matters: the two interfaces can sit at different addresses within one
// object, and a void pointer does not remember which was meant.
long CPmdLegacyPrinter::create_printer_status_interface(void** out) const {
  auto* status = new (std::nothrow) CPmdLegacyPrinterStatus(get_device());
  if (status == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdPrinterStatus*>(status);
  return 0;
}
long CPmdLegacyPrinter::create_printer_status_internal_interface(void** out) const {
  auto* status = new (std::nothrow) CPmdLegacyPrinterStatus(get_device());
  if (status == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdPrinterStatusInternal*>(status);
  return 0;
}
long CPmdLegacyPrinter::create_job_manager_interface(void** out) const {
  // The manager is created through the internal method, so there is one place that decides how it
  // is built.
  void* internal = nullptr;
  long rc = create_job_manager_internal_interface(&internal);
  // The void pointer holds an IPmdJobManagerInternal, so it is cast back to that first and only
  // then to IPmdJobManager. Going straight to the second type would skip any address adjustment
  // between them.
  if (rc == 0) *out = static_cast<IPmdJobManager*>(static_cast<IPmdJobManagerInternal*>(internal));
  return rc;
}
long CPmdLegacyPrinter::create_job_manager_internal_interface(void** out) const {
  // The class id passed along is that of the printer, whichever of the two job manager interfaces
  // is asked for.
  auto* manager = new (std::nothrow) CPmdLegacyJobManager(get_device(), CLASS_PRINTER);
  if (manager == nullptr) return NPmdResult::NO_MEMORY;
  *out = static_cast<IPmdJobManagerInternal*>(manager);
  return 0;
}

// ------------------------------------------------------------ channels

long CPmdLegacyPrinter::create_legacy_lpd(IPmdObject** out) const { return make<CPmdLegacyChannelLPD>(out, get_device()); }
long CPmdLegacyPrinter::create_legacy_netware(IPmdObject** out) const {
  return make<CPmdLegacyChannelNetWare>(out, get_device());
}
long CPmdLegacyPrinter::create_legacy_serial(IPmdObject** out) const {
  return make<CPmdLegacyChannelSerial>(out, get_device());
}
long CPmdLegacyPrinter::create_legacy_parallel(IPmdObject** out) const {
  return make<CPmdLegacyChannelParallel>(out, get_device());
}
long CPmdLegacyPrinter::create_legacy_localtalk(IPmdObject** out) const {
  return make<CPmdLegacyChannelLocalTalk>(out, get_device());
}
long CPmdLegacyPrinter::create_legacy_ethertalk(IPmdObject** out) const {
  return make<CPmdLegacyChannelEtherTalk>(out, get_device());
}

// Asks the device whether a channel is fitted, by testing the channel's bit in the second octet of
// one variable. Each call sends its own request, so listing the whole channel family sends up to
// six.
long CPmdLegacyPrinter::is_available_channel(EClassId channel, bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  unsigned char bit = 0;
  switch (channel) {
    case CLASS_CHANNEL_LPD: bit = 0x10; break;
    case CLASS_CHANNEL_NETWARE: bit = 0x20; break;
    case CLASS_CHANNEL_SERIAL: bit = 0x02; break;
    case CLASS_CHANNEL_PARALLEL: bit = 0x01; break;
    case CLASS_CHANNEL_LOCALTALK: bit = 0x04; break;
    case CLASS_CHANNEL_ETHERTALK: bit = 0x08; break;
    // A class that is not one of the six channels is answered with false and success, without
    // asking the device.
    default: *out = false; return 0;
  }
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(get_device(), &rc);
  if (!access) return rc;
  if ((rc = add_get_entry(access.get(), kChannelBits, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = get_device()->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // The reply is given to its owner before the result code is looked at, so it is let go on the
  // failure path as well.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  std::string bits;
  // The bit lies in octet 1, so at least two octets are needed. A second octet of 0x31, for
  // example, has 0x20, 0x10 and 0x01 set: NetWare, LPD and parallel are available, the other three
  // are not.
  if (get_value(reply.get(), kChannelBits, nullptr, &bits) != 0 || bits.size() < 2) return NPmdResult::NOT_BOUND;
  *out = (static_cast<unsigned char>(bits[1]) & bit) != 0;
  return 0;
}

// Runs one of the create methods through a member pointer and appends what it made. NOT_SUPPORTED
// from the create method is passed on unchanged, which lets each_kind skip that kind.
long CPmdLegacyPrinter::append_created(long (CPmdLegacyPrinter::*create)(IPmdObject**) const,
                                       IPmcPtrList<IPmdObject>* list) const {
  IPmdObject* object = nullptr;
  long rc = (this->*create)(&object);
  if (rc != 0) return rc;
  rc = list->add_tail(object);
  // The list takes the object over only when the append succeeds; otherwise it still belongs to
  // this method and would leak.
  if (rc != 0) object->destroy();
  return rc;
}

long CPmdLegacyPrinter::add_channel_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  long (CPmdLegacyPrinter::*create)(IPmdObject**) const = nullptr;
  switch (family) {
    case CLASS_CHANNEL:
      // Calls this method again with each concrete kind, so the recursion goes one level deep. A
      // channel that is not fitted answers NOT_SUPPORTED and is skipped. A new kind needs an entry
      // here, a case below and a bit in is_available_channel.
      return each_kind({CLASS_CHANNEL_LPD, CLASS_CHANNEL_NETWARE, CLASS_CHANNEL_SERIAL, CLASS_CHANNEL_PARALLEL,
                        CLASS_CHANNEL_LOCALTALK, CLASS_CHANNEL_ETHERTALK},
                       [&](EClassId kind) { return add_channel_to_list(kind, list); });
    case CLASS_CHANNEL_LPD: create = &CPmdLegacyPrinter::create_legacy_lpd; break;
    case CLASS_CHANNEL_NETWARE: create = &CPmdLegacyPrinter::create_legacy_netware; break;
    case CLASS_CHANNEL_SERIAL: create = &CPmdLegacyPrinter::create_legacy_serial; break;
    case CLASS_CHANNEL_PARALLEL: create = &CPmdLegacyPrinter::create_legacy_parallel; break;
    case CLASS_CHANNEL_LOCALTALK: create = &CPmdLegacyPrinter::create_legacy_localtalk; break;
    case CLASS_CHANNEL_ETHERTALK: create = &CPmdLegacyPrinter::create_legacy_ethertalk; break;
    default: return NPmdResult::NOT_SUPPORTED;
  }
  bool available = false;
  long rc = is_available_channel(family, &available);
  if (rc != 0) return rc;
  // The object is made only after the device has confirmed the channel, so an absent one costs no
  // allocation.
  return available ? append_created(create, list) : NPmdResult::NOT_SUPPORTED;
}

// ------------------------------------------------------------ storage

long CPmdLegacyPrinter::create_legacy_ram(IPmdObject** out) const {
  return make<CPmdLegacyStorageRAM>(out, get_device());
}

long CPmdLegacyPrinter::create_legacy_hdd(IPmdObject** out) const {
  // has_hdd is reached through the concrete legacy device class. A device of another class, or
  // none, gives null here and is treated as having no hard disk.
  const auto* device = dynamic_cast<const CPmdLegacyDevice*>(get_device());
  if (device == nullptr) return NPmdResult::NOT_SUPPORTED;
  bool hdd = false;
  long rc = device->has_hdd(&hdd);
  if (rc != 0) return rc;
  // NOT_SUPPORTED rather than an error, so that a listing of the whole storage family still
  // succeeds with the RAM object alone.
  return hdd ? make<CPmdLegacyStorageHDD>(out, get_device()) : NPmdResult::NOT_SUPPORTED;
}

long CPmdLegacyPrinter::add_storage_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  switch (family) {
    case CLASS_STORAGE:
      // RAM comes first and is added without asking the device; the hard disk is added only if the
      // device reports one.
      return each_kind({CLASS_STORAGE_RAM, CLASS_STORAGE_HARD_DISK},
                       [&](EClassId kind) { return add_storage_to_list(kind, list); });
    case CLASS_STORAGE_RAM: return append_created(&CPmdLegacyPrinter::create_legacy_ram, list);
    case CLASS_STORAGE_HARD_DISK: return append_created(&CPmdLegacyPrinter::create_legacy_hdd, list);
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

// ------------------------------------------------------------ trays, supplies, interpreters

namespace {
constexpr long kInNumber = 10057, kInName = 10058, kOutNumber = 10064, kOutName = 10065, kOutOption = 12185;

// The text of column MIB at INSTANCE of a walk reply.
long row_text(const IPmaDataAccessListList* reply, long mib, const char* instance, std::string* out) {
  const IPmaDataAccess* column = get_column(reply, mib);
  // A column missing from the reply is a failure, kept apart from a column that is there but has
  // no such instance, which get_value reports.
  if (column == nullptr) return NPmdResult::NOT_BOUND;
  return get_value(column, mib, instance, out);
}

// Each row of column MIB: its number and instance, handed to ONE.
template <class One>
long each_row(const IPmaDataAccessListList* reply, long mib, One one) {
  const IPmaDataAccess* rows = get_column(reply, mib);
  // No rows counts as a failure, not as an empty list, so a caller never gets success without at
  // least one row handled.
  if (rows == nullptr || rows->get_count() <= 0) return NPmdResult::NOT_BOUND;
  for (long i = 0; i < rows->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    const char* instance = nullptr;
    long long number = 0;
    // Every step depends on the one before: the value must be there before its number is read, and
    // ONE runs only with both number and instance at hand. The first failure ends the walk, and
    // objects made from earlier rows stay in the list.
    long rc = rows->get_value(i, &value);
    if (rc == 0) rc = value->get_number(&number);
    if (rc == 0) rc = rows->get_instance(i, &instance);
    // A null instance becomes an empty string, so ONE can rely on a valid pointer.
    if (rc == 0) rc = one(static_cast<long>(number), instance ? instance : "");
    if (rc != 0) return rc;
  }
  return 0;
}

// Appends the object CREATE makes; one that cannot be appended is destroyed.
template <class Create>
long append_made(IPmcPtrList<IPmdObject>* list, Create create) {
  IPmdObject* object = nullptr;
  long rc = create(&object);
  if (rc != 0) return rc;
  rc = list->add_tail(object);
  if (rc != 0) object->destroy();
  return rc;
}
}  // namespace

// The name column is requested with the numbers because trays 3 and 4 cannot be told apart by
// number alone.
long CPmdLegacyPrinter::add_mib_for_create_legacy_inputtray_list(IPmaDataAccess* access) const {
  static constexpr long kColumns[] = {kInNumber, kInName, 0};
  return add_get_entries(access, kColumns);
}

// Makes one input tray per row, its type derived from the row's number. The reply must come from a
// request filled by add_mib_for_create_legacy_inputtray_list.
long CPmdLegacyPrinter::create_legacy_inputtray_list(const IPmaDataAccessListList* reply,
                                                     IPmcPtrList<IPmdObject>* list) const {
  return each_row(reply, kInNumber, [&](long number, const char* instance) -> long {
    long type;
    if (number == 1 || number == 2) {
      type = 1;
    } else if (number == 3 || number == 4) {
      // Only numbers 3 and 4 need the name, looked up at the same instance as the number. A tray 3
      // whose name contains "HCF" gets type 3; with another name it gets type 1, as trays 1 and 2
      // do.
      std::string name;
      long rc = row_text(reply, kInName, instance, &name);
      if (rc != 0) return rc;
      type = name.find("HCF") != std::string::npos ? 3 : 1;
    } else if (number == 101) {
      type = 2;
    } else {
      // An unknown number ends the whole list with a failure instead of being left out.
      return NPmdResult::NOT_BOUND;
    }
    return append_made(list, [&](IPmdObject** tray) { return create_legacy_inputtray(instance, type, tray); });
  });
}

long CPmdLegacyPrinter::create_legacy_inputtray(const char* instance, long type, IPmdObject** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = new (std::nothrow)
      CPmdLegacyInputTray(get_device(), instance, static_cast<NPmdInputTrayProperty::EType>(type));
  // Unlike make, this writes the out pointer on failure too, as null.
  return *out ? 0 : NPmdResult::NO_MEMORY;
}

long CPmdLegacyPrinter::add_inputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (family != CLASS_INPUT_TRAY) return NPmdResult::NOT_SUPPORTED;
  // Works in three steps: queue the two columns, walk them on the device, and build the trays from
  // the walk's reply.
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(get_device(), &rc);
  if (!access) return rc;
  if ((rc = add_mib_for_create_legacy_inputtray_list(access.get())) != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_device()->get_mib_instance_list(access.get(), &raw);
  // Owned at once, so the reply is let go whether the walk succeeded or not. The trays get what
  // they need from it while it is still alive.
  Owned<IPmaDataAccessListList> reply(raw);
  return rc != 0 ? rc : create_legacy_inputtray_list(reply.get(), list);
}

// Single variables and table columns go into separate requests, because the first is fetched with
// a GET and the second with a walk.
long CPmdLegacyPrinter::add_mib_for_create_legacy_outputtray_list(IPmaDataAccess* scalars,
                                                                  IPmaDataAccess* tables) const {
  static constexpr long kScalars[] = {kEquipment, kOutOption, 0};
  static constexpr long kColumns[] = {kOutNumber, kOutName, 0};
  long rc = add_get_entries(scalars, kScalars);
  return rc != 0 ? rc : add_get_entries(tables, kColumns);
}

long CPmdLegacyPrinter::create_legacy_outputtray_list(const IPmaDataAccess* scalars,
                                                      const IPmaDataAccessListList* tables,
                                                      IPmcPtrList<IPmdObject>* list) const {
  std::string equipment;
  long option = 0;
  long rc = get_value(scalars, kEquipment, nullptr, &equipment);
  // The option flag is taken from the second octet, so a shorter value is refused before it is
  // indexed.
  if (rc == 0 && equipment.size() < 2) rc = NPmdResult::NOT_BOUND;
  if (rc == 0) rc = get_integer(scalars, kOutOption, nullptr, &option);
  if (rc != 0) return rc;
  // The same octet also carries the duplex unit in bit 0x04. A value of 0x06 therefore means both
  // this option and a duplex unit.
  const bool option_flag = (static_cast<unsigned char>(equipment[1]) & 0x02) != 0;
  static constexpr long kOptionTypes[] = {0, 1, 4, 3, 5};
  // The option value picks the type of trays 101 to 110: a value of 2 gives kOptionTypes[2], which
  // is 4. Values outside 1 to 4 give type 0 and do not fail the list.
  const long option_type = option >= 1 && option <= 4 ? kOptionTypes[option] : 0;
  return each_row(tables, kOutNumber, [&](long number, const char* instance) -> long {
    long type;
    if (number == 1) {
      std::string name;
      long read = row_text(tables, kOutName, instance, &name);
      if (read != 0) return read;
      // The name is tested before the flag, so a tray 1 named as the upper side tray is type 8
      // even when the option bit is set. Otherwise the bit decides between 2 and 1.
      type = name.find("side-tray1(upper)") != std::string::npos ? 8 : option_flag ? 2 : 1;
    } else if (number == 2) {
      type = 7;
    } else if (number >= 3 && number <= 5) {
      type = 6;
    } else if (number >= 101 && number <= 110) {
      // One option value describes the device as a whole, so all rows from 101 to 110 get the same
      // type.
      type = option_type;
    } else {
      return NPmdResult::NOT_BOUND;
    }
    return append_made(list,
                       [&](IPmdObject** tray) { return create_legacy_outputtray(instance, number, type, tray); });
  });
}

// The output tray keeps the row's number as well as its instance, unlike the input tray, which is
// given the instance only.
long CPmdLegacyPrinter::create_legacy_outputtray(const char* instance, long number, long type,
                                                 IPmdObject** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = new (std::nothrow) CPmdLegacyOutputTray(get_device(), instance, static_cast<std::int32_t>(number),
                                                 static_cast<NPmdOutputTrayProperty::EType>(type));
  return *out ? 0 : NPmdResult::NO_MEMORY;
}

long CPmdLegacyPrinter::add_outputtray_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (family != CLASS_OUTPUT_TRAY) return NPmdResult::NOT_SUPPORTED;
  long rc = 0;
  Owned<IPmaDataAccess> scalars = pmdold::create_data_access(get_device(), &rc);
  if (!scalars) return rc;
  Owned<IPmaDataAccess> tables = pmdold::create_data_access(get_device(), &rc);
  if (!tables) return rc;
  // Both requests must be filled before either is sent, and a failure here sends neither.
  if ((rc = add_mib_for_create_legacy_outputtray_list(scalars.get(), tables.get())) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  long first = get_device()->get_mib_instance(scalars.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> scalar_reply(raw);
  IPmaDataAccessListList* walked = nullptr;
  // The walk is sent whatever the first request returned, and each reply is owned before the codes
  // are checked. If both failed, the first request's code is the one reported.
  long second = get_device()->get_mib_instance_list(tables.get(), &walked);
  Owned<IPmaDataAccessListList> table_reply(walked);
  if (first != 0) return first;
  if (second != 0) return second;
  return create_legacy_outputtray_list(scalar_reply.get(), table_reply.get(), list);
}

long CPmdLegacyPrinter::add_supply_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Supplies are made by a function outside this class, which gets the device and appends to the
  // list itself. The null list is caught here first.
  return family == CLASS_SUPPLY ? create_legacy_supply_list(get_device(), list) : NPmdResult::NOT_SUPPORTED;
}
long CPmdLegacyPrinter::add_interpreter_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  return family == CLASS_INTERPRETER ? create_legacy_interpreter_list(get_device(), list)
                                     : NPmdResult::NOT_SUPPORTED;
}

// ------------------------------------------------------------ properties

namespace {
// Common result step of properties decoded from octets. at_least must cover the highest index that
// form reads, because the decoders index without checking: resolution reads octet 0 and needs 1,
// duplex reads octet 1 and needs 2.
long octets_result(const IPmaDataAccess* s, long mib, unsigned long id, EDataType type, unsigned long at_least,
                   long (*form)(const std::string&), GetResults* r) {
  std::string octets;
  long rc = get_value(s, mib, nullptr, &octets);
  if (rc == 0 && octets.size() < at_least) rc = NPmdResult::NOT_BOUND;
  // The decoder runs only on a value that was read and is long enough. On failure the property
  // gets 0 together with the error code.
  return add_number_result(r, id, type, rc, rc == 0 ? form(octets) : 0);
}
// The only two answers are 600 and 400, picked by bit 0x02 of the first octet.
long resolution(const std::string& o) { return (static_cast<unsigned char>(o[0]) & 0x02) ? 600 : 400; }
long duplex(const std::string& o) { return (static_cast<unsigned char>(o[1]) & 0x04) ? 1 : 0; }
long startup_page(const std::string& o) { return (static_cast<unsigned char>(o[0]) & kStartupPageBit) ? 1 : 0; }
long jam_recovery(const std::string& o) { return (static_cast<unsigned char>(o[0]) & kJamRecoveryBit) ? 1 : 0; }

// Asks for exactly one octet, not just at least one. This matches get_qvOPSPSPageControl and the
// set steps, which write the variable back as a single octet.
long page_control_result(const IPmaDataAccess* s, unsigned long id, long (*form)(const std::string&),
                         GetResults* r) {
  std::string octets;
  long rc = get_value(s, kPageControl, nullptr, &octets);
  if (rc == 0 && octets.size() != 1) rc = NPmdResult::NOT_BOUND;
  return add_number_result(r, id, CP::TYPE_BOOL, rc, rc == 0 ? form(octets) : 0);
}
}  // namespace

long CPmdLegacyPrinter::add_mib_for_get_lifeCount(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kLifeCount, nullptr);
}
long CPmdLegacyPrinter::add_property_result_for_get_lifeCount(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  // Starts at 0, so a failed read reports a defined value beside its error.
  unsigned long count = 0;
  long rc = get_unsigned(s, kLifeCount, nullptr, &count);
  return add_number_result(r, PR::LIFE_COUNT, CP::TYPE_COUNTER, rc, static_cast<long>(count));
}

long CPmdLegacyPrinter::add_mib_for_get_maxResolution(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kResolution, nullptr);
}
long CPmdLegacyPrinter::add_property_result_for_get_maxResolution(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* r) const {
  return octets_result(s, kResolution, PR::MAX_RESOLUTION, CP::TYPE_UNSIGNED, 1, resolution, r);
}

long CPmdLegacyPrinter::add_mib_for_get_duplexUnit(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry_once(s, kEquipment, nullptr);
}
long CPmdLegacyPrinter::add_property_result_for_get_duplexUnit(const IPmaDataAccess* s,
                                                               const IPmaDataAccessListList*, GetResults* r) const {
  return octets_result(s, kEquipment, PR::DUPLEX_UNIT, CP::TYPE_BOOL, 2, duplex, r);
}

long CPmdLegacyPrinter::add_mib_for_get_romVersion(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kRomVersion, nullptr);
}
long CPmdLegacyPrinter::add_property_result_for_get_romVersion(const IPmaDataAccess* s,
                                                               const IPmaDataAccessListList*, GetResults* r) const {
  return text_result(s, kRomVersion, PR::ROM_VERSION, r);
}

// The colour mode is not asked of the device; the result is a constant 1 with success.
long CPmdLegacyPrinter::add_mib_for_get_colorMode(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdLegacyPrinter::add_property_result_for_get_colorMode(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  return add_number_result(r, PR::COLOR_MODE, CP::TYPE_ENUM, 0, 1);
}

// Fetches the page-control octet with a request of its own, right away, and not through the
// request being built. The set steps need the current value before they can compose the new one.
long CPmdLegacyPrinter::get_qvOPSPSPageControl(unsigned char* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(get_device(), &rc);
  if (!access) return rc;
  if ((rc = add_get_entry(access.get(), kPageControl, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = get_device()->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  std::string octets;
  // A read failure and a wrong length both end as NOT_BOUND, and the out octet stays untouched, so
  // callers must not go on to write it.
  if (get_value(reply.get(), kPageControl, nullptr, &octets) != 0 || octets.size() != 1) return NPmdResult::NOT_BOUND;
  *out = static_cast<unsigned char>(octets[0]);
  return 0;
}

// Changes one bit and leaves the other seven as the device has them. If the octet is 0x03 and the
// startup page is switched off, 0x03 & ~0x01 leaves 0x02 and jam recovery stays on. If the octet
// cannot be read, nothing is queued, since writing a guessed one would overwrite the other
// settings.
long CPmdLegacyPrinter::page_control_set(unsigned char bit, const CData& data, IPmaDataAccess* access,
                                         CPmdDeviceResetMode* mode, bool* lock) const {
  unsigned char octet = 0;
  long rc = get_qvOPSPSPageControl(&octet);
  if (rc != 0) return rc;
  // Any number but 0 switches the bit on.
  octet = data.get_number() != 0 ? static_cast<unsigned char>(octet | bit) : static_cast<unsigned char>(octet & ~bit);
  rc = add_set_octets(access, kPageControl, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, &octet, 1);
  // The change is taken without a reset and without the lock.
  if (rc == 0) demand(mode, lock, kNoReset, false);
  return rc;
}

// Each page-control step reads the octet from the device and queues it
// whole, so two of them in one request would send the variable twice with
// two different octets, and the device would keep only one of the bits.
// Such a request is served here instead: every other value goes through
// the printer's walk, the octet is read once, each page-control value of
// the request is applied to it in order, and it is queued once.
long CPmdLegacyPrinter::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                                        CPmdDeviceResetMode* mode, bool* lock) const {
  if (values == nullptr || access == nullptr || mode == nullptr || lock == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Gives the mask of a page-control property and 0 for any other id, so it serves both as the
  // test and as the bit to change. A third property in this octet must be added here as well.
  const auto page_bit = [](unsigned long id) -> unsigned char {
    return id == PR::STARTUP_PAGE ? kStartupPageBit : id == PR::JAM_RECOVERY ? kJamRecoveryBit : 0;
  };
  // Counts values, not distinct properties: the same property given twice also comes to 2 and
  // takes the combined path.
  long page_values = 0;
  {
    CPmdListWalker<CProperty> walk(values);
    if (walk.result() != 0) return walk.result();
    while (const CProperty* v = walk.next()) page_values += page_bit(v->id) != 0 ? 1 : 0;
  }
  // With at most one page-control value there is nothing to merge, and the property's own set step
  // does the work.
  if (page_values < 2) return CPmdPrinter::convert_property_to_mib_for_set(values, access, mode, lock);

  Owned<IPmcPtrList<CProperty>> others(pmd_create_set_property_list());
  if (!others) return NPmdResult::NO_MEMORY;
  {
    CPmdListWalker<CProperty> walk(values);
    while (const CProperty* v = walk.next()) {
      if (page_bit(v->id) != 0) continue;
      // The list holds const values while add_tail gets a pointer to a local, so a copy is made
      // for each one passed on.
      CProperty copy = *v;
      if (long rc = others->add_tail(&copy); rc != 0) return rc;
    }
  }
  // The other values are converted first. If one of them is refused, the method returns before the
  // octet is read or queued.
  long rc = CPmdPrinter::convert_property_to_mib_for_set(others.get(), access, mode, lock);
  if (rc != 0) return rc;
  unsigned char octet = 0;
  if ((rc = get_qvOPSPSPageControl(&octet)) != 0) return rc;
  CPmdListWalker<CProperty> walk(values);
  // All changes build on the same octet. Starting from 0x00, startup page 1 gives 0x01 and jam
  // recovery 1 then gives 0x03, which is sent once. When a property appears twice, the later value
  // wins.
  while (const CProperty* v = walk.next()) {
    const unsigned char bit = page_bit(v->id);
    if (bit != 0)
      octet = v->data.get_number() != 0 ? static_cast<unsigned char>(octet | bit)
                                        : static_cast<unsigned char>(octet & ~bit);
  }
  return add_set_octets(access, kPageControl, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, &octet, 1);
}

// Defines the four steps of one page-control property. form and bit must belong together, or a get
// would show a different bit from the one a set changes. The get entry goes through
// add_get_entry_once because both properties read the same variable. Both set results look up that
// variable too, so after a combined write the two properties report from the same reply entry.
#define PMD_LEGACY_PAGE_CONTROL(name, id, form, bit)                                                            \
  long CPmdLegacyPrinter::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                   \
    return add_get_entry_once(s, kPageControl, nullptr);                                                       \
  }                                                                                                            \
  long CPmdLegacyPrinter::add_property_result_for_get_##name(const IPmaDataAccess* s,                          \
                                                             const IPmaDataAccessListList*, GetResults* r)     \
      const {                                                                                                  \
    return page_control_result(s, id, form, r);                                                                \
  }                                                                                                            \
  long CPmdLegacyPrinter::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,    \
                                                 bool* l) const {                                              \
    return page_control_set(bit, d, a, m, l);                                                                  \
  }                                                                                                            \
  long CPmdLegacyPrinter::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)       \
      const {                                                                                                  \
    return add_set_result(r, reply, id, kPageControl, nullptr);                                                \
  }

// Each use pairs a property id with the decoder and the mask of its bit: 0x01 for the startup
// page, 0x02 for jam recovery.
PMD_LEGACY_PAGE_CONTROL(startupPage, PR::STARTUP_PAGE, startup_page, kStartupPageBit)
PMD_LEGACY_PAGE_CONTROL(jamRecovery, PR::JAM_RECOVERY, jam_recovery, kJamRecoveryBit)
