// Trays, supplies, interpreters, storage areas and billing meters.
#include "CPmdPrinterParts.h"
#include "dispatch.h"
#include "dispatch_cases.h"

using namespace pmdbase;
namespace IT = NPmdInputTrayProperty;
namespace OT = NPmdOutputTrayProperty;
namespace SU = NPmdSupplyProperty;
namespace IN = NPmdInterpreterProperty;
namespace ST = NPmdStorageProperty;
namespace BM = NPmdBillingMeterProperty;

// A read-only part refuses every set, whatever the list holds.
#define PMD_READ_ONLY_SETS(cls)                                                                     \
  long cls::convert_property_to_mib_for_set(IPmcPtrList<CProperty>*, IPmaDataAccess*,               \
                                            CPmdDeviceResetMode*, bool*) const {                    \
    return NPmdResult::READ_ONLY;                                                                   \
  }                                                                                                 \
  long cls::convert_mib_to_property_for_set(IPmcPtrList<CProperty>*, const IPmaDataAccess*,         \
                                            IPmcPtrList<CSetPropertyResult>*) const {               \
    return NPmdResult::READ_ONLY;                                                                   \
  }
// Defines a part's constructor and destructor. The initialiser names CPmdObject, which C++ accepts
// only for a direct or virtual base, so a class that reaches CPmdObject through another part
// cannot use this macro as it is.
#define PMD_LIFETIME(cls)                                        \
  cls::cls(CPmdDevice* device) : CPmdObject(device) {} \
  cls::~cls() = default;

// ------------------------------------------------------------ input tray

PMD_LIFETIME(CPmdInputTray)
PMD_READ_ONLY_SETS(CPmdInputTray)

long CPmdInputTray::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                    IPmaDataAccess* t) const {
  // The lambda handles one id and returns 0 for success or an error code. An id the switch does
  // not list also gives 0, so ids that mean nothing to an input tray do not turn a request into an
  // error.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      // PMD_CASE_GET receives just the id constant and the property name. Whatever else it works
      // with has to come from the names in scope, so look at the macro before renaming id, s or t.
      PMD_CASE_GET(IT::NAME, name)
      PMD_CASE_GET(IT::DESCRIPTION, description)
      PMD_CASE_GET(IT::TYPE, type)
      PMD_CASE_GET(IT::PAPER_SIZE, paperSize)
      PMD_CASE_GET(IT::FEED_DIRECTION, feedDirection)
      PMD_CASE_GET(IT::MAX_CAPACITY, maxCapacity)
      PMD_CASE_GET(IT::REMAINING_CAPACITY, remainingCapacity)
      PMD_CASE_GET(IT::CAPACITY_UNIT, capacityUnit)
      PMD_CASE_GET(IT::STATUS, status)
      PMD_CASE_GET(IT::MEDIA_TYPE, mediaType)
      default: return 0;
    }
  });
}

// The way back, from MIB data to property results. It lists the same ten ids as
// convert_property_to_mib_for_get. A property added to one switch and forgotten in the other would
// fall to the default there and pass silently as 0, so change the two together.
long CPmdInputTray::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                    const IPmaDataAccessListList* t,
                                                    IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(IT::NAME, name)
      PMD_CASE_RESULT(IT::DESCRIPTION, description)
      PMD_CASE_RESULT(IT::TYPE, type)
      PMD_CASE_RESULT(IT::PAPER_SIZE, paperSize)
      PMD_CASE_RESULT(IT::FEED_DIRECTION, feedDirection)
      PMD_CASE_RESULT(IT::MAX_CAPACITY, maxCapacity)
      PMD_CASE_RESULT(IT::REMAINING_CAPACITY, remainingCapacity)
      PMD_CASE_RESULT(IT::CAPACITY_UNIT, capacityUnit)
      PMD_CASE_RESULT(IT::STATUS, status)
      PMD_CASE_RESULT(IT::MEDIA_TYPE, mediaType)
      default: return 0;
    }
  });
}

// The last argument is the type tag of the not-supported entry, which callers can test. Media type
// is the one input tray property given such a default here.
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdInputTray, mediaType, IT::MEDIA_TYPE, TYPE_TEXT)

