/*
 * Splits CSV text into rows of cells held in memory and remembers which cells were written in
 * quotes. A file and a text buffer go through the same state machine, which either ends with
 * m_bOpen set or drops every row and returns 0. The getters give nothing while m_bOpen is 0, and a
 * second load is refused until close_csv has run.
 */
#include "rvcommon/CRVCSVParser.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using mfcstd::CString;
using mfcstd::CStringArray;

namespace {

constexpr const char kServiceFileStart[] = "Service,ServiceName,String,";
constexpr unsigned kServiceFileStartLength = sizeof(kServiceFileStart) - 1;  // 27

}  // namespace

CRVCSVParser::CRVCSVParser() = default;

CRVCSVParser::~CRVCSVParser() { close_csv(); }

int CRVCSVParser::open_csv(const char* path) {
  if (m_bOpen || !path) return 0;
  return read_csv(path);
}

void CRVCSVParser::close_csv() {
  for (CStringArray* row : m_arrRows) delete row;
  m_arrRows.clear();
  m_quoted.clear();
  m_nRowCount = 0;
  m_nColumnCount = 0;
  m_bOpen = 0;
}

int CRVCSVParser::parse_text(const char* text, unsigned length) {
  if (m_bOpen) return 0;
  return parse(text, length);
}

int CRVCSVParser::read_csv(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::string buffer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || buffer.empty()) return 0;
  return parse(buffer.data(), static_cast<unsigned>(buffer.size()));
}

int CRVCSVParser::parse(const char* text, unsigned length) {
  if (!text || length == 0) return 0;
  // The start must match byte for byte, so a header with its cells in quotes is refused too.
  if (m_bIsValidServiceFile &&
      (length < kServiceFileStartLength || std::memcmp(text, kServiceFileStart, kServiceFileStartLength) != 0))
    return 0;
  close_csv();
  enum { plain, quoted, closed } state = plain;
  std::string collected;
  bool cell_quoted = false;
  bool line_has_cell = false;  // a cell of this line was ended by ","
  auto row = std::make_unique<CStringArray>();
  auto end_cell = [&] {
    // m_nRowCount is the index of the row still being built and GetSize() the column of this cell,
    // which holds only before Add.
    if (cell_quoted) m_quoted.insert(key(m_nRowCount, row->GetSize()));
    row->Add(CString(collected));
    collected.clear();
    cell_quoted = false;
    state = plain;
  };
  auto end_line = [&] {
    // A line "a," ends with nothing collected but has had a comma, so it gives two cells; a line
    // of just two quotes is marked as quoted and gives one empty cell.
    if (!line_has_cell && collected.empty() && !cell_quoted) {
      state = plain;
      return;  // an empty line adds no row
    }
    end_cell();
    if (row->GetSize() > m_nColumnCount) m_nColumnCount = row->GetSize();
    m_arrRows.push_back(row.release());
    ++m_nRowCount;
    row = std::make_unique<CStringArray>();
    line_has_cell = false;
  };
  for (unsigned i = 0; i < length; ++i) {
    const char c = text[i];
    switch (state) {
      case plain:
        if (c == '\r') {
          end_line();
          // Skips the second byte of the "\r\n" pair; a "\n" alone in an unquoted cell is kept as
          // text.
          ++i;
        } else if (c == ',') {
          end_cell();
          line_has_cell = true;
        } else if (c == '"') {
          state = quoted;
          cell_quoted = true;
        } else {
          collected += c;
        }
        break;
      case quoted:
        if (c != '"') {
          // Commas and line ends are ordinary text in here. The input "a,""b""" is collected as
          // a,"b" since a doubled quote stands for one.
          collected += c;
        } else if (i + 1 < length && text[i + 1] == '"') {
          collected += '"';
          ++i;
        } else {
          state = closed;
        }
        break;
      case closed:
        if (c == ',') {
          end_cell();
          line_has_cell = true;
        } else if (c == '\r') {
          end_line();
          ++i;
        } else {
          // Text after a closing quote, as in "a"b, fails the whole input, and the rows read so
          // far are dropped.
          close_csv();
          return 0;
        }
        break;
    }
  }
  // Cells after the last line end belong to no row.
  if (m_nRowCount == 0 || m_nColumnCount == 0) {
    close_csv();
    return 0;
  }
  m_bOpen = 1;
  return 1;
}

int CRVCSVParser::get_row(CStringArray* out, int row) const {
  if (!m_bOpen || !out || row < 0 || row >= m_nRowCount) return 0;
  out->Append(*m_arrRows[static_cast<size_t>(row)]);
  return 1;
}

int CRVCSVParser::get_column(CStringArray* out, int column) const {
  if (!m_bOpen || !out || column < 0 || column >= m_nColumnCount) return 0;
  // Rows shorter than the widest one are padded with empty cells, so the column gains one entry
  // per row, in row order.
  for (const CStringArray* row : m_arrRows) out->Add(column < row->GetSize() ? row->GetAt(column) : CString());
  return 1;
}

int CRVCSVParser::get_cell(int row, int column, CString& out) const {
  if (!m_bOpen || row < 0 || row >= m_nRowCount || column < 0 || column >= m_nColumnCount) return 0;
  const CStringArray* cells = m_arrRows[static_cast<size_t>(row)];
  out = column < cells->GetSize() ? cells->GetAt(column) : CString();
  return 1;
}

bool CRVCSVParser::is_quoted(int row, int column) const {
  return m_bOpen && m_quoted.count(key(row, column)) != 0;
}
