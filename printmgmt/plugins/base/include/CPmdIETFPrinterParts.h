// The standard-MIB parts of a printer: trays, interpreter, storage, supply
// and the Ethernet interface, each one row of a Printer MIB, Host Resources
// MIB or MIB-II table named by its instance text (for the printer tables
// the hrDeviceIndex, a dot and the row index).
//
// Only the tray type and the trays' MIB index object are kept; every other
// property is asked again each time.
#pragma once

#include <pmstdplug_export.h>

#include "CPmcCriticalSection.h"
#include "CPmdIETFPrinter.h"
#include "CPmdNetwork.h"
#include "CPmdPrinterParts.h"

#include <memory>
#include <string>

class PMSTDPLUG_EXPORT CPmdIETFInputTray : public CPmdInputTray {
 public:
  CPmdIETFInputTray(CPmdDevice* device, const char* instance);
  // A tray whose type is known: it is never read.
  CPmdIETFInputTray(CPmdDevice* device, const char* instance, NPmdInputTrayProperty::EType type);

  // IID_MIB_INDEX: the tray's CPmdIETFMIBIndex (kept by the tray).
  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  const char* get_instance() const { return m_instance.c_str(); }

  // Paper-size codes of a sheet (feed, cross-feed) or of a continuous
  // medium of WIDTH, in UNIT 3 (1/10000 inch) or 4 (micrometers); 0 when
  // none fits.
  static long paper_size_code(long feed, long cross_feed, long unit);
  static long continuous_paper_size_code(long width, long unit);

 protected:
  ~CPmdIETFInputTray() override;

  PMD_GET_MIB_STEP(name, override)
  PMD_GET_MIB_STEP(description, override)
  PMD_GET_MIB_STEP(type, override)
  PMD_GET_MIB_STEP(paperSize, override)
  PMD_GET_MIB_STEP(feedDirection, override)
  PMD_GET_MIB_STEP(maxCapacity, override)
  PMD_GET_MIB_STEP(remainingCapacity, override)
  PMD_GET_MIB_STEP(capacityUnit, override)
  PMD_GET_MIB_STEP(status, override)
  PMD_GET_RESULT_STEP(name, override)
  PMD_GET_RESULT_STEP(description, override)
  PMD_GET_RESULT_STEP(type, override)
  PMD_GET_RESULT_STEP(paperSize, override)
  PMD_GET_RESULT_STEP(feedDirection, override)
  PMD_GET_RESULT_STEP(maxCapacity, override)
  PMD_GET_RESULT_STEP(remainingCapacity, override)
  PMD_GET_RESULT_STEP(capacityUnit, override)
  PMD_GET_RESULT_STEP(status, override)
  PMD_GET_STEPS(mediaType, override)

  virtual long map_paper_size(long feed, long cross_feed, long unit) const;
  virtual long map_continuous_paper_size(long cross_feed, long unit) const;

 private:
  std::string m_instance;
  mutable bool m_type_known = false;
  mutable long m_type = 0;
  mutable std::unique_ptr<CPmdIETFMIBIndex> m_index;
  mutable CPmcCriticalSection m_index_lock;
};

class PMSTDPLUG_EXPORT CPmdIETFOutputTray : public CPmdOutputTray {
 public:
  CPmdIETFOutputTray(CPmdDevice* device, const char* instance);
  CPmdIETFOutputTray(CPmdDevice* device, const char* instance, NPmdOutputTrayProperty::EType type);

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  const char* get_instance() const { return m_instance.c_str(); }

 protected:
  ~CPmdIETFOutputTray() override;

  PMD_GET_MIB_STEP(name, override)
  PMD_GET_MIB_STEP(description, override)
  PMD_GET_MIB_STEP(type, override)
  PMD_GET_MIB_STEP(maxCapacity, override)
  PMD_GET_MIB_STEP(remainingCapacity, override)
  PMD_GET_MIB_STEP(capacityUnit, override)
  PMD_GET_MIB_STEP(pageOrientation, override)
  PMD_GET_MIB_STEP(status, override)
  PMD_GET_RESULT_STEP(name, override)
  PMD_GET_RESULT_STEP(description, override)
  PMD_GET_RESULT_STEP(type, override)
  PMD_GET_RESULT_STEP(maxCapacity, override)
  PMD_GET_RESULT_STEP(remainingCapacity, override)
  PMD_GET_RESULT_STEP(capacityUnit, override)
  PMD_GET_RESULT_STEP(pageOrientation, override)
  PMD_GET_RESULT_STEP(status, override)

