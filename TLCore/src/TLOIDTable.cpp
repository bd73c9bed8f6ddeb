/*
 * Builds the keyword table from the included rows and answers lookups by identifier and by
 * keyword. Build must run before the lookups; until then Find gives null and FindKeyword gives
 * eOIDNone.
 */
#include "TLOIDTable.h"

#include "TLCoreLibrary.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace TLCore {
namespace {

const TLOIDTable::Row kRows[] = {
#include "TLOIDTable.inc"
};

}  // namespace

TLOIDTable& TLOIDTable::Instance() {
  static TLOIDTable table;
  return table;
}

const TLOIDTable::Row* TLOIDTable::Rows(std::size_t& count) {
  count = std::size(kRows);
  return kRows;
}

void TLOIDTable::Build() {
  if (!m_entries.empty()) return;
  // Rows in source order; a later row for the same identifier replaces an
  // earlier one.  The result is kept in ascending identifier order.
  std::map<int, Entry> ordered;
  for (const Row& row : kRows) {
    std::string display = row.fixedDisplay ? row.fixedDisplay : LoadDisplayText(row.displayId);
    ordered[row.id] = Entry{static_cast<TLOIDs>(row.id), row.keyword, std::move(display)};
  }
  m_entries.reserve(ordered.size());
  // One slot per identifier in the range, with -1 for those without an entry. Every row's
  // identifier must lie between eOIDFirst and eOIDLast, because the slot is written unchecked.
  m_byId.assign(eOIDLast - eOIDFirst + 1, -1);
  for (auto& [id, entry] : ordered) {
    m_byId[static_cast<std::size_t>(id - eOIDFirst)] = static_cast<std::int32_t>(m_entries.size());
    m_entries.push_back(std::move(entry));
  }
  // Entries are already in ascending order, so each keyword's list is too, which gives FindKeyword
  // its numbering.
  for (const Entry& entry : m_entries) m_byKeyword[entry.keyword].push_back(entry.id);
}

const TLOIDTable::Entry* TLOIDTable::Find(TLOIDs id) const {
  if (id < eOIDFirst || id > eOIDLast || m_byId.empty()) return nullptr;
  std::int32_t at = m_byId[static_cast<std::size_t>(id - eOIDFirst)];
  return at < 0 ? nullptr : &m_entries[static_cast<std::size_t>(at)];
}

TLOIDs TLOIDTable::FindKeyword(std::string_view text, int n) const {
  auto it = m_byKeyword.find(text);
  // The negative test must precede the cast, which would turn -1 into a huge index.
  if (it == m_byKeyword.end() || n < 0 || static_cast<std::size_t>(n) >= it->second.size())
    return eOIDNone;
  return it->second[static_cast<std::size_t>(n)];
}

}  // namespace TLCore
