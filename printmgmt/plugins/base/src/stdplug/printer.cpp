// The standard-MIB printer: part lists, printer-level properties, the MIB
// index of the trays and the channel list.
#include "CPmdIETFPrinter.h"

#include "CPmdIETFPrinterParts.h"
#include "CPmdIETFPrinterStatus.h"
#include "access.h"
#include "pmdBase.h"

#include <cstring>
#include <new>

using namespace pmstd;
namespace P = NPmdPrinterProperty;
using CPC = IPmdObject::CPropertyCommon;

// ------------------------------------------------------------ MIB index

CPmdIETFMIBIndex::CPmdIETFMIBIndex(const char* instance) : m_instance(instance ? instance : "") {
  // The index is the number after the last dot, or the whole instance when it has no dot: "1.3"
  // gives 3, "7" gives 7 and "1.x" gives -1. The full instance text is kept beside it for
  // get_instance_id.
  const auto dot = m_instance.rfind('.');
  const std::string last = dot == std::string::npos ? m_instance : m_instance.substr(dot + 1);
  bool digits = true;
  long value = 0;
  for (char c : last) {
    // The size test runs before the next digit is taken in, so a value of at most 99999999 may
    // grow by one more digit. The largest index is thus 999999999, which still fits a 32-bit long;
    // a digit beyond that makes the instance count as not numeric.
    if (c < '0' || c > '9' || value > 99999999) {
      digits = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  // A parsed value cannot be -1, because a minus sign is not a digit, so -1 is free to mean "no
  // usable index".
  m_index = digits ? value : -1;
}

CPmdIETFMIBIndex::~CPmdIETFMIBIndex() = default;

// Writes *out on success alone; an instance whose last part was not a number answers NOT_BOUND.
long CPmdIETFMIBIndex::get_index(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (m_index == -1) return NPmdResult::NOT_BOUND;
  *out = m_index;
  return 0;
}

// The pointer is into this object's own string, so it must not be used after the object is gone.
const char* CPmdIETFMIBIndex::get_instance_id() const { return m_instance.c_str(); }

// ------------------------------------------------------------ channel information

namespace {

// One row of the channel table. The type is the one found when the list was built, while the state
// is asked for again on each is_enabled call. The device pointer is borrowed, so the device must
// outlive the channel. The destructor is private, which leaves release() as the way to end an
// object made with new.
class ChannelInfo final : public IPmdIETFChannelInfo {
 public:
  ChannelInfo(const CPmdDevice* device, long type, const char* instance)
      : m_device(device), m_type(type), m_instance(instance) {}
  void release() override { delete this; }
  long get_channel_type() const override { return m_type; }
  // The read goes to this channel's own row, named by its instance. When the read or the number
  // conversion fails, *out keeps its old value and the error is returned.
  long is_enabled(bool* out) const override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    Owned<IPmaDataAccess> reply;
    const IPmcAsnDatum* value = nullptr;
    long rc = own_get(m_device, NPmdIETFMib::PRT_CHANNEL_STATE, m_instance.c_str(), &reply, &value);
    long long state = 0;
    if (rc == 0) rc = value->get_number(&state);
    if (rc == 0) *out = state != 4;  // noDataAccepted
    return rc;
  }

 private:
  ~ChannelInfo() override = default;
  const CPmdDevice* m_device;
  long m_type;
  std::string m_instance;
};

}  // namespace

// ------------------------------------------------------------ printer

CPmdIETFPrinter::CPmdIETFPrinter(CPmdDevice* device, const char* instance)
    : CPmdPrinter(device), m_instance(instance ? instance : "") {}
CPmdIETFPrinter::~CPmdIETFPrinter() = default;

// Adds no interface ids of its own: after the null checks the base class decides. The ids this
// class handles itself are in create_interface.
long CPmdIETFPrinter::query_interface(const char* iid, const void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdPrinter::query_interface(iid, out);
}

long CPmdIETFPrinter::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdPrinter::query_interface(iid, out);
}

