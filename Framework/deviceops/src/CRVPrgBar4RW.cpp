#include "deviceops/CRVPrgBar4RW.h"

#include "deviceops/CMyRunner.h"

#include <fd/ui.h>

#include <QApplication>
#include <QDialog>
#include <QProgressBar>

#include <shell/CRVController.h>
#include <shell/LogSession.h>

#include <BlLogging.h>

#include <QPointer>

#include <new>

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
  m_position = m_upper;
  tleframe::CMyRunner* runner = m_runner;
  if (!runner) {
    delete this;
    return;
  }
  // The runner lives on the GUI thread and ends there at once, deleting this
  // object: nothing here reads a member afterwards.
  const int upper = m_upper;
  fd::ui::run_on_gui_thread([runner, upper] {
    if (QProgressBar* bar = runner->GetBar()) bar->setValue(upper);
    runner->Release();
  });
}

void CRVPrgBar4RW::Close() {
  tleframe::CMyRunner* runner = m_runner;
  if (!runner) {
    delete this;
    return;
  }
  fd::ui::run_on_gui_thread([runner] { runner->Release(); });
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
  if (dialog) dialog->Start(text);
  else if (frame) SetFrameEnabled(guarded, true);
  fd::ui::start_with_progress(
      dialog ? dialog->GetWindow() : nullptr,
      [] {
        if (CRVController::GetInstance()->Finalize(CRVController::kFinalizeModeTemp))
          GetLogSession()->LogWrite(4, "successfully save data files");
        else
          GetLogSession()->LogWrite(1, "Finalization: kFinalizeModeTemp");
      },
      // On the GUI thread once the files are saved: the frame first, then the window.
      [dialog, guarded] {
        if (dialog) {
          if (guarded) guarded->setEnabled(true);
          dialog->End();
        }
      });
}
