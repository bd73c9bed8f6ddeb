// CRVServiceTargetList: an ordered list of service targets that services,
// dialogs and the application pass around (selected devices, the devices of
// a command).  It owns nothing: the service targets belong to their services.
#pragma once

#include <rvcommon_export.h>

#include <vector>

class IRVServiceTarget;

class RVCOMMON_EXPORT CRVServiceTargetList {
 public:
  CRVServiceTargetList() = default;
  CRVServiceTargetList(const CRVServiceTargetList&) = default;  // copies the pointers
  CRVServiceTargetList& operator=(const CRVServiceTargetList&) = default;
  virtual ~CRVServiceTargetList();

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_items.size()); }
  // Null when INDEX is not below the count.
  IRVServiceTarget* GetItem(unsigned int index) const;
  IRVServiceTarget* operator[](unsigned int index) const { return GetItem(index); }
  // False for null.
  bool Append(IRVServiceTarget* target);
  // False for null or an index above the count (the count appends).
  bool InsertAt(unsigned int index, IRVServiceTarget* target);
  bool RemoveAt(unsigned int index);
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<IRVServiceTarget*> m_items;
};
