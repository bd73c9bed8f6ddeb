// IRVSearchMethod: a way of finding devices that a service offers (SNMP
// over UDP, for example), handed around with a reference count.
//
// The framework uses only the two reference operations, the fourth and
// fifth slots; the first three belong to the search methods themselves and
// are declared here only to hold their places.  The order of the virtual
// operations is part of the plug-in contract.
#pragma once

#include <rvcommon_export.h>

class RVCOMMON_EXPORT IRVSearchMethod {
 public:
  virtual void SearchMethodSlot1() = 0;
  virtual void SearchMethodSlot2() = 0;
  virtual void SearchMethodSlot3() = 0;
  // Takes one reference; the new count.
  virtual long AddRef() = 0;
  // Gives one reference back; the object ends itself at the last one.
  virtual long Release() = 0;

 protected:
  ~IRVSearchMethod() = default;
};
