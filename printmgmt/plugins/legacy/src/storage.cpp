// The legacy printer's memory areas and the scanner switches.
#include "CPmdLegacyStorage.h"

#include "CPmdLegacyDevice.h"
#include "NPmdProperty.h"
#include "channel_steps.h"

using namespace pmdold;
namespace ST = NPmdStorageProperty;
namespace SC = NPmdScannerProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

// Areas are read under kArea but written under kAreaSet, both with one of the instance strings
// below. The result of a write therefore has to be looked up under kAreaSet as well.
constexpr long kCapacity = 12002, kRest = 12003, kArea = 12005, kAreaSet = 12006;
// These instance strings pick the area within kArea and kAreaSet. A read, its write and both
// result steps of one property have to pass the same string, or a size lands on another area.
constexpr const char* kPageBuffer = "1";
constexpr const char* kFontCache = "2";
constexpr const char* kPostScript = "3";
constexpr const char* kUserArea = "10";
constexpr const char* kFormLogo = "11";

// 70 KB that the device's figure for the user area includes and callers don't see: taken off on a
// read, added back on a write.
constexpr long kFixedAreaBytes = 71680;
constexpr long kAdjustmentBytes = 10240;
// Bytes, unlike the ranges below. The larger minimum applies when the device has a hard disk.
constexpr long kMinimumPageBufferWithDisk = 5724576;
constexpr long kMinimumPageBufferWithoutDisk = 4770480;

// Minimum, maximum and step in KB. Each minimum is a multiple of its step, so rounding an accepted
// size down can't take it below the minimum. The supported-property entries keep pointers to these
// ranges, so they must stay at namespace scope.
constexpr CPmdIntegerRange kFontCacheRange = {64, 2048, 64};
constexpr CPmdIntegerRange kUserAreaRange = {32, 2048, 32};
constexpr CPmdIntegerRange kFormLogoRange = {32, 2048, 32};
constexpr CPmdIntegerRange kPostScriptRange = {2048, 16384, 256};

// Gives null when the object's device is not a CPmdLegacyDevice, so every caller tests the result
// before using it.
const CPmdLegacyDevice* legacy_device(const CPmdObject* object) {
  return dynamic_cast<const CPmdLegacyDevice*>(object->get_device());
}

// Turns an area's bytes into KB after taking off FIXED. For the user area, 104448 bytes give
// (104448 - 71680) / 1024 = 32. The read's rc travels with the number instead of ending the method
// early, so a failed read still reaches add_number_result.
long area_result(const IPmaDataAccess* s, const char* instance, unsigned long id, long fixed, GetResults* r) {
  long bytes = 0;
  long rc = get_integer(s, kArea, instance, &bytes);
  return add_number_result(r, id, CP::TYPE_UNSIGNED, rc, (bytes - fixed) / 1024);
}

// An area write: within the range, rounded down to its step, in bytes with
// FIXED added; a reset under the pause.
long area_set(const CData& d, IPmaDataAccess* a, const char* instance, const CPmdIntegerRange& range, long fixed,
              CPmdDeviceResetMode* m, bool* l) {
  const long kb = d.get_number();
  // The test is on the size as requested, before rounding. It also keeps the multiplication below
  // small: the largest accepted size, 16384 KB, is 16777216 bytes.
  if (kb < range.minimum || kb > range.maximum) return NPmdResult::BAD_ARGUMENT;
  // The integer division drops the part step: a font cache of 100 KB becomes 100 / 64 * 64 = 64
  // KB, or 65536 bytes. FIXED is added after rounding, so a user area of 50 KB becomes 32768 +
  // 71680 = 104448 bytes.
  const long bytes = kb / range.step * range.step * 1024 + fixed;
  long rc = add_set_integer(a, kAreaSet, instance, NPmcAsnDatum::ASNTYPE_INTEGER, bytes);
  // The reset is asked for only once the write is in the request; a refused size or a failed add
  // leaves m and l as they were.
  if (rc == 0) demand(m, l, kReset, true);
  return rc;
}

