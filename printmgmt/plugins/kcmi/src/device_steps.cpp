// The KCMI device's property steps: product name, description, product
// code and serial number, the date written through the detail table, and
// the power-save time.
#include "CPmdKCMIDevice.h"

#include "NPmdKCMIText.h"
#include "NPmdProperty.h"
#include "internal.h"

using namespace pmdkcmi;
namespace DP = NPmdDeviceProperty;
using CData = IPmdObject::CPropertyCommon::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

namespace {

// Suffix put behind the printer index: with index "1" the description is read and written at
// "1.6.1". The get, set and result steps must all build the same instance, or the reply lookup
// misses the variable.
constexpr const char* kDescriptionRow = "6.1";
// Suffix put behind the controller index, not the printer index: controller "1" gives "1.10".
constexpr const char* kDateCode = "10";
constexpr unsigned long kDateOctets = 8;
// Units codes of the device's power-save value: 5 counts seconds (60 to
// the minute the property gives), 8 minutes.
constexpr long kUnitsMinutes = 5, kUnitsSeconds = 8;

// Gives how many device units make one minute, so the property value times the factor is the
// device value. Code 5 gives 60 and code 8 gives 1. Any other code fails and leaves *factor as it
// was.
long units_factor(long units, long* factor) {
  if (units == kUnitsMinutes) *factor = 60;
  else if (units == kUnitsSeconds) *factor = 1;
  else return NPmdResult::NOT_SUPPORTED;
  return 0;
}

}  // namespace

long CPmdKCMIDevice::add_mib_for_get_productName(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return scalars->add_read(NPmdKCMIMib::SYS_DESCR, nullptr);
}

// A failed lookup still appends an entry, which carries the error code and no text, so the return
// value tells only whether the list took the entry.
long CPmdKCMIDevice::add_property_result_for_get_productName(const IPmaDataAccess* scalars,
                                                             const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(scalars, NPmdKCMIMib::SYS_DESCR, nullptr, &value);
  // value is set only when rc is 0, so each use of it is guarded by rc.
  return add_text_result(results, DP::PRODUCT_NAME, rc == 0 ? reinterpret_cast<const char*>(value->get_bytes()) : "",
                         rc == 0 ? value->get_length() : 0, rc);
}

// ------------------------------------------------------------ description

long CPmdKCMIDevice::add_mib_for_get_description(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  // The temporary string lives until the end of the whole call, so its c_str() is valid while
  // add_read runs.
  return scalars->add_read(NPmdKCMIMib::GEN_DESCRIPTION, instance(m_printer_index, kDescriptionRow).c_str());
}

long CPmdKCMIDevice::add_property_result_for_get_description(const IPmaDataAccess* scalars,
                                                             const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  const IPmcAsnDatum* value = nullptr;
  const std::string at = instance(m_printer_index, kDescriptionRow);
  long rc = reply_value(scalars, NPmdKCMIMib::GEN_DESCRIPTION, at.c_str(), &value);
  return add_text_result(results, DP::DESCRIPTION, rc == 0 ? reinterpret_cast<const char*>(value->get_bytes()) : "",
                         rc == 0 ? value->get_length() : 0, rc);
}

