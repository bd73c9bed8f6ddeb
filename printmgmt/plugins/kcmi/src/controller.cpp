// The objects under a KCMI device's controller, its fault history and its
// billing meters.
#include "CPmdKCMIDevice.h"
#include "CPmdKCMIObjects.h"

#include "NPmdKCMIText.h"
#include "NPmdMIBUtility.h"
#include "internal.h"


using namespace pmdkcmi;
namespace K = NPmdKCMIMib;
using CData = IPmdObject::CPropertyCommon::CData;
using CPropertyCommon = IPmdObject::CPropertyCommon;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;
using NPmdDeviceResetMode::RESET_BY_DEVICE;
using NPmdDeviceResetMode::RESET_NONE;

namespace {

// Detail codes of the controller's settings.
constexpr const char* kEthernetType = "11110231";
// Read from the device and not written here, unlike the configured type, which has its own code.
constexpr const char* kEthernetDetected = "11110232";
// Written just before the Ethernet type whenever the type is set, and not reported as a property
// of its own.
constexpr const char* kEthernetAutoNegotiation = "11110233";
constexpr const char* kWebServer = "14150900";
constexpr const char* kWebPort = "14150911";
constexpr const char* kWebConnections = "14150912";
constexpr const char* kWebTimeout = "14150913";
constexpr const char* kIpxAddress = "19130101";
constexpr const char* kIpxFrameType = "11120101";
// Goes with the IPX frame type as automatic negotiation goes with the Ethernet type: written
// first, and its failure reported as the frame type's.
constexpr const char* kIpxAutoFrameType = "11120103";
constexpr const char* kIpAddress = "14130101";
constexpr const char* kSubnetMask = "14130102";
constexpr const char* kGateway = "14130104";
constexpr const char* kDhcp = "14130400";
// Used on devices that have automatic IP beside DHCP. The DHCP status counts either of the two as
// on, and the set steps in this code turn this one off.
constexpr const char* kAutoIp = "14130410";
constexpr const char* kSalutation = "14156100";
constexpr const char* kFtpClient = "14150400";

// Detail switches: 1 on, 2 off.
constexpr long kOn = 1, kOff = 2;

// Builds and owns the instance string for one setting of the controller. The pointer from c_str()
// lives as long as the object. A temporary is fine within a single call, but a pointer that is
// kept longer, as in service_set, needs a named CDetail.
struct CDetail {
  std::string at;
  CDetail(const std::string& controller, const char* code) : at(instance(controller, code)) {}
  const char* c_str() const { return at.c_str(); }
};

// Reads use the DETAIL_INTEGER column and writes DETAIL_WRITE_INTEGER, with the same instance. A
// reply to a read has to be searched through this function and a reply to a write through
// write_result.
long read_number(const IPmaDataAccess* reply, const std::string& controller, const char* code, long* out) {
  return reply_number(reply, K::DETAIL_INTEGER, CDetail(controller, code).c_str(), out);
}

long add_number_read(IPmaDataAccess* access, const std::string& controller, const char* code) {
  return add_read_once(access, K::DETAIL_INTEGER, CDetail(controller, code).c_str());
}

// Access is used without a null test, so the caller must supply a list. The return value tells
// whether the write was queued, not whether the device accepted it.
long add_number_write(IPmaDataAccess* access, const std::string& controller, const char* code, long value) {
  return access->add_write_number(K::DETAIL_WRITE_INTEGER, CDetail(controller, code).c_str(),
                                  NPmcAsnDatum::ASNTYPE_INTEGER, value);
}

long write_result(const IPmaDataAccess* reply, const std::string& controller, const char* code) {
  return variable_result(reply, K::DETAIL_WRITE_INTEGER, CDetail(controller, code).c_str());
}

// The result of a two-variable write: the first's failure, else the second's.
long pair_result(SetResults* results, unsigned long id, const IPmaDataAccess* reply, const std::string& controller,
                 const char* first, const char* second) {
  // Adds a single result for the property, although two variables were written. The order of first
  // and second should follow the order of the writes, so that the earliest failure is the one
  // reported.
  IPmdObject::CSetPropertyResult r;
  r.id = id;
  r.result = write_result(reply, controller, first);
  if (r.result == 0) r.result = write_result(reply, controller, second);
  return results->add_tail(&r);
}

long set_result_of(SetResults* results, unsigned long id, long result) {
  IPmdObject::CSetPropertyResult r;
  r.id = id;
  r.result = result;
  return results->add_tail(&r);
}

// Integer detail reads: a mapped enumeration, a number, a switch.
template <class Map>
long enum_result(const IPmaDataAccess* reply, const std::string& controller, const char* code, unsigned long id,
                 Map map, GetResults* results) {
  // The map runs after a successful read alone. Otherwise 0 is passed along with the error, so a
  // mapping function need not expect values that never came from the device.
  long value = 0;
  long rc = read_number(reply, controller, code, &value);
  return add_number_result(results, id, CPropertyCommon::TYPE_ENUM, rc == 0 ? map(value) : 0, rc);
}

long number_result(const IPmaDataAccess* reply, const std::string& controller, const char* code, unsigned long id,
                   GetResults* results) {
  long value = 0;
  long rc = read_number(reply, controller, code, &value);
  return add_number_result(results, id, CPropertyCommon::TYPE_UNSIGNED, value, rc);
}

long switch_result(const IPmaDataAccess* reply, const std::string& controller, const char* code, unsigned long id,
                   GetResults* results) {
  // Just a 1 counts as on. The device's off value 2, or any other number, is reported as 0.
  long value = 0;
  long rc = read_number(reply, controller, code, &value);
  return add_number_result(results, id, CPropertyCommon::TYPE_BOOL, value == kOn ? 1 : 0, rc);
}

long octets_result(const IPmaDataAccess* reply, const std::string& controller, const char* code, unsigned long id,
                   GetResults* results) {
  // The datum may be used once reply_value has returned 0; until then the pointer is still null.
  // That is why text and length each test rc. The length is passed explicitly, so the bytes need
  // no terminating zero.
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(reply, K::DETAIL_OCTETS, CDetail(controller, code).c_str(), &value);
  return add_text_result(results, id, rc == 0 ? reinterpret_cast<const char*>(value->get_bytes()) : "",
                         rc == 0 ? value->get_length() : 0, rc);
}

long octets_write(IPmaDataAccess* access, const std::string& controller, const char* code, const CData& data) {
  // Data of another type has no text to send, so it is turned down before anything is queued.
  if (data.type != CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  return access->add_write(K::DETAIL_WRITE_OCTETS, CDetail(controller, code).c_str(),
                           NPmcAsnDatum::ASNTYPE_OCTET_STRING, data.text_bytes(), data.text_length());
}

long octets_write_result(SetResults* results, const IPmaDataAccess* reply, const std::string& controller,
                         const char* code, unsigned long id) {
  return add_set_result(results, reply, id, K::DETAIL_WRITE_OCTETS, CDetail(controller, code).c_str());
}

// True when ACCESS already holds a variable of MIB at INSTANCE.
bool holds(const IPmaDataAccess* access, long mib, const std::string& at) {
  // Goes through the whole list and compares both the column and the instance, since the same
  // instance may be queued in several columns. Entries whose id or instance cannot be fetched are
  // skipped. The null test on where comes before the comparison because a std::string must not be
  // compared with a null pointer.
  for (long i = 0; i < access->get_count(); ++i) {
    long id = 0;
    const char* where = nullptr;
    if (access->get_mib_id(i, &id) == 0 && id == mib && access->get_instance(i, &where) == 0 && where && at == where)
      return true;
  }
  return false;
}

// Gives null when the object belongs to a device of another class. Callers have to test for this
// before they ask about DHCP.
const CPmdKCMIDevice* kcmi_of(const CPmdObject* object) {
  return dynamic_cast<const CPmdKCMIDevice*>(object->get_device());
}

}  // namespace

// ------------------------------------------------------------ Ethernet

CPmdKCMIEthernet::CPmdKCMIEthernet(CPmdDevice* device, const char* controller_index, const char* interface_index)
    : CPmdIETFEthernet(device, interface_index), m_controller_index(controller_index) {}
CPmdKCMIEthernet::~CPmdKCMIEthernet() = default;

namespace {
// Translates the device's number into the property's. The two do not run in step: 5 becomes 2 and
// 7 becomes 4, while 1 and 3 stay as they are. An unknown number becomes 0. The switch in
// add_mib_for_set_type is the inverse, so a new type has to be added in both.
long ethernet_type_of(long device) {
  switch (device) {
    case 1: return 1;
    case 3: return 3;
    case 5: return 2;
    case 7: return 4;
    default: return 0;
  }
}
}  // namespace

long CPmdKCMIEthernet::add_mib_for_get_type(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_number_read(scalars, m_controller_index, kEthernetType);
}
long CPmdKCMIEthernet::add_property_result_for_get_type(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                        GetResults* r) const {
  // A device value of 5 is reported as type 2 through the mapping above.
  return enum_result(s, m_controller_index, kEthernetType, NPmdEthernetProperty::TYPE, ethernet_type_of, r);
}

// Automatic negotiation first (on for type 1 only), then the type.
long CPmdKCMIEthernet::add_mib_for_set_type(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                            bool* lock) const {
  // Holds the device's number for the requested type, so 4 is written as 7. The unknown type 0
  // falls to the default and is refused, which means a value read as unknown cannot be written
  // back.
  long device = 0;
  switch (data.get_number()) {
    case 1: device = 1; break;
    case 2: device = 5; break;
    case 3: device = 3; break;
    case 4: device = 7; break;
    default: return NPmdResult::BAD_ARGUMENT;
  }
  // Type 1 queues 1 (on) for negotiation and then 1 for the type. Type 2 queues 2 (off) and then
  // 5. Negotiation is written for every type, so a fixed type also cancels an earlier automatic
  // one.
  long rc = add_number_write(access, m_controller_index, kEthernetAutoNegotiation, device == 1 ? kOn : kOff);
  if (rc == 0) rc = add_number_write(access, m_controller_index, kEthernetType, device);
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdKCMIEthernet::add_property_result_for_set_type(const IPmaDataAccess* reply, SetResults* results) const {
  // Names the two codes in the order they were queued, so a refused negotiation switch is reported
  // ahead of the type.
  return pair_result(results, NPmdEthernetProperty::TYPE, reply, m_controller_index, kEthernetAutoNegotiation,
                     kEthernetType);
}

long CPmdKCMIEthernet::add_mib_for_get_detectedType(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_number_read(scalars, m_controller_index, kEthernetDetected);
}
long CPmdKCMIEthernet::add_property_result_for_get_detectedType(const IPmaDataAccess* s,
                                                                const IPmaDataAccessListList*,
                                                                GetResults* r) const {
  // Device value 1, which the set step pairs with automatic negotiation, is reported as 0 here,
  // since it does not say which type was found. Other numbers use the common mapping, so 7 gives
  // 4.
  return enum_result(
      s, m_controller_index, kEthernetDetected, NPmdEthernetProperty::DETECTED_TYPE,
      [](long v) { return v == 1 ? 0 : ethernet_type_of(v); }, r);
}

// ------------------------------------------------------------ embedded web server

CPmdKCMIEWS::CPmdKCMIEWS(CPmdDevice* device, const char* controller_index)
    : CPmdEWS(device), m_controller_index(controller_index) {}
CPmdKCMIEWS::~CPmdKCMIEWS() = default;

// Writes out the four steps of a web server property. The result argument is the function that
// reads the reply, value_of converts the number to be written and level is the reset to ask for.
// The lock is requested for every property, whatever the level. The helper names are resolved
// where the macro is used, so they may be defined after it.
#define KCMI_EWS_STEPS(name, code, id, result, value_of, level)                                                  \
  long CPmdKCMIEWS::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                          \
    return add_number_read(s, m_controller_index, code);                                                        \
  }                                                                                                             \
  long CPmdKCMIEWS::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,   \
                                                       GetResults* r) const {                                   \
    return result(s, m_controller_index, code, id, r);                                                          \
  }                                                                                                             \
  long CPmdKCMIEWS::add_mib_for_set_##name(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode, \
                                           bool* lock) const {                                                  \
    long rc = add_number_write(access, m_controller_index, code, value_of(data.get_number()));                 \
    if (rc == 0) raise(mode, lock, level, true);                                                                \
    return rc;                                                                                                  \
  }                                                                                                             \
  long CPmdKCMIEWS::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results) const { \
    return set_result_of(results, id, write_result(reply, m_controller_index, code));                          \
  }

