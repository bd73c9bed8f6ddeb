// The jt:Assign elements: links from operator inputs to service attributes,
// links kept with a service step, and the notification mails the writer
// makes for fax and file-transfer steps.
#include "TLAttribute.h"
#include "TLCoreLibrary.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentWriter.h"
#include "TLElementWriter.h"
#include "TLServiceItemImpl.h"
#include "TLSetupNodeImpl.h"

#include <TLCore/TLServiceItemMeta.h>

#include <fd/log.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace TLCore {
namespace {

constexpr TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

// The pair of a relation's source that decides which jt:Assign it joins.
std::pair<std::string, std::string> AssignPair(TLRelationalElement* source) {
  std::pair<std::string, std::string> pair;
  for (const auto& [name, value] : source->NextAttributeInfoItems()) {
    if (name == "jt:associationName") pair.first = value;
    if (name == "jt:associatedBy") pair.second = value;
  }
  return pair;
}

bool IsWrittenAttribute(TLRelationalElement* element) {
  return dynamic_cast<TLAttribute*>(element) != nullptr && element->HasName();
}

}  // namespace

// The settings of the flow by ID and by name, gathered once for a writing
// of the links.  The relation manager and the document process find an
// element by walking every setting of every step, which for a document with
// many links and many steps costs links x settings per lookup.  The answers
// are the same: IDs are unique, and a name goes to the first setting that
// carries it, depth first, as the document process finds it.
class TLDirectionsDocumentWriter::FlowElements {
 public:
  FlowElements(TLDocumentProcessImpl& process, TLSetupNodeImpl& setup) {
    for (int i = 0; i < process.GetNextServiceItemCount(); ++i) Add(process.GetNextServiceItem(i));
    // The operator inputs, the sources of most links.
    for (int g = 0; g < setup.GetEditGroupCount(); ++g) {
      auto* group = static_cast<TLEditGroupImpl*>(setup.GetEditGroup(g));
      for (int u = 0; group && u < group->GetEditItemDetailInfoCount(); ++u) {
        if (TLInputItem* input = group->GetInputItem(u)) m_byId.push_back({input->GetID(), input});
      }
    }
    // Sorted once, each list in one block; a stable sort keeps the first of
    // equal keys in front, the one a walk in the same order finds.
    std::stable_sort(m_byId.begin(), m_byId.end(),
                     [](const ById& a, const ById& b) { return a.id < b.id; });
    std::stable_sort(m_byName.begin(), m_byName.end(),
                     [](const ByName& a, const ByName& b) { return a.name < b.name; });
  }

  TLRelationalElement* Find(int id) {
    auto it = std::lower_bound(m_byId.begin(), m_byId.end(), id,
                               [](const ById& entry, int key) { return entry.id < key; });
    // Paths the model does not hold (run-time metadata) live elsewhere.
    return it != m_byId.end() && it->id == id ? it->element
                                              : TLRelationManager::Instance().FindElement(id);
  }

  TLRelationalElement* FindByName(std::string_view name) {
    auto it = std::lower_bound(m_byName.begin(), m_byName.end(), name,
                               [](const ByName& entry, std::string_view key) { return entry.name < key; });
    return it != m_byName.end() && it->name == name ? it->element : nullptr;
  }

 private:
  struct ById {
    int id;
    TLRelationalElement* element;
  };
  // The name is the element's own text: no name changes while links are
  // written.
  struct ByName {
    std::string_view name;
    TLRelationalElement* element;
  };

  // ITEM and, depth first, its followers; with a stack of its own, as a
  // flow can be a chain of tens of thousands of steps.
  void Add(TLServiceItem* item) {
    std::vector<TLServiceItem*> pending{item};
    while (!pending.empty()) {
      auto* impl = static_cast<TLServiceItemImpl*>(pending.back());
      pending.pop_back();
      if (!impl) continue;
      for (const auto& [meta, attribute] : impl->AttributeObjects()) {
        m_byId.push_back({attribute->GetID(), attribute});
        m_byName.push_back({attribute->GetName(), attribute});
      }
      const std::vector<TLServiceItem*>& next = impl->NextItems();
      pending.insert(pending.end(), next.rbegin(), next.rend());
    }
  }

  std::vector<ById> m_byId;
  std::vector<ByName> m_byName;
};