// ------------------------------------------------------------ output tray

PMD_LIFETIME(CPmdOutputTray)
PMD_READ_ONLY_SETS(CPmdOutputTray)

long CPmdOutputTray::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                     IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      // The cases come from OT, not IT, although names such as NAME, TYPE and STATUS exist in
      // both. Mind the prefix when copying a case from the input tray.
      PMD_CASE_GET(OT::NAME, name)
      PMD_CASE_GET(OT::DESCRIPTION, description)
      PMD_CASE_GET(OT::TYPE, type)
      PMD_CASE_GET(OT::MAX_CAPACITY, maxCapacity)
      PMD_CASE_GET(OT::REMAINING_CAPACITY, remainingCapacity)
      PMD_CASE_GET(OT::CAPACITY_UNIT, capacityUnit)
      PMD_CASE_GET(OT::PAGE_ORIENTATION, pageOrientation)
      PMD_CASE_GET(OT::STATUS, status)
      default: return 0;
    }
  });
}

long CPmdOutputTray::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                     const IPmaDataAccessListList* t,
                                                     IPmcPtrList<CGetPropertyResult>* r) const {
  // The capture by reference lets the cases reach s, t and r directly. It holds only while the
  // lambda is called before this method returns.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(OT::NAME, name)
      PMD_CASE_RESULT(OT::DESCRIPTION, description)
      PMD_CASE_RESULT(OT::TYPE, type)
      PMD_CASE_RESULT(OT::MAX_CAPACITY, maxCapacity)
      PMD_CASE_RESULT(OT::REMAINING_CAPACITY, remainingCapacity)
      PMD_CASE_RESULT(OT::CAPACITY_UNIT, capacityUnit)
      PMD_CASE_RESULT(OT::PAGE_ORIENTATION, pageOrientation)
      PMD_CASE_RESULT(OT::STATUS, status)
      default: return 0;
    }
  });
}

// ------------------------------------------------------------ supply

PMD_LIFETIME(CPmdSupply)
PMD_READ_ONLY_SETS(CPmdSupply)

long CPmdSupply::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                 IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      // The second argument is the C++ keyword class. It cannot stand alone as a method name, so
      // this line compiles only because the macro makes it part of something longer; a macro that
      // used the bare name would break here first.
      PMD_CASE_GET(SU::CLASS, class)
      PMD_CASE_GET(SU::TYPE, type)
      PMD_CASE_GET(SU::DESCRIPTION, description)
      PMD_CASE_GET(SU::SUPPLY_UNIT, supplyUnit)
      PMD_CASE_GET(SU::MAX_CAPACITY, maxCapacity)
      PMD_CASE_GET(SU::CURRENT_LEVEL, currentLevel)
      default: return 0;
    }
  });
}

long CPmdSupply::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                 const IPmaDataAccessListList* t,
                                                 IPmcPtrList<CGetPropertyResult>* r) const {
  // The default adds nothing to r, so a request holding ids unknown to a supply can come back with
  // fewer results than ids and still return 0.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(SU::CLASS, class)
      PMD_CASE_RESULT(SU::TYPE, type)
      PMD_CASE_RESULT(SU::DESCRIPTION, description)
      PMD_CASE_RESULT(SU::SUPPLY_UNIT, supplyUnit)
      PMD_CASE_RESULT(SU::MAX_CAPACITY, maxCapacity)
      PMD_CASE_RESULT(SU::CURRENT_LEVEL, currentLevel)
      default: return 0;
    }
  });
}

// ------------------------------------------------------------ interpreter

PMD_LIFETIME(CPmdInterpreter)
PMD_READ_ONLY_SETS(CPmdInterpreter)

long CPmdInterpreter::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                      IPmaDataAccess* t) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_GET(IN::LANGUAGE, language)
      PMD_CASE_GET(IN::LANGUAGE_LEVEL, languageLevel)
      PMD_CASE_GET(IN::DESCRIPTION, description)
      default: return 0;
    }
  });
}

