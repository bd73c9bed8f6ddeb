/*
 * Builds a menu as a tree: an item that is a popup owns a list, and the list owns heap copies of
 * its items, which may be popups in turn. Adding an item copies its whole subtree, and the
 * optional out pointer gives access to the stored copy. Removing or overwriting a node deletes
 * what lies below it, along with the objects such pointers refer to. The popup flag and the list
 * pointer change together, since most methods test the flag and then use the pointer.
 */
#include "rvcommon/CRVMenuItem.h"

using qvstd::CQVString;

CRVMenuItem::CRVMenuItem() = default;

CRVMenuItem::CRVMenuItem(int id, const CQVString& caption, bool enabled, bool separator, bool popup,
                         EMenuCheckState check)
    : m_nID(id), m_strCaption(caption), m_bEnable(enabled), m_eCheckState(check), m_bSeperator(separator) {
  // SetPopupMenu deletes the old list first, so m_pSubMenu must already be null from its
  // declaration.
  SetPopupMenu(popup);
}

CRVMenuItem::CRVMenuItem(const CRVMenuItem& other) { *this = other; }

CRVMenuItem& CRVMenuItem::operator=(const CRVMenuItem& other) {
  if (this == &other) return *this;
  m_nID = other.m_nID;
  m_strCaption = other.m_strCaption;
  m_bEnable = other.m_bEnable;
  m_bSeperator = other.m_bSeperator;
  m_eCheckState = other.m_eCheckState;
  if (!other.m_bPopup) {
    SetPopupMenu(false);
    return *this;
  }
  // Copy the source's items first: OTHER may sit inside this item's tree.
  std::vector<CRVMenuItem> copies;
  for (unsigned int i = 0; i < other.GetCount(); ++i) copies.push_back(*other.GetAt(i));
  // From here on OTHER may be deleted along with this item's old children, so only COPIES is read.
  if (m_pSubMenu) {
    m_pSubMenu->RemoveAll();
  } else {
    m_pSubMenu = new CRVMenuItemList();
  }
  m_bPopup = true;
  for (const CRVMenuItem& item : copies) m_pSubMenu->Append(item);
  return *this;
}

CRVMenuItem::~CRVMenuItem() { delete m_pSubMenu; }

// Switching on an item that is already a popup also replaces its list, so its items are lost.
void CRVMenuItem::SetPopupMenu(bool on) {
  delete m_pSubMenu;
  m_pSubMenu = on ? new CRVMenuItemList() : nullptr;
  m_bPopup = on;
}

bool CRVMenuItem::Append(const CRVMenuItem& item, CRVMenuItem** stored) {
  return m_bPopup && m_pSubMenu->Append(item, stored);
}

bool CRVMenuItem::InsertAt(unsigned int index, const CRVMenuItem& item, CRVMenuItem** stored) {
  return m_bPopup && m_pSubMenu->InsertAt(index, item, stored);
}

bool CRVMenuItem::Remove(int id) {
  const unsigned int at = Find(id);
  // Find gives kNone for an item that is not a popup, so m_pSubMenu is not touched in that case.
  return at != kNone && m_pSubMenu->RemoveAt(at);
}

bool CRVMenuItem::RemoveAt(unsigned int index) { return m_bPopup && m_pSubMenu->RemoveAt(index); }

void CRVMenuItem::RemoveAll() {
  if (m_bPopup) m_pSubMenu->RemoveAll();
}

// An item that is not a popup gives kNone rather than 0, so rule that out before looping up to the
// count.
unsigned int CRVMenuItem::GetCount() const { return m_bPopup ? m_pSubMenu->GetItemCount() : kNone; }

CRVMenuItem* CRVMenuItem::GetAt(unsigned int index) const { return m_bPopup ? m_pSubMenu->GetItem(index) : nullptr; }

bool CRVMenuItem::GetAt(unsigned int index, CRVMenuItem& out) const {
  return m_bPopup && m_pSubMenu->GetItem(index, out);
}

// Searches the direct children only, not their submenus, and leaves FOUND untouched when there is
// no match.
unsigned int CRVMenuItem::Find(int id, CRVMenuItem** found) const {
  if (!m_bPopup) return kNone;
  for (unsigned int i = 0; i < m_pSubMenu->GetItemCount(); ++i) {
    CRVMenuItem* item = m_pSubMenu->GetItem(i);
    if (item->GetID() == id) {
      if (found) *found = item;
      return i;
    }
  }
  return kNone;
}

CRVMenuItemList::CRVMenuItemList() = default;
CRVMenuItemList::~CRVMenuItemList() { RemoveAll(); }

CRVMenuItem* CRVMenuItemList::GetItem(unsigned int index) const {
  return index < m_items.size() ? m_items[index] : nullptr;
}

bool CRVMenuItemList::GetItem(unsigned int index, CRVMenuItem& out) const {
  if (index >= m_items.size()) return false;
  out = *m_items[index];
  return true;
}

bool CRVMenuItemList::Append(const CRVMenuItem& item, CRVMenuItem** stored) {
  return InsertAt(GetItemCount(), item, stored);
}

bool CRVMenuItemList::InsertAt(unsigned int index, const CRVMenuItem& item, CRVMenuItem** stored) {
  if (index > m_items.size()) return false;
  auto* copy = new CRVMenuItem(item);
  m_items.insert(m_items.begin() + index, copy);
  if (stored) *stored = copy;
  return true;
}

bool CRVMenuItemList::RemoveAt(unsigned int index) {
  if (index >= m_items.size()) return false;
  delete m_items[index];
  m_items.erase(m_items.begin() + index);
  return true;
}

void CRVMenuItemList::RemoveAll() {
  for (CRVMenuItem* item : m_items) delete item;
  m_items.clear();
}
