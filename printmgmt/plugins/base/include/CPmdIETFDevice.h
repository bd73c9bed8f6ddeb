// The device object of printers managed through the standard MIBs only:
// MIB-II (system and interfaces groups), the Host Resources MIB and the
// Printer MIB.  Derived plug-ins build their device classes on it.
//
// It fills the device's open operations (settings, MIB modules, the SET
// procedure, reset, the wait for start-up, the object lists), reads and
// writes the system group and hrSystemDate, and knows the printer index (the
// hrDeviceIndex of the printer row) and the character set of the device's
// texts.  The printer index, the presence of hrSystemDate and the
// character set are read once and kept for the life of the object.
#pragma once

#include <pmstdplug_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdDevice.h"

#include <string>

// Catalogue ids of the standard objects the standard-MIB classes use.
namespace NPmdIETFMib {
inline constexpr long MODULE_MIB2 = 1213;
inline constexpr long MODULE_HOST_RESOURCES = 1514;
inline constexpr long MODULE_PRINTER = 1759;

inline constexpr long PRT_GENERAL_CURRENT_LOCALIZATION = 1001;
inline constexpr long PRT_GENERAL_RESET = 1002;
inline constexpr long PRT_LOCALIZATION_CHARACTER_SET = 1019;
inline constexpr long SYS_UP_TIME = 1702;
inline constexpr long SYS_CONTACT = 1703;
inline constexpr long SYS_NAME = 1704;
inline constexpr long SYS_LOCATION = 1705;
inline constexpr long IF_PHYS_ADDRESS = 1713;
inline constexpr long HR_SYSTEM_DATE = 2001;
inline constexpr long HR_DEVICE_TYPE = 2016;
inline constexpr long HR_DEVICE_DESCR = 2017;

// Printer MIB: console, input and output trays, markers, supplies, media
// paths, channels, interpreters, console display and alerts.
inline constexpr long PRT_CONSOLE_LOCALIZATION = 1009;
inline constexpr long PRT_INPUT_TYPE = 1021;
inline constexpr long PRT_INPUT_DIM_UNIT = 1022;
inline constexpr long PRT_INPUT_MEDIA_DIM_FEED_DIR_CHOSEN = 1025;
inline constexpr long PRT_INPUT_MEDIA_DIM_XFEED_DIR_CHOSEN = 1026;
inline constexpr long PRT_INPUT_CAPACITY_UNIT = 1027;
inline constexpr long PRT_INPUT_MAX_CAPACITY = 1028;
inline constexpr long PRT_INPUT_CURRENT_LEVEL = 1029;
inline constexpr long PRT_INPUT_STATUS = 1030;
inline constexpr long PRT_INPUT_NAME = 1032;
inline constexpr long PRT_INPUT_DESCRIPTION = 1037;
inline constexpr long PRT_INPUT_MEDIA_TYPE = 1040;
inline constexpr long PRT_OUTPUT_TYPE = 1044;
inline constexpr long PRT_OUTPUT_CAPACITY_UNIT = 1045;
inline constexpr long PRT_OUTPUT_MAX_CAPACITY = 1046;
inline constexpr long PRT_OUTPUT_REMAINING_CAPACITY = 1047;
inline constexpr long PRT_OUTPUT_STATUS = 1048;
inline constexpr long PRT_OUTPUT_NAME = 1049;
inline constexpr long PRT_OUTPUT_DESCRIPTION = 1054;
inline constexpr long PRT_OUTPUT_PAGE_DELIVERY_ORIENTATION = 1062;
inline constexpr long PRT_OUTPUT_OFFSET_STACKING = 1066;
inline constexpr long PRT_MARKER_LIFE_COUNT = 1070;
inline constexpr long PRT_MARKER_PROCESS_COLORANTS = 1072;
inline constexpr long PRT_MARKER_SPOT_COLORANTS = 1073;
inline constexpr long PRT_MARKER_ADDRESSABILITY_FEED_DIR = 1075;
inline constexpr long PRT_MARKER_ADDRESSABILITY_XFEED_DIR = 1076;
inline constexpr long PRT_MARKER_SUPPLIES_INDEX = 1082;
inline constexpr long PRT_MARKER_SUPPLIES_CLASS = 1085;
inline constexpr long PRT_MARKER_SUPPLIES_TYPE = 1086;
inline constexpr long PRT_MARKER_SUPPLIES_DESCRIPTION = 1087;
inline constexpr long PRT_MARKER_SUPPLIES_SUPPLY_UNIT = 1088;
inline constexpr long PRT_MARKER_SUPPLIES_MAX_CAPACITY = 1089;
inline constexpr long PRT_MARKER_SUPPLIES_LEVEL = 1090;
inline constexpr long PRT_MEDIA_PATH_MAX_SPEED_PRINT_UNIT = 1097;
inline constexpr long PRT_MEDIA_PATH_MAX_SPEED = 1099;
inline constexpr long PRT_MEDIA_PATH_TYPE = 1104;
inline constexpr long PRT_CHANNEL_TYPE = 1108;
inline constexpr long PRT_CHANNEL_STATE = 1112;
inline constexpr long PRT_INTERPRETER_LANG_FAMILY = 1116;
inline constexpr long PRT_INTERPRETER_LANG_LEVEL = 1117;
inline constexpr long PRT_INTERPRETER_DESCRIPTION = 1119;
inline constexpr long PRT_CONSOLE_DISPLAY_BUFFER_TEXT = 1128;
inline constexpr long PRT_ALERT_SEVERITY_LEVEL = 1135;
inline constexpr long PRT_ALERT_TRAINING_LEVEL = 1136;
inline constexpr long PRT_ALERT_GROUP = 1137;
inline constexpr long PRT_ALERT_GROUP_INDEX = 1138;
inline constexpr long PRT_ALERT_LOCATION = 1139;
inline constexpr long PRT_ALERT_CODE = 1140;
inline constexpr long PRT_ALERT_DESCRIPTION = 1141;
// Host Resources MIB: storage, device and printer status.
inline constexpr long HR_STORAGE_TYPE = 2009;
inline constexpr long HR_STORAGE_ALLOCATION_UNITS = 2011;
inline constexpr long HR_STORAGE_SIZE = 2012;
inline constexpr long HR_STORAGE_USED = 2013;
inline constexpr long HR_DEVICE_STATUS = 2019;
inline constexpr long HR_PRINTER_STATUS = 2024;
inline constexpr long HR_PRINTER_DETECTED_ERROR_STATE = 2025;

// prtGeneralReset value of every reset (resetToNVRAM).
inline constexpr long RESET_TO_NVRAM = 5;
// The character set assumed when the device's cannot be read (Shift_JIS).
inline constexpr unsigned long DEFAULT_CHARACTER_SET = 17;
// Pause before each start-up probe, in milliseconds.
inline constexpr long STARTUP_PROBE_PAUSE_MS = 2500;

// OBJECT IDENTIFIER values compared as dotted text.
inline constexpr const char* HR_DEVICE_PRINTER = "1.3.6.1.2.1.25.3.1.5";
inline constexpr const char* HR_STORAGE_RAM = "1.3.6.1.2.1.25.2.1.2";
inline constexpr const char* HR_STORAGE_FIXED_DISK = "1.3.6.1.2.1.25.2.1.4";

// Interface ids of the standard-MIB objects.
inline constexpr const char* IID_CHANNEL_LIST = "386df7a3-2c88-4d44-b759-42708ba97089";
inline constexpr const char* IID_MIB_INDEX = "5916cb47-5289-4212-b4ec-193219482b81";
inline constexpr const char* IID_PRINTER_STATUS_INTERNAL = "1f4e7cda-b282-4dbd-8428-254e03e39edd";
inline constexpr const char* IID_IETF_PRINTER_ERROR = "7bb6ae20-9806-11d3-9067-00e029420591";

// The published type lists, for derived plug-ins (null-terminated).
PMSTDPLUG_EXPORT extern const char* const HR_STORAGE_TYPES[];
PMSTDPLUG_EXPORT extern const char* const HR_DEVICE_TYPES[];
PMSTDPLUG_EXPORT extern const char* const HR_FS_TYPES[];
}  // namespace NPmdIETFMib

