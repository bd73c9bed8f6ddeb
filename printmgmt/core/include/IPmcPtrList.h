// Pointer lists of the printer-management line.
//
// IPmcPtrList<T> is a list of T* that owns its elements.  What happens to an
// element on the way in and out is fixed by the list's element policy, chosen
// by whoever creates the list: the policy may keep the caller's pointer or
// store a copy (duplicate), and it frees an element the list drops (dispose).
//
// The virtual operations are declared in the order that every implementation
// and caller relies on; do not reorder them.  Objects are ended by their
// release operation, never by delete.  Positions are small cursor objects a
// list hands out; a position must not outlive its list.
//
// CPmcPtrList<T> is the ready implementation (a circular doubly linked list
// with a sentinel node); pmc_create_ptr_list makes one.  Lists are not
// synchronised.
#pragma once

#include <cstring>
#include <cwchar>
#include <new>

// A cursor over a list.
class IPmcPosition {
 public:
  virtual void release() = 0;  // 1: same as the list's destroy_position

 protected:
  ~IPmcPosition() = default;
};

// What a list does with an element on insertion and on disposal.
template <class T>
class IPmcElementPolicy {
 public:
  // The pointer to store for ELEMENT, or null when the policy cannot take it.
  virtual T* duplicate(T* element) const = 0;
  // Frees an element the list drops.
  virtual void dispose(T* element) const = 0;

 protected:
  ~IPmcElementPolicy() = default;
};

template <class T>
class IPmcPtrList {
 public:
  // 1, 2: 0; -2 for a null element; -3 when the policy cannot take the
  // element or no node can be made (the list is then unchanged).
  virtual long add_head(T* element) = 0;
  virtual long add_tail(T* element) = 0;
  // 3, 4, 5: remove elements and dispose of them through the policy.
  virtual void remove_head() = 0;
  virtual void remove_tail() = 0;
  virtual void remove_all() = 0;
  // 6
  virtual unsigned long get_count() const = 0;
  // 7: a new position at the first element; null and *RESULT = -3 when
  // none can be made (RESULT may be null).
  virtual IPmcPosition* create_head_position(long* result) = 0;
  // 8: moves POSITION back to the first element.
  virtual void set_head_position(IPmcPosition* position) = 0;
  // 9: releases POSITION (null is ignored).
  virtual void destroy_position(IPmcPosition* position) = 0;
  // 10: the element at POSITION; null at the end and for a null position.
  virtual T* get_data(IPmcPosition* position) const = 0;
  // 11: advances POSITION unless it is already at the end.
  virtual void get_next(IPmcPosition* position) const = 0;
  // 12: unlinks the element at POSITION without disposing of it (the caller
  // takes it over) and moves POSITION to the next element.
  virtual void remove_at(IPmcPosition* position) = 0;
  // 13: the list's element policy.
  virtual const IPmcElementPolicy<T>* get_duplicator() const = 0;
  // 14: disposes of every element and destroys the list.
  virtual void release() = 0;

  // The same as release, under the name some callers use.
  void destroy() { release(); }

 protected:
  ~IPmcPtrList() = default;
};

// ---------------------------------------------------------------- policies

// Stores a copy of a zero-terminated text (narrow or wide) and frees it.
template <class Ch>
class CPmcTextCopyPolicy final : public IPmcElementPolicy<const Ch> {
 public:
  const Ch* duplicate(const Ch* text) const override {
    std::size_t n = length(text);
    Ch* copy = new (std::nothrow) Ch[n + 1];
    if (!copy) return nullptr;
    std::memcpy(copy, text, (n + 1) * sizeof(Ch));
    return copy;
  }
  void dispose(const Ch* text) const override { delete[] text; }

  static const CPmcTextCopyPolicy& instance() {
    static const CPmcTextCopyPolicy policy;
    return policy;
  }

 private:
  static std::size_t length(const char* s) { return std::strlen(s); }
  static std::size_t length(const wchar_t* s) { return std::wcslen(s); }
};

// Disposers for CPmcAdoptPolicy.
struct PmcDeleteElement {
  template <class T>
  void operator()(T* e) const { delete e; }
};
struct PmcReleaseElement {
  template <class T>
  void operator()(T* e) const { e->release(); }
};
struct PmcDestroyElement {
  template <class T>
  void operator()(T* e) const { e->destroy(); }
};

