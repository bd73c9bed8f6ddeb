// Feeds made-up replies (any variables, types, lengths and instances, or
// none) to the result steps of the KCMI channels, trays and RAM storage,
// for reads and for writes.  Nothing may crash, and every read entry must
// carry a value or a code.
//
// Input: a first byte choosing the interpreter languages of the RAM
// storage, then records of [variable][instance][type][length][bytes...].
// The device has no address, so steps that run requests of their own get
// an error and nothing leaves the process.
#include "CPmdKCMIChannels.h"
#include "CPmdKCMIDevice.h"
#include "CPmdKCMIPrinterParts.h"
#include "pmaToolkit.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

namespace K = NPmdKCMIMib;
namespace M = NPmdIETFMib;

// Builds one reply in memory from the input bytes and runs the read and write result steps of each
// object kind on it. The entry point picks variables, instances and types from the tables by
// remainder, so any byte is a valid choice. It then hands each new object to read_and_write, which
// runs it with and without the reply, checks the read results and destroys it. The reply is shared
// by all objects and must outlive the last one, while the device stays for the whole process.
const long kMibs[] = {K::DETAIL_INTEGER,       K::DETAIL_OCTETS,          K::DETAIL_PRESENT,
                      K::DETAIL_WRITE_INTEGER, K::DETAIL_WRITE_OCTETS,    K::OPTION_VALUE,
                      K::OPTION_SWITCH,        K::CHANNEL_JCL_INDEX,      K::CHANNEL_PDL_INDEX,
                      K::CHANNEL_STATE,        M::PRT_INPUT_DESCRIPTION,  M::PRT_OUTPUT_DESCRIPTION,
                      M::HR_STORAGE_SIZE,      M::HR_STORAGE_USED,        M::HR_STORAGE_ALLOCATION_UNITS};
// Instances the steps look for (controller "10", printer "1"), and others.
const char* const kInstances[] = {
    "10.14150300", "10.14150331", "1.10.22",    "1.10.15",      "1.10.13",      "1.5",          "1.6",
    "1.7",         "1.9",         "1.12",       "10.19170000",  "10.191700001", "10.19150700",  "10.19150800",
    "10.19150300", "10.19150900", "10.19159104", "10.1915030200", "10.1915030700", "10.19150940", "10.28111600",
    "10.28000000", "10.27111300", "10.25150111", "10.25150112", "10.25170331", "10.25150101", "10.1815031300",
    "10.18150311", "1.14.17",     "1.7.17",     "1.33.24",      "1.7.24",       "1.20.10",      "1.7.10",
    "1",           "1.1",         "",           "x.y",          "10.313",       "10.322",       "10.311"};
// The last entry is no ASN.1 type: the entry point tests for 0 and adds such a variable with
// add_read, without a value.
const long kTypes[] = {NPmcAsnDatum::ASNTYPE_INTEGER,   NPmcAsnDatum::ASNTYPE_OCTET_STRING,
                       NPmcAsnDatum::ASNTYPE_OBJECT_ID, NPmcAsnDatum::ASNTYPE_NULL,
                       NPmcAsnDatum::ASNTYPE_COUNTER32, NPmcAsnDatum::ASNTYPE_GAUGE32,
                       NPmcAsnDatum::ASNTYPE_COUNTER64, 0 /* a variable without value */};

// Takes the array by reference to keep its size. A pointer would compile too but give a wrong
// count, so pass only real arrays.
template <class T>
std::size_t count_of(const T& array) {
  return sizeof array / sizeof array[0];
}

// Calls abort on a broken entry, because a silent wrong result would otherwise go unnoticed by the
// fuzzer.
void check(IPmcPtrList<IPmdObject::CGetPropertyResult>* results) {
  CPmdListWalker<IPmdObject::CGetPropertyResult> walk(results);
  while (const IPmdObject::CGetPropertyResult* e = walk.next()) {
    // An entry with an error code owes no value, so only successful ones are examined.
    if (e->result != 0) continue;
    if (e->data.type == IPmdObject::CPropertyCommon::TYPE_NONE) std::abort();
    // A null pointer is accepted for a text of length 0, but not when the length promises bytes.
    if (e->data.type == IPmdObject::CPropertyCommon::TYPE_TEXT && e->data.text_length() > 0 &&
        e->data.text_bytes() == nullptr)
      std::abort();
  }
}