namespace {
// The reverse of switch_result: any non-zero number is written as 1 and 0 as 2. Writing the
// property's 0 directly would not give the device its off value.
long switch_value(long on) { return on ? kOn : kOff; }
// Lets plain numbers pass through the same macro as the switch. No range is checked, so ports and
// limits reach the device as the caller gave them.
long same_value(long v) { return v; }
}  // namespace

// The status is the one switch among these four; the others are unsigned numbers written
// unchanged. The connection timeout differs in asking for no reset, though it still asks for the
// lock.
KCMI_EWS_STEPS(status, kWebServer, NPmdEWSProperty::STATUS, switch_result, switch_value, RESET_BY_DEVICE)
KCMI_EWS_STEPS(listenSocket, kWebPort, NPmdEWSProperty::LISTEN_SOCKET, number_result, same_value, RESET_BY_DEVICE)
KCMI_EWS_STEPS(maxConnections, kWebConnections, NPmdEWSProperty::MAX_CONNECTIONS, number_result, same_value,
               RESET_BY_DEVICE)
KCMI_EWS_STEPS(connectionTimeout, kWebTimeout, NPmdEWSProperty::CONNECTION_TIMEOUT, number_result, same_value,
               RESET_NONE)
#undef KCMI_EWS_STEPS

// ------------------------------------------------------------ IPX/SPX

