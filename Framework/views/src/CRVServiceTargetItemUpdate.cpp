// The update notifications of a device item: a service reports that one
// attribute was added to a list, modified or must be refreshed, by its path;
// the device item brings just that part of its subtree in line with a fresh
// display map of its service target and records what it changed.
#include "views/CRVServiceTargetItem.h"

#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/IRVServiceTarget.h>

#include <memory>

namespace {

using MapPtr = std::unique_ptr<CRVDisplayPropertyMap>;

// A fresh display map of TARGET, owned by the caller; null when there is none.
MapPtr FreshMap(IRVServiceTarget* target) {
  if (!target) return nullptr;
  CRVDisplayPropertyMap* raw = nullptr;
  if (target->GetDisplayPropertyMap(raw) != NRVResult::kSuccess) {
    // A map handed out along with a failure code is still released. On success the pointer may be
    // null too, which is why the callers test the result.
    delete raw;
    return nullptr;
  }
  return MapPtr(raw);
}

// Name, edit state and value text of ITEM from NODE.
void CopyNode(CRVItem* item, CRVDisplayPropertyMap* node) {
  item->SetName(CRVServiceTargetItem::ItemName(node));
  item->SetState(node->getState());
  auto* property = dynamic_cast<CRVPropertyItem*>(item);
  // An item that is not a property item has no value text, so it takes over just the name and
  // state.
  if (!property) return;
  if (CRVDisplayPropertyMapList* list = node->getDisplayPropertyMapList()) {
    property->SetValueText(list->getValue());
  } else if (CRVDisplayPropertyMapStruct* members = node->getDisplayPropertyMapStruct()) {
    property->SetValueText(members->getValue());
  } else if (CRVDisplayPropertyMapString* text = node->getDisplayPropertyMapString()) {
    property->SetValueText(text->getValue());
  }
}

}  // namespace

// Each call replaces the previous record as a whole, so the record describes the latest change.
// The created item is null unless an element was added to a list.
void CRVServiceTargetItem::SetUpdateRecord(std::int32_t mode, CRVItem* updated, CRVItem* created) {
  m_updated = true;
  m_updateMode = mode;
  m_updatedItem = updated;
  m_newItem = created;
}

// Splits at each slash and keeps empty parts: "Root/A/B" gives three parts, "Root//B" gives
// "Root", "" and "B", and an empty path gives one empty part. There is thus at least one part
// afterwards, which ApplyUpdate relies on when it counts them.
void CRVServiceTargetItem::SplitPath(const qvstd::CQVString& path) {
  m_pathParts.clear();
  const char* text = path.c_str();
  qvstd::CQVString part;
  for (const char* p = text;; ++p) {
    if (*p == '/' || *p == '\0') {
      m_pathParts.push_back(part);
      part = "";
      if (*p == '\0') break;
    } else {
      part.append(*p);
    }
  }
}

// Works on the parts left by SplitPath. For an add, the last part names the new element and is
// split off: "Root/L/E" gives the path "Root/L" and the name "E". In other modes the whole path is
// joined again and the name stays empty.
void CRVServiceTargetItem::JoinPathParts(std::int32_t mode, qvstd::CQVString& path, qvstd::CQVString& name) {
  path = "";
  name = "";
  const size_t count = m_pathParts.size();
  const size_t joined = (mode == kUpdateAdd && count > 0) ? count - 1 : count;
  for (size_t i = 0; i < joined; ++i) {
    if (i > 0) path += "/";
    path += m_pathParts[i];
  }
  if (mode == kUpdateAdd && count > 0) name = m_pathParts[count - 1];
}

// Walks down from the device item by attribute name, one path part per level. Part 0 stands for
// the device and is not compared, so depth 0 returns this item. If siblings share an attribute
// name, the first one wins; a level with no match, or a depth beyond the parts, gives null.
CRVItem* CRVServiceTargetItem::FindItemByPath(int depth) {
  CRVItem* item = this;
  for (int level = 1; level <= depth; ++level) {
    if (static_cast<size_t>(level) >= m_pathParts.size()) return nullptr;
    CRVItem* match = nullptr;
    for (int i = 0; i < item->GetChildCount() && !match; ++i) {
      auto* child = dynamic_cast<CRVPropertyItem*>(item->GetChild(static_cast<unsigned>(i)));
      if (child && child->GetAttrName() == m_pathParts[static_cast<size_t>(level)]) match = child;
    }
    if (!match) return nullptr;
    item = match;
  }
  return item;
}

// Applies one notification and returns whether the tree was brought up to date. For "Root/L/E"
// there are three parts: an add looks for the list "L" at depth 1, while a modify or refresh looks
// for "E" itself at depth 2. If the item is not found, the device is rebuilt, provided the fresh
// map holds the node.
bool CRVServiceTargetItem::ApplyUpdate(const qvstd::CQVString& path, std::int32_t mode) {
  SplitPath(path);
  const int parts = static_cast<int>(m_pathParts.size());
  // This comes before the check of the mode, so a path with a single part rebuilds the device
  // whatever the mode is.
  if (parts == 1) {
    // The whole device: recorded before the rebuild, whatever its outcome.
    SetUpdateRecord(mode, this, nullptr);
    return BuildPropertyTree();
  }
  qvstd::CQVString node_path;
  qvstd::CQVString element;
  switch (mode) {
    case kUpdateAdd: {
      JoinPathParts(mode, node_path, element);
      // With two parts the depth is 0, which makes the device item itself the parent to add to.
      CRVItem* list = FindItemByPath(parts - 2);
      if (!list) return RebuildWhenMapHolds(node_path, mode);
      CRVItem* created = nullptr;
      if (!AddListElement(list, node_path, element, created)) return false;
      // Recorded after success, so a failed partial update leaves the earlier record standing.
      SetUpdateRecord(mode, list, created);
      return true;
    }
    case kUpdateModify:
    case kUpdateRefresh: {
      JoinPathParts(mode, node_path, element);
      CRVItem* item = FindItemByPath(parts - 1);
      if (!item) return RebuildWhenMapHolds(node_path, mode);
      const bool done = mode == kUpdateModify ? ModifyItem(item, node_path) : RefreshItem(item, node_path);
      if (!done) return false;
      SetUpdateRecord(mode, item, nullptr);
      return true;
    }
    default:
      return false;
  }
}