// Makes a new object per call, unlike query_interface: a status object or a channel list. Other
// ids go to the base class, and *out is written here only after the object exists.
long CPmdIETFPrinter::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdInterfaceId::PRINTER_STATUS) == 0) {
    // The new object is cast to IPmdPrinterStatus before it becomes a void pointer. The class also
    // implements IPmdPrinterStatusInternal, so a caller casting back from void* needs the address
    // of exactly the interface its id names.
    auto* status = new (std::nothrow) CPmdIETFPrinterStatus(get_device(), m_instance.c_str());
    if (status == nullptr) return NPmdResult::NO_MEMORY;
    *out = static_cast<IPmdPrinterStatus*>(status);
    return 0;
  }
  if (std::strcmp(iid, NPmdIETFMib::IID_CHANNEL_LIST) == 0) {
    // The list travels through a typed local because the void* must hold an
    // IPmcPtrList<IPmdIETFChannelInfo> pointer; the caller has to cast back to that type.
    IPmcPtrList<IPmdIETFChannelInfo>* list = nullptr;
    long rc = create_ietf_channel_list(&list);
    if (rc == 0) *out = list;
    return rc;
  }
  return CPmdPrinter::create_interface(iid, out);
}

// Channels are not IPmdObject parts, so they cannot join a part list. They are reached through
// create_interface with IID_CHANNEL_LIST.
long CPmdIETFPrinter::add_channel_to_list(EClassId, IPmcPtrList<IPmdObject>*) const {
  return NPmdResult::NOT_SUPPORTED;
}

// Common path of the input tray, output tray and supply lists: ADD names the columns to read, one
// table read fetches them, and CREATE turns the rows into parts appended to LIST. Parts appended
// before a failure stay in LIST, which belongs to the caller.
long CPmdIETFPrinter::build_list(long (CPmdIETFPrinter::*add)(IPmaDataAccess*) const,
                                 long (CPmdIETFPrinter::*create)(const IPmaDataAccessListList*,
                                                                 IPmcPtrList<IPmdObject>*) const,
                                 IPmcPtrList<IPmdObject>* list) const {
  long rc = 0;
  Owned<IPmaDataAccess> access = new_request(get_device(), &rc);
  if (!access) return rc;
  if ((rc = (this->*add)(access.get())) != 0) return rc;
  // An ADD step that names no column ends here with REFUSED, and the device is not asked.
  if (access->get_count() == 0) return NPmdResult::REFUSED;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_device()->get_mib_instance_list(access.get(), &raw);
  // The reply is adopted before the result is tested, so one handed over together with an error is
  // freed too.
  Owned<IPmaDataAccessListList> reply(raw);
  if (rc != 0) return rc;
  return (this->*create)(reply.get(), list);
}

long CPmdIETFPrinter::add_inputtray_to_list(EClassId, IPmcPtrList<IPmdObject>* list) const {
  return build_list(&CPmdIETFPrinter::add_mib_for_create_inputtray_list, &CPmdIETFPrinter::create_inputtray_list,
                    list);
}

long CPmdIETFPrinter::add_outputtray_to_list(EClassId, IPmcPtrList<IPmdObject>* list) const {
  return build_list(&CPmdIETFPrinter::add_mib_for_create_outputtray_list, &CPmdIETFPrinter::create_outputtray_list,
                    list);
}

long CPmdIETFPrinter::add_supply_to_list(EClassId, IPmcPtrList<IPmdObject>* list) const {
  return build_list(&CPmdIETFPrinter::add_mib_for_create_supply_list, &CPmdIETFPrinter::create_supply_list, list);
}

// The column asked for here must be the one create_inputtray_list looks up. The same pairing holds
// for the output tray and supply steps below. The null instance names no single row, since the
// rows are not known yet.
long CPmdIETFPrinter::add_mib_for_create_inputtray_list(IPmaDataAccess* access) const {
  return access->add_read(NPmdIETFMib::PRT_INPUT_TYPE, nullptr);
}

long CPmdIETFPrinter::add_mib_for_create_outputtray_list(IPmaDataAccess* access) const {
  return access->add_read(NPmdIETFMib::PRT_OUTPUT_TYPE, nullptr);
}

