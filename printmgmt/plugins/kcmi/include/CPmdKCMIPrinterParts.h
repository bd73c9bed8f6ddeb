// The trays and the RAM storage of a KCMI printer.
//
// Trays are the standard ones, with the description read in the same
// request as the other tray properties and converted from the device's
// character set.  The RAM storage sizes its areas in the device's option
// table (2620 value, 2617 switch, instance "1." group "." item; group 7
// holds each item's allocation unit in bytes, the others sizes in units)
// and offers an area only when the printer has an interpreter of the
// language that uses it.
#pragma once

#include <pmdkcmi_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdIETFPrinterParts.h"

#include <string>
#include <vector>

class PMDKCMI_EXPORT CPmdKCMIInputTray : public CPmdIETFInputTray {
 public:
  CPmdKCMIInputTray(CPmdDevice* device, const char* instance, NPmdInputTrayProperty::EType type);

 protected:
  ~CPmdKCMIInputTray() override;
  PMD_GET_MIB_STEP(description, override)
  PMD_GET_RESULT_STEP(description, override)
};

class PMDKCMI_EXPORT CPmdKCMIOutputTray : public CPmdIETFOutputTray {
 public:
  CPmdKCMIOutputTray(CPmdDevice* device, const char* instance, NPmdOutputTrayProperty::EType type);

 protected:
  ~CPmdKCMIOutputTray() override;
  PMD_GET_MIB_STEP(description, override)
  PMD_GET_RESULT_STEP(description, override)
};

// Area sizes are in KiB: units x size / 1024, formed in 64 bits; a size
// beyond the 32-bit value is reported as its largest value.  A write sends
// value x 1024 / unit; a unit of 0 fails it with -9999 and a quotient the
// INTEGER cannot hold with -2, both before anything is queued.
class PMDKCMI_EXPORT CPmdKCMIStorageRAM : public CPmdStorageRAM {
 public:
  // INTERPRETERS: the printer's interpreters, whose languages are read
  // here once.
  CPmdKCMIStorageRAM(CPmdDevice* device, const char* controller_index, IPmcPtrList<IPmdObject>* interpreters);

 protected:
  ~CPmdKCMIStorageRAM() override;

  long add_supported_property_entry_for_fontCacheAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_ARTUserAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_formLogoAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_PostScriptAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_PLWAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;

  PMD_GET_STEPS(capacity, override)
  PMD_GET_STEPS(rest, override)
  PMD_GET_STEPS(pageBufferAreaSize, override)
  PMD_ALL_STEPS(fontCacheAreaSize, override)
  PMD_ALL_STEPS(ARTUserAreaSize, override)
  PMD_ALL_STEPS(formLogoAreaSize, override)
  PMD_ALL_STEPS(PostScriptAreaSize, override)
  PMD_ALL_STEPS(PLWAreaSize, override)

  long add_mib_for_get_areaSize(IPmaDataAccess* access, const char* group, const char* item) const;
  long add_property_result_for_get_areaSize(const IPmaDataAccess* reply, IPmcPtrList<CGetPropertyResult>* results,
                                            const char* group, const char* item, unsigned long id) const;
  long add_mib_for_set_areaSize(const CPropertyCommon::CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                bool* lock, const char* item, const char* write_code) const;
  long add_property_result_for_set_areaSize(const IPmaDataAccess* reply, IPmcPtrList<CSetPropertyResult>* results,
                                            const char* write_code, unsigned long id) const;
  // The allocation unit of ITEM, read at once.
  long get_current_allocationUnit(const char* item, long* out) const;
  // Whether an interpreter has LANGUAGE; throws -9999 (long) when the
  // printer gave no languages.
  bool is_supported_pdl(NPmdInterpreterProperty::ELanguage language) const;
  // Whether the font cache is on (2617 at group 20, item 10), read once;
  // throws the read's code (long) when it fails.
  bool enables_font_cache() const;

 private:
  // Whether the area property ID is offered: 0 with *ON, or the code of
  // the failure that kept it from being known.
  long area_condition(unsigned long id, bool* on) const;

  std::string m_controller_index;
  std::vector<NPmdInterpreterProperty::ELanguage> m_languages;
  struct CFontCache {
    bool known = false;
    bool enabled = false;
  };
  mutable CFontCache m_font_cache;
  mutable CPmcCriticalSection m_font_cache_lock;
};
