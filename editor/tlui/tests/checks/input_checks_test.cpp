/*
 * Table-driven tests of the text checks behind input fields, plus a test of the helper that moves
 * the focus to a refused control. Most tests hand a list of texts with expected results to one
 * shared runner, which calls the check through a plain function pointer. The FTP parser writes
 * through reference arguments, so its test looks at those after each call. The dispatch test
 * reaches the checks through an attribute number instead of calling them by name.
 */
#include "TLEInputChecks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <string>

namespace {

struct Case {
  std::string text;
  // The expected return value of the check, not a judgement of the text: for IsInvalidName, true
  // means the name is refused.
  bool valid;
};

void run(const char* what, bool (*check)(const char*), std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(check(c.text.c_str()), c.valid) << what << ": " << c.text;
}

TEST(InputChecks, Names) {
  // Device names are refused in any letter case, but only as the whole name: "Con" and "COM9"
  // fail, "CON.txt" and "COM10" pass. A trailing space is refused, a trailing dot is not.
  run("IsInvalidName", IsInvalidName,
      {{"", false}, {"report", false}, {"report.", false}, {"CON.txt", false}, {"COM10", false},
       {"lpt1", true}, {"Con", true}, {"clock$", true}, {"COM9", true}, {"name ", true},
       {"a/b", true}, {"a\\b", true}, {"a:b", true}, {"a;b", true}, {"a*b", true},
       {"a?b", true}, {"a<b", true}, {"a>b", true}, {"a|b", true}, {"a\"b", true},
       {"日本語", false}});
  EXPECT_FALSE(IsInvalidName(nullptr));
  // The two name checks are not opposites: the empty text is neither invalid nor valid.
  run("IsValidName", IsValidName, {{"", false}, {"srv", true}, {"aux", false}});
}

TEST(InputChecks, UncPaths) {
  // A path needs two leading backslashes and at least a server and a share, with no empty part.
  // Parts also follow name rules, so "con", ".." and a trailing space fail.
  run("IsValidUncPath", IsValidUncPath,
      {{"\\\\srv\\share", true}, {"\\\\srv\\share\\sub folder", true},
       {"\\\\srv", false}, {"\\\\srv\\share\\", false}, {"\\\\srv\\\\share", false},
       {"\\\\srv\\con", false}, {"\\\\srv\\..\\x", false}, {"\\\\s*rv\\share", false},
       {"\\srv\\share", false}, {"srv\\share", false}, {"", false}, {"\\\\srv\\a.b", true},
       {"\\\\srv\\share\\bad ", false}});
}

TEST(InputChecks, FtpAddresses) {
  // Marker values show whether a call wrote to its outputs: a blank address succeeds and must
  // leave all five as they were.
  std::string path = "p", host = "h", user = "u", password = "w";
  int port = 7;
  for (const char* blank : {"", "   "}) {
    EXPECT_TRUE(ParseFtpUrl(blank, path, host, user, password, port));
    EXPECT_EQ(path + host + user + password, "phuw");
    EXPECT_EQ(port, 7);
  }
  ASSERT_TRUE(ParseFtpUrl("host/dir", path, host, user, password, port));
  EXPECT_EQ(host, "host");
  EXPECT_EQ(path, "/dir");
  // An address without a port sets 0, so the 7 from above does not survive.
  EXPECT_EQ(port, 0);
  ASSERT_TRUE(ParseFtpUrl("ftp://me:p ss@files.example:2121/in/box?x=1#f", path, host, user,
                          password, port));
  EXPECT_EQ(user, "me");
  EXPECT_EQ(password, "p ss");
  EXPECT_EQ(host, "files.example");
  EXPECT_EQ(port, 2121);
  // Query and fragment stay part of the path.
  EXPECT_EQ(path, "/in/box?x=1#f");
  EXPECT_FALSE(ParseFtpUrl("ftp://host:port/x", path, host, user, password, port));
}

TEST(InputChecks, MailAddresses) {
  // Either side of the at sign may be empty and "<" may stay open, but text after ">" fails.
  // Quotes allow a space or an escaped quote in the local part.
  run("IsValidMailAddress", IsValidMailAddress,
      {{"a@b", true}, {"@b", true}, {"a@", true}, {"user@example.com", true},
       {"\"John Smith\"@example.com", true}, {"<user@example.com>", true},
       {"<user@example.com", true}, {"\"a\\\"b\"@x", true},
       {"", false}, {"a", false}, {"a@b@c", false}, {"a@example.", false},
       {".a@example.com", false}, {"[a@example.com", false}, {"a@example]", false},
       {"a b@example.com", false}, {"a@exa mple.com", false}, {"<a@b>c", false},
       {"a>@b", false}, {"<a\\b@c>", false}, {"\"a\\", false}, {"a(b)@c", false},
       {"\xff@x", false}});
}

TEST(InputChecks, FaxAndBoxFields) {
  run("IsAsciiText", IsAsciiText, {{"", false}, {"abc 123", true}, {"abcé", false}});
  run("IsValidDialNumber", IsValidDialNumber,
      {{"", false}, {"03-1234", true}, {std::string(128, '1'), true},
       {std::string(129, '1'), false}, {"03日", false}});
  run("IsValidFCode", IsValidFCode,
      {{"", true}, {"12*# 3", true}, {std::string(20, '1'), true}, {std::string(21, '1'), false},
       {"12a", false}});
  // Leading zeros are allowed as the value counts, 1 to 99. The twenty-digit text must not wrap
  // round into that range.
  run("IsValidRemoteIdentifier", IsValidRemoteIdentifier,
      {{"", true}, {"1", true}, {"99", true}, {"099", true}, {"0", false}, {"100", false},
       {"1a", false}, {" 1", false}, {"99999999999999999999", false}});
  run("IsValidBoxNumber", IsValidBoxNumber,
      {{"", false}, {"0", false}, {"501", false}, {"500", true}, {"007", true}, {"1", true},
       {"-1", false}, {"12 ", false}});
  std::string nineteen = "1", twenty = "1";
  // The names count separators: nineteen ends up as 20 numbers with 19 spaces, twenty as 21
  // numbers with 20 spaces, the first list refused.
  for (int i = 0; i < 19; ++i) nineteen += " 2";
  twenty = nineteen + " 3";
  run("IsValidFinalDestinations", IsValidFinalDestinations,
      {{"", true}, {nineteen, true}, {twenty, false}, {"12#*", true}, {"12,3", false}});
}

TEST(InputChecks, DispatchByAttribute) {
  // The attribute number picks the rule: "a@b@c" fails as 70150 but passes as 12345, which has no
  // check.
  const struct {
    const char* text;
    int attribute;
    bool valid;
  } cases[] = {
      {"a@b@c", 70150, false}, {"a@b", 70150, true},   {"", 70200, false},
      {"0", 71800, false},     {"501", 73150, false},  {"12", 73150, true},
      {"nul", 71802, false},   {"x:y", 72007, false},  {"", 72006, true},
      {"12a", 73100, false},   {"100", 73104, false},  {"1,2", 73106, false},
      {"a@b@c", 12345, true},  {"", 70001, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidAttributeValue(c.text, c.attribute), c.valid) << c.attribute << " " << c.text;
  EXPECT_FALSE(IsValidAttributeValue(nullptr, 71800));
}

TEST(InputChecks, FocusInvalidControlSelectsTheText) {
  QWidget window;
  QLineEdit first(&window), edit(&window);
  edit.setText("bad value");
  window.show();
  first.setFocus();
  // Lets the window take the focus first, so that the call below has a previous focus widget to
  // return.
  QApplication::processEvents();
  QWidget* before = FocusInvalidControl(&edit);
  QApplication::processEvents();
  EXPECT_EQ(edit.selectedText(), "bad value");
  EXPECT_EQ(before, &first);
  EXPECT_EQ(QApplication::focusWidget(), &edit);
  EXPECT_EQ(FocusInvalidControl(nullptr), QApplication::focusWidget());
}

}  // namespace
