/*
 * Checks the functions that compose dialog texts, message box flags and input rules, without
 * opening a dialog. Most cases compare whole strings, because line breaks and trailing spaces are
 * part of the result. Where a rule has several branches, a table lists inputs with their expected
 * results, and the failure message names the row.
 */
#include "dialog/DialogText.h"
#include "dialog/DupValueInput.h"
#include "shareattr/XPathText.h"

#include <fd/ui.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace rvcommonui::detail;

// The separator appears even when both sides are empty. The default is used only when the caption
// is empty.
TEST(DialogText, CaptionRule) {
  EXPECT_EQ(Caption("Job Templates", "Status", "Default"), "Job Templates - Status");
  EXPECT_EQ(Caption("Job Templates", "", "Default"), "Job Templates - Default");
  EXPECT_EQ(Caption("", "", ""), " - ");
}

TEST(DialogText, MultiLineAndCodeTexts) {
  // A line break at the very start stays a bare "\n". Later ones get a "\r" in front unless they
  // already have one.
  EXPECT_EQ(FormatMultiLine("\nab"), "\nab");
  EXPECT_EQ(FormatMultiLine("a\nb\n"), "a\r\nb\r\n");
  EXPECT_EQ(FormatMultiLine("a\r\nb"), "a\r\nb");

  const std::vector<std::pair<int, std::string>> codes = {
      {4, "All attributes are saved to device."},
      {6, "All attributes are retrieved. "},
      {16, "Device's IP address/host name is not set. \nEnter the IP address / host name in \"Device Identity "
           "Info\" and try again.  "},
      {17, "Communication with the device failed. \nMake sure the device is switched on, its IP address / host "
           "name is correct, and the SNMP settings on this tool and on the device is the same.  "},
      {18, "Device type is incorrect. \nChange the device type in \"Device Identity Info\" and try again."},
  };
  for (const auto& [code, expected] : codes) {
    std::string text;
    EXPECT_TRUE(CodeString(code, text)) << code;
    EXPECT_EQ(text, expected) << code;
  }
  // An unknown code returns false and leaves the output string as it was.
  std::string untouched = "keep";
  EXPECT_FALSE(CodeString(5, untouched));
  EXPECT_EQ(untouched, "keep");
}

TEST(DialogText, BoxTypesAndAnswers) {
  using namespace fd::ui;
  struct Row {
    int icon, buttons, def;
    unsigned type;
  };
  // An icon of -1 adds no icon flag. A default button of 1 adds nothing either, since the first
  // button is the default of a message box anyway.
  const Row rows[] = {
      {0, 1, 1, MB_ICONERROR | MB_OK},
      {1, 2, 1, MB_ICONINFORMATION | MB_OKCANCEL},
      {2, 3, 2, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2},
      {3, 4, 3, MB_ICONQUESTION | MB_YESNOCANCEL | MB_DEFBUTTON3},
      {-1, 5, 1, MB_RETRYCANCEL},
      {-1, 6, 1, MB_ABORTRETRYIGNORE},
  };
  for (const Row& r : rows) EXPECT_EQ(BoxType(r.icon, r.buttons, r.def), r.type) << r.icon << "/" << r.buttons;
  // OK and Yes share the answer 1. A result of 0, which belongs to no button, is treated like
  // Cancel.
  const std::pair<int, int> answers[] = {{IDOK, 1},    {IDYES, 1},    {IDNO, 3},     {IDCANCEL, 5},
                                         {IDABORT, 7}, {IDRETRY, 8}, {IDIGNORE, 9}, {0, 5}};
  for (auto [box, common] : answers) EXPECT_EQ(AnswerOf(box), common) << box;
}

TEST(DialogText, SaveConfirmationMessages) {
  // A count of -1 leaves out the total and ends the target line with three line breaks.
  EXPECT_EQ(SetConfirmMessage("Attributes", "Device", "Model 20", "10.0.0.5", -1, false, 0),
            "Do you want to save Attributes to the following Device?\n\n"
            "Device: Model 20:10.0.0.5\n\n\n"
            "- Make sure the Device is switched on. \n\n"
            "- This process may take some time. \n\n");
  // Two targets: the count ends the target line and the next line follows without a break.
  EXPECT_EQ(SetConfirmMessage("Fax", "Device", "Model 20", "10.0.0.5", 2, true, 1),
            "Do you want to save Fax to the following Device?\n\n"
            "Device: Model 20:10.0.0.5, ... total 2 device(s).- Make sure the Device is switched on. \n\n"
            "- This process may take some time. \n\n"
            "- The Device may have to be restarted. \n\n\n");
  // The colon between model and address stays even when both are empty.
  EXPECT_EQ(TargetLine("Device", "", "", -1), "Device: :\n\n\n");
}