CPmdKCMIIPXSPX::CPmdKCMIIPXSPX(CPmdDevice* device, const char* controller_index)
    : CPmdIPXSPX(device), m_controller_index(controller_index) {}
CPmdKCMIIPXSPX::~CPmdKCMIIPXSPX() = default;

long CPmdKCMIIPXSPX::add_mib_for_get_IPXAddress(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  // The address comes as raw octets and not as text, so it is read from the octet column and
  // converted in the result step.
  return add_read_once(scalars, K::DETAIL_OCTETS, CDetail(m_controller_index, kIpxAddress).c_str());
}

long CPmdKCMIIPXSPX::add_property_result_for_get_IPXAddress(const IPmaDataAccess* scalars,
                                                            const IPmaDataAccessListList*,
                                                            GetResults* results) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(scalars, K::DETAIL_OCTETS, CDetail(m_controller_index, kIpxAddress).c_str(), &value);
  std::string text;
  // Conversion runs on a successful read alone, because value is null otherwise. A conversion
  // error replaces rc and so becomes the property's result.
  if (rc == 0) rc = NPmdKCMIText::ipx_address_text(value->get_bytes(), value->get_length(), &text);
  return add_text_result(results, NPmdIPXSPXProperty::IPX_ADDRESS, text.data(),
                         static_cast<unsigned long>(text.size()), rc);
}

