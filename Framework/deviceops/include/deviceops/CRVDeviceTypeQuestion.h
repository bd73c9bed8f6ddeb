// CRVDeviceSpecifyDlg (window 305): which newer
// device type a managed device takes, asked while the managed devices are
// loaded (upgrade type 0) or device settings are imported (1).  The device
// type list knows, for some types, future compatible types that add a
// software version; the user picks the device's software version and the
// answer is the device type made of the device version and that software
// version.  With no software version to offer, OK keeps the current type.
#pragma once

#include <qvstd/CQVString.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVSoftwareVersionOrganizer.h>

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;

class CRVDeviceSpecifyDlg : public QDialog {
 public:
  static constexpr int kTemplate = 305;

  // Asks about the device at ADDRESS of type DEVICE_TYPE (UPGRADE_TYPE 0
  // while loading, 1 while importing): 1 with CHOSEN set after OK, 2 after
  // Cancel, -1 when the device type or its future compatible types cannot
  // be found or the dialog ends any other way.  No parent window.
  static int AskDeviceType(const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                           int upgrade_type, qvstd::CQVString& chosen);

  // Test seam for the modules that call AskDeviceType: while set, it answers
  // in place of the whole question (nothing is looked up or shown).  An
  // empty function restores the question.
  using Answerer = std::function<int(const qvstd::CQVString& device_type, const qvstd::CQVString& address,
                                     int upgrade_type, qvstd::CQVString& chosen)>;
  static void SetTestAnswerer(Answerer answerer);

  CRVDeviceSpecifyDlg(const qvstd::CQVString& current_type, const qvstd::CQVString& type_name,
                      const qvstd::CQVString& address, const CRVQVStringList& candidates, int upgrade_type,
                      QWidget* parent = nullptr);
  ~CRVDeviceSpecifyDlg() override;

  // Fills the window (device text, software versions, explanation); called
  // by DoModal, idempotent.
  void OnInitDialog();
  int DoModal();
  // OK: ends with IDOK when a device type could be chosen; else stays open.
  void OnOK();

  const qvstd::CQVString& GetChosenDeviceType() const { return m_chosenDeviceType; }
  const qvstd::CQVString& GetExplanation() const { return m_explanation; }
  QComboBox* GetVersionList() const { return m_list; }

 private:
  QComboBox* m_list = nullptr;    // 1166
  QLabel* m_device = nullptr;     // 1161
  QLabel* m_text = nullptr;       // 1162
  qvstd::CQVString m_explanation;
  int m_upgradeType;
  qvstd::CQVString m_chosenDeviceType;
  qvstd::CQVString m_deviceTypeName;
  qvstd::CQVString m_address;
  CRVQVStringList m_candidateTypes;
  CRVSoftwareVersionOrganizer m_versions;
  qvstd::CQVString m_currentDeviceType;
  bool m_initialised = false;
};
