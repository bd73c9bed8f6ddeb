// CRVDSJTImportDlg: the import dialog (30004 "Import Task Line Sheet").  Its
// construction first asks for the job-template files to import (several may
// be chosen); the dialog then asks whether they go to the application only
// ("OK", result 2) or to the device too ("Save to Device", after a
// confirmation, result 1).  Result -1: no file chosen; 0: cancelled.
#pragma once

#include <rvcommon/CRVQVStringList.h>

#include <QDialog>

class CRVDSJTServiceTarget;

class CRVDSJTImportDlg : public QDialog {
 public:
  enum : int {
    IDD = 30004,
    kText = 30335,
    kOK = 1054,
    kSaveToDevice = 1002,
    kCancel = 1003,
    kHelp = 30333,
  };
  enum : int { kNoFile = -1, kResultCancelled = 0, kResultSaveToDevice = 1, kResultApplicationOnly = 2 };

  CRVDSJTImportDlg(CRVDSJTServiceTarget* target, int* result, QWidget* parent = nullptr);

  // Shows the dialog when files were chosen; the result is in the caller's cell.
  int DoModal();
  // The chosen files, in the order the file dialog gave them.
  const CRVQVStringList& GetFiles() const { return m_files; }

  void OnOK();
  void OnSaveToDevice();
  void OnCancel();
  void OnHelp();

 protected:
  void reject() override { OnCancel(); }

 private:
  void SelectFiles();
  void Build();

  CRVDSJTServiceTarget* m_target;
  int* m_result;
  CRVQVStringList m_files;
};
