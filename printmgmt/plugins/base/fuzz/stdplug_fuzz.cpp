// Feeds made-up replies (any variables, types, lengths, instances and row
// sets) to every result step of the standard-MIB device, printer, parts and
// status, to the part lists, the alert list and the panel.  Nothing may
// crash, and every entry must carry a value or a code.
//
// Input: records of [variable][instance][type][length][bytes...].  The
// objects' device has no address, so steps that run requests of their own
// get an error and nothing leaves the process.
#include "CPmdIETFDevice.h"
#include "CPmdIETFPrinter.h"
#include "CPmdIETFPrinterParts.h"
#include "CPmdIETFPrinterStatus.h"
#include "pmaToolkit.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

namespace M = NPmdIETFMib;

// The first byte of a record picks an entry here by remainder. Inserting or removing entries
// therefore changes what saved inputs mean, and entries past the 256th could not be reached.
const long kMibs[] = {
    M::PRT_GENERAL_CURRENT_LOCALIZATION, M::PRT_LOCALIZATION_CHARACTER_SET, M::SYS_NAME, M::SYS_LOCATION,
    M::SYS_CONTACT, M::IF_PHYS_ADDRESS, M::HR_SYSTEM_DATE, M::HR_DEVICE_TYPE, M::HR_DEVICE_DESCR,
    M::PRT_CONSOLE_LOCALIZATION, M::PRT_INPUT_TYPE, M::PRT_INPUT_DIM_UNIT, M::PRT_INPUT_MEDIA_DIM_FEED_DIR_CHOSEN,
    M::PRT_INPUT_MEDIA_DIM_XFEED_DIR_CHOSEN, M::PRT_INPUT_CAPACITY_UNIT, M::PRT_INPUT_MAX_CAPACITY,
    M::PRT_INPUT_CURRENT_LEVEL, M::PRT_INPUT_STATUS, M::PRT_INPUT_NAME, M::PRT_INPUT_DESCRIPTION,
    M::PRT_INPUT_MEDIA_TYPE, M::PRT_OUTPUT_TYPE, M::PRT_OUTPUT_CAPACITY_UNIT, M::PRT_OUTPUT_MAX_CAPACITY,
    M::PRT_OUTPUT_REMAINING_CAPACITY, M::PRT_OUTPUT_STATUS, M::PRT_OUTPUT_NAME, M::PRT_OUTPUT_DESCRIPTION,
    M::PRT_OUTPUT_PAGE_DELIVERY_ORIENTATION, M::PRT_OUTPUT_OFFSET_STACKING, M::PRT_MARKER_LIFE_COUNT,
    M::PRT_MARKER_PROCESS_COLORANTS, M::PRT_MARKER_SPOT_COLORANTS, M::PRT_MARKER_ADDRESSABILITY_FEED_DIR,
    M::PRT_MARKER_ADDRESSABILITY_XFEED_DIR, M::PRT_MARKER_SUPPLIES_INDEX, M::PRT_MARKER_SUPPLIES_CLASS,
    M::PRT_MARKER_SUPPLIES_TYPE, M::PRT_MARKER_SUPPLIES_DESCRIPTION, M::PRT_MARKER_SUPPLIES_SUPPLY_UNIT,
    M::PRT_MARKER_SUPPLIES_MAX_CAPACITY, M::PRT_MARKER_SUPPLIES_LEVEL, M::PRT_MEDIA_PATH_MAX_SPEED_PRINT_UNIT,
    M::PRT_MEDIA_PATH_MAX_SPEED, M::PRT_MEDIA_PATH_TYPE, M::PRT_CHANNEL_TYPE, M::PRT_CHANNEL_STATE,
    M::PRT_INTERPRETER_LANG_FAMILY, M::PRT_INTERPRETER_LANG_LEVEL, M::PRT_INTERPRETER_DESCRIPTION,
    M::PRT_CONSOLE_DISPLAY_BUFFER_TEXT, M::PRT_ALERT_SEVERITY_LEVEL, M::PRT_ALERT_TRAINING_LEVEL, M::PRT_ALERT_GROUP,
    M::PRT_ALERT_GROUP_INDEX, M::PRT_ALERT_LOCATION, M::PRT_ALERT_CODE, M::PRT_ALERT_DESCRIPTION, M::HR_STORAGE_TYPE,
    M::HR_STORAGE_ALLOCATION_UNITS, M::HR_STORAGE_SIZE, M::HR_STORAGE_USED, M::HR_DEVICE_STATUS,
    M::HR_PRINTER_STATUS, M::HR_PRINTER_DETECTED_ERROR_STATE};
