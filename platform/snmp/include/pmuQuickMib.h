// Simple MIB access to one device: GET and SET of single objects named by
// their catalogue number over SNMP v1 with the communities of its settings.
//
// The library is loaded at run time and asked for its entry points by
// ordinal (kQuickMibOrdinals); ordinal 3 makes an access object for a
// device address.  Objects end with destroy(); results are 0 or a negative
// code of the MIB access engine (pmaMibCatalog.h).
#pragma once

#include <pmuquickmib_export.h>

#include <fd/dynlib.h>

#include <string>

// A value read or to write: its ASN.1 type tag (2 INTEGER, 4 OCTET STRING,
// ...), a number for the number types, a text for the others.
struct CPmuValue {
  long type = 0;
  long long number = 0;
  std::string text;
};

class IPmuQuickMibSetting {
 public:
  // Null texts are refused with -2.  The time-out is in milliseconds.
  virtual long set_write_community(const char* community) = 0;
  virtual long set_read_community(const char* community) = 0;
  virtual long set_timeout(unsigned long milliseconds) = 0;

 protected:
  virtual ~IPmuQuickMibSetting() = default;
};

class IPmuQuickMib {
 public:
  // 1
  virtual void destroy() = 0;
  // 2: GET of MIB_ID at INSTANCE (null or "": a scalar) with the read
  // community; -1 when the device answers an error status.
  virtual long get(long mib_id, const char* instance, CPmuValue* out) = 0;
  // 3: SET of MIB_ID at INSTANCE to VALUE (type 2, 65, 66, 67: the number;
  // 4: the text's bytes) with the write community; -1 for an error status.
  virtual long set(long mib_id, const char* instance, const CPmuValue& value) = 0;
  // 4: the device's address text.
  virtual const char* get_address() const = 0;
  // 5: the settings, owned by the access object.
  virtual IPmuQuickMibSetting* get_setting() = 0;

 protected:
  virtual ~IPmuQuickMib() = default;
};

extern "C" {
// Ordinal 3: an access object for the device at ADDRESS (an IP address
// text; port 161); RESULT gets 0, or the code and null is returned.
PMUQUICKMIB_EXPORT IPmuQuickMib* pmu_create_quick_mib(const char* address, long* result);
using PFN_pmu_create_quick_mib = IPmuQuickMib* (*)(const char* address, long* result);
}

inline constexpr fd::dynlib::OrdinalEntry kQuickMibOrdinals[] = {
    {3, "pmu_create_quick_mib"},
};
// The base name the library is loaded by (fd::dynlib::open_in).
inline constexpr const char* kQuickMibLibrary = "pmuquickmib";
