// The links half of the reader: jt:Assign elements read while the flow is
// read, then bound to the model once every service item exists.  A link from
// an operator input to a service attribute becomes a bound pair; any other
// link is kept as a relation between relational elements so that the writer
// can put it back.
#include "TLDirectionsDocumentReader.h"
#include "TLLinkPathIndex.h"
#include "TLLinkPathShape.h"
#include "TLPointerTable.h"
#include "TLReaderFlowNames.h"

#include "TLAttribute.h"
#include "TLDependentItem.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLDocumentProcessImpl.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TLRelations.h"
#include "TLServiceItemImpl.h"
#include "TLServicePathIndex.h"
#include "TLSetupNodeImpl.h"
#include "TLXPath.h"

#include <TLCore/TLAttributeMeta.h>
#include <TLCore/TLServiceItemMeta.h>

#include <algorithm>
#include <set>

namespace TLCore {

using fd::xml::ComError;
using fd::xml::Node;

namespace {

constexpr const char* kLabelAssign = "TLDirectionsDocumentReader::ProcessAssignOperationNode()";
constexpr const char* kLabelAttach = "TLDirectionsDocumentReader::AttachXPathAttributes()";

bool IsElement(const Node& node) { return node.nodeType() == fd::xml::NODE_ELEMENT; }

// Text and comment nodes are left out, so line breaks and indentation inside a jt:Duplicate do not
// disturb the tests for 0 and 2 children.
int CountElementChildren(const Node& node) {
  int count = 0;
  for (Node child = node.firstChild(); child; child = child.nextSibling())
    if (IsElement(child)) ++count;
  return count;
}

// A path that ends in a function step (".../jt:Value/text()") is looked up
// without that step.
std::string_view LookupPath(std::string_view xpath) {
  // The result is a view into the argument and lives no longer than that. A path that ends in ')'
  // but has no slash is returned whole.
  if (!xpath.empty() && xpath.back() == ')') {
    std::size_t slash = xpath.rfind('/');
    if (slash != std::string_view::npos) return xpath.substr(0, slash);
  }
  return xpath;
}

// PATH begins with the steps of BASE.  Compared step by step, not as text:
// ".../jt:Distribute[1]" is no prefix of ".../jt:Distribute[12]/...", so a
// link of the twelfth distribution never lands on the first.
bool StartsWith(const std::string& path, const std::string& base) {
  // The test for an empty base keeps an element without a path from matching every link.
  return !base.empty() && StartsWithPathSteps(path, base);
}

// The cast is not checked at run time: every item of the flow has to be a TLServiceItemImpl. A
// null pointer stays null.
TLServiceItemImpl* Impl(TLServiceItem* item) { return static_cast<TLServiceItemImpl*>(item); }

// Calls VISIT for every item of the flow of PROCESS, depth first, each
// once, until VISIT returns true.
template <typename Visit>
void ForEachServiceItem(TLDocumentProcess* process, Visit visit) {
  if (!process) return;
  TLPointerTable<bool> seen;
  std::vector<TLServiceItem*> stack;
  // The stack gives back the last item first, so items are pushed in reverse to be visited in flow
  // order. With A and B at the start and C and D after A, the visits run A, C, D, B.
  for (int i = process->GetNextServiceItemCount() - 1; i >= 0; --i)
    stack.push_back(process->GetNextServiceItem(i));
  while (!stack.empty()) {
    TLServiceItem* item = stack.back();
    stack.pop_back();
    // An item can be reached over several branches. The table lets it through once, which also
    // ends the walk if the flow leads back to itself.
    if (!item || !seen.Insert(item, true)) continue;
    if (visit(Impl(item))) return;
    const std::vector<TLServiceItem*>& next = Impl(item)->NextItems();
    for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
  }
}

// True when PATH (NORMAL_PATH in normal form) lies on the element path
// ITEM_PATH, as read or in normal form.
bool PathMatches(const std::string& path, const std::string& normalPath,
                 const std::string& itemPath) {
  // Both forms are tried because a link may write its steps differently from the path stored with
  // the item.
  if (itemPath.empty()) return false;
  if (StartsWith(path, itemPath)) return true;
  return StartsWith(normalPath, TLDirectionsDocumentReader::GetServiceElementPath(itemPath));
}

}  // namespace

std::string TLDirectionsDocumentReader::GetServiceElementPath(const std::string& path) {
  return NormalizeServicePath(path.c_str());
}

bool TLDirectionsDocumentReader::SelectsNode(std::string_view path) {
  // Tested before the path gets near the XPath evaluation; a refused path counts as selecting
  // nothing, and the reading goes on.
  if (!IsBoundedLinkPath(path)) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "評価できないXPathのため無視 [%.*s]",
           static_cast<int>(path.size()), path.data());
    return false;
  }
  try {
    // Built on the first question and kept for all later ones, so m_dom and m_namespaces have to
    // be complete before the first link is read.
    if (!m_pathIndex)
      m_pathIndex = std::make_unique<TLLinkPathIndex>(m_dom->documentElement(), m_namespaces);
    return m_pathIndex->Selects(path);
  } catch (const ComError&) {
    return false;  // a path the XPath parser refuses selects nothing
  }
}

