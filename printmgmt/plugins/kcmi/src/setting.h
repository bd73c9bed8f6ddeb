// The setting variables of the KCMI channels (not installed): reads and
// writes of a setting at controller index + setting code, the option
// table's memory areas and the Printer MIB channel columns.
#pragma once

#include "CPmdKCMIDevice.h"
#include "IPmcStringBuffer.h"
#include "internal.h"

#include <functional>
#include <memory>
#include <new>
#include <string>

namespace pmdkcmi {

using CData = IPmdObject::CPropertyCommon::CData;
using CPropertyCommon = IPmdObject::CPropertyCommon;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

// On/off settings.
inline constexpr long kOn = 1, kOff = 2;

// A setting's instance: the controller index followed by its code.
inline std::string setting_at(const std::string& controller, const char* code) { return join(controller, code); }
// A memory area of the option table: "1.10." + the area number.
inline std::string area_at(const char* area) { return join("1.10", area); }

// Reads: the integer (5310) or the text (5312) of a setting.
long queue_setting(IPmaDataAccess* access, const std::string& controller, const char* code);
long setting_value(const IPmaDataAccess* reply, const std::string& controller, const char* code, long* out);
// Writes: the integer of a setting into the reconfiguration table (3858).
long queue_setting_write(IPmaDataAccess* access, const std::string& controller, const char* code, long value);
long setting_write_result(const IPmaDataAccess* reply, const std::string& controller, const char* code);
long add_setting_write_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id,
                              const std::string& controller, const char* code);
long add_result(SetResults* results, unsigned long id, long result);
// An on/off write of a setting (true 1, false 2): level at least 2, lock.
long queue_switch_write(IPmaDataAccess* access, const std::string& controller, const char* code, const CData& data,
                        CPmdDeviceResetMode* mode, bool* lock);
// A memory area written in units of FACTOR under its reconfiguration code
// (the value divided toward zero): level at least 2, lock.
long queue_area_write(IPmaDataAccess* access, const std::string& controller, const char* code, const CData& data,
                      long factor, CPmdDeviceResetMode* mode, bool* lock);

// Integer settings read with a mapping: MAP(value, &out) gives 0 or the
// entry's result.
long add_mapped_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                               CPropertyCommon::EDataType type, const std::string& controller, const char* code,
                               const std::function<long(long, long*)>& map);
// The common forms: the value as it is; on/off as true/false (ON is the
// value that reads true).
long add_plain_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                              CPropertyCommon::EDataType type, const std::string& controller, const char* code);
long add_switch_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                               const std::string& controller, const char* code, long on = kOn);

// A memory area's size: 2620 at the area, times FACTOR.
long queue_area(IPmaDataAccess* access, const char* area);
long add_area_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id, const char* area,
                     long factor);

// The Printer MIB channel columns at printer index + channel index.
// prtChannelState 3 (printDataAccepted) reads as on.
long add_state_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id, const std::string& at);
// The job-control language index: 0 false, the device's index true, any
// other -9999.
long add_jcl_result(GetResults* results, const IPmaDataAccess* reply, const CPmdKCMIDevice* device,
                    const std::string& at);
long jcl_result_of(const CPmdKCMIDevice* device, long index, long* value);
// The default language of an interpreter index through the device.
long add_pdl_result(GetResults* results, const IPmaDataAccess* reply, const CPmdKCMIDevice* device,
                    const std::string& at, bool zero_is_bad);
long queue_pdl_write(IPmaDataAccess* access, const CPmdKCMIDevice* device, const CData& data, const std::string& at);
long queue_jcl_write(IPmaDataAccess* access, const CPmdKCMIDevice* device, const CData& data, const std::string& at);

// Spool kinds of the LPD and SMB channels: device 1, 3, 4 are 0, 1, 2.
long spool_kind_of(long device, long* kind);
long device_spool_kind(long kind, long* device);
// A spool size: 0 for kinds 1 and 3; kind 4 reads the area at once (x256);
// another kind -1.
long add_spool_size_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                           const CPmdKCMIDevice* device, const std::string& controller, const char* kind_code,
                           const char* area);

// Text settings: read from 5312 into a buffer that CONVERT may change,
// written from a buffer CONVERT may change into 3860.
using Convert = std::function<long(IPmcStringBuffer<char>*)>;
long queue_text_setting(IPmaDataAccess* access, const std::string& controller, const char* code);
long add_text_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                             const std::string& controller, const char* code, const Convert& convert);
long queue_text_setting_write(IPmaDataAccess* access, const std::string& controller, const char* code,
                              const CData& data, const Convert& convert);
long add_text_write_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id,
                           const std::string& controller, const char* code);

const CPmdKCMIDevice* kcmi_device(const CPmdObject* object);

}  // namespace pmdkcmi
