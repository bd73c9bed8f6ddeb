// The "Attribute Definitions" dialog: which attributes of the active
// service the views show, in which order, under which name, how wide and
// how aligned; exported to and imported from ".mb2" files, reset to the
// service's original definitions, handed back to the service with OK.
//
// The controls are made in code at the positions of the dialog's template
// (dialog units of its font) and named by their numbers, as the resizer
// finds them.  What the dialog does is AttrCustomizeModel's; this class
// mirrors it into the controls.
#pragma once

#include "views/AttrCustomizeModel.h"

#include <rvcommonui/CRVResizer.h>

#include <QDialog>

#include <memory>

class CRVListCtrlExt;
class IRVService;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CRVAttrCustomizeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 2100;

  // Builds the controls and, with an active service, its tree and list.
  explicit CRVAttrCustomizeDlg(QWidget* parent = nullptr);
  ~CRVAttrCustomizeDlg() override;

  AttrCustomizeModel& Model() { return *m_model; }
  CRVListCtrlExt* List() const { return m_list; }
  QTreeWidget* Tree() const { return m_tree; }
  // The tree item that stands for MODEL_ITEM; null when it has none.
  QTreeWidgetItem* TreeItemOf(const AttrCustomizeModel::TreeItem* model_item) const;

  // The handlers of the buttons and check boxes.
  void OnMoveUp();
  void OnMoveDown();
  void OnExport();
  void OnImport();
  void OnCheckAll();
  void OnShowAll();
  void OnDefault();
  void accept() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void SetUpList();
  void ShowTree();
  void Sync();
  void ShowMessage(unsigned id);
  QString RootText() const;

  std::unique_ptr<AttrList> m_listAccess;
  std::unique_ptr<AttrCustomizeModel> m_model;
  IRVService* m_service = nullptr;
  CRVListCtrlExt* m_list = nullptr;
  QTreeWidget* m_tree = nullptr;
  QLineEdit* m_path = nullptr;
  QCheckBox* m_showAll = nullptr;
  QCheckBox* m_checkAll = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_moveUp = nullptr;
  QPushButton* m_moveDown = nullptr;
  CRVResizer m_resizer;
  bool m_laidOut = false;
};
