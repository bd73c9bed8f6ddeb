// CRVQVStringList: an ordered list of texts held by value, the form in which
// the framework passes device-type IDs, captions and other text lists.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <vector>

class RVCOMMON_EXPORT CRVQVStringList {
 public:
  CRVQVStringList();
  virtual ~CRVQVStringList();
  CRVQVStringList(const CRVQVStringList&);
  CRVQVStringList& operator=(const CRVQVStringList&);

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_items.size()); }
  // False (TEXT untouched) past the end.
  bool GetItem(unsigned int index, qvstd::CQVString& text) const;
  bool Append(const qvstd::CQVString& text);
  // False when INDEX is above the count; the count itself appends.
  bool InsertAt(unsigned int index, const qvstd::CQVString& text);
  bool RemoveAt(unsigned int index);
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<qvstd::CQVString> m_items;
};
