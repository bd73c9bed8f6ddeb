// The input and output trays of a legacy printer: read-only tray
// properties from the tray tables at the tray's row, and the
// tray-information interface (tray number, raw status bytes).
#pragma once

#include <pmoldplug_export.h>

#include "CPmdPrinterParts.h"
#include "IPmcStringBuffer.h"

#include <cstdint>
#include <string>

namespace NPmdLegacyInterfaceId {
inline constexpr const char* TRAY_INFO = "247cc910-48d2-11d4-92d4-0040b41137a9";
}  // namespace NPmdLegacyInterfaceId

// The tray-information interface, in the order its callers rely on.
class IPmdLegacyTrayInfo {
 public:
  virtual long query_interface(const char* iid, const void** out) const = 0;
  virtual long query_interface(const char* iid, void** out) = 0;
  virtual long create_interface(const char* iid, void** out) const = 0;
  virtual void destroy() = 0;
  // The tray's number.
  virtual long get_tray_index(std::int32_t* out) const = 0;
  // A new buffer with the tray's status bytes; the caller releases it.
  virtual long get_tray_error_status(IPmcStringBuffer<char>** out) const = 0;

 protected:
  virtual ~IPmdLegacyTrayInfo() = default;
};

// The tray-table reads a tray shares: its number and its status bytes at
// the tray's row.
class PMOLDPLUG_EXPORT CPmdLegacyIOTrayInfo {
 public:
  CPmdLegacyIOTrayInfo(CPmdDevice* device, const char* index, std::int32_t index_mib, std::int32_t error_status_mib);
  // MIB at INSTANCE read alone; the reply goes to the caller.
  long get_mib_instance(long mib, const char* instance, IPmaDataAccess** reply) const;
  long get_tray_index(std::int32_t* out) const;
  long get_tray_error_status(IPmcStringBuffer<char>** out) const;

 private:
  CPmdDevice* m_device;
  std::string m_index;
  std::int32_t m_index_mib;
  std::int32_t m_error_status_mib;
};

// The tray statuses of a status value (its second byte gives them): -9999
// for a value shorter than two bytes.
namespace NPmdLegacyTrayValue {
PMOLDPLUG_EXPORT long input_status(const std::string& value, long* out);
PMOLDPLUG_EXPORT long output_status(const std::string& value, long* out);
}  // namespace NPmdLegacyTrayValue

class PMOLDPLUG_EXPORT CPmdLegacyInputTray : public CPmdInputTray, public IPmdLegacyTrayInfo {
 public:
  // TYPE: 1 an ordinary tray, 2 the tray numbered 101, 3 a large-capacity
  // tray.
  CPmdLegacyInputTray(CPmdDevice* device, const char* index, NPmdInputTrayProperty::EType type);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;
  long get_tray_index(std::int32_t* out) const override;
  long get_tray_error_status(IPmcStringBuffer<char>** out) const override;

  // The paper size of a device code (0 when the table lacks it).
  virtual NPmdInputTrayProperty::EPaperSize map_paper_size(long code) const;

  // remainingCapacity from the tray's status byte instead of the reported
  // percentage: some paper (-3) when the byte is 0 or has bit 0x02, none
  // (0) when it has bit 0x04, else the amount is unknown (-2).  No step of
  // the tray's own table calls them; a deriving class may use them as its
  // remainingCapacity steps.
  virtual long add_mib_for_get_legacy12_remainingCapacity(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  virtual long add_property_result_for_get_legacy12_remainingCapacity(
      const IPmaDataAccess* scalars, const IPmaDataAccessListList* tables,
      IPmcPtrList<IPmdObject::CGetPropertyResult>* results) const;

 protected:
  ~CPmdLegacyInputTray() override;
  PMD_GET_STEPS(name, override)
  PMD_GET_STEPS(description, override)
  PMD_GET_STEPS(type, override)
  PMD_GET_STEPS(paperSize, override)
  PMD_GET_STEPS(feedDirection, override)
  PMD_GET_STEPS(maxCapacity, override)
  PMD_GET_STEPS(remainingCapacity, override)
  PMD_GET_STEPS(capacityUnit, override)
  PMD_GET_STEPS(status, override)
  PMD_GET_STEPS(mediaType, override)

 private:
  long max_capacity() const;
  std::string m_index;
  NPmdInputTrayProperty::EType m_type;
  CPmdLegacyIOTrayInfo m_info;
};

class PMOLDPLUG_EXPORT CPmdLegacyOutputTray : public CPmdOutputTray, public IPmdLegacyTrayInfo {
 public:
  CPmdLegacyOutputTray(CPmdDevice* device, const char* index, std::int32_t number, NPmdOutputTrayProperty::EType type);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;
  long get_tray_index(std::int32_t* out) const override;
  long get_tray_error_status(IPmcStringBuffer<char>** out) const override;

  // 200 with a finisher, 250 without.
  virtual long get_center_tray_capacity(std::int32_t* out) const;

 protected:
  ~CPmdLegacyOutputTray() override;
  PMD_GET_STEPS(name, override)
  PMD_GET_STEPS(description, override)
  PMD_GET_STEPS(type, override)
  PMD_GET_STEPS(maxCapacity, override)
  PMD_GET_STEPS(remainingCapacity, override)
  PMD_GET_STEPS(capacityUnit, override)
  PMD_GET_STEPS(pageOrientation, override)
  PMD_GET_STEPS(status, override)

 private:
  std::string m_index;
  std::int32_t m_number;
  NPmdOutputTrayProperty::EType m_type;
  CPmdLegacyIOTrayInfo m_info;
};
