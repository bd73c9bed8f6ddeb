/*
 * Runs the import and export sequences shared by CSV services and the checks between file and
 * property map. import() selects a file, reads it into m_cell, validates it and converts it;
 * export_() fills the grid, then writes it out. read() finds the header and column lines, and the
 * checks build on those positions: the header is checked first, then the column views are made,
 * then keys, duplicates and content are checked through them. Many methods switch the access mode
 * of m_cell and leave it switched, so code indexing the grid by number sets it first.
 */
#include "rvcommon/csv_common.h"

#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVPropertyMapService.h"

#include <fd/paths.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

constexpr const char kVersionWord[] = "Version:";
constexpr const char kServiceWord[] = "Service:";

bool begins_with(const char* text, const char* word) {
  return text && std::strncmp(text, word, std::strlen(word)) == 0;
}

// CAST is the getter that gives a node as its Leaf kind. Nothing is copied unless both nodes yield
// one. The value goes in through setValueAndMaintenanceState, so the target's state is handled
// along with it.
template <class Leaf, class Cast>
void copy_leaf(CRVPropertyMap* source, CRVPropertyMap* target, Cast cast) {
  Leaf* from = (source->*cast)();
  Leaf* to = (target->*cast)();
  if (from && to) to->setValueAndMaintenanceState(from->getValue());
}

}  // namespace

// Keeps pointers to the table and both strings, so they must outlive this object. With a null
// argument or a count below 1 the name lists stay empty, and get_rows_count() then returns -1.
csv_common::csv_common(const csv_struct* table, int count, const char* versions, const char* service)
    : m_versions(versions), m_service(service), m_table(table), m_table_count(count) {
  if (!table || count < 1 || !versions || !service) return;
  for (int i = 0; i < count; ++i) {
    const csv_struct& entry = table[i];
    m_columns.all_names.push_back(entry.name);
    if (entry.is_key) m_columns.key_names.push_back(entry.name);
    if (entry.is_unique) m_columns.unique_names.push_back(entry.name);
  }
}

csv_common::~csv_common() {
  for (csv_error* error : m_errors) delete error;
}

csv_error_code csv_common::get_displayname(const char*, char*&) { return csv_unknown_error; }

// DISPLAY must have room for kDisplayNameSize bytes. Longer text is cut to leave one byte for the
// terminator, and null text gives an empty string.
void csv_common::copy_displayname(const char* text, char* display) {
  if (!display) return;
  size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<size_t>(kDisplayNameSize - 1)) n = kDisplayNameSize - 1;
  if (n) std::memcpy(display, text, n);
  display[n] = '\0';
}

// The error is owned by m_errors and freed in the destructor.
void csv_common::add_error(int row, csv_error_code code) { m_errors.push_back(new csv_error{row, code}); }

// ------------------------------------------------------------------ frames

void csv_common::import() {
  // Each step runs only after csv_ok from the one before. A final csv_ok is not reported, so a
  // conversion that wants a closing message returns another code, such as csv_import_done.
  if (select_import_file() == csv_cancel) return;
  csv_error_code result = read();
  if (result == csv_ok) result = validate();
  if (result == csv_ok) result = csv_to_propertymap();
  if (result != csv_ok) report_error(result);
}

void csv_common::export_() {
  if (select_export_file() == csv_cancel) return;
  csv_error_code result = propertymap_to_csv();
  if (result == csv_ok) result = write();
  // Reported whatever the result is, because write() signals success with csv_export_done.
  report_error(result);
}

// ------------------------------------------------------------------ reading

csv_error_code csv_common::file_size_validate(const char* path) {
  struct stat st;
  // Each stat() failure counts as a missing file; a size of exactly kMaxFileSize is still
  // accepted.
  if (!path || ::stat(path, &st) != 0) return csv_no_file;
  if (st.st_size > kMaxFileSize) return csv_file_too_large;
  return csv_ok;
}

csv_error_code csv_common::read() {
  // A grid that already has rows is used as it stands, with the header and column positions found
  // earlier.
  if (m_cell.row_count() > 0) return csv_ok;
  csv_error_code result = file_size_validate(m_file_path.c_str());
  if (result != csv_ok) return result;
  result = m_cell.read(m_file_path.c_str());
  if (result != csv_ok) return result;
  m_header_row = start_row();
  m_column_row = m_header_row + 1;
  return csv_ok;
}

// Counts the leading rows whose first cell begins with ';' and returns the index of the first
// other row. With two such rows the header is row 2 and the column line row 3. If there is no
// other row, the index equals the row count and header_validate() then sees an empty row.
int csv_common::start_row() {
  m_cell.set_access_cell_by(by_row);
  int row = 0;
  while (row < m_cell.row_count()) {
    const char* first = m_cell[row][0];
    if (!first || first[0] != ';') break;
    ++row;
  }
  return row;
}

