// Finding the first base a path lies on from an index of the bases' texts,
// against asking every base in order.
#include "TLPathPrefixIndex.h"
#include "TLXPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TLCore {
namespace {

// The reference answer: asks the bases in order and returns the first rank whose steps begin the
// path. The lowest rank wins, not the longest base. Empty bases are passed over, so they never
// match.
std::size_t FirstBaseByWalk(const std::vector<std::string>& bases, const std::string& path) {
  for (std::size_t rank = 0; rank < bases.size(); ++rank) {
    if (!bases[rank].empty() && StartsWithPathSteps(path, bases[rank])) return rank;
  }
  return TLPathPrefixIndex::kNone;
}

TEST(PathPrefixIndex, AnswersAsTheWalkOverTheBases) {
  const std::vector<std::string> bases = {
      "//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[12]",
      "//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[1]",
      "",
      "//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[1]",  // a repeat keeps rank 1
      "//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[1]/jt:Destinations/",
      "//jt:DocumentProcess/jt:Sequence[1]",
      "//jt:DocumentProcess/jt:Concurrence[1]/jt:Print[2]",
      "//jt:Setup",
  };
  TLPathPrefixIndex index;
  // The rank is the position in the list, counting the empty text and the repeat, so that the
  // index and the walk number the bases alike.
  for (std::size_t rank = 0; rank < bases.size(); ++rank) index.Add(bases[rank], rank);
  struct Case {
    const char* path;
    std::size_t expected;
  } cases[] = {
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[12]/jt:Subject/node()", 0},
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[1]/jt:Subject", 1},
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[1]", 1},
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[2]/jt:Subject", 5},
      {"//jt:DocumentProcess/jt:Sequence[1]/jt:Distribute[123]", 5},
      {"//jt:DocumentProcess/jt:Sequence[12]/jt:Distribute[1]", TLPathPrefixIndex::kNone},
      {"//jt:DocumentProcess/jt:Concurrence[1]/jt:Print[2]/jt:Copies", 6},
      {"//jt:DocumentProcess/jt:Concurrence[1]/jt:Print[20]", TLPathPrefixIndex::kNone},
      {"//jt:Setup/jt:OperatorInputs/jt:Group[1]", 7},
      {"//jt:SetupX", TLPathPrefixIndex::kNone},
      {"", TLPathPrefixIndex::kNone},
  };
  // The walk is checked as well, so a wrong expected value can be told from a wrong index.
  // Distribute[123] begins like Distribute[12] and Distribute[1] up to their closing brackets, but
  // no whole step agrees, so the enclosing Sequence[1] at rank 5 answers.
  for (const Case& c : cases) {
    EXPECT_EQ(FirstBaseByWalk(bases, c.path), c.expected) << c.path;
    EXPECT_EQ(index.FirstBaseOf(c.path), c.expected) << c.path;
  }
  // A base that ends in "/" takes anything after it, even within a step.
  TLPathPrefixIndex slash;
  slash.Add("//jt:DocumentProcess/", 0);
  EXPECT_EQ(slash.FirstBaseOf("//jt:DocumentProcess/jt:Print[1]"), 0u);
  // Without its closing slash the path is shorter than the base and so does not lie on it.
  EXPECT_EQ(slash.FirstBaseOf("//jt:DocumentProcess"), TLPathPrefixIndex::kNone);
  index.Clear();
  EXPECT_TRUE(index.IsEmpty());
  // The same index found paths below "//jt:Setup" at rank 7 before Clear(); nothing of that may
  // remain.
  EXPECT_EQ(index.FirstBaseOf("//jt:Setup"), TLPathPrefixIndex::kNone);
}

}  // namespace
}  // namespace TLCore
