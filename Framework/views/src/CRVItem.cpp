/*
 * Forms the tree of items behind the views, each owning its children and pointing back to a parent
 * it does not own. Child list and parent pointer are separate links: adding a child does not set
 * its parent, so callers have to call SetParent as well. Destroying an item destroys everything
 * below it.
 */
#include "views/CRVItem.h"

#include <algorithm>

CRVItem::CRVItem() = default;

CRVItem::CRVItem(std::int32_t type) : m_type(type) {}

CRVItem::~CRVItem() { DeleteAllChildren(); }

qvstd::CQVString CRVItem::GetLabel() { return "invalid"; }

RVTreeNodeHandle CRVItem::GetTreeItem() { return m_treeItem; }

void CRVItem::SetTreeItem(RVTreeNodeHandle handle) { m_treeItem = handle; }

bool CRVItem::DeleteAllChildren() {
  // Taken out first, so that a child's destructor never sees this list.
  std::vector<CRVItem*> children;
  children.swap(m_children);
  for (CRVItem* child : children) delete child;
  return true;
}

bool CRVItem::IsChild(CRVItem* item) {
  if (!item) return false;
  return std::find(m_children.begin(), m_children.end(), item) != m_children.end();
}

// Null is accepted and detaches the item. Only direct children are refused, so callers must keep
// deeper descendants out: GetRoot and GetLabelPath climb until they meet a null parent.
bool CRVItem::SetParent(CRVItem* item) {
  if (item == this || IsChild(item)) return false;
  m_parent = item;
  return true;
}

void CRVItem::SetName(const qvstd::CQVString& name) { m_name = name; }

// Deletes the item as well, so the caller's pointer is dead after a true result.
bool CRVItem::RemoveChild(CRVItem* item) {
  if (!item) return false;
  auto it = std::find(m_children.begin(), m_children.end(), item);
  if (it == m_children.end()) return false;
  m_children.erase(it);
  delete item;
  return true;
}

CRVItem* CRVItem::GetChild(unsigned int index) {
  return index < m_children.size() ? m_children[index] : nullptr;
}

bool CRVItem::InsertChild(unsigned int index, CRVItem* item) {
  if (!item || item == this) return false;
  // An index equal to the size is valid and appends.
  if (index > m_children.size()) return false;
  // An item listed twice would be deleted twice: refused at every index,
  // the end index included.
  if (IsChild(item)) return false;
  m_children.insert(m_children.begin() + index, item);
  return true;
}

bool CRVItem::AddChild(CRVItem* item) {
  if (!item || item == this || IsChild(item)) return false;
  m_children.push_back(item);
  return true;
}

std::int32_t CRVItem::GetType() { return m_type; }

CRVItem* CRVItem::GetRoot() {
  CRVItem* item = this;
  while (item->GetParent()) item = item->GetParent();
  return item;
}

CRVItem* CRVItem::GetParent() { return m_parent; }

qvstd::CQVString CRVItem::GetName() { return m_name; }

int CRVItem::GetChildCount() { return static_cast<int>(m_children.size()); }

// Runs from the item up to the root, with a backslash after every label: item A under root B gives
// "A\B\".
qvstd::CQVString CRVItem::GetLabelPath() {
  qvstd::CQVString path;
  for (CRVItem* item = this; item; item = item->GetParent()) {
    path += item->GetLabel();
    path += "\\";
  }
  return path;
}

CRVTopItem::CRVTopItem() : CRVItem(kTypeTop) {}

qvstd::CQVString CRVTopItem::GetLabel() { return "Ravelin"; }

CRVCategoryItem::CRVCategoryItem() : CRVItem(kTypeCategory) {}

qvstd::CQVString CRVCategoryItem::GetLabel() { return GetName(); }
