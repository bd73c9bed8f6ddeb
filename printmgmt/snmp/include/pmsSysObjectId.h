// Reads a device's sysObjectID with one SNMPv1 GET, without a device plug-in.
#pragma once

#include <pmsysoid_export.h>

namespace NHarrowApplication::NSNMPSysObjectID {

class ISysObjectID {
 public:
  virtual void release() = 0;
  // The host address as the SNMP target reports it.
  virtual const char* get_host() const = 0;
  // sysObjectID.0 as dotted decimal text without a leading dot.
  virtual const char* get_sys_object_id() const = 0;

 protected:
  virtual ~ISysObjectID() = default;
};

// 0 and *OUT set; -2 null OUT, -1 no usable answer, -3 out of memory, or
// the SNMP layer's code (time-out, resolution).
PMSYSOID_EXPORT long GetSysObjectID(const char* host, unsigned short port, const char* community,
                                    unsigned long timeout, unsigned long retry_count, ISysObjectID** out);

}  // namespace NHarrowApplication::NSNMPSysObjectID
