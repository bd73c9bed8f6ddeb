#include "deviceops/CRVPrgBar4RW.h"

#include "deviceops/CMyRunner.h"

#include <fd/ui.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QProgressBar>

#include <shell/CRVController.h>
#include <shell/LogSession.h>

#include <BlLogging.h>

#include <QPointer>

#include <chrono>
#include <new>
#include <thread>

CRVPrgBar4RW::CRVPrgBar4RW(int lower, int upper, int step)
    : m_lower(lower), m_upper(upper), m_step(step), m_position(lower) {}

CRVPrgBar4RW::~CRVPrgBar4RW() = default;

CRVPrgBar4RW* CRVPrgBar4RW::Create(int lower, int upper, int step) {
  auto* progress = new (std::nothrow) CRVPrgBar4RW(lower, upper, step);
  if (!progress) return nullptr;
  // The runner lives on the GUI thread; without a GUI application there is
  // nothing to show and the object only keeps its values.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    fd::ui::run_on_gui_thread([&] { progress->m_runner = new tleframe::CMyRunner(progress); });
  return progress;
}

void CRVPrgBar4RW::Start(const qvstd::CQVString& text) {
  m_text = text;
  m_started = true;
  if (m_runner) fd::ui::run_on_gui_thread([&] { m_runner->InitInstance(); });
}

int CRVPrgBar4RW::GetPos() const {
  int pos = m_position;
  if (m_runner)
    fd::ui::run_on_gui_thread([&] {
      if (QProgressBar* bar = m_runner->GetBar()) pos = bar->value();
    });
  return pos;
}

QWidget* CRVPrgBar4RW::GetWindow() const {
  QWidget* window = nullptr;
  if (m_runner) fd::ui::run_on_gui_thread([&] { window = m_runner->GetWindow(); });
  return window;
}

void CRVPrgBar4RW::StopTimer() {
  if (m_runner) fd::ui::run_on_gui_thread([&] { m_runner->StopTimer(); });
}

void CRVPrgBar4RW::End() {
  using namespace std::chrono_literals;
  m_position = m_upper;
  tleframe::CMyRunner* runner = m_runner;
  if (!runner) {
    delete this;
    return;
  }
  std::shared_ptr<fd::sync::Event> ended;
  fd::ui::run_on_gui_thread([&] {
    if (QProgressBar* bar = runner->GetBar()) bar->setValue(m_upper);
    ended = runner->Ended();
    if (!m_started) runner->ExitInstance();  // never started: nothing watches the signal
  });
  if (m_started) fd::sync::progress_exit_event()->set();
  // From here on the runner may delete this object at any time.
  if (fd::ui::on_gui_thread()) {
    while (!ended->wait(0ms)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  } else {
    ended->wait();
  }
}

void CRVPrgBar4RW::Close() {
  tleframe::CMyRunner* runner = m_runner;
  if (!runner) {
    delete this;
    return;
  }
  const bool started = m_started;
  if (started) fd::sync::progress_exit_event()->set();
  fd::ui::run_on_gui_thread([&] {
    if (!started) runner->ExitInstance();
    else if (runner->GetWindow()) QMetaObject::invokeMethod(runner->GetWindow(), "close", Qt::QueuedConnection);
  });
}

namespace {

void SetFrameEnabled(const QPointer<QWidget>& frame, bool enabled) {
  fd::ui::run_on_gui_thread([&] {
    if (frame) frame->setEnabled(enabled);
  });
}

}  // namespace

void CRVPrgBar4RW::SaveInBackground(const qvstd::CQVString& text, QWidget* frame) {
  const QPointer<QWidget> guarded(frame);
  // The frame takes no input while the files are saved.
  if (frame) SetFrameEnabled(guarded, false);
  CRVPrgBar4RW* dialog = Create(0, 100, 1);
  if (dialog) {
    dialog->m_frame = frame;
    dialog->Start(text);
  } else if (frame) {
    SetFrameEnabled(guarded, true);
  }
  std::thread([dialog, guarded] {
    if (CRVController::GetInstance()->Finalize(CRVController::kFinalizeModeTemp))
      GetLogSession()->LogWrite(4, "successfully save data files");
    else
      GetLogSession()->LogWrite(1, "Finalization: kFinalizeModeTemp");
    if (dialog) {
      if (dialog->m_frame) SetFrameEnabled(guarded, true);
      dialog->End();
    }
  }).detach();
}
