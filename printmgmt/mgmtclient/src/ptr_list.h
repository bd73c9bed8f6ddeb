// The client's pointer lists: the printer-management line's list with the
// element policies the client needs.  Texts pushed into a text list are
// copied (the caller's strings stay the caller's); objects pushed into an
// object list belong to the list, which ends them with release().
#pragma once

#include <IPmcPtrList.h>

#include <vector>

namespace NVxmi::detail {

// The list operations 1 to 13 of INTERFACE (itself a list of ITEM),
// forwarded to the list the object holds and ends.
template <class Interface, class Item>
class CListForwarder : public Interface {
 public:
  long add_head(Item* e) override { return list_->add_head(e); }
  long add_tail(Item* e) override { return list_->add_tail(e); }
  void remove_head() override { list_->remove_head(); }
  void remove_tail() override { list_->remove_tail(); }
  void remove_all() override { list_->remove_all(); }
  unsigned long get_count() const override { return list_->get_count(); }
  IPmcPosition* create_head_position(long* result) override { return list_->create_head_position(result); }
  void set_head_position(IPmcPosition* p) override { list_->set_head_position(p); }
  void destroy_position(IPmcPosition* p) override { list_->destroy_position(p); }
  Item* get_data(IPmcPosition* p) const override { return list_->get_data(p); }
  void get_next(IPmcPosition* p) const override { list_->get_next(p); }
  void remove_at(IPmcPosition* p) override { list_->remove_at(p); }
  const IPmcElementPolicy<Item>* get_duplicator() const override { return list_->get_duplicator(); }

 protected:
  explicit CListForwarder(IPmcPtrList<Item>* list) : list_(list) {}
  ~CListForwarder() override { list_->release(); }

 private:
  IPmcPtrList<Item>* list_;
};

template <class T>
using CPtrList = CPmcPtrList<T>;

// Copies of narrow or wide texts.
template <class Ch>
using CTextCopyPolicy = CPmcTextCopyPolicy<Ch>;

// Objects taken over by the list and ended with their release().
template <class T>
using CReleasePolicy = CPmcAdoptPolicy<T, PmcReleaseElement>;

// A new empty list of objects the list releases; null when out of memory.
template <class T>
IPmcPtrList<T>* create_release_list() {
  return pmc_create_ptr_list<T>(CReleasePolicy<T>::instance());
}

// A new empty list of copied texts; null when out of memory.
template <class Ch>
IPmcPtrList<const Ch>* create_text_list() {
  return pmc_create_ptr_list<const Ch>(CTextCopyPolicy<Ch>::instance());
}

// The elements of LIST (none for a null list) in OUT: 0, or -3 when no
// position can be made.
template <class T>
long list_items(IPmcPtrList<T>* list, std::vector<T*>& out) {
  out.clear();
  if (!list) return 0;
  long result = 0;
  IPmcPosition* at = list->create_head_position(&result);
  if (!at) return -3;
  for (T* item; (item = list->get_data(at)) != nullptr; list->get_next(at)) out.push_back(item);
  list->destroy_position(at);
  return 0;
}

}  // namespace NVxmi::detail
