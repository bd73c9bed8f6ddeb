// CRVTargetNameSetDlg (window 217, "Device Display Mode"): how devices are
// named in the tree: device type and address, device type only, or address
// only.  The choice is the settings manager's name style, saved in its file.
#pragma once

#include <QDialog>

class CRVSettingsMgr;
class QRadioButton;

class CRVTargetNameSetDlg : public QDialog {
 public:
  static constexpr int kTemplate = 217;
  // The radio buttons.
  static constexpr int kTypeAndAddress = 1121;
  static constexpr int kTypeOnly = 1124;
  static constexpr int kAddressOnly = 1122;

  // The radio button of a name style ((false, false) shows type and address).
  static int RadioForStyle(bool by_type, bool by_address);
  // The name style of a radio button (any other number: address only).
  static void StyleForRadio(int radio, bool& by_type, bool& by_address);

  explicit CRVTargetNameSetDlg(QWidget* parent = nullptr);
  void SetSettingsMgr(CRVSettingsMgr* mgr) { m_settings = mgr; }

  void OnInitDialog();
  // IDOK after a new style was set and saved; IDCANCEL when cancelled or the
  // style is unchanged.
  int DoModal();
  void OnOK();
  // The checked radio button; 0 when none.
  int GetCheckedRadio() const;
  void CheckRadio(int id);

 private:
  CRVSettingsMgr* m_settings = nullptr;
  QRadioButton* m_typeAndAddress = nullptr;
  QRadioButton* m_typeOnly = nullptr;
  QRadioButton* m_addressOnly = nullptr;
  bool m_initialised = false;
};
