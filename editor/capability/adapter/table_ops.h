// Row operations of the capability tables and the merge of the selected
// models' tables.  Allocation failures are thrown as std::bad_alloc and
// turned into TLA_NO_MEMORY by the caller.
#pragma once

#include "tldevadapter.h"

#include <cstddef>
#include <vector>

namespace tla {

// Row kinds of the catalogue (see tldev_table_catalog.h).
enum RowKind { kIdentifier, kSwitch, kLevel, kUnit, kAttsInfo };

// The operations for a row kind.  The three pair kinds have objects of their
// own with identical behaviour.
const TLAElementOps* OpsFor(RowKind kind);

// One exported table: its name and the addresses of its pointer and count.
struct TableBinding {
  const char* name;
  void** rows;
  std::int32_t* count;
  const TLAElementOps* ops;
};

// Narrows the rows of the first table by each further table: a row survives
// only when every further table has an equal row, and is merged with the
// first such row.  Returns a new block of COUNT rows (null when 0).
void* MergeTables(const TLAElementOps& ops, const std::vector<TLATableSlot>& tables,
                  std::int32_t* count);

// Test hook: makes the Nth allocation from now fail (0: none fail).
void FailAllocationAfter(int allocations);

}  // namespace tla
