// The header object: change counters, lists, keywords and kept item texts.
#include "TLHeaderInfoImpl.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tlu::TLHeaderInfoImpl;

// Checks TLHeaderInfoImpl through its public calls: what a setter returns, which elements
// IsModified reports, what the getters give back and what reaches the log. Each test builds its
// own header, so counters and lists start empty and the expected numbers can be traced from the
// calls in that test alone. The element names are the keys that IsModified takes. Two tests sweep
// this array to prove that a call marks nothing but its own element, so an element left out of it
// escapes that check.
const char* const kAllElements[] = {
    "jt:Name", "jt:Description", "jt:Copyright", "jt:Author", "jt:CreatedBy",
    "jt:CreationDateTime", "jt:ModificationDateTime", "jt:TargetInterpreters",
    "jt:ExecutionHints", "jt:Keywords"};

TEST(HeaderInfo, EachSetterMarksOnlyItsOwnElement) {
  struct Case {
    const char* element;
    // A plain function pointer is enough because the lambdas capture nothing; the header is passed
    // in, so one entry can be applied twice to the same object.
    int (*change)(TLHeaderInfoImpl&);
  };
  const Case cases[] = {
      {"jt:Name", [](TLHeaderInfoImpl& h) { return h.SetName("n"); }},
      {"jt:Description", [](TLHeaderInfoImpl& h) { return h.SetDescription("d"); }},
      {"jt:Copyright", [](TLHeaderInfoImpl& h) { return h.SetCopyright("c"); }},
      {"jt:Author", [](TLHeaderInfoImpl& h) { return h.SetAuthor("a"); }},
      {"jt:CreatedBy", [](TLHeaderInfoImpl& h) { return h.SetCreatedBy("b"); }},
      {"jt:CreationDateTime", [](TLHeaderInfoImpl& h) { return h.SetCreationDateTime(5); }},
      {"jt:ModificationDateTime", [](TLHeaderInfoImpl& h) { return h.SetModificationDateTime(6); }},
      {"jt:TargetInterpreters", [](TLHeaderInfoImpl& h) { return h.RemoveAllTargetInterpreters(); }},
      {"jt:ExecutionHints", [](TLHeaderInfoImpl& h) { return h.AddExecutionHint("Print"); }},
      {"jt:Keywords", [](TLHeaderInfoImpl& h) { return h.RemoveAllKeywords(); }},
  };
  for (const Case& c : cases) {
    // A fresh header for each case makes the first return value 1 and keeps marks of earlier cases
    // out of the sweep.
    TLHeaderInfoImpl header;
    EXPECT_EQ(c.change(header), 1) << c.element;
    EXPECT_EQ(c.change(header), 2) << c.element << ": the same value counts again";
    for (const char* element : kAllElements) {
      // The left operand is a std::string, so the names are compared by content and not by
      // pointer. For each case exactly one of the ten elements may answer true.
      EXPECT_EQ(header.IsModified(element), std::string(element) == c.element)
          << c.element << " / " << element;
    }
    header.ResetModified();
    EXPECT_FALSE(header.IsModified(c.element));
  }
  TLHeaderInfoImpl header;
  header.SetName("x");
  // An unknown name and null both answer false, even while jt:Name has a change pending.
  EXPECT_FALSE(header.IsModified("jt:Other"));
  EXPECT_FALSE(header.IsModified(nullptr));
}

TEST(HeaderInfo, NullTextsBecomeEmptyAndReadOnlyPartsDoNotCount) {
  TLHeaderInfoImpl header;
  header.SetName("old");
  header.SetName(nullptr);
  EXPECT_STREQ(header.GetName(), "");
  // Drops the marks left by the two SetName calls, so the loop at the end sees only what the
  // version, identifier and profile setters do.
  header.ResetModified();
  header.SetVersion("3.0.4");
  header.SetIdentifier(12);
  EXPECT_STREQ(header.GetVersion(), "3.0.4");
  EXPECT_EQ(header.GetIdentifier(), 12);
  EXPECT_EQ(header.GetProfile(), -1);
  // A refused profile returns false and leaves the old value. The initial -1 can be read but not
  // set, so a caller cannot use SetProfile(-1) to go back to it.
  EXPECT_FALSE(header.SetProfile(3));
  EXPECT_FALSE(header.SetProfile(-1));
  EXPECT_EQ(header.GetProfile(), -1);
  EXPECT_TRUE(header.SetProfile(4));
  EXPECT_EQ(header.GetProfile(), 4);
  for (const char* element : kAllElements) EXPECT_FALSE(header.IsModified(element)) << element;
}

