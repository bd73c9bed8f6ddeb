// The "Add Device" dialog (142): adds one device, given its device type,
// software version and IP address or host name, to the active service and,
// with two or more services loaded, to every other device service that
// supports the type.  On request it first checks on the network that the
// device at the address is of that type and reads its attributes while
// adding it, through the attribute-reading progress run.
//
// And the "Delete Device" confirmation (297).
//
// Every refusal keeps the dialog open with its input; the entries of every
// service target made accumulate and are read by the frame however the
// dialog ends.
#pragma once

#include "deviceops/CRVSearchTarget.h"

#include <qvstd/CQVString.h>
#include <rvcommon/CRVSoftwareVersionOrganizer.h>
#include <rvcommon/NRVResult.h>

#include <QDialog>

#include <vector>

class IRVService;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CRVServiceTargetAddAttrDeviceDlg : public QDialog {
 public:
  explicit CRVServiceTargetAddAttrDeviceDlg(QWidget* parent = nullptr);
  ~CRVServiceTargetAddAttrDeviceDlg() override;

  // The service to add to; set before the dialog is shown (fills the lists).
  void SetActiveService(IRVService* service);
  // Copies the entries of the service targets made into ENTRIES when there
  // are any.
  void GetAddedTargets(std::vector<CRVAddTargetEntry>& entries) const;
  // Adds the managed target ID to SERVICE (the progress run calls it for
  // each service): the service's answer; 0 and -25 append an entry.
  NRVResult::ECode AddToService(IRVService* service, const qvstd::CQVString& id);
  // Cleared by the progress run when its user cancels the reading.
  void SetReadAttributesOnAdd(bool on) { m_bReadAttributesOnAdd = on; }
  bool GetReadAttributesOnAdd() const { return m_bReadAttributesOnAdd; }

  // Input, as the controls give it (also for tests).
  void SetIPAddress(const QString& dotted);  // "" clears the four fields
  void SetHostName(const QString& text);     // selects the host-name radio button
  void SelectDeviceVersion(int row);
  void SelectSoftwareVersion(int row);
  void SetGetAttributes(bool on);
  bool IsOkEnabled() const;
  qvstd::CQVString GetDeviceTypeOID() const;

  void accept() override;  // OnOK

 protected:
  // The attribute question (fd::ui::IDOK read, IDNO without, IDCANCEL).
  virtual int AskAttributeReading();
  // The attribute-reading run of the job: 0, -25 or -1.
  virtual long RunProgress(const qvstd::CQVString& target_id, std::vector<IRVService*> services, int active);

 private:
  void OnRadio(bool ip);
  void OnAddressChanged();
  void OnDeviceVersionChanged();
  void UpdateOk();
  bool IsInputValid() const;
  // Step 5.4: the device at ADDRESS must be of type m_strDeviceTypeOID.
  bool CheckDevice(const qvstd::CQVString& address, QWidget* address_control);
  int Error(const qvstd::CQVString& text, QWidget* focus = nullptr);
  qvstd::CQVString DisplayName(IRVService* service) const;

  IRVService* m_pActiveService = nullptr;
  qvstd::CQVString m_strDeviceTypeName;
  qvstd::CQVString m_strDeviceTypeOID;
  qvstd::CQVString m_strIPAddress;
  qvstd::CQVString m_strHostName;
  qvstd::CQVString m_strSelectedAddress;
  bool m_bGetAttributes = false;
  bool m_bAddToAllServices = false;
  bool m_bReadAttributesOnAdd = false;
  bool m_bNormalCursor = true;
  std::vector<CRVAddTargetEntry> m_addedTargets;
  CRVSoftwareVersionOrganizer m_versions;

  QComboBox* m_type = nullptr;
  QComboBox* m_software = nullptr;
  QRadioButton* m_ipRadio = nullptr;
  QRadioButton* m_hostRadio = nullptr;
  QWidget* m_ipControl = nullptr;
  QLineEdit* m_ipFields[4] = {};
  QLineEdit* m_host = nullptr;
  QCheckBox* m_attributes = nullptr;
  QCheckBox* m_allServices = nullptr;
  QPushButton* m_ok = nullptr;
};

class CRVServiceTargetDeleteMsgDlg : public QDialog {
 public:
  explicit CRVServiceTargetDeleteMsgDlg(QWidget* parent = nullptr);
  // fd::ui::IDYES or IDNO.
  int DoModal();
  bool m_bDeleteFromAllServices = true;
};