TLDependentItem::AttributeList TLDirectionsDocumentReader::AssignAttributes(const Node& element) {
  TLDependentItem::AttributeList attributes;
  try {
    // Document order is kept, and all attributes are returned, not just the two association names
    // that one caller picks out.
    for (Node attribute = element.firstAttribute(); attribute; attribute = attribute.nextAttribute())
      attributes.emplace_back(attribute.nodeName(), attribute.nodeValue());
  } catch (const ComError& e) {
    TL_LOG(TLCoreDebug::eLogError, kLabelAssign, "%s", e.what());
    // A DOM error leaves the links code as this value, here and in ReadDuplicates, so callers need
    // not know ComError.
    throw eInvalidFilePath;
  }
  return attributes;
}

template <typename Complete>
void TLDirectionsDocumentReader::ReadDuplicates(const Node& assign, Complete complete) {
  try {
    // COMPLETE is called after each end that was read, and answers true once it has used the pair;
    // then both ends start empty again. Source, Destination, Source, Destination inside one
    // jt:Duplicate therefore makes two pairs. Source, Source, Destination makes one, with the
    // second source, because the later end replaces the earlier.
    for (Node duplicate = assign.firstChild(); duplicate; duplicate = duplicate.nextSibling()) {
      if (!IsElement(duplicate)) continue;
      std::string name = duplicate.nodeName();
      if (name != "jt:Duplicate") {
        TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "不明な要素のため無視 [%s]", name.c_str());
        continue;
      }
      int children = CountElementChildren(duplicate);
      if (children == 0) {
        TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "%s", "子要素がない");
        continue;
      }
      std::string type = duplicate.getAttribute("xsi:type").value_or("");
      // Another number than two is only logged. The ends are still read, and whatever forms a pair
      // is used.
      if (children != 2)
        TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "Duplicate要素の子要素の数が異常 [%d]",
               children);
      // Fresh for every jt:Duplicate: an end left without its partner is dropped here and cannot
      // pair up with an end of the next element.
      PendingEnd source, destination;
      for (Node end = duplicate.firstChild(); end; end = end.nextSibling()) {
        if (!IsElement(end)) continue;
        std::string endName = end.nodeName();
        bool isSource = endName == "jt:Source";
        if (!isSource && endName != "jt:Destination") {
          TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "不明な要素のため無視 [%s]",
                 endName.c_str());
          continue;
        }
        // The attribute list is only made to tell the two refusals apart.
        std::optional<std::string> xpath = end.getAttribute("jt:xpath");
        if (!xpath && !end.firstAttribute()) {
          TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "属性(xpath)が未設定 [%s]",
                 endName.c_str());
          throw eInvalidAttributeValue;
        }
        if (!xpath) {
          TL_LOG(TLCoreDebug::eLogWarning, kLabelAssign, "属性(xpath)が見つからない [%s]",
                 endName.c_str());
          throw eInvalidAttributeValue;
        }
        // An empty path must not get through, since the callers take an empty path as the sign
        // that this end has not been read yet. These throws are no ComError, so the handler below
        // lets them pass.
        if (xpath->empty()) throw eInvalidFilePath;
        std::string_view lookup = LookupPath(*xpath);
        // LOOKUP points into the text of XPATH, so the search and the trace have to come before
        // the path is moved into KEPT.
        bool found = SelectsNode(lookup);
        if (!found)
          TLCoreDebug::Trace("not found: %.*s\n", static_cast<int>(lookup.size()), lookup.data());
        PendingEnd& kept = isSource ? source : destination;
        kept.found = found;
        kept.path = std::move(*xpath);
        // Whether an end was found in the document is only passed on; each caller decides what a
        // missing target means.
        if (complete(type, source, destination)) {
          source = PendingEnd();
          destination = PendingEnd();
        }
      }
    }
  } catch (const ComError& e) {
    TL_LOG(TLCoreDebug::eLogError, kLabelAssign, "%s", e.what());
    throw eInvalidFilePath;
  }
}