// Mixes plausible row indexes with broken ones. Those starting with 3 fit the printer and the
// status, which are created for device "3" below; the empty text, "a.b" and "0." test how
// malformed indexes are parsed.
const char* const kInstances[] = {"", "3", "3.1", "3.2", "1", "3.0", "a.b", "3.1.7", "0.", "2"};
const long kTypes[] = {NPmcAsnDatum::ASNTYPE_INTEGER,   NPmcAsnDatum::ASNTYPE_OCTET_STRING,
                       NPmcAsnDatum::ASNTYPE_OBJECT_ID, NPmcAsnDatum::ASNTYPE_NULL,
                       NPmcAsnDatum::ASNTYPE_IPADDRESS, NPmcAsnDatum::ASNTYPE_COUNTER32,
                       NPmcAsnDatum::ASNTYPE_GAUGE32,   NPmcAsnDatum::ASNTYPE_TIMETICKS,
                       NPmcAsnDatum::ASNTYPE_OPAQUE,    NPmcAsnDatum::ASNTYPE_COUNTER64,
                       0 /* a variable without value */};

// Takes the array by reference so that sizeof sees its full size. A pointer would compile too but
// give a wrong count, so pass real arrays only.
template <class T>
std::size_t count_of(const T& array) {
  return sizeof array / sizeof array[0];
}

// A walk reply: one data access per column.
class Columns final : public IPmaDataAccessListList {
 public:
  // The columns are created on demand by column() and owned here; pointers handed out by get_list
  // and find_list are valid only while this object lives.
  ~Columns() {
    for (auto& c : m_columns) c.second->release();
  }
  IPmaDataAccess* column(long mib) {
    // Looking up an unknown variable inserts a null entry; because C is a reference, the new data
    // access is stored in the map itself.
    auto& c = m_columns[mib];
    if (c == nullptr) c = pma_create_data_access(nullptr);
    return c;
  }
  // Does nothing because the object lives on the stack of the fuzz entry; a callee that releases
  // it must not free it.
  void release() override {}
  long get_count() const override { return static_cast<long>(m_columns.size()); }
  long get_list(long index, const IPmaDataAccess** out) const override {
    // Counts INDEX down while walking the map, so columns come in ascending order of variable
    // number. An index past the end falls through to -2 with OUT unchanged.
    for (const auto& c : m_columns)
      if (index-- == 0) {
        *out = c.second;
        return 0;
      }
    return -2;
  }
  long find_list(long mib, const IPmaDataAccess** out) const override {
    auto it = m_columns.find(mib);
    // An absent column is reported as not bound, the case of a device that does not offer the
    // variable, and OUT stays unchanged.
    if (it == m_columns.end()) return NPmdResult::NOT_BOUND;
    *out = it->second;
    return 0;
  }

 private:
  std::map<long, IPmaDataAccess*> m_columns;
};

void add(IPmaDataAccess* access, long mib, const char* instance, long type, const std::uint8_t* bytes,
         std::size_t length) {
  // Type 0 is the marker at the end of kTypes: the variable is listed by name with no value, and
  // the record's bytes are ignored.
  if (type == 0) {
    access->add_read(mib, instance);
    return;
  }
  access->add_write(mib, instance, type, bytes, static_cast<unsigned long>(length));
}

// Every entry carries a value (with its type) or a result code.
void check(IPmcPtrList<IPmdObject::CGetPropertyResult>* results) {
  CPmdListWalker<IPmdObject::CGetPropertyResult> walk(results);
  while (const IPmdObject::CGetPropertyResult* e = walk.next()) {
    // A code other than 0 is a complete answer, so such entries need no value. For the others a
    // missing type aborts, as does a text with a length but no bytes; an empty text may have a
    // null pointer. The abort is what the fuzzer records as a crash.
    if (e->result != 0) continue;
    if (e->data.type == IPmdObject::CPropertyCommon::TYPE_NONE) std::abort();
    if (e->data.type == IPmdObject::CPropertyCommon::TYPE_TEXT && e->data.text_length() > 0 &&
        e->data.text_bytes() == nullptr)
      std::abort();
  }
}

