// The loop of the device-operation progress dialog without its window: one
// operation over a list of items (service targets or job-template entries),
// one item after the other, with the percentage done, a cancel request that
// is honoured between items, and one overall result.
//
// The per-item work belongs to the service target; the loop reaches it
// through JTProgressItems, which the dialog builds over the target (and tests
// build over plain values).
#pragma once

#include <qvstd/CQVString.h>

#include <functional>
#include <mutex>

namespace rvuijobtpl {

enum EJTProgressOperation : int {
  kGetAll = 1,
  kSaveAll = 2,
  kDeleteAll = 3,
  kDeleteSelected = 4,
  kDeleteListed = 5,
  kOwnerSelected = 6,
  kOwnerListed = 7,
};

// The items of one run and the work on each.
class JTProgressItems {
 public:
  virtual ~JTProgressItems() = default;
  // Called once before the loop: operations that work on the children of a
  // list take their copy of the child list here.
  virtual void Snapshot() {}
  virtual int Count() = 0;
  // What the progress text names for item INDEX: the device label of a
  // target, or the identifier of an entry.
  virtual qvstd::CQVString Label(int index) = 0;
  // The per-item call; LAST is only meaningful for owner changes.
  virtual int Call(int index, bool last) = 0;
  // Owner changes: the checks made once before the first item (setting
  // results already written); 0 lets the run go on.
  virtual int CheckLimitation() { return 0; }
  virtual int CheckScanner() { return 0; }
  // Owner changes: the user chose Abort in the overwrite question.
  virtual bool CancelMarked() { return false; }
};

class JTProgressRun {
 public:
  static constexpr int kCancelled = 3;

  JTProgressRun(int operation, int option, JTProgressItems& items);

  // Shown before and after each item: the item's label and the percentage.
  // Target runs call it with TARGET true.
  std::function<void(bool target, const qvstd::CQVString& label, int percent)> show;
  // The number of items done, after each item.
  std::function<void(int done)> position;

  // Runs the whole operation on the calling (worker) thread.
  void Run();

  // Any thread; the item in progress runs to its end.
  void RequestCancel();
  int CancelState();

  int Result() const { return m_nResult; }
  int Done() const { return m_nDone; }
  int Option() const { return m_nOption; }
  int Operation() const { return m_nOperation; }

  // 100 * DONE / COUNT, rounded down (0 for no items).
  static int Percent(int done, int count);

 private:
  void Show(bool target, int index, int done, int count);
  void Loop(bool target, bool owner_change, bool last_flag);

  int m_nOperation;
  int m_nOption;
  JTProgressItems& m_items;
  int m_nDone = 0;
  int m_nResult = 0;
  int m_nCancelState = 0;
  std::mutex m_lock;  // guards m_nCancelState only
};

// The progress texts: "Processing: <label> (<p>% completed)" for a target and
// "Processing: <target label>: No. <id> (<p>% completed)" for an entry, from
// the message texts PROCESSING (20386), COMPLETED (20387), PROCESSING_ENTRY
// (20392) and NUMBER (20393).  The texts are templates with one "%s" (and,
// for 20386, one "%d"); insertions are never read as formats.
qvstd::CQVString FormatTargetProgress(const qvstd::CQVString& processing, const qvstd::CQVString& completed,
                                      const qvstd::CQVString& label, int percent);
qvstd::CQVString FormatEntryProgress(const qvstd::CQVString& processing_entry, const qvstd::CQVString& number,
                                     const qvstd::CQVString& completed, const qvstd::CQVString& target_label,
                                     const qvstd::CQVString& identifier, int percent);
// "<device type name>:<address>".
qvstd::CQVString FormatTargetLabel(const qvstd::CQVString& type_name, const qvstd::CQVString& address);

}  // namespace rvuijobtpl
