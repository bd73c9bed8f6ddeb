/*
 * Mirrors the display property map of one service target as a tree of property items.
 * BuildPropertyTree fetches the map, fills in the device item itself and hands each member of the
 * root structure to CreatePropertyItem, which calls itself for nested lists and structures. The
 * service target must be set before the build. The build also caches the target ID, which
 * GetAddress later uses to ask the controller's target manager; the device type comes from that
 * manager too, not from the map.
 */
#include "views/CRVServiceTargetItem.h"

#include "views/CRVServiceItem.h"
#include "views/FrameStrings.h"

#include <shell/CRVController.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/IRVServiceTarget.h>

#include <memory>

namespace {

// String numbers of the target-state texts.
constexpr unsigned kStrNew = 61502;
constexpr unsigned kStrSaved = 61503;
constexpr unsigned kStrImported = 61504;
constexpr unsigned kStrModifying = 61505;

}  // namespace

CRVServiceTargetItem::CRVServiceTargetItem() : CRVPropertyItem(kTypeServiceTarget) { SetAttrName("Root"); }

qvstd::CQVString CRVServiceTargetItem::GetLabel() { return "Service Target Item"; }

qvstd::CQVString CRVServiceTargetItem::GetStatusText() {
  switch (GetTargetState()) {
    case kStateNew:
      return tleframe::FrameString(kStrNew);
    case kStateSaved:
      return tleframe::FrameString(kStrSaved);
    case kStateImported:
      return tleframe::FrameString(kStrImported);
    case kStateModifying:
      return tleframe::FrameString(kStrModifying);
    default:
      return qvstd::CQVString();
  }
}

// Works through the parent link, so it gives null until the item has been put below a
// CRVServiceItem.
IRVService* CRVServiceTargetItem::GetService() {
  auto* service = dynamic_cast<CRVServiceItem*>(GetParent());
  return service ? service->GetService() : nullptr;
}

bool CRVServiceTargetItem::BuildPropertyTree() {
  if (!m_serviceTarget) return false;
  CRVDisplayPropertyMap* raw = nullptr;
  if (m_serviceTarget->GetDisplayPropertyMap(raw) != NRVResult::kSuccess || !raw) {
    // The call may have set the pointer even though it reported failure, so it is released here;
    // deleting null does nothing.
    delete raw;
    return false;
  }
  std::unique_ptr<CRVDisplayPropertyMap> map(raw);
  CRVDisplayPropertyMapStruct* root = map->getDisplayPropertyMapStruct();
  if (!root) return false;

  // Nothing of the old tree is touched until the map and its root structure are known to exist, so
  // a failed build leaves the previous children and names in place.
  DeleteAllChildren();
  SetName(root->getDisplayName());
  SetAttrName(root->getAttrName());
  UpdateTargetID();
  UpdateDeviceType();
  SetFromDisplayPropertyMap(map.get());
  for (unsigned i = 0; i < root->count(); ++i) CreatePropertyItem(this, (*root)[i]);
  return true;
}

// Gives the name to show for a node. An unnamed structure inside a list borrows the value of its
// first non-empty string member: members with the values "", "abc" and "def" give "abc". A node of
// another kind, or one that has a name, keeps its own display name, even if that is empty.
qvstd::CQVString CRVServiceTargetItem::ItemName(CRVDisplayPropertyMap* node) {
  if (!node) return {};
  qvstd::CQVString name = node->getDisplayName();
  CRVDisplayPropertyMapStruct* members = node->getDisplayPropertyMapStruct();
  CRVDisplayPropertyMap* parent = node->getParentDisplayPropertyMap();
  if (!name.empty() || !members || !parent || parent->getType() != CRVDisplayPropertyMap::List) return name;
  for (unsigned i = 0; i < members->count(); ++i) {
    CRVDisplayPropertyMapString* member = (*members)[i] ? (*members)[i]->getDisplayPropertyMapString() : nullptr;
    if (member && !member->getValue().empty()) return member->getValue();
  }
  // The qualified call takes the base class's getDisplayName, not an override of the node's class.
  return node->CRVDisplayPropertyMap::getDisplayName();
}

