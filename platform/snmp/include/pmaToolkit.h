// SNMP targets and data accesses.
//
// A target says where a device is and how to speak to it: SNMP v1/v2c with
// communities, or SNMPv3 with a user (USM).  A data access is a list of
// variables, each named by its MIB catalogue number and an instance text
// (dotted arcs, or none), with a value to write or the value and SNMP error
// status read back.  Objects are freed by their release operation; results
// are 0 or a negative code.
#pragma once

#include <fd_snmp_export.h>

#include "PmcAsnDatum.h"

#include <string>

class IPmcNetworkAddress;

namespace NPmaAccess {
enum ERequestType : long { REQUEST_GET = 1, REQUEST_GET_NEXT = 2 };
// SNMP error status of a variable that the device does not have.
inline constexpr long STATUS_NO_SUCH_NAME = 2;
}  // namespace NPmaAccess

namespace NPmaTarget {
enum EKind : long { KIND_COMMUNITY = 2, KIND_USM = 3 };
enum EVersion : long { VERSION_1 = 0, VERSION_2C = 1 };
enum ESecurityLevel : long { NO_AUTH_NO_PRIV = 0, AUTH_NO_PRIV = 1, AUTH_PRIV = 2 };
enum EAuthProtocol : long {
  AUTH_NONE = 0, AUTH_MD5 = 1, AUTH_SHA = 2, AUTH_SHA224 = 3, AUTH_SHA256 = 4,
  AUTH_SHA384 = 5, AUTH_SHA512 = 6
};
enum EPrivProtocol : long { PRIV_NONE = 0, PRIV_DES = 1, PRIV_AES = 2, PRIV_AES192 = 3, PRIV_AES256 = 4 };
inline constexpr const char* COMMUNITY_TARGET_ID = "9d78b717-c139-4ba9-bd5d-99315bda40e1";
inline constexpr const char* USM_TARGET_ID = "dc0562fd-e8d5-4835-9562-c6b1081e227a";
}  // namespace NPmaTarget

class FD_SNMP_EXPORT IPmaTargetBase {
 public:
  virtual void release() = 0;
  virtual const char* get_target_type_id() const = 0;
  virtual long get_kind() const = 0;
  // Host text (name or address), its kind (1 IPv4, 2 IPX, 4 IPv6) and UDP port.
  virtual long set_address(const char* host, long address_kind, unsigned short port) = 0;
  virtual const char* get_address() const = 0;
  virtual long get_address_kind() const = 0;
  virtual unsigned short get_port() const = 0;
  // A new network address of the device (resolved from the host text).
  virtual long get_network_address(IPmcNetworkAddress** out) const = 0;
  virtual void set_timeout(unsigned long milliseconds) = 0;
  virtual unsigned long get_timeout() const = 0;
  virtual void set_retry_count(unsigned long count) = 0;
  virtual unsigned long get_retry_count() const = 0;
  virtual long clone(IPmaTargetBase** out) const = 0;
  // The request size limit a device class gives its target (1000 over IP,
  // 400 over IPX for the devices that name one; 0, the default, for none).
  // It is kept with the target, copied by clone and readable back for the
  // device classes that size their requests by it; the engine itself never
  // sizes a request by it (it splits a GET only when the device answers
  // "tooBig").
  virtual void set_limit(unsigned long limit) = 0;
  virtual unsigned long get_limit() const = 0;

 protected:
  virtual ~IPmaTargetBase() = default;
};

class FD_SNMP_EXPORT IPmaCommunityTarget : public IPmaTargetBase {
 public:
  virtual void set_version(long version) = 0;  // NPmaTarget::EVersion
  virtual long get_version() const = 0;
  virtual long set_read_community(const char* community) = 0;
  virtual const char* get_read_community() const = 0;
  virtual long set_write_community(const char* community) = 0;
  virtual const char* get_write_community() const = 0;
  // The community the device puts into the traps it sends to this PC; kept
  // for the trap registration of the device classes, never sent in a request.
  virtual long set_trap_community(const char* community) = 0;
  virtual const char* get_trap_community() const = 0;
};