// Adds one entry describing a KB range. The entry holds the range's address and not its numbers,
// so RANGE must outlive the list; callers pass the constants above.
long add_range_entry(IPmcPtrList<IPmdObject::CSupportedProperty>* list, unsigned long id,
                     const CPmdIntegerRange* range) {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmdObject::CSupportedProperty entry;
  entry.id = id;
  entry.type = CP::TYPE_UNSIGNED;
  entry.words[0] = 2;
  entry.words[1] = 1;
  entry.words[2] = 0;
  entry.record = range;
  return list->add_tail(&entry);
}

}  // namespace

CPmdLegacyStorageRAM::CPmdLegacyStorageRAM(CPmdDevice* device) : CPmdStorageRAM(device) {}
CPmdLegacyStorageRAM::~CPmdLegacyStorageRAM() = default;

// Generates a getter that copies out a range in KB. It uses the same constant as area_set and the
// supported-property entry, so the advertised limits and the enforced ones can't drift apart.
#define PMD_LEGACY_LIMIT(name, range)                                                     \
  long CPmdLegacyStorageRAM::get_limitation_of_##name(CPmdIntegerRange* out) const {      \
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;                                  \
    *out = range;                                                                         \
    return 0;                                                                             \
  }
PMD_LEGACY_LIMIT(fontCacheAreaSize, kFontCacheRange)
PMD_LEGACY_LIMIT(ARTUserAreaSize, kUserAreaRange)
PMD_LEGACY_LIMIT(formLogoAreaSize, kFormLogoRange)
PMD_LEGACY_LIMIT(PostScriptAreaSize, kPostScriptRange)

long CPmdLegacyStorageRAM::get_minimum_pagebuffer_size(long* out) const {
  const CPmdLegacyDevice* device = legacy_device(this);
  // A device of another class is reported as BAD_ARGUMENT here, whereas the has_ methods below
  // answer NOT_BOUND for it.
  if (out == nullptr || device == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool hdd = false;
  long rc = device->has_hdd(&hdd);
  // When the disk query fails, its rc is returned and out is not written.
  if (rc == 0) *out = hdd ? kMinimumPageBufferWithDisk : kMinimumPageBufferWithoutDisk;
  return rc;
}

// In bytes. This is the same amount that the user area's read takes off and its write adds.
long CPmdLegacyStorageRAM::get_fixed_area_size(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = kFixedAreaBytes;
  return 0;
}

// In bytes, 10 KB, while the area properties are in KB.
long CPmdLegacyStorageRAM::get_adjustment_memory_size(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = kAdjustmentBytes;
  return 0;
}

// The form logo area exists just when there is no hard disk, so the answer is the disk query
// turned round. Out is written without a null test and must point to a real variable; it is not
// written when the query fails.
long CPmdLegacyStorageRAM::has_form_logo_area(bool* out) const {
  const CPmdLegacyDevice* device = legacy_device(this);
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  bool hdd = false;
  long rc = device->has_hdd(&hdd);
  if (rc == 0) *out = !hdd;
  return rc;
}

// The device answers directly and fills out itself; without a legacy device out is not touched.
long CPmdLegacyStorageRAM::has_postscript_area(bool* out) const {
  const CPmdLegacyDevice* device = legacy_device(this);
  return device == nullptr ? NPmdResult::NOT_BOUND : device->has_postscript(out);
}

// ------------------------------------------------------------ supported properties

long CPmdLegacyStorageRAM::add_supported_property_entry_for_fontCacheAreaSize(
    IPmcPtrList<CSupportedProperty>* list) const {
  // The font cache and user area entries are added without asking the device, since these two
  // areas don't depend on its equipment.
  return add_range_entry(list, ST::FONT_CACHE_AREA_SIZE, &kFontCacheRange);
}
long CPmdLegacyStorageRAM::add_supported_property_entry_for_ARTUserAreaSize(
    IPmcPtrList<CSupportedProperty>* list) const {
  return add_range_entry(list, ST::ART_USER_AREA_SIZE, &kUserAreaRange);
}
long CPmdLegacyStorageRAM::add_supported_property_entry_for_formLogoAreaSize(
    IPmcPtrList<CSupportedProperty>* list) const {
  bool present = false;
  long rc = has_form_logo_area(&present);
  // An absent area returns rc, which is 0 here: the list simply lacks the entry and the call still
  // succeeds. Only a failed query is an error.
  if (rc != 0 || !present) return rc;
  return add_range_entry(list, ST::FORM_LOGO_AREA_SIZE, &kFormLogoRange);
}
long CPmdLegacyStorageRAM::add_supported_property_entry_for_PostScriptAreaSize(
    IPmcPtrList<CSupportedProperty>* list) const {
  bool present = false;
  long rc = has_postscript_area(&present);
  // As for the form logo, a device without PostScript leaves the list unchanged and the call
  // succeeds.
  if (rc != 0 || !present) return rc;
  return add_range_entry(list, ST::POSTSCRIPT_AREA_SIZE, &kPostScriptRange);
}

// ------------------------------------------------------------ reads

long CPmdLegacyStorageRAM::add_mib_for_get_capacity(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Capacity and rest belong to the memory as a whole, so they are read with no instance, unlike
  // the areas.
  return add_get_entry(s, kCapacity, nullptr);
}
long CPmdLegacyStorageRAM::add_property_result_for_get_capacity(const IPmaDataAccess* s,
                                                                const IPmaDataAccessListList*, GetResults* r) const {
  return number_result(s, kCapacity, nullptr, ST::CAPACITY, CP::TYPE_UNSIGNED, r, bytes_to_kb);
}

long CPmdLegacyStorageRAM::add_mib_for_get_rest(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kRest, nullptr);
}
long CPmdLegacyStorageRAM::add_property_result_for_get_rest(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                            GetResults* r) const {
  long bytes = 0;
  long rc = get_integer(s, kRest, nullptr, &bytes);
  // Rounds to the nearest KB, where area_result cuts off: 1536 bytes give 2 and 1535 give 1. A
  // failed read is passed on through rc.
  return add_number_result(r, ST::REST, CP::TYPE_UNSIGNED, rc, (bytes + 512) / 1024);
}

