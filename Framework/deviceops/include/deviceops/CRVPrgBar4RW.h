// CRVPrgBar4RW: the small progress window shown while the data files are
// read or saved and while device settings are imported (window 296: a bar
// that its own timer advances and a text).
//
// Create makes it with its runner (tleframe::CMyRunner, not started yet),
// Start shows it, End fills the bar and ends the runner, Close ends the
// runner.  Both end this object's own runner on the GUI thread at once, so
// neither waits for a signal another display may have taken; after End or
// Close the object no longer exists (also when it was never started).  The
// window lives on the GUI thread; without a GUI application the object
// keeps its range and text and shows nothing.  A runner also ends (its
// window goes) when it sees the process's progress end signal
// (fd::sync::kProgressExitEvent) set.
//
// The work behind the window runs on a worker through
// fd::ui::run_with_progress (or start_with_progress) with GetWindow() as
// the progress window, so the bar advances while the data files are read or
// saved.
#pragma once

#include <qvstd/CQVString.h>

#include <memory>

class QWidget;

namespace tleframe {
class CMyRunner;
}

class CRVPrgBar4RW {
 public:
  // The dialog template of the window.
  static constexpr int kTemplate = 296;

  // A new progress window over LOWER..UPPER advancing by STEP, not shown
  // yet; null when it cannot be made.
  static CRVPrgBar4RW* Create(int lower, int upper, int step);
  // Saves the program's data files (the controller's Finalize in save mode)
  // on a worker thread behind a progress window showing TEXT, and returns
  // at once.  FRAME (may be null) is disabled and, like every window, takes
  // no input and refuses to close until the save has ended
  // (fd::ui::work_running() holds meanwhile; fd::ui::wait_for_work waits
  // for the end).
  static void SaveInBackground(const qvstd::CQVString& text, QWidget* frame);
  CRVPrgBar4RW(const CRVPrgBar4RW&) = delete;
  CRVPrgBar4RW& operator=(const CRVPrgBar4RW&) = delete;

  // Sets TEXT and starts the runner, which shows the window.
  void Start(const qvstd::CQVString& text);
  // Sets the bar to its end and ends the runner (from any thread); the
  // object is gone afterwards.
  void End();
  // Stops the timer that advances the bar.
  void StopTimer();
  // Ends the runner without filling the bar (start-up failure); the object
  // is gone afterwards.
  void Close();

  const qvstd::CQVString& GetText() const { return m_text; }
  bool IsStarted() const { return m_started; }
  int GetLower() const { return m_lower; }
  int GetUpper() const { return m_upper; }
  int GetStep() const { return m_step; }
  // The bar's position (the window's while it is shown).
  int GetPos() const;
  // The window while it is shown; null otherwise (owner of the start-up
  // failure message, screenshots).
  QWidget* GetWindow() const;

 private:
  friend class tleframe::CMyRunner;
  CRVPrgBar4RW(int lower, int upper, int step);
  ~CRVPrgBar4RW();

  int m_lower;
  int m_upper;
  int m_step;
  int m_position;
  qvstd::CQVString m_text;
  bool m_started = false;
  tleframe::CMyRunner* m_runner = nullptr;  // owns this object once made
};
