/*
 * Intersects the capability tables of several models through a small set of functions per row
 * type, so that MergeTables needs no knowledge of the rows. The first table is copied into a
 * working list; each further table is merged into the rows it matches and the others are removed.
 * What is left is copied into one block that the caller releases with the same functions. Plain
 * rows are compared as bytes, while TLEAttsInfo rows also own a list of values that needs deep
 * copying. A failed allocation throws std::bad_alloc.
 */
#include "table_ops.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tla {
namespace {

int g_allocations_until_failure = 0;

// Counts down for FailAllocationAfter: with 3, the third call throws and the counter is back at 0,
// which means off. At least one byte is requested, so that null means failure alone.
void* AllocateBytes(std::size_t bytes) {
  if (g_allocations_until_failure > 0 && --g_allocations_until_failure == 0) {
    throw std::bad_alloc();
  }
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Rows are addressed by index, whatever their size on this platform.
template <typename Row>
void* ElementAt(void* table, int index) {
  return static_cast<Row*>(table) + index;
}

template <typename Row>
void CopyRow(void* destination, const void* source) {
  std::memcpy(destination, source, sizeof(Row));
}

void MergeNothing(void*, const void*) {}

// Equal rows agree in every byte, so the kept row already says what the other does and
// MergeNothing suffices.
template <typename Row>
int EqualBytes(const void* a, const void* b) {
  return std::memcmp(a, b, sizeof(Row)) == 0 ? 1 : 0;
}

template <typename Row>
void* AllocateRows(int rows) {
  return AllocateBytes(sizeof(Row) * static_cast<std::size_t>(rows));
}

void ReleaseBlock(void* table, int) { std::free(table); }

// The list must end with TLE_VALUES_END, which is not counted; callers add 1 to make room for it.
std::size_t ValueCount(const std::int32_t* values) {
  std::size_t n = 0;
  while (values[n] != TLE_VALUES_END) ++n;
  return n;
}

// For rows filled by CopyAttsInfo, whose list came from AllocateBytes; a plug-in's own list must
// not be freed.
std::int32_t* OwnedValues(const TLEAttsInfo& row) { return const_cast<std::int32_t*>(row.values); }

void CopyAttsInfo(void* destination, const void* source) {
  auto* to = static_cast<TLEAttsInfo*>(destination);
  const auto* from = static_cast<const TLEAttsInfo*>(source);
  std::memcpy(static_cast<void*>(to), from, sizeof(TLEAttsInfo));
  if (from->values == nullptr) return;
  to->values = nullptr;  // never share the source's list, also when copying fails
  const std::size_t n = ValueCount(from->values) + 1;
  auto* values = static_cast<std::int32_t*>(AllocateBytes(n * sizeof(std::int32_t)));
  std::memcpy(values, from->values, n * sizeof(std::int32_t));
  to->values = values;
}

bool Contains(const std::int32_t* values, std::int32_t value) {
  for (; *values != TLE_VALUES_END; ++values) {
    if (*values == value) return true;
  }
  return false;
}

// Narrows A to what B allows: the common range and the values of A's list
// that B's list also holds, in A's order.
void MergeAttsInfo(void* accumulated, const void* other) {
  auto* a = static_cast<TLEAttsInfo*>(accumulated);
  const auto* b = static_cast<const TLEAttsInfo*>(other);
  if (b->minimum > a->minimum) a->minimum = b->minimum;
  if (b->maximum < a->maximum) a->maximum = b->maximum;
  // Values 1, 3, 5 merged with 5, 3, 9 leave 3, 5. A list survives only when both rows have one;
  // no shared value gives an empty list, not null.
  if (a->values != nullptr && b->values != nullptr) {
    const std::size_t n = ValueCount(a->values);
    auto* common = static_cast<std::int32_t*>(AllocateBytes((n + 1) * sizeof(std::int32_t)));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (Contains(b->values, a->values[i])) common[kept++] = a->values[i];
    }
    common[kept] = TLE_VALUES_END;
    // Freed only after the new list is filled, since the loop reads the old one and a failed
    // allocation must leave the row still owning it.
    std::free(OwnedValues(*a));
    a->values = common;
  } else {
    std::free(OwnedValues(*a));
    a->values = nullptr;
  }
}

// Same setting: identifier, types and default agree and the ranges are equal
// or overlap (touching ranges do not).
int EqualAttsInfo(const void* first, const void* second) {
  const auto* a = static_cast<const TLEAttsInfo*>(first);
  const auto* b = static_cast<const TLEAttsInfo*>(second);
  if (a->attribute != b->attribute || a->type != b->type || a->types != b->types ||
      a->defaultValue != b->defaultValue) {
    return 0;
  }
  // Needed besides the overlap test, which is strict: 5..5 does not overlap itself there. Ranges
  // 0..10 and 10..20 fail, 0..10 and 5..20 pass.
  if (a->minimum == b->minimum && a->maximum == b->maximum) return 1;
  return (a->minimum < b->maximum && b->minimum < a->maximum) ? 1 : 0;
}

void ReleaseAttsInfo(void* table, int rows) {
  auto* row = static_cast<TLEAttsInfo*>(table);
  for (int i = 0; table != nullptr && i < rows; ++i) std::free(OwnedValues(row[i]));
  std::free(table);
}

template <typename Row>
constexpr TLAElementOps PlainOps() {
  return {ElementAt<Row>, CopyRow<Row>, MergeNothing, EqualBytes<Row>, AllocateRows<Row>,
          ReleaseBlock};
}

const TLAElementOps kIdentifierOps = PlainOps<TLEAttributeId>();
const TLAElementOps kSwitchOps = PlainOps<TLESwitchValue>();
const TLAElementOps kLevelOps = PlainOps<TLELevelValue>();
const TLAElementOps kUnitOps = PlainOps<TLEUnitInfo>();
const TLAElementOps kAttsInfoOps = {ElementAt<TLEAttsInfo>, CopyAttsInfo, MergeAttsInfo,
                                    EqualAttsInfo, AllocateRows<TLEAttsInfo>, ReleaseAttsInfo};

// Working list of single rows; releases what it holds when unwound.
class WorkingRows {
 public:
  explicit WorkingRows(const TLAElementOps& ops) : ops_(ops) {}
  ~WorkingRows() {
    for (void* row : rows_) ops_.Release(row, 1);
  }
  WorkingRows(const WorkingRows&) = delete;
  WorkingRows& operator=(const WorkingRows&) = delete;

