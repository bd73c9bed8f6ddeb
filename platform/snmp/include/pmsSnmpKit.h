// Raw SNMP requests on OIDs and the trap listener.
//
// pms_create_pdu / _target / _snmp_manager / _request send one request and
// wait for its answer; pms_create_trap_listener receives SNMP v1/v2c traps
// on a local UDP port and hands each one to a callback on its own thread.
#pragma once

#include <fd_snmp_export.h>

#include "PmcAsnDatum.h"

#include <string>

class IPmcNetworkAddress;

namespace NPmsSnmp {
enum EPduType : long { PDU_GET = 0, PDU_GET_NEXT = 1, PDU_SET = 3 };
inline constexpr long ERR_BUSY = -7;
}  // namespace NPmsSnmp

class FD_SNMP_EXPORT IPmsPdu {
 public:
  virtual void release() = 0;
  virtual long set_type(long type) = 0;
  virtual long get_type() const = 0;
  // Adds a variable; VALUE may be null (for a read).  Both are copied.
  virtual long add_variable(const IPmcAsnObjectId* oid, const IPmcAsnDatum* value) = 0;
  virtual long get_count() const = 0;
  virtual long get_variable(long index, const IPmcAsnObjectId** oid, const IPmcAsnDatum** value) const = 0;
  virtual long get_error_status() const = 0;
  virtual long get_error_index() const = 0;

 protected:
  virtual ~IPmsPdu() = default;
};

class FD_SNMP_EXPORT IPmsTarget {
 public:
  virtual void release() = 0;
  virtual long set_version(long version) = 0;  // 0 v1, 1 v2c
  virtual long set_community(const char* community) = 0;
  virtual long set_timeout(unsigned long milliseconds) = 0;
  virtual long set_retry_count(unsigned long count) = 0;
  // The largest message the target accepts, in bytes.
  virtual long set_max_message_size(unsigned long bytes) = 0;
  virtual long set_address(const IPmcNetworkAddress* address) = 0;
  virtual const char* get_address_text() const = 0;

 protected:
  virtual ~IPmsTarget() = default;
};

class FD_SNMP_EXPORT IPmsRequest {
 public:
  virtual void release() = 0;
  virtual long set_pdu(const IPmsPdu* pdu) = 0;
  virtual long set_target(const IPmsTarget* target) = 0;
  virtual const IPmsTarget* get_target() const = 0;
  // The answer after a successful send; null before.
  virtual const IPmsPdu* get_response() const = 0;

 protected:
  virtual ~IPmsRequest() = default;
};

class FD_SNMP_EXPORT IPmsSnmpManager {
 public:
  virtual void release() = 0;
  // Sends the request and waits for its answer (time-out and retries of the target).
  virtual long send(IPmsRequest* request) = 0;

 protected:
  virtual ~IPmsSnmpManager() = default;
};

FD_SNMP_EXPORT IPmsPdu* pms_create_pdu(long* result);
FD_SNMP_EXPORT IPmsTarget* pms_create_target(long* result);
FD_SNMP_EXPORT IPmsSnmpManager* pms_create_snmp_manager(long* result);
FD_SNMP_EXPORT IPmsRequest* pms_create_request(long* result);

// One received trap.
class FD_SNMP_EXPORT IPmsTrap {
 public:
  // The sender's address (null when unknown) and its text ("" when unknown).
  virtual const IPmcNetworkAddress* get_sender() const = 0;
  virtual const char* get_sender_text() const = 0;
  virtual long get_version() const = 0;  // 0 v1, 1 v2c
  // The notification OID: snmpTrapOID.0 of a v2c trap; for a v1 trap the
  // standard trap OID of its generic number, or enterprise.0.specific.
  virtual const char* get_notification_oid() const = 0;
  virtual long get_count() const = 0;
  virtual long get_variable(long index, const IPmcAsnObjectId** oid, const IPmcAsnDatum** value) const = 0;

 protected:
  virtual ~IPmsTrap() = default;
};

class IPmsTrapCallback {
 public:
  virtual void on_trap(const IPmsTrap* trap) = 0;

 protected:
  virtual ~IPmsTrapCallback() = default;
};

class FD_SNMP_EXPORT IPmsTrapListener {
 public:
  virtual void release() = 0;
  // Binds the port on every local address of the transport and starts the
  // receiving thread; -7 when already started.
  virtual long start() = 0;
  // Stops the thread and closes the socket; must not be called from the
  // callback (it waits for the thread).
  virtual long stop() = 0;
  virtual long set_callback(IPmsTrapCallback* callback) = 0;
  virtual long get_local_address(IPmcNetworkAddress** out) const = 0;
  virtual long get_transport_kind() const = 0;
  virtual unsigned short get_port() const = 0;
  // Number of datagrams received that were not SNMP traps.
  virtual unsigned long get_dropped_count() const = 0;

 protected:
  virtual ~IPmsTrapListener() = default;
};

// A listener for TRANSPORT_KIND (1 IPv4, 4 IPv6; 2 IPX gives -5) on PORT.
FD_SNMP_EXPORT IPmsTrapListener* pms_create_trap_listener(long transport_kind, unsigned short port,
                                                          long* result);
