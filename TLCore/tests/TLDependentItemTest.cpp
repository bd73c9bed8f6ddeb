#include "FakeServiceItem.h"
#include "TLDependentItem.h"

#include <TLCore/TLServiceItem.h>

#include <gtest/gtest.h>

namespace TLCore {
namespace {

TEST(PathReference, GetPathCases) {
  const char* seq1 = "//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire[1]";
  const char* seq2 = "//jt:DocumentProcess/jt:Sequence[2]/jt:Acquire[1]";
  struct Case {
    const char* base;
    const char* newBase;
    const char* path;
    const char* expected;
  } cases[] = {
      {seq1, seq2, "//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire[1]/jt:Scanner[1]/jt:ColorMode",
       "//jt:DocumentProcess/jt:Sequence[2]/jt:Acquire[1]/jt:Scanner[1]/jt:ColorMode"},
      {seq1, nullptr, nullptr, seq1},  // the path takes the base
      {nullptr, seq2, "//x", seq2},
      {nullptr, nullptr, "//x", "//x"},
      // Not below the base: the output is emptied, not left stale.
      {seq1, seq2, "//jt:Setup/jt:OperatorInputs", ""},
      // A text prefix that ends inside a step does not count.
      {"//a/jt:Distribute[1]", "//a/jt:Distribute[3]", "//a/jt:Distribute[12]/jt:Smtp[1]", ""},
  };
  for (const Case& c : cases) {
    TLPathReference reference;
    if (c.base) reference.SetBasePath(c.base);
    if (c.newBase) reference.SetNewBasePath(c.newBase);
    if (c.path) reference.SetPath(c.path);
    std::string out = "stale";
    EXPECT_TRUE(reference.GetPath(out));
    EXPECT_EQ(out, c.expected) << (c.path ? c.path : "(no path)");
  }
  TLPathReference empty;
  std::string out = "kept";
  EXPECT_FALSE(empty.GetPath(out));
  EXPECT_EQ(out, "kept");
}

TEST(PathReference, CopiesShareTheirData) {
  TLPathReference first;
  first.SetPath("//a");
  TLPathReference second(first);
  TLPathReference third;
  third = second;
  third.SetPath("//b");
  std::string out;
  first.GetPath(out);
  EXPECT_EQ(out, "//b");
  EXPECT_TRUE(first == third);

  TLPathReference separate;
  separate.SetPath("//b");
  EXPECT_TRUE(separate == first);  // equal texts
  separate.SetNewBasePath("//c");
  EXPECT_FALSE(separate == first);
  EXPECT_FALSE(TLPathReference() == first);
}

TEST(DuplicateAssignment, SharesAndCompares) {
  TLDuplicateAssignment a;
  std::string path = "p", type = "t";
  a.GetSource(path, type);
  EXPECT_EQ(path, "p");  // no data yet: outs untouched
  a.SetType("jt:Replace");
  a.SetSourcePath("//s");
  a.SetDestinationPath("//d");
  TLDuplicateAssignment b(a);
  b.SetDestinationPath("//d2");
  a.GetDestination(path, type);
  EXPECT_EQ(path, "//d2");
  EXPECT_EQ(type, "jt:Replace");

  TLDuplicateAssignment c;
  c.SetType("jt:Replace");
  c.SetSourcePath("//s");
  c.SetDestinationPath("//d2");
  EXPECT_TRUE(c == a);
  c.SetType("jt:Append");
  EXPECT_FALSE(c == a);
  EXPECT_FALSE(TLDuplicateAssignment() == a);
  EXPECT_TRUE(TLDuplicateAssignment() == TLDuplicateAssignment());  // same (no) data
}

// Counts its deletions, to see when the last handle lets go.
class CountedItem : public tltest::FakeServiceItem {
 public:
  explicit CountedItem(int& deleted) : m_deleted(deleted) {}
  ~CountedItem() override { ++m_deleted; }

 private:
  int& m_deleted;
};

TEST(DependentItem, LastHandleDeletesTheServiceItem) {
  int deleted = 0;
  auto* first = new TLDependentItem;
  first->SetServiceItem(new CountedItem(deleted));
  EXPECT_EQ(first->GetKind(), TLDependentItem::eServiceItem);
  first->Attributes().emplace_back("jt:name", "a");
  TLDependentItem second(*first);
  TLDependentItem third;
  third = second;
  EXPECT_EQ(third.GetShareCount(), 3);
  EXPECT_EQ(third.Attributes().size(), 1u);
  delete first;
  second.Release();
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(second.GetServiceItem(), nullptr);
  third = third;  // self-assignment changes nothing
  EXPECT_EQ(third.GetShareCount(), 1);
  third.Release();
  EXPECT_EQ(deleted, 1);
  third.Release();  // a released handle holds nothing more
  EXPECT_EQ(deleted, 1);
}

}  // namespace
}  // namespace TLCore
