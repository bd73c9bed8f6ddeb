// The data access of the legacy classes, named as the legacy steps use it
// (not installed).  A thin layer over the SNMP layer's data access: entries
// are {MIB id, instance, value}; nothing here sends anything.
#pragma once

#include "CPmdDevice.h"
#include "IPmdObject.h"
#include "pmaToolkit.h"

#include <memory>
#include <string>

namespace pmdold {

struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;
using CData = IPmdObject::CPropertyCommon::CData;
using EDataType = IPmdObject::CPropertyCommon::EDataType;

// A new, empty data access of DEVICE; null with -3 (or the layer's code) in
// *RC when none can be made.
Owned<IPmaDataAccess> create_data_access(const CPmdDevice* device, long* rc);

// A GET entry of MIB at INSTANCE (null: none).
long add_get_entry(IPmaDataAccess* access, long mib, const char* instance);
// One GET entry, without instance, for each id of the 0-terminated MIBS.
long add_get_entries(IPmaDataAccess* access, const long* mibs);
// SET entries: an INTEGER, and octets (copied).
long add_set_integer(IPmaDataAccess* access, long mib, const char* instance, long asn_type, long value);
long add_set_octets(IPmaDataAccess* access, long mib, const char* instance, long asn_type, const void* bytes,
                    unsigned long length);

// The value of MIB at INSTANCE (null: its first entry) in a reply: 0 and its
// bytes, non-zero when the reply lacks it or the device refused it.
long get_value(const IPmaDataAccess* reply, long mib, const char* instance, std::string* out);
// The same, read as a number.
long get_integer(const IPmaDataAccess* reply, long mib, const char* instance, long* out);
long get_unsigned(const IPmaDataAccess* reply, long mib, const char* instance, unsigned long* out);
// True when ACCESS holds an entry of MIB (any instance).
bool has_entry(const IPmaDataAccess* access, long mib);
// The rows of column MIB in a walk reply, or null.
const IPmaDataAccess* get_column(const IPmaDataAccessListList* reply, long mib);

// Result entries: a number, a text (the list copies its bytes), and the set
// result of the variable MIB at INSTANCE of REPLY.
long add_number_result(GetResults* results, unsigned long id, EDataType type, long rc, long value);
long add_text_result(GetResults* results, unsigned long id, long rc, const std::string& text);
long add_set_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id, long mib,
                    const char* instance);

// Raises MODE's level to at least LEVEL and sets the lock wish.
void demand(CPmdDeviceResetMode* mode, bool* lock, NPmdDeviceResetMode::EResetMode level, bool wish);

}  // namespace pmdold
