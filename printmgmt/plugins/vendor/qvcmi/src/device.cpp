// The QVCMI device: its module, device indexes, power-save range and sleep
// time.
#include "CPmdQVCMIDevice.h"

#include "NPmdProperty.h"
#include "internal.h"
#include "pmaMibCatalog.h"

using namespace pmdkcmi;
using NPmdChannelType::ECode;
namespace Q = NPmdQVCMIMib;
using CData = IPmdObject::CPropertyCommon::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

namespace {

// Used when the constructor gets no table of its own. The END row with its empty index closes the
// list, so a new row has to go before it. Indexes 7, 8, 10 and 11 have no row.
constexpr CPmdChannelProfile::CCannelTypeIndex kQVCMIChannels[] = {
    {ECode::IEEE1284_PORT, "1"},    {ECode::SERIAL_PORT, "2"},    {ECode::APPLETALK_PAP, "3"},
    {ECode::NONE, "4"},             {ECode::LPD_SERVER, "5"},     {ECode::NETWARE_PSERVER, "6"},
    {ECode::SERVER_MESSAGE_BLOCK, "9"}, {ECode::IPP, "12"},       {ECode::USB, "13"},
    {ECode::PORT9100, "14"},        {ECode::END, ""},
};

// The units code of the time objects: 5 counts seconds (60 to the minute
// the properties give), 8 minutes.
long units_factor(long units, long* factor) {
  // A raw value of 1800 with code 5 is divided by 60 and gives 30 minutes; with code 8 it stays
  // 1800. Any other code fails and leaves the factor as the caller set it.
  if (units == 5) *factor = 60;
  else if (units == 8) *factor = 1;
  else return NPmdResult::PROPERTY_NOT_SUPPORTED;
  return 0;
}

}  // namespace

CPmdQVCMIDevice::CPmdQVCMIDevice(const char* product_id, const char* model_name,
                                 const CPmdChannelProfile::CCannelTypeIndex* table)
    : CPmdKCMIDevice(product_id, model_name, table ? table : kQVCMIChannels) {}

CPmdQVCMIDevice::~CPmdQVCMIDevice() = default;

// The KCMI part runs first, and the first failure ends the call with its code. Each lookup fills a
// local string, so a member changes only once its own lookup has succeeded; if the history lookup
// fails, the host system index is already set.
long CPmdQVCMIDevice::initialize(const IPmcNetworkAddress* address, const char* target_kind) {
  long rc = CPmdKCMIDevice::initialize(address, target_kind);
  if (rc != 0) return rc;
  std::string index;
  if ((rc = get_device_index(NPmdHrDeviceType::strKHrDeviceHostSystem, &index)) != 0) return rc;
  m_host_system_index = index;
  if ((rc = get_device_index(NPmdHrDeviceType::strKHrDeviceHostSystemHistory, &index)) != 0) return rc;
  m_host_system_history_index = index;
  return 0;
}

long CPmdQVCMIDevice::initialize_mib_access(IPmaMibCatalog* access) {
  long rc = CPmdKCMIDevice::initialize_mib_access(access);
  return rc != 0 ? rc : access->register_module(Q::MODULE);
}

// The two host system rows use the same type constants that initialize looks up, so the rows and
// those lookups have to change together.
long CPmdQVCMIDevice::create_device_type_table() {
  return fill_device_type_table({{NPmdHrDeviceType::strHrDevicePrinter, "1"},
                                 {NPmdHrDeviceType::strHrDeviceProcessor, "10"},
                                 {NPmdHrDeviceType::strKHrDeviceHostSystem, "101"},
                                 {NPmdHrDeviceType::strKHrDeviceScanner, "102"},
                                 {NPmdHrDeviceType::strKHrDeviceCopier, "103"},
                                 {NPmdHrDeviceType::strKHrDeviceFax, "104"},
                                 {NPmdHrDeviceType::strKHrDeviceHostSystemHistory, "151"}});
}

long CPmdQVCMIDevice::get_power_save_time_mib() const { return Q::POWER_SAVE_TIME; }

// Zero is refused here, unlike for the sleep time.
long CPmdQVCMIDevice::validate_power_save_time(long minutes) const {
  return minutes >= 6 && minutes <= 240 ? 0 : NPmdResult::BAD_ARGUMENT;
}

// Virtual, and called by the set step below, so a model that overrides it also changes which
// values can be written. Here 0 passes, 1 to 14 fail and 15 passes.
long CPmdQVCMIDevice::validate_sleep_time(long minutes) const {
  return minutes == 0 || (minutes >= 15 && minutes <= 240) ? 0 : NPmdResult::BAD_ARGUMENT;
}

// ------------------------------------------------------------ sleep time

long CPmdQVCMIDevice::add_mib_for_get_sleepTime(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  // The raw time means nothing without its units code, so both objects are requested under the
  // same printer index.
  long rc = add_read_once(scalars, Q::SLEEP_TIME, printer_index());
  return rc != 0 ? rc : add_read_once(scalars, Q::TIME_UNITS, printer_index());
}

long CPmdQVCMIDevice::add_property_result_for_get_sleepTime(const IPmaDataAccess* scalars,
                                                            const IPmaDataAccessListList*,
                                                            GetResults* results) const {
  long value = 0, units = 0, factor = 1;
  // Each step runs only if the one before it succeeded. The first failure code goes into the
  // result with the value 0.
  long rc = reply_number(scalars, Q::SLEEP_TIME, printer_index(), &value);
  if (rc == 0) rc = reply_number(scalars, Q::TIME_UNITS, printer_index(), &units);
  if (rc == 0) rc = units_factor(units, &factor);
  // Whole-number division drops the rest: 90 seconds are reported as 1 minute.
  return add_number_result(results, NPmdDeviceProperty::SLEEP_TIME, CPropertyCommon::TYPE_UNSIGNED,
                           rc == 0 ? value / factor : 0, rc);
}

long CPmdQVCMIDevice::add_mib_for_set_sleepTime(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                                bool* lock) const {
  const long minutes = data.get_number();
  // The range is checked in minutes, before scaling; a refused value returns before mode, lock or
  // the request is touched.
  long rc = validate_sleep_time(minutes);
  if (rc != 0) return rc;
  long factor = 1;
  if ((rc = get_power_save_time_factor(&factor)) != 0) return rc;
  raise(mode, lock, NPmdDeviceResetMode::RESET_NONE, false);
  // With a factor of 60, 30 minutes are written as 1800.
  return access->add_write_number(Q::SLEEP_TIME, printer_index(), NPmcAsnDatum::ASNTYPE_INTEGER, minutes * factor);
}

long CPmdQVCMIDevice::add_property_result_for_set_sleepTime(const IPmaDataAccess* reply, SetResults* results) const {
  return add_set_result(results, reply, NPmdDeviceProperty::SLEEP_TIME, Q::SLEEP_TIME, printer_index());
}
