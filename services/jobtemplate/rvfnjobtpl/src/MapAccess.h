// Small look-ups of the job-template module in a property map: a named
// child of a structure or list, of one node kind; null when the node is
// missing, of another kind, or the container is null or not a container.
#pragma once

#include <rvcommon/CRVPropertyMap.h>

namespace rvfnjobtpl::detail {

inline CRVPropertyMapListOrStruct* container(CRVPropertyMap* node) {
  return node ? node->getPropertyMapListOrStruct() : nullptr;
}

inline CRVPropertyMap* child(CRVPropertyMap* node, const char* name) {
  CRVPropertyMapListOrStruct* c = container(node);
  return c ? c->find(name) : nullptr;
}

inline CRVPropertyMapString* string_child(CRVPropertyMap* node, const char* name) {
  CRVPropertyMap* c = child(node, name);
  return c ? c->getPropertyMapString() : nullptr;
}

inline CRVPropertyMapBool* bool_child(CRVPropertyMap* node, const char* name) {
  CRVPropertyMap* c = child(node, name);
  return c ? c->getPropertyMapBool() : nullptr;
}

inline CRVPropertyMapNumberUnsigned* unsigned_child(CRVPropertyMap* node, const char* name) {
  CRVPropertyMap* c = child(node, name);
  return c ? c->getPropertyMapNumberUnsigned() : nullptr;
}

// The value of a String child; empty when it is missing.
inline qvstd::CQVString string_value(CRVPropertyMap* node, const char* name) {
  CRVPropertyMapString* s = string_child(node, name);
  return s ? s->getValue() : qvstd::CQVString();
}

}  // namespace rvfnjobtpl::detail
