/*
 * Builds the device items below a service, finds one of them on request, and gathers the attribute
 * columns their property items call for. LoadTargetItems asks the service for its targets and
 * keeps one child for each non-null target whose property tree can be built. The find methods walk
 * these children and check each by dynamic_cast, so a child of another class is passed over.
 * CollectAttributeColumns reads what those builds produced, so it has nothing to add before the
 * devices are loaded.
 */
#include "views/CRVServiceItem.h"

#include "views/CRVServiceTargetItem.h"

#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>

#include <algorithm>
#include <string>
#include <unordered_set>

// Width and alignment take no part, so two columns that differ just in layout count as equal.
bool CRVAttributeColumn::operator==(const CRVAttributeColumn& other) const {
  return priority == other.priority && attrName == other.attrName && displayName == other.displayName;
}

CRVServiceItem::CRVServiceItem() : CRVItem(kTypeService) {}

qvstd::CQVString CRVServiceItem::GetLabel() { return GetName(); }

void CRVServiceItem::LoadTargetItems() {
  // Without a service the present children stay; with one they are dropped before the new list is
  // fetched.
  if (!m_service) return;
  DeleteAllChildren();
  CRVServiceTargetList targets;
  m_service->GetServiceTargetList(targets);
  for (unsigned i = 0; i < targets.GetItemCount(); ++i) {
    IRVServiceTarget* target = targets.GetItem(i);
    if (!target) continue;
    auto* item = new CRVServiceTargetItem();
    item->SetServiceTarget(target);
    AddChild(item);
    item->SetParent(this);
    // The item is attached first and taken out again if its target yields no usable display map,
    // so no empty device stays in the tree.
    if (!item->BuildPropertyTree()) RemoveChild(item);
  }
}

CRVServiceTargetItem* CRVServiceItem::FindTargetItemByID(const qvstd::CQVString& id) {
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(GetChild(static_cast<unsigned>(i)));
    // The target is checked as well, because the cached ID outlives a target that was set to null.
    if (device && device->GetServiceTarget() && device->GetTargetID() == id) return device;
  }
  return nullptr;
}

CRVServiceTargetItem* CRVServiceItem::FindTargetItemByServiceTarget(IRVServiceTarget* target) {
  if (!target) return nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(GetChild(static_cast<unsigned>(i)));
    if (device && device->GetServiceTarget() == target) return device;
  }
  return nullptr;
}

bool CRVServiceItem::FindTargetItemByAddress(const qvstd::CQVString& address) {
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(GetChild(static_cast<unsigned>(i)));
    // The address is not stored in the item: GetAddress looks it up by target ID on each call and
    // gives an empty string for an unknown ID.
    if (device && CRVCommonUtility::IsSameAddress(device->GetAddress().c_str(), address.c_str())) return true;
  }
  return false;
}

void CRVServiceItem::CollectAttributeColumns(std::vector<CRVAttributeColumn>& columns) {
  // Every device of a service shows mostly the same attributes: the columns
  // already listed are looked up by key, so the walk stays linear in the
  // number of attribute items.
  auto key = [](std::int32_t priority, const qvstd::CQVString& attr, const qvstd::CQVString& display) {
    std::string text = std::to_string(priority);
    // The separator keeps the fields apart: priority 1 with attribute "2x" and priority 12 with
    // attribute "x" would otherwise both start with "12x".
    text += '\x1f';
    text += attr.c_str();
    text += '\x1f';
    text += display.c_str();
    return text;
  };
  std::unordered_set<std::string> listed;
  for (const CRVAttributeColumn& column : columns)
    listed.insert(key(column.priority, column.attrName, column.displayName));

  for (int d = 0; d < GetChildCount(); ++d) {
    CRVItem* device = GetChild(static_cast<unsigned>(d));
    if (!device) continue;
    // Just the direct children of a device become columns; members nested in a list or structure
    // are not visited.
    for (int a = 0; a < device->GetChildCount(); ++a) {
      auto* attribute = dynamic_cast<CRVPropertyItem*>(device->GetChild(static_cast<unsigned>(a)));
      if (!attribute) continue;
      const qvstd::CQVString name = attribute->GetName();
      // insert both tests and registers the key. When several devices share a column, the first
      // one met decides its width and alignment, since neither is in the key.
      if (!listed.insert(key(attribute->GetPriority(), attribute->GetAttrName(), name)).second) continue;
      CRVAttributeColumn column;
      column.attrName = attribute->GetAttrName();
      column.displayName = name;
      column.width = attribute->GetDisplayWidth();
      column.alignment = attribute->GetAlignment();
      column.priority = attribute->GetPriority();
      columns.push_back(column);
    }
  }
  // Columns passed in by the caller are sorted together with the new ones, so a position noted
  // before the call may afterwards hold another column.
  std::sort(columns.begin(), columns.end());
}
