// The device factory of the per-model KCMI plug-ins, built over the model
// plug-in's table of model rows.  It tells which products (sysObjectID
// texts) it serves, their model names, and the NetWare SAP server types and
// product codes it recognises; the model plug-in makes the device object of
// its own class in new_device.
#pragma once

#include <pmdkcmi_export.h>

#include "CPmdDeviceFactory.h"

#include <cstdint>

// The SAP lookup of a factory (interface "23f62267-7d32-49d2-9095-e4a988d9adfa").
class IPmdSAPDeviceFactory {
 public:
  // The SAP server types served, ended by 0.
  virtual const std::uint16_t* get_supported_server_types() const = 0;
  // The SAP product codes of the model rows, null-terminated.
  virtual const char* const* get_supported_sap_product_ids() const = 0;
  // The product id of the first row with SAP_CODE, its primary flag in
  // PRIMARY; null (PRIMARY untouched) when no row has it.
  virtual const char* get_product_id(const char* sap_code, bool* primary) const = 0;

 protected:
  virtual ~IPmdSAPDeviceFactory() = default;
};

namespace NPmdInterfaceIdKCMI {
inline constexpr const char* SAP_DEVICE_FACTORY = "23f62267-7d32-49d2-9095-e4a988d9adfa";
}  // namespace NPmdInterfaceIdKCMI

class PMDKCMI_EXPORT CPmdKCMIDeviceFactory : public CPmdDeviceFactory, public IPmdSAPDeviceFactory {
 public:
  // One model row: a product id, its model name, and the model's SAP
  // product code (null on rows that only add a second product id).
  struct CModel {
    const char* sys_object_id;
    const char* model_name;
    const char* sap_product_code;
    bool primary;
  };

  CPmdKCMIDeviceFactory(const CModel* models, long count, const char* const* product_ids,
                        const char* const* sap_codes);
  CPmdKCMIDeviceFactory(const CModel* models, long count, const char* const* product_ids,
                        const char* const* sap_codes, const char* type);
  CPmdKCMIDeviceFactory(const CPmdKCMIDeviceFactory&) = default;
  CPmdKCMIDeviceFactory& operator=(const CPmdKCMIDeviceFactory&) = default;

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  const char* const* get_supported_product_ids() const override { return m_product_ids; }
  // The model name of the first row of PRODUCT_ID (exact); -1 when none.
  long get_model_name(const char* product_id, const IPmcNetworkAddress* address,
                      const char** model_name) const override;

  const std::uint16_t* get_supported_server_types() const override;
  const char* const* get_supported_sap_product_ids() const override { return m_sap_codes; }
  const char* get_product_id(const char* sap_code, bool* primary) const override;

 protected:
  ~CPmdKCMIDeviceFactory() override;
  // A new device of the model plug-in's class; null when it cannot be made.
  virtual CPmdDevice* new_device(const char* product_id, const char* model_name) = 0;

 private:
  long create_real_device_object(const char* product_id, CPmdDevice** out) override;
  bool is_supported_product_id(const char* product_id) const override;
  const char* model_name_of(const char* product_id) const;

  const CModel* m_models;
  long m_count;
  const char* const* m_product_ids;
  const char* const* m_sap_codes;
};
