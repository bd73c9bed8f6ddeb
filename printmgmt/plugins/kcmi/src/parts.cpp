// The trays and the RAM storage of a KCMI printer.
#include "CPmdKCMIPrinterParts.h"

#include "CPmdUtf8AnsiString.h"
#include "pmmDevShared.h"
#include "setting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

using namespace pmdkcmi;
namespace K = NPmdKCMIMib;
namespace M = NPmdIETFMib;
namespace ST = NPmdStorageProperty;
using ELanguage = NPmdInterpreterProperty::ELanguage;

namespace {

// The octets of MIB at INSTANCE as text of the device's character set.
long description_result(const CPmdDevice* device, const IPmaDataAccess* reply, long mib, const char* instance,
                        unsigned long id, GetResults* results) {
  // A value that cannot be read becomes an empty text entry carrying the error code, so the
  // function's own return value tells only whether the entry could be added.
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(reply, mib, instance, &value);
  if (rc != 0) return add_text_result(results, id, "", 0, rc);
  // Preset to the default because the result of get_character_set is not checked.
  long charset = static_cast<long>(M::DEFAULT_CHARACTER_SET);
  device->get_character_set(&charset);
  CPmdUtf8AnsiString text;
  text.set_string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length(), charset);
  const char* ansi = text.get_ansi_string();
  // The failure mark is recognised by its address, not by its content, so this must stay a pointer
  // comparison.
  if (ansi == CPmdUtf8AnsiString::ErrorString) return add_text_result(results, id, "", 0, NPmdResult::NOT_BOUND);
  return add_text_result(results, id, ansi, text.get_ansi_length(), 0);
}

}  // namespace

// ------------------------------------------------------------ trays

CPmdKCMIInputTray::CPmdKCMIInputTray(CPmdDevice* device, const char* instance, NPmdInputTrayProperty::EType type)
    : CPmdIETFInputTray(device, instance, type) {}
CPmdKCMIInputTray::~CPmdKCMIInputTray() = default;

// The first half of a pair: this queues the read, and add_property_result_for_get_description
// looks the value up in the reply. Both must use the same MIB object and instance, or the value is
// not found.
long CPmdKCMIInputTray::add_mib_for_get_description(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, M::PRT_INPUT_DESCRIPTION, get_instance());
}
long CPmdKCMIInputTray::add_property_result_for_get_description(const IPmaDataAccess* s,
                                                                const IPmaDataAccessListList*, GetResults* r) const {
  return description_result(get_device(), s, M::PRT_INPUT_DESCRIPTION, get_instance(),
                            NPmdInputTrayProperty::DESCRIPTION, r);
}

CPmdKCMIOutputTray::CPmdKCMIOutputTray(CPmdDevice* device, const char* instance,
                                       NPmdOutputTrayProperty::EType type)
    : CPmdIETFOutputTray(device, instance, type) {}
CPmdKCMIOutputTray::~CPmdKCMIOutputTray() = default;

long CPmdKCMIOutputTray::add_mib_for_get_description(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, M::PRT_OUTPUT_DESCRIPTION, get_instance());
}
long CPmdKCMIOutputTray::add_property_result_for_get_description(const IPmaDataAccess* s,
                                                                 const IPmaDataAccessListList*, GetResults* r) const {
  return description_result(get_device(), s, M::PRT_OUTPUT_DESCRIPTION, get_instance(),
                            NPmdOutputTrayProperty::DESCRIPTION, r);
}

// ------------------------------------------------------------ RAM storage

