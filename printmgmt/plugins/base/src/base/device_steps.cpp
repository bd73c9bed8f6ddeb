// The device's property converters and the steps the base class serves.
#include "CPmdDevice.h"

namespace {

// Identifiers the four dispatchers below switch on. The two get dispatchers handle all ten; the
// two set dispatchers leave out the three that is_read_only_property names. A new identifier
// therefore needs a case in both get dispatchers, and either a case in both set dispatchers or a
// place in that read-only test.
enum : unsigned long {
  kProductName = 0x100,
  kName = 0x101,
  kLocation = 0x102,
  kDescription = 0x103,
  kContact = 0x104,
  kProductCode = 0x105,
  kSerialNumber = 0x106,
  kDateTime = 0x107,
  kPowerSaveTime = 0x108,
  kSleepTime = 0x109,
};

}  // namespace

// Defines both halves of a get for a property this class does not support, each forwarding to a
// shared propertyNotSupported step. Only the result half passes id and type on, because nothing
// else in its arguments tells the shared step which property it is answering for.
#define PMD_UNSUPPORTED_GET(name, id, type)                                                                \
  long CPmdDevice::add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess* tables) const {          \
    return add_mib_for_get_propertyNotSupported(scalars, tables);                                           \
  }                                                                                                         \
  long CPmdDevice::add_property_result_for_get_##name(const IPmaDataAccess*, const IPmaDataAccessListList*, \
                                                      IPmcPtrList<CGetPropertyResult>* results) const {     \
    return add_property_result_for_get_propertyNotSupported(id, CPropertyCommon::type, results);            \
  }
// The set counterpart needs no id or type: its request half forwards the value with the reset mode
// and lock flag, and its result half forwards just the reply and the result list.
#define PMD_UNSUPPORTED_SET(name)                                                                          \
  long CPmdDevice::add_mib_for_set_##name(const CPropertyCommon::CData& data, IPmaDataAccess* access,       \
                                          CPmdDeviceResetMode* mode, bool* lock) const {                    \
    return add_mib_for_set_propertyNotSupported(data, access, mode, lock);                                  \
  }                                                                                                         \
  long CPmdDevice::add_property_result_for_set_##name(const IPmaDataAccess* reply,                          \
                                                      IPmcPtrList<CSetPropertyResult>* results) const {     \
    return add_property_result_for_set_propertyNotSupported(reply, results);                                \
  }

// productCode and serialNumber get no set pair because they are read-only and the set dispatchers
// never name them. The other three need both pairs, since all four dispatchers call their steps.
PMD_UNSUPPORTED_GET(productCode, kProductCode, TYPE_TEXT)
PMD_UNSUPPORTED_GET(serialNumber, kSerialNumber, TYPE_TEXT)
PMD_UNSUPPORTED_GET(dateTime, kDateTime, TYPE_DATE_TIME)
PMD_UNSUPPORTED_SET(dateTime)
PMD_UNSUPPORTED_GET(powerSaveTime, kPowerSaveTime, TYPE_UNSIGNED)
PMD_UNSUPPORTED_SET(powerSaveTime)
PMD_UNSUPPORTED_GET(sleepTime, kSleepTime, TYPE_UNSIGNED)
PMD_UNSUPPORTED_SET(sleepTime)

#undef PMD_UNSUPPORTED_GET
#undef PMD_UNSUPPORTED_SET

bool CPmdDevice::is_read_only_property(unsigned long id) const {
  // The set converters ask this before dispatching. Without it these identifiers would reach the
  // default case of a set dispatcher and be passed over with 0 instead of being answered with
  // READ_ONLY.
  return id == kProductName || id == kProductCode || id == kSerialNumber;
}

