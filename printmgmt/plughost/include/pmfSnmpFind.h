// The SNMP find method: finds the devices that answer a GET of sysObjectID
// over SNMPv1 on UDP.
//
// Its broadcast address is the target of the find: "255.255.255.255" sends
// one request to the limited broadcast and takes answers from any host; an
// address ending in 255 asks each host .1 to .254 of its /24 (routers drop
// directed broadcasts, and agents on loopback never see one); any other
// address is asked alone.  Every request goes out at once from one UDP
// socket, to port 161 unless the address names another; answers are taken
// until the time-out, or until every asked host has answered or refused
// (nothing listening), and the requests still unanswered are sent again for
// each retry, the time-out shared out between the rounds.  A result's
// product id is the device's sysObjectID (dotted text).  The read community
// is the setting "StandardDevice.ReadCommunity" (fd/secret_setting.h).
//
// Only answers from an asked host carrying that host's request id count
// (any host for a broadcast, with the one id sent), so no stray datagram
// adds a device.  IPv4 only: set_broadcast_address refuses other kinds
// with -2.  Time-out 3000 ms and one retry unless set.
#pragma once

#include <pmmplughost_export.h>

#include "pmfFindMethod.h"

extern "C" {
// A new SNMP find method (ended by its destroy()); RESULT (when given) 0,
// or -3 with null.
PMMPLUGHOST_EXPORT IPmfFindMethod* pmf_create_snmp_find_method(long* result);
}
