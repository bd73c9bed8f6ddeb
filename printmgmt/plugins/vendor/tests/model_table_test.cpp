// The add-on's model table: the file form, the levels it decides, and
// malformed files reported with their line and never half loaded.
#include "model_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vxmiaddon::CModelTable;

// Parses one well-formed text, then asks the table about model and product pairs. A row holds
// model and level, or model, product and level; a row with a product applies to that product
// alone, and a row without one covers the model's other products.
TEST(ModelTable, RowsAndTheLevelsTheyDecide) {
  CModelTable table;
  unsigned line = 99;
  std::string error;
  // A byte-order mark, comments, blank lines, CRLF and spaces around fields.
  ASSERT_TRUE(table.parse("\xEF\xBB\xBF# models\r\n\r\n  Opalis 1 |2\r\n"
                          "Sub | p-a | 5\n"
                          "Sub|p-other|6\n"
                          "Sub | 4\n"
                          "Only Sub | p-other | 6\n"
                          "Caf\xC3\xA9 | 7\n",
                          &line, &error))
      << line << ": " << error;
  // The comment line and the blank line give no row, which leaves six of the eight lines.
  ASSERT_EQ(table.rows().size(), 6u);
  // Spaces around a field are trimmed, but the one inside the name stays.
  EXPECT_EQ(table.rows()[0].model, "Opalis 1");
  EXPECT_EQ(table.rows()[1].product, "p-a");

  struct Case {
    const char* model;
    const char* product;
    bool supported;
    unsigned long level;
  };
  // For "Sub" with "p-b", the rows for "p-a" (5) and "p-other" (6) do not match, so the row
  // without a product gives 4. "Only Sub" has no such row: it is supported, yet its level is 0, a
  // value no row may hold.
  const Case cases[] = {
      {"Opalis 1", "any", true, 2},
      {"opalis 1", "any", false, 0},   // letter case counts
      {"Opalis 1 ", "any", false, 0},  // so does every byte
      {"Sub", "p-a", true, 5},
      {"Sub", "p-b", true, 4},  // the sub-tables do not decide, the later row does
      {"Sub", nullptr, true, 4},
      {"Only Sub", "p-b", true, 0},  // nothing decides
      {"Only Sub", "p-other", true, 6},
      {"Caf\xC3\xA9", "x", true, 7},
      {"Unknown", "p-a", false, 0},
      {nullptr, "p-a", false, 0},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, so null cases are named in words.
    SCOPED_TRACE(std::string(c.model ? c.model : "(null)") + " / " + (c.product ? c.product : "(null)"));
    EXPECT_EQ(table.supports(c.model), c.supported);
    EXPECT_EQ(table.level(c.model, c.product), c.level);
  }
}

TEST(ModelTable, MalformedFilesAreReportedWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    unsigned line;
    const char* message;
  };
  // Lines count from 1, and a duplicate is reported at the later row while the message names the
  // earlier one. A model's own row closes it to further product rows, so these must come first.
  const Case cases[] = {
      {"missing level", "A | 1\nB\n", 2, "missing field"},
      {"empty level", "A | 1\nB | \n", 2, "missing field"},
      {"empty name", " | 3\n", 1, "missing field"},
      {"empty product", "A |  | 3\n", 1, "missing field"},
      {"extra field", "A | p | 1 | 2\n", 1, "too many fields"},
      {"level not a number", "A | 1\n# c\nB | two\n", 3, "bad level \"two\""},
      {"level 0", "A | 0\n", 1, "bad level \"0\""},
      {"level 8", "A | 8\n", 1, "bad level \"8\""},
      {"negative level", "A | -1\n", 1, "bad level \"-1\""},
      {"same model twice", "A | 1\nB | 2\nA | 3\n", 3, "duplicate row: line 1"},
      {"same product twice", "A | p | 1\nA | p | 2\n", 2, "duplicate row: line 1"},
      {"product after the model's own row", "A | 1\nA | p | 2\n", 2, "duplicate row: line 1"},
      {"not UTF-8", "A | 1\n\xFF\xFE | 2\n", 2, "not UTF-8"},
      {"overlong UTF-8", "A\xC0\xAF | 2\n", 1, "not UTF-8"},
      {"cut-off UTF-8", "A | 1\nB\xE2\x82", 2, "not UTF-8"},
      {"empty", "", 1, "no model rows"},
      {"comments only", "# none\n\n", 3, "no model rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CModelTable table;
    unsigned line = 0;
    std::string error;
    // Fills the table first; otherwise the checks for emptiness below would also pass if a failed
    // parse left the table untouched.
    ASSERT_TRUE(table.parse("Kept | 1\n", &line, &error));
    EXPECT_FALSE(table.parse(c.text, &line, &error));
    EXPECT_EQ(line, c.line);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Nothing is kept of a malformed file, nor of the table before it.
    EXPECT_TRUE(table.rows().empty());
    EXPECT_FALSE(table.supports("Kept"));
    // Several cases have a valid "A" row before the fault, which must not survive either.
    EXPECT_FALSE(table.supports("A"));
  }
}

TEST(ModelTable, FilesOnDisk) {
  CModelTable table;
  // Starts at a value other than 0, so the check below proves that load() wrote it.
  unsigned line = 99;
  std::string error;
  EXPECT_FALSE(table.load(VXMI_TEST_DATA "/no-such-file.txt", &line, &error));
  EXPECT_EQ(line, 0u);
  EXPECT_FALSE(error.empty());

  // The shipped table names every model of the per-model plug-ins.
  ASSERT_TRUE(table.load(VXMI_SHIPPED_MODELS, &line, &error)) << line << ": " << error;
  for (const char* model : {"Opalis 3320", "Opalis 3342", "Welby 1027", "Welby 1020", "Welby 1027 EPS",
                            "Welby 1020 EPS", "Opalis 3340", "Opalis 3435", "Opalis 3445"}) {
    SCOPED_TRACE(model);
    EXPECT_TRUE(table.supports(model));
    // At least 1 means that some row decides for this product; 0 would pass supports() but give no
    // level.
    EXPECT_GE(table.level(model, "1.3.6.1.4.1.253.8.62.1.20.4.22"), 1u);
  }
}

}  // namespace
