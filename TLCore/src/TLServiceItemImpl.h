// A service step of the flow: the values of its attributes, its structured
// attributes, its operator inputs, the items that follow it, the items
// attached to it, and what the reader learned about its place in the
// document.
#pragma once

#include "TLDependentItem.h"
#include "TLLog.h"
#include "TLXPath.h"

#include <TLCore/TLServiceItem.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TLCore {

class TLAttribute;
class TLComplexAttributeImpl;
class TLServiceItemMetaImpl;

// The device functions the writer declares for an item.
enum TLRequiredFunction {
  eScanColor = 0,
  eScanMultiLayers = 1,
  eFaxG4 = 2,
  eMailSecure = 3,
  eIFaxSecure = 4,
  eWebServiceAttachment = 5,
};

class TLCORE_INTERNAL TLServiceItemImpl : public TLServiceItem {
 public:
  explicit TLServiceItemImpl(TLServiceItemMeta* meta);
  ~TLServiceItemImpl() override;
  TLServiceItemImpl(const TLServiceItemImpl&) = delete;
  TLServiceItemImpl& operator=(const TLServiceItemImpl&) = delete;

  int GetNextServiceItemCount() override;
  TLServiceItem* GetNextServiceItem(int index) override;
  void RemoveNextServiceItem(TLServiceItem* item) override;
  void RemoveAllNextServiceItems() override;
  void AddNextServiceItem(TLServiceItem* item) override;
  TLServiceItem* ExtractNextServiceItem(int index) override;
  const char* GetDisplayName() override;
  const char* ToString() override;
  TLServiceItemMeta* GetMeta() override;
  TLResult GetAttributeValue(TLVariant& value, TLOIDs id, int index) override;
  TLResult GetAttributeValue(TLVariant& value, TLAttributeMeta* meta, int index) override;
  int GetAttributeCount(TLOIDs id) override;
  int GetAttributeCount(TLAttributeMeta* meta) override;
  TLResult SetAttributeValue(TLOIDs id, TLVariant value, int index) override;
  TLResult SetAttributeValue(TLAttributeMeta* meta, TLVariant value, int index) override;
  TLResult AddAttributeValue(TLOIDs id, TLVariant value) override;
  TLResult AddAttributeValue(TLAttributeMeta* meta, TLVariant value) override;
  TLResult RemoveAttributeValue(TLOIDs id) override;
  TLResult RemoveAttributeValue(TLAttributeMeta* meta) override;
  TLComplexAttribute* GetComplexAttribute(TLOIDs id) override;
  TLComplexAttribute* GetComplexAttribute(TLAttributeMeta* meta) override;
  TLComplexAttribute* GetComplexAttribute(TLComplexAttributeMeta* meta) override;
  TLResult AddComplexAttribute(TLOIDs id) override;
  TLResult AddComplexAttribute(TLAttributeMeta* meta) override;
  TLResult AddComplexAttribute(TLComplexAttributeMeta* meta) override;
  TLResult RemoveComplexAttribute(TLOIDs id) override;
  TLResult RemoveComplexAttribute(TLAttributeMeta* meta) override;
  TLResult RemoveComplexAttribute(TLComplexAttributeMeta* meta) override;
  std::intptr_t GetAttributeID(TLOIDs id) override;
  std::intptr_t GetAttributeID(TLAttributeMeta* meta) override;
  TLEditItemDetailInfo& GetEditItemDetailInfo(TLAttributeMeta* meta) override;
  TLResult SetEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttributeMeta* meta) override;
  bool NormalizeValue(TLAttributeMeta* meta, TLVariant& value) override;
  bool IsInvokeItem() override;

  virtual void AddDependentItem(const TLDependentItem& item);
  virtual int GetDependentItemCount();
  // Null (after an error record) outside the list.
  virtual TLDependentItem* GetNextDependentItems(int index);
  virtual bool RemoveDependentItem(int index);
  // Stores ATTRIBUTE for META without any check (replacing nothing).
  virtual void AddAttribute(TLAttributeMeta* meta, TLAttribute* attribute);

  TLEditItemDetailInfo& GetEditItemDetailInfo(TLOIDs id);
  bool HasEditItemDetailInfo(TLOIDs id);
  // True when attribute A can only hold V: its operator input offers V as
  // the one candidate, or (without operator input) value 0 is V.
  bool IsHaveOnlyValue(TLOIDs a, TLOIDs v);
  bool IsNeedFunction(int function);
  // Deletes every value and structured attribute of this item that META
  // describes (all of them when META is the item's own meta).
  void RemoveAttributes(TLServiceItemMeta* meta);
  TLServiceType GetItemServiceType();

  void AddPathReference(const TLPathReference& reference);
  int GetPathReferenceCount() const { return static_cast<int>(m_pathReferences.size()); }
  TLPathReference* GetPathReference(int index);
  void SetPathReferenceBase(const char* path);
  TLPathReference& GetOwnPathReference() { return m_ownPathReference; }

  void SetRawXml(const char* xml);
  const char* GetRawXml() const { return m_rawXml.c_str(); }
  void SetElementID(int id) { m_elementID = id; }
  int GetElementID() const { return m_elementID; }
  void SetName(const char* name) { m_name = name ? name : ""; }
  // The XPath of the item's element as read.  Its steps and normal form,
  // which only the searches of the document process need, are taken apart
  // on the first question after the path was set: a read that never
  // searches by path does not pay for them.
  void SetPath(const char* path);
  void SetPath(std::string&& path);
  const char* GetPath() const { return m_path.c_str(); }
  const TLXPath& GetPathSteps() const;
  const TLXPath& GetNormalPathSteps() const;
  bool HasFileValue() const { return m_hasFileValue; }

  // The value object of META; null when the item has none (none is made).
  TLAttribute* FindAttributeObject(TLAttributeMeta* meta) const;
  // The value object of META, made when missing; null when META is not one
  // of the item's attribute metas.
  TLAttribute* GetAttributeObject(TLAttributeMeta* meta);
  // True when META is one of the item's attribute metas.
  bool HasAttributeMeta(TLAttributeMeta* meta) const;
  // The value objects by meta, and the next items, without log records.
  const std::map<TLAttributeMeta*, TLAttribute*>& AttributeObjects() const { return m_values; }
  const std::vector<TLServiceItem*>& NextItems() const { return m_nextItems; }

  // Deletes ITEM and every item that follows it, each item's followers
  // before the item. A removed step takes its followers with it: nothing
  // else holds them, so keeping them would only lose them.
  static void DeleteWithFollowers(TLServiceItem* item);

 private:
  TLAttributeMeta* MetaOf(TLOIDs id) const;
  TLComplexAttributeMeta* ComplexMetaOf(TLComplexAttributeMeta* meta) const;
  TLComplexAttributeMeta* ComplexMetaOf(TLOIDs id) const;
  TLComplexAttributeMeta* ComplexMetaOf(TLAttributeMeta* meta) const;
  TLComplexAttribute* GetComplex(TLComplexAttributeMeta* meta);
  TLResult AddComplex(TLComplexAttributeMeta* meta);
  TLResult RemoveComplex(TLComplexAttributeMeta* meta);
  TLAttribute* CreateAttributeObject(TLAttributeMeta* meta);
  // Adds NORMAL to META's values after normalising it in place; VALUE (the
  // value as given, or NORMAL itself) is what the records show when the
  // value is refused.
  TLResult AddNormalizedValue(TLAttributeMeta* meta, TLVariant& normal, const TLVariant& value);
  // Releases the operator input of ATTRIBUTE from the setup node, then
  // deletes ATTRIBUTE.
  void DeleteAttributeObject(TLAttribute* attribute);
  void CheckFileValue(TLAttributeMeta* meta, const TLVariant& value);
  void DeleteNextItem(TLServiceItem* item);

  std::string m_name;
  TLServiceItemMeta* m_meta;
  std::vector<TLServiceItem*> m_nextItems;
  std::map<TLAttributeMeta*, TLAttribute*> m_values;
  std::map<TLComplexAttributeMeta*, TLComplexAttributeImpl*> m_complexAttributes;
  std::vector<TLDependentItem> m_dependentItems;
  std::vector<TLPathReference> m_pathReferences;
  int m_elementID = 0;
  bool m_hasFileValue = false;
  TLPathReference m_ownPathReference;
  std::string m_path;
  // The steps and normal steps of m_path, made when first asked for and
  // dropped when the path changes; held apart so that an item nobody
  // searches stays small.
  struct PathSteps {
    TLXPath steps;
    TLXPath normalSteps;
  };
  mutable std::unique_ptr<PathSteps> m_pathSteps;
  std::string m_rawXml;
  std::string m_displayName;
};

}  // namespace TLCore
