// Ethernet interface, TCP/IP and IPX/SPX protocols, embedded web server.
#include "CPmdDevice.h"
#include "CPmdNetwork.h"
#include "dispatch.h"
#include "dispatch_cases.h"
#include "pmcNetKit.h"

#include <cstring>

using namespace pmdbase;
namespace EN = NPmdEthernetProperty;
namespace TC = NPmdTCPIPProperty;
namespace IX = NPmdIPXSPXProperty;
namespace EW = NPmdEWSProperty;

namespace {
// Address kinds of the network kit that reach a device over IP.
constexpr long kIPv4 = 1, kIPv6 = 4;
}  // namespace

// ------------------------------------------------------------ Ethernet

CPmdEthernet::CPmdEthernet(CPmdDevice* device) : CPmdObject(device) {}
CPmdEthernet::~CPmdEthernet() = default;

// One list feeds both read passes, so a property added here enters the request and the result
// together. The set passes spell out their cases because only the type is writable.
#define PMD_ETHERNET_PROPERTIES(X) X(EN::ADDRESS, address) X(EN::TYPE, type) X(EN::DETECTED_TYPE, detectedType)

// First half of a read: each known id adds what it needs to the request. The case macros are given
// no variables, so whatever they use of the enclosing function they find by name; keep the
// parameter and lambda names when editing.
long CPmdEthernet::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                   IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_ETHERNET_PROPERTIES(PMD_CASE_GET)
      default: return 0;
    }
  });
}

// Second half of a read, run on the same ids once the replies are in. It must know the same
// properties as the request pass, otherwise a value would be fetched without being reported.
long CPmdEthernet::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                   const IPmaDataAccessListList* t,
                                                   IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_ETHERNET_PROPERTIES(PMD_CASE_RESULT)
      default: return 0;
    }
  });
}

// Only the type has a set step. The address and the detected type are named as read-only, so a
// write to them is told apart from an unknown id, which the default case passes over.
long CPmdEthernet::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                   CPmdDeviceResetMode* mode, bool* lock) const {
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::Always,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    switch (v.id) {
                      PMD_CASE_SET(EN::TYPE, type)
                      PMD_CASE_READ_ONLY(EN::ADDRESS)
                      PMD_CASE_READ_ONLY(EN::DETECTED_TYPE)
                      default: return 0;
                    }
                  });
}

// Mirrors the cases of the set pass, so that a written type gets its result from the reply.
long CPmdEthernet::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                   IPmcPtrList<CSetPropertyResult>* r) const {
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      PMD_CASE_SET_RESULT(EN::TYPE, type)
      PMD_CASE_READ_ONLY(EN::ADDRESS)
      PMD_CASE_READ_ONLY(EN::DETECTED_TYPE)
      default: return 0;
    }
  });
}

// The type needs handlers for reading and writing, the detected type only for reading, since both
// set passes send it to the read-only case. That is why two different macros are used.
PMD_DEFINE_NOT_SUPPORTED(CPmdEthernet, type, EN::TYPE, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdEthernet, detectedType, EN::DETECTED_TYPE, TYPE_ENUM)

// ------------------------------------------------------------ TCP/IP

CPmdTCPIP::CPmdTCPIP(CPmdDevice* device) : CPmdObject(device) {}
CPmdTCPIP::~CPmdTCPIP() = default;

// This list serves three passes: request, read result and set result. The pass that builds the set
// request is written by hand, because two of its properties also affect the waiting, so a new
// writable property must be added there as well.
#define PMD_TCPIP_PROPERTIES(X)                                                                     \
  X(TC::IP_ADDRESS, IPAddress) X(TC::SUBNET_MASK, subnetMask) X(TC::DEFAULT_GATEWAY, defaultGateWay) \
  X(TC::DHCP_STATUS, dhcpStatus)

// Collects the requests for the listed properties; ids outside the list add nothing and return 0.
long CPmdTCPIP::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_TCPIP_PROPERTIES(PMD_CASE_GET)
      default: return 0;
    }
  });
}

// Has to see the ids that the request pass saw, because it reads the reply to the items queued
// there.
long CPmdTCPIP::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                const IPmaDataAccessListList* t,
                                                IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_TCPIP_PROPERTIES(PMD_CASE_RESULT)
      default: return 0;
    }
  });
}

