// The document process: the flow of service items, searched by the XPath
// texts that operator inputs use to point into it.
#pragma once

#include "TLDependentItem.h"
#include "TLRelations.h"
#include "TLServicePathIndex.h"

#include <TLCore/TLDocumentProcess.h>

#include <cstdint>
#include <map>
#include <vector>

namespace TLCore {

class TLAttribute;
class TLServiceItemImpl;

class TLCORE_INTERNAL TLDocumentProcessImpl : public TLDocumentProcess,
                                              public TLRelationalElementContainer {
 public:
  TLDocumentProcessImpl() = default;
  ~TLDocumentProcessImpl() override;
  TLDocumentProcessImpl(const TLDocumentProcessImpl&) = delete;
  TLDocumentProcessImpl& operator=(const TLDocumentProcessImpl&) = delete;

  int GetNextServiceItemCount() override;
  // Null (after an error record) outside the list.
  TLServiceItem* GetNextServiceItem(int index) override;
  // Deletes ITEM, a top-level item; the items that follow it stay.
  void RemoveNextServiceItem(TLServiceItem* item) override;
  void RemoveAllNextServiceItems() override;
  void AddNextServiceItem(TLServiceItem* item) override;
  TLServiceItem* ExtractNextServiceItem(int index) override;

  // The attribute objects of the flow's items, by ID or by name.
  TLRelationalElement* FindElementByID(int id) override;
  TLRelationalElement* FindElementByName(const char* name) override;

  // True when ITEM is in the flow at any depth.
  bool ContainsServiceItem(const TLServiceItem* item) const;
  // The first item, depth first, whose element path lies on XPATH (compared
  // whole step by whole step, as read or in normal form).  Answered from an
  // index of the flow, made again only after the flow changed.
  TLServiceItemImpl* FindServiceItem(const char* xpath) const;
  // The same for XPATH already taken apart into STEPS.
  TLServiceItemImpl* FindServiceItem(const TLXPath& steps, const char* xpath) const;
  // The same question answered by walking the flow; the index must agree.
  TLServiceItemImpl* FindServiceItemByWalk(const char* xpath) const;
  // The first item, depth first, with an attribute that holds INPUT.
  TLServiceItemImpl* FindServiceItemOf(const TLEditItemDetailInfo* input) const;
  // The attribute object XPATH points at (a destination when the path ends
  // at the service element); null when none.
  TLAttribute* FindAttribute(const char* xpath);

  void SetLinkPath(int id, const TLPathReference& path);
  bool GetLinkPath(int id, TLPathReference& path) const;

  // The first top-level item and, in pre-order, the items that follow it.
  void CollectServiceItems(std::vector<TLServiceItem*>& out) const;
  // Every top-level item and, in pre-order, the items that follow each one,
  // appended to OUT.
  void CollectAllServiceItems(std::vector<TLServiceItemImpl*>& out) const;

  // Deletes every item of the flow, the followers of an item before it.
  void Reset();

 private:
  std::vector<TLServiceItem*> m_items;
  std::map<int, TLPathReference> m_linkPaths;
  mutable TLServicePathIndex m_pathIndex;
  mutable std::uint64_t m_pathIndexGeneration = ~std::uint64_t{0};
};

}  // namespace TLCore
