// The property engine of CPmdObject.
#include "CPmdDevice.h"
#include "CPmdObject.h"
#include "pmaMibCatalog.h"
#include "pmaToolkit.h"
#include "pmmDevShared.h"

#include <cstring>
#include <memory>

namespace {

// Deleter for toolkit objects that are given back through release() and not with delete.
struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// Masks for the class id, one for each generation. Each keeps six bits more than the one before:
// bits 8 to 13, 8 to 19, 8 to 25 and 8 to 31. The low eight bits are dropped by all of them.
constexpr IPmdObject::EClassId kMasks[] = {
    static_cast<IPmdObject::EClassId>(0x00003F00u), static_cast<IPmdObject::EClassId>(0x000FFF00u),
    static_cast<IPmdObject::EClassId>(0x03FFFF00u), static_cast<IPmdObject::EClassId>(0xFFFFFF00u)};

}  // namespace

// The device may be null. bound_device then checks whether this object is itself the device, which
// cannot be done here because the derived part does not exist yet.
CPmdObject::CPmdObject(CPmdDevice* device) : m_device(device) {}

CPmdObject::~CPmdObject() = default;

// Passes the question to the other overload through a local pointer that starts as null. The
// output may be null here, which lets a caller ask only whether an interface is there.
long CPmdObject::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdObject*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

long CPmdObject::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, NPmdInterfaceId::ROOT) == 0 || std::strcmp(iid, NPmdInterfaceId::OBJECT) == 0) {
    *out = static_cast<IPmdObject*>(this);
    return 0;
  }
  if (std::strcmp(iid, NPmdInterfaceId::CONVERTER_FOR_SET_PROPERTY) == 0) {
    *out = static_cast<IPmdConverterForSetProperty*>(this);
    return 0;
  }
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

long CPmdObject::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = nullptr;
  return NPmdResult::UNKNOWN_INTERFACE;
}

void CPmdObject::destroy() { delete this; }

