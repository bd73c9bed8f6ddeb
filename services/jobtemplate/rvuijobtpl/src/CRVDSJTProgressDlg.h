// CRVDSJTProgressDlg: the modal dialog (30018) through which the job-template
// service runs one device operation over several devices or several job
// templates of one device: reading, saving, deleting, owner changes.
//
// The items are processed one after the other on a worker thread (the loop
// is JTProgressRun, run through fd::ui::run_with_progress); the dialog shows the device or template in progress and
// the percentage done.  Cancel only asks the worker to stop before the next
// item.  Enter, Escape and closing requests do nothing: the dialog ends only
// when the worker is done, always with IDOK; then m_nResult holds the result.
// Questions the per-item work asks run on the GUI thread through fd::ui.
#pragma once

#include "JTProgressRun.h"

#include <qvstd/CQVString.h>

#include <QDialog>

#include <memory>

class CRVDSJTServiceTarget;
class CRVPropertyMap;
class CRVQVStringList;
class CRVServiceTargetList;
class QLabel;
class QProgressBar;
class QPushButton;

class CRVDSJTProgressDlg : public QDialog {
 public:
  // Control, template and message numbers.
  enum : int {
    IDD = 30018,
    kMessageText = 20013,
    kProgressText = 30370,
    kProgressBar = 20012,
    kCancelButton = 20011,
  };

  CRVDSJTProgressDlg(CRVServiceTargetList* targets, int operation, QWidget* parent = nullptr);
  CRVDSJTProgressDlg(CRVServiceTargetList* targets, int operation, int option, QWidget* parent = nullptr);
  CRVDSJTProgressDlg(CRVQVStringList* paths, int operation, int option, CRVDSJTServiceTarget* target,
                     QWidget* parent = nullptr);
  CRVDSJTProgressDlg(CRVPropertyMap* list, int operation, int option, CRVDSJTServiceTarget* target,
                     QWidget* parent = nullptr);
  // Over items of the caller's own (tests); LABEL names the dialog's target.
  CRVDSJTProgressDlg(std::unique_ptr<rvuijobtpl::JTProgressItems> items, int operation, int option,
                     const qvstd::CQVString& label, QWidget* parent = nullptr);
  ~CRVDSJTProgressDlg() override;

  // Shows the dialog and runs the worker; IDOK (1) once the worker ended.
  int DoModal();

  int m_nResult = 0;
  // The option handed to each per-item call.
  int m_nOptionForItems = 0;
  qvstd::CQVString m_strOwnerType;
  qvstd::CQVString m_strOwner;

  // The Cancel button's handler.
  void OnCancelButton();
  int GetCancelState() { return m_run ? m_run->CancelState() : 0; }
  int GetDone() const { return m_run ? m_run->Done() : 0; }
  // Texts shown now (tests and screenshots).
  QString MessageText() const;
  QString ProgressText() const;
  int ProgressPosition() const;

 protected:
  void accept() override {}
  void reject() override {}
  void closeEvent(QCloseEvent* e) override;
  // Sets up texts and range.
  void OnInitDialog();

 private:
  void Build();
  void ShowProgress(bool target, const qvstd::CQVString& label, int percent);

  int m_nOperation;
  std::unique_ptr<rvuijobtpl::JTProgressItems> m_items;
  std::unique_ptr<rvuijobtpl::JTProgressRun> m_run;
  qvstd::CQVString m_strTargetLabel;
  QLabel* m_message = nullptr;
  QLabel* m_progressText = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_cancel = nullptr;
  friend class JTTargetItems;
};
