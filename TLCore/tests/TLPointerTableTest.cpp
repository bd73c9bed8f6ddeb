// The flat address table against a standard map: every stored key answers
// its first value across growth, repeats are refused, null is never stored.
#include "TLPointerTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace TLCore {
namespace {

TEST(PointerTable, AnswersAsAMapAcrossGrowthAndClear) {
  std::vector<char> block(5000);
  // Neighbouring bytes, and addresses that differ only above the page bits
  // (as the nodes of a large document do), so that both hash halves matter.
  std::vector<const void*> keys;
  for (char& byte : block) keys.push_back(&byte);
  for (std::uintptr_t i = 1; i <= 3000; ++i) keys.push_back(reinterpret_cast<const void*>(i << 20));

  TLPointerTable<int> table;
  std::unordered_map<const void*, int> expected;
  for (std::size_t round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      int value = static_cast<int>(i + round);
      EXPECT_TRUE(table.Insert(keys[i], value));
      EXPECT_FALSE(table.Insert(keys[i], value + 1));  // the first value stays
      expected.emplace(keys[i], value);
    }
    EXPECT_FALSE(table.Insert(nullptr, 1));
    EXPECT_EQ(table.Find(nullptr), nullptr);
    ASSERT_EQ(table.Size(), expected.size());
    for (const auto& [key, value] : expected) {
      const int* found = table.Find(key);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, value);
    }
    EXPECT_EQ(table.Find(block.data() + block.size()), nullptr);
    table.Clear();
    expected.clear();
    EXPECT_EQ(table.Find(keys.front()), nullptr);
    EXPECT_EQ(table.Size(), 0u);
  }
}

}  // namespace
}  // namespace TLCore
