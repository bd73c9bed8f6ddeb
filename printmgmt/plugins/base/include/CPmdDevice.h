// The abstract device: the root object of one physical device at one
// network address, reached over SNMP v1/v2c (community target) or v3
// (user-based target).
//
// It owns the SNMP target, its settings and the MIB access engine, orders
// all SNMP traffic of the device with a read-write lock (reads shared; a
// write with its device lock, reset and restart wait exclusive), hands out
// its further interfaces (its own, lazily made support objects, add-ons),
// lists its child objects by class family and counts the references the
// device table hands out.  Derived device classes fill the open operations.
#pragma once

#include <pmdbase_export.h>

#include "CPmcCriticalSection.h"
#include "CPmcReadWriteLock.h"
#include "CPmdObject.h"
#include "IPmdDevice.h"
#include "pmdClock.h"
#include "pmdSteps.h"
#include "pmmDevShared.h"

#include <atomic>
#include <mutex>
#include <string>

class IPmaMibCatalog;
class CPmdAddOnManager;
class CPmdDeviceFactory;
class CPmdSystemFaultHistory;

class PMDBASE_EXPORT CPmdDevice : public CPmdObject, public IPmdDevice, public IPmdMibAccess {
 public:
  CPmdDevice(const char* product_id, const char* model_name);

  // IPmdObject
  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  // Releases one reference; the last removes the device's table entry and
  // deletes it.
  void destroy() override;
  EClassId get_class_id() const override { return CLASS_DEVICE; }
  long create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const override;

  // IPmdDevice
  const char* get_product_id() const override { return m_product_id.c_str(); }
  const char* get_model_name() const override { return m_model_name.c_str(); }
  IPmcNetworkAddress* get_network_address() const override;
  long initialize(const IPmcNetworkAddress* address, const char* target_kind) override;
  long initialize(const IPmcNetworkAddress* address) override;

  // IPmdMibAccess
  IPmaDataAccess* create_data_access(long* result) const override;
  long get_mib_instance(IPmaDataAccess* access, IPmaDataAccess** reply, long request_type) const override;
  long get_mib_instance_list(IPmaDataAccess* access, IPmaDataAccessListList** reply) const override;
  long set_mib_instance(IPmaDataAccess* access, IPmaDataAccess** reply) const override;

  // The write path of every property write: under the write lock, the
  // device lock when LOCK is set, the SET, then the reset and the wait for
  // the restart as MODE asks.  After a level 1 or 2 write the device lock is
  // left to the restart.
  long set_mib_instance(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                        IPmaDataAccess** reply) const;
  // A copy of the target with the device's settings applied.
  long clone_target(IPmaTargetBase** out) const;
  void increase_reference_count();

  // The device's character set (IANA number: 3 US-ASCII, 17 Shift_JIS,
  // 106 UTF-8); open.
  virtual long get_character_set(long* out) const = 0;

  // Waits read the time and sleep through this clock (the system clock
  // unless a test sets another, which must outlive the device).
  void set_clock(IPmdClock* clock) { m_clock.store(clock ? clock : &pmd_system_clock()); }
  IPmdClock& clock() const { return *m_clock.load(); }
  // The restart wait limit in milliseconds (0 unless the class sets one).
  long get_restart_wait_limit() const { return m_restart_wait_limit; }

  // The settings (the plug-in manager fills communities and the SNMPv3 user
  // through query_interface with the target kind identifiers).
  CPmdSNMPSetting& get_snmp_setting() { return m_setting; }

 protected:
  ~CPmdDevice() override;

