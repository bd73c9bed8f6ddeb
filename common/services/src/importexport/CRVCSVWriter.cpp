/*
 * Writes CSV files in two ways. CRVPMCSVWriter composes a whole row list in memory and then stores
 * it by the chosen mode; CRVCSVWriter streams cells into an open file, moving only forward and
 * tracking its place in m_nRow and m_nColumn. Both pass cell text through cell::translated and end
 * rows with "\r\n", the line end that CRVCSVParser reads. The streaming writer needs open_csv
 * before any cell and close_csv after the last.
 */
#include "rvcommon/CRVCSVWriter.h"

#include "rvcommon/cell.h"

#include <fd/paths.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using mfcstd::CString;
using mfcstd::CStringArray;

namespace {

// Writes all of TEXT to the descriptor FD: 0, 13 for a full disk, 3 else.
int WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A signal interrupted the call before any byte was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return errno == ENOSPC || errno == EDQUOT ? CRVPMCSVWriter::kDiskFull : CRVPMCSVWriter::kWriteFailed;
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    p += n;
    left -= static_cast<size_t>(n);
  }
  return CRVPMCSVWriter::kWritten;
}

}  // namespace

// ------------------------------------------------------------------ CRVPMCSVWriter

CString& CRVPMCSVWriter::csv_string_handler(CString& text) {
  text = CString(cell::translated(text.str()));
  return text;
}

int CRVPMCSVWriter::write_csv(CSVRowList& rows, const CString& path, CSV_WRITE_MODE mode) {
  return write_csv(&rows, path.GetString(), mode);
}

int CRVPMCSVWriter::write_csv(CSVRowList* rows, const char* path, CSV_WRITE_MODE mode) {
  // Bad arguments and unknown modes are refused before any file is touched.
  if (!rows || !path || rows->IsEmpty()) return kRefused;
  if (mode != CSV_WRITE_CREATE && mode != CSV_WRITE_OVERWRITE && mode != CSV_WRITE_APPEND) return kRefused;
  std::string text;
  for (mfcstd::POSITION pos = rows->GetHeadPosition(); pos;) {
    CStringArray* row = rows->GetNext(pos);
    // A null entry produces no line, whereas a row without cells still produces a line end.
    if (!row) continue;
    for (int i = 0; i < row->GetSize(); ++i) {
      if (i) text += ',';
      // The caller's rows stay as they are: a row list may be written again.
      CString cell = row->GetAt(i);
      text += csv_string_handler(cell).str();
    }
    text += "\r\n";
  }
  if (mode == CSV_WRITE_CREATE) {
    // Cleared so that a leftover ENOSPC from an earlier call is not taken for a full disk below.
    errno = 0;
    if (fd::paths::write_file_atomic(path, text, 0600)) return kWritten;
    return errno == ENOSPC || errno == EDQUOT ? kDiskFull : kOpenFailed;
  }
  // Without O_CREAT, overwriting and appending need an existing file; a missing one gives
  // kOpenFailed.
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC | (mode == CSV_WRITE_APPEND ? O_APPEND : 0));
  if (fd < 0) return kOpenFailed;
  int result = WriteAll(fd, text);
  // close can report a write error that came late, but it does not replace an earlier failure.
  if (::close(fd) != 0 && result == kWritten) result = errno == ENOSPC ? kDiskFull : kWriteFailed;
  return result;
}

// ------------------------------------------------------------------ CRVCSVWriter

CRVCSVWriter::CRVCSVWriter() = default;

CRVCSVWriter::~CRVCSVWriter() {
  if (m_pFile) std::fclose(m_pFile);
}

CString& CRVCSVWriter::csv_string(CString& text) {
  // Rewrites the caller's string in place; set_row and append_row pass the array's own elements.
  text = CString(cell::translated(text.str()));
  return text;
}

int CRVCSVWriter::open_csv(const char* path) {
  if (m_bOpen || !path) return 0;
  if (m_pFile) {
    std::fclose(m_pFile);
    m_pFile = nullptr;
  }
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  m_pFile = ::fdopen(fd, "wb");
  // Only a successful fdopen takes over the descriptor, so on failure it is closed by hand.
  if (!m_pFile) {
    ::close(fd);
    return 0;
  }
  m_bOpen = 1;
  return 1;
}

int CRVCSVWriter::close_csv() {
  if (!m_bOpen) return 0;
  m_bOpen = 0;
  // fclose flushes the buffered bytes, so a write error may show up only here; the destructor
  // closes too but cannot report it.
  const int closed = std::fclose(m_pFile);
  m_pFile = nullptr;
  return closed == 0 ? 1 : 0;
}

int CRVCSVWriter::write(const char* bytes, size_t length) {
  if (!m_bOpen) return 0;
  return std::fwrite(bytes, 1, length, m_pFile) == length ? 1 : 0;
}

// With two rows ended and three cells in the current one, (2,3) and (3,0) are valid but (2,2) is
// already passed.
bool CRVCSVWriter::is_valid_writepos(int row, int column) const {
  return row > m_nRow || (row == m_nRow && column >= m_nColumn);
}

int CRVCSVWriter::append_cell(CString& text) {
  if (!m_bOpen) return 0;
  csv_string(text);
  // m_nColumn counts the cells already in this row, so every cell but the first gets a comma
  // before it.
  if (m_nColumn != 0 && !write(",", 1)) return 0;
  if (!write(text.GetString(), static_cast<size_t>(text.GetLength()))) return 0;
  ++m_nColumn;
  return 1;
}

int CRVCSVWriter::append_emptycell() {
  CString empty;
  return append_cell(empty);
}

int CRVCSVWriter::end_row() {
  if (!write("\r\n", 2)) return 0;
  m_nColumn = 0;
  ++m_nRow;
  return 1;
}

// Going from (1,2) to (3,1) writes two line ends, which reset the column to 0, and then one empty
// cell. A row passed over without any cell is a blank line, which CRVCSVParser does not count as a
// row.
int CRVCSVWriter::move_to(int row, int column) {
  while (m_nRow < row)
    if (!end_row()) return 0;
  while (m_nColumn < column)
    if (!append_emptycell()) return 0;
  return 1;
}

int CRVCSVWriter::set_cell(int row, int column, CString& text) {
  if (!m_bOpen || !is_valid_writepos(row, column)) return 0;
  // The row stays open for more cells, unlike in set_row, which ends it.
  return move_to(row, column) && append_cell(text);
}

int CRVCSVWriter::set_row(int row, int column, CStringArray* cells) {
  if (!m_bOpen || !cells || !is_valid_writepos(row, column)) return 0;
  if (!move_to(row, column)) return 0;
  for (int i = 0; i < cells->GetSize(); ++i)
    if (!append_cell(cells->ElementAt(i))) return 0;
  return end_row();
}

// Continues the current row, so the column may not lie before the cells already written there.
int CRVCSVWriter::append_row(int column, CStringArray* cells) {
  if (!m_bOpen || !cells || column < m_nColumn) return 0;
  if (!move_to(m_nRow, column)) return 0;
  for (int i = 0; i < cells->GetSize(); ++i)
    if (!append_cell(cells->ElementAt(i))) return 0;
  return end_row();
}
