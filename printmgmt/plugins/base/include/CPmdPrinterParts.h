// The parts of a printer (input and output trays, supplies, interpreters,
// storage areas) and the device's billing meters.
//
// None of these can be written: both set converters answer -1003 whatever
// the list holds.  RAM storage is the exception: five of its area sizes are
// writable, and it lists its supported properties through one step each.
#pragma once

#include <pmdbase_export.h>

#include "CPmdObject.h"
#include "NPmdProperty.h"
#include "pmdSteps.h"

class PMDBASE_EXPORT CPmdInputTray : public CPmdObject {
 public:
  explicit CPmdInputTray(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_INPUT_TRAY; }

 protected:
  ~CPmdInputTray() override;
  PMD_CONVERTERS

  // All get-variable steps first, then the result steps in the same order.
  PMD_GET_MIB_STEP(name, = 0)
  PMD_GET_MIB_STEP(description, = 0)
  PMD_GET_MIB_STEP(type, = 0)
  PMD_GET_MIB_STEP(paperSize, = 0)
  PMD_GET_MIB_STEP(feedDirection, = 0)
  PMD_GET_MIB_STEP(maxCapacity, = 0)
  PMD_GET_MIB_STEP(remainingCapacity, = 0)
  PMD_GET_MIB_STEP(capacityUnit, = 0)
  PMD_GET_MIB_STEP(status, = 0)
  PMD_GET_RESULT_STEP(name, = 0)
  PMD_GET_RESULT_STEP(description, = 0)
  PMD_GET_RESULT_STEP(type, = 0)
  PMD_GET_RESULT_STEP(paperSize, = 0)
  PMD_GET_RESULT_STEP(feedDirection, = 0)
  PMD_GET_RESULT_STEP(maxCapacity, = 0)
  PMD_GET_RESULT_STEP(remainingCapacity, = 0)
  PMD_GET_RESULT_STEP(capacityUnit, = 0)
  PMD_GET_RESULT_STEP(status, = 0)
  PMD_GET_STEPS(mediaType, )
};

class PMDBASE_EXPORT CPmdOutputTray : public CPmdObject {
 public:
  explicit CPmdOutputTray(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_OUTPUT_TRAY; }

 protected:
  ~CPmdOutputTray() override;
  PMD_CONVERTERS

  PMD_GET_MIB_STEP(name, = 0)
  PMD_GET_MIB_STEP(description, = 0)
  PMD_GET_MIB_STEP(type, = 0)
  PMD_GET_MIB_STEP(maxCapacity, = 0)
  PMD_GET_MIB_STEP(remainingCapacity, = 0)
  PMD_GET_MIB_STEP(capacityUnit, = 0)
  PMD_GET_MIB_STEP(pageOrientation, = 0)
  PMD_GET_MIB_STEP(status, = 0)
  PMD_GET_RESULT_STEP(name, = 0)
  PMD_GET_RESULT_STEP(description, = 0)
  PMD_GET_RESULT_STEP(type, = 0)
  PMD_GET_RESULT_STEP(maxCapacity, = 0)
  PMD_GET_RESULT_STEP(remainingCapacity, = 0)
  PMD_GET_RESULT_STEP(capacityUnit, = 0)
  PMD_GET_RESULT_STEP(pageOrientation, = 0)
  PMD_GET_RESULT_STEP(status, = 0)
};

class PMDBASE_EXPORT CPmdSupply : public CPmdObject {
 public:
  explicit CPmdSupply(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_SUPPLY; }

 protected:
  ~CPmdSupply() override;
  PMD_CONVERTERS

  PMD_GET_STEPS(class, = 0)
  PMD_GET_STEPS(type, = 0)
  PMD_GET_STEPS(description, = 0)
  PMD_GET_STEPS(supplyUnit, = 0)
  PMD_GET_STEPS(maxCapacity, = 0)
  PMD_GET_STEPS(currentLevel, = 0)
};

class PMDBASE_EXPORT CPmdInterpreter : public CPmdObject {
 public:
  explicit CPmdInterpreter(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_INTERPRETER; }

 protected:
  ~CPmdInterpreter() override;
  PMD_CONVERTERS

  PMD_GET_STEPS(language, )
  PMD_GET_STEPS(languageLevel, )
  PMD_GET_STEPS(description, )
};

// A storage area; the plug-in's class reports the kind it stands for (for
// example CLASS_STORAGE_HARD_DISK).
class PMDBASE_EXPORT CPmdStorage : public CPmdObject {
 public:
  explicit CPmdStorage(CPmdDevice* device);

 protected:
  ~CPmdStorage() override;
  PMD_CONVERTERS

  PMD_GET_STEPS(capacity, )
  PMD_GET_STEPS(rest, )
};

// RAM storage: the two storage properties again, the page buffer and five
// writable area sizes.
class PMDBASE_EXPORT CPmdStorageRAM : public CPmdObject {
 public:
  explicit CPmdStorageRAM(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_STORAGE_RAM; }

 protected:
  ~CPmdStorageRAM() override;
  PMD_CONVERTERS
  // Lets each property's entry step add its entry, in identifier order.
  long add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const override;

  // Capacity, rest and page buffer add {id, unsigned number}; the area
  // sizes add nothing (a plug-in that serves one adds its entry).
#define PMD_ENTRY_STEP(name) \
  virtual long add_supported_property_entry_for_##name(IPmcPtrList<CSupportedProperty>* list) const;
  PMD_ENTRY_STEP(capacity)
  PMD_ENTRY_STEP(rest)
  PMD_ENTRY_STEP(pageBufferAreaSize)
  PMD_ENTRY_STEP(fontCacheAreaSize)
  PMD_ENTRY_STEP(ARTUserAreaSize)
  PMD_ENTRY_STEP(formLogoAreaSize)
  PMD_ENTRY_STEP(PostScriptAreaSize)
  PMD_ENTRY_STEP(PLWAreaSize)
#undef PMD_ENTRY_STEP

  PMD_GET_STEPS(capacity, )
  PMD_GET_STEPS(rest, )
  PMD_GET_STEPS(pageBufferAreaSize, )
  PMD_ALL_STEPS(fontCacheAreaSize, )
  PMD_ALL_STEPS(ARTUserAreaSize, )
  PMD_ALL_STEPS(formLogoAreaSize, )
  PMD_ALL_STEPS(PostScriptAreaSize, )
  PMD_ALL_STEPS(PLWAreaSize, )
};

class PMDBASE_EXPORT CPmdBillingMeter : public CPmdObject {
 public:
  explicit CPmdBillingMeter(CPmdDevice* device);
  EClassId get_class_id() const override { return CLASS_BILLING_METER; }

 protected:
  ~CPmdBillingMeter() override;
  PMD_CONVERTERS

  PMD_GET_STEPS(number, )
  PMD_GET_STEPS(type, )
  PMD_GET_STEPS(count, )
};
