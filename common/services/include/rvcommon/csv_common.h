// csv_common: a CSV grid bound to a fixed table of expected columns, with the
// import and export frame of a CSV table file.
//
// A file looks like this:
//   ;comment lines (first cell beginning with ";"), any number
//   Version:<version>,Service:<service>[,ignored cells...]
//   <column names, any order, unknown names allowed>
//   <data lines, exactly as many cells as the column line>
//
// A derived class supplies the column table (kept alive by it), the file
// path, and the hooks of the frame; the checks and the writer are here.  All
// results are csv_error_code.  Nothing here logs or locks.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/cell.h>

#include <string>
#include <vector>

class CRVPropertyMap;

// One entry of a derived class's column table.
struct csv_struct {
  const char* name;  // the column name as it appears in the column line
  bool is_key;       // must be present; the first key column counts the data lines
  bool is_unique;    // no two data lines hold the same non-empty text
};

// The column table as the checks use it.  The first three lists point into
// the derived class's table, found_names into the grid.
struct columns {
  std::vector<const char*> key_names;
  std::vector<const char*> all_names;
  std::vector<const char*> unique_names;
  std::vector<const char*> found_names;
};

// One failed line of an import (row 1 is the first data line).
struct csv_error {
  int row;
  csv_error_code code;
};

class RVCOMMON_EXPORT csv_common {
 public:
  // Files larger than this are refused before they are read.
  static constexpr long long kMaxFileSize = 3145728;  // 3 MiB
  // Size of the buffer get_displayname copies into (its nul included).
  static constexpr int kDisplayNameSize = 260;

  // TABLE (COUNT entries), VERSIONS and SERVICE are kept, not copied.  A null
  // table or text, or a count below 1, leaves the object without columns.
  csv_common(const csv_struct* table, int count, const char* versions, const char* service);
  virtual ~csv_common();
  csv_common(const csv_common&) = delete;
  csv_common& operator=(const csv_common&) = delete;

  // The hooks, in this order.
  // Copies COLUMN's display name into DISPLAY (a buffer of kDisplayNameSize
  // bytes; copy_displayname cuts what does not fit) and answers 0; the base
  // answers 9999 and leaves DISPLAY alone.
  virtual csv_error_code get_displayname(const char* column, char*& display);
  // Sets m_file_path for an import; 1 cancels silently.
  virtual csv_error_code select_import_file() = 0;
  virtual csv_error_code validate() = 0;
  virtual csv_error_code csv_to_propertymap() = 0;
  // Sets m_file_path for an export; 1 cancels silently.
  virtual csv_error_code select_export_file() = 0;
  // Fills the grid with cell::insert and cell::move_to_next_line.
  virtual csv_error_code propertymap_to_csv() = 0;
  virtual void report_error(csv_error_code code) = 0;

  // The frames; the outcome goes to report_error.  (export is a keyword.)
  void import();
  void export_();

  // Empties the grid, so that the next read loads the file again.
  void destroy() { m_cell.destroy(); }
  // The grid (a report sets its access mode while it shows it).
  cell& get_cell() { return m_cell; }
  const cell& get_cell() const { return m_cell; }
  int get_columnrow_index() const { return m_column_row; }
  const columns& get_columns() const { return m_columns; }
  // Number of data lines (the first key column's view less its name); -1
  // when that view does not exist.  Switches the grid to column access.
  int get_rows_count();
  // Number of cells of the column line (0 when none).  Switches the grid to
  // row access.
  int get_cols_count();

  const char* missing_key() const { return m_missing_key; }
  const char* duplicate_column() const { return m_duplicate_column; }
  const char* duplicate_value() const { return m_duplicate_value; }
  const char* file_version() const { return m_file_version; }
  const char* file_service() const { return m_file_service; }
  const std::vector<csv_error*>& errors() const { return m_errors; }

  // 4 when the file's status cannot be read, 8 when it is larger than
  // kMaxFileSize, else 0.
  static csv_error_code file_size_validate(const char* path);
  // Copies the values of SOURCE into TARGET (same type and name without
  // number): leaves through setValueAndMaintenanceState, Lists by copying
  // every item, Structures child by child.
  static void set_state_by_source(CRVPropertyMap* source, CRVPropertyMap* target);

 protected:
  csv_error_code read();
  int start_row();
  csv_error_code header_validate();
  csv_error_code create_columns();
  csv_error_code key_validate();
  csv_error_code duplicate_validate();
  csv_error_code content_validate();
  csv_error_code common_validate();
  // Writes the header, the column line and the grid's rows (cells as the
  // grid holds them, every line ending in CR LF) to m_file_path, replacing
  // the file as a whole: a failed write leaves an earlier file whole.  15 when written, 13 when the file cannot be created, 14 for a
  // full disk, 9999 for another failure.
  csv_error_code write();

  // Copies TEXT into DISPLAY (kDisplayNameSize bytes), cut to fit.
  static void copy_displayname(const char* text, char* display);
  // Records a failed line.
  void add_error(int row, csv_error_code code);

  // The file to read or write; set by the derived class.
  std::string m_file_path;
  cell m_cell;
  const char* m_versions = nullptr;
  const char* m_service = nullptr;
  const char* m_file_version = nullptr;
  const char* m_file_service = nullptr;
  columns m_columns;
  int m_header_row = -1;
  int m_column_row = -1;
  const csv_struct* m_table = nullptr;
  int m_table_count = 0;
  const char* m_missing_key = nullptr;
  const char* m_duplicate_column = nullptr;
  const char* m_duplicate_value = nullptr;
  std::vector<csv_error*> m_errors;
};