long CPmdIETFPrinter::add_mib_for_create_supply_list(IPmaDataAccess* access) const {
  return access->add_read(NPmdIETFMib::PRT_MARKER_SUPPLIES_CLASS, nullptr);
}

namespace {

// Appends OBJECT, destroying it when the list refuses it.
long append(IPmcPtrList<IPmdObject>* list, IPmdObject* object) {
  // Once this fails the object no longer exists, which is why the callers return straight away and
  // do not touch their pointer again.
  long rc = list->add_tail(object);
  if (rc != 0) object->destroy();
  return rc;
}

}  // namespace

// Strict about its rows: the first one with an unreadable type or without an instance ends the
// list with an error, where the output tray and supply lists pass over unreadable rows.
long CPmdIETFPrinter::create_inputtray_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const {
  const IPmaDataAccess* rows = nullptr;
  long rc = column_rows(reply, NPmdIETFMib::PRT_INPUT_TYPE, &rows);
  if (rc != 0) return rc;
  for (long i = 0; i < rows->get_count(); ++i) {
    // The type's value is not used further; reading it proves that the row holds a number.
    long type = 0;
    const char* instance = nullptr;
    if ((rc = row_number(rows, i, &type)) != 0 || (rc = rows->get_instance(i, &instance)) != 0) return rc;
    if (instance == nullptr || *instance == '\0') return NPmdResult::NOT_BOUND;
    IPmdObject* tray = nullptr;
    if ((rc = create_inputtray(instance, 0, &tray)) != 0) return rc;
    if ((rc = append(list, tray)) != 0) return rc;
  }
  return 0;
}

// Does not register the tray anywhere: until append succeeds the caller holds the only pointer to
// it.
long CPmdIETFPrinter::create_inputtray(const char* instance, long, IPmdObject** out) const {
  auto* tray = new (std::nothrow) CPmdIETFInputTray(get_device(), instance);
  if (tray == nullptr) return NPmdResult::NO_MEMORY;
  *out = tray;
  return 0;
}

// A row whose type cannot be read is passed over; its error stays the
// result unless a later row is handled.
long CPmdIETFPrinter::create_outputtray_list(const IPmaDataAccessListList* reply,
                                             IPmcPtrList<IPmdObject>* list) const {
  const IPmaDataAccess* rows = nullptr;
  long rc = column_rows(reply, NPmdIETFMib::PRT_OUTPUT_TYPE, &rows);
  if (rc != 0) return rc;
  for (long i = 0; i < rows->get_count(); ++i) {
    long type = 0;
    const char* instance = nullptr;
    // On this path the row's error stays in rc while the loop goes on, and a later row overwrites
    // it.
    if ((rc = row_number(rows, i, &type)) != 0 || (rc = rows->get_instance(i, &instance)) != 0) continue;
    auto* tray = new (std::nothrow) CPmdIETFOutputTray(get_device(), instance ? instance : "");
    if (tray == nullptr) return NPmdResult::NO_MEMORY;
    if ((rc = append(list, tray)) != 0) return rc;
  }
  // With an unreadable first row and a good second one the result is 0 and the list gains one
  // tray. In the reverse order the result is the second row's error, although the first tray is
  // already in the list.
  return rc;
}

// Works like the output tray list for unreadable rows, but failing to create or append a supply
// ends it at once.
long CPmdIETFPrinter::create_supply_list(const IPmaDataAccessListList* reply, IPmcPtrList<IPmdObject>* list) const {
  const IPmaDataAccess* rows = nullptr;
  long rc = column_rows(reply, NPmdIETFMib::PRT_MARKER_SUPPLIES_CLASS, &rows);
  if (rc != 0) return rc;
  for (long i = 0; i < rows->get_count(); ++i) {
    long value = 0;
    const char* instance = nullptr;
    if ((rc = row_number(rows, i, &value)) != 0 || (rc = rows->get_instance(i, &instance)) != 0) continue;
    // A row without an instance is skipped, since the supply could not be addressed later. By then
    // rc is 0, so such a row leaves no error behind.
    if (instance == nullptr || *instance == '\0') continue;
    IPmdObject* supply = nullptr;
    if ((rc = create_supply(instance, &supply)) != 0) return rc;
    if ((rc = append(list, supply)) != 0) return rc;
  }
  return rc;
}

