// Service item metadata (one per service kind, held by the built-in schema)
// and structured attribute metadata (attributes that group member attributes).
#pragma once

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLInterface.h>
#include <TLCore/TLResult.h>

namespace TLCore {

class TLServiceItem;

class TLXMLAPI_EXPORT TLComplexAttributeMeta {
  TLCORE_INTERFACE_MEMBERS(TLComplexAttributeMeta)
  virtual ~TLComplexAttributeMeta() = 0;
  virtual TLAttributeMeta* GetAttributeMeta() = 0;
  virtual int GetAttributeCount() = 0;
  virtual TLAttributeMeta* GetAttribute(TLOIDs id) = 0;
  virtual TLAttributeMeta* GetAttribute(int index) = 0;
};

class TLXMLAPI_EXPORT TLServiceItemMeta {
  TLCORE_INTERFACE_MEMBERS(TLServiceItemMeta)
  // Int-based, so that a value outside the list (refused by the factory) is
  // still a value of the type.
  enum TLServiceType : int {
    eScan = 1,
    eBoxIn = 2,
    eBoxOut = 3,
    eMail = 4,
    eFax = 5,
    eIFax = 6,
    eFileTransfer = 7,
    ePrint = 8,
    eExternalService = 9,
    eMailNotification = 10,
    eWorkspace = 11,
  };

  virtual ~TLServiceItemMeta();
  virtual TLServiceType GetServiceType() = 0;
  virtual int GetAttributeCount() = 0;
  virtual TLAttributeMeta* GetAttribute(TLOIDs id) = 0;
  virtual TLAttributeMeta* GetAttribute(int index) = 0;
  virtual int GetComplexAttributeCount() = 0;
  virtual TLComplexAttributeMeta* GetComplexAttribute(TLAttributeMeta* meta) = 0;
  virtual TLComplexAttributeMeta* GetComplexAttribute(TLOIDs id) = 0;
  virtual TLComplexAttributeMeta* GetComplexAttribute(int index) = 0;
  virtual const char* ToString() = 0;

  // A new service item of the kind, owned by the caller until it is handed
  // to the document; released with DeleteInstance.
  static TLResult CreateInstance(TLServiceType type, TLServiceItem*& item);
  static void DeleteInstance(TLServiceItem*& item);
};

using TLServiceType = TLServiceItemMeta::TLServiceType;

}  // namespace TLCore
