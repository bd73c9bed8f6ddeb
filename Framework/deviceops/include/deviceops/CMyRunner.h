// CMyRunner: what keeps the read/write progress window (CRVPrgBar4RW)
// alive and responsive while the program reads or saves its data files.
// It runs on the GUI thread: started, it creates and shows the window;
// between events it looks at the progress end signal and, once that is
// set (or the window is asked to close), destroys the window, lets go of
// the signal, deletes the progress object and itself, and reports that it
// has ended.  Its name stays in the tleframe namespace: the common dialogs
// have a runner of their own.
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
  // Destroys the window, lets go of the end signal, deletes the progress
  // object and then this runner (later, from the event loop).
  void ExitInstance();

  QDialog* GetWindow() const { return m_window; }
  QProgressBar* GetBar() const { return m_bar; }
  void StopTimer() { m_tick.stop(); }
  // Set (manual reset) once the runner has ended.
  const std::shared_ptr<fd::sync::Event>& Ended() const { return m_ended; }

 private:
  void Tick();

  CRVPrgBar4RW* m_progress;
  std::shared_ptr<fd::sync::Event> m_exit;
  std::shared_ptr<fd::sync::Event> m_ended;
  QPointer<QDialog> m_window;
  QProgressBar* m_bar = nullptr;
  QTimer m_poll;
  QTimer m_tick;
  bool m_exited = false;
};

}  // namespace tleframe
