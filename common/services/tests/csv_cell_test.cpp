// The CSV grid: the parser against python3's csv module (where the grid
// deliberately differs, its own answer), read failures, column views and
// quoting.
#include <rvcommon/cell.h>

#include <fd/testsupport.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv_test_util.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Reads the grid through its row index, so it needs row access, not column access, to be in force.
Rows rows_of(const cell& grid) {
  Rows rows;
  for (int r = 0; r < grid.row_count(); ++r) {
    const csv_row_col& row = grid[r];
    std::vector<std::string> cells;
    for (int c = 0; c < row.size(); ++c) cells.emplace_back(row[c]);
    rows.push_back(cells);
  }
  return rows;
}

// The cases feed both parsers from the same bytes: expected is the grid's answer, and as_python
// tells whether python's must equal it.
struct ParseCase {
  const char* name;
  std::string bytes;
  Rows expected;
  bool as_python;  // python3's csv reads the same rows
};

}  // namespace

TEST(CsvCell, ParsesLikePythonCsvExceptWhereItsOwnRulesDiffer) {
  const std::vector<ParseCase> cases = {
      {"plain", "a,b,c\r\nd,e,f\r\n", {{"a", "b", "c"}, {"d", "e", "f"}}, true},
      {"quoted comma and doubled quotes", "a,\"b,c\",\"d\"\"e\"\r\n", {{"a", "b,c", "d\"e"}}, true},
      {"CR LF inside quotes", "\"x\r\ny\",z\r\n", {{"x\r\ny", "z"}}, true},
      {"empty cells", ",,\r\n\"\",x\r\n", {{"", "", ""}, {"", "x"}}, true},
      {"quotes only", "\"\"\"\"\r\n", {{"\""}}, true},
      {"last line without LF", "a,b\r", {{"a", "b"}}, true},
      // The grid's own rules.
      {"LF inside a plain cell is text", "a\nb,c\r\n", {{"a\nb", "c"}}, false},
      {"a quote opens quoting mid-cell", "a\"b,c\"\r\n", {{"ab,c"}}, false},
      {"an empty line is a row with one empty cell", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}, false},
      {"the byte after CR is skipped", "a\rxb\r\n", {{"a"}, {"b"}}, false},
  };
  fd::test::TempDir dir("csvcell");
  std::vector<std::string> files;
  for (size_t i = 0; i < cases.size(); ++i) {
    files.push_back(dir.file("case" + std::to_string(i) + ".csv"));
    fd::test::write_text(files.back(), cases[i].bytes);
  }
  // One call reads all the files, and its results are matched to the cases by index, so their
  // number is checked first.
  const std::vector<Rows> python = python_csv_rows(dir, files);
  ASSERT_EQ(python.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    cell grid;
    ASSERT_EQ(grid.read(files[i].c_str()), csv_ok);
    EXPECT_EQ(rows_of(grid), cases[i].expected);
    // Python must disagree on the remaining cases. A rule listed as the grid's own that python
    // turned out to share would fail here.
    if (cases[i].as_python)
      EXPECT_EQ(python[i], cases[i].expected);
    else
      EXPECT_NE(python[i], cases[i].expected);
  }
}

