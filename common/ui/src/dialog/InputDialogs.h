// The value, import and list dialogs of CRVCommonDialog.
#pragma once

#include "DupValueInput.h"
#include "rvcommonui/CRVResizer.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class cell;
class csv_common;

namespace rvcommonui::detail {

// The stand-in of an IP address control: four fields of 0-255.
class RVCOMMONUI_EXPORT IpAddressEdit : public QWidget {
 public:
  explicit IpAddressEdit(QWidget* parent);
  bool IsBlank() const;
  std::string Dotted() const;
  void SetFields(int a, int b, int c, int d);
 private:
  QLineEdit* m_fields[4];
};

// 108: overwrite the existing entry (radio 1015) or register another value
// (radio 1016) typed into edit 1000 or the address control 1027.
class DupValueDlg : public QDialog {
 public:
  DupValueDlg(const std::string& title, const std::string& name, const std::string& duplicate, long minimum,
              long maximum, int kind, int initial_choice);
  // 0 overwrite, 1 register another.
  int choice() const { return m_choice; }
  const std::string& value() const { return m_value; }

 protected:
  void accept() override;
  void reject() override;

 private:
  void set_choice(int choice);
  void edited(const QString& text);
  void refuse();

  DupValueInput m_rules;
  int m_kind;
  int m_choice;
  std::string m_value;
  QString m_previous;
  bool m_restoring = false;
  QLineEdit* m_edit;
  IpAddressEdit* m_ip;
  QRadioButton* m_overwrite;
  QRadioButton* m_another;
};

// 6019: three radios; the answer is the selected index, -1 for Cancel.
class ImportOptionDlg : public QDialog {
 public:
  ImportOptionDlg(const std::string& entry, const std::string& title_name);
  int selected() const;
 private:
  QRadioButton* m_radios[3];
};

// 6020: three texts and the details.
class ErrListDlg : public QDialog {
 public:
  ErrListDlg(const std::string& title, const std::string& a, const std::string& b, const std::string& c,
             const std::string& details);
};

// The rows of an import as the contents confirmation lists them: the
// column titles and the cell texts, row by row.
struct ImportListTable {
  std::vector<QString> titles;
  std::vector<std::vector<QString>> rows;
};
// Builds the table from a reader (columns it knows and can name) or from a
// bare grid (every header; header row 0).
RVCOMMONUI_EXPORT ImportListTable BuildImportList(csv_common* reader, cell* grid);

class ImportListModel : public QAbstractTableModel {
 public:
  explicit ImportListModel(ImportListTable table) : m_table(std::move(table)) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
 private:
  ImportListTable m_table;
};

// 111: the resizable list of the rows read from a CSV file; OK 1, "No" 2.
class ImportListDlg : public QDialog {
 public:
  ImportListDlg(const std::string& name, ImportListTable table);
  QTableView* list() const { return m_list; }
 protected:
  void resizeEvent(QResizeEvent* e) override;
  void reject() override;
 private:
  QTableView* m_list;
  CRVResizer m_resizer;
  bool m_ready = false;
};

}  // namespace rvcommonui::detail