long CPmdIETFPrinter::create_supply(const char* instance, IPmdObject** out) const {
  auto* supply = new (std::nothrow) CPmdIETFSupply(get_device(), instance);
  if (supply == nullptr) return NPmdResult::NO_MEMORY;
  *out = supply;
  return 0;
}

// Uses walk directly and not build_list, because a device with an empty column must answer
// NOT_SUPPORTED here. The instance alone identifies an interpreter.
long CPmdIETFPrinter::add_interpreter_to_list(EClassId, IPmcPtrList<IPmdObject>* list) const {
  Owned<IPmaDataAccessListList> reply;
  long rc = walk(get_device(), {NPmdIETFMib::PRT_INTERPRETER_LANG_FAMILY}, &reply);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = nullptr;
  if ((rc = reply->find_list(NPmdIETFMib::PRT_INTERPRETER_LANG_FAMILY, &rows)) != 0) return rc;
  if (rows->get_count() == 0) return NPmdResult::NOT_SUPPORTED;
  for (long i = 0; i < rows->get_count(); ++i) {
    long family = 0;
    row_number(rows, i, &family);
    const char* instance = nullptr;
    rows->get_instance(i, &instance);
    // The pointer starts as null, so a row for which no instance is delivered ends the list with
    // NOT_BOUND.
    if (instance == nullptr || *instance == '\0') return NPmdResult::NOT_BOUND;
    IPmdObject* interpreter = nullptr;
    if ((rc = create_interpreter(instance, &interpreter)) != 0) return rc;
    if ((rc = append(list, interpreter)) != 0) return rc;
  }
  return 0;
}

long CPmdIETFPrinter::create_interpreter(const char* instance, IPmdObject** out) const {
  auto* interpreter = new (std::nothrow) CPmdIETFInterpreter(get_device(), instance);
  if (interpreter == nullptr) return NPmdResult::NO_MEMORY;
  *out = interpreter;
  return 0;
}

long CPmdIETFPrinter::create_ram(IPmdObject** out) const { return CPmdIETFStorageRAM::create_ram(get_device(), out); }

// All storage is RAM, then fixed disks: -5 only when neither kind has one.
long CPmdIETFPrinter::add_storage_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const {
  switch (family) {
    case CLASS_STORAGE: {
      long ram = add_storage_to_list(CLASS_STORAGE_RAM, list);
      // RAM that is merely not supported must not hide the disks, so that one error is let
      // through; any other ends the call before the disks are tried.
      if (ram != 0 && ram != NPmdResult::NOT_SUPPORTED) return ram;
      long disk = add_storage_to_list(CLASS_STORAGE_HARD_DISK, list);
      // Covers success as well as real disk errors. A disk error is returned even when RAM has
      // already been added to the list.
      if (disk != NPmdResult::NOT_SUPPORTED) return disk;
      // Here there are no disks, so RAM alone decides: RAM present gives 0, RAM absent gives
      // NOT_SUPPORTED.
      return ram == NPmdResult::NOT_SUPPORTED ? NPmdResult::NOT_SUPPORTED : 0;
    }
    case CLASS_STORAGE_RAM: {
      IPmdObject* ram = nullptr;
      long rc = create_ram(&ram);
      return rc != 0 ? rc : append(list, ram);
    }
    case CLASS_STORAGE_HARD_DISK:
      return CPmdIETFStorage::add_instance_to_list(get_device(), CLASS_STORAGE_HARD_DISK, list);
    default: return NPmdResult::NOT_SUPPORTED;
  }
}

