// Copying a property-map leaf's value into another leaf of the same type,
// shared by the services that merge one map into another (collaboration
// data, imported settings).
#pragma once

#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/NRVResult.h"

#include <optional>

namespace rvcommon_internal {

// Value, state and origin value of a leaf of type LEAF; privilege and
// setting result stay.  kFailed when either side is missing.
template <class Leaf>
NRVResult::ECode CopyLeaf(Leaf* destination, Leaf* source) {
  if (!destination || !source) return NRVResult::kFailed;
  destination->setValue(source->getValue());
  destination->setState(source->getState());
  destination->setValueOrigin(source->getValueOrigin());
  return NRVResult::kSuccess;
}

// CopyLeaf for the six leaf types, chosen by SOURCE's type (DESTINATION must
// be of that type too, else kFailed); nothing when SOURCE is a structure or
// a list, which each caller walks its own way.
inline std::optional<NRVResult::ECode> CopyAnyLeaf(CRVPropertyMap* destination, CRVPropertyMap* source) {
  switch (source->getType()) {
    case CRVPropertyMap::String:
      return CopyLeaf(destination->getPropertyMapString(), source->getPropertyMapString());
    case CRVPropertyMap::Boolean:
      return CopyLeaf(destination->getPropertyMapBool(), source->getPropertyMapBool());
    case CRVPropertyMap::NumberSigned:
      return CopyLeaf(destination->getPropertyMapNumberSigned(), source->getPropertyMapNumberSigned());
    case CRVPropertyMap::NumberUnsigned:
      return CopyLeaf(destination->getPropertyMapNumberUnsigned(), source->getPropertyMapNumberUnsigned());
    case CRVPropertyMap::Time:
      return CopyLeaf(destination->getPropertyMapTime(), source->getPropertyMapTime());
    case CRVPropertyMap::Binary:
      return CopyLeaf(destination->getPropertyMapBinary(), source->getPropertyMapBinary());
    default:
      return std::nullopt;
  }
}

}  // namespace rvcommon_internal
