// The device object of VELM devices, whose small management agent answers
// the QVCMI job tables but has no device lock, reconfiguration or reset and
// few settings, and the device factory of their per-model plug-ins.
//
// CPmdVELMDevice is the QVCMI device with the KCMI additions withdrawn: no
// lock (a write that asks for it fails with -5 before anything is sent), a
// plain SET, no reset and no wait for a restart, the system group's
// description, no product code, serial number, power-save or sleep time,
// texts in US-ASCII, a four-row device type table, and a printer, web server
// and Ethernet interface of its own.
//
// CPmdVELMDeviceFactory serves a per-model plug-in's table of {product id,
// model name} rows; the plug-in makes its device in new_device.  Nothing in
// this system loads these classes.
#pragma once

#include <pmvelmplug_export.h>

#include "CPmdDeviceFactory.h"
#include "CPmdQVCMIDevice.h"

class PMVELMPLUG_EXPORT CPmdVELMDevice : public CPmdQVCMIDevice {
 public:
  CPmdVELMDevice(const char* product_id, const char* model_name);

  // 3: the device's texts are US-ASCII.
  long get_character_set(long* out) const override;
  long create_device_type_table() override;

 protected:
  ~CPmdVELMDevice() override;

  // -5: the device has no lock.
  long lock() const override;
  long unlock() const override;
  // A plain SET, as the standard-MIB device sends it.
  long set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                                  IPmaDataAccess** reply) const override;
  // -5: no reset, no wait for a restart.
  long do_reset(IPmaDataAccess* access) const override;
  long wait_for_startup(long milliseconds) const override;
  // The KCMI defaults with a 10 s time-out and no retries.
  long initialize_default_setting(CPmcSNMPSetting* setting) override;

  PMD_GET_STEPS(description, override)
  PMD_SET_STEPS(description, override)
  PMD_GET_STEPS(productCode, override)
  PMD_GET_STEPS(serialNumber, override)
  PMD_GET_STEPS(powerSaveTime, override)
  PMD_SET_STEPS(powerSaveTime, override)
  PMD_GET_STEPS(sleepTime, override)
  PMD_SET_STEPS(sleepTime, override)

  long create_printer(IPmdObject** out) const override;
  // -5: no TCP/IP or IPX/SPX settings.
  long create_TCPIP(IPmdObject** out) const override;
  long create_IPXSPX(IPmdObject** out) const override;
  long create_EWS(IPmdObject** out) const override;
  long create_ethernet(IPmdObject** out) const override;
};

class PMVELMPLUG_EXPORT CPmdVELMDeviceFactory : public CPmdDeviceFactory {
 public:
  // One model row: the sysObjectID text of the model (a row with a null id
  // is passed over) and its model name.
  struct CModel {
    const char* product_id;
    const char* model_name;
  };

  // The table, its row count and the null-terminated product id list are
  // borrowed: the plug-in keeps them for the life of the process.
  CPmdVELMDeviceFactory(const CModel* models, long count, const char* const* product_ids);
  CPmdVELMDeviceFactory(const CPmdVELMDeviceFactory&) = default;
  CPmdVELMDeviceFactory& operator=(const CPmdVELMDeviceFactory&) = default;

  const char* const* get_supported_product_ids() const override { return m_product_ids; }
  // The model name of the first row of PRODUCT_ID (exact); -1 when none.
  long get_model_name(const char* product_id, const IPmcNetworkAddress* address,
                      const char** model_name) const override;

 protected:
  ~CPmdVELMDeviceFactory() override;
  // A new device of the plug-in's class; null when it cannot be made.
  virtual CPmdDevice* new_device(const char* product_id, const char* model_name) = 0;

  // The model name of the first row of PRODUCT_ID; null when none.
  const char* model_name_of(const char* product_id) const;

 private:
  long create_real_device_object(const char* product_id, CPmdDevice** out) override;
  bool is_supported_product_id(const char* product_id) const override;

  const CModel* m_models;
  long m_count;
  const char* const* m_product_ids;
};
