/*
 * Keeps copies of strings in order and checks each position first, so a bad index gives false and
 * leaves the list and the caller's text unchanged.
 */
#include "rvcommon/CRVQVStringList.h"

using qvstd::CQVString;

CRVQVStringList::CRVQVStringList() = default;
CRVQVStringList::~CRVQVStringList() = default;
CRVQVStringList::CRVQVStringList(const CRVQVStringList&) = default;
CRVQVStringList& CRVQVStringList::operator=(const CRVQVStringList&) = default;

bool CRVQVStringList::GetItem(unsigned int index, CQVString& text) const {
  if (index >= m_items.size()) return false;
  text = m_items[index];
  return true;
}

bool CRVQVStringList::Append(const CQVString& text) {
  m_items.push_back(text);
  return true;
}

bool CRVQVStringList::InsertAt(unsigned int index, const CQVString& text) {
  // INDEX may equal the size, which adds at the end; reading and removing need a smaller one.
  if (index > m_items.size()) return false;
  m_items.insert(m_items.begin() + index, text);
  return true;
}

bool CRVQVStringList::RemoveAt(unsigned int index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}
