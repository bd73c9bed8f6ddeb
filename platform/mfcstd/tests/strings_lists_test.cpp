// The string, string array and pointer list stand-ins.
#include <mfcstd/CString.h>
#include <mfcstd/CStringArray.h>
#include <mfcstd/CTypedPtrList.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace mfcstd;

// Positions count from 0, with the commas at 1 and 4. Searches answer -1 when nothing is found,
// slices are clamped to the text, and only single-character access beyond the end throws.
TEST(MfcString, SearchAndSlices) {
  CString s("a,bc,d");
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.Find(','), 1);
  // The start position is included in the search; starting at the length, as in the next check,
  // finds nothing and is no error.
  EXPECT_EQ(s.Find(',', 2), 4);
  EXPECT_EQ(s.Find(',', 6), -1);
  EXPECT_EQ(s.Find("bc"), 2);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.ReverseFind(','), 4);
  // The earliest match in the text wins, not the first character of the set: 'c' is at 3 and 'd'
  // at 5.
  EXPECT_EQ(s.FindOneOf("dc"), 3);
  EXPECT_EQ(s.Left(2), "a,");
  EXPECT_EQ(s.Left(99), "a,bc,d");
  EXPECT_EQ(s.Right(1), "d");
  EXPECT_EQ(s.Mid(2), "bc,d");
  EXPECT_EQ(s.Mid(2, 2), "bc");
  EXPECT_EQ(s.Mid(9, 2), "");
  EXPECT_EQ(s[3], 'c');
  // Position 6 equals the length, so it is already out of range.
  EXPECT_THROW(s.GetAt(6), std::out_of_range);
  // The cast picks the constructor for C strings; a null pointer gives an empty text.
  CString null_text(static_cast<const char*>(nullptr));
  EXPECT_TRUE(null_text.IsEmpty());
}

// Each row applies one change to a fresh string. The row that doubles quotes also shows that
// replaced text is not searched again, since the new text contains the old one and the search
// would never end.
TEST(MfcString, Changes) {
  struct Case {
    const char* start;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*change)(CString&);
    const char* expected;
  } cases[] = {
      {"  a b \t", [](CString& s) { s.Trim(); }, "a b"},
      {"  a ", [](CString& s) { s.TrimLeft(); }, "a "},
      {"xxaxx", [](CString& s) { s.TrimRight("x"); }, "xxa"},
      {"aXbX", [](CString& s) { s.Replace('X', '-'); }, "a-b-"},
      {"a--b--", [](CString& s) { s.Replace("--", "="); }, "a=b="},
      {"a\"b\"", [](CString& s) { s.Replace("\"", "\"\""); }, "a\"\"b\"\""},
      {"abca", [](CString& s) { s.Remove('a'); }, "bc"},
      {"ac", [](CString& s) { s.Insert(1, 'b'); }, "abc"},
      {"ad", [](CString& s) { s.Insert(1, "bc"); }, "abcd"},
      {"abcd", [](CString& s) { s.Delete(1, 2); }, "ad"},
      {"aBc", [](CString& s) { s.MakeUpper(); }, "ABC"},
      {"aBc", [](CString& s) { s.MakeLower(); }, "abc"},
      {"abc", [](CString& s) { s.MakeReverse(); }, "cba"},
      {"", [](CString& s) { s.Format("%d-%s", 7, "x"); }, "7-x"},
      {"a", [](CString& s) { s.AppendFormat("%02d", 5); }, "a05"},
      {"a", [](CString& s) { s += 'b'; s += "c"; s += CString("d"); }, "abcd"},
      {"abc", [](CString& s) { s.SetAt(0, 'x'); }, "xbc"},
      {"", [](CString& s) {
         // Asking for 8 characters leaves room for the terminator too, hence the 9 given to
         // snprintf. ReleaseBuffer without a length takes the new one from the terminator, here 3.
         char* b = s.GetBuffer(8);
         std::snprintf(b, 9, "%s", "buf");
         s.ReleaseBuffer();
       }, "buf"},
  };
  for (const auto& c : cases) {
    CString s(c.start);
    c.change(s);
    EXPECT_EQ(s, c.expected) << c.start;
  }
}

// The results are checked as exactly -1, 0 and 1, not merely by sign.
TEST(MfcString, Comparison) {
  EXPECT_EQ(CString("abc").Compare("abd"), -1);
  EXPECT_EQ(CString("abc").Compare("abc"), 0);
  EXPECT_EQ(CString("b").Compare("abc"), 1);
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  // With case ignored, "ab" is a prefix of "ABC", and the shorter text sorts first.
  EXPECT_EQ(CString("ab").CompareNoCase("ABC"), -1);
  // 0xC3 is 195 and 'z' is 122; as a signed char the first byte would be -61 and sort below.
  EXPECT_TRUE(CString("\xC3\xA9") > CString("z"));  // bytes compare unsigned
  EXPECT_EQ(CString("a") + "b" + CString("c") + 'd', "abcd");
  EXPECT_EQ("x" + CString("y"), "xy");
  EXPECT_TRUE(CString("a") != "b");
}

