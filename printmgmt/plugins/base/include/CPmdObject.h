// The base class of every object of the device object model, with the
// property engine.
//
// A get turns a list of property identifiers into at most one GET (the
// scalar variables) and one walk set (the table columns) on the owning
// device; a set turns a list of values into one SET.  A class implements the
// four converters: they walk the list in order and call the class's
// per-property steps (add_mib_for_get_X, add_property_result_for_get_X,
// add_mib_for_set_X, add_property_result_for_set_X); identifiers a class does
// not know are skipped.  The default steps below serve properties a class
// does not support or keeps read-only.
#pragma once

#include <pmdbase_export.h>

#include "CPmcCriticalSection.h"
#include "IPmdObject.h"

#include <atomic>

class CPmdDevice;

class PMDBASE_EXPORT CPmdObject : public virtual IPmdObject, public IPmdConverterForSetProperty {
 public:
  explicit CPmdObject(CPmdDevice* device);
  CPmdObject(const CPmdObject&) = delete;
  CPmdObject& operator=(const CPmdObject&) = delete;

  long query_interface(const char* iid, const void** out) const override;
  long query_interface(const char* iid, void** out) override;
  long create_interface(const char* iid, void** out) const override;
  void destroy() override;
  long create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const override;
  long get_property_list(IPmcPtrList<unsigned long>* ids, IPmcPtrList<CGetPropertyResult>** out) const override;
  long set_property_list(IPmcPtrList<CProperty>* values, IPmcPtrList<CSetPropertyResult>** out) const override;
  long create_object_list(EClassId family, IPmcPtrList<IPmdObject>** out) const override;

  long convert_property_to_mib(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                               NPmdDeviceResetMode::EResetMode* level, NPmdSetPropertyMode::EWaitMode* wait,
                               bool* lock) const override;
  long convert_mib_to_property(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                               IPmcPtrList<CSetPropertyResult>* results) const override;

  // The ancestor class of CLASS_ID in GENERATION (the identifier masked to
  // that generation's fields).
  static EClassId get_generation_class_id(EClassId class_id, EClassGeneration generation);
  // 0 when every entry of RESULTS is 0 (or the list is empty), -1006 at the
  // first entry that is not.
  static long confirm_successful_for_set_property(IPmcPtrList<CSetPropertyResult>* results);

  // The owning device (null when unbound; a device is its own).
  CPmdDevice* get_device() const;

 protected:
  ~CPmdObject() override;

  virtual long convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                               CPmdDeviceResetMode* mode, bool* lock) const = 0;
  virtual long convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                               IPmcPtrList<CSetPropertyResult>* results) const = 0;
  virtual long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                               IPmaDataAccess* tables) const = 0;
  virtual long convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* scalars,
                                               const IPmaDataAccessListList* tables,
                                               IPmcPtrList<CGetPropertyResult>* results) const = 0;
  virtual long add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const;

  // Default steps.
  long add_mib_for_get_propertyNotSupported(IPmaDataAccess* scalars, IPmaDataAccess* tables) const;
  long add_property_result_for_get_propertyNotSupported(unsigned long id, CPropertyCommon::EDataType type,
                                                        IPmcPtrList<CGetPropertyResult>* results) const;
  long add_mib_for_set_propertyNotSupported(const CPropertyCommon::CData& data, IPmaDataAccess* access,
                                            CPmdDeviceResetMode* mode, bool* lock) const;
  long add_property_result_for_set_propertyNotSupported(const IPmaDataAccess* reply,
                                                        IPmcPtrList<CSetPropertyResult>* results) const;
  long add_mib_for_set_propertyReadOnly(const CPropertyCommon::CData& data, IPmaDataAccess* access,
                                        CPmdDeviceResetMode* mode, bool* lock) const;
  long add_property_result_for_set_propertyReadOnly(const IPmaDataAccess* reply,
                                                    IPmcPtrList<CSetPropertyResult>* results) const;

  // Guards the values a derived class caches.
  mutable CPmcCriticalSection m_cs;

 private:
  // The device the engine works with: the owning one, or this object when it
  // is itself the device (found once and kept: every thread stores the same
  // pointer, atomically).
  CPmdDevice* bound_device() const;

  CPmdDevice* const m_device;
  mutable std::atomic<CPmdDevice*> m_self_device{nullptr};
};

// Iterates an IPmcPtrList from its first element; E is the element type.
template <class E>
class CPmdListWalker {
 public:
  explicit CPmdListWalker(IPmcPtrList<E>* list) : m_list(list) {
    if (list) m_pos = list->create_head_position(&m_result);
    else m_result = -2;
  }
  ~CPmdListWalker() {
    if (m_list) m_list->destroy_position(m_pos);
  }
  CPmdListWalker(const CPmdListWalker&) = delete;
  CPmdListWalker& operator=(const CPmdListWalker&) = delete;
  // 0, or the error of starting the iteration.
  long result() const { return m_result; }
  // The current element (null at the end), then moves on.
  E* next() {
    if (!m_pos) return nullptr;
    E* e = m_list->get_data(m_pos);
    if (e) m_list->get_next(m_pos);
    return e;
  }

 private:
  IPmcPtrList<E>* m_list;
  IPmcPosition* m_pos = nullptr;
  long m_result = 0;
};