long CPmdInterpreter::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                      const IPmaDataAccessListList* t,
                                                      IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(IN::LANGUAGE, language)
      PMD_CASE_RESULT(IN::LANGUAGE_LEVEL, languageLevel)
      PMD_CASE_RESULT(IN::DESCRIPTION, description)
      default: return 0;
    }
  });
}

// Each property in the interpreter's two switches has a not-supported default. The tags differ:
// the language is an enumeration, the level and the description are texts. Callers can see the
// tag, so changing one changes behaviour even where the property is not served.
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdInterpreter, language, IN::LANGUAGE, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdInterpreter, languageLevel, IN::LANGUAGE_LEVEL, TYPE_TEXT)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdInterpreter, description, IN::DESCRIPTION, TYPE_TEXT)

// ------------------------------------------------------------ storage

PMD_LIFETIME(CPmdStorage)
PMD_READ_ONLY_SETS(CPmdStorage)

long CPmdStorage::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                  IPmaDataAccess* t) const {
  // Plain storage knows two ids. The area sizes, also named under ST, are handled by
  // CPmdStorageRAM; asked for here, ST::PLW_AREA_SIZE for example reaches the default and returns
  // 0 without any conversion.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_GET(ST::CAPACITY, capacity)
      PMD_CASE_GET(ST::REST, rest)
      default: return 0;
    }
  });
}

long CPmdStorage::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                  const IPmaDataAccessListList* t,
                                                  IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(ST::CAPACITY, capacity)
      PMD_CASE_RESULT(ST::REST, rest)
      default: return 0;
    }
  });
}

PMD_DEFINE_NOT_SUPPORTED_GET(CPmdStorage, capacity, ST::CAPACITY, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdStorage, rest, ST::REST, TYPE_UNSIGNED)

// ------------------------------------------------------------ RAM storage

PMD_LIFETIME(CPmdStorageRAM)

long CPmdStorageRAM::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                     IPmaDataAccess* t) const {
  // Capacity and rest are listed again because this switch does not fall back on CPmdStorage: its
  // default returns 0 and calls no other conversion. Of the eight ids, three can only be read and
  // five can also be set.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_GET(ST::CAPACITY, capacity)
      PMD_CASE_GET(ST::REST, rest)
      PMD_CASE_GET(ST::PAGE_BUFFER_AREA_SIZE, pageBufferAreaSize)
      PMD_CASE_GET(ST::FONT_CACHE_AREA_SIZE, fontCacheAreaSize)
      PMD_CASE_GET(ST::ART_USER_AREA_SIZE, ARTUserAreaSize)
      PMD_CASE_GET(ST::FORM_LOGO_AREA_SIZE, formLogoAreaSize)
      PMD_CASE_GET(ST::POSTSCRIPT_AREA_SIZE, PostScriptAreaSize)
      PMD_CASE_GET(ST::PLW_AREA_SIZE, PLWAreaSize)
      default: return 0;
    }
  });
}

long CPmdStorageRAM::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                     const IPmaDataAccessListList* t,
                                                     IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(ST::CAPACITY, capacity)
      PMD_CASE_RESULT(ST::REST, rest)
      PMD_CASE_RESULT(ST::PAGE_BUFFER_AREA_SIZE, pageBufferAreaSize)
      PMD_CASE_RESULT(ST::FONT_CACHE_AREA_SIZE, fontCacheAreaSize)
      PMD_CASE_RESULT(ST::ART_USER_AREA_SIZE, ARTUserAreaSize)
      PMD_CASE_RESULT(ST::FORM_LOGO_AREA_SIZE, formLogoAreaSize)
      PMD_CASE_RESULT(ST::POSTSCRIPT_AREA_SIZE, PostScriptAreaSize)
      PMD_CASE_RESULT(ST::PLW_AREA_SIZE, PLWAreaSize)
      default: return 0;
    }
  });
}

