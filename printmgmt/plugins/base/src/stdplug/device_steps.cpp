// The standard-MIB device's property steps: the system group, the product
// name from the printer row of hrDeviceTable, and hrSystemDate.
#include "CPmdIETFDevice.h"

#include "NPmdMIBUtility.h"
#include "pmaToolkit.h"

#include <cstdint>
#include <string>

namespace {

using CData = IPmdObject::CPropertyCommon::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

// The ids that the steps below put into their result entries, by which a caller finds its property
// in the list.
enum : unsigned long { kProductName = 0x100, kName = 0x101, kLocation = 0x102, kDescription = 0x103,
                       kContact = 0x104, kDateTime = 0x107 };

// hrSystemDate octets: year (2, high first), month, day, hour, minutes,
// seconds, deci-seconds, then an optional time zone (3).
constexpr unsigned long kDateOctets = 8;

// The value of MIB in a scalar reply; a variable the device refused is not
// supported.
long scalar_value(const IPmaDataAccess* reply, long mib, const IPmcAsnDatum** out) {
  if (reply == nullptr) return NPmdResult::NOT_BOUND;
  long rc = reply->find_value(mib, nullptr, out);
  // Positive codes are the device's error status and become one common result; negative ones pass
  // unchanged. A 2 turns into PROPERTY_NOT_SUPPORTED, while a -9999 stays as it is.
  return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
}

// A text result carrying the reply's octets as they are (the list copies
// them).
long text_result(const IPmaDataAccess* reply, long mib, unsigned long id, GetResults* results) {
  // An entry is appended even when the value is missing, with the reason in its result. The return
  // value tells only whether the append worked, so one refused variable does not end the whole
  // request.
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data.type = IPmdObject::CPropertyCommon::TYPE_TEXT;
  const IPmcAsnDatum* value = nullptr;
  r.result = scalar_value(reply, mib, &value);
  // The value may be read only after success; otherwise the pointer is still null. The data points
  // into the reply, which must live until the append has copied it.
  if (r.result == 0)
    r.data = CData::text(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  return results->add_tail(&r);
}

// Writes the text as an OCTET STRING; no reset and no device lock needed.
long text_write(IPmaDataAccess* access, long mib, const CData& data, CPmdDeviceResetMode* mode, bool* lock) {
  // Checked before the request is touched, so a value of the wrong type adds nothing to it.
  if (data.type != IPmdObject::CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  long rc = access->add_write(mib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, data.text_bytes(), data.text_length());
  if (rc != 0) return rc;
  // The level is only ever raised, so a stronger reset that another property of the same request
  // asked for stays in force.
  if (mode != nullptr && mode->level < NPmdDeviceResetMode::RESET_NONE) mode->level = NPmdDeviceResetMode::RESET_NONE;
  if (lock != nullptr) *lock = false;
  return 0;
}

// Looks up the outcome of one variable in the reply. MIB and the null instance must be the ones
// the write step used, or the entry would not describe that write.
long set_result(const IPmaDataAccess* reply, unsigned long id, long mib, SetResults* results) {
  IPmdObject::CSetPropertyResult r;
  CPmdSetPropertyResult(reply).get_result(id, mib, nullptr, &r);
  return results->add_tail(&r);
}

}  // namespace

// Defines the four steps of one text property: ask for the variable and turn the reply into a
// result, then the same pair for writing. Both halves of a pair use the same MIB number, which is
// how the second finds what the first asked for.
#define IETF_TEXT_STEPS(name, mib, id)                                                                       \
  long CPmdIETFDevice::add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess*) const {               \
    return scalars->add_read(mib, nullptr);                                                                   \
  }                                                                                                           \
  long CPmdIETFDevice::add_property_result_for_get_##name(const IPmaDataAccess* scalars,                       \
                                                          const IPmaDataAccessListList*, GetResults* results) \
      const {                                                                                                 \
    return text_result(scalars, mib, id, results);                                                            \
  }                                                                                                           \
  long CPmdIETFDevice::add_mib_for_set_##name(const CData& data, IPmaDataAccess* access,                      \
                                              CPmdDeviceResetMode* mode, bool* lock) const {                  \
    return text_write(access, mib, data, mode, lock);                                                         \
  }                                                                                                           \
  long CPmdIETFDevice::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results)   \
      const {                                                                                                 \
    return set_result(reply, id, mib, results);                                                               \
  }