long CPmdKCMIIPXSPX::add_mib_for_get_frameType(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return add_number_read(scalars, m_controller_index, kIpxFrameType);
}
long CPmdKCMIIPXSPX::add_property_result_for_get_frameType(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                           GetResults* r) const {
  // Frame types 1 to 5 have the same numbers on both sides. Anything else, such as 6, is reported
  // as 0.
  return enum_result(
      s, m_controller_index, kIpxFrameType, NPmdIPXSPXProperty::FRAME_TYPE,
      [](long v) { return v >= 1 && v <= 5 ? v : 0; }, r);
}

// The automatic frame type first (on for frame type 5), then the type.
long CPmdKCMIIPXSPX::add_mib_for_set_frameType(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                               bool* lock) const {
  const long value = data.get_number();
  // The 0 that stands for an unknown type on reading is not accepted for writing. The test comes
  // before the first write, so the pair is not left half queued by a bad value.
  if (value < 1 || value > 5) return NPmdResult::BAD_ARGUMENT;
  // Frame type 5 queues 1 (on) for the automatic switch and then 5. Frame type 3 queues 2 (off)
  // and then 3. The switch is written in both cases, so that a fixed type ends the automatic
  // choice.
  long rc = add_number_write(access, m_controller_index, kIpxAutoFrameType, value == 5 ? kOn : kOff);
  if (rc == 0) rc = add_number_write(access, m_controller_index, kIpxFrameType, value);
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdKCMIIPXSPX::add_property_result_for_set_frameType(const IPmaDataAccess* reply, SetResults* results) const {
  // One result covers both writes, with the automatic switch checked first, as it was queued.
  return pair_result(results, NPmdIPXSPXProperty::FRAME_TYPE, reply, m_controller_index, kIpxAutoFrameType,
                     kIpxFrameType);
}

// ------------------------------------------------------------ TCP/IP

CPmdKCMITCPIP::CPmdKCMITCPIP(CPmdDevice* device, const char* controller_index)
    : CPmdTCPIP(device), m_controller_index(controller_index) {}
CPmdKCMITCPIP::~CPmdKCMITCPIP() = default;

const CPmdKCMIDevice* CPmdKCMITCPIP::kcmi() const { return kcmi_of(this); }

// Writes out the read steps alone. Setting the IP address also has to turn DHCP off and is written
// by hand further down, while the subnet mask and the gateway share a macro for their set steps.
#define KCMI_TCPIP_TEXT_STEPS(name, code, id)                                                                    \
  long CPmdKCMITCPIP::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                        \
    return add_read_once(s, K::DETAIL_OCTETS, CDetail(m_controller_index, code).c_str());                       \
  }                                                                                                             \
  long CPmdKCMITCPIP::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*, \
                                                         GetResults* r) const {                                 \
    return octets_result(s, m_controller_index, code, id, r);                                                   \
  }

