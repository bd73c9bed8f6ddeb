// The legacy device's Ethernet interface, IPX/SPX and TCP/IP objects.
#include "CPmdLegacyNetwork.h"

#include "NPmdLegacyText.h"
#include "NPmdProperty.h"
#include "access.h"

using namespace pmdold;
namespace EN = NPmdEthernetProperty;
namespace IX = NPmdIPXSPXProperty;
namespace TC = NPmdTCPIPProperty;

namespace {

// Turns reads and writes of the Ethernet, IPX/SPX and TCP/IP properties into SNMP request entries,
// and the replies back into property results. The work comes in pairs: an add_mib step queues a
// MIB variable, and the matching add_property_result step looks the same variable up in the reply,
// so both must use one id. Frame type and IP addresses are read through one variable and written
// through another. A successful set step of these also asks for a device reset. Properties with no
// variable here are answered by a fixed value or by the base class's read-only and not-supported
// steps.
constexpr long kHardwareAddress = 12016;
constexpr long kFrameTypeRead = 12050;
constexpr long kIpxAddress = 12051;
constexpr long kFrameTypeWrite = 12076;
// kIpRead and kIpWrite share one index: 0 is the IP address, 1 the subnet mask, 2 the default
// gateway. Keep both in the same order, or a set would change a different address from the one a
// get shows.
constexpr long kIpRead[] = {12091, 12092, 12093};
constexpr long kIpWrite[] = {12095, 12096, 12097};

// The pointer points into the string itself, so it is good only while that string lives unchanged.
// The length has to travel separately, because the octets are raw and may contain zeros.
const unsigned char* bytes_of(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A text of MIB formed by FORM, or the read's failure.
template <class Form>
long text_result(const IPmaDataAccess* reply, long mib, unsigned long id, GetResults* results, Form form) {
  std::string value, text;
  // The steps are chained on rc: a failed read skips the formatter and leaves the text empty.
  long rc = get_value(reply, mib, nullptr, &value);
  if (rc == 0) rc = form(bytes_of(value), static_cast<unsigned long>(value.size()), &text);
  // The read's or the formatter's failure goes into the property's result. The return value only
  // tells whether that result could be added to the list.
  return add_text_result(results, id, rc, text);
}

}  // namespace

// ------------------------------------------------------------ Ethernet

CPmdLegacyEthernet::CPmdLegacyEthernet(CPmdDevice* device) : CPmdEthernet(device) {}
CPmdLegacyEthernet::~CPmdLegacyEthernet() = default;

// The list pointer is left untouched, so a caller must look at the return code before using it.
long CPmdLegacyEthernet::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdLegacyEthernet::add_mib_for_get_address(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_get_entry(scalars, kHardwareAddress, nullptr);
}

long CPmdLegacyEthernet::add_property_result_for_get_address(const IPmaDataAccess* scalars,
                                                             const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  // The variable holds raw octets, and the formatter turns them into the text the property shows.
  return text_result(scalars, kHardwareAddress, EN::ADDRESS, results, NPmdLegacyText::hardware_address);
}

// The type has no variable to ask for, so nothing is queued and the result step below reports a
// constant 0 with success, without looking at the reply.
long CPmdLegacyEthernet::add_mib_for_get_type(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdLegacyEthernet::add_property_result_for_get_type(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                          GetResults* results) const {
  return add_number_result(results, EN::TYPE, CPropertyCommon::TYPE_ENUM, 0, 0);
}
long CPmdLegacyEthernet::add_mib_for_set_type(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                              bool* lock) const {
  // Reading gives a fixed value, so a set is handed to the base class's read-only step, and its
  // result to the matching read-only result step.
  return add_mib_for_set_propertyReadOnly(data, access, mode, lock);
}
long CPmdLegacyEthernet::add_property_result_for_set_type(const IPmaDataAccess* reply, SetResults* results) const {
  return add_property_result_for_set_propertyReadOnly(reply, results);
}

// Handled like the type: no entry is queued, and the value is a constant 0.
long CPmdLegacyEthernet::add_mib_for_get_detectedType(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdLegacyEthernet::add_property_result_for_get_detectedType(const IPmaDataAccess*,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* results) const {
  return add_number_result(results, EN::DETECTED_TYPE, CPropertyCommon::TYPE_ENUM, 0, 0);
}

// ------------------------------------------------------------ IPX/SPX

CPmdLegacyIPXSPX::CPmdLegacyIPXSPX(CPmdDevice* device) : CPmdIPXSPX(device) {}
CPmdLegacyIPXSPX::~CPmdLegacyIPXSPX() = default;

long CPmdLegacyIPXSPX::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdLegacyIPXSPX::add_mib_for_get_IPXAddress(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_get_entry(scalars, kIpxAddress, nullptr);
}

long CPmdLegacyIPXSPX::add_property_result_for_get_IPXAddress(const IPmaDataAccess* scalars,
                                                              const IPmaDataAccessListList*,
                                                              GetResults* results) const {
  return text_result(scalars, kIpxAddress, IX::IPX_ADDRESS, results, NPmdLegacyText::ipx_address);
}

long CPmdLegacyIPXSPX::add_mib_for_get_frameType(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_get_entry(scalars, kFrameTypeRead, nullptr);
}

// The device numbers frame types 1-6 as the property's 3, 1, 2, 4, 6, 7
// when reading, and takes the property's 1-5 as 2, 3, 1, 4, 5 when writing.
long CPmdLegacyIPXSPX::add_property_result_for_get_frameType(const IPmaDataAccess* scalars,
                                                             const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  // Indexed by the device's number minus one: a device value of 2 gives kRead[1], which is 1.
  static constexpr long kRead[] = {3, 1, 2, 4, 6, 7};
  long value = 0;
  long rc = get_integer(scalars, kFrameTypeRead, nullptr, &value);
  // A failed read and a number outside 1 to 6 both give type 0. They differ in the result code:
  // the failed read carries its error, the unknown number carries success. The range test also
  // keeps the index inside the table.
  const long type = rc == 0 && value >= 1 && value <= 6 ? kRead[value - 1] : 0;
  IPmdObject::CGetPropertyResult r;
  r.id = IX::FRAME_TYPE;
  r.data = CData::number(CPropertyCommon::TYPE_ENUM, type);
  r.result = rc;
  return results->add_tail(&r);
}

long CPmdLegacyIPXSPX::add_mib_for_set_frameType(const CData& data, IPmaDataAccess* access,
                                                 CPmdDeviceResetMode* mode, bool* lock) const {
  // Indexed by the property's value minus one: property 1 is sent as kWrite[0], which is 2, and
  // the read table turns a device 2 back into 1. Change the two tables together.
  static constexpr long kWrite[] = {2, 3, 1, 4, 5};
  const long type = data.get_number();
  // Checked before anything is queued, so a refused value leaves the request as it was. Types 6
  // and 7 can be reported by a read but are not accepted here.
  if (type < 1 || type > 5) return NPmdResult::BAD_ARGUMENT;
  long rc = add_set_integer(access, kFrameTypeWrite, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, kWrite[type - 1]);
  // The reset is demanded only once the entry is queued; a failure before that leaves mode and
  // lock alone.
  if (rc == 0) demand(mode, lock, NPmdDeviceResetMode::RESET_BY_PLUGIN, true);
  return rc;
}

long CPmdLegacyIPXSPX::add_property_result_for_set_frameType(const IPmaDataAccess* reply,
                                                             SetResults* results) const {
  // The outcome is looked up under the write variable, since that is the one the set request
  // carried.
  return add_set_result(results, reply, IX::FRAME_TYPE, kFrameTypeWrite, nullptr);
}

// ------------------------------------------------------------ TCP/IP

CPmdLegacyTCPIP::CPmdLegacyTCPIP(CPmdDevice* device) : CPmdTCPIP(device) {}
CPmdLegacyTCPIP::~CPmdLegacyTCPIP() = default;

long CPmdLegacyTCPIP::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

namespace {

// Shared set step of the three addresses. It takes text, parses it into four octets and queues
// those as an octet string of length 4. Each step runs only if the one before succeeded, so text
// that does not parse queues nothing and demands no reset.
long address_set(long mib, const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode, bool* lock) {
  // The type is tested first because the text accessors below are meaningful only for a text
  // value.
  if (data.type != IPmdObject::CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  unsigned char octets[4];
  long rc = NPmdLegacyText::parse_ip_address(data.text_bytes(), data.text_length(), octets);
  if (rc == 0) rc = add_set_octets(access, mib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, octets, 4);
  if (rc == 0) demand(mode, lock, NPmdDeviceResetMode::RESET_BY_PLUGIN, true);
  return rc;
}

}  // namespace

// Defines the get, get-result, set and set-result methods of one address property. The index picks
// the variable from both tables, the gets using kIpRead and the sets kIpWrite, and id is the
// property both results are reported under.
#define PMD_LEGACY_ADDRESS(name, index, id)                                                                     \
  long CPmdLegacyTCPIP::add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess*) const {               \
    return add_get_entry(scalars, kIpRead[index], nullptr);                                                    \
  }                                                                                                            \
  long CPmdLegacyTCPIP::add_property_result_for_get_##name(const IPmaDataAccess* scalars,                       \
                                                           const IPmaDataAccessListList*, GetResults* results)  \
      const {                                                                                                  \
    return text_result(scalars, kIpRead[index], id, results, NPmdLegacyText::ip_address);                      \
  }                                                                                                            \
  long CPmdLegacyTCPIP::add_mib_for_set_##name(const CData& data, IPmaDataAccess* access,                      \
                                               CPmdDeviceResetMode* mode, bool* lock) const {                  \
    return address_set(kIpWrite[index], data, access, mode, lock);                                             \
  }                                                                                                            \
  long CPmdLegacyTCPIP::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results)    \
      const {                                                                                                  \
    return add_set_result(results, reply, id, kIpWrite[index], nullptr);                                       \
  }

