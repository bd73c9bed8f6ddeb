// CRVSTMappingDlg (window 212, "Mapping of Services and Devices"): every
// managed device as a row, every loaded service as a column; a cell's box
// says whether the service holds the device (no box: the service does not
// support the device's type).  The user checks and unchecks cells, whole
// columns or the selected rows, and deletes devices outright (at once).  OK
// adds and removes the service targets through the model (CRVSTMapping.h).
#pragma once

#include "deviceops/CRVSTMapping.h"

#include <QDialog>

#include <memory>

class CRVListCtrlExt;
class QCheckBox;
class QMenu;
class QPushButton;

class CRVSTMappingDlg : public QDialog {
 public:
  static constexpr int kTemplate = 212;
  // The two texts of a supported cell.
  static constexpr const char kChangeMark[] = "*";
  static constexpr const char kFiller[] = "     ";
  // Popup commands.
  static constexpr int kColumnUncheckAll = 32800;
  static constexpr int kColumnCheckAll = 32801;
  static constexpr int kRowCheckAll = 32830;
  static constexpr int kRowUncheckAll = 32831;

  explicit CRVSTMappingDlg(QWidget* parent = nullptr);
  ~CRVSTMappingDlg() override;

  void SetServiceMgr(CRVServiceMgr* mgr) { m_serviceMgr = mgr; }
  void SetLeftView(CRVLeftView* tree) { m_tree = tree; }
  // Where each addition and removal is recorded (the entry function hands
  // it the tree pane's AddMappingChange).
  void SetRecorder(CRVSTMappingRecorder recorder) { m_recorder = std::move(recorder); }

  // Builds the model and fills the grid (called by DoModal; idempotent).
  void OnInitDialog();
  int DoModal();

  // The reactions, callable without the mouse.
  void OnValueChanged(int row, int column);
  void OnColumnCommand(int command, int column);
  void OnRowCommand(int command);
  void OnDeleteDevice();
  void OnOK();

  CRVListCtrlExt* GetList() const { return m_list; }
  CRVSTMappingMgr* GetModel() const { return m_model.get(); }
  QPushButton* GetDeleteButton() const { return m_delete; }
  // The text a supported cell shows for ITEM.
  static QString CellText(const CRVSTMappingItem* item);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool SetupColumns();
  bool FillRows();
  void UpdateCell(int row, int column, const CRVSTMappingItem* item);
  void UpdateDeleteButton();
  // Whether the user lets edited targets lose their changes (asked once).
  bool ConfirmLosingEdits();
  void ShowColumnMenu(int x, int y);
  void ShowRowMenu(int x, int y);

  CRVServiceMgr* m_serviceMgr = nullptr;
  CRVLeftView* m_tree = nullptr;
  CRVSTMappingRecorder m_recorder;
  std::unique_ptr<CRVSTMappingMgr> m_model;
  bool m_initialised = false;
  CRVListCtrlExt* m_list = nullptr;  // 1062
  QPushButton* m_delete = nullptr;   // 1065
  QPushButton* m_ok = nullptr;
  QCheckBox* m_enabledLegend = nullptr;   // 1061
  QCheckBox* m_disabledLegend = nullptr;  // 1109
  std::unique_ptr<QMenu> m_menu;
};