void TLDirectionsDocumentReader::ProcessAssignOperationNode(const Node& element) {
  std::string associationName, associatedBy;
  // The association names belong to the jt:Assign element, so every link made from its
  // jt:Duplicate children carries the same two. All attributes are also kept, in order, with the
  // read parts.
  for (const auto& [name, value] : AssignAttributes(element)) {
    m_parts.assignAttributes.emplace_back(name, value);
    if (name == "jt:associationName") associationName = value;
    if (name == "jt:associatedBy") associatedBy = value;
  }
  ReadDuplicates(element, [&](const std::string& type, PendingEnd& source,
                              PendingEnd& destination) {
    // False leaves the first end in place until the second has arrived.
    if (source.path.empty() || destination.path.empty()) return false;
    // A link to or from nothing in the document is not kept.  The ends are
    // forgotten once complete: their paths move into the link.
    if (source.found && destination.found)
      m_documentLinks.push_back({std::move(source.path), std::move(destination.path), type,
                                 associationName, associatedBy});
    // True also for a pair that was not kept; otherwise its ends would stay and mix with the next
    // pair.
    return true;
  });
}

void TLDirectionsDocumentReader::ProcessAssignOperationNode(const Node& element,
                                                            TLDependentItem& dependent) {
  dependent.SetKind(TLDependentItem::eAssign);
  dependent.Attributes() = AssignAttributes(element);
  // Unlike the document links above, a duplicate is stored here whether or not its ends were found
  // in the document. RecordServiceLink comes on top of that: when it fails, only a trace is
  // written and the duplicate stays with DEPENDENT.
  ReadDuplicates(element, [&](const std::string& type, PendingEnd& source,
                              PendingEnd& destination) {
    if (source.path.empty() || destination.path.empty()) return false;
    TLDuplicateAssignment duplicate;
    duplicate.SetType(type.c_str());
    duplicate.SetSourcePath(source.path.c_str());
    duplicate.SetDestinationPath(destination.path.c_str());
    dependent.Duplicates().push_back(duplicate);
    if (!RecordServiceLink(source.path, destination.path))
      TLCoreDebug::Trace("ServiceItem: \"%s\" is not found.\n", source.path.c_str());
    return true;
  });
}

bool TLDirectionsDocumentReader::RecordServiceLink(const std::string& source,
                                                   const std::string& destination) {
  // The first operation, in reading order, whose path the source lies on.
  std::size_t rank = m_operationPathIndex.FirstBaseOf(source);
  if (rank == TLPathPrefixIndex::kNone) return false;
  // The rank is used as an index into m_operationPaths, so the path index and that list have to be
  // filled in step. An operation that is not yet in the index when the link is read cannot be
  // found.
  m_serviceLinks.push_back({m_operationPaths[rank].second, source, destination});
  return true;
}

TLServiceItem* TLDirectionsDocumentReader::FindServiceLinkItem(const std::string& path) const {
  // The question runs backwards along the link: given the path of an element, the answer is the
  // operation whose output a link leads into it. With several such links the one recorded first
  // wins.
  for (const ServiceLink& link : m_serviceLinks)
    if (StartsWith(link.destination, path)) return link.item;
  return nullptr;
}