// Returns the kind of address the device is reached at, or 0 when there is no device or address;
// the second output is then left as the caller set it. The comparison is optional and runs only
// when both pointers are given.
long CPmdTCPIP::reached_address_kind(const CPropertyCommon::CData* text, bool* differs) const {
  CPmdDevice* device = get_device();
  IPmcNetworkAddress* address = device ? device->get_network_address() : nullptr;
  if (address == nullptr) return 0;
  const long kind = address->get_kind();
  if (text != nullptr && differs != nullptr) {
    // The new address as the set value gives it (bytes and length) against
    // the numeric text of the address the device is reached at.
    const char* held = address->get_address_text();
    // The length is asked for only when the value is text. Any other type counts as different,
    // whatever it holds. The comparison is by spelling: the same address written with extra zeros
    // has another length and so differs too.
    const std::size_t length = text->type == CPropertyCommon::TYPE_TEXT ? text->text_length() : 0;
    *differs = text->type != CPropertyCommon::TYPE_TEXT || text->text_bytes() == nullptr ||
               std::strlen(held) != length || std::memcmp(held, text->text_bytes(), length) != 0;
  }
  // The address object is ours to give back, and its text is used above, so the release has to
  // follow the comparison.
  address->release();
  return kind;
}

// The steps share one reset-mode record, so a step may raise the level or
// the wait mode for the whole write.  A new address or a DHCP change on a
// device reached over IP asks not to wait for the start-up.  What was
// gathered reaches the caller also when a step fails.
long CPmdTCPIP::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                CPmdDeviceResetMode* mode, bool* lock) const {
  if (mode == nullptr || lock == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Starts from a default record instead of the caller's, so the steps see only each other's
  // changes. The caller's record is merged in at the end.
  CPmdDeviceResetMode shared;
  bool wish = false;
  // Only ever raises the wait mode: a step that has already asked for something higher than
  // NO_WAIT keeps it.
  auto no_wait = [&shared] {
    if (shared.wait < NPmdSetPropertyMode::NO_WAIT) shared.wait = NPmdSetPropertyMode::NO_WAIT;
  };
  // Runs one step per value and returns the step's code to the walk. Each step starts with its own
  // lock flag at false, so it cannot clear the wish of an earlier one.
  long rc = walk_values(values, [&](const CProperty& v) -> long {
    bool l = false;
    long r = 0;
    switch (v.id) {
      case TC::IP_ADDRESS: {
        r = add_mib_for_set_IPAddress(v.data, a, &shared, &l);
        bool differs = false;
        // A failed step must not change the waiting, so the address is looked at only after
        // success. Writing the address the device already has leaves the wait mode alone, since
        // the connection is not about to move.
        if (r == 0) {
          const long kind = reached_address_kind(&v.data, &differs);
          if ((kind == kIPv4 || kind == kIPv6) && differs) no_wait();
        }
        break;
      }
      case TC::SUBNET_MASK: r = add_mib_for_set_subnetMask(v.data, a, &shared, &l); break;
      case TC::DEFAULT_GATEWAY: r = add_mib_for_set_defaultGateWay(v.data, a, &shared, &l); break;
      case TC::DHCP_STATUS: {
        r = add_mib_for_set_dhcpStatus(v.data, a, &shared, &l);
        if (r == 0) {
          // There is no new address to compare here, so nulls are passed and only the kind counts.
          // A successful DHCP write over IP therefore asks not to wait even when it repeats the
          // present setting.
          const long kind = reached_address_kind(nullptr, nullptr);
          if (kind == kIPv4 || kind == kIPv6) no_wait();
        }
        break;
      }
      default: break;
    }
    // Once true, the wish stays true: flags true, false, false still ask for the lock. The line
    // stands before the return so that a failing step's wish is counted as well.
    wish = wish || l;
    return r;
  });
  // Level and wait are merged as the higher of two values, so a caller's stronger demand survives.
  // If the caller holds 2 and the steps reach 1, it stays 2. This relies on the enum values rising
  // with the strength of the demand. The lock flag, by contrast, is overwritten, not merged.
  if (shared.level > mode->level) mode->level = shared.level;
  if (shared.wait > mode->wait) mode->wait = shared.wait;
  *lock = wish;
  return rc;
}

// Uses the full property list, so all four properties the set pass can write are looked up in the
// reply.
long CPmdTCPIP::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                IPmcPtrList<CSetPropertyResult>* r) const {
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      PMD_TCPIP_PROPERTIES(PMD_CASE_SET_RESULT)
      default: return 0;
    }
  });
}