// A return of 0 is ambiguous on its own: the step may have succeeded, or the identifier may have
// no case here. The known flag tells the two apart.
long CPmdDevice::dispatch_mib_for_get(unsigned long id, IPmaDataAccess* s, IPmaDataAccess* t, bool* known) const {
  *known = true;
  switch (id) {
    case kProductName: return add_mib_for_get_productName(s, t);
    case kName: return add_mib_for_get_name(s, t);
    case kLocation: return add_mib_for_get_location(s, t);
    case kDescription: return add_mib_for_get_description(s, t);
    case kContact: return add_mib_for_get_contact(s, t);
    case kProductCode: return add_mib_for_get_productCode(s, t);
    case kSerialNumber: return add_mib_for_get_serialNumber(s, t);
    case kDateTime: return add_mib_for_get_dateTime(s, t);
    case kPowerSaveTime: return add_mib_for_get_powerSaveTime(s, t);
    case kSleepTime: return add_mib_for_get_sleepTime(s, t);
    default: *known = false; return 0;
  }
}

// Has to list the same identifiers as dispatch_mib_for_get. One that had a case there but not here
// would be requested from the device and then yield no result entry and no error.
long CPmdDevice::dispatch_property_result_for_get(unsigned long id, const IPmaDataAccess* s,
                                                  const IPmaDataAccessListList* t,
                                                  IPmcPtrList<CGetPropertyResult>* r, bool* known) const {
  *known = true;
  switch (id) {
    case kProductName: return add_property_result_for_get_productName(s, t, r);
    case kName: return add_property_result_for_get_name(s, t, r);
    case kLocation: return add_property_result_for_get_location(s, t, r);
    case kDescription: return add_property_result_for_get_description(s, t, r);
    case kContact: return add_property_result_for_get_contact(s, t, r);
    case kProductCode: return add_property_result_for_get_productCode(s, t, r);
    case kSerialNumber: return add_property_result_for_get_serialNumber(s, t, r);
    case kDateTime: return add_property_result_for_get_dateTime(s, t, r);
    case kPowerSaveTime: return add_property_result_for_get_powerSaveTime(s, t, r);
    case kSleepTime: return add_property_result_for_get_sleepTime(s, t, r);
    default: *known = false; return 0;
  }
}

// The mode and lock pointers go straight to the step. The calling converter passes per-entry
// locals, so a step writes its own wishes and not the caller's totals.
long CPmdDevice::dispatch_mib_for_set(unsigned long id, const CPropertyCommon::CData& d, IPmaDataAccess* a,
                                      CPmdDeviceResetMode* m, bool* l, bool* known) const {
  *known = true;
  switch (id) {
    case kName: return add_mib_for_set_name(d, a, m, l);
    case kLocation: return add_mib_for_set_location(d, a, m, l);
    case kDescription: return add_mib_for_set_description(d, a, m, l);
    case kContact: return add_mib_for_set_contact(d, a, m, l);
    case kDateTime: return add_mib_for_set_dateTime(d, a, m, l);
    case kPowerSaveTime: return add_mib_for_set_powerSaveTime(d, a, m, l);
    case kSleepTime: return add_mib_for_set_sleepTime(d, a, m, l);
    default: *known = false; return 0;
  }
}

// Covers the same seven identifiers as dispatch_mib_for_set, so that each value written in the
// request half also gets its answer in the result half.
long CPmdDevice::dispatch_property_result_for_set(unsigned long id, const IPmaDataAccess* reply,
                                                  IPmcPtrList<CSetPropertyResult>* r, bool* known) const {
  *known = true;
  switch (id) {
    case kName: return add_property_result_for_set_name(reply, r);
    case kLocation: return add_property_result_for_set_location(reply, r);
    case kDescription: return add_property_result_for_set_description(reply, r);
    case kContact: return add_property_result_for_set_contact(reply, r);
    case kDateTime: return add_property_result_for_set_dateTime(reply, r);
    case kPowerSaveTime: return add_property_result_for_set_powerSaveTime(reply, r);
    case kSleepTime: return add_property_result_for_set_sleepTime(reply, r);
    default: *known = false; return 0;
  }
}

