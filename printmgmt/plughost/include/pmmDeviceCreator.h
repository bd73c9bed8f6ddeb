// The device creators of the plug-in manager: a device object for a network
// address, made through the loaded plug-ins' factories with SNMP v1/v2c
// communities or an SNMPv3 user.
//
// A creator reads the device's sysObjectID with the credentials given and
// asks for the product of that identifier when a loaded factory serves it,
// else for the generic standard-MIB product; the device then gets the
// credentials as its settings.  The manager hands the creators out
// (IPmmPluginManager::query_interface) and owns them: they live as long as
// the manager.  Parameters are released by their release().
#pragma once

#include <pmmplughost_export.h>

class IPmcNetworkAddress;
class IPmdDevice;

namespace NPmmDeviceCreator {
// The creator with communities (IPmmSnmpDeviceCreator).
inline constexpr const char* SNMP_DEVICE_CREATOR = "5c866cf3-e85a-4580-b5f6-ff7d45f71842";
// The creator with an SNMPv3 user (IPmmSnmpUserDeviceCreator).
inline constexpr const char* SNMP_USER_DEVICE_CREATOR = "1dc33522-3a63-402a-bd54-b754299b6935";
// The product asked for when no factory serves the device's sysObjectID.
inline constexpr const char* GENERIC_PRODUCT_ID = "IETF MIB Printer";
// No loaded factory serves the device's sysObjectID or the generic product.
inline constexpr long ERR_NO_PRODUCT = -4;
}  // namespace NPmmDeviceCreator

class IPmmSnmpParameter {
 public:
  virtual void release() = 0;
  // -2 for a null text.
  virtual long set_read_community(const char* community) = 0;
  virtual long set_write_community(const char* community) = 0;

 protected:
  virtual ~IPmmSnmpParameter() = default;
};

class IPmmSnmpUserParameter {
 public:
  virtual void release() = 0;
  virtual long set_security_name(const char* name) = 0;
  // The numbers of NPmaTarget (level 0..2, authentication 0..6, privacy
  // 0..4); -2 outside them.
  virtual long set_security_level(long level) = 0;
  virtual long set_auth_protocol(long protocol) = 0;
  virtual long set_priv_protocol(long protocol) = 0;
  virtual long set_auth_password(const char* pass_phrase) = 0;
  virtual long set_priv_password(const char* pass_phrase) = 0;

 protected:
  virtual ~IPmmSnmpUserParameter() = default;
};

class IPmmSnmpDeviceCreator {
 public:
  // A new parameter; RESULT (when given) 0, or -3 with null.
  virtual IPmmSnmpParameter* create_snmp_parameter(long* result) = 0;
  // The device at ADDRESS (port 0: 161) reached with PARAMETER's
  // communities; RESERVED is 0.  0 and OUT set (the caller destroys it);
  // -2 for null arguments, ERR_NO_PRODUCT, the SNMP layer's code when the
  // sysObjectID cannot be read, or the factory's code.
  virtual long create_device_object(const IPmcNetworkAddress* address, IPmmSnmpParameter* parameter,
                                    IPmdDevice*& out, long reserved) = 0;

 protected:
  virtual ~IPmmSnmpDeviceCreator() = default;
};

class IPmmSnmpUserDeviceCreator {
 public:
  virtual IPmmSnmpUserParameter* create_snmp_user_parameter(long* result) = 0;
  // The same over SNMPv3 with PARAMETER's user.
  virtual long create_device_object(const IPmcNetworkAddress* address, IPmmSnmpUserParameter* parameter,
                                    IPmdDevice*& out, long reserved) = 0;

 protected:
  virtual ~IPmmSnmpUserDeviceCreator() = default;
};