// The reset level and lock wish reach the caller only when every entry
// converted.
long CPmdStorageRAM::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                     CPmdDeviceResetMode* mode, bool* lock) const {
  // The lambda gets its own m and l, and the cases are meant to work on those. The caller's mode
  // and lock are also in scope through the capture, but writing to them directly would get round
  // the OnSuccess rule.
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::OnSuccess,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    // A new read-only size needs its own PMD_CASE_READ_ONLY line. Unlike the
                    // printer's default, which refuses a range of ids, this default returns 0, so
                    // a set of an unlisted size would look like a success that did nothing.
                    switch (v.id) {
                      PMD_CASE_READ_ONLY(ST::CAPACITY)
                      PMD_CASE_READ_ONLY(ST::REST)
                      PMD_CASE_READ_ONLY(ST::PAGE_BUFFER_AREA_SIZE)
                      PMD_CASE_SET(ST::FONT_CACHE_AREA_SIZE, fontCacheAreaSize)
                      PMD_CASE_SET(ST::ART_USER_AREA_SIZE, ARTUserAreaSize)
                      PMD_CASE_SET(ST::FORM_LOGO_AREA_SIZE, formLogoAreaSize)
                      PMD_CASE_SET(ST::POSTSCRIPT_AREA_SIZE, PostScriptAreaSize)
                      PMD_CASE_SET(ST::PLW_AREA_SIZE, PLWAreaSize)
                      default: return 0;
                    }
                  });
}

long CPmdStorageRAM::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                     IPmcPtrList<CSetPropertyResult>* r) const {
  // Reading the reply involves no reset level or lock, hence walk_values and not walk_set. Keep
  // the split into read-only and settable ids equal to the one in convert_property_to_mib_for_set;
  // otherwise a size could be sent and then have its reply refused.
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      PMD_CASE_READ_ONLY(ST::CAPACITY)
      PMD_CASE_READ_ONLY(ST::REST)
      PMD_CASE_READ_ONLY(ST::PAGE_BUFFER_AREA_SIZE)
      PMD_CASE_SET_RESULT(ST::FONT_CACHE_AREA_SIZE, fontCacheAreaSize)
      PMD_CASE_SET_RESULT(ST::ART_USER_AREA_SIZE, ARTUserAreaSize)
      PMD_CASE_SET_RESULT(ST::FORM_LOGO_AREA_SIZE, formLogoAreaSize)
      PMD_CASE_SET_RESULT(ST::POSTSCRIPT_AREA_SIZE, PostScriptAreaSize)
      PMD_CASE_SET_RESULT(ST::PLW_AREA_SIZE, PLWAreaSize)
      default: return 0;
    }
  });
}

// Runs one step for each size, in the order of the table. With the steps as this class defines
// them, the first three add an entry and the last five add none, so an empty list ends up with
// three entries.
long CPmdStorageRAM::add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const {
  // Where a step is virtual, the call through its member pointer still reaches the override of the
  // object's own class. A derived class can then announce one more size by overriding that step
  // alone, without repeating the table.
  long (CPmdStorageRAM::*const steps[])(IPmcPtrList<CSupportedProperty>*) const = {
      &CPmdStorageRAM::add_supported_property_entry_for_capacity,
      &CPmdStorageRAM::add_supported_property_entry_for_rest,
      &CPmdStorageRAM::add_supported_property_entry_for_pageBufferAreaSize,
      &CPmdStorageRAM::add_supported_property_entry_for_fontCacheAreaSize,
      &CPmdStorageRAM::add_supported_property_entry_for_ARTUserAreaSize,
      &CPmdStorageRAM::add_supported_property_entry_for_formLogoAreaSize,
      &CPmdStorageRAM::add_supported_property_entry_for_PostScriptAreaSize,
      &CPmdStorageRAM::add_supported_property_entry_for_PLWAreaSize,
  };
  for (auto step : steps) {
    long rc = (this->*step)(list);
    // The first error ends the walk and is handed up, but entries already added stay in the list.
    // If the page buffer step fails, capacity and rest are still there and the five later steps
    // have not run.
    if (rc != 0) return rc;
  }
  return 0;
}

