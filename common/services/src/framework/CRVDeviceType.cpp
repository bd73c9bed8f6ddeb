/*
 * Provides a device type record and a list that keeps copies of such records in order. Positions
 * are checked before use, so a bad one gives false and leaves both the list and the caller's
 * output as they were.
 */
#include "rvcommon/CRVDeviceType.h"

using qvstd::CQVString;

CRVDeviceType::CRVDeviceType() = default;
CRVDeviceType::CRVDeviceType(const CQVString& id, const CQVString& name, bool support_korrin)
    : m_strID(id), m_strName(name), m_bSupportKorrin(support_korrin) {}
CRVDeviceType::~CRVDeviceType() = default;
CRVDeviceType::CRVDeviceType(const CRVDeviceType&) = default;
CRVDeviceType& CRVDeviceType::operator=(const CRVDeviceType&) = default;

CRVDeviceTypeList::CRVDeviceTypeList() = default;
CRVDeviceTypeList::~CRVDeviceTypeList() = default;
CRVDeviceTypeList::CRVDeviceTypeList(const CRVDeviceTypeList&) = default;
CRVDeviceTypeList& CRVDeviceTypeList::operator=(const CRVDeviceTypeList&) = default;

bool CRVDeviceTypeList::GetItem(unsigned int index, CRVDeviceType& out) const {
  if (index >= m_items.size()) return false;
  out = m_items[index];
  return true;
}

bool CRVDeviceTypeList::IsDeviceTypeExist(const CQVString& id) const {
  for (const CRVDeviceType& type : m_items)
    if (type.GetDeviceTypeID() == id) return true;
  return false;
}

bool CRVDeviceTypeList::Append(const CRVDeviceType& type) {
  m_items.push_back(type);
  return true;
}

bool CRVDeviceTypeList::InsertAt(unsigned int index, const CRVDeviceType& type) {
  // INDEX may equal the size, which adds at the end, while GetItem and RemoveAt refuse that value:
  // with 3 items, 3 is accepted here and 4 is not.
  if (index > m_items.size()) return false;
  m_items.insert(m_items.begin() + index, type);
  return true;
}

bool CRVDeviceTypeList::RemoveAt(unsigned int index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}