// Creates the item for a node, appends it to the parent and then descends into the node's elements
// or members. Returns null, with nothing added, if either argument is null; a null entry in a list
// or structure is therefore skipped.
CRVItem* CRVServiceTargetItem::CreatePropertyItem(CRVItem* parent, CRVDisplayPropertyMap* node) {
  if (!parent || !node) return nullptr;
  CRVPropertyItem* item = nullptr;
  // At most one of these two gets set below, and the recursion at the end relies on that. A node
  // whose type says list or structure but whose accessor gives null becomes a simple item without
  // children.
  CRVDisplayPropertyMapList* list = nullptr;
  CRVDisplayPropertyMapStruct* members = nullptr;
  qvstd::CQVString value;
  std::int32_t data_type = node->getDataType();
  if (node->getType() == CRVDisplayPropertyMap::List && (list = node->getDisplayPropertyMapList())) {
    item = new CRVListPropertyItem();
    value = list->getValue();
  } else if (node->getType() == CRVDisplayPropertyMap::Structure &&
             (members = node->getDisplayPropertyMapStruct())) {
    item = new CRVStructPropertyItem();
    value = members->getValue();
  } else {
    item = new CRVSimplePropertyItem();
    if (CRVDisplayPropertyMapString* text = node->getDisplayPropertyMapString()) {
      value = text->getValue();
      // A string node's own data type replaces the one read from the general node above.
      data_type = text->getDataType();
    }
  }
  item->SetFromDisplayPropertyMap(node);
  // These setters run after the general copy from the node, so the values given here are the ones
  // that stay.
  item->SetName(ItemName(node));
  item->SetState(node->getState());
  item->SetDataType(data_type);
  item->SetValueText(value);
  item->SetParent(parent);
  parent->AddChild(item);
  if (list) {
    for (unsigned i = 0; i < list->count(); ++i) CreatePropertyItem(item, (*list)[i]);
  } else if (members) {
    for (unsigned i = 0; i < members->count(); ++i) CreatePropertyItem(item, (*members)[i]);
  }
  return item;
}

std::int32_t CRVServiceTargetItem::GetTargetState() {
  if (!m_serviceTarget) return kStateNew;
  // A pending edit outranks the source: a target loaded from a file shows as modifying while its
  // edit status is not 0, and as imported otherwise.
  if (m_serviceTarget->GetEditStatus() != 0) return kStateModifying;
  switch (m_serviceTarget->GetSourceType()) {
    case IRVServiceTarget::Active:
      return kStateSaved;
    case IRVServiceTarget::FileLoaded:
      return kStateImported;
    default:
      return kStateNew;
  }
}

void CRVServiceTargetItem::UpdateTargetID() {
  // With no target the last known ID is kept, unlike the device type, which is cleared.
  if (m_serviceTarget) m_targetID = m_serviceTarget->GetTargetID();
}

void CRVServiceTargetItem::UpdateDeviceType() {
  // Cleared first, so that a target the manager does not know ends up with an empty type rather
  // than a stale one.
  m_deviceType = "";
  if (!m_serviceTarget) return;
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  CRVCommonTarget target;
  if (targets && targets->GetTargetByID(m_serviceTarget->GetTargetID(), target) == NRVResult::kSuccess)
    m_deviceType = target.GetDeviceType();
}

qvstd::CQVString CRVServiceTargetItem::GetAddress() {
  CRVCommonTargetMgr* targets = CRVController::GetInstance()->GetTargetMgr();
  CRVCommonTarget target;
  if (targets && targets->GetTargetByID(m_targetID, target) == NRVResult::kSuccess) return target.GetAddress();
  return qvstd::CQVString();
}
