/*
 * Holds the top-level service items of a flow and answers searches over them and the items that
 * follow them. The searches run through Walk, a depth-first traversal, apart from path lookups,
 * which use an index of raw item pointers that is rebuilt when the flow generation moves on. Each
 * change to the top-level list therefore calls TLServicePathIndex::NoteFlowChange, and deletions
 * make that call before any item is freed. FindAttribute builds on the path lookup: it finds the
 * item first, then picks one attribute from the last steps of the path.
 */
#include "TLDocumentProcessImpl.h"

#include "TLAttribute.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLServiceItemImpl.h"
#include "TLServiceItemMetaImpl.h"
#include "TLXPath.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace TLCore {
namespace {

// Joins adjacent string literals at compile time, so OP must itself be a literal.
#define PROCESS_LABEL(op) "TLDocumentProcessImpl::" op "()"

// Unchecked downcast: it relies on each item put into the flow being a TLServiceItemImpl.
TLServiceItemImpl* Impl(TLServiceItem* item) { return static_cast<TLServiceItemImpl*>(item); }

// Visits ITEM and then, depth first, the items that follow it; stops when
// VISIT answers true and answers that item.  The walk keeps its own stack:
// a flow can be a chain of tens of thousands of steps.
template <typename Visit>
TLServiceItem* Walk(TLServiceItem* item, const Visit& visit) {
  std::vector<TLServiceItem*> pending{item};
  while (!pending.empty()) {
    TLServiceItem* next = pending.back();
    pending.pop_back();
    TLServiceItemImpl& impl = *Impl(next);
    // VISIT runs before the followers are read, so it must leave the item alive.
    if (visit(impl)) return next;
    // Quiet access: the interface form logs every step.
    const std::vector<TLServiceItem*>& followers = impl.NextItems();
    // Pushed in reverse because the stack pops from the back. With followers A and B the stack
    // receives B, then A, so A and everything below it is visited before B.
    pending.insert(pending.end(), followers.rbegin(), followers.rend());
  }
  return nullptr;
}

}  // namespace

TLDocumentProcessImpl::~TLDocumentProcessImpl() { Reset(); }

int TLDocumentProcessImpl::GetNextServiceItemCount() { return static_cast<int>(m_items.size()); }

TLServiceItem* TLDocumentProcessImpl::GetNextServiceItem(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) {
    TL_LOG(TLCoreDebug::eLogError, PROCESS_LABEL("GetNextServiceItem"), "不正なインデックス [%d]",
           index);
    TLCoreDebug::LogTrace(TLCoreDebug::eLogError, PROCESS_LABEL("GetNextServiceItem"),
                          TLCoreDebug::BaseName(__FILE__), __LINE__, "Assertion Failed");
    return nullptr;
  }
  return m_items[static_cast<std::size_t>(index)];
}

// Only top-level items are searched; an item deeper in the flow counts as not found and is left
// alone.
void TLDocumentProcessImpl::RemoveNextServiceItem(TLServiceItem* item) {
  auto it = std::find(m_items.begin(), m_items.end(), item);
  if (it == m_items.end()) {
    // The pointer matched nothing in the list, so its address is checked before the display name
    // is read for the log.
    TL_LOG(TLCoreDebug::eLogWarning, PROCESS_LABEL("RemoveNextServiceItem"),
           "指定されたサービスアイテムが見つからないので消去していない [%s]",
           TLCoreDebug::IsValidAddress(item, sizeof(TLServiceItemImpl)) ? item->GetDisplayName()
                                                                        : "");
    return;
  }
  m_items.erase(it);
  // The path index may still hold pointers to the items about to go; marking the flow changed
  // makes the next lookup rebuild it.
  TLServicePathIndex::NoteFlowChange();
  TLServiceItemImpl::DeleteWithFollowers(item);
}

void TLDocumentProcessImpl::RemoveAllNextServiceItems() {
  std::vector<TLServiceItem*> items;
  // The list is emptied before the first deletion, so a search made meanwhile meets no
  // half-deleted item.
  items.swap(m_items);
  TLServicePathIndex::NoteFlowChange();
  for (TLServiceItem* item : items) TLServiceItemImpl::DeleteWithFollowers(item);
}

