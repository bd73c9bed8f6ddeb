#include "IPmcPtrList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An element that records its own end.
struct Tracked {
  explicit Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
  void release() {
    log.push_back(id);
    delete this;
  }
  std::vector<int>& log;
  int id;
};
using TrackedPolicy = CPmcAdoptPolicy<Tracked, PmcReleaseElement>;

template <class T>
std::vector<T*> contents(IPmcPtrList<T>& list) {
  std::vector<T*> out;
  long rc = 1;
  IPmcPosition* pos = list.create_head_position(&rc);
  EXPECT_EQ(rc, 0);
  for (T* e; (e = list.get_data(pos)) != nullptr; list.get_next(pos)) out.push_back(e);
  pos->release();
  return out;
}

TEST(IPmcPtrList, TextListCopiesAndFreesItsTexts) {
  IPmcPtrList<const char>* list = pmc_create_ptr_list(CPmcTextCopyPolicy<char>::instance());
  ASSERT_NE(list, nullptr);
  char text[] = "first";
  EXPECT_EQ(list->add_tail(text), 0);
  EXPECT_EQ(list->add_head("zero"), 0);
  EXPECT_EQ(list->add_tail("last"), 0);
  EXPECT_EQ(list->add_tail(nullptr), -2);  // refused, list unchanged
  EXPECT_EQ(list->get_count(), 3u);
  text[0] = 'X';  // the list keeps its own copy
  auto items = contents(*list);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(items[0], "zero");
  EXPECT_STREQ(items[1], "first");
  EXPECT_STREQ(items[2], "last");
  EXPECT_NE(items[1], text);
  EXPECT_EQ(list->get_duplicator(), &CPmcTextCopyPolicy<char>::instance());

  list->remove_head();
  list->remove_tail();
  EXPECT_EQ(list->get_count(), 1u);
  EXPECT_STREQ(contents(*list)[0], "first");
  list->release();  // frees the last copy (checked by the leak checkers)

  IPmcPtrList<const wchar_t>* wide = pmc_create_ptr_list(CPmcTextCopyPolicy<wchar_t>::instance());
  EXPECT_EQ(wide->add_tail(L"wide"), 0);
  EXPECT_EQ(std::wstring(contents(*wide)[0]), L"wide");
  wide->release();
}

TEST(IPmcPtrList, PolicyDisposesOnRemovalButNotOnErase) {
  std::vector<int> ended;
  IPmcPtrList<Tracked>* list = pmc_create_ptr_list(TrackedPolicy::instance());
  Tracked* items[5];
  for (int i = 0; i < 5; ++i) {
    items[i] = new Tracked(ended, i);
    ASSERT_EQ(list->add_tail(items[i]), 0);
    EXPECT_EQ(contents(*list).back(), items[i]);  // the object itself is kept
  }
  list->remove_head();
  list->remove_tail();
  EXPECT_EQ(ended, (std::vector<int>{0, 4}));

  // Erase unlinks without ending the element and moves to the next one.
  IPmcPosition* pos = list->create_head_position(nullptr);
  list->get_next(pos);
  ASSERT_EQ(list->get_data(pos), items[2]);
  list->remove_at(pos);
  EXPECT_EQ(list->get_data(pos), items[3]);
  EXPECT_EQ(ended, (std::vector<int>{0, 4}));
  EXPECT_EQ(list->get_count(), 2u);
  items[2]->release();  // the caller took it over

  // At the end: get answers null, next and erase do nothing.
  list->get_next(pos);
  EXPECT_EQ(list->get_data(pos), nullptr);
  list->get_next(pos);
  list->remove_at(pos);
  EXPECT_EQ(list->get_count(), 2u);
  EXPECT_EQ(list->get_data(nullptr), nullptr);
  list->set_head_position(pos);
  EXPECT_EQ(list->get_data(pos), items[1]);
  list->destroy_position(pos);
  list->destroy_position(nullptr);

  list->remove_all();
  EXPECT_EQ(ended, (std::vector<int>{0, 4, 2, 1, 3}));
  EXPECT_EQ(list->get_count(), 0u);
  list->remove_head();  // empty: nothing happens
  list->add_tail(new Tracked(ended, 9));
  list->destroy();  // releases the remaining element
  EXPECT_EQ(ended.back(), 9);
}

// A policy that cannot take elements: the list answers -3 and stays unchanged.
struct RefusingPolicy final : IPmcElementPolicy<int> {
  int* duplicate(int*) const override { return nullptr; }
  void dispose(int*) const override {}
};

TEST(IPmcPtrList, RefusedElementLeavesListUnchanged) {
  RefusingPolicy policy;
  IPmcPtrList<int>* list = pmc_create_ptr_list<int>(policy);
  int v = 1;
  EXPECT_EQ(list->add_head(&v), -3);
  EXPECT_EQ(list->add_tail(&v), -3);
  EXPECT_EQ(list->get_count(), 0u);
  list->release();
}

}  // namespace