namespace {

// The instance of the hrStorage row that both the capacity and the rest are computed from.
constexpr const char* kStorage = "1";
// The option group that holds allocation units. An area's unit has the same item number as its
// size and differs only in the group.
constexpr const char* kUnitGroup = "7";
constexpr ELanguage kPostScript = static_cast<ELanguage>(6);
constexpr ELanguage kPclXl = static_cast<ELanguage>(48);
constexpr ELanguage kPlw = static_cast<ELanguage>(1000);
constexpr ELanguage kPlwOther = static_cast<ELanguage>(1001);

// Builds an option index of three parts: a fixed 1, the group and the item.
std::string option_at(const char* group, const char* item) { return join(join("1", group), item); }

// A size in KiB from 64-bit arithmetic; beyond the 32-bit value its
// largest value.
long kibibytes(std::int64_t kib) {
  // 5000000000 KiB becomes 4294967295. Only the upper end is limited, so a caller whose result can
  // fall below 0 has to deal with that first, as the rest computation does.
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<long>(kib > kMax ? kMax : kib);
}

}  // namespace

// Asks each interpreter for its LANGUAGE property and collects the answers in m_languages, which
// decides later which areas are offered. A null controller index becomes an empty string. When the
// interpreter list is null or the id list cannot be built, m_languages stays empty, which
// is_supported_pdl treats as not known.
CPmdKCMIStorageRAM::CPmdKCMIStorageRAM(CPmdDevice* device, const char* controller_index,
                                       IPmcPtrList<IPmdObject>* interpreters)
    : CPmdStorageRAM(device), m_controller_index(controller_index ? controller_index : "") {
  Owned<IPmcPtrList<unsigned long>> ids(pmd_create_property_id_list());
  unsigned long language = NPmdInterpreterProperty::LANGUAGE;
  if (!ids || ids->add_tail(&language) != 0 || interpreters == nullptr) return;
  CPmdListWalker<IPmdObject> walk(interpreters);
  while (IPmdObject* interpreter = walk.next()) {
    IPmcPtrList<CGetPropertyResult>* raw = nullptr;
    // A failed query ends the walk, but the languages found so far are kept.
    if (interpreter->get_property_list(ids.get(), &raw) != 0) break;
    Owned<IPmcPtrList<CGetPropertyResult>> results(raw);
    CPmdListWalker<CGetPropertyResult> entries(results.get());
    const CGetPropertyResult* first = entries.next();
    // One property was asked for, so only the first entry matters. An entry with an error is
    // passed over and the walk goes on to the next interpreter.
    if (first != nullptr && first->result == 0) m_languages.push_back(static_cast<ELanguage>(first->data.get_number()));
  }
}
CPmdKCMIStorageRAM::~CPmdKCMIStorageRAM() = default;

// Throws on an empty list instead of answering false, so that "languages not known" is not
// mistaken for "language not supported". Callers must be ready for the throw; area_condition is
// the place that turns it into a code.
bool CPmdKCMIStorageRAM::is_supported_pdl(ELanguage language) const {
  if (m_languages.empty()) throw NPmdResult::NOT_BOUND;
  return std::find(m_languages.begin(), m_languages.end(), language) != m_languages.end();
}

// Reads the font cache switch from the device once and keeps the answer. The lock is held during
// the read, so a second caller waits and then uses the stored value. A failed read throws before
// known is set, so the next call tries again.
bool CPmdKCMIStorageRAM::enables_font_cache() const {
  std::lock_guard<CPmcCriticalSection> g(m_font_cache_lock);
  if (!m_font_cache.known) {
    long on = 0;
    // The same group and item as the font cache area's size, but in the switch column instead of
    // the value column.
    long rc = read_numbers_now(get_device(), {{K::OPTION_SWITCH, option_at("20", "10")}}, &on);
    if (rc != 0) throw rc;
    // Only the value 1 means on; any other number counts as off.
    m_font_cache.enabled = on == 1;
    m_font_cache.known = true;
  }
  return m_font_cache.enabled;
}

