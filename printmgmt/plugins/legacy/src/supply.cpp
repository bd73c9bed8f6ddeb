// The legacy printer's supplies, interpreters and hard disk.
#include "CPmdLegacySupply.h"

#include "CPmdDevice.h"
#include "NPmdProperty.h"
#include "channel_steps.h"

#include <new>

using namespace pmdold;
namespace SU = NPmdSupplyProperty;
namespace IP = NPmdInterpreterProperty;
namespace ST = NPmdStorageProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

// The status word is read per table row, with the supply's index as instance; the numbers below
// are read with no instance.
constexpr long kStatusWord = 10055;
constexpr long kDiskCapacity = 12012, kDiskRest = 12013;
constexpr long kLanguages = 12147;
constexpr long kEquipment = 12184;
// Tested in the second byte of the kEquipment value.
constexpr unsigned char kStapleBit = 0x40;
// The two negative values are markers and not amounts, so they can't collide with a real level,
// which is 0 or more.
constexpr long kConsumed = 3, kUnknownAmount = -2, kSomeLeft = -3;

// Maps bits in the second byte of the kLanguages value to language numbers. The table's order, not
// the size of the numbers, decides the order of the interpreters in the list.
constexpr struct {
  unsigned char bit;
  std::int32_t language;
} kLanguageBits[] = {{0x01, 36}, {0x02, 9}, {0x04, 4}, {0x08, 48}, {0x10, 6}, {0x20, 41}, {0x40, 3}};

// Counts from the lowest bit. N must be 0 to 31, as shifting a 32-bit word further is undefined.
bool bit(std::uint32_t word, int n) { return (word >> n) & 1u; }

// Takes over the object in every case: the list holds it on success, and it is destroyed here if
// the list refuses it. The null test lets callers pass the result of a nothrow new directly,
// turning a failed allocation into NO_MEMORY.
long append(IPmcPtrList<IPmdObject>* list, IPmdObject* object) {
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  long rc = list->add_tail(object);
  if (rc != 0) object->destroy();
  return rc;
}

}  // namespace

// ------------------------------------------------------------ supplies

CPmdLegacySupply::CPmdLegacySupply(CPmdDevice* device, const char* index)
    : CPmdSupply(device), m_index(index ? index : "") {}
CPmdLegacySupply::~CPmdLegacySupply() = default;

// The out pointer is not written, so a caller must look at the return code before using it.
long CPmdLegacySupply::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// The EP and staple cartridges of a device are created with the same index, so both levels come
// from this one word and both may ask for it in the same request.
long CPmdLegacySupply::add_mib_for_get_status_word(IPmaDataAccess* access) const {
  return add_get_entry_once(access, kStatusWord, m_index.c_str());
}

