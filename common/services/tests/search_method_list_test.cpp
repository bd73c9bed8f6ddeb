// The search-method list and the references it holds.
#include <rvcommon/CRVSearchMethodList.h>

#include <gtest/gtest.h>

namespace {

class Method : public IRVSearchMethod {
 public:
  void SearchMethodSlot1() override {}
  void SearchMethodSlot2() override {}
  void SearchMethodSlot3() override {}
  long AddRef() override { return ++count; }
  long Release() override { return --count; }
  long count = 0;
};

TEST(SearchMethodList, HoldsOneReferencePerEntry) {
  Method a, b;
  {
    CRVSearchMethodList list;
    EXPECT_FALSE(list.Append(nullptr));
    EXPECT_TRUE(list.Append(&a));
    EXPECT_TRUE(list.InsertAt(0, &b));
    EXPECT_FALSE(list.InsertAt(3, &a));
    EXPECT_TRUE(list.InsertAt(2, &a));  // the count appends
    EXPECT_EQ(list.GetItemCount(), 3u);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(b.count, 1);

    // Handing an item out gives the caller a reference of its own.
    IRVSearchMethod* first = list[0];
    EXPECT_EQ(first, &b);
    EXPECT_EQ(b.count, 2);
    first->Release();
    EXPECT_EQ(list.GetItem(3), nullptr);
    EXPECT_EQ(a.count + b.count, 3);

    {
      CRVSearchMethodList copy(list);
      EXPECT_EQ(a.count, 4);
      CRVSearchMethodList assigned;
      assigned.Append(&b);
      assigned = list;
      assigned = assigned;
      EXPECT_EQ(a.count, 6);
      EXPECT_EQ(b.count, 3);
    }
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(b.count, 1);

    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_TRUE(list.RemoveAt(1));  // releases exactly one
    EXPECT_EQ(a.count, 1);
    list.RemoveAll();
    EXPECT_EQ(list.GetItemCount(), 0u);
    EXPECT_EQ(a.count + b.count, 0);
    list.Append(&a);
  }
  EXPECT_EQ(a.count, 0);  // the destructor releases what is left
}

}  // namespace