// The tree is out of step with the map: rather than leaving the change
// unseen, the whole device is rebuilt, as for a notification of the device.
bool CRVServiceTargetItem::RebuildWhenMapHolds(const qvstd::CQVString& node_path, std::int32_t mode) {
  {
    MapPtr map = FreshMap(m_serviceTarget);
    if (!map || !map->getNodeByPath(node_path)) return false;
  }
  SetUpdateRecord(mode, this, nullptr);
  return BuildPropertyTree();
}

// Adds the named element of a list and brings the list's own state and value text up to date. An
// element that the map does not hold is no failure: created stays null, the list is still updated
// and the result is true.
bool CRVServiceTargetItem::AddListElement(CRVItem* list, const qvstd::CQVString& list_path,
                                          const qvstd::CQVString& element, CRVItem*& created) {
  created = nullptr;
  MapPtr map = FreshMap(m_serviceTarget);
  if (!map || !list) return false;
  CRVDisplayPropertyMap* node = map->getNodeByPath(list_path);
  if (!node || node->getType() != CRVDisplayPropertyMap::List) return false;
  CRVDisplayPropertyMapList* elements = node->getDisplayPropertyMapList();
  if (!elements) return false;
  for (unsigned i = 0; i < elements->count(); ++i) {
    CRVDisplayPropertyMap* candidate = (*elements)[i];
    if (candidate && candidate->getAttrName() == element) {
      created = CreatePropertyItemAt(list, candidate);
      break;
    }
  }
  list->SetState(node->getState());
  if (auto* property = dynamic_cast<CRVPropertyItem*>(list)) property->SetValueText(elements->getValue());
  // The list's own state was set above; this carries the new states on to its ancestors.
  PropagateStates(list, node);
  return true;
}

// Updates the item and its existing children in place, without creating or removing any, so a
// change in the number of elements needs RefreshItem or an add.
bool CRVServiceTargetItem::ModifyItem(CRVItem* item, const qvstd::CQVString& path) {
  MapPtr map = FreshMap(m_serviceTarget);
  if (!map || !item) return false;
  CRVDisplayPropertyMap* node = map->getNodeByPath(path);
  if (!node) return false;
  UpdateItemFromNode(item, node);
  // The local map stays alive until this returns, as the climb still goes through the node's
  // parents.
  PropagateStates(item, node);
  return true;
}

bool CRVServiceTargetItem::RefreshItem(CRVItem* item, const qvstd::CQVString& path) {
  MapPtr map = FreshMap(m_serviceTarget);
  if (!map || !item) return false;
  CRVDisplayPropertyMap* node = map->getNodeByPath(path);
  if (!node) return false;
  // The children are replaced as a whole, but the item itself stays, so its place among its
  // siblings and the pointer kept in the update record remain good. The node is looked up first,
  // so a path missing from the map leaves the children alone.
  item->DeleteAllChildren();
  CopyNode(item, node);
  if (CRVDisplayPropertyMapList* list = node->getDisplayPropertyMapList()) {
    for (unsigned i = 0; i < list->count(); ++i) CreatePropertyItemAt(item, (*list)[i]);
  } else if (CRVDisplayPropertyMapStruct* members = node->getDisplayPropertyMapStruct()) {
    for (unsigned i = 0; i < members->count(); ++i) CreatePropertyItemAt(item, (*members)[i]);
  }
  PropagateStates(item, node);
  return true;
}

void CRVServiceTargetItem::UpdateItemFromNode(CRVItem* item, CRVDisplayPropertyMap* node) {
  if (!item || !node) return;
  CopyNode(item, node);
  CRVDisplayPropertyMapList* list = node->getDisplayPropertyMapList();
  CRVDisplayPropertyMapStruct* members = node->getDisplayPropertyMapStruct();
  if (list || members) {
    // Paired by position: surplus members are ignored, surplus children
    // keep what they show.
    const unsigned count = list ? list->count() : members->count();
    for (unsigned i = 0; i < count && static_cast<int>(i) < item->GetChildCount(); ++i)
      UpdateItemFromNode(item->GetChild(i), list ? (*list)[i] : (*members)[i]);
    return;
  }
  // Reached just for nodes that are neither list nor structure; the visibility of those two is
  // left as it was.
  if (auto* property = dynamic_cast<CRVPropertyItem*>(item)) property->SetVisible(node->getVisibility());
}

// Despite the name no position is taken: the new item is appended by CreatePropertyItem.
CRVItem* CRVServiceTargetItem::CreatePropertyItemAt(CRVItem* parent, CRVDisplayPropertyMap* node) {
  return CreatePropertyItem(parent, node);
}

// Climbs the tree and the map in step and copies each ancestor's state; the state of the starting
// item is the caller's task. From "Root/A/B" it sets "A" and then the device. A root node without
// a parent ends the loop there, before the service item above the device is touched.
void CRVServiceTargetItem::PropagateStates(CRVItem* item, CRVDisplayPropertyMap* node) {
  for (;;) {
    node = node ? node->getParentDisplayPropertyMap() : nullptr;
    item = item ? item->GetParent() : nullptr;
    if (!node || !item) return;
    item->SetState(node->getState());
  }
}