// All or nothing: *out is written after the last row, and each earlier return lets the Owned list
// go together with the channels collected so far.
long CPmdIETFPrinter::create_ietf_channel_list(IPmcPtrList<IPmdIETFChannelInfo>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The list adopts its elements and ends them through release(), which matches the private
  // destructor of ChannelInfo.
  Owned<IPmcPtrList<IPmdIETFChannelInfo>> list(
      pmc_create_ptr_list<IPmdIETFChannelInfo>(CPmcAdoptPolicy<IPmdIETFChannelInfo, PmcReleaseElement>::instance()));
  if (!list) return NPmdResult::NO_MEMORY;
  Owned<IPmaDataAccessListList> reply;
  long rc = walk(get_device(), {NPmdIETFMib::PRT_CHANNEL_TYPE}, &reply);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = nullptr;
  if ((rc = reply->find_list(NPmdIETFMib::PRT_CHANNEL_TYPE, &rows)) != 0) return rc;
  // create_interface passes this result on for IID_CHANNEL_LIST, so a device without channel rows
  // looks like a printer that does not know the interface.
  if (rows->get_count() == 0) return NPmdResult::UNKNOWN_INTERFACE;
  for (long i = 0; i < rows->get_count(); ++i) {
    long type = 0;
    const char* instance = nullptr;
    if ((rc = row_number(rows, i, &type)) != 0 || (rc = rows->get_instance(i, &instance)) != 0) return rc;
    if (instance == nullptr || *instance == '\0') return NPmdResult::NOT_BOUND;
    auto* info = new (std::nothrow) ChannelInfo(get_device(), type, instance);
    if (info == nullptr) return NPmdResult::NO_MEMORY;
    if ((rc = list->add_tail(info)) != 0) {
      // A refused element does not belong to the list, so it has to be released here or it would
      // leak.
      info->release();
      return rc;
    }
  }
  *out = list.release();
  return 0;
}

// ------------------------------------------------------------ printer properties

long CPmdIETFPrinter::add_mib_for_get_lifeCount(IPmaDataAccess*, IPmaDataAccess* tables) const {
  // Goes into the table request because the marker's instance is not known. The result step below
  // then takes the first row.
  return tables->add_read(NPmdIETFMib::PRT_MARKER_LIFE_COUNT, nullptr);
}

long CPmdIETFPrinter::add_property_result_for_get_lifeCount(const IPmaDataAccess*, const IPmaDataAccessListList* t,
                                                            GetResults* results) const {
  const IPmaDataAccess* rows = nullptr;
  // Without a reply or the column the step returns an error and adds no entry. An empty column, in
  // contrast, gets an entry that carries NOT_BOUND.
  if (t == nullptr) return NPmdResult::NOT_BOUND;
  long rc = t->find_list(NPmdIETFMib::PRT_MARKER_LIFE_COUNT, &rows);
  if (rc != 0) return rc;
  if (rows->get_count() == 0) return add_number(results, P::LIFE_COUNT, CPC::TYPE_COUNTER, NPmdResult::NOT_BOUND, 0);
  const IPmcAsnDatum* value = nullptr;
  long long count = 0;
  // Read as a 64-bit number, because a 32-bit counter above 2147483647 does not fit a long where
  // long has 32 bits.
  rc = rows->get_value(0, &value);
  if (rc == 0) rc = value->get_number(&count);
  // Passes on the low 32 bits, so 4294967295 arrives as 0xFFFFFFFF whatever the width of long. A
  // read error becomes the status of the entry and not the result of this step.
  return add_number(results, P::LIFE_COUNT, CPC::TYPE_COUNTER, rc,
                    static_cast<long>(static_cast<unsigned long>(count & 0xFFFFFFFF)));
}

long CPmdIETFPrinter::add_mib_for_get_maxResolution(IPmaDataAccess*, IPmaDataAccess* tables) const {
  // Both directions are needed: the result step takes a row of the feed column and looks up the
  // cross-feed value with the same instance.
  long rc = tables->add_read(NPmdIETFMib::PRT_MARKER_ADDRESSABILITY_FEED_DIR, nullptr);
  return rc != 0 ? rc : tables->add_read(NPmdIETFMib::PRT_MARKER_ADDRESSABILITY_XFEED_DIR, nullptr);
}

