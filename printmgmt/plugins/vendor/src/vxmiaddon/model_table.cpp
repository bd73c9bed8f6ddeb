/*
 * Turns the text of the model file into rows and answers from them which models are served and at
 * what level. load() reads the whole file and hands it to parse(), which cuts it into lines,
 * checks and splits each one with the helpers here, and collects rows in a local list. That list
 * becomes the table only when the last line has passed, so a fault anywhere leaves the table
 * empty. The lookups scan the rows from the top, so the order in the file decides between rows of
 * one model.
 */
#include "model_table.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vxmiaddon {
namespace {

constexpr unsigned long kMinLevel = 1;
constexpr unsigned long kMaxLevel = 7;

// Reads a lead byte, takes its payload bits and adds six bits for each continuation byte. For
// example C3 A9 gives 3, then 3 * 64 + 41 = 233, which is at least 0x80 and passes; C0 80 gives 0
// and is refused as overlong.
bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    unsigned long code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;  // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr unsigned long kMin[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The carriage return is among the blanks, so files with CRLF line ends read the same.
std::string_view trim(std::string_view s) {
  const char* blanks = " \t\r";
  const auto first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// Empty fields are kept: "A|" gives "A" and "", which lets parse() report a missing field. The
// views point into LINE's text and must not outlive it.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const auto bar = line.find('|');
    out.push_back(trim(line.substr(0, bar)));
    if (bar == std::string_view::npos) return out;
    line.remove_prefix(bar + 1);
  }
}

bool parse_level(std::string_view text, unsigned long* level) {
  // Two digits at most keep n below 100, so it cannot overflow. "07" is accepted as 7.
  if (text.empty() || text.size() > 2) return false;
  unsigned long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  if (n < kMinLevel || n > kMaxLevel) return false;
  *level = n;
  return true;
}

}  // namespace

bool CModelTable::parse(std::string_view text, unsigned* line_out, std::string* error) {
  m_rows.clear();
  std::vector<CRow> rows;
  std::vector<unsigned> row_lines;
  unsigned line = 0;
  // Captures the line counter by reference, so each failure reports the line being read at that
  // moment.
  auto fail = [&](const std::string& why) {
    *line_out = line;
    *error = why;
    return false;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    ++line;
    const auto end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Checked before comments are skipped, so a comment line must be UTF-8 too.
    if (!is_utf8(raw)) return fail("the line is not UTF-8 text");
    const std::string_view content = trim(raw);
    if (content.empty() || content.front() == '#') continue;
    const auto fields = fields_of(content);
    if (fields.size() > 3) return fail("too many fields (expected \"model | level\" or \"model | product id | level\")");
    bool missing = fields.size() < 2;
    for (std::string_view f : fields) missing = missing || f.empty();
    if (missing) return fail("missing field (expected \"model | level\" or \"model | product id | level\")");
    CRow row;
    row.model.assign(fields[0]);
    if (fields.size() == 3) row.product.assign(fields[1]);
    if (!parse_level(fields.back(), &row.level))
      return fail("bad level \"" + std::string(fields.back()) + "\" (expected 1 to 7)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const CRow& earlier = rows[i];
      // A row with a product id does not block a later general one: "M | A | 5" then "M | 4" is
      // accepted, while the reverse order is refused because "M | 4" already decides for A.
      if (earlier.model != row.model) continue;
      if (earlier.product.empty() || earlier.product == row.product)
        return fail("duplicate row: line " + std::to_string(row_lines[i]) + " already decides for \"" + row.model +
                    (row.product.empty() ? "" : "\" with product id \"" + row.product) + "\"");
    }
    rows.push_back(std::move(row));
    row_lines.push_back(line);
  }
  if (rows.empty()) {
    line = line + 1;
    return fail("no model rows");
  }
  m_rows = std::move(rows);
  return true;
}

bool CModelTable::load(const std::string& path, unsigned* line, std::string* error) {
  m_rows.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *line = 0;
    *error = "the file cannot be read";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    *line = 0;
    *error = "the file cannot be read";
    return false;
  }
  return parse(text, line, error);
}

bool CModelTable::supports(const char* model) const {
  if (model == nullptr) return false;
  for (const CRow& r : m_rows)
    if (r.model == model) return true;
  return false;
}

unsigned long CModelTable::level(const char* model, const char* product) const {
  if (model == nullptr) return 0;
  // With the rows "M | A | 5" and "M | 4", product A gets 5 and product B gets 4. A null PRODUCT
  // can match only a row without product id. The 0 for no match lies outside the levels parse()
  // accepts.
  for (const CRow& r : m_rows) {
    if (r.model != model) continue;
    if (r.product.empty()) return r.level;
    if (product != nullptr && r.product == product) return r.level;
  }
  return 0;
}

}  // namespace vxmiaddon
