// mfcstd::CPtrList and mfcstd::CTypedPtrList<BASE, TYPE>: doubly linked
// lists of pointers walked by POSITION, as the CSV row interfaces pass them
// (CTypedPtrList<CPtrList, CStringArray*>).
//
// A list stores pointers and never owns what they point to: whoever fills it
// deletes the elements.  A POSITION names one element of one list; it stays
// valid until that element is removed.  Operations on an empty list that need
// an element (GetHead, RemoveTail, ...) and a null POSITION where an element
// is needed throw std::logic_error.
#pragma once

#include <fd_mfcstd_export.h>

namespace mfcstd {

struct __POSITION {};
using POSITION = __POSITION*;

class FD_MFCSTD_EXPORT CPtrList {
 public:
  CPtrList() = default;
  virtual ~CPtrList();
  CPtrList(const CPtrList&) = delete;
  CPtrList& operator=(const CPtrList&) = delete;

  int GetCount() const { return m_count; }
  int GetSize() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  void*& GetHead();
  void* GetHead() const;
  void*& GetTail();
  void* GetTail() const;
  void* RemoveHead();
  void* RemoveTail();
  POSITION AddHead(void* item);
  POSITION AddTail(void* item);
  // Appends (prepends) the elements of OTHER, which keeps them.
  void AddTail(const CPtrList* other);
  void AddHead(const CPtrList* other);
  void RemoveAll();

  POSITION GetHeadPosition() const;
  POSITION GetTailPosition() const;
  // The element at POS; POS moves to the next (previous) one, null at the end.
  void*& GetNext(POSITION& pos);
  void* GetNext(POSITION& pos) const;
  void*& GetPrev(POSITION& pos);
  void* GetPrev(POSITION& pos) const;
  void*& GetAt(POSITION pos);
  void* GetAt(POSITION pos) const;
  void SetAt(POSITION pos, void* item);
  void RemoveAt(POSITION pos);
  POSITION InsertBefore(POSITION pos, void* item);
  POSITION InsertAfter(POSITION pos, void* item);
  // The first element equal to ITEM after START (from the head when null); null when none.
  POSITION Find(void* item, POSITION start = nullptr) const;
  // The element at the zero-based INDEX; null when out of range.
  POSITION FindIndex(int index) const;

 private:
  struct CNode;
  static CNode* node(POSITION pos);
  CNode* m_head = nullptr;
  CNode* m_tail = nullptr;
  int m_count = 0;
};

template <class BASE, class TYPE>
class CTypedPtrList : public BASE {
 public:
  TYPE& GetHead() { return reinterpret_cast<TYPE&>(BASE::GetHead()); }
  TYPE GetHead() const { return static_cast<TYPE>(BASE::GetHead()); }
  TYPE& GetTail() { return reinterpret_cast<TYPE&>(BASE::GetTail()); }
  TYPE GetTail() const { return static_cast<TYPE>(BASE::GetTail()); }
  TYPE RemoveHead() { return static_cast<TYPE>(BASE::RemoveHead()); }
  TYPE RemoveTail() { return static_cast<TYPE>(BASE::RemoveTail()); }
  POSITION AddHead(TYPE item) { return BASE::AddHead(item); }
  POSITION AddTail(TYPE item) { return BASE::AddTail(item); }
  void AddHead(const CTypedPtrList* other) { BASE::AddHead(other); }
  void AddTail(const CTypedPtrList* other) { BASE::AddTail(other); }
  TYPE& GetNext(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetNext(pos)); }
  TYPE GetNext(POSITION& pos) const { return static_cast<TYPE>(BASE::GetNext(pos)); }
  TYPE& GetPrev(POSITION& pos) { return reinterpret_cast<TYPE&>(BASE::GetPrev(pos)); }
  TYPE GetPrev(POSITION& pos) const { return static_cast<TYPE>(BASE::GetPrev(pos)); }
  TYPE& GetAt(POSITION pos) { return reinterpret_cast<TYPE&>(BASE::GetAt(pos)); }
  TYPE GetAt(POSITION pos) const { return static_cast<TYPE>(BASE::GetAt(pos)); }
  void SetAt(POSITION pos, TYPE item) { BASE::SetAt(pos, item); }
  POSITION InsertBefore(POSITION pos, TYPE item) { return BASE::InsertBefore(pos, item); }
  POSITION InsertAfter(POSITION pos, TYPE item) { return BASE::InsertAfter(pos, item); }
  POSITION Find(TYPE item, POSITION start = nullptr) const { return BASE::Find(item, start); }
};

}  // namespace mfcstd