// Decides whether the area ID is offered, and turns an error code thrown as a long by the helpers
// into the return value. A value thrown with another type would pass through this catch. On an
// error *on is not written, so callers set it beforehand.
long CPmdKCMIStorageRAM::area_condition(unsigned long id, bool* on) const {
  try {
    switch (id) {
      // The language test comes first, so the device is not asked for the switch when the language
      // is absent.
      case ST::FONT_CACHE_AREA_SIZE: *on = is_supported_pdl(kPclXl) && enables_font_cache(); break;
      case ST::ART_USER_AREA_SIZE:
      case ST::FORM_LOGO_AREA_SIZE: *on = is_supported_pdl(kPclXl); break;
      case ST::POSTSCRIPT_AREA_SIZE: *on = is_supported_pdl(kPostScript); break;
      // Either of the two language numbers is enough.
      case ST::PLW_AREA_SIZE: *on = is_supported_pdl(kPlw) || is_supported_pdl(kPlwOther); break;
      default: *on = true; break;
    }
    return 0;
  } catch (long code) {
    return code;
  }
}

// Reads the unit from the device at once instead of queueing it, because a write must know the
// unit before its value can be computed.
long CPmdKCMIStorageRAM::get_current_allocationUnit(const char* item, long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return read_numbers_now(get_device(), {{K::OPTION_VALUE, option_at(kUnitGroup, item)}}, out);
}

// Queues two reads, the size in its own group and the unit in kUnitGroup under the same item;
// add_property_result_for_get_areaSize needs both.
long CPmdKCMIStorageRAM::add_mib_for_get_areaSize(IPmaDataAccess* access, const char* group, const char* item) const {
  long rc = add_read_once(access, K::OPTION_VALUE, option_at(group, item).c_str());
  return rc != 0 ? rc : add_read_once(access, K::OPTION_VALUE, option_at(kUnitGroup, item).c_str());
}

long CPmdKCMIStorageRAM::add_property_result_for_get_areaSize(const IPmaDataAccess* reply, GetResults* results,
                                                              const char* group, const char* item,
                                                              unsigned long id) const {
  long size = 0, unit = 0;
  long rc = reply_number(reply, K::OPTION_VALUE, option_at(group, item).c_str(), &size);
  if (rc == 0) rc = reply_number(reply, K::OPTION_VALUE, option_at(kUnitGroup, item).c_str(), &unit);
  // Multiplied in 64 bits before dividing: 512 units of 4096 octets are 2097152 octets, or 2048
  // KiB. Dividing first would turn a unit of 512 into 0. After a failed read the product is still
  // formed, but rc marks the entry as failed.
  const std::int64_t kib = static_cast<std::int64_t>(unit) * size / 1024;
  return add_number_result(results, id, CPropertyCommon::TYPE_UNSIGNED, kibibytes(kib), rc);
}

// Converts the size from KiB to the device's allocation units and queues it as a setting write.
// The checks come before raise(), so a value that is turned down leaves the reset mode and the
// lock flag as they were.
long CPmdKCMIStorageRAM::add_mib_for_set_areaSize(const CData& data, IPmaDataAccess* access,
                                                  CPmdDeviceResetMode* mode, bool* lock, const char* item,
                                                  const char* write_code) const {
  long unit = 0;
  long rc = get_current_allocationUnit(item, &unit);
  if (rc != 0) return rc;
  // A unit of 0 would make the next line divide by zero.
  if (unit == 0) return NPmdResult::NOT_BOUND;
  // The reverse of the read: 2048 KiB at a unit of 4096 gives 512. The division drops the
  // remainder, so 100 KiB at a unit of 65536 gives 1 unit, which reads back as 64 KiB.
  const std::int64_t units = static_cast<std::int64_t>(data.get_number()) * 1024 / unit;
  // The number of units has to fit a signed 32-bit integer; a size that does not is refused, not
  // cut off.
  if (units < std::numeric_limits<std::int32_t>::min() || units > std::numeric_limits<std::int32_t>::max())
    return NPmdResult::BAD_ARGUMENT;
  // Asks for a restart by the device and for the lock. In the write path that pair leads to the
  // validate and activate requests of the restart kind.
  raise(mode, lock, NPmdDeviceResetMode::RESET_BY_DEVICE, true);
  return queue_setting_write(access, m_controller_index, write_code, static_cast<long>(units));
}

