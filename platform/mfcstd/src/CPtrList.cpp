/*
 * Keeps each element in a heap node of a doubly linked list, where a POSITION is the address of
 * the node itself. AddTail, InsertBefore, InsertAfter and RemoveAt do the relinking for single
 * elements, and the other adding and removing methods build on them, except RemoveAll, which frees
 * the whole chain. m_head, m_tail and m_count must change together: both ends are null exactly
 * when the count is 0.
 */
#include "mfcstd/CTypedPtrList.h"

#include <stdexcept>

namespace mfcstd {

struct CPtrList::CNode : __POSITION {
  CNode* prev = nullptr;
  CNode* next = nullptr;
  void* data = nullptr;
};

CPtrList::~CPtrList() { RemoveAll(); }

// Only null is detected; the caller must pass a position of this list whose element is still
// there. On an empty list m_head and m_tail are null, which is how GetHead and GetTail come to
// throw.
CPtrList::CNode* CPtrList::node(POSITION pos) {
  if (!pos) throw std::logic_error("CPtrList: no position");
  return static_cast<CNode*>(pos);
}

void*& CPtrList::GetHead() { return node(m_head)->data; }
void* CPtrList::GetHead() const { return node(m_head)->data; }
void*& CPtrList::GetTail() { return node(m_tail)->data; }
void* CPtrList::GetTail() const { return node(m_tail)->data; }

void* CPtrList::RemoveHead() {
  // The pointer is read first because RemoveAt deletes the node that holds it.
  void* item = GetHead();
  RemoveAt(m_head);
  return item;
}

void* CPtrList::RemoveTail() {
  void* item = GetTail();
  RemoveAt(m_tail);
  return item;
}

POSITION CPtrList::AddHead(void* item) {
  // An empty list must go to AddTail: InsertBefore hands a null position back to AddHead, and the
  // two would call each other without end.
  return m_head ? InsertBefore(m_head, item) : AddTail(item);
}

POSITION CPtrList::AddTail(void* item) {
  auto* n = new CNode;
  n->data = item;
  n->prev = m_tail;
  if (m_tail) m_tail->next = n; else m_head = n;
  m_tail = n;
  ++m_count;
  return n;
}

void CPtrList::AddTail(const CPtrList* other) {
  if (!other) return;
  // Counted first, so that appending a list to itself ends.
  int count = other->m_count;
  CNode* n = other->m_head;
  for (int i = 0; i < count; ++i, n = n->next) AddTail(n->data);
}

void CPtrList::AddHead(const CPtrList* other) {
  if (!other) return;
  int count = other->m_count;
  CNode* n = other->m_tail;
  // Walking backwards keeps the order: putting [a, b] before [c] adds b, then a, and gives [a, b,
  // c].
  for (int i = 0; i < count; ++i, n = n->prev) AddHead(n->data);
}

void CPtrList::RemoveAll() {
  CNode* n = m_head;
  while (n) {
    CNode* next = n->next;
    delete n;
    n = next;
  }
  m_head = m_tail = nullptr;
  m_count = 0;
}

POSITION CPtrList::GetHeadPosition() const { return m_head; }
POSITION CPtrList::GetTailPosition() const { return m_tail; }

void*& CPtrList::GetNext(POSITION& pos) {
  CNode* n = node(pos);
  // The position moves on before the element is returned, so a caller that kept the old position
  // may remove that element and go on walking.
  pos = n->next;
  return n->data;
}
void* CPtrList::GetNext(POSITION& pos) const {
  CNode* n = node(pos);
  pos = n->next;
  return n->data;
}
void*& CPtrList::GetPrev(POSITION& pos) {
  CNode* n = node(pos);
  pos = n->prev;
  return n->data;
}
void* CPtrList::GetPrev(POSITION& pos) const {
  CNode* n = node(pos);
  pos = n->prev;
  return n->data;
}
void*& CPtrList::GetAt(POSITION pos) { return node(pos)->data; }
void* CPtrList::GetAt(POSITION pos) const { return node(pos)->data; }
void CPtrList::SetAt(POSITION pos, void* item) { node(pos)->data = item; }

void CPtrList::RemoveAt(POSITION pos) {
  CNode* n = node(pos);
  // For the only element both else branches run and leave m_head and m_tail null.
  if (n->prev) n->prev->next = n->next; else m_head = n->next;
  if (n->next) n->next->prev = n->prev; else m_tail = n->prev;
  delete n;
  --m_count;
}

POSITION CPtrList::InsertBefore(POSITION pos, void* item) {
  if (!pos) return AddHead(item);
  CNode* at = node(pos);
  auto* n = new CNode;
  n->data = item;
  n->next = at;
  n->prev = at->prev;
  // The old neighbour is still needed here, so at->prev may be overwritten only afterwards.
  if (at->prev) at->prev->next = n; else m_head = n;
  at->prev = n;
  ++m_count;
  return n;
}

POSITION CPtrList::InsertAfter(POSITION pos, void* item) {
  if (!pos) return AddTail(item);
  CNode* at = node(pos);
  auto* n = new CNode;
  n->data = item;
  n->prev = at;
  n->next = at->next;
  if (at->next) at->next->prev = n; else m_tail = n;
  at->next = n;
  ++m_count;
  return n;
}

POSITION CPtrList::Find(void* item, POSITION start) const {
  // The search begins after START, so passing the last result back in finds the next duplicate.
  CNode* n = start ? node(start)->next : m_head;
  for (; n; n = n->next)
    if (n->data == item) return n;
  return nullptr;
}

POSITION CPtrList::FindIndex(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  CNode* n = m_head;
  while (index-- > 0) n = n->next;
  return n;
}

}  // namespace mfcstd