long CPmdIETFPrinter::add_property_result_for_get_maxResolution(const IPmaDataAccess*,
                                                                const IPmaDataAccessListList* t,
                                                                GetResults* results) const {
  const IPmaDataAccess* rows = nullptr;
  if (t == nullptr) return NPmdResult::NOT_BOUND;
  long rc = t->find_list(NPmdIETFMib::PRT_MARKER_ADDRESSABILITY_FEED_DIR, &rows);
  if (rc != 0) return rc;
  if (rows->get_count() == 0)
    return add_number(results, P::MAX_RESOLUTION, CPC::TYPE_UNSIGNED, NPmdResult::NOT_BOUND, 0);
  long feed = 0, cross = 0;
  const char* instance = nullptr;
  // Row 0 of the feed column picks the marker, and its instance finds that marker's cross-feed
  // value. Further markers are not looked at.
  rc = row_number(rows, 0, &feed);
  if (rc == 0) rc = rows->get_instance(0, &instance);
  if (rc == 0) rc = column_number(t, NPmdIETFMib::PRT_MARKER_ADDRESSABILITY_XFEED_DIR, instance, &cross);
  long value = 0;
  // The negative values -1 and -2 must be tested before the maximum, which would hide them: 600
  // and 1200 give 1200, 600 and -2 give -2 and not 600, and -1 with -2 gives -1.
  if (feed == -1 || cross == -1) value = -1;
  else if (feed == -2 || cross == -2) value = -2;
  else value = feed > cross ? feed : cross;
  return add_number(results, P::MAX_RESOLUTION, CPC::TYPE_UNSIGNED, rc, value);
}

long CPmdIETFPrinter::add_mib_for_get_duplexUnit(IPmaDataAccess*, IPmaDataAccess* tables) const {
  return tables->add_read(NPmdIETFMib::PRT_MEDIA_PATH_TYPE, nullptr);
}

// Any long-edge (3) or short-edge (4) duplex path; rows that cannot be read
// are passed over.
long CPmdIETFPrinter::add_property_result_for_get_duplexUnit(const IPmaDataAccess*, const IPmaDataAccessListList* t,
                                                             GetResults* results) const {
  const IPmaDataAccess* rows = nullptr;
  if (t == nullptr) return NPmdResult::NOT_BOUND;
  long rc = t->find_list(NPmdIETFMib::PRT_MEDIA_PATH_TYPE, &rows);
  if (rc != 0) return rc;
  for (long i = 0; i < rows->get_count(); ++i) {
    long type = 0;
    rc = row_number(rows, i, &type);
    // The first duplex path settles the answer with status 0, whatever errors earlier rows left in
    // rc.
    if (rc == 0 && (type == 3 || type == 4)) return add_number(results, P::DUPLEX_UNIT, CPC::TYPE_BOOL, 0, 1);
  }
  // Without a match the entry says 0 and carries the status of the last row read. For an empty
  // column that is the 0 of find_list, a plain "no duplex".
  return add_number(results, P::DUPLEX_UNIT, CPC::TYPE_BOOL, rc, 0);
}

long CPmdIETFPrinter::add_mib_for_get_colorMode(IPmaDataAccess*, IPmaDataAccess* tables) const {
  long rc = tables->add_read(NPmdIETFMib::PRT_MARKER_PROCESS_COLORANTS, nullptr);
  return rc != 0 ? rc : tables->add_read(NPmdIETFMib::PRT_MARKER_SPOT_COLORANTS, nullptr);
}

