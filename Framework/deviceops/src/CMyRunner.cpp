#include "deviceops/CMyRunner.h"

#include "deviceops/CRVPrgBar4RW.h"

#include <views/FrameStrings.h>

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <chrono>

namespace tleframe {

namespace {
constexpr int kPollMs = 50;     // how often the end signal is looked at
constexpr int kTickMs = 1000;   // the bar advances one step a second
constexpr unsigned kTitle = 61488;

// The window of the progress object.  Enter and Escape do nothing, and a
// close request (the close box, Alt+F4) is honoured only when the end signal
// is set at that moment.  Testing the signal takes it, so the request sets it
// again: the runner's next look at the signal still sees it and ends.  The
// window itself never closes on its own; only the runner destroys it.
class ProgressWindow : public QDialog {
 public:
  ProgressWindow() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    using namespace std::chrono_literals;
    e->ignore();
    const std::shared_ptr<fd::sync::Event> exit = fd::sync::progress_exit_event();
    if (exit->wait(0ms)) exit->set();
  }
  void keyPressEvent(QKeyEvent* e) override { e->accept(); }
};
}  // namespace

CMyRunner::CMyRunner(CRVPrgBar4RW* progress)
    : m_progress(progress), m_exit(fd::sync::progress_exit_event()) {
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, [this] { Run(); });
  m_tick.setInterval(kTickMs);
  connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
}

CMyRunner::~CMyRunner() = default;

bool CMyRunner::InitInstance() {
  auto* window = new ProgressWindow();
  window->setObjectName(QString::number(CRVPrgBar4RW::kTemplate));
  window->setWindowTitle(QString::fromUtf8(FrameString(kTitle).c_str()));
  auto* layout = new QVBoxLayout(window);
  auto* text = new QLabel(QString::fromUtf8(m_progress->GetText().c_str()), window);
  text->setWordWrap(true);
  m_bar = new QProgressBar(window);
  m_bar->setRange(m_progress->GetLower(), m_progress->GetUpper());
  m_bar->setValue(m_progress->GetLower());
  m_bar->setTextVisible(false);
  layout->addWidget(text);
  layout->addWidget(m_bar);
  window->setMinimumWidth(320);
  m_window = window;
  m_window->show();
  m_tick.start();
  m_poll.start();
  return true;
}

void CMyRunner::Run() {
  using namespace std::chrono_literals;
  if (!m_exited && m_exit && m_exit->wait(0ms)) ExitInstance();
}

void CMyRunner::Tick() {
  if (!m_bar) return;
  const int next = m_bar->value() + m_progress->GetStep();
  m_bar->setValue(next > m_bar->maximum() ? m_bar->minimum() : next);
}

void CMyRunner::ExitInstance() {
  if (m_exited) return;
  m_exited = true;
  m_poll.stop();
  m_tick.stop();
  if (m_window) delete m_window.data();
  m_bar = nullptr;
  m_exit.reset();
}

void CMyRunner::Release() {
  ExitInstance();
  delete m_progress;
  m_progress = nullptr;
  deleteLater();
}

}  // namespace tleframe
