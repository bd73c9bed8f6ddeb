// Common form of the library's exported interface classes: abstract, without
// data, made only by the library's factories and singletons.  The special
// members are declared here and defined inside the library, so that every
// class has one home for its type information; copy assignment does nothing.
#pragma once

#include <tlxmlapi_export.h>

#define TLCORE_INTERFACE_MEMBERS(Class) \
 public:                                 \
  Class();                               \
  Class(const Class&);                   \
  Class& operator=(const Class&);
