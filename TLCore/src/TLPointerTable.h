// A value per address in one flat block: open addressing with linear
// probing.  The reader asks it once per element or item of a pass (sibling
// positions, items already visited); a node-based hash map would make one
// heap block per entry, which for a flow of thousands of steps costs more
// than the questions themselves.
#pragma once

#include "TLLog.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TLCore {

template <typename Value>
class TLPointerTable {
 public:
  // The value stored for KEY; null when none.  A null KEY is never stored.
  const Value* Find(const void* key) const {
    if (!key || m_count == 0) return nullptr;
    for (std::size_t at = Slot(key);; at = (at + 1) & m_mask) {
      const Entry& entry = m_entries[at];
      if (entry.key == key) return &entry.value;
      if (!entry.key) return nullptr;
    }
  }

  // Stores VALUE for KEY unless KEY has a value already; true when stored.
  bool Insert(const void* key, const Value& value) {
    if (!key) return false;
    if ((m_count + 1) * 4 > m_entries.size() * 3) Grow();
    for (std::size_t at = Slot(key);; at = (at + 1) & m_mask) {
      Entry& entry = m_entries[at];
      if (entry.key == key) return false;
      if (!entry.key) {
        entry.key = key;
        entry.value = value;
        ++m_count;
        return true;
      }
    }
  }

  std::size_t Size() const { return m_count; }

  // Empties the table; its block is kept for the next pass.
  void Clear() {
    if (m_count == 0) return;
    for (Entry& entry : m_entries) entry = Entry();
    m_count = 0;
  }

 private:
  struct Entry {
    const void* key = nullptr;
    Value value{};
  };

  std::size_t Slot(const void* key) const {
    // Fibonacci hashing spreads addresses that differ only in their low,
    // aligned bits over the whole table.
    auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
  }

  void Grow() {
    std::vector<Entry> old;
    old.swap(m_entries);
    std::size_t capacity = old.empty() ? 64 : old.size() * 2;
    m_entries.assign(capacity, Entry());
    m_mask = capacity - 1;
    m_shift = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1) --m_shift;
    m_count = 0;
    for (const Entry& entry : old)
      if (entry.key) Insert(entry.key, entry.value);
  }

  std::vector<Entry> m_entries;
  std::size_t m_mask = 0;
  int m_shift = 64;
  std::size_t m_count = 0;
};

}  // namespace TLCore
