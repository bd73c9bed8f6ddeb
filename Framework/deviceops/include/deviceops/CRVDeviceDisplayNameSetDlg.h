// The "Device Identity Info" dialog (252): changes the device type (device
// and software version) and the address of a managed device.  Services that
// do not support the new type lose the device (after a question), the others
// are asked whether the change is allowed, and a new address that another
// managed device has either fails or merges this device into that one.
//
// Nothing changes until every check has passed: Cancel, a "No" or a refusal
// leave services and managed devices as they were.  After OK the opener
// reads the device items moved to another managed device and those removed
// from their service.
#pragma once

#include <qvstd/CQVString.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVSoftwareVersionOrganizer.h>
#include <rvcommon/NRVResult.h>

#include <QDialog>

#include <vector>

class CRVCommonTargetMgr;
class CRVItem;
class CRVServiceMgr;
class IRVService;
class IRVServiceTarget;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// One service's answer to a type change.
struct CRVTypeChangeNote {
  NRVResult::ECode result = NRVResult::kSuccess;
  qvstd::CQVString strServiceName;
  qvstd::CQVString strMessage;
};

class CRVDeviceDisplayNameSetDlg : public QDialog {
 public:
  // A service's answer: the change is allowed, but settings change with it.
  static constexpr int kSettingsChange = -72;

  explicit CRVDeviceDisplayNameSetDlg(QWidget* parent = nullptr);

  void SetServiceMgr(CRVServiceMgr* mgr) { m_pServiceMgr = mgr; }
  void SetTargetMgr(CRVCommonTargetMgr* mgr) { m_pTargetMgr = mgr; }
  void SetService(IRVService* service) { m_pService = service; }
  void SetServiceTarget(IRVServiceTarget* target) { m_pServiceTarget = target; }
  // Fills the controls from the managed target (done when first shown).
  void Load();

  const std::vector<CRVItem*>& GetMovedItems() const { return m_moved; }
  const std::vector<CRVItem*>& GetRemovedItems() const { return m_removed; }

  // Input, as the controls give it (also for tests).
  void SelectDeviceVersion(int row);
  void SelectSoftwareVersion(int row);
  void SetIPAddress(const QString& dotted);
  void SetHostName(const QString& text);
  bool IsOkEnabled() const;
  bool IsIPMode() const;
  QString GetHostName() const;
  QString GetIPAddress() const;  // the four fields joined by "."
  qvstd::CQVString GetSelectedDeviceType() const;

  void accept() override;  // OnOK

 protected:
  void showEvent(QShowEvent* e) override;
  // The questions and messages of this dialog (fd::ui answers).
  virtual int Ask(const qvstd::CQVString& text, unsigned type);
  // The common confirmation of a change to an older device.
  virtual bool ConfirmChangeDevice(const qvstd::CQVString& service_name, bool plural, const qvstd::CQVString& text);

 private:
  bool Confirm4ChangeToOldDevice(const CRVCommonTarget& previous, const CRVCommonTarget& edited);
  void FillSoftwareVersions(const qvstd::CQVString& wanted);
  void OnRadio(bool ip);
  void UpdateOk();
  // Shows 61544 when RC is not 0; whether it was 0.
  bool Stored(NRVResult::ECode rc);
  // Stores m_edited (device ID) in the managed devices: in place, or merged
  // into the managed device that already has NEW_ADDRESS; false (after the
  // message) when that failed.
  bool StoreChange(const qvstd::CQVString& id, const qvstd::CQVString& new_address, bool same_address);

  CRVServiceMgr* m_pServiceMgr = nullptr;
  CRVCommonTargetMgr* m_pTargetMgr = nullptr;
  IRVService* m_pService = nullptr;
  IRVServiceTarget* m_pServiceTarget = nullptr;
  CRVCommonTarget m_previous;
  CRVCommonTarget m_edited;
  CRVSoftwareVersionOrganizer m_versions;
  std::vector<CRVItem*> m_moved;
  std::vector<CRVItem*> m_removed;
  bool m_bLoaded = false;

  QComboBox* m_type = nullptr;
  QComboBox* m_software = nullptr;
  QRadioButton* m_ipRadio = nullptr;
  QRadioButton* m_hostRadio = nullptr;
  QWidget* m_ipControl = nullptr;
  QLineEdit* m_ipFields[4] = {};
  QLineEdit* m_host = nullptr;
  QPushButton* m_ok = nullptr;
};
