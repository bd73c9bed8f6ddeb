// Step helpers of the legacy channels (not installed): reading a number or
// a text through a conversion into a result entry, and queueing a converted
// number or a text with its reset level and lock wish.
#pragma once

#include "access.h"

namespace pmdold {

using Level = NPmdDeviceResetMode::EResetMode;
inline constexpr Level kNoReset = NPmdDeviceResetMode::RESET_NONE;
inline constexpr Level kReset = NPmdDeviceResetMode::RESET_BY_PLUGIN;

// A conversion of one value: 0 and *OUT, or the result code.
using Convert = long (*)(long in, long* out);

// The outcome of the read or of the conversion goes into the result entry as its code; what the
// function returns is the outcome of adding that entry. A caller therefore sees a device error in
// the entry, not in the return value.
inline long number_result(const IPmaDataAccess* reply, long mib, const char* instance, unsigned long id,
                          EDataType type, GetResults* results, Convert convert) {
  // Both start at 0, so a read that fails hands a defined number on to the entry.
  long raw = 0, value = 0;
  long rc = get_integer(reply, mib, instance, &raw);
  // The conversion runs only on a number that was really read, so a read error is not replaced by
  // the conversion's own code.
  if (rc == 0) rc = convert(raw, &value);
  return add_number_result(results, id, type, rc, value);
}

// Unlike the reading side, a failure here is returned directly, and no result entry is made at
// this stage.
inline long number_set(const CData& data, IPmaDataAccess* access, long mib, const char* instance, Convert convert,
                       Level level, bool wish, CPmdDeviceResetMode* mode, bool* lock) {
  long value = 0;
  // Converting comes first so that a refused value queues nothing and leaves the reset level and
  // lock wish as they were.
  long rc = convert(data.get_number(), &value);
  if (rc != 0) return rc;
  rc = add_set_integer(access, mib, instance, NPmcAsnDatum::ASNTYPE_INTEGER, value);
  // The reset level and lock wish are put forward only once the write is queued; otherwise a
  // failed step could ask for a restart with nothing written.
  if (rc == 0) demand(mode, lock, level, wish);
  return rc;
}

// The text is passed on byte for byte with no character set conversion, and a failed read is
// recorded in the entry just as in number_result.
inline long text_result(const IPmaDataAccess* reply, long mib, unsigned long id, GetResults* results) {
  std::string text;
  long rc = get_value(reply, mib, nullptr, &text);
  return add_text_result(results, id, rc, text);
}

// The type is tested before the text is touched, because a number in DATA has no text bytes to
// queue. The length travels with the bytes, so the write does not depend on a terminating zero.
inline long text_set(const CData& data, IPmaDataAccess* access, long mib, Level level, bool wish,
                     CPmdDeviceResetMode* mode, bool* lock) {
  if (data.type != IPmdObject::CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  long rc = add_set_octets(access, mib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, data.text_bytes(),
                           data.text_length());
  if (rc == 0) demand(mode, lock, level, wish);
  return rc;
}

// Adds a GET of MIB at INSTANCE unless ACCESS holds one already.
inline long add_get_entry_once(IPmaDataAccess* access, long mib, const char* instance) {
  // A null instance is compared as an empty one, here and for the entries already held, so the two
  // spellings count as the same entry.
  const std::string wanted = instance ? instance : "";
  for (long i = 0; i < access->get_count(); ++i) {
    long id = 0;
    const char* at = nullptr;
    // Both the object and the instance must match: the same MIB at another instance is a separate
    // entry and does not stop the GET. An entry whose id or instance cannot be read counts as no
    // match.
    if (access->get_mib_id(i, &id) == 0 && id == mib && access->get_instance(i, &at) == 0 && wanted == (at ? at : ""))
      return 0;
  }
  return add_get_entry(access, mib, instance);
}

// Conversions shared by several channels.
inline long as_read(long in, long* out) {
  *out = in;
  // Serves reading and writing alike where the device's number is already the property's number.
  return 0;
}
// A flag that is on only when the device reads 2; written 2 on, 1 off.
inline long on_when_2(long in, long* out) {
  *out = in == 2 ? 1 : 0;
  // A device answer of 1, 0 or 3 gives 0, so an unexpected number reads as off.
  return 0;
}
// The writing partner of on_when_2: 1 is sent as 2 and reads back as 1, 0 is sent as 1 and reads
// back as 0. Other non-zero flags are sent as 2 too.
inline long flag_to_2_1(long in, long* out) {
  *out = in != 0 ? 2 : 1;
  return 0;
}
// The division drops the remainder: 1536 bytes read as 1, and 1023 bytes read as 0.
inline long bytes_to_kb(long in, long* out) {
  *out = in / 1024;
  return 0;
}
// Undoes bytes_to_kb only for whole multiples: 4 becomes 4096 and reads back as 4, while a device
// value of 1536 read as 1 would be written back as 1024.
inline long kb_to_bytes(long in, long* out) {
  *out = in * 1024;
  return 0;
}

}  // namespace pmdold

// The four steps of a number property: get MIB at INSTANCE, read through
// READ, write SET_MIB through WRITE with LEVEL and WISH.
#define PMD_LEGACY_NUMBER(cls, name, id, type, mib, instance, read, set_mib, write, level, wish)                \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                               \
    return add_get_entry(s, mib, instance);                                                                    \
  }                                                                                                            \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,         \
                                               GetResults* r) const {                                          \
    return number_result(s, mib, instance, id, IPmdObject::CPropertyCommon::type, r, read);                   \
  }                                                                                                            \
  long cls::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l) const { \
    return number_set(d, a, set_mib, instance, write, level, wish, m, l);                                     \
  }                                                                                                            \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {             \
    return add_set_result(r, reply, id, set_mib, instance);                                                   \
  }

// The text counterpart of PMD_LEGACY_NUMBER: the instance is always null and no conversion is
// taken. NAME is pasted into four member names, which CLS must declare. The write and the lookup
// of its answer both use SET_MIB, which may differ from the MIB that is read, so these two must
// stay in step.
#define PMD_LEGACY_TEXT(cls, name, id, mib, set_mib, level, wish)                                               \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                               \
    return add_get_entry(s, mib, nullptr);                                                                     \
  }                                                                                                            \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,         \
                                               GetResults* r) const {                                          \
    return text_result(s, mib, id, r);                                                                         \
  }                                                                                                            \
  long cls::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l) const { \
    return text_set(d, a, set_mib, level, wish, m, l);                                                         \
  }                                                                                                            \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {             \
    return add_set_result(r, reply, id, set_mib, nullptr);                                                    \
  }
