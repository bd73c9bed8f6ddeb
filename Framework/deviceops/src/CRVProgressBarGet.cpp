/*
 * Reads the properties of a list of targets on a worker thread while a modal dialog shows the
 * current one. Run files each target under succeeded, failed or skipped and posts messages to move
 * the bar and text; a final message carries its result back. event() then joins the worker and
 * closes the dialog, so the lists are complete when DoModal returns. Mode and target list must be
 * set before DoModal.
 */
#include "deviceops/CRVProgressBarGet.h"

#include "DeviceSettingsUi.h"

#include <fd/ui.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kWmPosition = fd::ui::kUserMessage + 1;
constexpr unsigned kWmFinished = fd::ui::kUserMessage + 2;
constexpr unsigned kCaption = 62016;     // " Get Device Attributes"
constexpr unsigned kRetrieving = 62017;  // "Retrieving %s from %s"
constexpr int kTickMs = 1000;
}  // namespace

CRVProgressBarGet::CRVProgressBarGet(QWidget* parent) : QDialog(parent) {
  const ProgressWindowControls controls = BuildProgressWindow(this, kTemplate);
  m_text = controls.text;
  m_count = controls.count;
  m_bar = controls.bar;
  m_cancelButton = controls.cancel;
  m_timer = new QTimer(this);
  m_timer->setInterval(kTickMs);
  // m_position has one writer per mode: this timer, started in mode 1, or the worker in mode 0.
  connect(m_timer, &QTimer::timeout, this, [this] { m_bar->setValue(++m_position % 100); });
  connect(m_cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CRVProgressBarGet::~CRVProgressBarGet() {
  if (m_worker.joinable()) m_worker.join();
}

void CRVProgressBarGet::SetMode(int mode) { m_mode = mode; }
void CRVProgressBarGet::SetTargetList(CRVServiceTargetList* targets) { m_targets = targets; }

qvstd::CQVString CRVProgressBarGet::GetShownText() const { return V(m_text->text()); }

int CRVProgressBarGet::DoModal() {
  OnInitDialog();
  return exec();
}

void CRVProgressBarGet::OnInitDialog() {
  setWindowTitle(QString::fromUtf8(Text(kCaption).c_str()));
  m_count->hide();
  const int count = m_targets ? static_cast<int>(m_targets->GetItemCount()) : 0;
  // Mode 1 cycles through 0 to 100; otherwise the bar counts targets, so three targets give 0 to
  // 3.
  m_bar->setRange(0, m_mode == 1 ? 100 : count);
  m_bar->setValue(0);
  m_text->clear();
  m_worker = std::thread([this] {
    const int result = Run();
    fd::ui::post_message(this, kWmFinished, result);
  });
  if (m_mode == 1) m_timer->start();
}

int CRVProgressBarGet::Run() {
  const unsigned count = m_targets ? m_targets->GetItemCount() : 0;
  for (unsigned i = 0; i < count; ++i) {
    IRVServiceTarget* target = m_targets->GetItem(i);
    // Checked between targets, so a read in progress runs to its end. Cancelling during the second
    // of five leaves two read and three skipped, and returns -19; cancelling during the last one
    // skips nothing and returns 0.
    if (m_cancel.load()) {
      m_skipped.Append(target);
      continue;
    }
    if (ReadTarget(target) == 0) m_succeeded.Append(target);
    else m_failed.Append(target);
    if (m_mode == 0) {
      // Failed targets advance the bar as well: it counts targets handled, not successes.
      m_position = static_cast<int>(i) + 1;
      fd::ui::post_message(this, kWmPosition);
    }
  }
  return m_skipped.GetItemCount() != 0 ? -19 : 0;
}

int CRVProgressBarGet::ReadTarget(IRVServiceTarget* target) {
  IRVService* service = target ? target->GetService() : nullptr;
  qvstd::CQVString name;
  // A target whose device cannot be looked up is not read at all; the -1 puts it among the failed
  // ones.
  if (!FormatTargetName(target, name)) return -1;
  if (!service) return -1;
  {
    // Formatted before the lock is taken, so the GUI thread waits for no more than the assignment.
    const std::string text = FormatText(Text(kRetrieving), {name.c_str(), ServiceText(service)});
    std::lock_guard lock(m_textLock);
    m_progressText = text.c_str();
  }
  // Posted before the read, so the window names the target while its device is being queried.
  fd::ui::post_message(this, kWmPosition);
  return service->GetProperty(target);
}

bool CRVProgressBarGet::FormatTargetName(IRVServiceTarget* target, qvstd::CQVString& out) {
  if (!target) return false;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  CRVCommonTarget managed;
  if (!targets || targets->GetTargetByID(target->GetTargetID(), managed) != 0) return false;
  qvstd::CQVString typeName;
  if (CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr)) {
    CRVDeviceType type;
    if (types->GetDeviceTypeByID(managed.GetDeviceType(), type) == 0) typeName = type.GetDeviceTypeName();
  }
  // Without a known type name the address stands alone; otherwise the text is "type: address".
  out = typeName.empty() ? managed.GetAddress() : typeName + ": " + managed.GetAddress();
  return true;
}

void CRVProgressBarGet::OnCancel() {
  m_cancel = true;
  m_cancelButton->setEnabled(false);
}

bool CRVProgressBarGet::event(QEvent* e) {
  if (fd::ui::MessageEvent* message = fd::ui::MessageEvent::from(e)) {
    if (message->message() == kWmPosition) {
      m_bar->setValue(m_mode == 0 ? m_position.load() : m_position.load() % 100);
      std::lock_guard lock(m_textLock);
      m_text->setText(Q(m_progressText));
      return true;
    }
    if (message->message() == kWmFinished) {
      // Posting this message is the worker's last step, so the join does not wait for further
      // reads.
      if (m_worker.joinable()) m_worker.join();
      m_workerResult = static_cast<int>(message->wparam());
      if (m_mode == 1) m_timer->stop();
      // Set before done() so that closeEvent no longer refuses to close.
      m_ended = true;
      done(fd::ui::IDOK);
      return true;
    }
  }
  return QDialog::event(e);
}

void CRVProgressBarGet::closeEvent(QCloseEvent* e) {
  // Only the worker's end closes the dialog.
  if (!m_ended) e->ignore();
}

void CRVProgressBarGet::keyPressEvent(QKeyEvent* e) {
  // Escape would otherwise reject the dialog and end exec() while the worker is still running.
  switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      e->accept();
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}