void TLDirectionsDocumentWriter::WriteAssignGroups(std::string& out) {
  FlowElements flow(*m_process, m_document->Setup());
  TLRelationManager& relations = TLRelationManager::Instance();
  // A relation counts when both ends still exist and its source has the
  // name (XPath) that the first pass gave it.
  std::vector<ResolvedLink> links;
  links.reserve(static_cast<std::size_t>(relations.GetRelationCount()));
  for (int i = 0; i < relations.GetRelationCount(); ++i) {
    int sourceID = 0, destinationID = 0;
    ResolvedLink link{nullptr, nullptr, false};
    if (relations.GetRelationIDs(i, sourceID, destinationID)) {
      link.source = sourceID != 0 ? flow.Find(sourceID) : nullptr;
      link.destination = destinationID != 0 ? flow.Find(destinationID) : nullptr;
      link.counts = link.source && link.destination && link.source->HasName();
    }
    links.push_back(link);
  }
  std::size_t n = links.size();
  std::size_t start = 0;
  do {
    std::size_t stop = start;
    bool first = true;
    std::pair<std::string, std::string> groupPair;
    for (; stop < n; ++stop) {
      if (!links[stop].counts) continue;
      auto pair = AssignPair(links[stop].source);
      if (first) {
        groupPair = pair;
        first = false;
      } else if (pair != groupPair) {
        break;
      }
    }
    WriteAssign(out, links, start, stop, flow);
    start = stop;
  } while (start < n);
}

// The relations as a debugging trace, when the trace is kept.
void TLDirectionsDocumentWriter::TraceRelations() {
  if (!fd::log::enabled("TLCore.log", fd::log::kTrace)) return;
  FlowElements flow(*m_process, m_document->Setup());
  TLRelationManager& relations = TLRelationManager::Instance();
  TLCoreDebug::Trace("######### Unwrittend ###########\n");
  for (int i = 0; i < relations.GetRelationCount(); ++i) {
    int sourceID = 0, destinationID = 0;
    relations.GetRelationIDs(i, sourceID, destinationID);
    TLRelationalElement* source = sourceID != 0 ? flow.Find(sourceID) : nullptr;
    TLRelationalElement* destination = destinationID != 0 ? flow.Find(destinationID) : nullptr;
    if (!source || !destination) break;
    TLCoreDebug::Trace("src = %s\n", source->GetName());
    TLCoreDebug::Trace("dst = %s\n", destination->GetName());
  }
  TLCoreDebug::Trace("######### Unwrittend ###########\n");
}

bool TLDirectionsDocumentWriter::WriteAssign(std::string& out, const std::vector<ResolvedLink>& links,
                                             std::size_t first, std::size_t last,
                                             FlowElements& flow) {
  TLElementWriter assign(out, "jt:Assign", false, false);
  bool wrote = false, opened = false;
  for (std::size_t i = first; i < last; ++i) {
    if (!links[i].counts) continue;
    TLRelationalElement* source = links[i].source;
    TLRelationalElement* destination = links[i].destination;
    std::string sourcePath = source->GetName();
    std::string destinationPath = destination->GetName();
    std::string type = source->GetXMLAttribute("xsi:type");
    // A service attribute is named with the path it was written at in this
    // write; a kept link path only knows where it was read, which is stale
    // once the flow was rearranged (a link outside the service element is
    // never moved with it).
    TLPathReference link;
    if (m_process->GetLinkPath(source->GetID(), link) && !IsWrittenAttribute(source))
      link.GetPath(sourcePath);
    bool destinationLinked = false;
    link = TLPathReference();
    if (m_process->GetLinkPath(destination->GetID(), link)) {
      destinationLinked = true;
      if (!IsWrittenAttribute(destination)) link.GetPath(destinationPath);
    }
    if (!opened) {
      for (int a = 0; a < source->GetNextAttributeInfoItemCount(); ++a) {
        auto [name, value] = source->GetNextAttributeInfoItem(a);
        assign.AddAttribute(name.c_str(), value);
      }
      assign.CloseStartTag(true);
      opened = true;
    }
    TLUnregisteredAttributes* unregistered = m_document->GetUnregisteredAttributes();
    if (!destinationLinked &&
        !(unregistered && unregistered->FindElementByName(destinationPath.c_str()))) {
      // A bound input fills a value that is set, or adds to an empty one.
      type = "jt:Append";
      auto* attribute = dynamic_cast<TLAttribute*>(flow.FindByName(destinationPath));
      if (attribute && attribute->GetCount() > 0) {
        const TLVariant& value = attribute->ValueAt(0);
        const char* text = value.IsUndefined() ? nullptr
                           : value.GetType() == eVtOID ? value.GetName()
                                                       : static_cast<const char*>(value);
        if (text && *text) type = "jt:Replace";
      }
    }
    // The texts are this link's own: they move into the writing.
    if (WriteDuplicate(out, std::move(sourcePath), std::move(destinationPath), std::move(type)))
      wrote = true;
  }
  return wrote;
}

void TLDirectionsDocumentWriter::WriteDependentAssign(std::string& out, TLDependentItem& dependent) {
  TLElementWriter assign(out, "jt:Assign", false, false);
  for (const auto& [name, value] : dependent.Attributes()) assign.AddAttribute(name.c_str(), value);
  assign.CloseStartTag(true);
  for (const TLDuplicateAssignment& duplicate : dependent.Duplicates()) {
    std::string source, destination, type, ignored;
    duplicate.GetSource(source, type);
    duplicate.GetDestination(destination, ignored);
    WriteDuplicate(out, std::move(source), std::move(destination), std::move(type));
  }
}