// The first argument becomes part of the method names, so it must match the declarations in the
// class.
IETF_TEXT_STEPS(name, NPmdIETFMib::SYS_NAME, kName)
IETF_TEXT_STEPS(location, NPmdIETFMib::SYS_LOCATION, kLocation)
IETF_TEXT_STEPS(contact, NPmdIETFMib::SYS_CONTACT, kContact)
#undef IETF_TEXT_STEPS

PMD_DEFINE_NOT_SUPPORTED(CPmdIETFDevice, description, kDescription, TYPE_TEXT)

long CPmdIETFDevice::add_mib_for_get_productName(IPmaDataAccess*, IPmaDataAccess* tables) const {
  // Both columns are needed: the type column tells which row is the printer, the description
  // column holds its text.
  long rc = tables->add_read(NPmdIETFMib::HR_DEVICE_TYPE, nullptr);
  return rc != 0 ? rc : tables->add_read(NPmdIETFMib::HR_DEVICE_DESCR, nullptr);
}

// The description of the first printer row; rows whose type cannot be read
// are passed over.
long CPmdIETFDevice::add_property_result_for_get_productName(const IPmaDataAccess*,
                                                             const IPmaDataAccessListList* tables,
                                                             GetResults* results) const {
  const IPmaDataAccess* types = nullptr;
  // Without the type column no entry is appended at all and the step itself fails, unlike the text
  // steps above, which put the reason into an entry.
  if (tables == nullptr || tables->find_list(NPmdIETFMib::HR_DEVICE_TYPE, &types) != 0) return NPmdResult::NOT_BOUND;
  IPmdObject::CGetPropertyResult r;
  r.id = kProductName;
  r.data.type = CPropertyCommon::TYPE_TEXT;
  // Stays in force if the loop finds no printer row, so the caller still gets an entry that says
  // why there is no name.
  r.result = NPmdResult::NOT_BOUND;
  for (long i = 0; i < types->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    std::string type;
    if (types->get_value(i, &value) != 0 || value->get_text(&type) != 0) continue;
    if (type != NPmdIETFMib::HR_DEVICE_PRINTER) continue;
    const char* instance = nullptr;
    const IPmaDataAccess* descriptions = nullptr;
    const IPmcAsnDatum* text = nullptr;
    // Each call runs only if the one before it succeeded, and the first failure stays in the
    // result. The rows are matched by instance, not by position: a printer type at instance "5"
    // takes the description at "5", even if the two columns differ in length.
    if ((r.result = types->get_instance(i, &instance)) == 0 &&
        (r.result = tables->find_list(NPmdIETFMib::HR_DEVICE_DESCR, &descriptions)) == 0 &&
        (r.result = descriptions->find_value(NPmdIETFMib::HR_DEVICE_DESCR, instance, &text)) == 0)
      r.data = CData::text(reinterpret_cast<const char*>(text->get_bytes()), text->get_length());
    else if (r.result > 0)
      r.result = NPmdResult::PROPERTY_NOT_SUPPORTED;
    // The first printer row decides, even when its description could not be read.
    break;
  }
  return results->add_tail(&r);
}

long CPmdIETFDevice::add_mib_for_get_dateTime(IPmaDataAccess* scalars, IPmaDataAccess* tables) const {
  bool present = false;
  // The first call may query the device; later ones use the cached answer. The query is thus a
  // separate exchange, not part of the request being built here.
  long rc = has_hrSystemDate(&present);
  if (rc != 0) return rc;
  // A device without the variable is left to the base class.
  if (!present) return CPmdDevice::add_mib_for_get_dateTime(scalars, tables);
  return scalars->add_read(NPmdIETFMib::HR_SYSTEM_DATE, nullptr);
}

