/*
 * Runs a modal dialog that adds queued services, job by job, on a worker thread while the GUI
 * thread stays responsive. DoModal calls OnInitDialog, which starts AddThreadProc; the worker
 * reaches the widgets through posted messages that event() handles. m_lock guards the state, the
 * done flag and the two display strings, which both threads use. Cancelling does not break the
 * worker's loop, and the dialog closes once the worker has posted kWmClose. Set the owner and jobs
 * before DoModal, because the worker walks m_jobs without a lock.
 */
#include "deviceops/CRVProgressBar.h"

#include "DeviceSettingsUi.h"

#include <fd/ui.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kWmProgress = fd::ui::kUserMessage + 27;
constexpr std::intptr_t kStartAnimation = 1;
constexpr std::intptr_t kShowPair = 2;
constexpr unsigned kRetrieving = 61597;  // "From %s : Retrieving %s.  "
constexpr int kPauseMs = 2000;
constexpr int kTickMs = 1000;
}  // namespace

CRVProgressBar::CRVProgressBar(QWidget* parent) : QDialog(parent) {
  const ProgressWindowControls controls = BuildProgressWindow(this, kTemplate);
  m_text = controls.text;
  m_count = controls.count;
  m_bar = controls.bar;
  m_cancel = controls.cancel;
  m_timer = new QTimer(this);
  m_timer->setInterval(kTickMs);
  // The bar shows activity, not progress: it climbs to 99 and starts again at 0.
  connect(m_timer, &QTimer::timeout, this, [this] { m_bar->setValue(++m_ticks % 100); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  m_pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// Destroying a thread that is still joinable would terminate the program.
CRVProgressBar::~CRVProgressBar() {
  if (m_worker.joinable()) m_worker.join();
}

void CRVProgressBar::SetOwner(int kind, CRVProgressBarOwner* owner) {
  m_ownerKind = kind;
  m_owner = owner;
}

void CRVProgressBar::AddJob(const CRVProgressJob& job) {
  m_jobs.push_back(job);
  m_totalServices += static_cast<int>(job.services.size());
}

int CRVProgressBar::GetState() const {
  std::lock_guard lock(m_lock);
  return m_state;
}

qvstd::CQVString CRVProgressBar::GetShownText() const { return V(m_text->text()); }

// A failure outranks missing attributes: results 0, -25 and -3 give -1, while 0, -25 and -5 give
// -25. The counters are written by the worker without a lock, so read this after DoModal has
// returned.
int CRVProgressBar::GetResult() const {
  if (m_failed != 0) return -1;
  if (m_addedWithoutAttributes != 0) return -25;
  return 0;
}

int CRVProgressBar::DoModal() {
  // Without jobs no worker would ever end the dialog: it is not shown.
  if (m_jobs.empty()) return fd::ui::IDCANCEL;
  OnInitDialog();
  const int answer = exec();
  if (m_worker.joinable()) m_worker.join();
  return answer;
}

void CRVProgressBar::OnInitDialog() {
  m_bar->setRange(0, 100);
  // The active service of each job goes first; the others keep their order.
  for (CRVProgressJob& job : m_jobs) {
    const int active = job.activeIndex;
    // With active 2, A B C D becomes C A B D. Index 0 or one outside the list changes nothing.
    if (active > 0 && active < static_cast<int>(job.services.size()))
      std::rotate(job.services.begin(), job.services.begin() + active, job.services.begin() + active + 1);
  }
  m_bar->setValue(0);
  m_text->clear();
  m_count->clear();
  m_count->hide();
  // Started last, since the worker reads the job order that was just rearranged.
  m_worker = std::thread([this] { AddThreadProc(); });
}

void CRVProgressBar::AddThreadProc() {
  fd::ui::post_message(this, kWmProgress, kStartAnimation);
  int handled = 0;
  for (const CRVProgressJob& job : m_jobs) {
    for (IRVService* service : job.services) {
      m_pause(kPauseMs);
      {
        std::lock_guard lock(m_lock);
        // A cancel made during the pause must survive, so running never overwrites it.
        if (m_state != kStateCancelled) m_state = kStateRunning;
      }
      const qvstd::CQVString device = job.label + " : " + job.address;
      const qvstd::CQVString serviceText = ServiceText(service).c_str();
      bool cancelled;
      {
        std::lock_guard lock(m_lock);
        m_deviceText = device;
        m_serviceText = serviceText;
        cancelled = m_state == kStateCancelled;
      }
      // After a cancel the window keeps the last pair shown, though the loop goes on.
      if (!cancelled) fd::ui::post_message(this, kWmProgress, kShowPair, handled);
      ++handled;
      const int result = AddToService(service, job);
      // -5 is neither an addition nor a failure; it counts only as processed.
      if (result == 0) ++m_added;
      else if (result == -25) ++m_addedWithoutAttributes;
      else if (result != -5) ++m_failed;
      ++m_processed;
    }
  }
  {
    std::lock_guard lock(m_lock);
    // Set before the message is posted, or OnClose would find the work unfinished and leave the
    // dialog open.
    m_done = true;
  }
  fd::ui::post_message(this, kWmClose);
}

int CRVProgressBar::AddToService(IRVService* service, const CRVProgressJob& job) {
  // Other owner kinds get 0 without a call, which the worker counts as added.
  if (m_ownerKind != kOwnerSearchEngine && m_ownerKind != kOwnerAddDeviceDialog) return 0;
  if (!m_owner) return -1;
  // A cancel does not skip the remaining services: they are still passed to the owner, which is
  // first told to stop reading attributes.
  if (GetState() == kStateCancelled) m_owner->StopReadingAttributes();
  return m_owner->AddToService(service, job);
}

void CRVProgressBar::OnCancel() {
  {
    std::lock_guard lock(m_lock);
    m_state = kStateCancelled;
  }
  m_cancel->setEnabled(false);
}

// Reached both from the close box and from the worker's kWmClose. Before the worker is done it
// just records the cancel; the worker's own message closes the dialog later.
void CRVProgressBar::OnClose() {
  bool finished;
  {
    std::lock_guard lock(m_lock);
    if (m_state != kStateCancelled) m_state = kStateCancelled;
    finished = m_done;
  }
  if (finished) {
    m_timer->stop();
    done(fd::ui::IDCANCEL);
  } else {
    m_cancel->setEnabled(false);
  }
}

bool CRVProgressBar::event(QEvent* e) {
  if (fd::ui::MessageEvent* message = fd::ui::MessageEvent::from(e)) {
    if (message->message() == kWmClose) {
      OnClose();
      return true;
    }
    if (message->message() == kWmProgress) {
      if (message->wparam() == kStartAnimation) {
        // A QTimer must be started on its own thread, so the worker asks for it by message.
        m_timer->start();
      } else if (message->wparam() == kShowPair) {
        std::lock_guard lock(m_lock);
        m_text->setText(QString::fromUtf8(
            FormatText(Text(kRetrieving), {m_deviceText.c_str(), m_serviceText.c_str()}).c_str()));
      }
      message->set_result(0);
      return true;
    }
  }
  return QDialog::event(e);
}

void CRVProgressBar::closeEvent(QCloseEvent* e) {
  e->ignore();
  OnClose();
}

void CRVProgressBar::keyPressEvent(QKeyEvent* e) {
  // Enter and Escape do not end the dialog.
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