// All three values are text in the octet column and are passed on as the device sends them,
// without parsing.
KCMI_TCPIP_TEXT_STEPS(IPAddress, kIpAddress, NPmdTCPIPProperty::IP_ADDRESS)
KCMI_TCPIP_TEXT_STEPS(subnetMask, kSubnetMask, NPmdTCPIPProperty::SUBNET_MASK)
KCMI_TCPIP_TEXT_STEPS(defaultGateWay, kGateway, NPmdTCPIPProperty::DEFAULT_GATEWAY)
#undef KCMI_TCPIP_TEXT_STEPS

#define KCMI_TCPIP_TEXT_SET(name, code, id)                                                                      \
  long CPmdKCMITCPIP::add_mib_for_set_##name(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode, \
                                             bool* lock) const {                                                \
    long rc = octets_write(access, m_controller_index, code, data);                                             \
    if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);                                                      \
    return rc;                                                                                                  \
  }                                                                                                             \
  long CPmdKCMITCPIP::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results)       \
      const {                                                                                                   \
    return octets_write_result(results, reply, m_controller_index, code, id);                                   \
  }

KCMI_TCPIP_TEXT_SET(subnetMask, kSubnetMask, NPmdTCPIPProperty::SUBNET_MASK)
KCMI_TCPIP_TEXT_SET(defaultGateWay, kGateway, NPmdTCPIPProperty::DEFAULT_GATEWAY)
#undef KCMI_TCPIP_TEXT_SET

long CPmdKCMITCPIP::add_mib_for_set_dhcp(bool on, IPmaDataAccess* access) const {
  // Queues the DHCP switch, and the automatic IP switch where there is one. Both the DHCP status
  // and the IP address come through here, and they may do so with the same access list. Mode and
  // lock are left to the callers.
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr || access == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool dhcp = false, auto_ip = false;
  long rc = device->has_dhcp(&dhcp);
  // On a device without DHCP this returns 0 with nothing queued. A caller that must report the
  // property as not supported has to test for DHCP itself.
  if (rc != 0 || !dhcp) return rc;
  const CDetail dhcp_at(m_controller_index, kDhcp);
  // A DHCP write already in the list is kept and not queued a second time. If the status was
  // queued as 1 and the IP address then asks for off, the list still holds the 1: the first
  // request stands.
  if (!holds(access, K::DETAIL_WRITE_INTEGER, dhcp_at.at) &&
      (rc = add_number_write(access, m_controller_index, kDhcp, on ? kOn : kOff)) != 0)
    return rc;
  if ((rc = device->has_dhcp_with_auto_ip(&auto_ip)) != 0) return rc;
  // Automatic IP is queued as off whether DHCP is being turned on or off. It too is left alone if
  // the list already holds a write for it.
  if (auto_ip && !holds(access, K::DETAIL_WRITE_INTEGER, CDetail(m_controller_index, kAutoIp).at))
    rc = add_number_write(access, m_controller_index, kAutoIp, kOff);
  return rc;
}

// A new address turns DHCP (and automatic IP) off in the same write.
long CPmdKCMITCPIP::add_mib_for_set_IPAddress(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                              bool* lock) const {
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr) return NPmdResult::BAD_ARGUMENT;
  // The address is queued first, so data that is not text is refused before the DHCP switches are
  // touched.
  long rc = octets_write(access, m_controller_index, kIpAddress, data);
  if (rc != 0) return rc;
  bool dhcp = false;
  if ((rc = device->has_dhcp(&dhcp)) != 0) return rc;
  if (dhcp && (rc = add_mib_for_set_dhcp(false, access)) != 0) return rc;
  // Reset and lock are requested once, after the address and the switches have all been queued. An
  // error on the way leaves mode and lock unchanged.
  raise(mode, lock, RESET_BY_DEVICE, true);
  return 0;
}