TEST(HeaderInfo, ListsRefuseEmptyTextsButStillCount) {
  LogCapture log;
  TLHeaderInfoImpl header;
  // The return value is the change counter, not the list size: the two refused texts raise it to 1
  // and 2 while the list stays empty. A caller must not take a positive result as proof that the
  // item was added.
  EXPECT_EQ(header.AddTargetInterpreter(""), 1);
  EXPECT_EQ(header.AddTargetInterpreter(nullptr), 2);
  EXPECT_EQ(header.GetTargetInterpreterCount(), 0);
  EXPECT_TRUE(header.IsModified("jt:TargetInterpreters"));
  EXPECT_TRUE(log.has(", Warning, 不正な文字列, IsValidString(), "));

  header.AddTargetInterpreter("1.3.6.1.4.1.1");
  header.AddTargetInterpreter("1.3.6.1.4.1.2");
  header.AddTargetInterpreter("1.3.6.1.4.1.1");
  header.RemoveTargetInterpreter("1.3.6.1.4.1.1");  // only the first equal item goes
  header.RemoveTargetInterpreter("absent");
  // The three adds give the endings 1, 2, 1. Removing the first match leaves 2, 1, and removing an
  // absent text changes nothing. ASSERT stops here on a wrong count, before the items are read by
  // index.
  ASSERT_EQ(header.GetTargetInterpreterCount(), 2);
  EXPECT_STREQ(header.GetTargetInterpreter(0), "1.3.6.1.4.1.2");
  EXPECT_STREQ(header.GetTargetInterpreter(1), "1.3.6.1.4.1.1");

  header.RemoveAllTargetInterpreters();
  header.AddTargetInterpreter("only");
  ASSERT_EQ(header.GetTargetInterpreterCount(), 1);
  EXPECT_STREQ(header.GetTargetInterpreter(0), "only");
}

TEST(HeaderInfo, BadIndexesGiveNullAndAnError) {
  // Must exist before the bad calls, since records are written only while a log file is open.
  LogCapture log;
  TLHeaderInfoImpl header;
  header.AddExecutionHint("Print");
  header.AddKeyword("k", 0);
  // Both sides of the range are tried: -1 lies below it, and 1 is the first index past a list of
  // one item.
  EXPECT_EQ(header.GetTargetInterpreter(-1), nullptr);
  EXPECT_EQ(header.GetExecutionHint(1), nullptr);
  EXPECT_EQ(header.GetKeyword(1), nullptr);
  // The scope is an int, so a bad index is reported as -1 where the text getters return null.
  EXPECT_EQ(header.GetKeywordScope(1), -1);
  std::string text = log.text();
  EXPECT_NE(text.find("Error, 不正なインデックス [-1], TLHeaderInfoImpl::GetTargetInterpreter()"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Error, 不正なインデックス [1], TLHeaderInfoImpl::GetExecutionHint()"),
            std::string::npos);
  // This pattern carries neither an index nor a function name, unlike the two before it.
  EXPECT_NE(text.find("Error, Assertion Failed, , "), std::string::npos);
}

TEST(HeaderInfo, ItemGettersShareOneKeptTextPerKind) {
  TLHeaderInfoImpl header;
  header.AddExecutionHint("Acquire/Mailbox");
  header.AddExecutionHint("Print");
  header.AddTargetInterpreter("oid");
  const char* first = header.GetExecutionHint(0);
  const char* interpreter = header.GetTargetInterpreter(0);
  // The result is dropped on purpose: this call replaces the kept hint text, so the pointer
  // fetched for index 0 now reads "Print". The interpreter text is kept apart and survives.
  // Callers must copy a returned text before they ask for the next item of the same kind.
  header.GetExecutionHint(1);
  EXPECT_STREQ(first, "Print");
  EXPECT_STREQ(interpreter, "oid");
}

TEST(HeaderInfo, HumanKeywordIsSetInPlaceOrAppended) {
  TLHeaderInfoImpl header;
  header.AddKeyword("sys", 0);
  header.AddKeyword("", 7);  // any scope and an empty text are stored
  // Two keywords are stored, with scopes 0 and 7, but none has scope 1, the scope that
  // SetHumanKeyword gives its item.
  EXPECT_EQ(header.GetHumanKeyword(), nullptr);
  header.SetHumanKeyword("first");
  header.SetHumanKeyword("second");
  // The first set appends at index 2 and the second overwrites that item, so the count is 3 and
  // not 4.
  ASSERT_EQ(header.GetKeywordCount(), 3);
  EXPECT_STREQ(header.GetKeyword(2), "second");
  EXPECT_EQ(header.GetKeywordScope(2), 1);
  EXPECT_EQ(header.GetKeywordScope(1), 7);
  EXPECT_STREQ(header.GetHumanKeyword(), "second");
  EXPECT_EQ(header.RemoveAllKeywords(), 5);  // 2 adds + 2 sets + this one
}

TEST(HeaderInfo, ResetEmptiesEverything) {
  TLHeaderInfoImpl header;
  header.SetName("n");
  header.SetVersion("3");
  header.SetProfile(2);
  header.SetIdentifier(4);
  header.SetCreationDateTime(9);
  header.AddTargetInterpreter("o");
  header.AddKeyword("k", 1);
  header.Reset();
  EXPECT_STREQ(header.GetName(), "");
  EXPECT_STREQ(header.GetVersion(), "");
  EXPECT_EQ(header.GetProfile(), -1);
  EXPECT_EQ(header.GetIdentifier(), 0);
  EXPECT_EQ(header.GetCreationDateTime(), 0);
  EXPECT_EQ(header.GetTargetInterpreterCount(), 0);
  EXPECT_EQ(header.GetKeywordCount(), 0);
  // Unlike ResetModified, which clears only the marks, Reset clears the values and the marks
  // together.
  EXPECT_FALSE(header.IsModified("jt:Name"));
}

}  // namespace