// First half of a get: each identifier's step adds what it needs to the scalar or table access.
// The first non-zero result ends the walk, and whatever earlier steps added stays in the accesses.
long CPmdDevice::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                                 IPmaDataAccess* tables) const {
  CPmdListWalker<unsigned long> walk(ids);
  // Setting up the walker can itself fail, so its result is checked before the first next().
  if (walk.result() != 0) return walk.result();
  while (unsigned long* id = walk.next()) {
    bool known = false;
    // An identifier such as 0x1FF has no case, so it comes back as 0 and the walk simply goes on
    // to the next entry.
    long rc = dispatch_mib_for_get(*id, scalars, tables, &known);
    if (rc != 0) return rc;
  }
  return 0;
}

// Second half of a get, walking an identifier list against the reply. Results appended before a
// failing step remain in the list, so a non-zero return does not mean that results is empty.
long CPmdDevice::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* scalars,
                                                 const IPmaDataAccessListList* tables,
                                                 IPmcPtrList<CGetPropertyResult>* results) const {
  CPmdListWalker<unsigned long> walk(ids);
  if (walk.result() != 0) return walk.result();
  while (unsigned long* id = walk.next()) {
    bool known = false;
    long rc = dispatch_property_result_for_get(*id, scalars, tables, results, &known);
    if (rc != 0) return rc;
  }
  return 0;
}

// Walks the values to be set, gathering the highest reset level and the OR of the lock flags. The
// caller's level is only ever raised, while its lock flag is overwritten, even when it was true
// before the call.
long CPmdDevice::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                                 CPmdDeviceResetMode* mode, bool* lock) const {
  // Both pointers are checked up front because they are dereferenced after the loop on every path,
  // including a walk that failed.
  if (mode == nullptr || lock == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdListWalker<CProperty> walk(values);
  long rc = walk.result();
  NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
  bool wish = false;
  while (rc == 0) {
    CProperty* value = walk.next();
    if (value == nullptr) break;
    // Leaving with break, not return, still reaches the hand-over below. With a name followed by a
    // serial number, the name's step has already run, so its level and lock wish are passed on
    // together with READ_ONLY.
    if (is_read_only_property(value->id)) {
      rc = NPmdResult::READ_ONLY;
      break;
    }
    // Each entry starts from a fresh mode and flag, so whatever a failing step wrote into them can
    // be dropped without disturbing the totals.
    CPmdDeviceResetMode local;
    bool local_lock = false;
    bool known = false;
    rc = dispatch_mib_for_set(value->id, value->data, access, &local, &local_lock, &known);
    // The continue returns to the loop condition. A non-zero rc ends the walk there, while an
    // unknown identifier with rc 0 moves on to the next value.
    if (!known || rc != 0) continue;
    // Keeps the maximum, so the order of the entries does not matter: a low level after a high one
    // leaves the high one in place. This relies on the enumerators being ordered by strength.
    if (local.level > level) level = local.level;
    wish = wish || local_lock;
  }
  // The device passes on the level and the lock wish; the wait mode stays
  // as the caller set it.
  if (level > mode->level) mode->level = level;
  *lock = wish;
  // May be non-zero although mode and lock were just updated; they then describe the steps that
  // succeeded before the failure.
  return rc;
}

// Turns the reply of a set into one walk over the same kind of value list. There is no level or
// lock to hand over here, so it can return at the first failure, leaving earlier results in the
// list.
long CPmdDevice::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                 IPmcPtrList<CSetPropertyResult>* results) const {
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (CProperty* value = walk.next()) {
    // Repeats the test of the request half, so a list holding a read-only property gets the same
    // code from both halves.
    if (is_read_only_property(value->id)) return NPmdResult::READ_ONLY;
    bool known = false;
    long rc = dispatch_property_result_for_set(value->id, reply, results, &known);
    if (rc != 0) return rc;
  }
  return 0;
}
