// The process-wide keyword table: identifier -> (keyword text, display text),
// with hashed indexes both ways (no scans).  Built once when the library is attached,
// read-only afterwards.
#pragma once

#include "TLLog.h"

#include <TLCore/TLOIDs.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TLCore {

class TLCORE_INTERNAL TLOIDTable {
 public:
  struct Entry {
    TLOIDs id;
    const char* keyword;
    std::string display;
  };

  // One source row as the table is built from it.
  struct Row {
    int id;
    const char* keyword;
    int displayId;             // display-string number, 0 for a fixed text
    const char* fixedDisplay;  // the display text itself, or null
  };

  static TLOIDTable& Instance();

  // Fills the table from the built-in rows unless it already holds entries;
  // display texts are resolved now, once.
  void Build();

  std::size_t Size() const { return m_entries.size(); }
  // Null when ID has no entry.
  const Entry* Find(TLOIDs id) const;
  // The N-th identifier (0-based, ascending) whose keyword is TEXT;
  // eOIDNone when there are not that many.
  TLOIDs FindKeyword(std::string_view text, int n) const;
  // Entries in ascending identifier order.
  const std::vector<Entry>& Entries() const { return m_entries; }

  static const Row* Rows(std::size_t& count);

 private:
  TLOIDTable() = default;

  std::vector<Entry> m_entries;
  // Identifier -> entry position: the identifier range is small and dense,
  // so the offset from the first identifier is a perfect hash.
  std::vector<std::int32_t> m_byId;
  std::unordered_map<std::string_view, std::vector<TLOIDs>> m_byKeyword;
};

}  // namespace TLCore