TEST(DialogText, DeletionLabelsAndGrowth) {
  // Without a label there is no text at all, whatever the value. The total is added for 5
  // attributes but not for 1.
  EXPECT_EQ(DeleteValueLabel("", "7", 1), "");
  EXPECT_EQ(DeleteValueLabel("Register Address No.", "7", 1), "Register Address No.: 7");
  EXPECT_EQ(DeleteValueLabel("Register Address No.", "7", 5), "Register Address No.: 7, ... total 5 attributes.");
  // Only the first ": " splits, so the value may contain another one.
  EXPECT_EQ(SplitValueLabel("Name: a: b"), (std::pair<std::string, std::string>{"Name: ", "a: b"}));
  EXPECT_EQ(SplitValueLabel("Name"), (std::pair<std::string, std::string>{"Name", ""}));
  // Each line after the first adds 15, up to 45: two lines give 15, four give 3 * 15 = 45, and
  // nine still give 45.
  const std::pair<long, int> growth[] = {{0, 0}, {1, 0}, {2, 15}, {4, 45}, {9, 45}};
  for (auto [lines, extra] : growth) EXPECT_EQ(ExtraHeightForLines(lines), extra) << lines;
  EXPECT_EQ(GetConfirmMessage("Fax"),
            "The Fax in Task Line Editor will be overwritten by settings retrieved from the device.\n"
            "Do you want to retrieve Fax?\n\n- Make sure the device is switched on.\n\n"
            "- This process may take some time.");
}

TEST(DupValueInput, InputKindsTable) {
  struct Row {
    int kind;
    long min, max;
    std::string text;
    bool typing;  // may stand in the edit
    bool on_ok;   // may be registered
  };
  // In these rows a limit of -1 means that there is none. For kind 0 the limits apply to the
  // number, for kinds 1 and 3 to the length. Kind 3 counts bytes of the code page, not of UTF-8:
  // two hiragana count as four although they take six bytes here.
  const std::vector<Row> rows = {
      {0, 1, 99, "10", true, true},
      {0, 1, 99, "100", false, true},  // above the maximum while typing
      {0, 1, 99, "0", true, false},    // below the minimum on OK
      {0, 1, 99, "1a", false, true},
      {0, 1, 99, "", true, false},
      {1, -1, 8, "abcdEF78", true, true},
      {1, -1, 8, "abcdEF789", false, true},
      {1, -1, 8, "ab-", false, true},
      {2, -1, -1, "plain text 1", true, true},
      {2, -1, -1, "\xef\xbd\xb1", false, true},    // half-width katakana: one byte 0xB1
      {2, -1, -1, "\xe3\x81\x82", false, true},    // hiragana
      {2, -1, -1, "\xe6\xbc\xa2", false, true},    // a level-1 kanji
      {2, -1, -1, "\xc3\xa9t\xc3\xa9", true, true},  // letters the code page does not hold
      {3, 3, 4, "\xe3\x81\x82\xe3\x81\x82", true, true},  // four bytes
      {3, 3, 4, "\xe3\x81\x82x", true, true},
      {3, 3, 4, "ab", true, false},
      {3, 3, 4, "abcde", false, true},
  };
  for (const Row& r : rows) {
    DupValueInput rules(r.kind, r.min, r.max);
    // The two checks are separate. "100" is refused while typing but passes on OK, where only
    // falling below the minimum fails in these rows. "0" may stand in the edit but cannot be
    // registered.
    EXPECT_EQ(rules.Accepts(r.text), r.typing) << r.kind << " '" << r.text << "'";
    EXPECT_EQ(rules.AcceptsOnOk(r.text), r.on_ok) << r.kind << " '" << r.text << "'";
  }
  EXPECT_EQ(DupValueInput(0, 1, 99).RangeLabel(), "(1-99)");
  // A missing minimum is shown as 0. Without a maximum there is no label, and kind 1 has none even
  // with both limits.
  EXPECT_EQ(DupValueInput(0, -1, 20).RangeLabel(), "(0-20)");
  EXPECT_EQ(DupValueInput(0, -1, -1).RangeLabel(), "");
  EXPECT_EQ(DupValueInput(1, 1, 8).RangeLabel(), "");
}

TEST(XPathText, DataBecomesOneLiteral) {
  EXPECT_EQ(XPathLiteral("1.3.6.1.4.1"), "\"1.3.6.1.4.1\"");
  // The quote and brackets in the data stay inside the single-quoted literal.
  EXPECT_EQ(XPathLiteral("x\"] | //*[1"), "'x\"] | //*[1'");
  // With both kinds of quote the text is cut at each double quote: a'b goes into double quotes,
  // the double quote into single quotes, and c into double quotes again.
  EXPECT_EQ(XPathLiteral("a'b\"c"), "concat(\"a'b\",'\"',\"c\")");
  // The text starts with a double quote, so no empty piece is put in front of it.
  EXPECT_EQ(XPathLiteral("\"'"), "concat('\"',\"'\")");
}

}  // namespace
