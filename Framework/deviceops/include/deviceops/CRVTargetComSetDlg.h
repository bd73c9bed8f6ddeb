// CRVTargetComSetDlg (window 251, "Device Communication Settings"): how the
// program talks to one managed device: administrator ID and password, SNMP
// version with communities or SNMPv3 passwords, SNMP and management-service
// ports.  Nothing is sent to the device; OK stores the values in the managed
// target (the target manager tells every service holding the device).
//
// The checks of OK are a plain function over the entered texts
// (CheckComSettings), so that they are tested without a window.
#pragma once

#include <qvstd/CQVString.h>
#include <rvcommon/CRVCommonTarget.h>

#include <QDialog>

#include <string>

class CRVCommonTargetMgr;
class IRVService;
class IRVServiceTarget;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// What the user entered (UTF-8 texts as the edits hold them).
struct CRVComSetInput {
  std::string accountName;
  std::string password;
  std::string passwordConfirm;
  int snmpVersion = -1;  // 0 v1/v2, 1 v3, -1 none chosen
  std::string readCommunity;
  std::string writeCommunity;
  std::string authPassword;
  std::string authPasswordConfirm;
  std::string privPassword;
  std::string privPasswordConfirm;
  std::string snmpPort;
  std::string soapPort;
  bool snmpSupported = false;
  bool soapSupported = false;
};

// The outcome of the checks: the message to show (0: none) and the control
// to take the focus (0: the focus stays).  STORE is set when every check
// passed and the target was filled.
struct CRVComSetCheck {
  unsigned message = 0;
  int focus = 0;
  bool store = false;
};

// Checks INPUT in the dialog's order; at the first failure returns its
// message and focus.  When every check passes, TARGET takes the values and
// STORE is set.  With no SNMP version chosen nothing is stored and nothing
// is shown.
CRVComSetCheck CheckComSettings(const CRVComSetInput& input, CRVCommonTarget& target);

class CRVTargetComSetDlg : public QDialog {
 public:
  static constexpr int kTemplate = 251;

  explicit CRVTargetComSetDlg(QWidget* parent = nullptr);
  ~CRVTargetComSetDlg() override;

  void SetService(IRVService* service) { m_service = service; }
  void SetServiceTarget(IRVServiceTarget* target) { m_serviceTarget = target; }
  void SetTargetMgr(CRVCommonTargetMgr* mgr) { m_targetMgr = mgr; }

  // Fills the window from the managed target (called by DoModal; idempotent).
  void OnInitDialog();
  // IDOK after the settings were stored, IDCANCEL otherwise.
  int DoModal();
  // Runs the checks; stores and ends with IDOK, or shows the message.
  void OnOK();
  // The radio buttons: 0 SNMP v1/v2, 1 SNMP v3.
  void OnSnmpVersion(int version);

  int GetSnmpVersion() const { return m_snmpVersion; }
  bool IsSnmpSupported() const { return m_snmpSupported; }
  bool IsSoapSupported() const { return m_soapSupported; }
  // The edit or button with control number ID (null when there is none).
  QWidget* Control(int id) const;

 private:
  CRVComSetInput ReadInput() const;
  void Check(int id, bool on);

  IRVService* m_service = nullptr;
  IRVServiceTarget* m_serviceTarget = nullptr;
  CRVCommonTargetMgr* m_targetMgr = nullptr;
  qvstd::CQVString m_snmpUserName;
  int m_snmpVersion = -1;
  bool m_snmpSupported = false;
  bool m_soapSupported = false;
  CRVCommonTarget m_target;
  bool m_initialised = false;
  QGroupBox* m_accountBox = nullptr;
  QRadioButton* m_v1 = nullptr;
  QRadioButton* m_v3 = nullptr;
};