class Device final : public CPmdKCMIDevice {
 public:
  Device() : CPmdKCMIDevice("1.3.6.1.4.1.253.8.62.1.99", "KCMI Fuzz") {}
};

// An interpreter that reports a language of the input without asking.
class Interpreter final : public CPmdInterpreter {
 public:
  Interpreter(CPmdDevice* device, long language, long result)
      : CPmdInterpreter(device), m_language(language), m_result(result) {}
  // Ignores the ids asked for and hands out a new list with one entry. The call itself succeeds
  // even when the language failed, since the failure is carried by the entry's own code.
  long get_property_list(IPmcPtrList<unsigned long>*, IPmcPtrList<CGetPropertyResult>** out) const override {
    *out = pmd_create_get_property_result_list();
    CGetPropertyResult r;
    r.id = NPmdInterpreterProperty::LANGUAGE;
    r.data = CPropertyCommon::CData::number(CPropertyCommon::TYPE_ENUM, m_language);
    // The language stays filled in beside an error code, so a reader has to look at the code
    // before using the value.
    r.result = m_result;
    (*out)->add_tail(&r);
    return 0;
  }

 private:
  long m_language, m_result;
};

// Inherits the constructors of the base and makes its two result steps public, so read_and_write
// can call them directly without a request being sent.
#define FUZZ_OBJECT(name, base)                    \
  class name final : public base {                 \
   public:                                         \
    using base::base;                              \
    using base::convert_mib_to_property_for_get;   \
    using base::convert_mib_to_property_for_set;   \
  };
FUZZ_OBJECT(Lpd, CPmdChannelLPDKCMI)
FUZZ_OBJECT(NetWare, CPmdChannelNetWareKCMI)
FUZZ_OBJECT(EtherTalk, CPmdKCMIChannelEtherTalk)
FUZZ_OBJECT(Ipp, CPmdKCMIChannelIPP)
FUZZ_OBJECT(LocalTalk, CPmdKCMIChannelLocalTalk)
FUZZ_OBJECT(Parallel, CPmdKCMIChannelParallel)
FUZZ_OBJECT(Serial, CPmdKCMIChannelSerial)
FUZZ_OBJECT(Smb, CPmdKCMIChannelSMB)
FUZZ_OBJECT(InputTray, CPmdKCMIInputTray)
FUZZ_OBJECT(OutputTray, CPmdKCMIOutputTray)
FUZZ_OBJECT(Storage, CPmdKCMIStorageRAM)
#undef FUZZ_OBJECT

// Reads FIRST..LAST and the extra ids from REPLY (and from no reply), then
// turns REPLY into the results of writing them.
template <class Object>
void read_and_write(Object* object, std::vector<unsigned long> ids, const IPmaDataAccess* reply) {
  IPmcPtrList<unsigned long>* list = pmd_create_property_id_list();
  IPmcPtrList<IPmdObject::CProperty>* values = pmd_create_set_property_list();
  for (unsigned long id : ids) {
    list->add_tail(&id);
    // Each id is written with the unsigned number 1, whatever type the property really has, so the
    // write step also meets values of an unexpected type.
    IPmdObject::CProperty p;
    p.id = id;
    p.data = IPmdObject::CPropertyCommon::CData::number(IPmdObject::CPropertyCommon::TYPE_UNSIGNED, 1);
    values->add_tail(&p);
  }
  // The cast gives both entries of the braced list one type; with a bare nullptr the loop would
  // not compile.
  for (const IPmaDataAccess* r : {reply, static_cast<const IPmaDataAccess*>(nullptr)}) {
    IPmcPtrList<IPmdObject::CGetPropertyResult>* results = pmd_create_get_property_result_list();
    // Its return code is ignored, as an error is a fair answer to a made-up reply. Only the
    // entries are judged.
    object->convert_mib_to_property_for_get(list, r, nullptr, results);
    check(results);
    results->release();
    IPmcPtrList<IPmdObject::CSetPropertyResult>* set = pmd_create_set_property_result_list();
    object->convert_mib_to_property_for_set(values, r, set);
    // Write results are not passed to check; here only a crash counts as a failure.
    set->release();
  }
  values->release();
  list->release();
  // The object was created for this call alone and ends here. The reply is left alone, because the
  // caller passes it to the next object.
  object->destroy();
}