void TLDirectionsDocumentReader::RemoveServiceLinkEntry(TLServiceItem* item,
                                                        const std::string& path) {
  TLServiceItemImpl* impl = Impl(item);
  for (int i = 0; i < impl->GetDependentItemCount(); ++i) {
    TLDependentItem* dependent = impl->GetNextDependentItems(i);
    if (!dependent || dependent->GetKind() != TLDependentItem::eAssign) continue;
    for (const TLDuplicateAssignment& duplicate : dependent->Duplicates()) {
      std::string destination, type;
      duplicate.GetDestination(destination, type);
      // The whole dependent item goes, with all its duplicates, as soon as one of them leads to
      // PATH. The return has to follow at once, because the removal changes the lists that both
      // loops are walking. Further entries for the same path stay.
      if (StartsWith(destination, path)) {
        impl->RemoveDependentItem(i);
        return;
      }
    }
  }
}

TLUnregisteredAttributes& TLDirectionsDocumentReader::UnregisteredStore() {
  // A store given from outside takes precedence. Otherwise the reader makes one on first need,
  // registers it that one time and stays its owner.
  if (m_unregistered) return *m_unregistered;
  if (!m_ownUnregistered) {
    m_ownUnregistered = std::make_unique<TLUnregisteredAttributes>();
    TLRelationManager::Instance().RegisterContainer(m_ownUnregistered.get());
  }
  return *m_ownUnregistered;
}

bool TLDirectionsDocumentReader::AttachXPathAttributes(TLSetupNode* setup,
                                                       TLDocumentProcess* process) {
  auto* setupImpl = dynamic_cast<TLSetupNodeImpl*>(setup);
  auto* processImpl = dynamic_cast<TLDocumentProcessImpl*>(process);
  TLCoreDebug::Trace("<TLDirectionsDocumentReader::AttachXPathAttributes>\n");
  // Each link passes through three stages: find or make an element for both ends, bind them or
  // save their paths, and add the relation between their IDs.
  for (const TLDocumentLink& link : m_documentLinks) {
    // The source as looked up; a text of its own only when a step is cut.
    std::string_view lookup = LookupPath(link.source);
    // LookupPath only ever shortens, so a different length means that a step was cut. The cut view
    // does not end in a null character, hence the copy, which must live as long as sourcePath.
    bool isCut = lookup.size() != link.source.size();
    std::string cut = isCut ? std::string(lookup) : std::string();
    const char* sourcePath = isCut ? cut.c_str() : link.source.c_str();
    TLInputItem* input = setupImpl ? setupImpl->FindEditItemDetailInfo(sourcePath) : nullptr;
    TLRelationalElement* source = input;
    // An operator input is preferred as the source, and an attribute of the process comes second.
    // If neither is found, a stand-alone element named after the path takes the place, so that the
    // link still has two ends.
    if (!source && processImpl) source = processImpl->FindAttribute(link.source.c_str());
    if (!source) {
      source = UnregisteredStore().CreateElement();
      source->SetName(link.source.c_str());
    }
    // The link's type and association names are put on the source element alone. A jt:Duplicate
    // without xsi:type is recorded as jt:Replace.
    source->SetXMLAttribute("xsi:type", link.type.empty() ? "jt:Replace" : link.type.c_str());
    source->AddNextAttributeInfoItem("jt:associationName", link.associationName.c_str());
    source->AddNextAttributeInfoItem("jt:associatedBy", link.associatedBy.c_str());

    TLAttribute* attribute =
        processImpl ? processImpl->FindAttribute(link.destination.c_str()) : nullptr;
    TLRelationalElement* destination = attribute;
    if (!destination) {
      destination = UnregisteredStore().CreateElement();
      destination->SetName(link.destination.c_str());
    }

    // Needs a real operator input and a real attribute. If either end is something else, the paths
    // are saved instead.
    if (input && attribute) {
      TLEditItemDetailInfo* item = input->GetEditItemDetailInfo();
      // One operator-input item has one owner: the attribute takes it only
      // when neither side is bound yet; otherwise the link is kept as a
      // relation alone (the attribute keeps the item it carries).
      if (!input->GetAttribute() && !attribute->GetEditItemDetailInfo() &&
          attribute->SetEditItemDetailInfo(item))
        input->RegisterAttribute(attribute);
      TLAttributeMeta* meta = attribute->GetMeta();
      const char* label = item ? item->GetLabel() : "";
      const char* display = meta ? meta->GetDisplayName() : "";
      TL_LOG(TLCoreDebug::eLogInfo, kLabelAttach,
             "XPath関連付け EditItemDetailInfo=%s & Attribute=%s\n", label, display);
      TLCoreDebug::Trace("\tXPath関連付け\n\t\tEditItemDetailInfo=%s\n\t\tAttribute=%s\n", label,
                         display);
    } else {
      TLPathReference sourceReference, destinationReference;
      sourceReference.SetBasePath(link.source.c_str());
      destinationReference.SetBasePath(link.destination.c_str());
      if (processImpl) {
        processImpl->SetLinkPath(source->GetID(), sourceReference);
        processImpl->SetLinkPath(destination->GetID(), destinationReference);
      }
      BindRelationPath(link.source, sourceReference);
      BindRelationPath(link.destination, destinationReference);
      TL_LOG(TLCoreDebug::eLogInfo, kLabelAttach, "XPath関連保存 src=%s & dst=%s\n",
             link.source.c_str(), link.destination.c_str());
      TLCoreDebug::Trace("\tXPath関連付け失敗\n\t\tsrc[%d]=%s\n\t\tdst[%d]=%s\n", source->GetID(),
                         link.source.c_str(), destination->GetID(), link.destination.c_str());
    }
    TL_ASSERT(source->GetID() != 0 && destination->GetID() != 0);
    // Reached from both branches, so bound pairs are recorded as relations too, not just those
    // kept by path.
    TLRelationManager::Instance().AddRelation(source->GetID(), destination->GetID());
  }
  TLCoreDebug::Trace("</TLDirectionsDocumentReader::AttachXPathAttributes>\n");

  // A choice offers the candidates of the attribute it is bound to: one
  // bound to nothing cannot be shown.
  if (!setup) return true;
  // Has to follow the loop over the links, since that is where items and attributes are bound. One
  // item without attribute meta makes the whole result false.
  for (int g = 0; g < setup->GetEditGroupCount(); ++g) {
    TLEditGroup* group = setup->GetEditGroup(g);
    if (!group) continue;
    for (int i = 0; i < group->GetEditItemDetailInfoCount(); ++i) {
      auto* item = dynamic_cast<TLEditItemDetailInfoImpl*>(group->GetEditItemDetailInfo(i));
      if (item && !item->HasAttributeMeta()) return false;
    }
  }
  return true;
}