long CPmdIETFDevice::add_property_result_for_get_dateTime(const IPmaDataAccess* scalars,
                                                          const IPmaDataAccessListList* tables,
                                                          GetResults* results) const {
  // The same question as in the request step. The cached answer keeps both steps on the same
  // branch, so the reply is searched for the variable that was really asked for.
  bool present = false;
  long rc = has_hrSystemDate(&present);
  if (rc != 0) return rc;
  if (!present) return CPmdDevice::add_property_result_for_get_dateTime(scalars, tables, results);
  IPmdObject::CGetPropertyResult r;
  r.id = kDateTime;
  r.data.type = CPropertyCommon::TYPE_DATE_TIME;
  const IPmcAsnDatum* value = nullptr;
  r.result = scalar_value(scalars, NPmdIETFMib::HR_SYSTEM_DATE, &value);
  // Keeps the reads below within the value. The 8-octet form and the 11-octet form with time zone
  // both pass; 7 octets or fewer count as not supported.
  if (r.result == 0 && value->get_length() < kDateOctets) r.result = NPmdResult::PROPERTY_NOT_SUPPORTED;
  if (r.result == 0) {
    const unsigned char* o = value->get_bytes();
    NPmdTypes::CTime t{};
    // High octet first: 7 and 232 give 7 * 256 + 232 = 2024.
    t.year = static_cast<std::uint16_t>(o[0] * 256 + o[1]);
    t.month = o[2];
    t.day = o[3];
    t.hour = o[4];
    t.minute = o[5];
    t.second = o[6];
    // Deci-seconds and time zone are not carried over, so the time stays as the device states it,
    // with no conversion.
    r.data = CData::time(t);
  }
  return results->add_tail(&r);
}

long CPmdIETFDevice::add_mib_for_set_dateTime(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                              bool* lock) const {
  // Asked before the type check, so on a device without the variable the base class judges the
  // data itself.
  bool present = false;
  long rc = has_hrSystemDate(&present);
  if (rc != 0) return rc;
  if (!present) return CPmdDevice::add_mib_for_set_dateTime(data, access, mode, lock);
  if (data.type != CPropertyCommon::TYPE_DATE_TIME) return NPmdResult::BAD_ARGUMENT;
  const NPmdTypes::CTime t = data.get_time();
  // The reverse of the read step: 2024 splits into 7 and 232. Deci-seconds go out as 0 and the
  // time zone is left off, which gives the 8-octet form.
  const unsigned char octets[kDateOctets] = {static_cast<unsigned char>(t.year >> 8),
                                             static_cast<unsigned char>(t.year & 0xFF),
                                             t.month, t.day, t.hour, t.minute, t.second, 0};
  rc = access->add_write(NPmdIETFMib::HR_SYSTEM_DATE, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, octets,
                         kDateOctets);
  if (rc != 0) return rc;
  // Raises the level, as in text_write, and never lowers what another property needs.
  if (mode != nullptr && mode->level < NPmdDeviceResetMode::RESET_NONE) mode->level = NPmdDeviceResetMode::RESET_NONE;
  if (lock != nullptr) *lock = false;
  return 0;
}

// Follows the branch of the write step, so the result is taken from whichever class added the
// write.
long CPmdIETFDevice::add_property_result_for_set_dateTime(const IPmaDataAccess* reply, SetResults* results) const {
  bool present = false;
  long rc = has_hrSystemDate(&present);
  if (rc != 0) return rc;
  if (!present) return CPmdDevice::add_property_result_for_set_dateTime(reply, results);
  return set_result(reply, kDateTime, NPmdIETFMib::HR_SYSTEM_DATE, results);
}
