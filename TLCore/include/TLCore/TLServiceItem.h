// A service step of the job template: its attribute values, structured
// attributes, operator inputs and the items that follow it in the flow.
#pragma once

#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLInterface.h>
#include <TLCore/TLResult.h>
#include <TLCore/TLServiceItemMeta.h>

#include <cstdint>

namespace TLCore {

// Items form a tree through their next items, using the same six list operations as
// TLDocumentProcess, so a flow can be walked alike from the process or from any step.
class TLXMLAPI_EXPORT TLServiceItem {
  TLCORE_INTERFACE_MEMBERS(TLServiceItem)
  virtual ~TLServiceItem();
  virtual int GetNextServiceItemCount() = 0;
  virtual TLServiceItem* GetNextServiceItem(int index) = 0;
  virtual void RemoveNextServiceItem(TLServiceItem* item) = 0;
  virtual void RemoveAllNextServiceItems() = 0;
  virtual void AddNextServiceItem(TLServiceItem* item) = 0;
  // The TLDocumentProcess operation of this name hands the item over undeleted, followers
  // included, with the caller as owner.
  virtual TLServiceItem* ExtractNextServiceItem(int index) = 0;
  virtual const char* GetDisplayName() = 0;
  virtual const char* ToString() = 0;
  virtual TLServiceItemMeta* GetMeta() = 0;
  // VALUE comes first when reading but after the key when setting or adding.
  virtual TLResult GetAttributeValue(TLVariant& value, TLOIDs id, int index) = 0;
  virtual TLResult GetAttributeValue(TLVariant& value, TLAttributeMeta* meta, int index) = 0;
  virtual int GetAttributeCount(TLOIDs id) = 0;
  virtual int GetAttributeCount(TLAttributeMeta* meta) = 0;
  virtual TLResult SetAttributeValue(TLOIDs id, TLVariant value, int index) = 0;
  virtual TLResult SetAttributeValue(TLAttributeMeta* meta, TLVariant value, int index) = 0;
  virtual TLResult AddAttributeValue(TLOIDs id, TLVariant value) = 0;
  virtual TLResult AddAttributeValue(TLAttributeMeta* meta, TLVariant value) = 0;
  virtual TLResult RemoveAttributeValue(TLOIDs id) = 0;
  virtual TLResult RemoveAttributeValue(TLAttributeMeta* meta) = 0;
  virtual TLComplexAttribute* GetComplexAttribute(TLOIDs id) = 0;
  virtual TLComplexAttribute* GetComplexAttribute(TLAttributeMeta* meta) = 0;
  // With two pointer overloads, a bare 0 or nullptr is ambiguous here; pass a typed pointer.
  virtual TLComplexAttribute* GetComplexAttribute(TLComplexAttributeMeta* meta) = 0;
  virtual TLResult AddComplexAttribute(TLOIDs id) = 0;
  virtual TLResult AddComplexAttribute(TLAttributeMeta* meta) = 0;
  virtual TLResult AddComplexAttribute(TLComplexAttributeMeta* meta) = 0;
  virtual TLResult RemoveComplexAttribute(TLOIDs id) = 0;
  virtual TLResult RemoveComplexAttribute(TLAttributeMeta* meta) = 0;
  virtual TLResult RemoveComplexAttribute(TLComplexAttributeMeta* meta) = 0;
  // An opaque identity of the attribute: the operator-input item attached to
  // it, as a number that fits a pointer (0 when none).
  virtual std::intptr_t GetAttributeID(TLOIDs id) = 0;
  virtual std::intptr_t GetAttributeID(TLAttributeMeta* meta) = 0;
  // A reference cannot say that no item is attached; GetAttributeID can, by returning 0.
  virtual TLEditItemDetailInfo& GetEditItemDetailInfo(TLAttributeMeta* meta) = 0;
  // An item from TLEditItemDetailInfo::CreateInstance belongs to the caller until it is attached,
  // so do not pass it to DeleteInstance after this succeeds.
  virtual TLResult SetEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttributeMeta* meta) = 0;
  // VALUE is a non-const reference and may be rewritten in place; keep a copy if the original is
  // still needed.
  virtual bool NormalizeValue(TLAttributeMeta* meta, TLVariant& value) = 0;
  virtual bool IsInvokeItem() = 0;
};

}  // namespace TLCore
