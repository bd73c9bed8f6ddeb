// Attribute metadata: what one attribute of a service step may hold.
#pragma once

#include <TLCore/TLInterface.h>
#include <TLCore/TLOIDs.h>
#include <TLCore/TLVariant.h>

namespace TLCore {

enum TLAttributeType {
  eUnknown = 0,     // the unknown attribute meta
  eEnumerated = 1,  // TLOIDs identifiers from the candidate list
  eInteger = 2,
  eVariant = 3,     // any value (repeatable destinations)
  eText = 4,
  eTextOrFile = 6,  // XML text given inline or as a file path
};

class TLXMLAPI_EXPORT TLAttributeMeta {
  TLCORE_INTERFACE_MEMBERS(TLAttributeMeta)
  virtual ~TLAttributeMeta();
  virtual TLAttributeType GetType() = 0;
  virtual const char* GetDisplayName() = 0;
  virtual void SetDisplayName(const char* name) = 0;
  virtual TLVariant GetDefaultValue() = 0;
  virtual const char* ToString() = 0;
  virtual TLOIDs GetOID() = 0;
};

}  // namespace TLCore