  // Open operations of the derived device classes.
  virtual long lock() const = 0;
  virtual long unlock() const = 0;
  virtual long set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                                          IPmaDataAccess** reply) const = 0;
  virtual long do_reset(IPmaDataAccess* access) const = 0;
  virtual long wait_for_startup(long milliseconds) const = 0;
  virtual long initialize_default_setting(CPmcSNMPSetting* setting) = 0;
  virtual long initialize_target(IPmaTargetBase* target) = 0;
  virtual long initialize_mib_access(IPmaMibCatalog* access) = 0;
  virtual long add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_network_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const = 0;
  virtual long add_billing_meter_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const;

  // Per-property steps of the device's properties 0x100-0x109.
  PMD_GET_STEPS(productName, = 0)
  PMD_GET_STEPS(name, = 0)
  PMD_SET_STEPS(name, = 0)
  PMD_GET_STEPS(location, = 0)
  PMD_SET_STEPS(location, = 0)
  PMD_GET_STEPS(description, = 0)
  PMD_SET_STEPS(description, = 0)
  PMD_GET_STEPS(contact, = 0)
  PMD_SET_STEPS(contact, = 0)
  PMD_GET_STEPS(productCode, )
  PMD_GET_STEPS(serialNumber, )
  PMD_GET_STEPS(dateTime, )
  PMD_SET_STEPS(dateTime, )
  PMD_GET_STEPS(powerSaveTime, )
  PMD_SET_STEPS(powerSaveTime, )
  PMD_GET_STEPS(sleepTime, )
  PMD_SET_STEPS(sleepTime, )

  // A new system-fault history of DEVICE (made once, on the first request
  // for its identifier, and handed out as CPmdSystemFaultHistory*); this
  // class answers -4.
  virtual long create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const;
  // The module handle of the plug-in file that carries the class; null (no
  // add-ons) in this class.
  virtual void* get_plugin_handle() const;

  // The converters walk the list and hand each identifier to these
  // dispatchers, which derived devices extend for the identifiers they add
  // (and fall back on).  KNOWN is set when the identifier belongs to the
  // class; READ_ONLY when it cannot be written.
  virtual long dispatch_mib_for_get(unsigned long id, IPmaDataAccess* scalars, IPmaDataAccess* tables,
                                    bool* known) const;
  virtual long dispatch_property_result_for_get(unsigned long id, const IPmaDataAccess* scalars,
                                                const IPmaDataAccessListList* tables,
                                                IPmcPtrList<CGetPropertyResult>* results, bool* known) const;
  virtual long dispatch_mib_for_set(unsigned long id, const CPropertyCommon::CData& data, IPmaDataAccess* access,
                                    CPmdDeviceResetMode* mode, bool* lock, bool* known) const;
  virtual long dispatch_property_result_for_set(unsigned long id, const IPmaDataAccess* reply,
                                                IPmcPtrList<CSetPropertyResult>* results, bool* known) const;
  // True for the read-only identifiers of the class.
  virtual bool is_read_only_property(unsigned long id) const;

  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                       CPmdDeviceResetMode* mode, bool* lock) const override;
  long convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                       IPmcPtrList<CSetPropertyResult>* results) const override;
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                       IPmaDataAccess* tables) const override;
  long convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* scalars,
                                       const IPmaDataAccessListList* tables,
                                       IPmcPtrList<CGetPropertyResult>* results) const override;

  // The MIB access without locking (the caller holds the lock).
  long get_mib_instance_direct(IPmaDataAccess* access, IPmaDataAccess** reply, long request_type) const;
  long get_mib_instance_list_direct(IPmaDataAccess* access, IPmaDataAccessListList** reply) const;
  long set_mib_instance_direct(IPmaDataAccess* access, IPmaDataAccess** reply) const;
  // Time-out (ms) and retry count of the target; the caller holds the lock.
  long get_timeout_tick_nolock(unsigned long* out) const;
  long set_timeout_tick_nolock(unsigned long milliseconds);
  long get_retry_times_nolock(unsigned long* out) const;
  long set_retry_times_nolock(unsigned long count);

  // The SNMP target with the settings applied, or null.
  virtual IPmaTargetBase* get_target() const;

  long m_restart_wait_limit = 0;

 private:
  friend class CPmdDeviceFactory;
  class CDeviceType;
  class CMultiObjectSet;

  long apply_settings(IPmaTargetBase* target) const;
  // A copy of the target with the settings applied, for one request: the
  // shared target is only touched under m_target_mutex.
  long prepare_target(IPmaTargetBase** out) const;
  long get_plugin_path(std::string* out) const;

  std::string m_product_id;
  std::string m_model_name;
  CPmdSNMPSetting m_setting;
  IPmaTargetBase* m_target = nullptr;
  IPmaMibCatalog* m_engine = nullptr;
  std::string m_address_text;
  mutable CPmcReadWriteLock m_rwlock;
  mutable CPmcCriticalSection m_device_cs;
  mutable std::mutex m_target_mutex;
  long m_references = 0;
  std::atomic<IPmdClock*> m_clock;
  // Support objects, made on first request and kept until the device ends.
  mutable std::atomic<CDeviceType*> m_device_type{nullptr};
  mutable std::atomic<CMultiObjectSet*> m_multi_set{nullptr};
  mutable std::atomic<CPmdSystemFaultHistory*> m_fault_history{nullptr};
  mutable std::atomic<CPmdAddOnManager*> m_addons{nullptr};
  // The device table entry that holds this device (key and target kind as
  // the factory entered them); the last destroy removes exactly this one.
  std::string m_table_key;
  std::string m_table_kind;
  bool m_in_table = false;
};
