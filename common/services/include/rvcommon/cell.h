// The CSV grid of the common services library: the result codes of the CSV
// table library, a row or column of texts, and `cell`, which parses a whole
// CSV file into rows, offers column views of them and quotes texts for
// writing.
//
// The parser's own rules (not those of RFC 4180): a CR ends a line and the
// byte after it is skipped whatever it is; an LF outside quotes is text; a
// double quote opens quoting anywhere in a cell; the last byte must be CR or
// LF.  Bytes are kept as they are (no character-set conversion).
//
// Texts of rows are heap texts made with new[] (cell::duplicate); a row frees
// them, a column view only points at them.  Nothing here logs or locks.
#pragma once

#include <rvcommon_export.h>

#include <mfcstd/CString.h>

#include <string>
#include <string_view>
#include <vector>

// Results of the CSV library, the job-template checks and the import report.
// Other modules pass the numbers on, so they never change.
enum csv_error_code : int {
  csv_ok = 0,
  csv_cancel = 1,
  csv_empty_file = 2,
  csv_read_error = 3,
  csv_no_file = 4,
  csv_format_error = 5,
  csv_header_error = 6,
  csv_missing_column = 7,
  csv_file_too_large = 8,
  csv_duplicate_value = 9,
  csv_import_done = 10,
  csv_import_partial = 11,
  csv_item_exists = 12,
  csv_create_error = 13,
  csv_disk_full = 14,
  csv_export_done = 15,
  jt_element_missing = 29,
  csv_name_column_missing = 30,
  jt_many_file_transfers = 31,
  jt_many_mail_destinations = 32,
  jt_no_destination = 33,
  jt_device_mismatch = 35,
  jt_profile_error = 36,
  jt_no_file = 37,
  csv_table_not_found = 38,
  jt_file_too_large = 39,
  jt_operator_inputs = 51,
  csv_unknown_error = 9999,
};

// How cell::operator[](int) reads the grid.
enum by_what : int { by_row = 0, by_column = 1 };

// One row (owning its texts) or one column view (pointing at the rows'
// texts).  A view is emptied with release_all before it is deleted.
class RVCOMMON_EXPORT csv_row_col {
 public:
  csv_row_col() = default;
  virtual ~csv_row_col();
  csv_row_col(const csv_row_col&) = delete;
  csv_row_col& operator=(const csv_row_col&) = delete;

  int size() const { return static_cast<int>(m_cells.size()); }
  // The text at INDEX; null when INDEX is negative or not below size().
  const char* operator[](int index) const;
  // Appends TEXT and takes it over (a heap text made with new[]).
  void append(char* text) { m_cells.push_back(text); }
  // Appends a new copy of TEXT (null: an empty text).
  void append_copy(const char* text);
  // Frees every text and empties the list.
  void clear();
  // Drops the pointers without freeing them (for column views).
  void release_all() { m_cells.clear(); }

 private:
  std::vector<char*> m_cells;
};

class RVCOMMON_EXPORT cell {
 public:
  // The empty row or column every failed lookup returns.
  static const csv_row_col EMPTY_ROW_COL;

  cell();
  ~cell();
  cell(const cell&) = delete;
  cell& operator=(const cell&) = delete;

  // Loads and parses the whole file: 2 for an empty file, 3 when it cannot be
  // opened or read, 5 for text that is not valid CSV, 9999 without memory.
  csv_error_code read(const char* path);
  // Builds one view per column from FIRST_ROW down to the last row; 5 when
  // nothing is loaded, FIRST_ROW is negative or a row's length differs.
  csv_error_code create_columns(int first_row);

  // Appends a copy of TEXT (null: empty) to the line under construction.
  void insert(const char* text);
  void insert(const mfcstd::CString& text) { insert(text.GetString()); }
  // Appends the line under construction to the rows and starts a new one.
  void move_to_next_line();

  // Quotes TEXT for writing when it holds a double quote, a comma, CR or LF:
  // doubles every double quote and frames the text in double quotes.  TEXT is
  // a heap text made with new[]; it is replaced by a new one and freed.
  static void translate(char*& text);
  // The same on a value.
  static std::string translated(std::string_view text);
  // A new[] copy of TEXT (null: an empty text).
  static char* duplicate(const char* text);

  void set_access_cell_by(by_what how) { m_access_by = how; }
  int row_count() const { return static_cast<int>(m_rows.size()); }
  bool is_loaded() const { return m_loaded; }
  // Frees every row and column view; the grid is empty afterwards.
  void destroy();

  // The column view whose name (first cell) is NAME, byte for byte.
  const csv_row_col& operator[](const char* name) const;
  // A row (by_row) or column view (by_column) by index.
  const csv_row_col& operator[](int index) const;

 private:
  csv_error_code parse(char* text, unsigned length);
  void clear_columns();

  bool m_loaded = false;
  bool m_has_columns = false;
  std::vector<csv_row_col*> m_rows;
  std::vector<csv_row_col*> m_columns;
  by_what m_access_by = by_row;
  csv_row_col* m_line = nullptr;
};
