/*
 * A list of reference-counted search methods that holds one reference for each stored pointer.
 * Copying adds references, removal releases them, and GetItem adds one that its caller must
 * release.
 */
#include "rvcommon/CRVSearchMethodList.h"

CRVSearchMethodList::CRVSearchMethodList(const CRVSearchMethodList& other) : m_items(other.m_items) {
  for (IRVSearchMethod* method : m_items) method->AddRef();
}

CRVSearchMethodList& CRVSearchMethodList::operator=(const CRVSearchMethodList& other) {
  if (this == &other) return *this;
  // References are taken before the old ones go, so an item in both lists
  // never reaches a count of zero on the way.
  for (IRVSearchMethod* method : other.m_items) method->AddRef();
  RemoveAll();
  m_items = other.m_items;
  return *this;
}

CRVSearchMethodList::~CRVSearchMethodList() { RemoveAll(); }

IRVSearchMethod* CRVSearchMethodList::GetItem(unsigned int index) const {
  if (index >= m_items.size()) return nullptr;
  m_items[index]->AddRef();
  return m_items[index];
}

bool CRVSearchMethodList::Append(IRVSearchMethod* method) { return InsertAt(GetItemCount(), method); }

bool CRVSearchMethodList::InsertAt(unsigned int index, IRVSearchMethod* method) {
  // An index equal to the size appends. Refusing null lets the other methods call through each
  // item unchecked.
  if (!method || index > m_items.size()) return false;
  method->AddRef();
  m_items.insert(m_items.begin() + index, method);
  return true;
}

bool CRVSearchMethodList::RemoveAt(unsigned int index) {
  if (index >= m_items.size()) return false;
  IRVSearchMethod* method = m_items[index];
  m_items.erase(m_items.begin() + index);
  method->Release();
  return true;
}

void CRVSearchMethodList::RemoveAll() {
  // The member list is emptied before the first Release, so code run by a Release that reaches
  // back into this list finds no item about to go away.
  std::vector<IRVSearchMethod*> items;
  items.swap(m_items);
  for (IRVSearchMethod* method : items) method->Release();
}
