// The supplies, interpreters and hard disk of a legacy printer, and the
// builders of the supply and interpreter lists.  All read-only.
#pragma once

#include <pmoldplug_export.h>

#include "CPmdPrinterParts.h"

#include <cstdint>
#include <string>

// A supply whose level comes from the status word of its row (10055).
class PMOLDPLUG_EXPORT CPmdLegacySupply : public CPmdSupply {
 public:
  CPmdLegacySupply(CPmdDevice* device, const char* index);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacySupply() override;
  virtual long add_mib_for_get_status_word(IPmaDataAccess* access) const;
  // The first four bytes of 10055, most significant first.
  virtual long get_status_word(const IPmaDataAccess* reply, std::uint32_t* out) const;
  const char* index() const { return m_index.c_str(); }

 private:
  std::string m_index;
};

// The marking cartridge.
class PMOLDPLUG_EXPORT CPmdLegacyEPCartridge : public CPmdLegacySupply {
 public:
  CPmdLegacyEPCartridge(CPmdDevice* device, const char* index);

 protected:
  ~CPmdLegacyEPCartridge() override;
  PMD_GET_STEPS(class, override)
  PMD_GET_STEPS(type, override)
  PMD_GET_STEPS(description, override)
  PMD_GET_STEPS(supplyUnit, override)
  PMD_GET_STEPS(maxCapacity, override)
  PMD_GET_STEPS(currentLevel, override)
};

// The staple cartridge of a finisher.
class PMOLDPLUG_EXPORT CPmdLegacyStapleCartridge : public CPmdLegacySupply {
 public:
  CPmdLegacyStapleCartridge(CPmdDevice* device, const char* index);

 protected:
  ~CPmdLegacyStapleCartridge() override;
  PMD_GET_STEPS(class, override)
  PMD_GET_STEPS(type, override)
  PMD_GET_STEPS(description, override)
  PMD_GET_STEPS(supplyUnit, override)
  PMD_GET_STEPS(maxCapacity, override)
  PMD_GET_STEPS(currentLevel, override)
};

// One installed page-description language.
class PMOLDPLUG_EXPORT CPmdLegacyInterpreter : public CPmdInterpreter {
 public:
  CPmdLegacyInterpreter(CPmdDevice* device, std::int32_t language);
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyInterpreter() override;
  PMD_GET_STEPS(language, override)
  PMD_GET_STEPS(languageLevel, override)
  PMD_GET_STEPS(description, override)

 private:
  std::int32_t m_language;
};

// The hard disk: size and free space in KB.
class PMOLDPLUG_EXPORT CPmdLegacyStorageHDD : public CPmdStorage {
 public:
  explicit CPmdLegacyStorageHDD(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_STORAGE_HARD_DISK; }
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;

 protected:
  ~CPmdLegacyStorageHDD() override;
  PMD_GET_STEPS(capacity, override)
  PMD_GET_STEPS(rest, override)
};

// Appends the supplies (the marking cartridge, and the staple cartridge
// when fitted) and the installed interpreters of DEVICE to LIST.
PMOLDPLUG_EXPORT long create_legacy_supply_list(CPmdDevice* device, IPmcPtrList<IPmdObject>* list);
PMOLDPLUG_EXPORT long create_legacy_interpreter_list(CPmdDevice* device, IPmcPtrList<IPmdObject>* list);
