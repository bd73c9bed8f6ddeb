// The column table and the import/export frame: comment lines, header,
// column, key, duplicate and content checks, the size limit, the frames, the
// writer (read back by the frame itself, python3's csv and ssconvert) and the
// copying of item values.
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/csv_common.h>

#include <fd/testsupport.h>
#include <fd/testsupport/full_disk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "csv_test_util.h"

using qvstd::CQVString;

namespace {

// These tests run csv_common through a small derived class whose hooks give the answers a test has
// set and note what the base asked of them. Some tests call the single steps on a text written to
// a temporary folder: read() fills the grid, then the checks work on it. Others run the whole
// import() or export_() and compare the reported codes, the converted flag and the bytes on disk.
// A loaded grid stays until destroy(), so most tests take a new Table for each input. Name and
// Number carry both flags and are required and checked for duplicates; Note may be absent.
const csv_struct kTable[] = {
    {"Name", true, true},
    {"Number", true, true},
    {"Note", false, false},
};

// A derived class with plain hooks: the checks of the base as its validate,
// rows given by the test as its data.
class Table : public csv_common {
 public:
  // The 3 is the number of rows in kTable and has to change with it. The versions argument is a
  // comma-separated list of what an import accepts, and an export writes that same list into its
  // header.
  explicit Table(const char* versions = "1.0,1.1", const char* service = "Svc")
      : csv_common(kTable, 3, versions, service) {}

  void set_path(const std::string& path) { m_file_path = path; }
  csv_error_code read_file() { return read(); }
  csv_error_code check() { return common_validate(); }
  csv_error_code header() { return header_validate(); }
  int header_row() const { return m_header_row; }

  // The brackets make the result differ from the plain column name. The cut to the buffer's size
  // is left to copy_displayname().
  csv_error_code get_displayname(const char* column, char*& display) override {
    copy_displayname((std::string("[") + column + "]").c_str(), display);
    return csv_ok;
  }
  // The same answer serves import and export. With csv_cancel the frame ends without a report, a
  // conversion or a file.
  csv_error_code select_import_file() override { return select_answer; }
  csv_error_code validate() override { return common_validate(); }
  csv_error_code csv_to_propertymap() override {
    // Set before the answer is given, so the flag tells that the frame got as far as converting,
    // whatever the hook then returns.
    converted = true;
    return convert_answer;
  }
  csv_error_code select_export_file() override { return select_answer; }
  // Inserts the data rows alone; the version line and the column line in the exported file come
  // from the frame. A row may have fewer or more cells than kTable has columns, and the writer
  // evens that out.
  csv_error_code propertymap_to_csv() override {
    for (const auto& row : data) {
      for (const std::string& text : row) m_cell.insert(cell::translated(text).c_str());
      m_cell.move_to_next_line();
    }
    return csv_ok;
  }
  void report_error(csv_error_code code) override { reported.push_back(code); }

  csv_error_code select_answer = csv_ok;
  csv_error_code convert_answer = csv_ok;
  bool converted = false;
  std::vector<std::vector<std::string>> data;
  std::vector<csv_error_code> reported;
};

// The name is fixed, so a second call with the same folder replaces the earlier file. SizeLimit
// and ReadLoadsOnceUntilDestroyed rely on this.
std::string file_with(const fd::test::TempDir& dir, const std::string& text) {
  std::string path = dir.file("table.csv");
  fd::test::write_text(path, text);
  return path;
}

// The checks' answer for TEXT.
csv_error_code checked(const std::string& text, Table& table) {
  // The folder object ends with this function, so callers can ask the table just for what
  // read_file() has already loaded.
  fd::test::TempDir dir("csvcommon");
  table.set_path(file_with(dir, text));
  csv_error_code result = table.read_file();
  // A read failure is returned as it is, and the checks are not run on a grid that was not filled.
  return result == csv_ok ? table.check() : result;
}

}  // namespace

