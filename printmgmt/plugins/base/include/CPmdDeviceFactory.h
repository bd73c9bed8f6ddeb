// The base of every device factory, and the process's one device table.
//
// A factory decides whether it serves a product, makes the device object of
// the right class and binds it to an address.  All factories of all plug-ins
// in a process share the device table, so that every request for the same
// address, port and target kind gets the same reference-counted device (the
// product identifier is not part of the key).  Lock order: the table before
// a device's own critical section.
#pragma once

#include <pmdbase_export.h>

#include "IPmdDevice.h"

#include <string>
#include <vector>

class CPmdDevice;

class PMDBASE_EXPORT CPmdDeviceFactory : public IPmdDeviceFactory, public IPmdSNMPUserDeviceFactory {
 public:
  // Supports IPmdDeviceFactory's identifier.
  CPmdDeviceFactory();
  // Supports TYPE instead (the per-model and generic factories pass the
  // SNMPv3 user factory's identifier).
  explicit CPmdDeviceFactory(const char* type);
  CPmdDeviceFactory(const CPmdDeviceFactory&);
  CPmdDeviceFactory& operator=(const CPmdDeviceFactory&);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long create_device_object(const IPmcNetworkAddress* address, const char* product_id,
                            IPmdDevice** out) override;
  long create_snmp_user_device_object(const IPmcNetworkAddress* address, const char* product_id,
                                      IPmdDevice** out) override;

  // The device table's lock (re-entrant for one thread).
  static void lock_device_table();
  static void unlock_device_table();
  // Removes the first entry of KEY and KIND (the device is not touched); a
  // null kind does nothing.
  static void remove_device_from_table(std::string key, const char* kind);
  // The number of entries (for diagnostics and tests).
  static unsigned long get_device_table_size();
  // The table key of an address: "[<address text>]:<port>".
  static std::string make_key(const char* address_text, unsigned short port);

 protected:
  virtual ~CPmdDeviceFactory();

 private:
  // A new, uninitialised device of the class that serves PRODUCT_ID.
  virtual long create_real_device_object(const char* product_id, CPmdDevice** out) = 0;
  virtual bool is_supported_product_id(const char* product_id) const = 0;
  long create_device_object_imp(const IPmcNetworkAddress* address, const char* product_id, const char* kind,
                                IPmdDevice** out);
  bool is_supported_type(const char* type) const;

  std::vector<std::string> m_types;
};