// Finds the outcome by the same controller index and write code that add_mib_for_set_areaSize
// queued, so the two must be given the same code.
long CPmdKCMIStorageRAM::add_property_result_for_set_areaSize(const IPmaDataAccess* reply, SetResults* results,
                                                              const char* write_code, unsigned long id) const {
  return add_setting_write_result(results, reply, id, m_controller_index, write_code);
}

// The entries of the offered areas are not listed: the list answers -5.
#define KCMI_NO_ENTRY(name)                                                                                      \
  long CPmdKCMIStorageRAM::add_supported_property_entry_for_##name(IPmcPtrList<CSupportedProperty>*) const {     \
    return NPmdResult::NOT_SUPPORTED;                                                                            \
  }
// The argument is pasted onto the method name, so its spelling and case must match the declaration
// in the class.
KCMI_NO_ENTRY(fontCacheAreaSize)
KCMI_NO_ENTRY(ARTUserAreaSize)
KCMI_NO_ENTRY(formLogoAreaSize)
KCMI_NO_ENTRY(PostScriptAreaSize)
KCMI_NO_ENTRY(PLWAreaSize)
#undef KCMI_NO_ENTRY

long CPmdKCMIStorageRAM::add_mib_for_get_capacity(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = add_read_once(s, M::HR_STORAGE_ALLOCATION_UNITS, kStorage);
  return rc != 0 ? rc : add_read_once(s, M::HR_STORAGE_SIZE, kStorage);
}
long CPmdKCMIStorageRAM::add_property_result_for_get_capacity(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  long units = 0, size = 0;
  long rc = reply_number(s, M::HR_STORAGE_ALLOCATION_UNITS, kStorage, &units);
  if (rc == 0) rc = reply_number(s, M::HR_STORAGE_SIZE, kStorage, &size);
  // 2147483647 units of 4096 octets come to 8589934588 KiB, which no longer fits 32 bits and is
  // reported as 4294967295.
  return add_number_result(r, ST::CAPACITY, CPropertyCommon::TYPE_UNSIGNED,
                           kibibytes(static_cast<std::int64_t>(units) * size / 1024), rc);
}

// The rest needs the unit as well as the size and the used count, since both counts are in
// allocation units.
long CPmdKCMIStorageRAM::add_mib_for_get_rest(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = add_read_once(s, M::HR_STORAGE_SIZE, kStorage);
  if (rc == 0) rc = add_read_once(s, M::HR_STORAGE_USED, kStorage);
  return rc != 0 ? rc : add_read_once(s, M::HR_STORAGE_ALLOCATION_UNITS, kStorage);
}
// Free units in KiB, in floating point; below 0 it is 0.
long CPmdKCMIStorageRAM::add_property_result_for_get_rest(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                          GetResults* r) const {
  long size = 0, used = 0, units = 0;
  long rc = reply_number(s, M::HR_STORAGE_SIZE, kStorage, &size);
  if (rc == 0) rc = reply_number(s, M::HR_STORAGE_USED, kStorage, &used);
  if (rc == 0) rc = reply_number(s, M::HR_STORAGE_ALLOCATION_UNITS, kStorage, &units);
  // A size of 1000 with 250 used and a unit of 4096 gives 750 * 4096 / 1024 = 3000 KiB. More used
  // than the size makes this negative, and the next line turns that into 0.
  const double kib = std::trunc((static_cast<double>(size) - static_cast<double>(used)) * units / 1024.0);
  // Converting a double beyond the 64-bit range to an integer is undefined, so values from 9.0e18
  // on, just under that range's end, skip the conversion. kibibytes then brings them down to its
  // 32-bit limit.
  const long rest = kib <= 0 ? 0 : kibibytes(kib >= 9.0e18 ? std::numeric_limits<std::int64_t>::max()
                                                            : static_cast<std::int64_t>(kib));
  return add_number_result(r, ST::REST, CPropertyCommon::TYPE_UNSIGNED, rest, rc);
}