TEST(CsvCommon, CommentLinesComeBeforeTheHeader) {
  Table table;
  EXPECT_EQ(checked(";x\r\n;y\r\nVersion:1.0,Service:Svc\r\nName,Number\r\n;a,1\r\n", table), csv_ok);
  // Rows count from 0: ";x" is 0, ";y" is 1, the version line is 2 and the column line is 3, which
  // leaves one data row.
  EXPECT_EQ(table.header_row(), 2);
  EXPECT_EQ(table.get_columnrow_index(), 3);
  EXPECT_EQ(table.get_rows_count(), 1);  // ";a" after the header is data
  EXPECT_EQ(table.get_cols_count(), 2);
}

TEST(CsvCommon, HeaderChecks) {
  // The accepted versions are 1.0 and 1.1, yet "1", an empty version and the quoted full list pass
  // too, as does an extra third cell. The service must match in case and length, and a leading
  // space or swapped cells are refused.
  struct Case {
    const char* header;
    csv_error_code code;
  } cases[] = {
      {"Version:1.1,Service:Svc", csv_ok},
      {"Version:1,Service:Svc", csv_ok},
      {"Version:,Service:Svc,extra", csv_ok},
      {"\"Version:1.0,1.1\",Service:Svc", csv_ok},
      {"Version:2.0,Service:Svc", csv_header_error},
      {"Version:1.0,Service:svc", csv_header_error},
      {"Version:1.0,Service:Svc2", csv_header_error},
      {"Version:1.0", csv_header_error},
      {" Version:1.0,Service:Svc", csv_header_error},
      {"Service:Svc,Version:1.0", csv_header_error},
  };
  for (const Case& c : cases) {
    // A new table for each case: read() keeps a grid it has already loaded, so a shared one would
    // go on checking the first header.
    Table table;
    EXPECT_EQ(checked(std::string(c.header) + "\r\nName,Number\r\nn,1\r\n", table), c.code) << c.header;
  }
  Table table;
  checked("Version:1.1,Service:Svc\r\nName,Number\r\nn,1\r\n", table);
  EXPECT_STREQ(table.file_version(), "1.1");
  EXPECT_STREQ(table.file_service(), "Svc");
}

