// Helpers shared by the KCMI library's sources (not installed).
#pragma once

#include "IPmdObject.h"
#include "pmaToolkit.h"

#include <initializer_list>

#include <memory>
#include <string>

class CPmdDevice;

namespace pmdkcmi {

struct Releaser {
  template <class T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

// INDEX followed by the arcs of SUFFIX.
inline std::string instance(const std::string& index, const char* suffix) { return index + "." + suffix; }

// Adds a read of MIB at INSTANCE unless ACCESS already holds one.
long add_read_once(IPmaDataAccess* access, long mib, const char* instance);

// The value of MIB at INSTANCE in a reply: a variable the device did not
// give is a property it does not support.
long reply_value(const IPmaDataAccess* reply, long mib, const char* instance, const IPmcAsnDatum** out);
long reply_number(const IPmaDataAccess* reply, long mib, const char* instance, long* out);

// Raises the reset level of MODE to at least LEVEL and sets the lock wish.
void raise(CPmdDeviceResetMode* mode, bool* lock, NPmdDeviceResetMode::EResetMode level, bool wish);

// Appends {ID, TYPE, VALUE, RESULT} (RESULT not 0: no value).
long add_number_result(IPmcPtrList<IPmdObject::CGetPropertyResult>* results, unsigned long id,
                       IPmdObject::CPropertyCommon::EDataType type, long value, long result);
long add_text_result(IPmcPtrList<IPmdObject::CGetPropertyResult>* results, unsigned long id, const char* bytes,
                     unsigned long length, long result);
// Appends the set result of ID from the variable MIB at INSTANCE of REPLY.
long add_set_result(IPmcPtrList<IPmdObject::CSetPropertyResult>* results, const IPmaDataAccess* reply,
                    unsigned long id, long mib, const char* instance);
// The set result of the variable MIB at INSTANCE alone.
long variable_result(const IPmaDataAccess* reply, long mib, const char* instance);

// A and B joined as instance parts: a "." between two non-empty parts, an
// empty part adds nothing.
std::string join(const std::string& a, const std::string& b);

struct CVariable {
  long mib;
  std::string at;
};
// Reads VARIABLES at once with their own GET through DEVICE (which takes
// its read lock) and gives their integers in OUT, in order.
long read_numbers_now(const CPmdDevice* device, std::initializer_list<CVariable> variables, long* out);

}  // namespace pmdkcmi
