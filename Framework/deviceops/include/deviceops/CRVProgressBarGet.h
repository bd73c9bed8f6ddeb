// CRVProgressBarGet: the modal progress dialog of reading the attributes of
// service targets from their devices (window 291, caption " Get Device
// Attributes").
//
// The caller sets the mode and the targets and runs DoModal.  A worker
// thread asks each target's service to read it (IRVService::GetProperty) and
// sorts the targets into succeeded, failed and skipped (after Cancel) lists,
// which stay valid until the dialog is destroyed.  The dialog ends only after
// the worker has ended.
#pragma once

#include <qvstd/CQVString.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <QDialog>

#include <atomic>
#include <mutex>
#include <thread>

class IRVService;
class IRVServiceTarget;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class CRVProgressBarGet : public QDialog {
 public:
  static constexpr int kTemplate = 291;

  explicit CRVProgressBarGet(QWidget* parent = nullptr);
  ~CRVProgressBarGet() override;

  // 1: the bar runs on a one-second timer (the views use it); 0 (the
  // default): the bar counts the targets.
  void SetMode(int mode);
  // The targets to read, in order (not owned; must live through DoModal).
  void SetTargetList(CRVServiceTargetList* targets);
  // Reads every target; returns IDOK once the worker has ended.
  int DoModal();

  // The targets whose reading succeeded, failed, or was skipped after
  // Cancel; the same pointers as the input list, owned by nobody here.
  CRVServiceTargetList& GetSucceededList() { return m_succeeded; }
  CRVServiceTargetList& GetFailedList() { return m_failed; }
  CRVServiceTargetList& GetSkippedList() { return m_skipped; }
  // The worker's answer: -19 when any target was skipped, else 0.
  int GetWorkerResult() const { return m_workerResult; }
  // The progress text shown (label 1140).
  qvstd::CQVString GetShownText() const;

  // The name of TARGET in progress texts: "<device type name>: <address>",
  // or the address alone when the device type has no display name; false
  // without a target or when the target manager does not know it.
  static bool FormatTargetName(IRVServiceTarget* target, qvstd::CQVString& out);

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void OnInitDialog();
  int Run();
  int ReadTarget(IRVServiceTarget* target);
  void OnCancel();

  int m_mode = 0;
  CRVServiceTargetList* m_targets = nullptr;
  CRVServiceTargetList m_succeeded;
  CRVServiceTargetList m_failed;
  CRVServiceTargetList m_skipped;
  std::thread m_worker;
  std::atomic<bool> m_cancel{false};
  std::atomic<int> m_position{0};
  int m_workerResult = 0;
  qvstd::CQVString m_progressText;  // written by the worker before it posts
  std::mutex m_textLock;
  bool m_ended = false;

  QPushButton* m_cancelButton = nullptr;
  QProgressBar* m_bar = nullptr;
  QLabel* m_count = nullptr;
  QLabel* m_text = nullptr;
  QTimer* m_timer = nullptr;
};
