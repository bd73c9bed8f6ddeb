// Declaring the per-property steps of an object class.
//
// A class declares, for each property in identifier order, the steps that
// add the property's variables to a request and read its result from the
// reply: PMD_GET_STEPS(name, qualifier) declares add_mib_for_get_<name> and
// add_property_result_for_get_<name>; PMD_SET_STEPS(name, qualifier) the two
// set steps.  The qualifier is "= 0" for a step a deriving class must supply
// and empty for one the class defines.
#pragma once

#include "CPmdObject.h"

#define PMD_GET_MIB_STEP(name, qualifier) \
  virtual long add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess* tables) const qualifier;
#define PMD_GET_RESULT_STEP(name, qualifier)                                                                  \
  virtual long add_property_result_for_get_##name(const IPmaDataAccess* scalars,                              \
                                                  const IPmaDataAccessListList* tables,                       \
                                                  IPmcPtrList<IPmdObject::CGetPropertyResult>* results) const \
      qualifier;
#define PMD_GET_STEPS(name, qualifier) PMD_GET_MIB_STEP(name, qualifier) PMD_GET_RESULT_STEP(name, qualifier)
#define PMD_SET_STEPS(name, qualifier)                                                                          \
  virtual long add_mib_for_set_##name(const IPmdObject::CPropertyCommon::CData& data, IPmaDataAccess* access,   \
                                      CPmdDeviceResetMode* mode, bool* lock) const qualifier;                  \
  virtual long add_property_result_for_set_##name(const IPmaDataAccess* reply,                                  \
                                                  IPmcPtrList<IPmdObject::CSetPropertyResult>* results) const \
      qualifier;
#define PMD_ALL_STEPS(name, qualifier) PMD_GET_STEPS(name, qualifier) PMD_SET_STEPS(name, qualifier)

// Definitions of the steps of a property the class does not support: a get
// adds nothing and yields {ID, TYPE, -1005}; a set fails with -1005.
#define PMD_DEFINE_NOT_SUPPORTED_GET(cls, name, id, type)                                                      \
  long cls::add_mib_for_get_##name(IPmaDataAccess* scalars, IPmaDataAccess* tables) const {                    \
    return add_mib_for_get_propertyNotSupported(scalars, tables);                                              \
  }                                                                                                            \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess*, const IPmaDataAccessListList*,           \
                                               IPmcPtrList<IPmdObject::CGetPropertyResult>* results) const {   \
    return add_property_result_for_get_propertyNotSupported(id, IPmdObject::CPropertyCommon::type, results);   \
  }
#define PMD_DEFINE_NOT_SUPPORTED_SET(cls, name)                                                                \
  long cls::add_mib_for_set_##name(const IPmdObject::CPropertyCommon::CData& data, IPmaDataAccess* access,     \
                                   CPmdDeviceResetMode* mode, bool* lock) const {                              \
    return add_mib_for_set_propertyNotSupported(data, access, mode, lock);                                     \
  }                                                                                                            \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply,                                    \
                                               IPmcPtrList<IPmdObject::CSetPropertyResult>* results) const {   \
    return add_property_result_for_set_propertyNotSupported(reply, results);                                   \
  }
#define PMD_DEFINE_NOT_SUPPORTED(cls, name, id, type) \
  PMD_DEFINE_NOT_SUPPORTED_GET(cls, name, id, type) PMD_DEFINE_NOT_SUPPORTED_SET(cls, name)

// The four converters a class overrides (declared in CPmdObject's order).
#define PMD_CONVERTERS                                                                                         \
  long convert_property_to_mib_for_set(IPmcPtrList<IPmdObject::CProperty>* values, IPmaDataAccess* access,    \
                                       CPmdDeviceResetMode* mode, bool* lock) const override;                \
  long convert_mib_to_property_for_set(IPmcPtrList<IPmdObject::CProperty>* values, const IPmaDataAccess* reply, \
                                       IPmcPtrList<IPmdObject::CSetPropertyResult>* results) const override;   \
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,              \
                                       IPmaDataAccess* tables) const override;                                \
  long convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* scalars,        \
                                       const IPmaDataAccessListList* tables,                                  \
                                       IPmcPtrList<IPmdObject::CGetPropertyResult>* results) const override;