// ------------------------------------------------------------------ checks

csv_error_code csv_common::header_validate() {
  m_cell.set_access_cell_by(by_row);
  const csv_row_col& header = m_cell[m_header_row];
  // Also catches a header position past the last row, where the grid returns EMPTY_ROW_COL.
  if (header.size() < 2) return csv_header_error;
  if (!begins_with(header[0], kVersionWord) || !begins_with(header[1], kServiceWord)) return csv_header_error;
  // Both point into the header cell, just behind the word, and are valid only while the grid keeps
  // its rows. "Version:1.1" gives "1.1", which is found in a version list such as "1.0,1.1"; the
  // service has to match in full.
  m_file_version = header[0] + std::strlen(kVersionWord);
  m_file_service = header[1] + std::strlen(kServiceWord);
  if (!m_versions || !std::strstr(m_versions, m_file_version)) return csv_header_error;
  if (!m_service || std::strcmp(m_file_service, m_service) != 0) return csv_header_error;
  return csv_ok;
}

csv_error_code csv_common::create_columns() {
  // Starts at the column line, so the header and the ';' rows above it may have a different width
  // from the data.
  csv_error_code result = m_cell.create_columns(m_column_row);
  if (result != csv_ok) return result;
  m_cell.set_access_cell_by(by_row);
  m_columns.found_names.clear();
  std::vector<int> hits(m_columns.all_names.size(), 0);
  const csv_row_col& line = m_cell[m_column_row];
  for (int i = 0; i < line.size(); ++i) {
    const char* name = line[i];
    for (size_t t = 0; t < m_columns.all_names.size(); ++t) {
      const char* known = m_columns.all_names[t];
      if (known && std::strcmp(known, name) == 0) {
        ++hits[t];
        break;
      }
    }
    m_columns.found_names.push_back(name);
  }
  // A known column may appear once at most. Names not in the table are accepted and stay in
  // found_names.
  for (int count : hits)
    if (count >= 2) return csv_format_error;
  return csv_ok;
}

csv_error_code csv_common::key_validate() {
  csv_error_code result = create_columns();
  if (result != csv_ok) return result;
  for (const char* key : m_columns.key_names) {
    bool found = false;
    // A null key name can't be found and is reported as a missing column.
    if (key) {
      for (const char* name : m_columns.found_names)
        if (std::strcmp(name, key) == 0) {
          found = true;
          break;
        }
    }
    if (!found) {
      m_missing_key = key;
      return csv_missing_column;
    }
  }
  return csv_ok;
}

csv_error_code csv_common::duplicate_validate() {
  // Hashed, with the answer of comparing every cell with every later one: the
  // first cell (top down) whose non-empty text occurs again below it.
  for (const char* name : m_columns.unique_names) {
    const csv_row_col& view = m_cell[name];
    if (view.size() == 0) continue;
    std::unordered_map<std::string_view, int> seen;
    seen.reserve(static_cast<size_t>(view.size()));
    // Starts at 1 because cell 0 is the column name. For the cells x, y, y the counts are x 1 and
    // y 2, and the second loop stops at the first y. The keys are views of the grid's own text,
    // which must not change meanwhile.
    for (int i = 1; i < view.size(); ++i) ++seen[std::string_view(view[i])];
    for (int i = 1; i < view.size(); ++i) {
      const char* text = view[i];
      // Empty cells may repeat.
      if (*text && seen[std::string_view(text)] > 1) {
        m_duplicate_column = name;
        m_duplicate_value = text;
        return csv_duplicate_value;
      }
    }
  }
  return csv_ok;
}

csv_error_code csv_common::content_validate() {
  m_cell.set_access_cell_by(by_column);
  if (m_columns.key_names.empty()) return csv_ok;
  const csv_row_col& view = m_cell[m_columns.key_names.front()];
  // A view of one cell holds only the column name, so the file has no data rows.
  if (view.size() == 1) return csv_format_error;
  return csv_ok;
}

csv_error_code csv_common::common_validate() {
  // The order matters: key_validate() creates the column views, and without them the two later
  // checks would look up names and find nothing.
  csv_error_code result = header_validate();
  if (result == csv_ok) result = key_validate();
  if (result == csv_ok) result = duplicate_validate();
  if (result == csv_ok) result = content_validate();
  return result;
}

// Number of data rows, without the column line: a key view of 4 cells gives 3. It is -1 when the
// table has no key column or the first key has no view, which comparing with the address of
// EMPTY_ROW_COL tells apart from a real view.
int csv_common::get_rows_count() {
  m_cell.set_access_cell_by(by_column);
  if (m_columns.key_names.empty()) return -1;
  const csv_row_col& view = m_cell[m_columns.key_names.front()];
  if (&view == &cell::EMPTY_ROW_COL) return -1;
  return view.size() - 1;
}

