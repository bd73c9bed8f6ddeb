// The legacy device's property steps: product name and name as read, the
// Japanese texts as JIS on the wire, the date text and the power-save time.
// No device property write needs a reset or the maintenance pause.
#include "CPmdCharSetUtility.h"
#include "CPmdLegacyDevice.h"
#include "NPmdLegacyText.h"
#include "NPmdProperty.h"
#include "access.h"

using namespace pmdold;
namespace L = NPmdLegacyMib;
namespace DP = NPmdDeviceProperty;

namespace {

// The shared last step of the name, Japanese text and date writes: it queues the finished bytes
// for the scalar MIB. Callers must have checked and converted the value already, as nothing is
// tested here.
long octets_step(IPmaDataAccess* access, long mib, const char* bytes, unsigned long length,
                 CPmdDeviceResetMode* mode, bool* lock) {
  long rc = add_set_octets(access, mib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, bytes, length);
  // Called only after the write is queued, with no reset and no lock wish, so that these
  // properties add no demand of their own to a request that also writes others.
  if (rc == 0) demand(mode, lock, NPmdDeviceResetMode::RESET_NONE, false);
  return rc;
}

}  // namespace

// ------------------------------------------------------------ product name and name

long CPmdLegacyDevice::add_mib_for_get_productName(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  // Only the two reading steps exist for the product name in this group; there is no writing pair
  // beside them.
  return add_get_entry(scalars, L::SYS_DESCR, nullptr);
}

long CPmdLegacyDevice::add_property_result_for_get_productName(const IPmaDataAccess* scalars,
                                                               const IPmaDataAccessListList*,
                                                               GetResults* results) const {
  std::string text;
  // A failed read does not end the step: its code is stored in the result entry with the text, and
  // the return value tells only whether the entry could be added.
  long rc = get_value(scalars, L::SYS_DESCR, nullptr, &text);
  return add_text_result(results, DP::PRODUCT_NAME, rc, text);
}

long CPmdLegacyDevice::add_mib_for_get_name(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_get_entry(scalars, L::SYS_NAME, nullptr);
}

long CPmdLegacyDevice::add_property_result_for_get_name(const IPmaDataAccess* scalars,
                                                        const IPmaDataAccessListList*, GetResults* results) const {
  // The bytes go out as the device sent them. The name takes no part in the JIS conversion that
  // text_get_result does for location, description and contact.
  std::string text;
  long rc = get_value(scalars, L::SYS_NAME, nullptr, &text);
  return add_text_result(results, DP::NAME, rc, text);
}

long CPmdLegacyDevice::add_mib_for_set_name(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                            bool* lock) const {
  // A value of another type is refused before its text is asked for, and nothing is queued.
  if (data.type != CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  return octets_step(access, L::SYS_NAME, data.text_bytes(), data.text_length(), mode, lock);
}

long CPmdLegacyDevice::add_property_result_for_set_name(const IPmaDataAccess* reply, SetResults* results) const {
  // The answer is looked up under the same object and null instance that add_mib_for_set_name
  // queued; change one and the other must follow.
  return add_set_result(results, reply, DP::NAME, L::SYS_NAME, nullptr);
}

// ------------------------------------------------------------ Japanese texts

long CPmdLegacyDevice::text_get_result(long mib, unsigned long id, const IPmaDataAccess* scalars,
                                       GetResults* results) const {
  // Device text is JIS and the property is Shift-JIS. The read and the conversion share one code,
  // so a conversion error such as -1 ends up in the result entry just like a read error.
  std::string jis;
  long rc = get_value(scalars, mib, nullptr, &jis);
  CPmdShiftJISString sjis;
  // The length is passed along with the bytes, as the conversion makes its own zero-terminated
  // copy. The source string stays untouched.
  if (rc == 0) rc = sjis.set_string(NPmdCharSet::CHARSET_JIS, jis.data(), static_cast<long>(jis.size()));
  // An empty device text is a success for set_string but leaves no buffer, so the pointer is
  // tested before a string is built from it. The entry then carries code 0 and an empty text.
  const std::string text = rc == 0 && sjis.get_string() ? std::string(sjis.get_string(), sjis.get_length()) : "";
  return add_text_result(results, id, rc, text);
}

// The reverse of text_get_result: the caller's Shift-JIS becomes JIS before it is queued. The wire
// length is that of the converted text: the two bytes 0x88 0x9F become ESC $ B, 0x30 0x21 and ESC
// ( J, eight bytes in all.
long CPmdLegacyDevice::text_set(long mib, const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                bool* lock) const {
  if (data.type != CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  CPmdJISEncodingString jis;
  long rc = jis.set_string(NPmdCharSet::CHARSET_SHIFT_JIS, data.text_bytes(), static_cast<long>(data.text_length()));
  // Returning here keeps a text that cannot be converted, for example one ending in a lone lead
  // byte, from reaching the request.
  if (rc != 0) return rc;
  return octets_step(access, mib, jis.get_string(), static_cast<unsigned long>(jis.get_length()), mode, lock);
}

// Produces the four steps of one Japanese text. Reading and writing use the same MIB, and the name
// is pasted into members that CPmdLegacyDevice must declare.
#define PMD_LEGACY_TEXT_PROPERTY(name, mib, id)                                                                   \
  long CPmdLegacyDevice::add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess*) const {              \
    return add_get_entry(scalars, mib, nullptr);                                                               \
  }                                                                                                            \
  long CPmdLegacyDevice::add_property_result_for_get_##name(const IPmaDataAccess* scalars,                      \
                                                            const IPmaDataAccessListList*,                      \
                                                            GetResults* results) const {                        \
    return text_get_result(mib, id, scalars, results);                                                         \
  }                                                                                                            \
  long CPmdLegacyDevice::add_mib_for_set_##name(const CData& data, IPmaDataAccess* access,                     \
                                                CPmdDeviceResetMode* mode, bool* lock) const {                 \
    return text_set(mib, data, access, mode, lock);                                                            \
  }                                                                                                            \
  long CPmdLegacyDevice::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results)   \
      const {                                                                                                  \
    return add_set_result(results, reply, id, mib, nullptr);                                                   \
  }

