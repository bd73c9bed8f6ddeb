// CSV writers of the common services library.
//
// CRVPMCSVWriter writes a list of rows in one go (create, overwrite from the
// start, or append); CRVCSVWriter writes cell by cell.  Both quote a cell
// that holds a double quote, ",", CR or LF (cell::translate: double quotes
// doubled, the text framed in double quotes) and end lines with CR LF.
// Files are created owner-only (0600).  Neither shows anything or throws:
// failures are results.
#pragma once

#include <rvcommon_export.h>

#include <mfcstd/CString.h>
#include <mfcstd/CStringArray.h>
#include <mfcstd/CTypedPtrList.h>

#include <cstdio>

enum CSV_WRITE_MODE {
  CSV_WRITE_CREATE = 0,     // a new file, replacing an existing one
  CSV_WRITE_OVERWRITE = 1,  // an existing file written from its start; bytes beyond the new end stay
  CSV_WRITE_APPEND = 2,     // an existing file written at its end
};

using CSVRowList = mfcstd::CTypedPtrList<mfcstd::CPtrList, mfcstd::CStringArray*>;

class RVCOMMON_EXPORT IRVPMCSVWriter {
 public:
  virtual int write_csv(CSVRowList& rows, const mfcstd::CString& path, CSV_WRITE_MODE mode) = 0;
  virtual int write_csv(CSVRowList* rows, const char* path, CSV_WRITE_MODE mode) = 0;
  virtual ~IRVPMCSVWriter() = default;
};

class RVCOMMON_EXPORT CRVPMCSVWriter : public IRVPMCSVWriter {
 public:
  static constexpr int kWritten = 0;
  static constexpr int kRefused = 1;      // no rows, no path or an unknown mode
  static constexpr int kOpenFailed = 2;   // the file cannot be created or opened
  static constexpr int kWriteFailed = 3;  // writing failed for another reason than a full disk
  static constexpr int kDiskFull = 13;

  int write_csv(CSVRowList& rows, const mfcstd::CString& path, CSV_WRITE_MODE mode) override;
  int write_csv(CSVRowList* rows, const char* path, CSV_WRITE_MODE mode) override;

 protected:
  // Quotes TEXT in place and returns it.
  static mfcstd::CString& csv_string_handler(mfcstd::CString& text);
};

class RVCOMMON_EXPORT CRVCSVWriter {
 public:
  CRVCSVWriter();
  virtual ~CRVCSVWriter();
  CRVCSVWriter(const CRVCSVWriter&) = delete;
  CRVCSVWriter& operator=(const CRVCSVWriter&) = delete;

  // Creates PATH anew; 0 when a file is open already or it cannot be made.
  // The row and column counters are not reset.
  int open_csv(const char* path);
  int open_csv(const mfcstd::CString& path) { return open_csv(path.GetString()); }
  // 0 when not open or when the written bytes cannot be flushed.
  int close_csv();
  int get_current_row() const { return m_nRow; }
  int get_current_column() const { return m_nColumn; }
  bool is_valid_writepos(int row, int column) const;
  int append_cell(mfcstd::CString& text);
  int append_emptycell();
  int end_row();
  int append_emptyrow() { return end_row(); }
  int set_cell(int row, int column, mfcstd::CString& text);
  int set_row(int row, int column, mfcstd::CStringArray* cells);
  int append_row(int column, mfcstd::CStringArray* cells);

 protected:
  static mfcstd::CString& csv_string(mfcstd::CString& text);

 private:
  int write(const char* bytes, size_t length);
  int move_to(int row, int column);

  std::FILE* m_pFile = nullptr;
  int m_nRow = 0;
  int m_nColumn = 0;
  int m_bOpen = 0;
};