// The using declaration makes the conversion step callable from read_all, whatever access the base
// class gives it.
class Device final : public CPmdIETFDevice {
 public:
  Device() : CPmdIETFDevice("IETF MIB Printer", "") {}
  using CPmdIETFDevice::convert_mib_to_property_for_get;
};

// Defines a subclass that inherits the constructors of its base and makes the same step public, so
// that one read_all template serves all these classes.
#define FUZZ_OBJECT(name, base)                                                 \
  class name final : public base {                                              \
   public:                                                                      \
    using base::base;                                                           \
    using base::convert_mib_to_property_for_get;                                \
  };
FUZZ_OBJECT(InputTray, CPmdIETFInputTray)
FUZZ_OBJECT(OutputTray, CPmdIETFOutputTray)
FUZZ_OBJECT(Interpreter, CPmdIETFInterpreter)
FUZZ_OBJECT(Supply, CPmdIETFSupply)
FUZZ_OBJECT(Storage, CPmdIETFStorage)
FUZZ_OBJECT(Ethernet, CPmdIETFEthernet)
#undef FUZZ_OBJECT

class Printer final : public CPmdIETFPrinter {
 public:
  using CPmdIETFPrinter::CPmdIETFPrinter;
  using CPmdIETFPrinter::convert_mib_to_property_for_get;
  using CPmdIETFPrinter::create_inputtray_list;
  using CPmdIETFPrinter::create_outputtray_list;
  using CPmdIETFPrinter::create_supply_list;
};

class Status final : public CPmdIETFPrinterStatus {
 public:
  using CPmdIETFPrinterStatus::CPmdIETFPrinterStatus;
  using CPmdIETFPrinterStatus::get_general_status_own;
  using CPmdIETFPrinterStatus::get_list_for_operationpanel_string_own;
  using CPmdIETFPrinterStatus::get_list_for_printer_error_list_own;
};

// Sorts by the priority each error reports for itself. If the error does not offer the interface,
// that code is passed on and PRIORITY is left unwritten.
class OwnPriority final : public IPmdPrioritySortStrategy {
 public:
  long get_priority(IPmdPrinterError* error, long* priority) override {
    void* fields = nullptr;
    long rc = error->query_interface(M::IID_IETF_PRINTER_ERROR, &fields);
    return rc != 0 ? rc : static_cast<IPmdIETFPrinterError*>(fields)->get_priority(priority);
  }
};