// Puts the four ids from 0x900 to 0x903 in front and includes both ends of the range, so
// range(0x2C900, 0x2C900) yields five ids.
std::vector<unsigned long> range(unsigned long first, unsigned long last) {
  std::vector<unsigned long> ids{0x900, 0x901, 0x902, 0x903};
  for (unsigned long id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The language byte is read unconditionally below, so an empty input has to stop here.
  if (size == 0) return 0;
  const std::uint8_t languages = data[0];
  IPmaDataAccess* reply = pma_create_data_access(nullptr);
  // A record needs its four leading bytes; one to three bytes left over at the end are ignored.
  for (std::size_t at = 1; at + 4 <= size;) {
    const long mib = kMibs[data[at] % count_of(kMibs)];
    const char* instance = kInstances[data[at + 1] % count_of(kInstances)];
    const long type = kTypes[data[at + 2] % count_of(kTypes)];
    std::size_t length = data[at + 3];
    at += 4;
    // Clips the length to what is left. With 8 bytes of input and the first record at 1, the data
    // starts at 5, so a length byte of 200 becomes 3.
    if (length > size - at) length = size - at;
    if (type == 0) reply->add_read(mib, instance);
    else reply->add_write(mib, instance, type, data + at, static_cast<unsigned long>(length));
    // Skips the data bytes even for a variable without value, so the next record starts at the
    // same place whatever the type.
    at += length;
  }

  // Built on the first input and reused afterwards; the objects below receive this pointer, so it
  // is never deleted.
  static Device* device = new Device();  // no address: its own requests fail
  read_and_write(new Lpd(device, "1", "10", ""), range(0x10900, 0x10902), reply);
  read_and_write(new NetWare(device, "1", "10"), range(0x14900, 0x1490B), reply);
  read_and_write(new EtherTalk(device, "1", "10", ""), range(0x28900, 0x28901), reply);
  read_and_write(new EtherTalk(device, "1", "10", "3"), {0x228900}, reply);
  read_and_write(new Ipp(device, "1", "10", "12"), range(0x2C900, 0x2C900), reply);
  read_and_write(new LocalTalk(device, "1", "10"), range(0x28900, 0x28901), reply);
  read_and_write(new Parallel(device, "1", "10"), range(0x8900, 0x8904), reply);
  read_and_write(new Serial(device, "1", "10"), range(0x4900, 0x4907), reply);
  read_and_write(new Smb(device, "1", "10", ""), range(0x1C900, 0x1C905), reply);
  read_and_write(new InputTray(device, "1.1", NPmdInputTrayProperty::EType{}), {0x401}, reply);
  read_and_write(new OutputTray(device, "1.1", NPmdOutputTrayProperty::EType{}), {0x501}, reply);

  // Languages by the bits of the first byte; one interpreter may fail.
  IPmcPtrList<IPmdObject>* interpreters = pmd_create_object_list();
  // Bit i of the first byte selects code i: 0x05 gives interpreters for 6 and 1000. Bit 7 makes
  // each selected one report -5, so 0x85 gives the same two, both failing.
  const long codes[] = {6, 48, 1000, 1001, 3};
  for (std::size_t i = 0; i < count_of(codes); ++i)
    if (languages & (1u << i)) interpreters->add_tail(new Interpreter(device, codes[i], (languages & 0x80) ? -5 : 0));
  // The storage ids lie in two separate blocks, so the list is built by hand instead of with
  // range.
  std::vector<unsigned long> storage{0xB00, 0xB01};
  for (unsigned long id = 0x4B00; id <= 0x4B05; ++id) storage.push_back(id);
  read_and_write(new Storage(device, "10", interpreters), storage, reply);
  // Released only after read_and_write has destroyed the storage object that was given this list.
  interpreters->release();
  reply->release();
  return 0;
}