// Out is written only on success; a missing or short value leaves the caller's variable as it was.
long CPmdLegacySupply::get_status_word(const IPmaDataAccess* reply, std::uint32_t* out) const {
  std::string bytes;
  long rc = get_value(reply, kStatusWord, m_index.c_str(), &bytes);
  // Four bytes are needed to fill the word. A longer value is accepted and the bytes after the
  // fourth are ignored.
  if (rc == 0 && bytes.size() < 4) rc = NPmdResult::NOT_BOUND;
  if (rc != 0) return rc;
  *out = 0;
  // The first byte ends up highest: 01 00 08 00 becomes 0x01000800, with bits 24 and 11 set. The
  // cast to unsigned char matters where char is signed, since a byte such as 0x80 would otherwise
  // spread ones over the bytes already collected.
  for (int i = 0; i < 4; ++i) *out = (*out << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
  return 0;
}

// The fixed properties of a supply kind, and its level from the status word.
#define PMD_LEGACY_SUPPLY(cls, klass, kind, text, unit, max, level)                                             \
  cls::cls(CPmdDevice* device, const char* index) : CPmdLegacySupply(device, index) {}                       \
  cls::~cls() = default;                                                                                      \
  long cls::add_mib_for_get_class(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }                       \
  long cls::add_property_result_for_get_class(const IPmaDataAccess*, const IPmaDataAccessListList*,           \
                                              GetResults* r) const {                                          \
    return add_number_result(r, SU::CLASS, CP::TYPE_ENUM, 0, klass);                                          \
  }                                                                                                           \
  long cls::add_mib_for_get_type(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }                        \
  long cls::add_property_result_for_get_type(const IPmaDataAccess*, const IPmaDataAccessListList*,            \
                                             GetResults* r) const {                                           \
    return add_number_result(r, SU::TYPE, CP::TYPE_ENUM, 0, kind);                                            \
  }                                                                                                           \
  long cls::add_mib_for_get_description(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }                 \
  long cls::add_property_result_for_get_description(const IPmaDataAccess*, const IPmaDataAccessListList*,     \
                                                    GetResults* r) const {                                    \
    return add_text_result(r, SU::DESCRIPTION, 0, text);                                                      \
  }                                                                                                           \
  long cls::add_mib_for_get_supplyUnit(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }                  \
  long cls::add_property_result_for_get_supplyUnit(const IPmaDataAccess*, const IPmaDataAccessListList*,      \
                                                   GetResults* r) const {                                     \
    return add_number_result(r, SU::SUPPLY_UNIT, CP::TYPE_ENUM, 0, unit);                                     \
  }                                                                                                           \
  long cls::add_mib_for_get_maxCapacity(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }                 \
  long cls::add_property_result_for_get_maxCapacity(const IPmaDataAccess*, const IPmaDataAccessListList*,     \
                                                    GetResults* r) const {                                    \
    return add_number_result(r, SU::MAX_CAPACITY, CP::TYPE_UNSIGNED, 0, max);                                 \
  }                                                                                                           \
  long cls::add_mib_for_get_currentLevel(IPmaDataAccess* s, IPmaDataAccess*) const {                          \
    return add_mib_for_get_status_word(s);                                                                    \
  }                                                                                                           \
  long cls::add_property_result_for_get_currentLevel(const IPmaDataAccess* s, const IPmaDataAccessListList*,  \
                                                     GetResults* r) const {                                   \
    std::uint32_t w = 0;                                                                                      \
    long rc = get_status_word(s, &w);                                                                         \
    return add_number_result(r, SU::CURRENT_LEVEL, CP::TYPE_UNSIGNED, rc, level(w));                          \
  }

namespace {
// Bit 16 is tested first and wins: 0x00018000 has bits 16 and 15 set and gives kUnknownAmount, not
// 0. Bit 11 or 15 alone means empty, and with none of the three the answer is kSomeLeft.
long marking_level(std::uint32_t w) { return bit(w, 16) ? kUnknownAmount : (bit(w, 11) || bit(w, 15)) ? 0 : kSomeLeft; }
// Here empty wins over unknown, the reverse of marking_level: 0x03000000 gives 0, 0x01000000 gives
// kUnknownAmount. The result is a state and never a count of staples, although the cartridge
// reports a maximum capacity.
long staple_level(std::uint32_t w) { return bit(w, 25) ? 0 : bit(w, 24) ? kUnknownAmount : kSomeLeft; }
}  // namespace

// The arguments are class, type, description, unit, maximum and level function. All but the level
// are constants: their request steps add nothing and their result steps report rc 0. If the status
// word can't be read, the level function still runs on 0 and gives kSomeLeft, but the failed rc
// goes along with it.
PMD_LEGACY_SUPPLY(CPmdLegacyEPCartridge, kConsumed, 1, "EP Cartridge", 7, kUnknownAmount, marking_level)
PMD_LEGACY_SUPPLY(CPmdLegacyStapleCartridge, kConsumed, 32, "Staple Cartridge", 18, 5000, staple_level)

long create_legacy_supply_list(CPmdDevice* device, IPmcPtrList<IPmdObject>* list) {
  // Fills the list from two queries, a plain get for the equipment and a table walk for the status
  // word. The walk is needed to learn the row index that the supplies later use. Everything
  // fetched is held in Owned, so each early return releases it.
  if (device == nullptr || list == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = 0;
  Owned<IPmaDataAccess> scalars = pmdold::create_data_access(device, &rc);
  if (!scalars) return rc;
  Owned<IPmaDataAccess> table = pmdold::create_data_access(device, &rc);
  if (!table) return rc;
  if ((rc = add_get_entry(scalars.get(), kEquipment, nullptr)) != 0) return rc;
  // No instance is given because the index is not known yet; the walk below returns the rows
  // found.
  if ((rc = add_get_entry(table.get(), kStatusWord, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = device->get_mib_instance(scalars.get(), &raw, NPmaAccess::REQUEST_GET);
  // The reply is wrapped before rc is tested, so whatever the call handed back is released on the
  // error path too.
  Owned<IPmaDataAccess> scalar_reply(raw);
  if (rc != 0) return rc;
  IPmaDataAccessListList* walked = nullptr;
  rc = device->get_mib_instance_list(table.get(), &walked);
  Owned<IPmaDataAccessListList> table_reply(walked);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = get_column(table_reply.get(), kStatusWord);
  // Exactly one row is accepted. All supplies share its index, and with none or several there
  // would be no single row to tie them to.
  if (rows == nullptr || rows->get_count() != 1) return NPmdResult::NOT_BOUND;
  const char* at = nullptr;
  if ((rc = rows->get_instance(0, &at)) != 0) return rc;
  // Copied into a string, with a null instance turned into an empty index, because a std::string
  // can't be built from null.
  const std::string index = at ? at : "";
  std::string equipment;
  // Read before the first append, so a failure up to this point leaves the caller's list
  // unchanged.
  if ((rc = get_value(scalar_reply.get(), kEquipment, nullptr, &equipment)) != 0) return rc;
  // Added whatever the equipment bits say. If adding the staple cartridge then fails, this one
  // stays in the list although an error is returned.
  if ((rc = append(list, new (std::nothrow) CPmdLegacyEPCartridge(device, index.c_str()))) != 0) return rc;
  // The size test must come first, as it guards the access to the second byte. A value that is too
  // short counts as having no stapler and is not an error. A second byte of 0x40 or 0x60 adds the
  // cartridge, 0x20 does not.
  if (equipment.size() >= 2 && (static_cast<unsigned char>(equipment[1]) & kStapleBit))
    return append(list, new (std::nothrow) CPmdLegacyStapleCartridge(device, index.c_str()));
  return 0;
}

// ------------------------------------------------------------ interpreters

CPmdLegacyInterpreter::CPmdLegacyInterpreter(CPmdDevice* device, std::int32_t language)
    : CPmdInterpreter(device), m_language(language) {}
CPmdLegacyInterpreter::~CPmdLegacyInterpreter() = default;

long CPmdLegacyInterpreter::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// The language was fixed when the object was created, so nothing is requested and the result step
// reports m_language with rc 0.
long CPmdLegacyInterpreter::add_mib_for_get_language(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdLegacyInterpreter::add_property_result_for_get_language(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                                 GetResults* r) const {
  return add_number_result(r, IP::LANGUAGE, CP::TYPE_ENUM, 0, m_language);
}
long CPmdLegacyInterpreter::add_mib_for_get_languageLevel(IPmaDataAccess* s, IPmaDataAccess* t) const {
  // Language level and description use the not-supported helper in the request step and its
  // counterpart in the result step. The two have to change together, or a result would be sought
  // without a request.
  return add_mib_for_get_propertyNotSupported(s, t);
}
long CPmdLegacyInterpreter::add_property_result_for_get_languageLevel(const IPmaDataAccess*,
                                                                      const IPmaDataAccessListList*,
                                                                      GetResults* r) const {
  return add_property_result_for_get_propertyNotSupported(IP::LANGUAGE_LEVEL, CP::TYPE_TEXT, r);
}
long CPmdLegacyInterpreter::add_mib_for_get_description(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return add_mib_for_get_propertyNotSupported(s, t);
}
long CPmdLegacyInterpreter::add_property_result_for_get_description(const IPmaDataAccess*,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* r) const {
  return add_property_result_for_get_propertyNotSupported(IP::DESCRIPTION, CP::TYPE_TEXT, r);
}

long create_legacy_interpreter_list(CPmdDevice* device, IPmcPtrList<IPmdObject>* list) {
  // Interpreters come from a single value read with no instance, so one get is enough and no table
  // is walked as for the supplies.
  if (device == nullptr || list == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(device, &rc);
  if (!access) return rc;
  if ((rc = add_get_entry(access.get(), kLanguages, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  std::string bits;
  if ((rc = get_value(reply.get(), kLanguages, nullptr, &bits)) != 0) return rc;
  // Stricter than the equipment check for supplies: without a second byte the languages can't be
  // told, so the call fails instead of returning an empty list.
  if (bits.size() < 2) return NPmdResult::NOT_BOUND;
  for (const auto& l : kLanguageBits) {
    // One interpreter is made per set bit, in table order: 0x41 gives languages 36 and 3. Bit 0x80
    // has no table entry and is ignored, and a zero byte leaves the list as it was and returns 0.
    if (!(static_cast<unsigned char>(bits[1]) & l.bit)) continue;
    // A failure stops the loop, but the interpreters added before it stay in the list.
    if ((rc = append(list, new (std::nothrow) CPmdLegacyInterpreter(device, l.language))) != 0) return rc;
  }
  return 0;
}

// ------------------------------------------------------------ hard disk

CPmdLegacyStorageHDD::CPmdLegacyStorageHDD(CPmdDevice* device) : CPmdStorage(device) {}
CPmdLegacyStorageHDD::~CPmdLegacyStorageHDD() = default;

long CPmdLegacyStorageHDD::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdLegacyStorageHDD::add_mib_for_get_capacity(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Disk capacity and rest are whole-disk values read with no instance, under numbers of their own
  // and not those of the RAM.
  return add_get_entry(s, kDiskCapacity, nullptr);
}
long CPmdLegacyStorageHDD::add_property_result_for_get_capacity(const IPmaDataAccess* s,
                                                                const IPmaDataAccessListList*, GetResults* r) const {
  return number_result(s, kDiskCapacity, nullptr, ST::CAPACITY, CP::TYPE_UNSIGNED, r, bytes_to_kb);
}
long CPmdLegacyStorageHDD::add_mib_for_get_rest(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kDiskRest, nullptr);
}
long CPmdLegacyStorageHDD::add_property_result_for_get_rest(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                            GetResults* r) const {
  // Converts with bytes_to_kb, just as the capacity does, while the RAM's rest does its own
  // rounding to the nearest KB.
  return number_result(s, kDiskRest, nullptr, ST::REST, CP::TYPE_UNSIGNED, r, bytes_to_kb);
}
