// The windows of the two progress displays and the GUI-thread object that
// runs one display until the end signal is seen.
#pragma once

#include "ProgressBar.h"

#include <fd/sync.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QLabel;
class QProgressBar;

namespace rvcommonui::detail {

// Message numbers of a display (a window timer message with the two
// update kinds as its parameter) and the bar's set-position message.
constexpr unsigned kWmTimer = 0x0113;
constexpr unsigned kPbmSetPos = 0x0400 + 2;
constexpr int kTimerSetPos = 2003;   // lparam: new position, 0 = one step
constexpr int kTimerMessage = 2004;  // lparam: atom of the new message

// What the caller's object and the display share.
struct ProgressState {
  bool timer_form = false;
  int lower = 0;
  int upper = 100;
  int step = 1;
  std::string title;
  std::string message;
  std::atomic<bool> cancelled{false};
  bool shown = false;
  std::shared_ptr<fd::sync::Event> exit_event;
  // Set (manual reset) when the display has ended.
  std::shared_ptr<fd::sync::Event> ended = fd::sync::Event::create("", true, false);
  QPointer<QObject> runner;

  // Texts of ChgMessage waiting for the display, by atom number.
  std::mutex atoms_mutex;
  std::map<std::intptr_t, std::string> atoms;
  std::intptr_t next_atom = 1;
  std::intptr_t add_atom(std::string text);
  bool take_atom(std::intptr_t atom, std::string& text);
  void clear_atoms();
};

// Template 1106: message 1108, bar 1107, percentage 1109, Cancel 2.
class RVCOMMONUI_EXPORT ProgressWindow : public QDialog {
 public:
  explicit ProgressWindow(ProgressState& state);
  void apply_position(int pos);
  void set_message(const std::string& text);
  const ProgressBar& bar() const { return m_model; }

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  ProgressState& m_state;
  ProgressBar m_model;
  QLabel* m_message;
  QProgressBar* m_bar;
  QLabel* m_percent;
};

// Template 1110: title, bar 1111, message 1112; advances once a second.
class RVCOMMONUI_EXPORT TimerProgressWindow : public QDialog {
 public:
  explicit TimerProgressWindow(ProgressState& state);
  void tick();
  void set_pos(int pos);
  const ProgressBar& bar() const { return m_model; }

 protected:
  void reject() override {}
  void keyPressEvent(QKeyEvent* e) override;

 private:
  ProgressBar m_model;
  QProgressBar* m_bar;
  QTimer m_timer;
};

// Lives on the GUI thread from CreateInstance until the display ends.
class ProgressRunner : public QObject {
 public:
  explicit ProgressRunner(std::shared_ptr<ProgressState> state);
  // Creates and shows the window and starts watching the end signal.
  void start();
  QWidget* window() const { return m_window; }
  // Destroys the window, lets go of the end signal, reports the end and
  // deletes this runner later (once; also after the signal ended it).
  void finish();

 protected:
  bool event(QEvent* e) override;

 private:
  void poll();

  std::shared_ptr<ProgressState> m_state;
  QPointer<QDialog> m_window;
  QTimer m_poll;
  bool m_finished = false;
};

}  // namespace rvcommonui::detail