// Keeps the caller's pointer (the list takes the element over) and ends it
// with DISPOSE: delete, release() or destroy().
template <class T, class Dispose = PmcDeleteElement>
class CPmcAdoptPolicy final : public IPmcElementPolicy<T> {
 public:
  T* duplicate(T* element) const override { return element; }
  void dispose(T* element) const override { Dispose{}(element); }

  static const CPmcAdoptPolicy& instance() {
    static const CPmcAdoptPolicy policy;
    return policy;
  }
};

// ------------------------------------------------------------ implementation

template <class T>
class CPmcPtrList final : public IPmcPtrList<T> {
 public:
  explicit CPmcPtrList(const IPmcElementPolicy<T>& policy) : m_policy(policy) {
    m_sentinel.prev = m_sentinel.next = &m_sentinel;
  }
  CPmcPtrList(const CPmcPtrList&) = delete;
  CPmcPtrList& operator=(const CPmcPtrList&) = delete;

  long add_head(T* element) override { return insert_before(m_sentinel.next, element); }
  long add_tail(T* element) override { return insert_before(&m_sentinel, element); }

  void remove_head() override {
    if (m_count) drop(m_sentinel.next);
  }
  void remove_tail() override {
    if (m_count) drop(m_sentinel.prev);
  }
  void remove_all() override {
    while (m_count) drop(m_sentinel.next);
  }

  unsigned long get_count() const override { return m_count; }

  IPmcPosition* create_head_position(long* result) override {
    Position* p = new (std::nothrow) Position(*this);
    if (result) *result = p ? 0 : -3;
    return p;
  }
  void set_head_position(IPmcPosition* position) override {
    if (position) as_pos(position)->node = m_sentinel.next;
  }
  void destroy_position(IPmcPosition* position) override {
    if (position) position->release();
  }
  T* get_data(IPmcPosition* position) const override {
    if (!position) return nullptr;
    const Node* n = as_pos(position)->node;
    return n == &m_sentinel ? nullptr : n->element;
  }
  void get_next(IPmcPosition* position) const override {
    if (!position) return;
    Position* p = as_pos(position);
    if (p->node != &m_sentinel) p->node = p->node->next;
  }
  void remove_at(IPmcPosition* position) override {
    if (!position) return;
    Position* p = as_pos(position);
    Node* n = p->node;
    if (n == &m_sentinel) return;
    p->node = n->next;
    unlink(n);
    delete n;
  }
  const IPmcElementPolicy<T>* get_duplicator() const override { return &m_policy; }
  void release() override {
    remove_all();
    delete this;
  }

 private:
  struct Node {
    Node* prev = nullptr;
    Node* next = nullptr;
    T* element = nullptr;
  };
  struct Position final : IPmcPosition {
    explicit Position(const CPmcPtrList& list) : node(list.m_sentinel.next) {}
    void release() override { delete this; }
    Node* node;
  };

  ~CPmcPtrList() = default;

  static Position* as_pos(IPmcPosition* p) { return static_cast<Position*>(p); }

  long insert_before(Node* at, T* element) {
    if (!element) return -2;
    Node* n = new (std::nothrow) Node;
    if (!n) return -3;
    n->element = m_policy.duplicate(element);
    if (!n->element) {
      delete n;
      return -3;
    }
    n->prev = at->prev;
    n->next = at;
    at->prev->next = n;
    at->prev = n;
    ++m_count;
    return 0;
  }

  void unlink(const Node* n) {
    n->prev->next = n->next;
    n->next->prev = n->prev;
    --m_count;
  }

  void drop(Node* n) {
    unlink(n);
    T* element = n->element;
    delete n;
    m_policy.dispose(element);
  }

  const IPmcElementPolicy<T>& m_policy;
  Node m_sentinel;
  unsigned long m_count = 0;
};

// A new empty list with POLICY (which must outlive the list), or null when
// out of memory.
template <class T>
IPmcPtrList<T>* pmc_create_ptr_list(const IPmcElementPolicy<T>& policy) {
  return new (std::nothrow) CPmcPtrList<T>(policy);
}
