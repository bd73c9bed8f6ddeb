/*
 * Works through the items of one operation in order and reports the progress before and after
 * each. Run picks the loop's settings from the operation and, for owner changes, makes the checks
 * that must pass first; Loop then calls the items and gathers one result. The cancel state is the
 * only field under the lock, so another thread may request a cancel while the worker runs. The
 * functions at the end build the texts shown.
 */
#include "JTProgressRun.h"

#include <string>

using qvstd::CQVString;

namespace rvuijobtpl {
namespace {

// TEXT with its first "%s" replaced by S and its first "%d" by D (either may
// be absent); nothing else in TEXT or the insertions is interpreted.
std::string Insert(const std::string& text, const std::string* s, const int* d) {
  // Insertions go straight to the output and are not scanned again. With S "a%d" and D 5, "%s %d%"
  // gives "a%d 5%": the "%d" inside S stays, and the last "%" has no character after it and is
  // copied.
  std::string out;
  bool s_done = s == nullptr, d_done = d == nullptr;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      if (!s_done && text[i + 1] == 's') {
        out += *s;
        s_done = true;
        ++i;
        continue;
      }
      if (!d_done && text[i + 1] == 'd') {
        out += std::to_string(*d);
        d_done = true;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

JTProgressRun::JTProgressRun(int operation, int option, JTProgressItems& items)
    : m_nOperation(operation), m_nOption(option), m_items(items) {}

// For example, 2 of 3 items give 200 / 3 = 66.
int JTProgressRun::Percent(int done, int count) { return count > 0 ? 100 * done / count : 0; }

void JTProgressRun::RequestCancel() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_nCancelState = kCancelled;
}

int JTProgressRun::CancelState() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nCancelState;
}

void JTProgressRun::Show(bool target, int index, int done, int count) {
  if (show) show(target, m_items.Label(index), Percent(done, count));
}

void JTProgressRun::Loop(bool target, bool owner_change, bool last_flag) {
  const int count = m_items.Count();
  // The cancel state is read before each item, never during one.
  for (int i = 0; i < count && CancelState() != kCancelled; ++i) {
    Show(target, i, i, count);
    const int rc = m_items.Call(i, last_flag && i == count - 1);
    // -19 stands for cancelled and is not counted as a failure; any other non-zero code makes the
    // overall result -1, and the loop goes on.
    if (rc != 0 && rc != -19) m_nResult = -1;
    if (owner_change && m_items.CancelMarked()) RequestCancel();
    m_nDone = i + 1;
    if (position) position(m_nDone);
    Show(target, i, i + 1, count);
  }
}

void JTProgressRun::Run() {
  m_nResult = 0;
  m_nDone = 0;
  switch (m_nOperation) {
    case kGetAll:
    case kSaveAll:
    case kDeleteAll:
      Loop(true, false, false);
      break;
    case kDeleteSelected:
      Loop(false, false, false);
      break;
    case kDeleteListed:
      m_items.Snapshot();
      Loop(false, false, false);
      break;
    case kOwnerSelected:
    case kOwnerListed: {
      if (m_items.Count() > 0) Show(false, 0, 0, m_items.Count());
      if (m_nOption == 1) {
        const int rc = m_items.CheckLimitation();
        if (rc != 0) {
          // A failed check gives its own code as the result, not -1, and no item is called.
          m_nResult = rc;
          return;
        }
      }
      if (m_nOperation == kOwnerSelected) {
        const int rc = m_items.CheckScanner();
        if (rc != 0) {
          m_nResult = rc;
          return;
        }
      } else {
        m_items.Snapshot();
      }
      Loop(false, true, m_nOperation == kOwnerSelected);
      break;
    }
    default:
      return;
  }
  // A cancel outranks an earlier -1, and also counts when it arrives during the last item.
  if (CancelState() == kCancelled) m_nResult = -19;
}

CQVString FormatTargetProgress(const CQVString& processing, const CQVString& completed, const CQVString& label,
                               int percent) {
  const std::string l = label.c_str();
  return (Insert(processing.c_str(), &l, &percent) + completed.c_str()).c_str();
}

CQVString FormatEntryProgress(const CQVString& processing_entry, const CQVString& number, const CQVString& completed,
                              const CQVString& target_label, const CQVString& identifier, int percent) {
  // Only the opening bracket is added here; the closing one has to come from COMPLETED.
  const std::string l = target_label.c_str();
  std::string out = Insert(processing_entry.c_str(), &l, nullptr);
  out += number.c_str();
  out += " ";
  out += identifier.c_str();
  out += " (";
  out += std::to_string(percent);
  out += completed.c_str();
  return out.c_str();
}

CQVString FormatTargetLabel(const CQVString& type_name, const CQVString& address) {
  return type_name + ":" + address;
}

}  // namespace rvuijobtpl