long CPmdKCMITCPIP::add_property_result_for_set_IPAddress(const IPmaDataAccess* reply, SetResults* results) const {
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool dhcp = false, auto_ip = false;
  long rc = device->has_dhcp(&dhcp);
  if (rc != 0) return rc;
  if (dhcp) {
    // The switches were part of the same write, so their outcome counts for the address. If the
    // device refuses to turn DHCP off, IP_ADDRESS gets that error, whatever happened to the
    // address itself.
    long r = write_result(reply, m_controller_index, kDhcp);
    if (r != 0) return set_result_of(results, NPmdTCPIPProperty::IP_ADDRESS, r);
    if ((rc = device->has_dhcp_with_auto_ip(&auto_ip)) != 0) return rc;
    // Automatic IP is checked after DHCP, and where it exists alone, since the variable was not
    // queued on other devices.
    if (auto_ip && (r = write_result(reply, m_controller_index, kAutoIp)) != 0)
      return set_result_of(results, NPmdTCPIPProperty::IP_ADDRESS, r);
  }
  // Reached when the switches went through or the device has none, so what remains is the
  // address's own result.
  return octets_write_result(results, reply, m_controller_index, kIpAddress, NPmdTCPIPProperty::IP_ADDRESS);
}

long CPmdKCMITCPIP::add_mib_for_get_dhcpStatus(IPmaDataAccess* scalars, IPmaDataAccess* tables) const {
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool dhcp = false, auto_ip = false;
  long rc = device->has_dhcp(&dhcp);
  if (rc != 0) return rc;
  // The result step answers not supported in this case as well, so the two tests must stay in
  // agreement.
  if (!dhcp) return add_mib_for_get_propertyNotSupported(scalars, tables);
  if ((rc = add_number_read(scalars, m_controller_index, kDhcp)) != 0) return rc;
  if ((rc = device->has_dhcp_with_auto_ip(&auto_ip)) != 0) return rc;
  // The second switch is queued where the device has it, and the result step asks the same
  // question before it looks for the value.
  return auto_ip ? add_number_read(scalars, m_controller_index, kAutoIp) : 0;
}

long CPmdKCMITCPIP::add_property_result_for_get_dhcpStatus(const IPmaDataAccess* scalars,
                                                           const IPmaDataAccessListList*,
                                                           GetResults* results) const {
  const CPmdKCMIDevice* device = kcmi();
  bool dhcp = false, auto_ip = false;
  // A wrong device, a failed question and a device without DHCP all end in the same not-supported
  // result, so the caller still gets an entry for the property.
  if (device == nullptr || device->has_dhcp(&dhcp) != 0 || !dhcp)
    return add_property_result_for_get_propertyNotSupported(NPmdTCPIPProperty::DHCP_STATUS,
                                                            CPropertyCommon::TYPE_BOOL, results);
  long on = 0, automatic = 0;
  long rc = read_number(scalars, m_controller_index, kDhcp, &on);
  if (rc == 0) rc = device->has_dhcp_with_auto_ip(&auto_ip);
  if (rc == 0 && auto_ip) rc = read_number(scalars, m_controller_index, kAutoIp, &automatic);
  // Either switch makes the status on: DHCP at 2 with automatic IP at 1 reports 1. This is why the
  // set step turns automatic IP off when it turns DHCP off; otherwise the status could still read
  // as on.
  const bool value = on == kOn || (auto_ip && automatic == kOn);
  return add_number_result(results, NPmdTCPIPProperty::DHCP_STATUS, CPropertyCommon::TYPE_BOOL, value ? 1 : 0, rc);
}

long CPmdKCMITCPIP::add_mib_for_set_dhcpStatus(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                               bool* lock) const {
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool dhcp = false;
  long rc = device->has_dhcp(&dhcp);
  if (rc != 0) return rc;
  // The refusal has to be made here, because add_mib_for_set_dhcp returns 0 for a device without
  // DHCP and the request would look like a success with nothing queued.
  if (!dhcp) return NPmdResult::PROPERTY_NOT_SUPPORTED;
  if ((rc = add_mib_for_set_dhcp(data.get_number() != 0, access)) != 0) return rc;
  raise(mode, lock, RESET_BY_DEVICE, true);
  return 0;
}

long CPmdKCMITCPIP::add_property_result_for_set_dhcpStatus(const IPmaDataAccess* reply, SetResults* results) const {
  const CPmdKCMIDevice* device = kcmi();
  bool dhcp = false, auto_ip = false;
  if (device == nullptr || device->has_dhcp(&dhcp) != 0 || !dhcp)
    return set_result_of(results, NPmdTCPIPProperty::DHCP_STATUS, NPmdResult::PROPERTY_NOT_SUPPORTED);
  long r = write_result(reply, m_controller_index, kDhcp);
  // Automatic IP is consulted after a good DHCP write, so a DHCP failure is the one reported. One
  // result is added for both switches.
  if (r == 0) {
    long rc = device->has_dhcp_with_auto_ip(&auto_ip);
    if (rc != 0) return rc;
    if (auto_ip) r = write_result(reply, m_controller_index, kAutoIp);
  }
  return set_result_of(results, NPmdTCPIPProperty::DHCP_STATUS, r);
}