long CPmdLegacyStorageRAM::add_mib_for_get_pageBufferAreaSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The page buffer gets a read pair but no write pair here, so it has no range constant either;
  // get_minimum_pagebuffer_size supplies its lower limit.
  return add_get_entry_once(s, kArea, kPageBuffer);
}
long CPmdLegacyStorageRAM::add_property_result_for_get_pageBufferAreaSize(const IPmaDataAccess* s,
                                                                          const IPmaDataAccessListList*,
                                                                          GetResults* r) const {
  return area_result(s, kPageBuffer, ST::PAGE_BUFFER_AREA_SIZE, 0, r);
}

// ------------------------------------------------------------ areas

long CPmdLegacyStorageRAM::add_mib_for_get_fontCacheAreaSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kArea, kFontCache);
}
long CPmdLegacyStorageRAM::add_property_result_for_get_fontCacheAreaSize(const IPmaDataAccess* s,
                                                                         const IPmaDataAccessListList*,
                                                                         GetResults* r) const {
  return area_result(s, kFontCache, ST::FONT_CACHE_AREA_SIZE, 0, r);
}
long CPmdLegacyStorageRAM::add_mib_for_set_fontCacheAreaSize(const CData& d, IPmaDataAccess* a,
                                                             CPmdDeviceResetMode* m, bool* l) const {
  // The font cache has no hidden part, so FIXED is 0 here and in the matching read; the two must
  // stay equal.
  return area_set(d, a, kFontCache, kFontCacheRange, 0, m, l);
}
long CPmdLegacyStorageRAM::add_property_result_for_set_fontCacheAreaSize(const IPmaDataAccess* reply,
                                                                         SetResults* r) const {
  // The reply is searched under kAreaSet, the number area_set wrote, and not under kArea.
  return add_set_result(r, reply, ST::FONT_CACHE_AREA_SIZE, kAreaSet, kFontCache);
}

