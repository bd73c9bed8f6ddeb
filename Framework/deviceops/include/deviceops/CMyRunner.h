// CMyRunner: what keeps the read/write progress window (CRVPrgBar4RW)
// alive and animated while the program reads or saves its data files (the
// work itself runs on a worker through fd::ui::run_with_progress).  It runs
// on the GUI thread: started, it creates and shows the window; between
// events it looks at the progress end signal and, once that is set,
// destroys the window and lets go of the signal.  The progress object's End
// or Close ends it at once (Release): the window goes, then the progress
// object and the runner are deleted.  Its name stays in the tleframe
// namespace: the common dialogs have a runner of their own.
#pragma once

#include <fd/sync.h>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class CRVPrgBar4RW;
class QDialog;
class QProgressBar;

namespace tleframe {

class CMyRunner : public QObject {
 public:
  // Made (not started) on the GUI thread for PROGRESS, which it owns.
  explicit CMyRunner(CRVPrgBar4RW* progress);
  ~CMyRunner() override;

  // Creates and shows the window (none when it cannot be made) and starts
  // watching the end signal.
  bool InitInstance();
  // One pass of watching: ends the runner when the end signal is set.
  void Run();
  // Destroys the window and lets go of the end signal (once).
  void ExitInstance();
  // Ends the runner if it still runs, deletes the progress object and then
  // this runner (later, from the event loop).
  void Release();

  QDialog* GetWindow() const { return m_window; }
  QProgressBar* GetBar() const { return m_bar; }
  void StopTimer() { m_tick.stop(); }

 private:
  void Tick();

  CRVPrgBar4RW* m_progress;
  std::shared_ptr<fd::sync::Event> m_exit;
  QPointer<QDialog> m_window;
  QProgressBar* m_bar = nullptr;
  QTimer m_poll;
  QTimer m_tick;
  bool m_exited = false;
};

}  // namespace tleframe
