/*
 * Runs a progress display on the GUI thread. A ProgressRunner opens one of two windows, polls the
 * shared exit event and turns messages from the caller's handle into calls on the window. Each
 * window keeps a ProgressBar as its model and copies the position to the Qt bar after a change. A
 * started display ends through finish(), whether the event or the caller asks for it. Message
 * texts cross threads in a map guarded by a mutex.
 */
#include "ProgressWindows.h"

#include <fd/ui.h>

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace rvcommonui::detail {

namespace {

constexpr int kPollMs = 10;
constexpr int kTickMs = 1000;

QLabel* label(QWidget* parent, int id, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::number(id));
  return l;
}

QProgressBar* progress_bar(QWidget* parent, int id, const ProgressBar& model) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::number(id));
  bar->setRange(model.lower(), model.upper());
  bar->setValue(model.pos());
  bar->setTextVisible(false);
  return bar;
}

bool is_enter(QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

std::intptr_t ProgressState::add_atom(std::string text) {
  std::lock_guard<std::mutex> guard(atoms_mutex);
  // Numbers count up and are not handed out again, so a late message cannot pick up another
  // message's text.
  std::intptr_t atom = next_atom++;
  atoms.emplace(atom, std::move(text));
  return atom;
}

bool ProgressState::take_atom(std::intptr_t atom, std::string& text) {
  std::lock_guard<std::mutex> guard(atoms_mutex);
  auto it = atoms.find(atom);
  if (it == atoms.end()) return false;
  text = std::move(it->second);
  atoms.erase(it);
  return true;
}

void ProgressState::clear_atoms() {
  std::lock_guard<std::mutex> guard(atoms_mutex);
  atoms.clear();
}

ProgressWindow::ProgressWindow(ProgressState& state)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_state(state),
      m_model(state.lower, state.upper, state.step) {
  setObjectName("1106");
  auto* layout = new QVBoxLayout(this);
  m_message = label(this, 1108, QString::fromStdString(state.message));
  m_message->setWordWrap(true);
  m_bar = progress_bar(this, 1107, m_model);
  m_percent = label(this, 1109, "0%");
  m_percent->setAlignment(Qt::AlignCenter);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("2");
  // Without this, Enter could press Cancel, since QDialog makes its push buttons auto-default.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(m_message);
  layout->addWidget(m_bar);
  layout->addWidget(m_percent);
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  setMinimumWidth(320);
}

void ProgressWindow::apply_position(int pos) {
  if (pos == 0) m_model.step_it();
  else m_model.set_pos(pos);
  m_bar->setValue(m_model.pos());
  m_percent->setText(QString::fromStdString(m_model.percent_text()));
}

void ProgressWindow::set_message(const std::string& text) { m_message->setText(QString::fromStdString(text)); }

void ProgressWindow::reject() {
  // Cancel and Esc: the window goes, the display runs on until Close.
  m_state.cancelled.store(true);
  // The window is hidden and not destroyed, so updates still reach it until the runner ends.
  hide();
}

void ProgressWindow::keyPressEvent(QKeyEvent* e) {
  if (is_enter(e)) return;
  QDialog::keyPressEvent(e);
}

TimerProgressWindow::TimerProgressWindow(ProgressState& state)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_model(state.lower, state.upper, state.step) {
  setObjectName("1110");
  setWindowTitle(QString::fromStdString(state.title));
  auto* layout = new QVBoxLayout(this);
  m_bar = progress_bar(this, 1111, m_model);
  auto* message = label(this, 1112, QString::fromStdString(state.message));
  message->setWordWrap(true);
  layout->addWidget(m_bar);
  layout->addWidget(message);
  setMinimumWidth(320);
  m_timer.setInterval(kTickMs);
  connect(&m_timer, &QTimer::timeout, this, &TimerProgressWindow::tick);
  // This form moves by itself from here on, one step a second, without calls from the owner.
  m_timer.start();
}

void TimerProgressWindow::tick() {
  m_model.step_it();
  m_bar->setValue(m_model.pos());
}

void TimerProgressWindow::set_pos(int pos) {
  m_model.set_pos(pos);
  m_bar->setValue(m_model.pos());
}

void TimerProgressWindow::keyPressEvent(QKeyEvent* e) {
  // Neither Enter nor Esc ends the timer display.
  if (is_enter(e) || e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

ProgressRunner::ProgressRunner(std::shared_ptr<ProgressState> state) : m_state(std::move(state)) {
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, &ProgressRunner::poll);
}

void ProgressRunner::start() {
  // The window has no parent, so finish() has to delete it.
  if (m_state->timer_form) m_window = new TimerProgressWindow(*m_state);
  else m_window = new ProgressWindow(*m_state);
  m_window->show();
  m_poll.start();
}

void ProgressRunner::poll() {
  using namespace std::chrono_literals;
  // A wait of zero only tests the event, so the GUI thread is not held up between polls.
  if (m_state->exit_event->wait(0ms)) finish();
}

void ProgressRunner::finish() {
  // Because deletion is deferred, a second call can arrive before the runner is gone; it must find
  // nothing left to do.
  if (m_finished) return;
  m_finished = true;
  // Polling has to stop before the exit event is let go below, as poll() uses that pointer
  // unchecked.
  m_poll.stop();
  delete m_window.data();
  m_state->clear_atoms();
  m_state->exit_event.reset();
  m_state->ended->set();
  // finish() may be running inside the timeout of this runner's own timer, so deleting it right
  // here would destroy objects still in use.
  deleteLater();
}

bool ProgressRunner::event(QEvent* e) {
  auto* m = fd::ui::MessageEvent::from(e);
  // Qt's own events, the deferred deletion among them, must still reach QObject.
  if (!m) return QObject::event(e);
  if (m->message() == kWmTimer && m->wparam() == kTimerSetPos) {
    // The cast gives null when the window is gone or of the other form, and the update is then
    // dropped.
    if (auto* w = dynamic_cast<ProgressWindow*>(m_window.data())) w->apply_position(static_cast<int>(m->lparam()));
  } else if (m->message() == kWmTimer && m->wparam() == kTimerMessage) {
    std::string text;
    // The atom is taken (deleted) even when the window is already gone.
    if (m_state->take_atom(m->lparam(), text))
      if (auto* w = dynamic_cast<ProgressWindow*>(m_window.data())) w->set_message(text);
  } else if (m->message() == kPbmSetPos) {
    // This message carries the position in wparam, while the position update above uses lparam.
    if (auto* w = dynamic_cast<TimerProgressWindow*>(m_window.data())) w->set_pos(static_cast<int>(m->wparam()));
  }
  return true;
}

}  // namespace rvcommonui::detail
