// The device interfaces: the device itself, its MIB access, its device-type
// reader and multi-object write; the device factories a device plug-in hands
// out; and the entry points of device plug-ins and add-ons.
#pragma once

#include "IPmdObject.h"

class IPmcNetworkAddress;
class IPmaTargetBase;

class IPmdDevice : public virtual IPmdObject {
 public:
  // 1, 2
  virtual const char* get_product_id() const = 0;
  virtual const char* get_model_name() const = 0;
  // 3: a new copy of the network address of the SNMP target (the caller
  // releases it), null when there is none.
  virtual IPmcNetworkAddress* get_network_address() const = 0;
  // 4: binds the device to ADDRESS with the target kind TARGET_KIND (the
  // community or user-based target identifier).
  virtual long initialize(const IPmcNetworkAddress* address, const char* target_kind) = 0;
  // 5: the same with the community target.
  virtual long initialize(const IPmcNetworkAddress* address) = 0;

 protected:
  ~IPmdDevice() override = default;
};

// Direct SNMP traffic of a device, serialised by the device's read-write lock.
class IPmdMibAccess {
 public:
  // 1: a new empty data access.
  virtual IPmaDataAccess* create_data_access(long* result) const = 0;
  // 2: GET (1) or GET-NEXT (2) of ACCESS under the read lock.
  virtual long get_mib_instance(IPmaDataAccess* access, IPmaDataAccess** reply, long request_type) const = 0;
  // 3: a walk of each listed column under the read lock.
  virtual long get_mib_instance_list(IPmaDataAccess* access, IPmaDataAccessListList** reply) const = 0;
  // 4: a plain SET under the write lock (no device lock, reset or wait).
  virtual long set_mib_instance(IPmaDataAccess* access, IPmaDataAccess** reply) const = 0;

 protected:
  virtual ~IPmdMibAccess() = default;
};

// The device's sysObjectID as dotted text, read once.
class IPmdDeviceType {
 public:
  // The text stays valid while the device lives.
  virtual long get_device_type(const char** out) = 0;

 protected:
  virtual ~IPmdDeviceType() = default;
};

// One record of a multi-object write.  The input list holds {object, values};
// the output list {object, results}.  A list of these records (made by
// pmd_create_property_list) copies each record and releases the results list
// of a record it drops; objects and value lists stay the caller's.
struct CPmdObjectPropertyList {
  IPmdObject* object = nullptr;
  IPmcPtrList<IPmdObject::CProperty>* values = nullptr;
  IPmcPtrList<IPmdObject::CSetPropertyResult>* results = nullptr;
};

// Writes the properties of several objects of one device in one SET.
class IPmdMultiObjectSet {
 public:
  virtual long set_property_list(IPmcPtrList<CPmdObjectPropertyList>* in,
                                 IPmcPtrList<CPmdObjectPropertyList>** out) const = 0;

 protected:
  virtual ~IPmdMultiObjectSet() = default;
};

class IPmdDeviceFactory {
 public:
  // 1, 2: the root and factory identifiers as the factory supports them.
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  // 3: -2 for null arguments, else -4 with OUT cleared.
  virtual long create_interface(const char* iid, void** out) const = 0;
  // 4
  virtual void destroy() = 0;
  // 5: the product identifiers the factory serves (a null-terminated array
  // whose form the derived factory fixes).
  virtual const char* const* get_supported_product_ids() const = 0;
  // 6
  virtual long get_model_name(const char* product_id, const IPmcNetworkAddress* address,
                              const char** model_name) const = 0;
  // 7: the device at ADDRESS over a community target.
  virtual long create_device_object(const IPmcNetworkAddress* address, const char* product_id,
                                    IPmdDevice** out) = 0;

 protected:
  virtual ~IPmdDeviceFactory() = default;
};

class IPmdSNMPUserDeviceFactory {
 public:
  // The device at ADDRESS over a user-based (SNMPv3) target.
  virtual long create_snmp_user_device_object(const IPmcNetworkAddress* address, const char* product_id,
                                              IPmdDevice** out) = 0;

 protected:
  virtual ~IPmdSNMPUserDeviceFactory() = default;
};

extern "C" {
// Entry point of a device plug-in: a new factory (destroyed by the caller).
using PFN_pmd_create_factory = IPmdDeviceFactory* (*)(long* result);

// Entry points of an add-on ("<name>.xao" beside the device plug-in).
// pmd_is_supported_device: true when the add-on serves DEVICE.
// pmd_create_interface: 0 with a new object of interface IID in OUT; -4 when
// the add-on does not offer IID (the next add-on is asked); -2 for null
// arguments; other negative codes end the search.
using PFN_pmd_is_supported_device = bool (*)(IPmdDevice* device);
using PFN_pmd_create_interface = long (*)(const char* iid, IPmdDevice* device, void** out);
}
