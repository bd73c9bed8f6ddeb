/*
 * Checks the buffers through their interface, as a caller sees them: a test makes one with
 * pmc_create_string_buffer, changes it, compares length and text, and ends it with release. Counts
 * matter, since texts that differ after an embedded zero look equal when read as C strings.
 */
#include "IPmcStringBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes_of(const IPmcStringBuffer<char>& b) {
  // A std::string must not be built from a null pointer, and an empty buffer answers null.
  return b.c_str() ? std::string(b.c_str(), b.length()) : std::string();
}

TEST(IPmcStringBuffer, AssignAppendKeepCountedBytesAndTerminatingZero) {
  IPmcStringBuffer<char>* b = pmc_create_string_buffer();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->length(), 0u);
  EXPECT_EQ(b->c_str(), nullptr);

  EXPECT_EQ(b->append("ab", 2), 0);
  EXPECT_EQ(b->length(), 2u);
  EXPECT_EQ(b->c_str()[2], '\0');
  EXPECT_EQ(b->append("c\0d", 3), 0);  // embedded zero stays
  EXPECT_EQ(bytes_of(*b), std::string("abc\0d", 5));
  // A bare nullptr would fit both the text and the buffer overload; the cast picks one.
  EXPECT_EQ(b->append(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(b->append(static_cast<const IPmcStringBuffer<char>*>(nullptr)), 0);
  EXPECT_EQ(b->length(), 5u);

  EXPECT_EQ(b->assign("xyz"), 0);
  EXPECT_STREQ(b->c_str(), "xyz");
  EXPECT_EQ(b->append(b), 0);  // with itself
  EXPECT_STREQ(b->c_str(), "xyzxyz");
  EXPECT_EQ(b->assign("q", 0), 0);  // empties: text is null, not ""
  EXPECT_EQ(b->c_str(), nullptr);
  EXPECT_EQ(b->assign("again"), 0);
  EXPECT_EQ(b->assign(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(b->length(), 0u);
  b->release();
}

TEST(IPmcStringBuffer, EqualsAndClone) {
  IPmcStringBuffer<char>* b = pmc_create_string_buffer();
  EXPECT_TRUE(b->equals(nullptr, 0));  // null bytes: true exactly when empty
  EXPECT_FALSE(b->equals(static_cast<const char*>(nullptr)));
  EXPECT_TRUE(b->equals(""));
  b->assign("ab\0c", 4);
  EXPECT_FALSE(b->equals(nullptr, 0));
  EXPECT_TRUE(b->equals("ab\0c", 4));
  // Fails on length, 2 against 4, before a byte is compared.
  EXPECT_FALSE(b->equals("ab"));
  EXPECT_FALSE(b->equals("ab\0d", 4));
  EXPECT_FALSE(b->equals(static_cast<const IPmcStringBuffer<char>*>(nullptr)));

  IPmcStringBuffer<char>* copy = nullptr;
  ASSERT_EQ(b->clone(&copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->equals(b));
  // The copy has its own block, so the append below cannot reach B.
  EXPECT_NE(copy->c_str(), b->c_str());
  copy->append("!");
  EXPECT_FALSE(copy->equals(b));
  copy->release();
  b->release();

  IPmcStringBuffer<wchar_t>* w = pmc_create_string_buffer<wchar_t>();
  w->assign(L"wide");
  w->append(L"r");
  EXPECT_EQ(w->length(), 5u);
  EXPECT_TRUE(w->equals(L"wider"));
  w->release();
}

}  // namespace