class FD_SNMP_EXPORT IPmaUSMTarget : public IPmaTargetBase {
 public:
  virtual long set_user_name(const char* user) = 0;
  virtual const char* get_user_name() const = 0;
  virtual long set_security_level(long level) = 0;
  virtual long get_security_level() const = 0;
  virtual long set_auth_protocol(long protocol) = 0;
  virtual long get_auth_protocol() const = 0;
  virtual long set_priv_protocol(long protocol) = 0;
  virtual long get_priv_protocol() const = 0;
  virtual long set_auth_password(const char* pass_phrase) = 0;
  virtual long set_priv_password(const char* pass_phrase) = 0;
  virtual long set_context_name(const char* context) = 0;
};

class FD_SNMP_EXPORT IPmaDataAccess {
 public:
  virtual void release() = 0;
  // A variable to read; INSTANCE null or "" for none.
  virtual long add_read(long mib_id, const char* instance) = 0;
  // A variable to write, with its ASN.1 type and contents.
  virtual long add_write(long mib_id, const char* instance, long asn_type, const void* bytes,
                         unsigned long length) = 0;
  virtual long add_write_number(long mib_id, const char* instance, long asn_type, long number) = 0;
  virtual long get_count() const = 0;
  virtual long get_mib_id(long index, long* out) const = 0;
  virtual long get_instance(long index, const char** out) const = 0;
  // SNMP error status of a returned variable (0 fine, 2 noSuchName, ...).
  virtual long get_error_status(long index, long* out) const = 0;
  // The value of a variable; -9999 when it has none.
  virtual long get_value(long index, const IPmcAsnDatum** out) const = 0;
  // Looks a variable up by MIB id and instance (null: the first row of
  // that id) and gives its value or number; -9999 when absent or without
  // value, the variable's error status (positive) when it has one.
  virtual long find_value(long mib_id, const char* instance, const IPmcAsnDatum** out) const = 0;
  virtual long find_number(long mib_id, const char* instance, long* out) const = 0;
  virtual void clear() = 0;
  virtual long copy(IPmaDataAccess** out) const = 0;
  // A received trap: its sender (empty when unknown) and notification OID.
  virtual const char* get_sender_address() const = 0;
  virtual long get_sender(IPmcNetworkAddress** out) const = 0;
  virtual const char* get_notification_oid() const = 0;

 protected:
  virtual ~IPmaDataAccess() = default;
};

// The reply of a column walk: one data access per walked column, its
// variables being the rows (instance = the row's index arcs) in order.
class FD_SNMP_EXPORT IPmaDataAccessListList {
 public:
  virtual void release() = 0;
  virtual long get_count() const = 0;
  virtual long get_list(long index, const IPmaDataAccess** out) const = 0;
  // The rows of column MIB_ID; -9999 when the reply has no such column.
  virtual long find_list(long mib_id, const IPmaDataAccess** out) const = 0;

 protected:
  virtual ~IPmaDataAccessListList() = default;
};

class IPmsTrap;
class IPmaMibCatalog;

FD_SNMP_EXPORT IPmaCommunityTarget* pma_create_community_target(long* result);
FD_SNMP_EXPORT IPmaUSMTarget* pma_create_usm_target(long* result);
FD_SNMP_EXPORT IPmaDataAccess* pma_create_data_access(long* result);
// Decodes TRAP with the variables of TEMPLATE (resolved by CATALOG): each
// varbind under a template OID becomes that MIB id with the remaining arcs
// as instance; others are kept with MIB id 0 and the full OID as instance.
FD_SNMP_EXPORT IPmaDataAccess* pma_create_trap_data_access(IPmaMibCatalog* catalog,
                                                           const IPmaDataAccess* trap_template,
                                                           const IPmsTrap* trap, long* result);