// ------------------------------------------------------------ scanner

CPmdKCMIScanner::CPmdKCMIScanner(CPmdDevice* device, const char* controller_index)
    : CPmdScanner(device), m_controller_index(controller_index) {}
CPmdKCMIScanner::~CPmdKCMIScanner() = default;

namespace {
// Checks the presence variable before the switch. Any presence value other than 1 turns into
// PROPERTY_NOT_SUPPORTED and the switch is not looked up. Presence 1 with a switch of 2 reports 0,
// a service that exists but is off.
long service_result(const IPmaDataAccess* reply, const std::string& controller, const char* code, unsigned long id,
                    GetResults* results) {
  const CDetail at(controller, code);
  long present = 0, on = 0;
  long rc = reply_number(reply, K::DETAIL_PRESENT, at.c_str(), &present);
  if (rc == 0 && present != 1) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  if (rc == 0) rc = reply_number(reply, K::DETAIL_INTEGER, at.c_str(), &on);
  return add_number_result(results, id, CPropertyCommon::TYPE_BOOL, on == kOn ? 1 : 0, rc);
}
}  // namespace

// Common set step of the two scanner services. A write has no earlier reply to show whether the
// service exists, so the device is asked on the spot before anything is queued.
long CPmdKCMIScanner::service_set(unsigned long id, const char* code, const CData& data, IPmaDataAccess* access,
                                  CPmdDeviceResetMode* mode, bool* lock) const {
  // A named object, because the list below keeps a pointer into its string and both must last
  // until is_effective_rows returns.
  const CDetail at(m_controller_index, code);
  // The entry with the null pointer ends the list.
  const NPmdMIBUtility::CMIB list[] = {{K::DETAIL_PRESENT, at.c_str()}, {0, nullptr}};
  bool rows = false;
  long rc = NPmdMIBUtility::is_effective_rows(get_device(), list, &rows);
  if (rc != 0) return rc;
  // Without the service the base class decides what happens to the request. The id picks the
  // matching base step, and everything that is not the Salutation status goes to the FTP client
  // one, so a third service would need a branch of its own here.
  if (!rows) {
    return id == NPmdScannerProperty::SALUTATION_STATUS
               ? CPmdScanner::add_mib_for_set_salutationStatus(data, access, mode, lock)
               : CPmdScanner::add_mib_for_set_ftpClientStatus(data, access, mode, lock);
  }
  rc = add_number_write(access, m_controller_index, code, data.get_number() ? kOn : kOff);
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}

// Writes out the four steps of a scanner service. Reading queues two variables at the same
// instance, presence and switch, because service_result needs the first to judge the second.
#define KCMI_SCANNER_STEPS(name, code, id)                                                                        \
  long CPmdKCMIScanner::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                       \
    const CDetail at(m_controller_index, code);                                                                  \
    long rc = add_read_once(s, K::DETAIL_PRESENT, at.c_str());                                                   \
    return rc != 0 ? rc : add_read_once(s, K::DETAIL_INTEGER, at.c_str());                                       \
  }                                                                                                              \
  long CPmdKCMIScanner::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*, \
                                                           GetResults* r) const {                                \
    return service_result(s, m_controller_index, code, id, r);                                                   \
  }                                                                                                              \
  long CPmdKCMIScanner::add_mib_for_set_##name(const CData& data, IPmaDataAccess* access,                         \
                                               CPmdDeviceResetMode* mode, bool* lock) const {                    \
    return service_set(id, code, data, access, mode, lock);                                                      \
  }                                                                                                              \
  long CPmdKCMIScanner::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* results)      \
      const {                                                                                                    \
    return set_result_of(results, id, write_result(reply, m_controller_index, code));                           \
  }

KCMI_SCANNER_STEPS(salutationStatus, kSalutation, NPmdScannerProperty::SALUTATION_STATUS)
KCMI_SCANNER_STEPS(ftpClientStatus, kFtpClient, NPmdScannerProperty::FTP_CLIENT_STATUS)
#undef KCMI_SCANNER_STEPS

// ------------------------------------------------------------ fault history

CPmdKCMISystemFaultHistory::CPmdKCMISystemFaultHistory(CPmdDevice* device) : CPmdSystemFaultHistory(device) {}

// Queues the three columns of the fault table. The code column later defines the rows, and the
// other two are matched to it by instance, so all three are needed to describe one fault. The
// first failure ends the loop.
long CPmdKCMISystemFaultHistory::add_mib_for_fault_table(IPmaDataAccess* access) const {
  for (long mib : {K::FAULT_CODE, K::FAULT_DESCRIPTION, K::FAULT_TIME}) {
    long rc = access->add_read(mib, nullptr);
    if (rc != 0) return rc;
  }
  return 0;
}

