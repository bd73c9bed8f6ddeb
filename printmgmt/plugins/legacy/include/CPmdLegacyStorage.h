// The memory of a legacy printer as a storage object, with the sizes of
// its areas, and the scanner switches of a legacy device class that makes
// a scanner itself.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdPrinter.h"
#include "CPmdPrinterParts.h"

// A range of integer property values, in the property's unit.
struct CPmdIntegerRange {
  long minimum;
  long maximum;
  long step;
};

// Area sizes are in KB.  The user area's variable also holds a fixed part
// that is not user memory; the form and logo area exists only without a
// hard disk, the PostScript area only with PostScript.  Every area write
// resets the device under the maintenance pause.
class PMOLDPLUG_EXPORT CPmdLegacyStorageRAM : public CPmdStorageRAM {
 public:
  explicit CPmdLegacyStorageRAM(CPmdDevice* device);

  virtual long get_limitation_of_fontCacheAreaSize(CPmdIntegerRange* out) const;
  virtual long get_limitation_of_ARTUserAreaSize(CPmdIntegerRange* out) const;
  virtual long get_limitation_of_formLogoAreaSize(CPmdIntegerRange* out) const;
  virtual long get_limitation_of_PostScriptAreaSize(CPmdIntegerRange* out) const;
  // Bytes.
  virtual long get_minimum_pagebuffer_size(long* out) const;
  virtual long get_fixed_area_size(long* out) const;
  virtual long get_adjustment_memory_size(long* out) const;

 protected:
  ~CPmdLegacyStorageRAM() override;

  long add_supported_property_entry_for_fontCacheAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_ARTUserAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_formLogoAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;
  long add_supported_property_entry_for_PostScriptAreaSize(IPmcPtrList<CSupportedProperty>* list) const override;

  PMD_GET_STEPS(capacity, override)
  PMD_GET_STEPS(rest, override)
  PMD_GET_STEPS(pageBufferAreaSize, override)
  PMD_ALL_STEPS(fontCacheAreaSize, override)
  PMD_ALL_STEPS(ARTUserAreaSize, override)
  PMD_ALL_STEPS(formLogoAreaSize, override)
  PMD_ALL_STEPS(PostScriptAreaSize, override)

 private:
  // The device's answer to whether the area is there: 0 and *OUT, or the
  // capability test's failure.
  long has_form_logo_area(bool* out) const;
  long has_postscript_area(bool* out) const;
};

// The Salutation service and FTP client switches of a scanner; a write
// resets the device under the maintenance pause.
class PMOLDPLUG_EXPORT CPmdLegacyScanner : public CPmdScanner {
 public:
  explicit CPmdLegacyScanner(CPmdDevice* device);

 protected:
  ~CPmdLegacyScanner() override;
  PMD_ALL_STEPS(salutationStatus, override)
  PMD_ALL_STEPS(ftpClientStatus, override)
};