TEST(CsvCell, ReadAndFormatFailures) {
  fd::test::TempDir dir("csvcell");
  struct Case {
    const char* name;
    std::string bytes;
    csv_error_code code;
    // Stays 0 on a format error even when complete lines came first, so a failed read leaves no
    // partial grid. Only CR ends a row: text closed by LF alone reads as ok but yields nothing.
    int rows;
  } cases[] = {
      {"empty file", "", csv_empty_file, 0},
      {"no line end", "a,b", csv_format_error, 0},
      {"LF only: no row", "a,b\n", csv_ok, 0},
      {"text after a closing quote", "\"abc\"x,\r\n", csv_format_error, 0},
      {"quote never closed", "\"abc\r\n", csv_format_error, 0},
      {"quote as last byte", "a,\"", csv_format_error, 0},
      {"format error after good lines", "a\r\n\"b\"c\r\n", csv_format_error, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("f.csv");
    fd::test::write_text(path, c.bytes);
    cell grid;
    EXPECT_EQ(grid.read(path.c_str()), c.code);
    EXPECT_EQ(grid.row_count(), c.rows);
  }
  cell grid;
  EXPECT_EQ(grid.read(dir.file("missing.csv").c_str()), csv_read_error);
  EXPECT_EQ(grid.read(nullptr), csv_read_error);
}

TEST(CsvCell, ColumnViews) {
  fd::test::TempDir dir("csvcell");
  std::string path = dir.file("t.csv");
  fd::test::write_text(path, "Version:1,Service:s\r\nName,Value\r\nn1,v1\r\nn2,v2\r\n");
  cell grid;
  EXPECT_EQ(grid.create_columns(0), csv_format_error);  // nothing loaded
  ASSERT_EQ(grid.read(path.c_str()), csv_ok);
  EXPECT_EQ(&grid["Name"], &cell::EMPTY_ROW_COL);  // views not built yet
  EXPECT_EQ(grid.create_columns(-1), csv_format_error);
  // The argument is the index of the row that holds the column names. Row 0 has other content
  // here, so the names come from row 1 and the views start there.
  ASSERT_EQ(grid.create_columns(1), csv_ok);

  const csv_row_col& value = grid["Value"];
  // The view counts its heading: Value, v1 and v2 make three cells, with indexes 0 to 2. Anything
  // outside gives null, not an empty text.
  ASSERT_EQ(value.size(), 3);
  EXPECT_STREQ(value[0], "Value");
  EXPECT_STREQ(value[2], "v2");
  EXPECT_EQ(value[3], nullptr);
  EXPECT_EQ(value[-1], nullptr);
  // Names are matched with case. An unknown name yields the shared EMPTY_ROW_COL object, so the
  // checks compare addresses.
  EXPECT_EQ(&grid["value"], &cell::EMPTY_ROW_COL);
  EXPECT_EQ(&grid[static_cast<const char*>(nullptr)], &cell::EMPTY_ROW_COL);

  // Switches what a number in brackets means. By column, [0][1] is the second cell of the Name
  // column, and index 2 is past the two columns; by row, index 0 is again the first line of the
  // file.
  grid.set_access_cell_by(by_column);
  EXPECT_STREQ(grid[0][1], "n1");
  EXPECT_EQ(&grid[2], &cell::EMPTY_ROW_COL);
  grid.set_access_cell_by(by_row);
  EXPECT_STREQ(grid[0][0], "Version:1");
  EXPECT_EQ(&grid[-1], &cell::EMPTY_ROW_COL);

  grid.destroy();
  EXPECT_EQ(grid.row_count(), 0);
  EXPECT_EQ(&grid["Name"], &cell::EMPTY_ROW_COL);
}

TEST(CsvCell, RowsOfDifferentLengthRefuseColumnViews) {
  fd::test::TempDir dir("csvcell");
  // In the second text the blank line is what breaks the shape: it counts as a row with one cell
  // among rows of two.
  for (const char* text : {"A,B\r\n1,2\r\n3\r\n", "A,B\r\n1,2\r\n\r\n3,4\r\n"}) {
    std::string path = dir.file("t.csv");
    fd::test::write_text(path, text);
    cell grid;
    ASSERT_EQ(grid.read(path.c_str()), csv_ok);
    EXPECT_EQ(grid.create_columns(0), csv_format_error) << text;
  }
}

TEST(CsvCell, Translate) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ab", "ab"},
      {"a,b", "\"a,b\""},
      {"\"say hi\"", "\"\"\"say hi\"\"\""},
      {"\"\"", "\"\"\"\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // translate() takes the pointer by reference and may put a longer text in its place, so the
    // pointer that is freed must be the one held after the call. A text of two quotes grows to
    // six: each is doubled and a pair goes around them.
    char* text = cell::duplicate(c.in);
    cell::translate(text);
    EXPECT_STREQ(text, c.out) << c.in;
    EXPECT_EQ(cell::translated(c.in), c.out);
    delete[] text;
  }
  char* none = nullptr;
  cell::translate(none);
  EXPECT_EQ(none, nullptr);
}

TEST(CsvCell, InsertBuildsRows) {
  cell grid;
  grid.insert("a");
  // A null text still adds a cell, an empty one.
  grid.insert(static_cast<const char*>(nullptr));
  grid.move_to_next_line();
  grid.move_to_next_line();  // nothing inserted: an empty row
  grid.insert(mfcstd::CString("c"));
  grid.move_to_next_line();
  // The row without inserts has no cells at all, unlike an empty line read from a file, which
  // gives one empty cell.
  EXPECT_EQ(rows_of(grid), (Rows{{"a", ""}, {}, {"c"}}));
}