PMD_DEFINE_NOT_SUPPORTED(CPmdTCPIP, dhcpStatus, TC::DHCP_STATUS, TYPE_BOOL)

// ------------------------------------------------------------ IPX/SPX

CPmdIPXSPX::CPmdIPXSPX(CPmdDevice* device) : CPmdObject(device) {}
CPmdIPXSPX::~CPmdIPXSPX() = default;

// Used by the two read passes only. The set passes do not expand it, since it would bring the
// address in as a writable property.
#define PMD_IPXSPX_PROPERTIES(X) X(IX::IPX_ADDRESS, IPXAddress) X(IX::FRAME_TYPE, frameType)

// Queues the requests for the address and the frame type, while other ids are passed over without
// an error.
long CPmdIPXSPX::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                 IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_IPXSPX_PROPERTIES(PMD_CASE_GET)
      default: return 0;
    }
  });
}

// Expands the same list as the request pass, so that each property queued there has a matching
// result step.
long CPmdIPXSPX::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                 const IPmaDataAccessListList* t,
                                                 IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_IPXSPX_PROPERTIES(PMD_CASE_RESULT)
      default: return 0;
    }
  });
}

// The address is skipped: only the frame type is written.
long CPmdIPXSPX::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                 CPmdDeviceResetMode* mode, bool* lock) const {
  // An address among the values reaches the default case and returns 0. The frame type in the same
  // write still goes out, where a read-only case would have answered with an error.
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::Always,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    switch (v.id) {
                      PMD_CASE_SET(IX::FRAME_TYPE, frameType)
                      default: return 0;
                    }
                  });
}

// Keeps in step with the set pass: the address was not written, so it gets no result here. A
// caller that sets both values should expect a result for the frame type alone.
long CPmdIPXSPX::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                 IPmcPtrList<CSetPropertyResult>* r) const {
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      PMD_CASE_SET_RESULT(IX::FRAME_TYPE, frameType)
      default: return 0;
    }
  });
}

// ------------------------------------------------------------ embedded web server

CPmdEWS::CPmdEWS(CPmdDevice* device) : CPmdObject(device) {}
CPmdEWS::~CPmdEWS() = default;

// All four passes of this class expand this list, so each property in it needs a handler for the
// read request, the read result, the set request and the set result.
#define PMD_EWS_PROPERTIES(X)                                                                        \
  X(EW::STATUS, status) X(EW::LISTEN_SOCKET, listenSocket) X(EW::MAX_CONNECTIONS, maxConnections) \
  X(EW::CONNECTION_TIMEOUT, connectionTimeout)

// Unknown ids return 0, which lets a mixed list of ids pass through.
long CPmdEWS::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                              IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_EWS_PROPERTIES(PMD_CASE_GET)
      default: return 0;
    }
  });
}

long CPmdEWS::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                              const IPmaDataAccessListList* t,
                                              IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_EWS_PROPERTIES(PMD_CASE_RESULT)
      default: return 0;
    }
  });
}

// Each property of the web server is writable, so the shared list can be used here without
// read-only cases.
long CPmdEWS::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                              CPmdDeviceResetMode* mode, bool* lock) const {
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::Always,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    switch (v.id) {
                      PMD_EWS_PROPERTIES(PMD_CASE_SET)
                      default: return 0;
                    }
                  });
}

// Runs over the values that were written, not over ids, and looks up each one's outcome in the
// reply.
long CPmdEWS::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                              IPmcPtrList<CSetPropertyResult>* r) const {
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      PMD_EWS_PROPERTIES(PMD_CASE_SET_RESULT)
      default: return 0;
    }
  });
}
