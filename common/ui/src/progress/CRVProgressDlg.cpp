/*
 * Gives callers a handle to a progress window that lives on the GUI thread. CreateInstance builds
 * a shared ProgressState and its ProgressRunner, Show makes the runner open the window, and later
 * updates travel to the runner as messages. Close ends the runner and deletes the handle, so the
 * pointer must not be used afterwards. The state is held by shared_ptr on both sides, because the
 * display may end on its exit event while the caller still has its handle.
 */
#include "rvcommonui/CRVProgressDlg.h"

#include "../common/UiResources.h"
#include "ProgressWindows.h"

#include <fd/ui.h>

#include <QApplication>

using rvcommonui::detail::ProgressRunner;
using rvcommonui::detail::ProgressState;

QWidget* CRVProgressDlg::m_hParentWnd = nullptr;

namespace {

// Makes the shared state and the display's runner on the GUI thread; null
// without a GUI application.
std::shared_ptr<ProgressState> create_display(bool timer_form, int lower, int upper, int step,
                                              std::string title) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  auto state = std::make_shared<ProgressState>();
  state->timer_form = timer_form;
  state->lower = lower;
  state->upper = upper;
  state->step = step;
  state->title = std::move(title);
  state->exit_event = fd::sync::progress_exit_event();
  // The runner owns a QTimer and receives events, so it must be created on the thread whose event
  // loop serves it. The state's QPointer turns null once the runner is deleted.
  fd::ui::run_on_gui_thread([&] { state->runner = new ProgressRunner(state); });
  return state;
}

void start_display(ProgressState& state) {
  fd::ui::run_on_gui_thread([&] {
    // The flag is written and read on the GUI thread, so it needs no lock.
    state.shown = true;
    if (auto* runner = static_cast<ProgressRunner*>(state.runner.data())) runner->start();
  });
}

// Ends this display: its runner (on the GUI thread) ends at once, whether or
// not another display took an end signal meant for this one, and whether
// or not it ended already on a signal of its own.
void end_display(ProgressState& state) {
  fd::ui::run_on_gui_thread([&] {
    auto* runner = static_cast<ProgressRunner*>(state.runner.data());
    if (!runner) return;
    if (state.shown) runner->finish();
    else delete runner;  // never shown: nothing runs yet
  });
}

QWidget* window_of(const ProgressState& state) {
  QWidget* w = nullptr;
  fd::ui::run_on_gui_thread([&] {
    if (auto* runner = static_cast<ProgressRunner*>(state.runner.data())) w = runner->window();
  });
  return w;
}

}  // namespace

CRVProgressDlg::CRVProgressDlg(std::shared_ptr<ProgressState> state) : m_state(std::move(state)) {}
CRVProgressDlg::~CRVProgressDlg() = default;

CRVProgressDlg* CRVProgressDlg::CreateInstance(int lower, int upper, int step) {
  auto state = create_display(false, lower, upper, step, {});
  return state ? new CRVProgressDlg(std::move(state)) : nullptr;
}

void CRVProgressDlg::Show(const qvstd::CQVString& message) {
  // This is asked before the display opens, or the progress window itself could be the active one.
  fd::ui::run_on_gui_thread([&] { m_hParentWnd = QApplication::activeWindow(); });
  m_state->message = message.c_str();
  m_state->cancelled.store(false);
  start_display(*m_state);
}

bool CRVProgressDlg::SetPos(int pos) {
  return fd::ui::post_message(m_state->runner.data(), rvcommonui::detail::kWmTimer,
                              rvcommonui::detail::kTimerSetPos, pos);
}

// Position 0 means one step, so a caller's SetPos(0) advances the bar too and does not move it to
// zero.
bool CRVProgressDlg::StepIt() { return SetPos(0); }

void CRVProgressDlg::ChgMessage(const qvstd::CQVString& message) {
  // A message carries only numbers, so the text waits in the shared state and its number is
  // posted.
  const std::intptr_t atom = m_state->add_atom(message.c_str());
  if (!fd::ui::post_message(m_state->runner.data(), rvcommonui::detail::kWmTimer,
                            rvcommonui::detail::kTimerMessage, atom)) {
    // If the post fails nobody will collect the text, so it is taken back out of the map here.
    std::string dropped;
    m_state->take_atom(atom, dropped);
  }
}

bool CRVProgressDlg::IsCanceled() const { return m_state->cancelled.load(); }

void CRVProgressDlg::Close() {
  end_display(*m_state);
  delete this;
}

QWidget* CRVProgressDlg::window() const { return window_of(*m_state); }

CRVTimerProgressDlg::CRVTimerProgressDlg(std::shared_ptr<ProgressState> state) : m_state(std::move(state)) {}
CRVTimerProgressDlg::~CRVTimerProgressDlg() = default;

CRVTimerProgressDlg* CRVTimerProgressDlg::CreateInstance(int lower, int upper, int step, const char* title) {
  auto state = create_display(true, lower, upper, step, title ? title : rvcommonui::LoadUiString(6017));
  return state ? new CRVTimerProgressDlg(std::move(state)) : nullptr;
}

void CRVTimerProgressDlg::Show(const char* message) {
  m_state->message = message ? message : "";
  start_display(*m_state);
}

void CRVTimerProgressDlg::Close() {
  bool shown = false;
  fd::ui::run_on_gui_thread([&] { shown = m_state->shown; });
  // The bar is filled before the window goes. The value is clamped to the range, so with an upper
  // bound of 50 it ends at 50.
  if (shown) fd::ui::send_message(m_state->runner.data(), rvcommonui::detail::kPbmSetPos, 100);
  end_display(*m_state);
  delete this;
}

QWidget* CRVTimerProgressDlg::window() const { return window_of(*m_state); }
