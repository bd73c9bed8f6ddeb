// CRVCSVParser: reads a CSV settings file (or any CSV text) into rows of
// cells.
//
// Cells are separated by ","; a CR outside quotes ends a line and the byte
// after it (the LF of a CR LF pair) is skipped whatever it is; an LF outside
// quotes is text.  A double quote opens quoting anywhere in a cell, two
// double quotes inside quotes stand for one, and after a closing quote only
// "," or CR may follow.  Empty lines are dropped; rows may have any number
// of cells.  Cells after the last line end are dropped; an unclosed quote
// at the end is no error.  Bytes are kept as they are.
//
// The parser remembers which cells were quoted, so that a caller can tell
// the written text "-" (quoted) from a bare "-".
//
// Results are 1 for success and 0 for failure.  Nothing here logs or locks.
#pragma once

#include <rvcommon_export.h>

#include <mfcstd/CString.h>
#include <mfcstd/CStringArray.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

class RVCOMMON_EXPORT CRVCSVParser {
 public:
  CRVCSVParser();
  virtual ~CRVCSVParser();
  CRVCSVParser(const CRVCSVParser&) = delete;
  CRVCSVParser& operator=(const CRVCSVParser&) = delete;

  // Reads and parses the whole file: 1; 0 when the parser is already open,
  // or the file cannot be read, is empty or holds no cell.
  int open_csv(const char* path);
  int open_csv(const mfcstd::CString& path) { return open_csv(path.GetString()); }
  // Frees every row: no rows, no columns, not open.
  void close_csv();
  // With ON set, the next open_csv requires the text to begin with the
  // first 27 bytes of a settings file, "Service,ServiceName,String,".
  void set_IsValidServiceFile(int on) { m_bIsValidServiceFile = on; }

  int get_rows_count() const { return m_bOpen ? m_nRowCount : 0; }
  int get_columns_count() const { return m_bOpen ? m_nColumnCount : 0; }
  // Appends every cell of ROW to OUT (not emptied first); 0 when not open,
  // ROW is out of range or OUT is null.
  int get_row(mfcstd::CStringArray* out, int row) const;
  int get_row(mfcstd::CStringArray& out, int row) const { return get_row(&out, row); }
  // Appends the cell of COLUMN of every row (empty beyond a row's end).
  int get_column(mfcstd::CStringArray* out, int column) const;
  int get_column(mfcstd::CStringArray& out, int column) const { return get_column(&out, column); }
  // The cell's text, empty beyond the row's end; 0 (OUT untouched) when not
  // open or an index is out of range.
  int get_cell(int row, int column, mfcstd::CString& out) const;
  // Whether the cell was written in double quotes.
  bool is_quoted(int row, int column) const;

  // Parses TEXT (LENGTH bytes) as open_csv does after reading; for tests
  // and fuzzing.  Fails when the parser is open.
  int parse_text(const char* text, unsigned length);

 protected:
  int read_csv(const char* path);
  int parse(const char* text, unsigned length);

 private:
  static std::uint64_t key(int row, int column) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(column);
  }

  int m_nRowCount = 0;
  int m_nColumnCount = 0;
  std::vector<mfcstd::CStringArray*> m_arrRows;
  int m_bOpen = 0;
  int m_bIsValidServiceFile = 0;
  std::unordered_set<std::uint64_t> m_quoted;
};