PMD_LEGACY_ADDRESS(IPAddress, 0, TC::IP_ADDRESS)
PMD_LEGACY_ADDRESS(subnetMask, 1, TC::SUBNET_MASK)
PMD_LEGACY_ADDRESS(defaultGateWay, 2, TC::DEFAULT_GATEWAY)

long CPmdLegacyTCPIP::add_mib_for_get_dhcpStatus(IPmaDataAccess* scalars, IPmaDataAccess* tables) const {
  // All four DHCP steps go to the base class's not-supported steps. The get result still names the
  // property and its boolean type.
  return add_mib_for_get_propertyNotSupported(scalars, tables);
}
long CPmdLegacyTCPIP::add_property_result_for_get_dhcpStatus(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  return add_property_result_for_get_propertyNotSupported(TC::DHCP_STATUS, CPropertyCommon::TYPE_BOOL, results);
}
long CPmdLegacyTCPIP::add_mib_for_set_dhcpStatus(const CData& data, IPmaDataAccess* access,
                                                 CPmdDeviceResetMode* mode, bool* lock) const {
  return add_mib_for_set_propertyNotSupported(data, access, mode, lock);
}
long CPmdLegacyTCPIP::add_property_result_for_set_dhcpStatus(const IPmaDataAccess* reply,
                                                             SetResults* results) const {
  return add_property_result_for_set_propertyNotSupported(reply, results);
}