// 2 (colour) when either count of the first marker is above 1, 1 when one
// is 1, else 0; one readable count is enough.  A device without marker rows
// gets an entry of -9999 for this property alone: the other properties of
// the same read still answer.
long CPmdIETFPrinter::add_property_result_for_get_colorMode(const IPmaDataAccess*, const IPmaDataAccessListList* t,
                                                            GetResults* results) const {
  // Every gap in the marker data leaves through this helper, so the step returns what add_number
  // says and the lookup error itself is not passed on.
  const auto missing = [&] { return add_number(results, P::COLOR_MODE, CPC::TYPE_ENUM, NPmdResult::NOT_BOUND, 0); };
  const IPmaDataAccess* rows = nullptr;
  if (t == nullptr) return missing();
  if (t->find_list(NPmdIETFMib::PRT_MARKER_PROCESS_COLORANTS, &rows) != 0 || rows->get_count() == 0) return missing();
  const IPmcAsnDatum* first = nullptr;
  const char* instance = nullptr;
  // The value fetched here is not used; the call makes sure that row 0 has one. The instance is
  // needed to find the spot count of the same marker.
  if (rows->get_value(0, &first) != 0 || rows->get_instance(0, &instance) != 0) return missing();
  long process = 0, spot = 0;
  long process_rc = row_number(rows, 0, &process);
  if (process_rc != 0) process = 0;
  long spot_rc = column_number(t, NPmdIETFMib::PRT_MARKER_SPOT_COLORANTS, instance, &spot);
  if (spot_rc != 0) spot = 0;
  // An error is reported only when both counts failed, and then it is that of the process count. A
  // single failed count was set to 0 above and so cannot raise the mode.
  const long rc = process_rc != 0 && spot_rc != 0 ? process_rc : 0;
  // Process 4 with spot 0 gives 2; process 1 with spot 0 gives 1; an unreadable process count with
  // spot 2 still gives 2 and status 0.
  const long mode = process > 1 || spot > 1 ? 2 : (process == 1 || spot == 1 ? 1 : 0);
  return add_number(results, P::COLOR_MODE, CPC::TYPE_ENUM, rc, mode);
}

long CPmdIETFPrinter::add_mib_for_get_maxPrintSpeed(IPmaDataAccess*, IPmaDataAccess* tables) const {
  // Type, unit and speed are columns of one table; the result step joins them row by row through
  // the instance.
  long rc = tables->add_read(NPmdIETFMib::PRT_MEDIA_PATH_TYPE, nullptr);
  if (rc == 0) rc = tables->add_read(NPmdIETFMib::PRT_MEDIA_PATH_MAX_SPEED_PRINT_UNIT, nullptr);
  return rc != 0 ? rc : tables->add_read(NPmdIETFMib::PRT_MEDIA_PATH_MAX_SPEED, nullptr);
}

// Pages per minute of the fastest simplex path counted in impressions or
// sheets per hour; -1005 when no path qualifies.  A device without media
// path rows gets an entry of -9999 for this property alone.
long CPmdIETFPrinter::add_property_result_for_get_maxPrintSpeed(const IPmaDataAccess*,
                                                                const IPmaDataAccessListList* t,
                                                                GetResults* results) const {
  const IPmaDataAccess* rows = nullptr;
  long rc = column_rows(t, NPmdIETFMib::PRT_MEDIA_PATH_TYPE, &rows);
  if (rc != 0) return add_number(results, P::MAX_PRINT_SPEED, CPC::TYPE_UNSIGNED, NPmdResult::NOT_BOUND, 0);
  long fastest = 0;
  for (long i = 0; i < rows->get_count(); ++i) {
    long type = 0, unit = 0, speed = 0;
    const char* instance = nullptr;
    // Stricter than the duplex check: one unreadable cell in any row, even of a path that would
    // not count, turns the whole property into an entry with that error.
    if ((rc = row_number(rows, i, &type)) != 0 || (rc = rows->get_instance(i, &instance)) != 0 ||
        (rc = column_number(t, NPmdIETFMib::PRT_MEDIA_PATH_MAX_SPEED_PRINT_UNIT, instance, &unit)) != 0 ||
        (rc = column_number(t, NPmdIETFMib::PRT_MEDIA_PATH_MAX_SPEED, instance, &speed)) != 0)
      return add_number(results, P::MAX_PRINT_SPEED, CPC::TYPE_UNSIGNED, rc, 0);
    // The comparison starts from 0, so a zero or negative speed cannot become the fastest.
    if (type == 5 && (unit == 7 || unit == 8) && speed > fastest) fastest = speed;
  }
  // Hourly speed to minutes, rounded down: 2700 gives 45. Anything below 60 gives 0, which is
  // reported just like a printer without a matching path.
  const long ppm = fastest / 60;
  return add_number(results, P::MAX_PRINT_SPEED, CPC::TYPE_UNSIGNED,
                    ppm == 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : 0, ppm);
}