long CPmdObject::create_object_list(EClassId, IPmcPtrList<IPmdObject>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// Default for classes that list no properties. The code makes create_supported_property_list
// release its empty list and report NOT_SUPPORTED.
long CPmdObject::add_supported_property_entries(IPmcPtrList<CSupportedProperty>*) const {
  return NPmdResult::NOT_SUPPORTED;
}

long CPmdObject::create_supported_property_list(IPmcPtrList<CSupportedProperty>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmcPtrList<CSupportedProperty>* list = pmd_create_supported_property_list();
  if (list == nullptr) return NPmdResult::NO_MEMORY;
  long rc = add_supported_property_entries(list);
  if (rc != 0) {
    list->release();
    return rc;
  }
  *out = list;
  return 0;
}

// Generations 8, 14, 20 and 26 give index 0 to 3. For generation 14, id 0x00041203 is masked with
// 0x000FFF00 and becomes 0x00041200. A value below 8 wraps round to a huge unsigned number, so the
// one test for more than 3 catches both ends.
IPmdObject::EClassId CPmdObject::get_generation_class_id(EClassId class_id, EClassGeneration generation) {
  unsigned index = (static_cast<unsigned>(generation) - 8u) / 6u;
  if (index > 3) return CLASS_NONE;
  return static_cast<EClassId>(class_id & kMasks[index]);
}

// The first nonzero result decides; which property failed has to be read from the list itself. An
// empty list counts as success.
long CPmdObject::confirm_successful_for_set_property(IPmcPtrList<CSetPropertyResult>* results) {
  CPmdListWalker<CSetPropertyResult> walk(results);
  if (walk.result() != 0) return walk.result();
  while (CSetPropertyResult* r = walk.next())
    if (r->result != 0) return NPmdResult::PARTLY_FAILED;
  return 0;
}

CPmdDevice* CPmdObject::get_device() const { return m_device ? m_device : bound_device(); }

// Tries the given device, then the remembered one, then the object itself. Other classes without a
// device get null, which the property methods report as NOT_BOUND.
CPmdDevice* CPmdObject::bound_device() const {
  if (m_device) return m_device;
  CPmdDevice* self = m_self_device.load(std::memory_order_acquire);
  if (self) return self;
  if (get_class_id() != CLASS_DEVICE) return nullptr;
  // The object is itself the device.
  self = dynamic_cast<CPmdDevice*>(const_cast<CPmdObject*>(this));
  // Two threads may both get here, but they store the same pointer, so no lock is needed.
  m_self_device.store(self, std::memory_order_release);
  return self;
}

// Converts the ids into two requests, sends those that are not empty, and converts the replies
// into results. The output is written only on full success; each later exit has to release the
// result list by hand because it is held as a raw pointer.
long CPmdObject::get_property_list(IPmcPtrList<unsigned long>* ids, IPmcPtrList<CGetPropertyResult>** out) const {
  if (ids == nullptr || out == nullptr || ids->get_count() == 0) return NPmdResult::BAD_ARGUMENT;
  CPmdDevice* device = bound_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  IPmcPtrList<CGetPropertyResult>* results = pmd_create_get_property_result_list();
  if (results == nullptr) return NPmdResult::NO_MEMORY;
  Owned<IPmaDataAccess> scalars(device->create_data_access(nullptr));
  Owned<IPmaDataAccess> tables(device->create_data_access(nullptr));
  if (!scalars || !tables) {
    results->release();
    return NPmdResult::NO_MEMORY;
  }
  long rc = convert_property_to_mib_for_get(ids, scalars.get(), tables.get());
  Owned<IPmaDataAccess> scalar_reply;
  Owned<IPmaDataAccessListList> table_reply;
  if (rc == 0) {
    // Keeps the first error. The table request is sent even when the scalar one has failed, but
    // its code counts only if the first was 0.
    long first = 0;
    if (scalars->get_count() > 0) {
      IPmaDataAccess* reply = nullptr;
      first = device->get_mib_instance(scalars.get(), &reply, NPmaAccess::REQUEST_GET);
      scalar_reply.reset(reply);
    }
    if (tables->get_count() > 0) {
      IPmaDataAccessListList* reply = nullptr;
      long second = device->get_mib_instance_list(tables.get(), &reply);
      table_reply.reset(reply);
      if (first == 0) first = second;
    }
    rc = first;
  }
  // A request that was empty leaves its reply null, so the conversion must cope with either one
  // missing.
  if (rc == 0) rc = convert_mib_to_property_for_get(ids, scalar_reply.get(), table_reply.get(), results);
  if (rc != 0) {
    results->release();
    return rc;
  }
  *out = results;
  return 0;
}

// Converts the values, writes them in one request and turns the reply into one result list. If the
// conversion fails, nothing is sent to the device. The output may be null when the caller wants
// only the code.
long CPmdObject::set_property_list(IPmcPtrList<CProperty>* values, IPmcPtrList<CSetPropertyResult>** out) const {
  if (values == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdDevice* device = bound_device();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  IPmcPtrList<CSetPropertyResult>* results = pmd_create_set_property_result_list();
  if (results == nullptr) return NPmdResult::NO_MEMORY;
  Owned<IPmaDataAccess> access(device->create_data_access(nullptr));
  if (!access) {
    results->release();
    return NPmdResult::NO_MEMORY;
  }
  CPmdDeviceResetMode mode;
  bool lock = false;
  long rc = convert_property_to_mib_for_set(values, access.get(), &mode, &lock);
  if (rc == 0) {
    IPmaDataAccess* raw = nullptr;
    rc = device->set_mib_instance(access.get(), mode, lock, &raw);
    Owned<IPmaDataAccess> reply(raw);
    if (rc == 0) rc = convert_mib_to_property_for_set(values, reply.get(), results);
  }
  if (rc == 0) rc = confirm_successful_for_set_property(results);
  // PARTLY_FAILED still hands the list over, since the caller needs it to see which values failed.
  // Any other error releases it.
  if (out != nullptr && (rc == 0 || rc == NPmdResult::PARTLY_FAILED))
    *out = results;
  else
    results->release();
  // RESET_NEEDED replaces only a clean 0, so a partial failure is not hidden by it. The list has
  // already been handed over at this point: this code means the write succeeded, and the caller
  // still has to release the list.
  if (rc == 0 && mode.level == NPmdDeviceResetMode::RESET_BY_USER) rc = NPmdResult::RESET_NEEDED;
  return rc;
}

// Lets another caller run only the conversion and send the request itself. Level and wait are
// copied out on success alone, while the lock flag goes straight to the conversion and may be
// written even when it fails.
long CPmdObject::convert_property_to_mib(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                         NPmdDeviceResetMode::EResetMode* level,
                                         NPmdSetPropertyMode::EWaitMode* wait, bool* lock) const {
  if (level == nullptr || wait == nullptr || lock == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdDeviceResetMode mode;
  long rc = convert_property_to_mib_for_set(values, access, &mode, lock);
  if (rc == 0) {
    *level = mode.level;
    *wait = mode.wait;
  }
  return rc;
}

long CPmdObject::convert_mib_to_property(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                         IPmcPtrList<CSetPropertyResult>* results) const {
  return convert_mib_to_property_for_set(values, reply, results);
}

// Queues nothing and returns 0, so an unsupported property does not spoil a read of several. Its
// result step then records the code.
long CPmdObject::add_mib_for_get_propertyNotSupported(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }

// The failure is stored in the record and the call itself succeeds, so the other properties still
// come back. The type is filled in although there is no value.
long CPmdObject::add_property_result_for_get_propertyNotSupported(unsigned long id, CPropertyCommon::EDataType type,
                                                                  IPmcPtrList<CGetPropertyResult>* results) const {
  if (results == nullptr) return NPmdResult::BAD_ARGUMENT;
  CGetPropertyResult r;
  r.id = id;
  r.data.type = type;
  r.result = NPmdResult::PROPERTY_NOT_SUPPORTED;
  return results->add_tail(&r);
}

// Unlike the read side, this returns the error itself. When the conversion passes it on,
// set_property_list stops before sending anything.
long CPmdObject::add_mib_for_set_propertyNotSupported(const CPropertyCommon::CData&, IPmaDataAccess*,
                                                      CPmdDeviceResetMode*, bool*) const {
  return NPmdResult::PROPERTY_NOT_SUPPORTED;
}

long CPmdObject::add_property_result_for_set_propertyNotSupported(const IPmaDataAccess*,
                                                                  IPmcPtrList<CSetPropertyResult>*) const {
  return NPmdResult::PROPERTY_NOT_SUPPORTED;
}

// Works like the unsupported case but with its own code, so a caller can tell a property that
// cannot be written from one that does not exist here.
long CPmdObject::add_mib_for_set_propertyReadOnly(const CPropertyCommon::CData&, IPmaDataAccess*,
                                                  CPmdDeviceResetMode*, bool*) const {
  return NPmdResult::READ_ONLY;
}

long CPmdObject::add_property_result_for_set_propertyReadOnly(const IPmaDataAccess*,
                                                              IPmcPtrList<CSetPropertyResult>*) const {
  return NPmdResult::READ_ONLY;
}