// Asks OBJECT for every property id from FIRST to LAST, both ends included, first with the made-up
// replies and then with none. Each pass fills a new result list, so check() sees the entries of
// that pass alone.
template <class Object>
void read_all(Object* object, unsigned long first, unsigned long last, const IPmaDataAccess* scalars,
              const IPmaDataAccessListList* tables) {
  IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
  for (unsigned long id = first; id <= last; ++id) ids->add_tail(&id);
  IPmcPtrList<IPmdObject::CGetPropertyResult>* results = pmd_create_get_property_result_list();
  object->convert_mib_to_property_for_get(ids, scalars, tables, results);
  check(results);
  results->release();
  // Without a reply at all.
  results = pmd_create_get_property_result_list();
  object->convert_mib_to_property_for_get(ids, nullptr, nullptr, results);
  check(results);
  results->release();
  ids->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IPmaDataAccess* scalars = pma_create_data_access(nullptr);
  Columns tables;
  // A record needs its four header bytes; one to three bytes left over at the end are ignored.
  for (std::size_t at = 0; at + 4 <= size;) {
    const long mib = kMibs[data[at] % count_of(kMibs)];
    const char* instance = kInstances[data[at + 1] % count_of(kInstances)];
    const long type = kTypes[data[at + 2] % count_of(kTypes)];
    std::size_t length = data[at + 3];
    at += 4;
    // Cuts the length to what is left, so no read passes the end of the input. With 10 bytes in
    // all, a first record claiming 200 gets the 6 after its header.
    if (length > size - at) length = size - at;
    // Every record goes into both forms of reply, the flat one and the per-column one, so a step
    // finds the variable whichever it reads.
    add(scalars, mib, instance, type, data + at, length);
    add(tables.column(mib), mib, instance, type, data + at, length);
    at += length;
  }

  // Created once and kept for all inputs, so whatever state it holds carries over from one run to
  // the next.
  static Device* device = new Device();  // no address: its own requests fail
  read_all(device, 0x100, 0x109, scalars, &tables);

  auto* printer = new Printer(device, "3");
  read_all(printer, 0x4200, 0x4207, scalars, &tables);
  IPmcPtrList<IPmdObject>* list = pmd_create_object_list();
  // All three kinds of parts are built from the same columns into one list, which is released
  // before the printer is destroyed.
  printer->create_inputtray_list(&tables, list);
  printer->create_outputtray_list(&tables, list);
  printer->create_supply_list(&tables, list);
  list->release();
  printer->destroy();

  // The input's size picks the row for the parts: 13 bytes give 13 % 10 = 3, which is "3.2".
  // Appending a byte thus changes the row too.
  const char* instance = kInstances[size % count_of(kInstances)];
  auto* input = new InputTray(device, instance);
  auto* output = new OutputTray(device, instance);
  auto* interpreter = new Interpreter(device, instance);
  auto* supply = new Supply(device, instance);
  auto* storage = new Storage(device, instance, IPmdObject::CLASS_STORAGE_HARD_DISK);
  auto* ethernet = new Ethernet(device, instance);
  read_all(input, 0x400, 0x40A, scalars, &tables);
  read_all(output, 0x500, 0x507, scalars, &tables);
  read_all(interpreter, 0xA00, 0xA02, scalars, &tables);
  read_all(supply, 0x700, 0x705, scalars, &tables);
  read_all(storage, 0xB00, 0xB01, scalars, &tables);
  read_all(ethernet, 0x4F00, 0x4F02, scalars, &tables);
  // The element type is spelled out because the pointers are of different classes and no common
  // type could be deduced.
  for (IPmdObject* p : std::initializer_list<IPmdObject*>{input, output, interpreter, supply, storage, ethernet})
    p->destroy();

  Status status(device, "3");
  long word = 0;
  status.get_general_status_own(scalars, &tables, &word);
  // Repeats the step with no replies at all, which it must survive as well.
  status.get_general_status_own(nullptr, nullptr, &word);
  OwnPriority strategy;
  // Runs once without a strategy and once with one; the casts give both entries the same type.
  for (IPmdPrioritySortStrategy* s : {static_cast<IPmdPrioritySortStrategy*>(nullptr),
                                      static_cast<IPmdPrioritySortStrategy*>(&strategy)}) {
    IPmcPtrList<IPmdPrinterError>* errors = pmd_create_printer_error_list();
    status.get_list_for_printer_error_list_own(scalars, &tables, errors, s);
    {
      // The inner block ends the walker's life before the list it walks is released.
      CPmdListWalker<IPmdPrinterError> walk(errors);
      while (IPmdPrinterError* e = walk.next()) {
        long event = 0;
        // Every error built from the replies must be able to name its event, however odd the
        // values were.
        if (e->get_event(&event) != 0) std::abort();
      }
    }
    errors->release();
  }
  IPmcPtrList<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer>* lines = nullptr;
  // The list is read and released only after a result of 0. Each line in it must have a text and a
  // line index other than 0.
  if (status.get_list_for_operationpanel_string_own(scalars, &tables, &lines) == 0) {
    {
      CPmdListWalker<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer> walk(lines);
      while (auto* line = walk.next())
        if (line->text == nullptr || line->line_index == 0) std::abort();
    }
    lines->release();
  }
  long rc = 0;
  if (IPmdPrinterError* e = status.create_error_object_internal(scalars, &rc)) e->destroy();
  // Comes last because the steps above read from it; the columns are released afterwards, when
  // TABLES goes out of scope.
  scalars->release();
  return 0;
}