void TLDirectionsDocumentReader::BindRelationPath(const std::string& path,
                                                  TLPathReference& reference) const {
  // The full path is set first as the fallback: it stays when no step names a service or no item
  // lies on the path.
  reference.SetBasePath(path.c_str());
  reference.SetNewBasePath(path.c_str());
  TLXPath steps(path.c_str());
  std::string text;
  int kind = 0;
  bool serviceFound = false;
  for (int i = 0; i < steps.GetCount(); ++i) {
    const TLXPathStep* step = steps.GetStep(i);
    if (!text.empty()) text += "/";
    text += step->GetName();
    // GetIndex counts from 0 and the written path from 1, so index 0 becomes "[1]". A step without
    // an index stays without one.
    if (step->HasIndex()) text += "[" + std::to_string(step->GetIndex() + 1) + "]";
    // An acquisition or distribution names its service in a later step;
    // the other operations are their own service element.
    if (kind == 0) {
      kind = TLDirectionsDocumentSchemaImpl::GetOperationKind(step->GetName());
      // Kind 0 means that no operation step has been met yet, so the search goes on with the next
      // step. Kinds above 2 fall through, and the same step is then tested as the service element.
      if (kind <= 2) continue;
    }
    if (TLDirectionsDocumentSchemaImpl::GetServiceTypeOfElement(kind, step->GetName()) != 0) {
      serviceFound = true;
      // Stopping here leaves TEXT ending at the service element. A path such as
      // "//jt:DocumentProcess/jt:Distribute[1]/jt:Destinations[1]/jt:Smtp[1]/jt:To[1]" gives a
      // base that ends in "jt:Smtp[1]", without the step below the service.
      break;
    }
  }
  TLServiceItem* item = FindServiceItemByXPath(path);
  if (!item || !serviceFound) return;
  Impl(item)->AddPathReference(reference);
  std::string base = "//" + text;
  reference.SetBasePath(base.c_str());
  reference.SetNewBasePath(base.c_str());
}

