/*
 * Merges the tables of the selected models into snapshots and points the adapter's exported
 * variables at the current one. A handle pairs a snapshot with a heap-allocated count, shared by
 * the copies of the handle; the last FreeStatus destroys both. Update builds a new snapshot
 * completely before letting go of the old one, while GetStatus and SetStatus let a client save a
 * selection and return to it without merging again. Exported row pointers stay valid only while
 * some handle holds their snapshot.
 */
#include "selection.h"

#include <memory>
#include <new>

namespace tla {
namespace {

void DestroySnapshot(TLASnapshot* snapshot) {
  if (snapshot == nullptr) return;
  for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) {
    if (snapshot->rows[i] != nullptr) snapshot->ops[i]->Release(snapshot->rows[i], snapshot->counts[i]);
  }
  delete snapshot;
}

struct SnapshotDeleter {
  void operator()(TLASnapshot* snapshot) const { DestroySnapshot(snapshot); }
};
using SnapshotPtr = std::unique_ptr<TLASnapshot, SnapshotDeleter>;

std::vector<int> SelectedFlags(const std::vector<ModelView>& models) {
  std::vector<int> flags;
  flags.reserve(models.size());
  for (const ModelView& model : models) flags.push_back(*model.selected);
  return flags;
}

}  // namespace

Selection::Selection(const std::array<TableBinding, TLDEV_TABLE_COUNT>& bindings)
    : bindings_(bindings) {}

Selection::~Selection() { Reset(); }

void Selection::Export(const TLASnapshot* snapshot) {
  for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) {
    *bindings_[i].rows = snapshot != nullptr ? snapshot->rows[i] : nullptr;
    *bindings_[i].count = snapshot != nullptr ? snapshot->counts[i] : 0;
  }
}

void Selection::Restore(const TLASnapshot& snapshot, const std::vector<ModelView>& models) {
  for (std::size_t i = 0; i < models.size() && i < snapshot.selected.size(); ++i) {
    *models[i].selected = snapshot.selected[i];
  }
}

TLAStatus Selection::NewHandle(TLASnapshot* snapshot) {
  TLAStatus handle{new int(1), snapshot};
  return handle;
}

int Selection::Update(const std::vector<ModelView>& models) {
  const TLASnapshot* previous = current_.snapshot;
  // Nothing to do when the flags match those of the last merge. An unmerged snapshot from
  // GetStatus never qualifies, since its tables are empty whatever its flags say.
  if (previous != nullptr && previous->merged &&
      (models.empty() || previous->selected == SelectedFlags(models))) {
    return TLA_OK;
  }
  try {
    SnapshotPtr snapshot(new TLASnapshot);
    snapshot->merged = true;
    for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) {
      const TLAElementOps* ops = bindings_[i].ops;
      // Recorded before the merge, because DestroySnapshot releases the rows through it if a later
      // table fails.
      snapshot->ops[i] = ops;
      std::vector<TLATableSlot> tables;
      for (const ModelView& model : models) {
        // A model without plug-in has no tables to read; it is never merged.
        if (*model.selected != 0 && model.tables != nullptr) tables.push_back(model.tables[i]);
      }
      snapshot->rows[i] = MergeTables(*ops, tables, &snapshot->counts[i]);
    }
    snapshot->selected = SelectedFlags(models);
    TLAStatus handle = NewHandle(snapshot.get());
    // Given up only after NewHandle has succeeded: its allocation can throw, and the snapshot must
    // still be freed then.
    snapshot.release();
    FreeStatus(&current_);
    current_ = handle;
    Export(current_.snapshot);
    return TLA_OK;
  } catch (const std::bad_alloc&) {
    // Puts back the flags the client changed since the last snapshot, so that selection and tables
    // agree again. Without a snapshot the flags stay as set.
    if (current_.snapshot != nullptr) {
      Restore(*current_.snapshot, models);
      Export(current_.snapshot);
    }
    return TLA_NO_MEMORY;
  }
}

void Selection::GetStatus(TLAStatus* out, const std::vector<ModelView>& models) {
  if (out == nullptr) return;
  if (current_.snapshot == nullptr) {
    // No update has run: keep the selection as it stands, with empty tables,
    // so that restoring it later is well defined.
    auto* snapshot = new TLASnapshot;
    snapshot->selected = SelectedFlags(models);
    for (int i = 0; i < TLDEV_TABLE_COUNT; ++i) snapshot->ops[i] = bindings_[i].ops;
    current_ = NewHandle(snapshot);
  }
  ++*current_.refCount;
  *out = current_;
}

void Selection::SetStatus(const TLAStatus* in, const std::vector<ModelView>& models) {
  if (in == nullptr || in->refCount == nullptr || in->snapshot == nullptr) return;
  // Same handle as the current one: its tables are already exported, so only the flags need to go
  // back.
  if (in->refCount == current_.refCount) {
    Restore(*current_.snapshot, models);
    return;
  }
  ++*in->refCount;  // before releasing the current one, which may be the last holder
  FreeStatus(&current_);
  current_ = *in;
  Restore(*current_.snapshot, models);
  Export(current_.snapshot);
}

void Selection::FreeStatus(TLAStatus* status) {
  if (status == nullptr) return;
  if (status->refCount != nullptr && --*status->refCount == 0) {
    DestroySnapshot(status->snapshot);
    delete status->refCount;
  }
  status->refCount = nullptr;
  status->snapshot = nullptr;
}

void Selection::Reset() {
  FreeStatus(&current_);
  Export(nullptr);
}

}  // namespace tla
