// Progress displays for long operations.
//
//  * CRVProgressDlg: a bar the caller drives (SetPos, StepIt), a percentage,
//    a message the caller may change and a Cancel button the caller polls
//    (IsCanceled).
//  * CRVTimerProgressDlg: a bar that advances one step a second by itself
//    (wrapping to its start after the upper bound), a window title and a
//    message; no cancel.
//
// Order of calls: CreateInstance, Show once, any number of updates, Close
// once; Close deletes the object.  The window lives on the GUI thread and
// the calls may come from any thread: updates are posted to it, so a caller
// on a worker thread never waits for the window.  A caller on the GUI thread
// that does long work runs it through fd::ui::run_with_progress so that the
// window stays responsive.
//
// Close ends its own display at once on the GUI thread, so it never waits
// for an end signal another display took.  A display also ends (its window
// goes) when it sees the shared end signal fd::sync::kProgressExitEvent set.
#pragma once

#include <rvcommonui_export.h>

#include <qvstd/CQVString.h>

#include <memory>

class QWidget;

namespace rvcommonui::detail {
struct ProgressState;
}

class RVCOMMONUI_EXPORT CRVProgressDlg {
 public:
  // Null when there is no GUI application to show the window in.
  static CRVProgressDlg* CreateInstance(int lower, int upper, int step);

  // Shows the window with MESSAGE.
  void Show(const qvstd::CQVString& message);
  // POS 0 steps the bar by its step; any other value sets the position.
  // True when the update was posted.
  bool SetPos(int pos);
  bool StepIt();
  void ChgMessage(const qvstd::CQVString& message);
  // True once the user pressed Cancel (or Esc); the window is gone then,
  // the display runs on until Close.
  bool IsCanceled() const;
  // Ends the display and deletes this object.
  // Without a preceding Show it only deletes the object.
  void Close();

  // The caller's window when Show was called (the active window of the
  // application); kept for callers, not read by the display.
  static QWidget* m_hParentWnd;

  // The window while it is shown (tests and screenshots).
  QWidget* window() const;

  CRVProgressDlg(const CRVProgressDlg&) = delete;
  CRVProgressDlg& operator=(const CRVProgressDlg&) = delete;

 private:
  explicit CRVProgressDlg(std::shared_ptr<rvcommonui::detail::ProgressState> state);
  ~CRVProgressDlg();
  std::shared_ptr<rvcommonui::detail::ProgressState> m_state;
};

class RVCOMMONUI_EXPORT CRVTimerProgressDlg {
 public:
  // TITLE null gives the library's default title (string 6017).  Null when
  // there is no GUI application.
  static CRVTimerProgressDlg* CreateInstance(int lower, int upper, int step, const char* title);

  void Show(const char* message);
  // Sets the bar to 100, ends the display and deletes this object.  Without a preceding Show it only deletes the object.
  void Close();

  QWidget* window() const;

  CRVTimerProgressDlg(const CRVTimerProgressDlg&) = delete;
  CRVTimerProgressDlg& operator=(const CRVTimerProgressDlg&) = delete;

 private:
  explicit CRVTimerProgressDlg(std::shared_ptr<rvcommonui::detail::ProgressState> state);
  ~CRVTimerProgressDlg();
  std::shared_ptr<rvcommonui::detail::ProgressState> m_state;
};