int csv_common::get_cols_count() {
  m_cell.set_access_cell_by(by_row);
  return m_cell[m_column_row].size();
}

// ------------------------------------------------------------------ writing

csv_error_code csv_common::write() {
  const size_t k = m_columns.all_names.size();
  std::string out;
  // Header and column line: quoted like data, so that a version list such as
  // "1.0,1.1" stays one cell and the file reads back.
  for (size_t i = 0; i < k; ++i) {
    if (i) out += ',';
    if (i == 0) out += cell::translated(std::string(kVersionWord) + (m_versions ? m_versions : ""));
    if (i == 1) out += cell::translated(std::string(kServiceWord) + (m_service ? m_service : ""));
  }
  out += "\r\n";
  for (size_t i = 0; i < k; ++i) {
    if (i) out += ',';
    if (m_columns.all_names[i]) out += cell::translated(m_columns.all_names[i]);
  }
  out += "\r\n";
  // Every row ends with CR LF, the last one too: the reader refuses a file
  // whose last byte is not a line end.
  m_cell.set_access_cell_by(by_row);
  for (int r = 0; r < m_cell.row_count(); ++r) {
    const csv_row_col& row = m_cell[r];
    for (size_t i = 0; i < k; ++i) {
      if (i) out += ',';
      // Cell text goes out as it is, so cells needing quotes must have been through
      // cell::translate() before. A row shorter than the table is filled with empty cells, and
      // cells beyond it are not written.
      if (const char* text = row[static_cast<int>(i)]) out += text;
    }
    out += "\r\n";
  }
  std::string error;
  // Cleared so that the test for a full disk or quota can't see a value left by an earlier call.
  errno = 0;
  if (fd::paths::write_file_atomic(m_file_path, out, 0644, &error)) return csv_export_done;
  if (errno == ENOSPC || errno == EDQUOT) return csv_disk_full;
  // rfind with position 0 tests whether the message begins with these words.
  if (error.rfind("cannot create", 0) == 0 || error.rfind("cannot open", 0) == 0) return csv_create_error;
  return csv_unknown_error;
}

// ------------------------------------------------------------------ values

void csv_common::set_state_by_source(CRVPropertyMap* source, CRVPropertyMap* target) {
  if (!source || !target) return;
  // Type and name must both agree before anything is copied; otherwise TARGET is left untouched
  // without an error.
  if (source->getType() != target->getType()) return;
  if (source->getAttrNameWithoutNo() != target->getAttrNameWithoutNo()) return;
  switch (source->getType()) {
    case CRVPropertyMap::String:
      copy_leaf<CRVPropertyMapString>(source, target, &CRVPropertyMap::getPropertyMapString);
      break;
    case CRVPropertyMap::Boolean:
      copy_leaf<CRVPropertyMapBool>(source, target, &CRVPropertyMap::getPropertyMapBool);
      break;
    case CRVPropertyMap::NumberSigned:
      copy_leaf<CRVPropertyMapNumberSigned>(source, target, &CRVPropertyMap::getPropertyMapNumberSigned);
      break;
    case CRVPropertyMap::NumberUnsigned:
      copy_leaf<CRVPropertyMapNumberUnsigned>(source, target, &CRVPropertyMap::getPropertyMapNumberUnsigned);
      break;
    case CRVPropertyMap::Time:
      copy_leaf<CRVPropertyMapTime>(source, target, &CRVPropertyMap::getPropertyMapTime);
      break;
    case CRVPropertyMap::Binary:
      copy_leaf<CRVPropertyMapBinary>(source, target, &CRVPropertyMap::getPropertyMapBinary);
      break;
    case CRVPropertyMap::List: {
      CRVPropertyMapListOrStruct* from = source->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* to = target->getPropertyMapListOrStruct();
      if (!from || !to) return;
      // A List is replaced, not merged: the old entries are cleared and copies of the source
      // entries appended. TARGET owns a copy once append() accepts it; a refused copy is freed
      // here.
      to->clear_all();
      for (unsigned i = 0; i < from->count(); ++i) {
        CRVPropertyMap* copy = nullptr;
        if (CRVPropertyMapService::CreatePropertyMapCopy((*from)[i], copy) && copy) {
          if (!to->append(copy)) delete copy;
        }
      }
      break;
    }
    case CRVPropertyMap::Structure: {
      CRVPropertyMapListOrStruct* from = source->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* to = target->getPropertyMapListOrStruct();
      if (!from || !to) return;
      for (unsigned i = 0; i < from->count(); ++i) {
        CRVPropertyMap* child = (*from)[i];
        if (!child) break;
        // Pairs children by name and type, not by position. A child TARGET lacks makes find()
        // return null, which the check at the top turns into a skip, and children that only TARGET
        // has keep their values.
        set_state_by_source(child, to->find(child->getAttrName(), child->getType()));
      }
      break;
    }
    default:
      break;
  }
}
