// mfcstd::CStringArray: a growable array of CString (rows and columns of the
// CSV interfaces).  Indexes are int; an index outside the array is the
// caller's error, as with the array it stands in for (checked here: GetAt
// and ElementAt throw std::out_of_range).
#pragma once

#include <mfcstd/CString.h>

#include <stdexcept>
#include <vector>

namespace mfcstd {

class CStringArray {
 public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_items.empty(); }
  // Grows with empty texts or cuts to SIZE.
  void SetSize(int size) { m_items.resize(size < 0 ? 0 : static_cast<size_t>(size)); }

  const CString& GetAt(int index) const { return m_items.at(checked(index)); }
  CString& ElementAt(int index) { return m_items.at(checked(index)); }
  void SetAt(int index, const CString& text) { m_items.at(checked(index)) = text; }
  // Grows the array as needed.
  void SetAtGrow(int index, const CString& text) {
    if (index >= GetSize()) SetSize(index + 1);
    SetAt(index, text);
  }
  const CString& operator[](int index) const { return GetAt(index); }
  CString& operator[](int index) { return ElementAt(index); }

  // The index of the new element.
  int Add(const CString& text) {
    m_items.push_back(text);
    return GetUpperBound();
  }
  // The index of the first appended element.
  int Append(const CStringArray& other) {
    int first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
  }
  void Copy(const CStringArray& other) { m_items = other.m_items; }
  // INDEX may equal the size (appends) or lie beyond it (grows with empty texts).
  void InsertAt(int index, const CString& text, int count = 1) {
    if (index < 0 || count < 0) throw std::out_of_range("CStringArray::InsertAt");
    if (index > GetSize()) SetSize(index);
    m_items.insert(m_items.begin() + index, static_cast<size_t>(count), text);
  }
  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count < 0 || index + count > GetSize()) throw std::out_of_range("CStringArray::RemoveAt");
    m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
  }
  void RemoveAll() { m_items.clear(); }

 private:
  static size_t checked(int index) {
    if (index < 0) throw std::out_of_range("CStringArray index");
    return static_cast<size_t>(index);
  }
  std::vector<CString> m_items;
};

}  // namespace mfcstd