int TLDirectionsDocumentWriter::PrepareNotification(TLServiceItemImpl* item) {
  if (m_notificationsPrepared) return 0;
  if (item->GetAttributeCount(O(72009)) == 0) return 0;
  TLServiceItem* created = nullptr;
  if (TLServiceItemMeta::CreateInstance(TLServiceItemMeta::eMailNotification, created) != eSuccess ||
      !created)
    return 0;
  auto* notification = static_cast<TLServiceItemImpl*>(created);
  auto giveUp = [&created]() {
    TLServiceItemMeta::DeleteInstance(created);
    ForgetAttributeIndex();
    return 0;
  };
  if (notification->SetAttributeValue(O(75300), TLVariant("false"), 0) != eSuccess) return giveUp();
  for (int i = 0; i < item->GetAttributeCount(O(72009)); ++i) {
    TLVariant address;
    if (item->GetAttributeValue(address, O(72009), i) != eSuccess) break;
    if (notification->SetAttributeValue(O(70150), address, i) != eSuccess) return giveUp();
  }
  const std::pair<int, int> texts[] = {{72010, 70050}, {72011, 70051}};
  for (const auto& [from, to] : texts) {
    TLVariant value;
    if (item->GetAttributeCount(O(from)) == 0 ||
        item->GetAttributeValue(value, O(from), 0) != eSuccess ||
        notification->SetAttributeValue(O(to), value, 0) != eSuccess)
      return giveUp();
    TLAttribute* attribute =
        notification->FindAttributeObject(notification->GetMeta()->GetAttribute(O(to)));
    if (!attribute) return giveUp();
    attribute->AddXMLAttribute("jt:lang", LanguageText(), TLAttribute::eAddOrReplace);
    attribute->AddXMLAttribute("jt:encoding", EncodingText(), TLAttribute::eAddOrReplace);
  }
  TLAttribute* enabled =
      notification->FindAttributeObject(notification->GetMeta()->GetAttribute(O(75300)));
  if (!enabled) return giveUp();
  m_notificationItems.push_back(notification);
  return enabled->GetID();
}

void TLDirectionsDocumentWriter::AddNotificationAssign(TLServiceItemImpl* item) {
  std::string source, target;
  if (!m_registry.Get(item, source, target) || source.empty() || target.empty()) return;
  TLDuplicateAssignment duplicate;
  duplicate.SetType("jt:Replace");
  duplicate.SetSourcePath(source.c_str());
  duplicate.SetDestinationPath(target.c_str());
  for (int i = 0; i < item->GetDependentItemCount(); ++i) {
    TLDependentItem* existing = item->GetNextDependentItems(i);
    if (existing && existing->GetKind() == TLDependentItem::eAssign &&
        existing->Duplicates().size() == 1 && existing->Duplicates()[0] == duplicate)
      return;
  }
  TLDependentItem dependent;
  dependent.SetKind(TLDependentItem::eAssign);
  dependent.Duplicates().push_back(duplicate);
  item->AddDependentItem(dependent);
}

void TLDirectionsDocumentWriter::WriteNotifications(std::string& out) {
  for (TLServiceItemImpl* notification : m_notificationItems) WriteNotification(out, notification);
}

void TLDirectionsDocumentWriter::WriteNotification(std::string& out,
                                                   TLServiceItemImpl* notification) {
  TLElementWriter message(out, "jt:Message", true, true, m_positions[eMessage]);
  notification->SetPathReferenceBase(TLElementWriter::GetXPath(3).c_str());
  WriteParameter(out, notification, "jt:Enabled", 75300);
  TLAttribute* enabled =
      notification->FindAttributeObject(notification->GetMeta()->GetAttribute(O(75300)));
  if (enabled) m_registry.SetTarget(enabled->GetID(), (std::string(enabled->GetName()) + "/node()").c_str());
  WriteParameters(out, notification, {{"jt:Subject", 70050}, {"jt:Comment", 70051}});
  for (int i = 0; i < notification->GetAttributeCount(O(70150)); ++i) {
    TLVariant address;
    if (notification->GetAttributeValue(address, O(70150), i) != eSuccess) break;
    TLServiceItem* created = nullptr;
    if (TLServiceItemMeta::CreateInstance(TLServiceItemMeta::eMailNotification, created) !=
            eSuccess ||
        !created)
      break;
    auto* one = static_cast<TLServiceItemImpl*>(created);
    bool set = one->SetAttributeValue(O(70150), address, 0) == eSuccess;
    if (set) {
      TLElementWriter smtp(out, "jt:Smtp", true, true);
      WriteParameters(out, one,
                      {{"jt:Name", 76001}, {"jt:KeyNumber", 70600}, {"jt:Address", 70150},
                       {"jt:Result", 70300}});
      WriteGroup(out, one, "jt:Recipient", {{"jt:Surname", 74000}, {"jt:GivenName", 74001}}, true);
    }
    TLServiceItemMeta::DeleteInstance(created);
    ForgetAttributeIndex();
    if (!set) break;
  }
  message.End();
  ++m_positions[eMessage];
}

}  // namespace TLCore