TLServiceItem* TLDirectionsDocumentReader::FindServiceItemByXPath(const std::string& path) const {
  ServiceItemIndex& index = m_serviceItemIndex;
  // The index is a cache that is filled even from this const method. It is made anew when the
  // reader works on another process or the flow generation has moved on; otherwise it could hand
  // out items that no longer belong to the flow.
  if (!index.built || index.process != m_process ||
      index.generation != TLServicePathIndex::FlowGeneration()) {
    index.items.clear();
    index.byPath.Clear();
    index.byNormalPath.Clear();
    // An item without a path lies on no path.
    auto add = [&index](TLServiceItem* item) {
      std::string itemPath = Impl(item)->GetPath();
      if (itemPath.empty()) return;
      std::size_t rank = index.items.size();
      index.items.push_back(item);
      // Both indexes get the same rank, the item's place in index.items, so that ranks from either
      // can be compared and looked up there.
      index.byPath.Add(itemPath, rank);
      index.byNormalPath.Add(GetServiceElementPath(itemPath), rank);
    };
    ForEachServiceItem(m_process, [&](TLServiceItemImpl* item) {
      add(item);
      // Service items held by dependents are not reached over NextItems, so they are added here,
      // directly after the item that holds them.
      for (int i = 0; i < item->GetDependentItemCount(); ++i) {
        TLDependentItem* dependent = item->GetNextDependentItems(i);
        if (!dependent || dependent->GetKind() != TLDependentItem::eServiceItem) continue;
        if (TLServiceItem* held = dependent->GetServiceItem()) add(held);
      }
      return false;
    });
    index.process = m_process;
    index.generation = TLServicePathIndex::FlowGeneration();
    index.built = true;
  }
  // The smaller rank is the item met first in the walk: a hit at 4 as written and at 2 in normal
  // form gives item 2. This relies on kNone being larger than any rank, so that one hit beats one
  // miss.
  std::size_t rank = std::min(index.byPath.FirstBaseOf(path),
                              index.byNormalPath.FirstBaseOf(GetServiceElementPath(path)));
  return rank == TLPathPrefixIndex::kNone ? nullptr : index.items[rank];
}

TLServiceItem* TLDirectionsDocumentReader::FindServiceItemByWalk(const std::string& path) const {
  // Answers the question of FindServiceItemByXPath without an index, at the cost of a walk for
  // each call. Items are tested in the order in which the index ranks them: the item itself, then
  // those its dependents hold. A change to one order has to be made in the other too.
  const std::string normalPath = GetServiceElementPath(path);
  TLServiceItem* found = nullptr;
  ForEachServiceItem(m_process, [&](TLServiceItemImpl* item) {
    if (PathMatches(path, normalPath, item->GetPath())) {
      found = item;
      return true;
    }
    for (int i = 0; i < item->GetDependentItemCount(); ++i) {
      TLDependentItem* dependent = item->GetNextDependentItems(i);
      if (!dependent || dependent->GetKind() != TLDependentItem::eServiceItem) continue;
      TLServiceItem* held = dependent->GetServiceItem();
      if (held && PathMatches(path, normalPath, Impl(held)->GetPath())) {
        found = held;
        return true;
      }
    }
    return false;
  });
  return found;
}

void TLDirectionsDocumentReader::ResolveRelations(TLDocumentProcess* process) {
  // Only dependent items carry links to resolve; when this read attached
  // none and the flow holds nothing else, the walk would find nothing.
  if (m_processWasEmpty && m_dependentsAdded == 0) return;
  ForEachServiceItem(process, [&](TLServiceItemImpl* item) {
    for (int i = 0; i < item->GetDependentItemCount(); ++i) {
      TLDependentItem* dependent = item->GetNextDependentItems(i);
      if (!dependent || dependent->GetKind() != TLDependentItem::eAssign) continue;
      for (TLDuplicateAssignment& duplicate : dependent->Duplicates()) {
        // Source and destination are resolved independently, so one end can be bound to its
        // service while the other keeps its full path.
        for (TLPathReference* reference :
             {duplicate.GetSourceReference(), duplicate.GetDestinationReference()}) {
          std::string path;
          // PATH is a separate string, new for each reference, because BindRelationPath overwrites
          // the base path of the reference while it still works from the old text.
          if (reference && reference->GetPath(path)) BindRelationPath(path, *reference);
        }
      }
    }
    return false;
  });
}

}  // namespace TLCore
