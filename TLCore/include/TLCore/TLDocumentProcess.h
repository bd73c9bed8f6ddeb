// The document process: the flow of service items.
#pragma once

#include <TLCore/TLInterface.h>
#include <TLCore/TLServiceItem.h>

namespace TLCore {

class TLXMLAPI_EXPORT TLDocumentProcess {
  TLCORE_INTERFACE_MEMBERS(TLDocumentProcess)
  virtual ~TLDocumentProcess();
  virtual int GetNextServiceItemCount() = 0;
  virtual TLServiceItem* GetNextServiceItem(int index) = 0;
  virtual void RemoveNextServiceItem(TLServiceItem* item) = 0;
  virtual void RemoveAllNextServiceItems() = 0;
  virtual void AddNextServiceItem(TLServiceItem* item) = 0;
  // Takes the top-level item at INDEX out of the list without deleting it
  // (with its followers); the caller owns it.  Null outside the list.
  virtual TLServiceItem* ExtractNextServiceItem(int index) = 0;
};

}  // namespace TLCore
