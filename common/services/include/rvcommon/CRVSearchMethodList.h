// CRVSearchMethodList: an ordered list of search methods that holds one
// reference to each.  An item entering the list (Append, InsertAt, a copy
// of the list) is given a reference, one leaving it (RemoveAt, RemoveAll,
// the destructor) gives it back.  GetItem and operator[] hand out an item
// with a reference of the caller's, who releases it.  Null is never stored.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/IRVSearchMethod.h>

#include <vector>

class RVCOMMON_EXPORT CRVSearchMethodList {
 public:
  CRVSearchMethodList() = default;
  // The copy takes its own references.
  CRVSearchMethodList(const CRVSearchMethodList& other);
  CRVSearchMethodList& operator=(const CRVSearchMethodList& other);
  virtual ~CRVSearchMethodList();

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_items.size()); }
  // The item with a reference for the caller; null (no reference) when
  // INDEX is not below the count.
  IRVSearchMethod* GetItem(unsigned int index) const;
  IRVSearchMethod* operator[](unsigned int index) const { return GetItem(index); }
  // False for null.
  bool Append(IRVSearchMethod* method);
  // False for null or an index above the count (the count appends).
  bool InsertAt(unsigned int index, IRVSearchMethod* method);
  // False when INDEX is not below the count.
  bool RemoveAt(unsigned int index);
  void RemoveAll();

 private:
  std::vector<IRVSearchMethod*> m_items;
};
