// What the attribute-definitions dialog does, apart from its windows: a
// working copy of the active service's display styles, the tree of its
// nodes, the rows of the attribute list (the list control's records) and
// the two display modes.  The dialog mirrors the tree into its tree widget
// and the flags (OK, Move Up/Down, the two check boxes) into its controls
// after each operation; tests drive the same operations without a window.
#pragma once

#include <rvcommon/CRVAttributeDisplayStyle.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IRVService;

// The operations of the attribute list the dialog uses; AttrListOf<List>
// forwards them to the list control (its view follows every row change)
// or to bare records in tests.
class AttrList {
 public:
  virtual ~AttrList() = default;
  virtual int InsertItem(int index, const QString& text) = 0;
  virtual bool DeleteAllItems() = 0;
  virtual int GetItemCount() const = 0;
  virtual void SetItemText(int row, int column, const QString& text) = 0;
  virtual QString GetItemText(int row, int column) const = 0;
  virtual void SetCheck(int row, int column, int state) = 0;
  virtual int GetCheck(int row, int column) const = 0;
  virtual void SetItemData(int row, std::intptr_t value) = 0;
  virtual std::intptr_t GetItemData(int row) const = 0;
  virtual void SetCellEditable(int row, int column, bool flag) = 0;
  virtual void SetCellSpin(int row, int column, bool flag, int lower, int upper) = 0;
  virtual void SetCellCombo(int row, int column, bool flag, const QStringList* choices, int choice) = 0;
  virtual int FindNextSelectedItem(int row) const = 0;
  virtual void MoveRowUp(int row, int count) = 0;
  virtual void MoveRowDown(int row, int count) = 0;
};

template <class List>
class AttrListOf final : public AttrList {
 public:
  explicit AttrListOf(List& list) : m_list(list) {}
  int InsertItem(int index, const QString& text) override { return m_list.InsertItem(index, text); }
  bool DeleteAllItems() override { return m_list.DeleteAllItems(); }
  int GetItemCount() const override { return m_list.GetItemCount(); }
  void SetItemText(int row, int column, const QString& text) override { m_list.SetItemText(row, column, text); }
  QString GetItemText(int row, int column) const override { return m_list.GetItemText(row, column); }
  void SetCheck(int row, int column, int state) override { m_list.SetCheck(row, column, state); }
  int GetCheck(int row, int column) const override { return m_list.GetCheck(row, column); }
  void SetItemData(int row, std::intptr_t value) override { m_list.SetItemData(row, value); }
  std::intptr_t GetItemData(int row) const override { return m_list.GetItemData(row); }
  void SetCellEditable(int row, int column, bool flag) override { m_list.SetCellEditable(row, column, flag); }
  void SetCellSpin(int row, int column, bool flag, int lower, int upper) override {
    m_list.SetCellSpin(row, column, flag, lower, upper);
  }
  void SetCellCombo(int row, int column, bool flag, const QStringList* choices, int choice) override {
    m_list.SetCellCombo(row, column, flag, choices, choice);
  }
  int FindNextSelectedItem(int row) const override { return m_list.FindNextSelectedItem(row); }
  void MoveRowUp(int row, int count) override { m_list.MoveRowUp(row, count); }
  void MoveRowDown(int row, int count) override { m_list.MoveRowDown(row, count); }

 private:
  List& m_list;
};

class AttrCustomizeModel {
 public:
  enum Column { kVisible = 0, kAttrName, kDisplayName, kLength, kAlignment, kType, kColumnCount };

  // A node of the style tree as the tree control shows it.
  struct TreeItem {
    QString text;
    CRVAttributeDisplayStyle* node = nullptr;
    TreeItem* parent = nullptr;
    std::vector<std::unique_ptr<TreeItem>> children;
  };

  // ROWS is the attribute list; it must have kColumnCount columns.
  explicit AttrCustomizeModel(AttrList& rows);
  AttrCustomizeModel(const AttrCustomizeModel&) = delete;
  AttrCustomizeModel& operator=(const AttrCustomizeModel&) = delete;

  // Copies SERVICE's styles, builds the tree under ROOT_TEXT and lists the
  // root's children.  False, with nothing shown and OK disabled, without a
  // service or when its styles cannot be copied.
  bool Start(IRVService* service, const QString& root_text);

  // The tree: the root stands for the service.  Children in priority order.
  void BuildTree(const QString& root_text);
  TreeItem* Root() const { return m_root.get(); }
  TreeItem* Selected() const { return m_selected; }
  // The selection moved to ITEM: the list is applied, the path shown and
  // the list filled with ITEM's children.
  void SelectItem(TreeItem* item);
  // The root's text, then " : " and the text of each item down to ITEM.
  static QString PathOf(const TreeItem* item);
  const QString& PathText() const { return m_path; }
  // A click on the tree: leaves the show-all mode.
  void TreeClicked();

  // The list.
  void FillList(const CRVAttributeDisplayStyle* node);
  // Row texts, priorities and visible flags into the working styles.
  void ApplyList();
  // Whether NODE or something below it (not the root itself) is visible.
  bool HasVisibleAttribute(const CRVAttributeDisplayStyle* node) const;
  // A list cell changed: the visible flags that follow from its box.
  void ValueChanged(int row, int column);
  void MoveUp();
  void MoveDown();

  // The two check boxes.
  void SetShowAll(bool on);
  void CheckAll(bool on);

  // Export to and import from an attribute-definitions file: the string
  // number of the message to show (0: nothing, as for an empty PATH).
  unsigned Export(const std::string& path);
  unsigned Import(const std::string& path);
  // The service's original styles; false (list empty, styles unchanged)
  // when the service has none.
  bool Default(const QString& root_text);
  // Applies the list and hands the styles to the service: false when it
  // refuses them.  Nothing is handed over when the dialog never started.
  bool Store();

  // What the dialog's controls show.
  bool OkEnabled() const { return m_okEnabled; }
  bool MovesEnabled() const { return m_movesEnabled; }
  bool ShowAllChecked() const { return m_showAll; }
  bool CheckAllChecked() const { return m_checkAll; }
  bool TreeShown() const { return m_root != nullptr; }
  const QStringList& AlignmentChoices() const { return m_alignments; }
  CRVAttributeDisplayStyle& Style() { return m_style; }

  static QString AlignmentText(int alignment);
  static QString TypeText(int type);

 private:
  void AddRow(CRVAttributeDisplayStyle* node);
  void AddSubtreeRows(CRVAttributeDisplayStyle* node);
  void AddTreeChildren(TreeItem* item);
  void UpdateOk();
  CRVAttributeDisplayStyle* RowNode(int row) const;

  AttrList& m_rows;
  IRVService* m_service = nullptr;
  bool m_started = false;
  CRVAttributeDisplayStyle m_style;
  std::unique_ptr<TreeItem> m_root;
  TreeItem* m_selected = nullptr;
  QString m_path;
  QStringList m_alignments;
  bool m_okEnabled = false;
  bool m_movesEnabled = true;
  bool m_showAll = false;
  bool m_checkAll = false;
};