namespace {
// The null check sits here so that the steps can pass their list on unchecked. With a null list
// the capacity step already returns BAD_ARGUMENT, and add_supported_property_entries stops at that
// first step.
long add_unsigned_entry(unsigned long id, IPmcPtrList<IPmdObject::CSupportedProperty>* list) {
  if (list == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmdObject::CSupportedProperty entry;
  entry.id = id;
  entry.type = IPmdObject::CPropertyCommon::TYPE_UNSIGNED;
  // The entry is a local, so the address given to add_tail is valid only until this function
  // returns. The code from add_tail goes back unchanged, which lets a failed insertion stop the
  // walk.
  return list->add_tail(&entry);
}
}  // namespace

long CPmdStorageRAM::add_supported_property_entry_for_capacity(IPmcPtrList<CSupportedProperty>* list) const {
  return add_unsigned_entry(ST::CAPACITY, list);
}
long CPmdStorageRAM::add_supported_property_entry_for_rest(IPmcPtrList<CSupportedProperty>* list) const {
  return add_unsigned_entry(ST::REST, list);
}
long CPmdStorageRAM::add_supported_property_entry_for_pageBufferAreaSize(
    IPmcPtrList<CSupportedProperty>* list) const {
  return add_unsigned_entry(ST::PAGE_BUFFER_AREA_SIZE, list);
}
// Generates a step that returns 0 without looking at the list, so the walk simply goes on to the
// next one. The name is pasted into the method name, so its spelling, capitals included, must
// match the declaration.
#define PMD_NO_ENTRY(name) \
  long CPmdStorageRAM::add_supported_property_entry_for_##name(IPmcPtrList<CSupportedProperty>*) const { return 0; }
// These are the same five sizes that the set switches accept. This class can convert them but does
// not announce them as supported.
PMD_NO_ENTRY(fontCacheAreaSize)
PMD_NO_ENTRY(ARTUserAreaSize)
PMD_NO_ENTRY(formLogoAreaSize)
PMD_NO_ENTRY(PostScriptAreaSize)
PMD_NO_ENTRY(PLWAreaSize)
#undef PMD_NO_ENTRY

PMD_DEFINE_NOT_SUPPORTED_GET(CPmdStorageRAM, capacity, ST::CAPACITY, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdStorageRAM, rest, ST::REST, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdStorageRAM, pageBufferAreaSize, ST::PAGE_BUFFER_AREA_SIZE, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdStorageRAM, fontCacheAreaSize, ST::FONT_CACHE_AREA_SIZE, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdStorageRAM, ARTUserAreaSize, ST::ART_USER_AREA_SIZE, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdStorageRAM, formLogoAreaSize, ST::FORM_LOGO_AREA_SIZE, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdStorageRAM, PostScriptAreaSize, ST::POSTSCRIPT_AREA_SIZE, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdStorageRAM, PLWAreaSize, ST::PLW_AREA_SIZE, TYPE_UNSIGNED)

// ------------------------------------------------------------ billing meter

PMD_LIFETIME(CPmdBillingMeter)
PMD_READ_ONLY_SETS(CPmdBillingMeter)

long CPmdBillingMeter::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                       IPmaDataAccess* t) const {
  // These three values can only be read: PMD_READ_ONLY_SETS above makes both set conversions
  // return READ_ONLY, so a count cannot be reset through them.
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_GET(BM::NUMBER, number)
      PMD_CASE_GET(BM::TYPE, type)
      PMD_CASE_GET(BM::COUNT, count)
      default: return 0;
    }
  });
}

long CPmdBillingMeter::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                       const IPmaDataAccessListList* t,
                                                       IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      PMD_CASE_RESULT(BM::NUMBER, number)
      PMD_CASE_RESULT(BM::TYPE, type)
      PMD_CASE_RESULT(BM::COUNT, count)
      default: return 0;
    }
  });
}

// The _GET form goes with properties that have no set case. The settable sizes of CPmdStorageRAM
// use PMD_DEFINE_NOT_SUPPORTED instead, so a property that becomes settable has to change macro as
// well as gain its set cases.
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdBillingMeter, number, BM::NUMBER, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdBillingMeter, type, BM::TYPE, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdBillingMeter, count, BM::COUNT, TYPE_UNSIGNED)