// Not subject to area_condition: the size is queued whatever languages the printer has. The group
// and item here must equal those in the result step below.
long CPmdKCMIStorageRAM::add_mib_for_get_pageBufferAreaSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_mib_for_get_areaSize(s, "14", "17");
}
long CPmdKCMIStorageRAM::add_property_result_for_get_pageBufferAreaSize(const IPmaDataAccess* s,
                                                                        const IPmaDataAccessListList*,
                                                                        GetResults* r) const {
  return add_property_result_for_get_areaSize(s, r, "14", "17", ST::PAGE_BUFFER_AREA_SIZE);
}

// An offered area reads and writes its size; one that is not answers
// -1005.  A condition that cannot be known is the entry's result on a read
// (the other properties of the read still come) and the error of a write.
#define KCMI_AREA_STEPS(name, id, group, item, code)                                                             \
  long CPmdKCMIStorageRAM::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                   \
    bool on = false;                                                                                             \
    if (area_condition(id, &on) != 0 || !on) return 0;                                                           \
    return add_mib_for_get_areaSize(s, group, item);                                                             \
  }                                                                                                              \
  long CPmdKCMIStorageRAM::add_property_result_for_get_##name(const IPmaDataAccess* s,                           \
                                                              const IPmaDataAccessListList*, GetResults* r)      \
      const {                                                                                                    \
    bool on = false;                                                                                             \
    long rc = area_condition(id, &on);                                                                           \
    if (rc == 0 && !on) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;                                                 \
    if (rc != 0) return add_number_result(r, id, CPropertyCommon::TYPE_UNSIGNED, 0, rc);                         \
    return add_property_result_for_get_areaSize(s, r, group, item, id);                                          \
  }                                                                                                              \
  long CPmdKCMIStorageRAM::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode, \
                                                  bool* lock) const {                                            \
    bool on = false;                                                                                             \
    long rc = area_condition(id, &on);                                                                           \
    if (rc != 0) return rc;                                                                                      \
    if (!on) return NPmdResult::PROPERTY_NOT_SUPPORTED;                                                          \
    return add_mib_for_set_areaSize(data, a, mode, lock, item, code);                                            \
  }                                                                                                              \
  long CPmdKCMIStorageRAM::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const { \
    bool on = false;                                                                                             \
    long rc = area_condition(id, &on);                                                                           \
    if (rc != 0) return rc;                                                                                      \
    if (!on) return NPmdResult::PROPERTY_NOT_SUPPORTED;                                                          \
    return add_property_result_for_set_areaSize(reply, r, code, id);                                             \
  }

// Each line defines the four steps of one area. Here the size is read from group 20, item 10, its
// unit from group 7, item 10, and writes go to code 310. The condition is worked out anew in each
// step: the queueing step of a read adds nothing and reports no error when the area is not offered
// or not known, and the result step then turns the same condition into the entry's code. A new
// area needs a case in area_condition too, otherwise the default offers it on every printer.
KCMI_AREA_STEPS(fontCacheAreaSize, ST::FONT_CACHE_AREA_SIZE, "20", "10", "310")
KCMI_AREA_STEPS(ARTUserAreaSize, ST::ART_USER_AREA_SIZE, "23", "20", "320")
KCMI_AREA_STEPS(formLogoAreaSize, ST::FORM_LOGO_AREA_SIZE, "21", "21", "321")
KCMI_AREA_STEPS(PostScriptAreaSize, ST::POSTSCRIPT_AREA_SIZE, "33", "11", "311")
KCMI_AREA_STEPS(PLWAreaSize, ST::PLW_AREA_SIZE, "33", "24", "324")
#undef KCMI_AREA_STEPS
