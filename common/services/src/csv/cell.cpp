/*
 * Holds a CSV text as a grid of cells. read() loads a file and parse() splits it into rows, which
 * own the cell text; create_columns() then lays column views over the same text, so a cell can be
 * reached by row, by column or by column name. insert() and move_to_next_line() build rows by hand
 * instead, and translate() and translated() quote text for output. The views must be dropped
 * before the rows they point into.
 */
#include "rvcommon/cell.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

const csv_row_col cell::EMPTY_ROW_COL;

// ---------------------------------------------------------------- csv_row_col

csv_row_col::~csv_row_col() { clear(); }

const char* csv_row_col::operator[](int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return m_cells[static_cast<size_t>(index)];
}

void csv_row_col::append_copy(const char* text) { m_cells.push_back(cell::duplicate(text)); }

void csv_row_col::clear() {
  for (char* text : m_cells) delete[] text;
  m_cells.clear();
}

// ---------------------------------------------------------------- cell

cell::cell() = default;

cell::~cell() { destroy(); }

// The copy comes from new[] and is never null: null text becomes "", so cells stored through
// append_copy() can be compared without a null check.
char* cell::duplicate(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  char* copy = new char[n + 1];
  if (n) std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

void cell::clear_columns() {
  // The views only borrow text owned by the rows. release_all() has to come before delete, or
  // ~csv_row_col would free text that the rows free again.
  for (csv_row_col* view : m_columns) {
    view->release_all();
    delete view;
  }
  m_columns.clear();
  m_has_columns = false;
}

void cell::destroy() {
  clear_columns();
  for (csv_row_col* row : m_rows) delete row;
  m_rows.clear();
  delete m_line;
  m_line = nullptr;
  m_loaded = false;
}

csv_error_code cell::read(const char* path) {
  if (!path) return csv_read_error;
  // Opened for reading only; other readers and writers are not locked out.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return csv_read_error;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return csv_read_error;
  long length = std::ftell(file.get());
  if (length < 0) return csv_read_error;
  if (length == 0) return csv_empty_file;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return csv_read_error;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
  if (!buffer) return csv_unknown_error;
  size_t got = std::fread(buffer.get(), 1, static_cast<size_t>(length), file.get());
  if (got == 0) return csv_read_error;
  buffer[got] = '\0';
  file.reset();
  return parse(buffer.get(), static_cast<unsigned>(got));
}

// Reads byte by byte in three states: plain, inside quotes, and just after a closing quote. The
// text a,"b""c" followed by CR LF gives the cells a and b"c: the doubled quote adds one quote and
// stays in the quoted state. Rows are added after those already in the grid.
csv_error_code cell::parse(char* text, unsigned length) {
  if (!text || length == 0) return csv_format_error;
  enum { plain, quoted, closed } state = plain;
  std::string collected;
  // Lines parsed by this call; handed to the rows only when the whole text is
  // valid, so a refused file leaves the grid as it was.
  std::vector<std::unique_ptr<csv_row_col>> lines;
  auto line = std::make_unique<csv_row_col>();
  auto end_cell = [&] {
    line->append_copy(collected.c_str());
    collected.clear();
    state = plain;
  };
  for (unsigned i = 0; i < length; ++i) {
    char c = text[i];
    switch (state) {
      case plain:
        if (c == '\r') {
          end_cell();
          lines.push_back(std::move(line));
          line = std::make_unique<csv_row_col>();
          ++i;  // the byte after the CR (the LF of a CR LF pair)
        } else if (c == ',') {
          end_cell();
        } else if (c == '"') {
          // A quote may open in the middle of a cell and keeps what was collected: ab"c,d" becomes
          // the single cell abc,d.
          state = quoted;
        } else {
          collected += c;
        }
        break;
      case quoted:
        if (c != '"') {
          collected += c;
        } else if (i + 1 == length) {
          // A double quote as the last byte is ignored.
        } else if (text[i + 1] == '"') {
          collected += '"';
          ++i;
        } else {
          state = closed;
        }
        break;
      case closed:
        if (c == ',') {
          end_cell();
        } else if (c == '\r') {
          end_cell();
          lines.push_back(std::move(line));
          line = std::make_unique<csv_row_col>();
          ++i;
        } else {
          // After a closing quote only a comma or a CR may follow, so "a"b is refused.
          return csv_format_error;
        }
        break;
    }
  }
  char last = text[length - 1];
  // A quoted cell still open at the end leaves the state at quoted and is refused here too.
  if ((last != '\r' && last != '\n') || state != plain) return csv_format_error;
  // Cells after the last CR belong to an unfinished line and are dropped.
  for (auto& done : lines) m_rows.push_back(done.release());
  m_loaded = true;
  return csv_ok;
}

csv_error_code cell::create_columns(int first_row) {
  if (first_row < 0 || !m_loaded) return csv_format_error;
  // The reference row is read by rows whatever the access mode; past the
  // last row it has no cells.
  const csv_row_col& ref = first_row < row_count() ? *m_rows[static_cast<size_t>(first_row)] : EMPTY_ROW_COL;
  // Each row from first_row on must be as wide as the reference row. This is checked before
  // clear_columns(), so a refusal keeps the earlier views.
  for (int r = first_row; r < row_count(); ++r)
    if (m_rows[static_cast<size_t>(r)]->size() != ref.size()) return csv_format_error;
  clear_columns();
  for (int c = 0; c < ref.size(); ++c) {
    auto* view = new csv_row_col;
    for (int r = first_row; r < row_count(); ++r)
      view->append(const_cast<char*>((*m_rows[static_cast<size_t>(r)])[c]));
    m_columns.push_back(view);
  }
  m_has_columns = true;
  return csv_ok;
}

void cell::insert(const char* text) {
  if (!m_line) m_line = new csv_row_col;
  m_line->append_copy(text);
}

// Hands the pending line to the grid and starts a new one; without any insert() an empty row is
// added. The line started last is not part of the grid until the next call, and destroy() frees
// it.
void cell::move_to_next_line() {
  m_rows.push_back(m_line ? m_line : new csv_row_col);
  m_line = new csv_row_col;
}

// TEXT must come from new[], as duplicate() makes it, because it is freed and replaced when it
// needs quotes. Otherwise the pointer is unchanged.
void cell::translate(char*& text) {
  if (!text || !*text) return;
  if (!std::strpbrk(text, "\",\n\r")) return;
  std::string quoted = translated(text);
  char* replacement = duplicate(quoted.c_str());
  delete[] text;
  text = replacement;
}

// Quotes only text holding a quote, comma, CR or LF: a"b becomes "a""b", while ab stays ab.
std::string cell::translated(std::string_view text) {
  if (text.empty() || text.find_first_of("\",\n\r") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// Finds a column by its first cell, which is the name when create_columns() started at the column
// line. The access mode plays no part, and the first of two equal names wins.
const csv_row_col& cell::operator[](const char* name) const {
  if (!name || !m_has_columns) return EMPTY_ROW_COL;
  for (const csv_row_col* view : m_columns) {
    const char* first = (*view)[0];
    if (first && std::strcmp(first, name) == 0) return *view;
  }
  return EMPTY_ROW_COL;
}

// The index means a row or a column depending on the access mode set last, so callers set the mode
// before indexing.
const csv_row_col& cell::operator[](int index) const {
  const auto& list = m_access_by == by_row ? m_rows : m_columns;
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return EMPTY_ROW_COL;
  return *list[static_cast<size_t>(index)];
}