TEST(MfcStringArray, GrowInsertRemove) {
  CStringArray a;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Add("a"), 0);
  EXPECT_EQ(a.Add("c"), 1);
  a.InsertAt(1, "b");
  // With three elements present, positions 3 and 4 are filled with empty texts and "f" lands at 5,
  // so the size is 6.
  a.InsertAt(5, "f");  // beyond the end: grows with empty texts
  ASSERT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[1], "b");
  EXPECT_EQ(a[3], "");
  EXPECT_EQ(a.GetUpperBound(), 5);
  // Takes out the two fillers, which moves "f" from 5 to 3.
  a.RemoveAt(3, 2);
  EXPECT_EQ(a.GetCount(), 4);
  EXPECT_EQ(a.GetAt(3), "f");
  // Setting position 6 of a four-element array adds fillers at 4 and 5.
  a.SetAtGrow(6, "g");
  EXPECT_EQ(a.GetSize(), 7);
  CStringArray b;
  b.Add("z");
  // Append returns the index of the first element added. The seven elements of A take 1 to 7 in B,
  // so b[7] is a[6].
  EXPECT_EQ(b.Append(a), 1);
  EXPECT_EQ(b[7], "g");
  // Copy replaces the content, so the size is 7 and not 15.
  b.Copy(a);
  EXPECT_EQ(b.GetSize(), 7);
  EXPECT_THROW(a.GetAt(7), std::out_of_range);
  // Position 6 exists, but two elements from there would pass the end at 7.
  EXPECT_THROW(a.RemoveAt(6, 2), std::out_of_range);
  a.ElementAt(0) = "A";
  EXPECT_EQ(a[0], "A");
  a.RemoveAll();
  EXPECT_EQ(a.GetSize(), 0);
}

TEST(MfcPtrList, WalkInsertRemove) {
  CTypedPtrList<CPtrList, CStringArray*> rows;
  CStringArray r1, r2, r3, r4;
  EXPECT_THROW(rows.GetHead(), std::logic_error);
  // This position must stay valid while elements are added around it; it is used again for
  // InsertAfter and RemoveAt.
  POSITION p2 = rows.AddTail(&r2);
  rows.AddHead(&r1);
  rows.AddTail(&r4);
  rows.InsertAfter(p2, &r3);
  ASSERT_EQ(rows.GetCount(), 4);
  std::vector<CStringArray*> seen;
  // GetNext returns the element at P and then moves P on; P becomes null after the last one.
  for (POSITION p = rows.GetHeadPosition(); p;) seen.push_back(rows.GetNext(p));
  EXPECT_EQ(seen, (std::vector<CStringArray*>{&r1, &r2, &r3, &r4}));
  seen.clear();
  for (POSITION p = rows.GetTailPosition(); p;) seen.push_back(rows.GetPrev(p));
  EXPECT_EQ(seen, (std::vector<CStringArray*>{&r4, &r3, &r2, &r1}));

  EXPECT_EQ(rows.Find(&r3), rows.FindIndex(2));
  // The search begins after the given position, so the head itself is not found from the head.
  EXPECT_EQ(rows.Find(&r1, rows.GetHeadPosition()), nullptr);
  EXPECT_EQ(rows.FindIndex(4), nullptr);
  rows.RemoveAt(p2);
  // The list is now r1, r3, r4, so r3 has moved up to index 1.
  EXPECT_EQ(rows.GetAt(rows.FindIndex(1)), &r3);
  // Overwrites the element in place, leaving r1, r2, r4; removing both ends then leaves r2 as head
  // and tail at once.
  rows.SetAt(rows.FindIndex(1), &r2);
  EXPECT_EQ(rows.RemoveHead(), &r1);
  EXPECT_EQ(rows.RemoveTail(), &r4);
  EXPECT_EQ(rows.GetHead(), &r2);
  EXPECT_EQ(rows.GetTail(), &r2);
  rows.InsertBefore(rows.GetHeadPosition(), &r1);
  rows.AddTail(&rows);  // appending a list to itself doubles it once
  EXPECT_EQ(rows.GetCount(), 4);
  rows.RemoveAll();
  EXPECT_TRUE(rows.IsEmpty());
  EXPECT_EQ(rows.GetHeadPosition(), nullptr);
}