// Queues the write first and raises the reset mode only once that has worked, so a step that fails
// leaves mode and lock untouched. A description needs neither a reset nor the device lock.
long CPmdKCMIDevice::add_mib_for_set_description(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                                 bool* lock) const {
  if (data.type != CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  long rc = access->add_write(NPmdKCMIMib::GEN_DESCRIPTION, instance(m_printer_index, kDescriptionRow).c_str(),
                              NPmcAsnDatum::ASNTYPE_OCTET_STRING, data.text_bytes(), data.text_length());
  if (rc != 0) return rc;
  raise(mode, lock, NPmdDeviceResetMode::RESET_NONE, false);
  return 0;
}

// Looks up the outcome under the same variable and instance that the set step wrote.
long CPmdKCMIDevice::add_property_result_for_set_description(const IPmaDataAccess* reply, SetResults* results) const {
  return add_set_result(results, reply, DP::DESCRIPTION, NPmdKCMIMib::GEN_DESCRIPTION,
                        instance(m_printer_index, kDescriptionRow).c_str());
}

// ------------------------------------------------------------ product code and serial number

long CPmdKCMIDevice::add_mib_for_get_productCode(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  // The product code and the serial number come out of one PRODUCT_INFO value. Queuing through
  // add_read_once means that asking for both properties sends a single read.
  return add_read_once(scalars, NPmdKCMIMib::PRODUCT_INFO, m_printer_index.c_str());
}
long CPmdKCMIDevice::add_mib_for_get_serialNumber(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_read_once(scalars, NPmdKCMIMib::PRODUCT_INFO, m_printer_index.c_str());
}

// Splits the one PRODUCT_INFO value into its two parts, using the lengths this device gives for
// the product code and the serial number. On failure both strings stay as the caller passed them.
long CPmdKCMIDevice::read_product_info(const IPmaDataAccess* scalars, std::string* model,
                                       std::string* serial) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(scalars, NPmdKCMIMib::PRODUCT_INFO, nullptr, &value);
  if (rc != 0) return rc;
  NPmdKCMIText::split_product_info(value->get_bytes(), value->get_length(), get_product_code_length(),
                                   get_serial_number_length(), model, serial);
  return 0;
}

long CPmdKCMIDevice::add_property_result_for_get_productCode(const IPmaDataAccess* scalars,
                                                             const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  std::string model, serial;
  long rc = read_product_info(scalars, &model, &serial);
  // A value that was read but holds no product code is reported as an unsupported property, not as
  // an empty text. The serial number step does the same with its own part.
  if (rc == 0 && model.empty()) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  return add_text_result(results, DP::PRODUCT_CODE, model.data(), static_cast<unsigned long>(model.size()), rc);
}

long CPmdKCMIDevice::add_property_result_for_get_serialNumber(const IPmaDataAccess* scalars,
                                                              const IPmaDataAccessListList*,
                                                              GetResults* results) const {
  std::string model, serial;
  long rc = read_product_info(scalars, &model, &serial);
  if (rc == 0 && serial.empty()) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  return add_text_result(results, DP::SERIAL_NUMBER, serial.data(), static_cast<unsigned long>(serial.size()), rc);
}

// ------------------------------------------------------------ date and time

// A device whose system date cannot be written takes the date through its
// detail table, under the device lock and with a restart by the device.
long CPmdKCMIDevice::add_mib_for_set_dateTime(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                              bool* lock) const {
  // Which of two variables takes the date depends on the device, so this is asked before anything
  // is queued. A failed query ends the step.
  bool writable = false;
  long rc = has_writable_hrSystemDate(&writable);
  if (rc != 0) return rc;
  if (writable) return CPmdIETFDevice::add_mib_for_set_dateTime(data, access, mode, lock);
  // The type is checked on this path only, since the base class step above receives the data
  // unchanged.
  if (data.type != CPropertyCommon::TYPE_DATE_TIME) return NPmdResult::BAD_ARGUMENT;
  const NPmdTypes::CTime t = data.get_time();
  // Year in two octets, high one first, then month, day, hour, minute, second and a last octet
  // fixed at 0. The year 2024 is 0x07E8 and goes out as 07 E8.
  const unsigned char octets[kDateOctets] = {static_cast<unsigned char>(t.year >> 8),
                                             static_cast<unsigned char>(t.year & 0xFF),
                                             t.month, t.day, t.hour, t.minute, t.second, 0};
  rc = access->add_write(NPmdKCMIMib::DETAIL_WRITE_OCTETS, instance(m_controller_index, kDateCode).c_str(),
                         NPmcAsnDatum::ASNTYPE_OCTET_STRING, octets, kDateOctets);
  if (rc != 0) return rc;
  // Raised only after the write is queued. The true asks for the device lock, which the other set
  // steps here do not need.
  raise(mode, lock, NPmdDeviceResetMode::RESET_BY_DEVICE, true);
  return 0;
}