class PMSTDPLUG_EXPORT CPmdIETFDevice : public CPmdDevice {
 public:
  CPmdIETFDevice(const char* product_id, const char* model_name);

  // The character set (IANA number) of the device's texts; 17 when it
  // cannot be read (then asked again next time).  Always answers 0.
  long get_character_set(long* out) const override;
  // The printer index text (empty when the device has no printer row),
  // valid while the device lives; the lookup's error when it fails.
  long get_printer_index(const char** out) const;
  // Whether the device has hrSystemDate (asked once when the answer comes).
  virtual long has_hrSystemDate(bool* out) const;

 protected:
  ~CPmdIETFDevice() override;

  long lock() const override;
  long unlock() const override;
  long set_mib_instance_procedure(IPmaDataAccess* access, const CPmdDeviceResetMode& mode, bool lock,
                                  IPmaDataAccess** reply) const override;
  long do_reset(IPmaDataAccess* access) const override;
  long wait_for_startup(long milliseconds) const override;
  long initialize_default_setting(CPmcSNMPSetting* setting) override;
  long initialize_target(IPmaTargetBase* target) override;
  long initialize_mib_access(IPmaMibCatalog* access) override;
  long add_subdevice_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;
  long add_network_to_list(EClassId family, IPmcPtrList<IPmdObject>* list) const override;

  PMD_GET_STEPS(productName, override)
  PMD_GET_STEPS(name, override)
  PMD_SET_STEPS(name, override)
  PMD_GET_STEPS(location, override)
  PMD_SET_STEPS(location, override)
  PMD_GET_STEPS(description, override)
  PMD_SET_STEPS(description, override)
  PMD_GET_STEPS(contact, override)
  PMD_SET_STEPS(contact, override)
  PMD_GET_STEPS(dateTime, override)
  PMD_SET_STEPS(dateTime, override)

  // Looks the printer row up in hrDeviceTable (unlocked walk); OUT stays
  // empty when no row is a printer.
  virtual long get_printer_index_from_device(std::string* out) const;
  // The printer object of the device; the network objects (none from the
  // standard MIBs: -5 here, derived devices make them).
  virtual long create_printer(IPmdObject** out) const;
  virtual long create_TCPIP(IPmdObject** out) const;
  virtual long create_IPXSPX(IPmdObject** out) const;
  virtual long create_EWS(IPmdObject** out) const;
  virtual long create_ethernet(IPmdObject** out) const;

 private:
  long append_created(long (CPmdIETFDevice::*create)(IPmdObject**) const, IPmcPtrList<IPmdObject>* list) const;

  // The printer index has a lock of its own: do_reset asks for it inside a
  // SET that holds the device's write lock, while the character set and the
  // system date hold the cache lock during their queries, which wait for the
  // read lock.  One lock for both would let a reset and a first character-set
  // query each wait for the other forever.  Each lock is still held during
  // its own query, so concurrent first calls query once each in turn.
  mutable CPmcCriticalSection m_index_lock;
  mutable std::string m_printer_index;
  mutable CPmcCriticalSection m_cache_lock;
  mutable bool m_date_known = false;
  mutable bool m_date_present = false;
  mutable bool m_charset_known = false;
  mutable unsigned long m_charset = 0;
};