TEST(CsvCommon, ColumnKeyDuplicateAndContentChecks) {
  // In the "first repeated from the top" case the column reads a, b, b, a. The second b comes
  // before the second a, but a is reported, because it is the topmost value that occurs again
  // further down. Empty cells are left out of this comparison.
  struct Case {
    const char* name;
    const char* body;
    csv_error_code code;
    const char* detail;  // missing key, or duplicate value
  } cases[] = {
      {"unknown extra column", "Other,Name,Number\r\nx,n,1\r\n", csv_ok, nullptr},
      {"known name twice", "Name,Number,Name\r\nn,1,m\r\n", csv_format_error, nullptr},
      {"missing key", "Name,Note\r\nn,x\r\n", csv_missing_column, "Number"},
      {"empty cells are no duplicates", "Name,Number\r\n,1\r\n,2\r\n", csv_ok, nullptr},
      {"duplicate", "Name,Number\r\nx,1\r\nx,2\r\n", csv_duplicate_value, "x"},
      {"first repeated from the top: a", "Name,Number\r\na,1\r\nb,2\r\nb,3\r\na,4\r\n", csv_duplicate_value, "a"},
      {"second column", "Name,Number\r\na,1\r\nb,1\r\n", csv_duplicate_value, "1"},
      {"no data line", "Name,Number\r\n", csv_format_error, nullptr},
      {"data line too short", "Name,Number\r\nn\r\n", csv_format_error, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    EXPECT_EQ(checked(std::string("Version:1.0,Service:Svc\r\n") + c.body, table), c.code);
    if (c.code == csv_missing_column) {
      EXPECT_STREQ(table.missing_key(), c.detail);
    }
    if (c.code == csv_duplicate_value) {
      EXPECT_STREQ(table.duplicate_value(), c.detail);
      // The detail's first character tells the column: "1" is a value of Number, while "x" and "a"
      // are values of Name.
      EXPECT_STREQ(table.duplicate_column(), c.detail[0] == '1' ? "Number" : "Name");
    }
  }
  Table empty;
  // The answer is not looked at here, since the "no data line" case already expects
  // csv_format_error. What matters is that the row count comes out as 0.
  checked("Version:1.0,Service:Svc\r\nName,Number\r\n", empty);
  EXPECT_EQ(empty.get_rows_count(), 0);
}

TEST(CsvCommon, SizeLimit) {
  fd::test::TempDir dir("csvcommon");
  const std::string head = "Version:1.0,Service:Svc\r\nName,Number\r\n";
  for (long long size : {csv_common::kMaxFileSize, csv_common::kMaxFileSize + 1}) {
    // The 4 stands for "n," and the closing CR LF, two bytes each, so head, filler and these add
    // up to exactly the wanted size.
    std::string text = head + "n," + std::string(static_cast<size_t>(size) - head.size() - 4, '1') + "\r\n";
    ASSERT_EQ(static_cast<long long>(text.size()), size);
    std::string path = file_with(dir, text);
    // The limit itself is still accepted and one byte more is refused. The static check and read()
    // must agree on that border.
    EXPECT_EQ(csv_common::file_size_validate(path.c_str()),
              size == csv_common::kMaxFileSize ? csv_ok : csv_file_too_large);
    Table table;
    table.set_path(path);
    EXPECT_EQ(table.read_file(), size == csv_common::kMaxFileSize ? csv_ok : csv_file_too_large);
  }
  EXPECT_EQ(csv_common::file_size_validate(dir.file("missing.csv").c_str()), csv_no_file);
}

TEST(CsvCommon, PathsLongerThan260BytesWork) {
  fd::test::TempDir dir("csvcommon");
  // Each round adds 61 characters, so the loop stops soon after 400. The depth comes from many
  // short names because a single file name has a much lower limit than a whole path.
  std::string folder = dir.path();
  while (folder.size() < 400) folder += "/" + std::string(60, 'd');
  ASSERT_TRUE(std::filesystem::create_directories(folder));
  Table writer;
  writer.set_path(folder + "/table.csv");
  writer.data = {{"n", "1", ""}};
  writer.export_();
  EXPECT_EQ(writer.reported, std::vector<csv_error_code>{csv_export_done});
  Table reader;
  reader.set_path(folder + "/table.csv");
  // The import goes through the same long path, so reading is covered as well as writing.
  reader.import();
  EXPECT_TRUE(reader.converted);
}

TEST(CsvCommon, ReadLoadsOnceUntilDestroyed) {
  fd::test::TempDir dir("csvcommon");
  Table table;
  table.set_path(file_with(dir, "Version:1.0,Service:Svc\r\nName,Number\r\nn,1\r\n"));
  ASSERT_EQ(table.read_file(), csv_ok);
  // Empties the very file that was loaded. The next read still answers csv_ok from the grid, and
  // the one after destroy() goes back to the disk and finds nothing.
  fd::test::write_text(dir.file("table.csv"), "");
  EXPECT_EQ(table.read_file(), csv_ok);  // the grid still holds the first file
  table.destroy();
  EXPECT_EQ(table.read_file(), csv_empty_file);
}

TEST(CsvCommon, ImportFrame) {
  fd::test::TempDir dir("csvcommon");
  std::string good = dir.file("good.csv");
  fd::test::write_text(good, "Version:1.0,Service:Svc\r\nName,Number\r\nn,1\r\n");
  // A csv_ok from the conversion is not reported, while another code such as csv_import_done is
  // passed on. A missing file is reported before the conversion is reached.
  struct Case {
    const char* name;
    csv_error_code select;
    std::string path;
    csv_error_code convert;
    std::vector<csv_error_code> reported;
    bool converted;
  } cases[] = {
      {"cancelled", csv_cancel, good, csv_ok, {}, false},
      {"all well", csv_ok, good, csv_ok, {}, true},
      {"conversion result reported", csv_ok, good, csv_import_done, {csv_import_done}, true},
      {"missing file", csv_ok, dir.file("none.csv"), csv_ok, {csv_no_file}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table table;
    table.set_path(c.path);
    table.select_answer = c.select;
    table.convert_answer = c.convert;
    table.import();
    EXPECT_EQ(table.reported, c.reported);
    EXPECT_EQ(table.converted, c.converted);
  }
}

TEST(CsvCommon, ExportWritesTheTable) {
  fd::test::TempDir dir("csvcommon");
  Table table("1.0", "Svc");
  table.set_path(dir.file("out.csv"));
  // The rows have three, two and four cells. The file shows the short one filled up to "b,2," and
  // the fourth cell of the last one dropped; the version line is padded to three cells in the same
  // way.
  table.data = {{"a", "1", "x"}, {"b", "2"}, {"c", "3", "y", "beyond"}};
  table.export_();
  EXPECT_EQ(table.reported, std::vector<csv_error_code>{csv_export_done});
  EXPECT_EQ(fd::test::read_text(dir.file("out.csv")),
            "Version:1.0,Service:Svc,\r\nName,Number,Note\r\na,1,x\r\nb,2,\r\nc,3,y\r\n");

  Table cancelled;
  cancelled.set_path(dir.file("never.csv"));
  cancelled.select_answer = csv_cancel;
  cancelled.export_();
  EXPECT_TRUE(cancelled.reported.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file("never.csv")));
}

TEST(CsvCommon, ExportedFileReadsBackEverywhere) {
  fd::test::TempDir dir("csvcommon");
  const std::vector<std::vector<std::string>> data = {
      {"plain", "1", "note"}, {"with,comma", "2", "say \"hi\""}, {"two\r\nlines", "3", ""}};
  Table writer;  // several accepted versions: "1.0,1.1"
  writer.set_path(dir.file("out.csv"));
  writer.data = data;
  writer.export_();
  ASSERT_EQ(writer.reported, std::vector<csv_error_code>{csv_export_done});

  Table reader;
  reader.set_path(dir.file("out.csv"));
  reader.import();
  EXPECT_TRUE(reader.reported.empty());
  ASSERT_TRUE(reader.converted);
  // Data rows count from 1 when a column is reached by name, so data[0] is found at index 1.
  for (size_t r = 0; r < data.size(); ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(reader.get_cell()[kTable[c].name][static_cast<int>(r) + 1], data[r][c]);

  // The version list contains a comma, so it must be written in quotes to come back as one cell.
  // The empty third cell is the padding to the table's width.
  std::vector<std::vector<std::string>> expected = {{"Version:1.0,1.1", "Service:Svc", ""}, {"Name", "Number", "Note"}};
  expected.insert(expected.end(), data.begin(), data.end());
  auto python = python_csv_rows(dir, {dir.file("out.csv")});
  ASSERT_EQ(python.size(), 1u);
  EXPECT_EQ(python[0], expected);

  std::string ssconvert = fd::test::find_program("ssconvert");
  // A missing ssconvert fails the test instead of skipping it.
  ASSERT_FALSE(ssconvert.empty()) << "ssconvert (gnumeric) is needed";
  // ssconvert reads the file as a spreadsheet and writes it back with its own
  // CSV writer; python3 compares what it wrote.
  std::string out;
  ASSERT_EQ(fd::test::run({ssconvert, "--import-type=Gnumeric_stf:stf_csvtab", "--export-type=Gnumeric_stf:stf_csv",
                           dir.file("out.csv"), dir.file("converted.csv")},
                          &out),
            0)
      << out;
  auto converted = python_csv_rows(dir, {dir.file("converted.csv")});
  ASSERT_EQ(converted.size(), 1u);
  auto expected_lf = expected;
  // Row 4 is data[2], since the version and column lines take rows 0 and 1.
  expected_lf[4][0] = "two\nlines";  // a spreadsheet cell keeps LF for a line break
  EXPECT_TRUE(converted[0] == expected || converted[0] == expected_lf) << out;
}

TEST(CsvCommon, WriteFailures) {
  fd::test::TempDir dir("csvcommon");
  Table table;
  // The parent folder does not exist and the export must not create it; the answer is
  // csv_create_error.
  table.set_path(dir.file("no/such/folder/out.csv"));
  table.data = {{"a", "1", ""}};
  table.export_();
  EXPECT_EQ(table.reported, std::vector<csv_error_code>{csv_create_error});

  fd::test::FullDisk disk(64 * 1024);
  // The skip comes after the missing-folder check, so that part has run even where no small disk
  // can be set up.
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  std::string path = disk.folder() + "/out.csv";
  fd::test::write_text(path, "earlier");
  Table big;
  big.set_path(path);
  // A row takes 39 bytes with its separators and line end, so 20000 rows make about 780000 bytes
  // against a disk of 64 KiB.
  big.data.assign(20000, {"name", "12345", "a note that fills the disk"});
  big.export_();
  EXPECT_EQ(big.reported, std::vector<csv_error_code>{csv_disk_full});
  // A failed export must leave the earlier file as it was, so the target may not be emptied before
  // the new content is completely written.
  EXPECT_EQ(fd::test::read_text(path), "earlier");
}

TEST(CsvCommon, DisplayNameIsCutToItsBuffer) {
  Table table;
  // The 8 extra bytes filled with '#' show a write past the end: the text may use kDisplayNameSize
  // bytes with its closing NUL, and the byte after them must still be '#'.
  char buffer[csv_common::kDisplayNameSize + 8];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  char* display = buffer;
  std::string longname(400, 'n');
  ASSERT_EQ(table.get_displayname(longname.c_str(), display), csv_ok);
  EXPECT_EQ(std::strlen(buffer), static_cast<size_t>(csv_common::kDisplayNameSize - 1));
  EXPECT_EQ(buffer[csv_common::kDisplayNameSize], '#');
}

TEST(CsvCommon, SetStateBySourceCopiesValues) {
  // Port is 80 in each structure built here, which gives the case of an equal value whose state
  // has to stay Origin.
  auto make = [](const char* name, const char* address, std::vector<const char*> tags) {
    auto* item = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, name);
    item->append(new CRVPropertyMapString("Address", address));
    item->append(new CRVPropertyMapNumberUnsigned("Port", 80));
    auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Tags");
    for (const char* tag : tags) list->append(new CRVPropertyMapString("Tag", tag));
    item->append(list);
    return item;
  };
  // The target is "Entry#3" and the source "Entry": the number after '#' does not keep them from
  // matching.
  std::unique_ptr<CRVPropertyMapListOrStruct> target(make("Entry#3", "a", {"t1", "t2"}));
  std::unique_ptr<CRVPropertyMapListOrStruct> source(make("Entry", "b", {"t3"}));
  csv_common::set_state_by_source(source.get(), target.get());
  auto* address = target->find("Address")->getPropertyMapString();
  EXPECT_EQ(address->getValue(), CQVString("b"));
  EXPECT_EQ(address->getState(), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(target->find("Port")->getState(), CRVPropertyMap::Origin);  // same value
  auto* tags = target->find("Tags")->getPropertyMapListOrStruct();
  // The list takes over the source's children instead of merging them: t1 and t2 are gone and t3
  // is left. With two children there before, the new one gets number 3.
  ASSERT_EQ(tags->count(), 1u);
  EXPECT_EQ((*tags)[0]->getPropertyMapString()->getValue(), CQVString("t3"));
  EXPECT_EQ((*tags)[0]->getAttrName(), CQVString("Tag#3"));  // numbered on from the children count

  // Another name or type: nothing changes.
  std::unique_ptr<CRVPropertyMapListOrStruct> other(make("Other", "c", {}));
  csv_common::set_state_by_source(other.get(), target.get());
  EXPECT_EQ(address->getValue(), CQVString("b"));
  // Same name as the target but a string, not a structure, so the type alone must stop the copy. A
  // null source is accepted and changes nothing either.
  CRVPropertyMapString text("Entry", "x");
  csv_common::set_state_by_source(&text, target.get());
  csv_common::set_state_by_source(nullptr, target.get());
  EXPECT_EQ(tags->count(), 1u);
}
