// CRVDSJTSaveDlg: the Save dialog of an edited or new job template
// (template 30002, "Save Task Line Sheet").  It shows the header fields of
// the template and lets the user keep it in the application ("OK", save
// mode 2), write it to the device ("Save to Device" after the common save
// confirmation, save mode 1) or cancel (save mode 0, also when closed any
// other way).  Controls are named by their numbers.
#pragma once

#include <rvfnjobtpl/JobTemplateAttr.h>

#include <QDialog>

class CRVDSJTServiceTarget;
class QLabel;

class CRVDSJTSaveDlg : public QDialog {
 public:
  static constexpr int kTemplateId = 30002;

  CRVDSJTSaveDlg(CRVDSJTServiceTarget* target, int& save_mode, const JobTemplateAttr& attr,
                 QWidget* parent = nullptr);

  // Fills the value controls from the attributes.
  void OnInitDialog();
  void OnOK();
  void OnSaveToDevice();
  void OnCancel();
  void OnHelp();

 protected:
  void reject() override;

 private:
  QLabel* Value(int id) const;

  CRVDSJTServiceTarget* m_pTarget;
  int& m_nSaveMode;
  JobTemplateAttr m_Attr;
};