// Must take the same branch as the set step, because the result is looked up under the variable
// that was written. It therefore asks again whether the system date is writable.
long CPmdKCMIDevice::add_property_result_for_set_dateTime(const IPmaDataAccess* reply, SetResults* results) const {
  bool writable = false;
  long rc = has_writable_hrSystemDate(&writable);
  if (rc != 0) return rc;
  if (writable) return CPmdIETFDevice::add_property_result_for_set_dateTime(reply, results);
  return add_set_result(results, reply, DP::DATE_TIME, NPmdKCMIMib::DETAIL_WRITE_OCTETS,
                        instance(m_controller_index, kDateCode).c_str());
}

// ------------------------------------------------------------ power-save time

long CPmdKCMIDevice::get_power_save_time_factor(long* factor) const {
  // Runs a GET of its own for the units code, because a set step has no reply to take it from. The
  // factor is written only if the exchange works and the code is a known one.
  if (factor == nullptr) return NPmdResult::BAD_ARGUMENT;
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = access->add_read(NPmdKCMIMib::POWER_SAVE_UNITS, m_printer_index.c_str());
  if (rc != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // Takes ownership before rc is looked at, so a reply handed back along with an error is released
  // too.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  long units = 0;
  if ((rc = reply_number(reply.get(), NPmdKCMIMib::POWER_SAVE_UNITS, m_printer_index.c_str(), &units)) != 0)
    return rc;
  return units_factor(units, factor);
}

// Queues the value together with its units code, since the number means nothing without it. The
// result step below needs both in the same reply.
long CPmdKCMIDevice::add_mib_for_get_powerSaveTime(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  long rc = scalars->add_read(get_power_save_time_mib(), m_printer_index.c_str());
  return rc != 0 ? rc : scalars->add_read(NPmdKCMIMib::POWER_SAVE_UNITS, m_printer_index.c_str());
}

// Turns the device's value into minutes by whole division: with units code 5 a value of 900 gives
// 900 / 60 = 15, and 90 gives 1.
long CPmdKCMIDevice::add_property_result_for_get_powerSaveTime(const IPmaDataAccess* scalars,
                                                               const IPmaDataAccessListList*,
                                                               GetResults* results) const {
  // factor starts at 1, so it is never a zero divisor, even when the units code was not read.
  long value = 0, units = 0, factor = 1;
  long rc = reply_number(scalars, get_power_save_time_mib(), m_printer_index.c_str(), &value);
  if (rc == 0) rc = reply_number(scalars, NPmdKCMIMib::POWER_SAVE_UNITS, m_printer_index.c_str(), &units);
  // An unknown units code is reported as an unsupported property in the entry. It does not fail
  // the whole step.
  if (rc == 0 && units_factor(units, &factor) != 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  return add_number_result(results, DP::POWER_SAVE_TIME, CPropertyCommon::TYPE_UNSIGNED, rc == 0 ? value / factor : 0,
                           rc);
}

// Takes minutes and writes device units: 15 minutes become 900 with units code 5 and stay 15 with
// code 8.
long CPmdKCMIDevice::add_mib_for_set_powerSaveTime(const CData& data, IPmaDataAccess* access,
                                                   CPmdDeviceResetMode* mode, bool* lock) const {
  const long minutes = data.get_number();
  // The range check is on minutes, before the conversion, and comes first so that a bad value
  // costs no exchange with the device.
  long rc = validate_power_save_time(minutes);
  if (rc != 0) return rc;
  long factor = 1;
  // This sends a GET while the set is still being put together, so the step can fail on
  // communication before the write is queued.
  if ((rc = get_power_save_time_factor(&factor)) != 0) return rc;
  raise(mode, lock, NPmdDeviceResetMode::RESET_NONE, false);
  return access->add_write_number(get_power_save_time_mib(), m_printer_index.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER,
                                  minutes * factor);
}

long CPmdKCMIDevice::add_property_result_for_set_powerSaveTime(const IPmaDataAccess* reply,
                                                               SetResults* results) const {
  return add_set_result(results, reply, DP::POWER_SAVE_TIME, get_power_save_time_mib(), m_printer_index.c_str());
}
