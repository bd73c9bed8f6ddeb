// The device object of devices that carry the QVCMI MIB module beside the
// KCMI MIBs; the base of the per-model devices.
//
// It is the KCMI device with one more module, two more device indexes (the
// host system "101", whose job table holds the current jobs, and its
// history "151", which holds the finished ones), the power-save time on
// another object with its own range, and the sleep time, read from the
// object the KCMI device uses for its power-save time.  It makes no printer
// itself (-5): the per-model devices make a QVCMI printer.
#pragma once

#include <pmdqvcmi_export.h>

#include "CPmdKCMIDevice.h"

#include <string>

// Catalogue numbers of the QVCMI objects the device uses.
namespace NPmdQVCMIMib {
inline constexpr long MODULE = 300;
inline constexpr long POWER_SAVE_TIME = 2544;
inline constexpr long SLEEP_TIME = 2546;
inline constexpr long TIME_UNITS = 2541;
}  // namespace NPmdQVCMIMib

class PMDQVCMI_EXPORT CPmdQVCMIDevice : public CPmdKCMIDevice {
 public:
  // TABLE: the model's channel table (null: the QVCMI one, which is the
  // KCMI one without the NetWare remote-printer
  // row).
  CPmdQVCMIDevice(const char* product_id, const char* model_name,
                  const CPmdChannelProfile::CCannelTypeIndex* table = nullptr);

  using CPmdKCMIDevice::initialize;
  // The KCMI initialisation, then the host-system and history indexes.
  long initialize(const IPmcNetworkAddress* address, const char* target_kind) override;

  long get_power_save_time_mib() const override;
  // 6 to 240 minutes.
  long validate_power_save_time(long minutes) const override;
  long create_device_type_table() override;
  // 0, or 15 to 240 minutes.
  virtual long validate_sleep_time(long minutes) const;

  // The host system's and its history's device index ("101" and "151"),
  // valid after initialize.
  const char* host_system_index() const { return m_host_system_index.c_str(); }
  const char* host_system_history_index() const { return m_host_system_history_index.c_str(); }

 protected:
  ~CPmdQVCMIDevice() override;

  long initialize_mib_access(IPmaMibCatalog* access) override;
  PMD_GET_STEPS(sleepTime, override)
  PMD_SET_STEPS(sleepTime, override)

  std::string m_host_system_index;
  std::string m_host_system_history_index;
};