// For this line the macro defines the get and set steps of location; a further text property needs
// one more such line and its declarations.
PMD_LEGACY_TEXT_PROPERTY(location, L::LOCATION, DP::LOCATION)
PMD_LEGACY_TEXT_PROPERTY(description, L::DESCRIPTION, DP::DESCRIPTION)
PMD_LEGACY_TEXT_PROPERTY(contact, L::CONTACT, DP::CONTACT)

// ------------------------------------------------------------ date and time

long CPmdLegacyDevice::add_mib_for_get_dateTime(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_get_entry(scalars, L::DATE_TIME, nullptr);
}

long CPmdLegacyDevice::add_property_result_for_get_dateTime(const IPmaDataAccess* scalars,
                                                            const IPmaDataAccessListList*,
                                                            GetResults* results) const {
  std::string text;
  // Zeroed first, so the structure holds defined values before the parser fills it.
  NPmdTypes::CTime time{};
  long rc = get_value(scalars, L::DATE_TIME, nullptr, &text);
  // The two failures stay distinct: a value that could not be read is always reported as
  // NOT_BOUND, while one that was read but is no valid date keeps the code of parse_date.
  if (rc == 0)
    rc = NPmdLegacyText::parse_date(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &time);
  else
    rc = NPmdResult::NOT_BOUND;
  // The entry is built by hand because the number and text helpers do not fit a date.
  IPmdObject::CGetPropertyResult r;
  r.id = DP::DATE_TIME;
  // The type is set before the outcome is considered, so a failed entry still says that it stands
  // for a date.
  r.data.type = CPropertyCommon::TYPE_DATE_TIME;
  r.result = rc;
  // Replaces the whole data member, and only on success, so a half-parsed time never reaches the
  // caller.
  if (rc == 0) r.data = CData::time(time);
  return results->add_tail(&r);
}

long CPmdLegacyDevice::add_mib_for_set_dateTime(const CData& data, IPmaDataAccess* access,
                                                CPmdDeviceResetMode* mode, bool* lock) const {
  // The type test guards get_time below, which is meaningful only for a date value.
  if (data.type != CPropertyCommon::TYPE_DATE_TIME) return NPmdResult::BAD_ARGUMENT;
  std::string wire;
  // The date is turned into the device's text form first; a date that cannot be formatted returns
  // its code and queues nothing.
  long rc = NPmdLegacyText::format_date(data.get_time(), &wire);
  if (rc != 0) return rc;
  return octets_step(access, L::DATE_TIME, wire.data(), static_cast<unsigned long>(wire.size()), mode, lock);
}

long CPmdLegacyDevice::add_property_result_for_set_dateTime(const IPmaDataAccess* reply, SetResults* results) const {
  return add_set_result(results, reply, DP::DATE_TIME, L::DATE_TIME, nullptr);
}

// ------------------------------------------------------------ power-save time

long CPmdLegacyDevice::add_mib_for_get_powerSaveTime(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_get_entry(scalars, L::POWER_SAVE_TIME, nullptr);
}

long CPmdLegacyDevice::add_property_result_for_get_powerSaveTime(const IPmaDataAccess* scalars,
                                                                 const IPmaDataAccessListList*,
                                                                 GetResults* results) const {
  // The minutes are passed on as read. The range of validate_power_save_time applies to writes
  // only, so a device value such as 10 is still reported.
  long minutes = 0;
  long rc = get_integer(scalars, L::POWER_SAVE_TIME, nullptr, &minutes);
  return add_number_result(results, DP::POWER_SAVE_TIME, CPropertyCommon::TYPE_UNSIGNED, rc, minutes);
}

long CPmdLegacyDevice::add_mib_for_set_powerSaveTime(const CData& data, IPmaDataAccess* access,
                                                     CPmdDeviceResetMode* mode, bool* lock) const {
  // Each later step runs only while the code is 0. With 20 minutes the check answers BAD_ARGUMENT,
  // nothing is queued and no demand is made; with 0 or 30 the number is queued unchanged.
  long rc = validate_power_save_time(data.get_number());
  if (rc == 0)
    rc = add_set_integer(access, L::POWER_SAVE_TIME, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, data.get_number());
  // octets_step makes this call for the byte writes; an integer write does not pass through it, so
  // the same neutral demand is made here.
  if (rc == 0) demand(mode, lock, NPmdDeviceResetMode::RESET_NONE, false);
  return rc;
}

long CPmdLegacyDevice::add_property_result_for_set_powerSaveTime(const IPmaDataAccess* reply,
                                                                 SetResults* results) const {
  return add_set_result(results, reply, DP::POWER_SAVE_TIME, L::POWER_SAVE_TIME, nullptr);
}
