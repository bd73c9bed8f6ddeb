// The adapter's merged tables and the reference-counted selection snapshots
// that own them.  The current handle's snapshot is the one whose tables are
// exported; saved handles keep older snapshots (and their tables) alive.
#pragma once

#include "table_ops.h"

#include <array>
#include <vector>

struct TLASnapshot {
  std::vector<int> selected;  // one flag per model, in model order
  std::array<void*, TLDEV_TABLE_COUNT> rows{};
  std::array<std::int32_t, TLDEV_TABLE_COUNT> counts{};
  std::array<const TLAElementOps*, TLDEV_TABLE_COUNT> ops{};
  bool merged = false;  // false: taken before any update, holds no tables
};

namespace tla {

// What the selection needs of a model: its selected flag and, when its
// plug-in is loaded, its 21 table slots (null otherwise: never read).
struct ModelView {
  int* selected;
  const TLATableSlot* tables;
};

class Selection {
 public:
  explicit Selection(const std::array<TableBinding, TLDEV_TABLE_COUNT>& bindings);
  ~Selection();
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // Rebuilds the exported tables from the selected models; TLA_OK, or
  // TLA_NO_MEMORY with the previous tables and selection in force again.
  int Update(const std::vector<ModelView>& models);
  // Hands out the current handle (one more reference).  Before any update it
  // first records the present selection, without tables.
  void GetStatus(TLAStatus* out, const std::vector<ModelView>& models);
  // Makes IN's snapshot current again: selection flags and exported tables.
  void SetStatus(const TLAStatus* in, const std::vector<ModelView>& models);
  // Drops one reference; the last one destroys the snapshot.
  static void FreeStatus(TLAStatus* status);
  // Drops the current handle and clears the exported tables.
  void Reset();

 private:
  void Export(const TLASnapshot* snapshot);
  static void Restore(const TLASnapshot& snapshot, const std::vector<ModelView>& models);
  static TLAStatus NewHandle(TLASnapshot* snapshot);

  std::array<TableBinding, TLDEV_TABLE_COUNT> bindings_;
  TLAStatus current_{};
};

}  // namespace tla