 private:
  std::string m_instance;
  mutable bool m_type_known = false;
  mutable long m_type = 0;
  mutable std::unique_ptr<CPmdIETFMIBIndex> m_index;
  mutable CPmcCriticalSection m_index_lock;
};

class PMSTDPLUG_EXPORT CPmdIETFInterpreter : public CPmdInterpreter {
 public:
  CPmdIETFInterpreter(CPmdDevice* device, const char* instance);
  const char* get_instance() const { return m_instance.c_str(); }

 protected:
  ~CPmdIETFInterpreter() override;

  PMD_GET_STEPS(language, override)
  PMD_GET_STEPS(languageLevel, override)
  PMD_GET_STEPS(description, override)
  // The language code of a prtInterpreterLangFamily value (here the value).
  virtual long get_language(const char* instance, long family) const;

 private:
  std::string m_instance;
};

class PMSTDPLUG_EXPORT CPmdIETFSupply : public CPmdSupply {
 public:
  CPmdIETFSupply(CPmdDevice* device, const char* instance);
  const char* get_instance() const { return m_instance.c_str(); }

 protected:
  ~CPmdIETFSupply() override;

  PMD_GET_STEPS(class, override)
  PMD_GET_STEPS(type, override)
  PMD_GET_STEPS(description, override)
  PMD_GET_STEPS(supplyUnit, override)
  PMD_GET_STEPS(maxCapacity, override)
  PMD_GET_STEPS(currentLevel, override)

 private:
  std::string m_instance;
};

// One hrStorageTable row, of the class given (RAM or fixed disk).  Sizes
// are in KiB; a size beyond the value's range is reported as its largest
// value.
class PMSTDPLUG_EXPORT CPmdIETFStorage : public CPmdStorage {
 public:
  CPmdIETFStorage(CPmdDevice* device, const char* instance, EClassId class_id);
  EClassId get_class_id() const override { return m_class_id; }
  const char* get_instance() const { return m_instance.c_str(); }

  // Appends a storage object for every hrStorageTable row of the kind of
  // CLASS_ID (0x4B00 RAM, 0x8B00 fixed disk); -5 when none.
  static long add_instance_to_list(CPmdDevice* device, EClassId class_id, IPmcPtrList<IPmdObject>* list);

  PMD_GET_STEPS(capacity, override)
  PMD_GET_STEPS(rest, override)

 protected:
  ~CPmdIETFStorage() override;

 private:
  std::string m_instance;
  EClassId m_class_id;
};

class PMSTDPLUG_EXPORT CPmdIETFStorageRAM : public CPmdStorageRAM {
 public:
  CPmdIETFStorageRAM(CPmdDevice* device, const char* instance);

  // The RAM object of the first RAM row of hrStorageTable; -5 when none.
  static long create_ram(CPmdDevice* device, IPmdObject** out);

 protected:
  ~CPmdIETFStorageRAM() override;

  PMD_GET_STEPS(capacity, override)
  PMD_GET_STEPS(rest, override)

 private:
  struct StorageDeleter {
    void operator()(CPmdIETFStorage* s) const;
  };
  std::unique_ptr<CPmdIETFStorage, StorageDeleter> m_storage;
};

class PMSTDPLUG_EXPORT CPmdIETFEthernet : public CPmdEthernet {
 public:
  // INSTANCE: the interface's ifIndex text.
  CPmdIETFEthernet(CPmdDevice* device, const char* instance);

 protected:
  ~CPmdIETFEthernet() override;

  PMD_GET_STEPS(address, override)

 private:
  std::string m_instance;
};