// A null item is not added, which Walk depends on because it dereferences each top-level item. The
// new item goes last and so is searched last.
void TLDocumentProcessImpl::AddNextServiceItem(TLServiceItem* item) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(item, sizeof(TLServiceItemImpl)));
  if (!item) return;
  m_items.push_back(item);
  TLServicePathIndex::NoteFlowChange();
}

// Takes the item out without deleting it; its followers stay attached and leave the flow with it.
// Later top-level items move down by one index.
TLServiceItem* TLDocumentProcessImpl::ExtractNextServiceItem(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) {
    TL_LOG(TLCoreDebug::eLogError, PROCESS_LABEL("ExtractNextServiceItem"),
           "指定されたサービスアイテムが見つからない [%d]", index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  TLServiceItem* item = m_items[static_cast<std::size_t>(index)];
  m_items.erase(m_items.begin() + index);
  TLServicePathIndex::NoteFlowChange();
  TL_LOG(TLCoreDebug::eLogResult, PROCESS_LABEL("ExtractNextServiceItem"), "抽出 [%s]",
         item->GetDisplayName());
  return item;
}

// ID 0 finds nothing. Walk can only report the item it stopped at, so the matching attribute is
// carried out through FOUND.
TLRelationalElement* TLDocumentProcessImpl::FindElementByID(int id) {
  if (id == 0) return nullptr;
  TLRelationalElement* found = nullptr;
  for (TLServiceItem* top : m_items) {
    Walk(top, [&](TLServiceItemImpl& item) {
      for (const auto& [meta, attribute] : item.AttributeObjects()) {
        if (attribute->GetID() == id) {
          found = attribute;
          return true;
        }
      }
      return false;
    });
    // Returning true ended the walk under this top-level item only; the outer loop needs its own
    // exit.
    if (found) break;
  }
  return found;
}

// When several attributes share NAME, the first one met in depth-first order is returned.
TLRelationalElement* TLDocumentProcessImpl::FindElementByName(const char* name) {
  if (!name) return nullptr;
  TLRelationalElement* found = nullptr;
  for (TLServiceItem* top : m_items) {
    Walk(top, [&](TLServiceItemImpl& item) {
      for (const auto& [meta, attribute] : item.AttributeObjects()) {
        if (std::strcmp(attribute->GetName(), name) == 0) {
          found = attribute;
          return true;
        }
      }
      return false;
    });
    if (found) break;
  }
  return found;
}

// Compares addresses only and never dereferences ITEM, so a pointer to an item already deleted can
// be asked about.
bool TLDocumentProcessImpl::ContainsServiceItem(const TLServiceItem* item) const {
  if (!item) return false;
  for (TLServiceItem* top : m_items) {
    if (Walk(top, [item](TLServiceItemImpl& candidate) { return &candidate == item; })) return true;
  }
  return false;
}

TLServiceItemImpl* TLDocumentProcessImpl::FindServiceItem(const char* xpath) const {
  if (!xpath) return nullptr;
  return FindServiceItem(TLXPath(xpath), xpath);
}

// STEPS and XPATH must describe the same path: the index is asked with STEPS as read and with the
// normal form derived from both. Though const, the method may rebuild the mutable index.
TLServiceItemImpl* TLDocumentProcessImpl::FindServiceItem(const TLXPath& steps,
                                                          const char* xpath) const {
  if (!xpath) return nullptr;
  // The member starts with all bits set, a value a counter does not normally reach, so the first
  // lookup builds the index. The generation is not kept per process object, so a flow change
  // elsewhere also causes a rebuild here.
  if (m_pathIndexGeneration != TLServicePathIndex::FlowGeneration()) {
    std::vector<TLServiceItemImpl*> items;
    for (TLServiceItem* top : m_items) {
      Walk(top, [&items](TLServiceItemImpl& item) {
        // Items are gathered in depth-first order, the order in which FindServiceItemByWalk tries
        // them.
        items.push_back(&item);
        return false;
      });
    }
    m_pathIndex.Build(items);
    m_pathIndexGeneration = TLServicePathIndex::FlowGeneration();
  }
  // The normal form's steps for this lookup only, in room kept by the thread.
  static thread_local TLXPath normalSteps;
  normalSteps.Assign(NormalizeServicePath(steps, xpath).c_str());
  return m_pathIndex.Find(steps, normalSteps);
}

TLServiceItemImpl* TLDocumentProcessImpl::FindServiceItemByWalk(const char* xpath) const {
  if (!xpath) return nullptr;
  TLXPath steps(xpath);
  TLXPath normalSteps(NormalizeServicePath(steps, xpath).c_str());
  for (TLServiceItem* top : m_items) {
    // An item without a path (made in code and not yet written) lies on no
    // path at all.
    TLServiceItem* found = Walk(top, [&](TLServiceItemImpl& item) {
      if (item.GetPathSteps().GetCount() == 0) return false;
      // A prefix is enough, since XPATH usually goes on below the item's own element. An item at
      // A/B matches A/B/C but not A/BC.
      return item.GetPathSteps().IsPrefixOf(steps) ||
             item.GetNormalPathSteps().IsPrefixOf(normalSteps);
    });
    if (found) return Impl(found);
  }
  return nullptr;
}

TLServiceItemImpl* TLDocumentProcessImpl::FindServiceItemOf(const TLEditItemDetailInfo* input) const {
  if (!input) return nullptr;
  for (TLServiceItem* top : m_items) {
    TLServiceItem* found = Walk(top, [input](TLServiceItemImpl& item) {
      for (const auto& [meta, attribute] : item.AttributeObjects()) {
        if (attribute->GetEditItemDetailInfo() == input) return true;
      }
      return false;
    });
    if (found) return Impl(found);
  }
  return nullptr;
}

// Not a pure lookup: an attribute of the item that has no value yet is given its default, so the
// caller gets an object to work with.
TLAttribute* TLDocumentProcessImpl::FindAttribute(const char* xpath) {
  using Schema = TLDirectionsDocumentSchemaImpl;
  // Taken apart in room kept by the thread; FindServiceItem below keeps
  // its own.
  static thread_local TLXPath scratch;
  scratch.Assign(xpath);
  const TLXPath& steps = scratch;
  int kind = 0, service = 0;
  for (int i = 0; i < steps.GetCount(); ++i) {
    const char* name = steps.GetStep(i)->GetName();
    // The operation kind comes from the first step that names one; only steps after it are tested
    // as service elements, because that test needs the kind.
    if (kind == 0) {
      kind = Schema::GetOperationKind(name);
    } else if ((service = Schema::GetServiceTypeOfElement(kind, name)) != 0) {
      break;
    }
  }
  TLServiceItemImpl* item = FindServiceItem(steps, xpath);
  if (!item) {
    TL_LOG(TLCoreDebug::eLogWarning, PROCESS_LABEL("FindAttribute"),
           "XPathに記述された操作ノードが見つからない [%d]", kind);
    return nullptr;
  }
  int last = steps.GetCount() - 1;
  const TLXPathStep* lastStep = steps.GetLast();
  // A last step with a parenthesis, such as text(), is a function and not an element. For
  // P/Q/R/text() LAST is 3 and A is 2, so the names are R, Q and P. For P/Q/R they are R and Q,
  // and nameC stays empty.
  int a = lastStep && std::strchr(lastStep->GetName(), '(') ? last - 1 : last;
  const TLXPathStep* stepA = steps.GetStep(a);
  const TLXPathStep* stepB = steps.GetStep(a - 1);
  const TLXPathStep* stepC = lastStep && std::strchr(lastStep->GetName(), '(') ? steps.GetStep(a - 2)
                                                                                : nullptr;
  const char* nameB = stepB ? stepB->GetName() : "";
  const char* nameC = stepC ? stepC->GetName() : "";

  TLAttribute* result = nullptr;
  auto* meta = static_cast<TLServiceItemMetaImpl*>(item->GetMeta());
  if (stepA && meta) {
    const char* nameA = stepA->GetName();
    TLAttributeMeta* chosen = nullptr;
    if (Schema::GetServiceTypeOfElement(kind, nameA) != 0) {
      // The path ends at the service element: the service's destination.
      int type = static_cast<int>(item->GetItemServiceType());
      TL_ASSERT(type == service);
      int destination = 0;
      switch (type) {
        case TLServiceItemMeta::eMail:
        case TLServiceItemMeta::eIFax: destination = 70150; break;
        case TLServiceItemMeta::eFax: destination = 70200; break;
        case TLServiceItemMeta::eFileTransfer: destination = 72001; break;
        default: break;
      }
      // Service types without a case leave DESTINATION at 0, so the search ends in the warning and
      // a null result.
      if (destination) {
        TLAttributeMeta* target = meta->GetAttribute(static_cast<TLOIDs>(destination));
        if (target->GetType() != eUnknown) result = item->GetAttributeObject(target);
      }
    } else {
      // jt:Method is looked up by the element around it: for jt:Serialization/Q/jt:Method/text()
      // the attribute searched for is Q under jt:Serialization.
      if (std::strcmp(nameC, "jt:Serialization") == 0 && std::strcmp(nameA, "jt:Method") == 0) {
        chosen = meta->FindAttribute(nameB, nameC);
      } else if (*nameB) {
        chosen = meta->FindAttribute(nameA, nameB);
      } else {
        // With a single name there is no parent element to narrow the search, so the first
        // attribute whose tag equals the name is taken.
        for (int i = 0; i < meta->GetAttributeCount() && !chosen; ++i) {
          TLAttributeMeta* candidate = meta->GetAttribute(i);
          const char* tag = meta->GetTagName(candidate, "");
          if (*tag && std::strcmp(tag, nameA) == 0) chosen = candidate;
        }
      }
      if (chosen) {
        // Covers both a missing attribute object and one that holds no values; the default goes in
        // at index 0.
        if (!item->FindAttributeObject(chosen) || item->GetAttributeCount(chosen) == 0)
          item->SetAttributeValue(chosen, chosen->GetDefaultValue(), 0);
        result = item->FindAttributeObject(chosen);
        TL_ASSERT(result != nullptr);
      }
    }
  }
  if (!result) {
    TL_LOG(TLCoreDebug::eLogWarning, PROCESS_LABEL("FindAttribute"),
           "XPathに記述された属性が見つからない [%s]", xpath ? xpath : "");
  }
  return result;
}

// A later path for the same ID replaces the earlier one.
void TLDocumentProcessImpl::SetLinkPath(int id, const TLPathReference& path) {
  if (id < 0) TLCoreDebug::LogTrace(TLCoreDebug::eLogError, PROCESS_LABEL("SetLinkPath"),
                                    TLCoreDebug::BaseName(__FILE__), __LINE__, "Assertion Failed");
  m_linkPaths[id] = path;
}

// PATH is written only when the result is true.
bool TLDocumentProcessImpl::GetLinkPath(int id, TLPathReference& path) const {
  if (id < 0) {
    TLCoreDebug::LogTrace(TLCoreDebug::eLogError, PROCESS_LABEL("GetLinkPath"),
                          TLCoreDebug::BaseName(__FILE__), __LINE__, "Assertion Failed");
    return false;
  }
  auto it = m_linkPaths.find(id);
  if (it == m_linkPaths.end()) return false;
  path = it->second;
  return true;
}

// OUT must arrive empty, and only the first top-level item is followed; CollectAllServiceItems
// covers them all and appends.
void TLDocumentProcessImpl::CollectServiceItems(std::vector<TLServiceItem*>& out) const {
  TL_ASSERT(out.empty());
  if (m_items.empty()) return;
  Walk(m_items.front(), [&out](TLServiceItemImpl& item) {
    out.push_back(&item);
    return false;
  });
}

void TLDocumentProcessImpl::CollectAllServiceItems(std::vector<TLServiceItemImpl*>& out) const {
  for (TLServiceItem* top : m_items) {
    Walk(top, [&out](TLServiceItemImpl& item) {
      out.push_back(&item);
      return false;
    });
  }
}

// Also run by the destructor. The object can be filled again afterwards, since both the items and
// the link paths are emptied.
void TLDocumentProcessImpl::Reset() {
  std::vector<TLServiceItem*> items;
  items.swap(m_items);
  TLServicePathIndex::NoteFlowChange();
  for (TLServiceItem* item : items) TLServiceItemImpl::DeleteWithFollowers(item);
  m_linkPaths.clear();
}

}  // namespace TLCore
