// Request helpers of the standard-MIB classes (not installed).
#pragma once

#include "CPmdDevice.h"
#include "IPmdObject.h"
#include "pmaToolkit.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace pmstd {

struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using CData = IPmdObject::CPropertyCommon::CData;
using EDataType = IPmdObject::CPropertyCommon::EDataType;

// A new request of DEVICE; -3 in RC when none can be made.
inline Owned<IPmaDataAccess> new_request(const CPmdDevice* device, long* rc) {
  long made = 0;
  Owned<IPmaDataAccess> access(device->create_data_access(&made));
  *rc = access ? 0 : (made != 0 ? made : NPmdResult::NO_MEMORY);
  return access;
}

// Walks the columns MIBS (no instance) with the device's locked walk.
inline long walk(const CPmdDevice* device, std::initializer_list<long> mibs, Owned<IPmaDataAccessListList>* reply) {
  long rc = 0;
  Owned<IPmaDataAccess> access = new_request(device, &rc);
  if (!access) return rc;
  for (long mib : mibs)
    if ((rc = access->add_read(mib, nullptr)) != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = device->get_mib_instance_list(access.get(), &raw);
  reply->reset(raw);
  return rc;
}

// One variable read with its own GET (locked), for steps that look at the
// value's type.  VALUE points into REPLY.
inline long own_get(const CPmdDevice* device, long mib, const char* instance, Owned<IPmaDataAccess>* reply,
                    const IPmcAsnDatum** value) {
  long rc = 0;
  Owned<IPmaDataAccess> access = new_request(device, &rc);
  if (!access) return rc;
  if ((rc = access->add_read(mib, instance)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  reply->reset(raw);
  if (rc != 0) return rc;
  rc = (*reply)->find_value(mib, instance, value);
  return rc > 0 ? NPmdResult::SNMP_REFUSED : rc;
}

// The value of MIB at INSTANCE in a scalar reply; a variable the device
// refused (an error status) is a property it does not support.
inline long scalar_value(const IPmaDataAccess* reply, long mib, const char* instance, const IPmcAsnDatum** out) {
  if (reply == nullptr) return NPmdResult::NOT_BOUND;
  long rc = reply->find_value(mib, instance, out);
  return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
}

// The integer of MIB at INSTANCE in a scalar reply.
inline long scalar_number(const IPmaDataAccess* reply, long mib, const char* instance, long* out) {
  const IPmcAsnDatum* value = nullptr;
  long rc = scalar_value(reply, mib, instance, &value);
  long long n = 0;
  if (rc == 0 && (rc = value->get_number(&n)) == 0) *out = static_cast<long>(n);
  return rc;
}

// The integer of row I of a walked column.
inline long row_number(const IPmaDataAccess* rows, long i, long* out) {
  const IPmcAsnDatum* value = nullptr;
  long rc = rows->get_value(i, &value);
  long long n = 0;
  if (rc == 0 && (rc = value->get_number(&n)) == 0) *out = static_cast<long>(n);
  return rc;
}

// The integer of the row at INSTANCE of another walked column.
inline long column_number(const IPmaDataAccessListList* tables, long mib, const char* instance, long* out) {
  const IPmaDataAccess* rows = nullptr;
  long rc = tables->find_list(mib, &rows);
  if (rc != 0) return rc;
  rc = rows->find_number(mib, instance, out);
  return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
}

// Rows of column MIB of a walk reply: -9999 when the reply or the column is
// missing or the column has no rows.
inline long column_rows(const IPmaDataAccessListList* tables, long mib, const IPmaDataAccess** rows) {
  if (tables == nullptr) return NPmdResult::NOT_BOUND;
  long rc = tables->find_list(mib, rows);
  if (rc != 0) return rc;
  return (*rows)->get_count() > 0 ? 0 : NPmdResult::NOT_BOUND;
}

// Appends one result entry: NUMBER of TYPE when RC is 0, else RC alone.
inline long add_number(GetResults* results, unsigned long id, EDataType type, long rc, long number) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data.type = type;
  r.result = rc;
  if (rc == 0) r.data = CData::number(type, number);
  return results->add_tail(&r);
}

// Appends one text entry (the list copies the bytes).
inline long add_text(GetResults* results, unsigned long id, long rc, const char* bytes, unsigned long length) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data.type = IPmdObject::CPropertyCommon::TYPE_TEXT;
  r.result = rc;
  if (rc == 0) r.data = CData::text(bytes, length);
  return results->add_tail(&r);
}

// Text of the device in its character set, converted to the PC's text;
// -9999 when the conversion fails.
long device_text(const CPmdDevice* device, const unsigned char* bytes, unsigned long length, std::string* out);

}  // namespace pmstd