// The rows are those of the fault code column. A missing reply and a reply without that column
// both give null, so the caller must test for it.
const IPmaDataAccess* CPmdKCMISystemFaultHistory::get_fault_rows(const IPmaDataAccessListList* reply) const {
  const IPmaDataAccess* rows = nullptr;
  return reply != nullptr && reply->find_list(K::FAULT_CODE, &rows) == 0 ? rows : nullptr;
}

// The row's index is a position in the code column itself, so the value can be fetched directly
// without comparing instances. The output is written on success alone.
long CPmdKCMISystemFaultHistory::get_fault_code(const CRow& row, long* out) const {
  const IPmcAsnDatum* value = nullptr;
  long long number = 0;
  long rc = row.rows->get_value(row.index, &value);
  if (rc == 0) rc = value->get_number(&number);
  if (rc == 0) *out = static_cast<long>(number);
  return rc;
}

namespace {
// The value of column MIB in the row of ROW.
long row_value(const CPmdSystemFaultHistory::CRow& row, long mib, const IPmcAsnDatum** out) {
  // Takes the instance of the row in the code column and looks for that same instance in the other
  // column. Going by position would pair the wrong values if one column lacked an entry.
  const char* at = nullptr;
  const IPmaDataAccess* column = nullptr;
  long rc = row.rows->get_instance(row.index, &at);
  if (rc == 0) rc = row.table->find_list(mib, &column);
  if (rc == 0) rc = column->find_value(mib, at, out);
  // A positive code from the steps above becomes NOT_BOUND; 0 and negative codes pass through
  // unchanged.
  return rc > 0 ? NPmdResult::NOT_BOUND : rc;
}
}  // namespace

long CPmdKCMISystemFaultHistory::get_fault_description(const CRow& row, const IPmcAsnDatum** out) const {
  return row_value(row, K::FAULT_DESCRIPTION, out);
}

long CPmdKCMISystemFaultHistory::get_fault_time(const CRow& row, NPmdTypes::CTime* out) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = row_value(row, K::FAULT_TIME, &value);
  // The time is parsed from raw octets, and not before the lookup has succeeded, since value is
  // null until then. A parsing error is returned like a lookup error.
  return rc != 0 ? rc : NPmdKCMIText::fault_time(value->get_bytes(), value->get_length(), out);
}

// ------------------------------------------------------------ billing meter

CPmdKCMIBillingMeter::CPmdKCMIBillingMeter(CPmdDevice* device, const char* instance, long number, long type)
    : CPmdBillingMeter(device), m_instance(instance ? instance : ""), m_number(number), m_type(type) {}
CPmdKCMIBillingMeter::~CPmdKCMIBillingMeter() = default;

// The number and the type of a meter are fixed when the object is built. Their get steps queue
// nothing, and the result steps answer from the members without looking at the reply.
long CPmdKCMIBillingMeter::add_mib_for_get_number(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdKCMIBillingMeter::add_property_result_for_get_number(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                              GetResults* results) const {
  // The result is 0 in every case, as no read stands behind it that could fail.
  return add_number_result(results, NPmdBillingMeterProperty::NUMBER, CPropertyCommon::TYPE_UNSIGNED, m_number, 0);
}

long CPmdKCMIBillingMeter::add_mib_for_get_type(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdKCMIBillingMeter::add_property_result_for_get_type(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                            GetResults* results) const {
  return add_number_result(results, NPmdBillingMeterProperty::TYPE, CPropertyCommon::TYPE_ENUM, m_type, 0);
}

long CPmdKCMIBillingMeter::add_mib_for_get_count(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  // The count is the one value of the meter that comes from the device. It is addressed by
  // m_instance, which is empty if the constructor was given a null pointer.
  return scalars->add_read(K::METER_COUNTER, m_instance.c_str());
}
long CPmdKCMIBillingMeter::add_property_result_for_get_count(const IPmaDataAccess* scalars,
                                                             const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  long value = 0;
  // Uses the same column and instance as the queued read. An error goes into the result entry
  // through rc, and the return value tells whether the entry could be added.
  long rc = reply_number(scalars, K::METER_COUNTER, m_instance.c_str(), &value);
  return add_number_result(results, NPmdBillingMeterProperty::COUNT, CPropertyCommon::TYPE_UNSIGNED, value, rc);
}