  void Append(const void* source) {
    void* row = ops_.Allocate(1);
    try {
      ops_.Copy(row, source);
    } catch (...) {
      std::free(row);  // a failed copy owns nothing yet
      throw;
    }
    rows_.push_back(row);
  }
  std::vector<void*>& rows() { return rows_; }

 private:
  const TLAElementOps& ops_;
  std::vector<void*> rows_;
};

}  // namespace

const TLAElementOps* OpsFor(RowKind kind) {
  switch (kind) {
    case kIdentifier: return &kIdentifierOps;
    case kSwitch: return &kSwitchOps;
    case kLevel: return &kLevelOps;
    case kUnit: return &kUnitOps;
    case kAttsInfo: return &kAttsInfoOps;
  }
  return nullptr;
}

void* MergeTables(const TLAElementOps& ops, const std::vector<TLATableSlot>& tables,
                  std::int32_t* count) {
  *count = 0;
  WorkingRows working(ops);
  for (std::size_t t = 0; t < tables.size(); ++t) {
    const TLATableSlot& table = tables[t];
    if (t == 0) {
      for (int i = 0; i < table.count; ++i) working.Append(ops.ElementAt(table.rows, i));
      continue;
    }
    std::vector<void*>& rows = working.rows();
    // R advances only when the row is kept, as erasing moves the next row to the same place. A row
    // is compared as already narrowed: 0..10 merged with 5..20 becomes 5..10, which then no longer
    // matches 0..5 of a third table.
    for (std::size_t r = 0; r < rows.size();) {
      const void* match = nullptr;
      for (int i = 0; i < table.count && match == nullptr; ++i) {
        const void* candidate = ops.ElementAt(table.rows, i);
        if (ops.Equal(rows[r], candidate)) match = candidate;
      }
      if (match != nullptr) {
        ops.Merge(rows[r], match);
        ++r;
      } else {
        ops.Release(rows[r], 1);
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
      }
    }
  }
  const std::vector<void*>& rows = working.rows();
  const int n = static_cast<int>(rows.size());
  // No selected model, or no row common to all: null with count 0.
  if (n == 0) return nullptr;
  void* block = ops.Allocate(n);
  int copied = 0;
  try {
    for (; copied < n; ++copied) ops.Copy(ops.ElementAt(block, copied), rows[copied]);
  } catch (...) {
    // The rest of the block is uninitialised, so just the rows copied so far may be released.
    ops.Release(block, copied);
    throw;
  }
  *count = n;
  return block;
}

void FailAllocationAfter(int allocations) { g_allocations_until_failure = allocations; }

}  // namespace tla
