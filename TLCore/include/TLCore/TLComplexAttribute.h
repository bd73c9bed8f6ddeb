// A structured attribute: one member attribute per member meta.
#pragma once

#include <TLCore/TLInterface.h>
#include <TLCore/TLResult.h>
#include <TLCore/TLServiceItemMeta.h>

namespace TLCore {

// Members are addressed by identifier or by meta. A literal 0 selects the meta overload as a null
// pointer, because an integer does not convert to TLOIDs.
class TLXMLAPI_EXPORT TLComplexAttribute {
  TLCORE_INTERFACE_MEMBERS(TLComplexAttribute)
  virtual ~TLComplexAttribute() = 0;
  virtual TLComplexAttributeMeta* GetMeta() = 0;
  virtual int GetCount(TLOIDs id) = 0;
  virtual int GetCount(TLAttributeMeta* meta) = 0;
  // The value comes back through the first parameter and the return carries only the result code,
  // so check it before using VALUE.
  virtual TLResult GetValue(TLVariant& value, TLOIDs id, int index) = 0;
  virtual TLResult GetValue(TLVariant& value, TLAttributeMeta* meta, int index) = 0;
  virtual TLResult SetValue(TLOIDs id, TLVariant value, int index) = 0;
  virtual TLResult SetValue(TLAttributeMeta* meta, TLVariant value, int index) = 0;
  virtual TLResult AddValue(TLOIDs id, TLVariant value) = 0;
  virtual TLResult AddValue(TLAttributeMeta* meta, TLVariant value) = 0;
  virtual TLResult RemoveAllValues(TLOIDs id) = 0;
  virtual TLResult RemoveAllValues(TLAttributeMeta* meta) = 0;
};

}  // namespace TLCore