long CPmdLegacyStorageRAM::add_mib_for_get_ARTUserAreaSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, kArea, kUserArea);
}
long CPmdLegacyStorageRAM::add_property_result_for_get_ARTUserAreaSize(const IPmaDataAccess* s,
                                                                       const IPmaDataAccessListList*,
                                                                       GetResults* r) const {
  // The read must take off exactly what the write below adds. If only one of them passed 0,
  // reading a size and writing it back would shift it by 70 KB.
  return area_result(s, kUserArea, ST::ART_USER_AREA_SIZE, kFixedAreaBytes, r);
}
long CPmdLegacyStorageRAM::add_mib_for_set_ARTUserAreaSize(const CData& d, IPmaDataAccess* a,
                                                           CPmdDeviceResetMode* m, bool* l) const {
  // The range applies to the size without the hidden 70 KB: the largest request, 2048 KB, is sent
  // as 2097152 + 71680 = 2168832 bytes.
  return area_set(d, a, kUserArea, kUserAreaRange, kFixedAreaBytes, m, l);
}
long CPmdLegacyStorageRAM::add_property_result_for_set_ARTUserAreaSize(const IPmaDataAccess* reply,
                                                                       SetResults* r) const {
  return add_set_result(r, reply, ST::ART_USER_AREA_SIZE, kAreaSet, kUserArea);
}

// An area the device's equipment rules out is not supported: nothing is
// read and its entry says so; a write of it fails.
#define PMD_LEGACY_OPTIONAL_AREA(name, id, instance, range, present)                                            \
  long CPmdLegacyStorageRAM::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {              \
    bool there = false;                                                                                        \
    long rc = present(&there);                                                                                 \
    if (rc != 0) return rc;                                                                                    \
    return there ? add_get_entry(s, kArea, instance) : add_mib_for_get_propertyNotSupported(s, t);             \
  }                                                                                                            \
  long CPmdLegacyStorageRAM::add_property_result_for_get_##name(const IPmaDataAccess* s,                       \
                                                                const IPmaDataAccessListList*,                 \
                                                                GetResults* r) const {                         \
    bool there = false;                                                                                        \
    long rc = present(&there);                                                                                 \
    if (rc != 0) return rc;                                                                                    \
    if (!there) return add_property_result_for_get_propertyNotSupported(id, CP::TYPE_UNSIGNED, r);             \
    return area_result(s, instance, id, 0, r);                                                                 \
  }                                                                                                            \
  long CPmdLegacyStorageRAM::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a,                         \
                                                    CPmdDeviceResetMode* m, bool* l) const {                   \
    bool there = false;                                                                                        \
    long rc = present(&there);                                                                                 \
    if (rc != 0) return rc;                                                                                    \
    if (!there) return add_mib_for_set_propertyNotSupported(d, a, m, l);                                       \
    return area_set(d, a, instance, range, 0, m, l);                                                           \
  }                                                                                                            \
  long CPmdLegacyStorageRAM::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)    \
      const {                                                                                                  \
    return add_set_result(r, reply, id, kAreaSet, instance);                                                   \
  }

// Both the request step and the result step of a read ask the presence method again, so its answer
// must not change between them; otherwise a result would be sought that was never requested. A
// write asks once, before area_set checks the range. Neither area has a hidden part, so FIXED is 0
// throughout.
PMD_LEGACY_OPTIONAL_AREA(formLogoAreaSize, ST::FORM_LOGO_AREA_SIZE, kFormLogo, kFormLogoRange, has_form_logo_area)
PMD_LEGACY_OPTIONAL_AREA(PostScriptAreaSize, ST::POSTSCRIPT_AREA_SIZE, kPostScript, kPostScriptRange,
                         has_postscript_area)

// ------------------------------------------------------------ scanner

CPmdLegacyScanner::CPmdLegacyScanner(CPmdDevice* device) : CPmdScanner(device) {}
CPmdLegacyScanner::~CPmdLegacyScanner() = default;

// Each switch has two numbers, the first paired with on_when_2 and the second with flag_to_2_1.
// They are not always neighbours: 12103 goes with 12104, but 12105 with 12117. Both switches carry
// the same kReset and true that area_set hands to demand.
PMD_LEGACY_NUMBER(CPmdLegacyScanner, salutationStatus, SC::SALUTATION_STATUS, TYPE_BOOL, 12103, nullptr, on_when_2,
                  12104, flag_to_2_1, kReset, true)
PMD_LEGACY_NUMBER(CPmdLegacyScanner, ftpClientStatus, SC::FTP_CLIENT_STATUS, TYPE_BOOL, 12105, nullptr, on_when_2,
                  12117, flag_to_2_1, kReset, true)
