// The three dialogs of "Search and Add Device": the method dialog (138),
// the search condition dialog (139, the subnets and time-out stored in the
// user's settings) and the result dialog (141), which searches on a worker
// thread, lists the devices found and adds the one checked row.
//
// Controls carry their numbers as object names ("1131", "1010", ...).
#pragma once

#include "deviceops/CRVSearchCondition.h"

#include <qvstd/CQVString.h>

#include <QDialog>

#include <atomic>
#include <thread>
#include <vector>

class CRVSearchMethodMgr;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// Opens TOPIC of the program's help book; logs CONTEXT_FAILURE, then opens
// the book's contents, logging TOPIC_FAILURE when that fails too.
void OpenFrameHelp(unsigned topic, const char* context_failure, const char* topic_failure);

// The rules of the subnet list of the condition dialog.
class CRVSubnetList {
 public:
  // The dotted text of four filled fields; empty when any is empty or out of
  // range (0 to 255, digits only).
  static qvstd::CQVString Entry(const QString (&fields)[4]);
  // The time-out as the edit keeps it: below 1 is 1, above 60 is 60.
  static int ClampTimeOut(long long seconds);
};

class CRVSearchSnmpSetDlg : public QDialog {
 public:
  explicit CRVSearchSnmpSetDlg(QWidget* parent = nullptr);

  // Fills the controls from CONDITION before the dialog is shown.
  void SetCondition(const CRVSearchCondition& condition);
  // The subnets in their shown order and the time-out, after OK.
  CRVSearchCondition GetCondition() const { return m_condition; }

  // The handlers, reachable for tests.
  void OnAdd();
  void OnDelete();
  void OnAddressChanged();
  void OnTimeOutEdited();
  void accept() override;

  QLineEdit* Field(int index) const { return m_fields[index]; }

 private:
  void UpdateButtons();
  CRVSearchCondition m_condition;
  QLineEdit* m_fields[4] = {};
  QPushButton* m_add = nullptr;
  QPushButton* m_delete = nullptr;
  QListWidget* m_list = nullptr;
  QLineEdit* m_timeout = nullptr;
  QSpinBox* m_spin = nullptr;
};

class CRVSearchMethodDlg : public QDialog {
 public:
  // METHODS is the controller's method list (reduced here); ENGINE gets
  // the stored condition on OK.
  CRVSearchMethodDlg(std::vector<qvstd::CQVString>* methods, CRVSearchMethodMgr* engine, QWidget* parent = nullptr);

  void OnUdpClicked();
  void OnCondition();
  void accept() override;
  // The condition dialog runs through this (a test answers it).
  virtual int RunConditionDialog(CRVSearchSnmpSetDlg& dialog);

 private:
  void UpdateSearch();
  std::vector<qvstd::CQVString>* m_methods;
  CRVSearchMethodMgr* m_engine;
  bool m_bUdpChecked = true;
  QCheckBox* m_udp = nullptr;
  QPushButton* m_condition = nullptr;
  QPushButton* m_search = nullptr;
};

class CRVSearchResultDlg : public QDialog {
 public:
  // Messages the worker posts: devices answered, nothing usable, cancelled.
  static constexpr unsigned kSearchAnswered = 0x0400 + 1;
  static constexpr unsigned kSearchNothing = 0x0400 + 2;
  static constexpr unsigned kSearchCancelled = 0x0400 + 3;

  CRVSearchResultDlg(CRVSearchMethodMgr* engine, std::vector<qvstd::CQVString>* methods,
                     QWidget* parent = nullptr);
  ~CRVSearchResultDlg() override;

  void OnSearchAgain();
  void OnCondition();
  void accept() override;
  void reject() override;
  // The condition dialog runs through this (a test answers it).
  virtual int RunConditionDialog(CRVSearchSnmpSetDlg& dialog);

  bool IsIdle() const { return m_bIdle; }
  QTreeWidget* GetList() const { return m_list; }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void StartWorker();
  void Work();
  void FillList();
  void EnableControls(bool on);
  void OnRowChanged(QTreeWidgetItem* item);
  void BusyCursor(bool on);

  CRVSearchMethodMgr* m_engine;
  std::vector<qvstd::CQVString>* m_methods;
  std::atomic<bool> m_bCancel{false};
  bool m_bGetAttributes = true;
  bool m_bAllServices = true;
  bool m_bIdle = true;
  bool m_bUdpSearched = false;
  bool m_bAdding = false;
  bool m_bStarted = false;
  QTreeWidgetItem* m_lastChecked = nullptr;
  std::thread m_worker;
  QSize m_minimum;
  int m_serviceCount = 0;
  QTreeWidget* m_list = nullptr;
  QCheckBox* m_attributes = nullptr;
  QCheckBox* m_allServices = nullptr;
  QPushButton* m_again = nullptr;
  QPushButton* m_condition = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_help = nullptr;
  QPushButton* m_abort = nullptr;
};
