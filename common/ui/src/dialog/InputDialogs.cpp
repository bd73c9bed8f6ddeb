/*
 * Builds the dialogs that ask for a replacement value, choose an import mode, list errors and
 * confirm the rows of a CSV file. Each constructor places its controls at fixed coordinates under
 * numeric ids and wires the closing buttons to done(), where 1 stands for OK. The duplicate-value
 * dialog checks its text while typing and again on OK, and stores the value only after the second
 * check. For the import confirmation, BuildImportList copies the cells into a plain table, the
 * model takes that table over and the view reads from the model, so the dialog itself needs
 * neither reader nor grid.
 */
#include "InputDialogs.h"

#include "DialogSupport.h"
#include "ResultDialogs.h"
#include "common/UiResources.h"

#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/cell.h>
#include <rvcommon/csv_common.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTextEdit>
#include <QTableView>

#include <cstring>

namespace rvcommonui::detail {

namespace {
// Has to stay equal to the address kind of CRVCommonDialog::EMaskEditType, because the dialog
// receives that enum as a plain int and compares it with this value.
enum { kIPAddress = 4 };
}

// Four line edits in a row with a dot label between neighbours. Each validator is a child of its
// field and is destroyed with it.
IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < 4; ++i) {
    m_fields[i] = new QLineEdit(this);
    m_fields[i]->setObjectName(QString("field%1").arg(i));
    m_fields[i]->setValidator(new QIntValidator(0, 255, m_fields[i]));
    m_fields[i]->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_fields[i]);
    if (i < 3) layout->addWidget(new QLabel(".", this));
  }
}

// Blank means that all four fields are empty; a single 0 typed anywhere already counts as an
// address.
bool IpAddressEdit::IsBlank() const {
  for (QLineEdit* f : m_fields)
    if (!f->text().isEmpty()) return false;
  return true;
}

std::string IpAddressEdit::Dotted() const {
  return FormatText("%d.%d.%d.%d", m_fields[0]->text().toInt(), m_fields[1]->text().toInt(),
                    m_fields[2]->text().toInt(), m_fields[3]->text().toInt());
}

void IpAddressEdit::SetFields(int a, int b, int c, int d) {
  const int v[4] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) m_fields[i]->setText(QString::number(v[i]));
}

// Any initial choice other than 1 falls back to 0, overwrite. The edit and the address control
// share one place on the dialog, and the kind decides which of them is shown.
DupValueDlg::DupValueDlg(const std::string& title, const std::string& name, const std::string& duplicate,
                         long minimum, long maximum, int kind, int initial_choice)
    : m_rules(kind, minimum, maximum), m_kind(kind), m_choice(initial_choice == 1 ? 1 : 0) {
  setObjectName("108");
  setFixedSize(500, 170);
  setWindowTitle(Q(title));
  AddStatic(this, 1006, Q(FormatText("%s:%s has already been registered.", name.c_str(), duplicate.c_str())),
            {12, 12, 360, 34});
  auto* group = new QGroupBox(this);
  group->setObjectName("1021");
  group->setGeometry(12, 104, 360, 50);
  m_overwrite = AddRadio(this, 1015, Q(FormatText("&Overwrite Existing %s", name.c_str())), {12, 50, 360, 22});
  m_another = AddRadio(this, 1016, Q(FormatText("Register As A&nother %s", name.c_str())), {12, 74, 200, 22});
  // A long name would be cut off at the template width of 200, so the radio button grows to its
  // text plus 30 pixels for the indicator and spacing. It never shrinks.
  const int wanted = QFontMetrics(m_another->font()).horizontalAdvance(m_another->text()) + 30;
  if (wanted > m_another->width()) m_another->resize(wanted, m_another->height());
  QLabel* prompt = AddStatic(this, 1020, Q(FormatText("%s: ", name.c_str())), {24, 122, 110, 20});
  prompt->setWordWrap(false);
  m_edit = AddEdit(this, 1000, {136, 120, 150, 22});
  m_ip = new IpAddressEdit(this);
  m_ip->setObjectName("1027");
  m_ip->setGeometry(136, 120, 150, 22);
  QLabel* range = AddStatic(this, 1019, "", {292, 122, 76, 20});
  range->setWordWrap(false);
  QPushButton* ok = AddButton(this, 1, "OK", {386, 12, 100, 26});
  QPushButton* cancel = AddButton(this, 2, "Cancel", {386, 44, 100, 26});
  QPushButton* help = AddButton(this, 9, "&Help", {386, 76, 100, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this,
          [] { CRVCommonUtility::ShowContextHelp("frame.chm", 14, "NoNavi", 1, 1); });
  connect(m_overwrite, &QRadioButton::clicked, this, [this] { set_choice(0); });
  connect(m_another, &QRadioButton::clicked, this, [this] { set_choice(1); });
  connect(m_edit, &QLineEdit::textChanged, this, &DupValueDlg::edited);
  QWidget::setTabOrder(group, m_overwrite);
  QWidget::setTabOrder(m_overwrite, m_another);

  const std::string label = m_rules.RangeLabel();
  if (!label.empty()) {
    range->setText(Q(label));
  } else {
    // No range: the label goes and everything right of it closes up.
    const int width = range->width();
    // The label is 76 wide, so without a range the buttons move from x 386 to 310, the group
    // narrows from 360 to 284 and the dialog from 500 to 424. The width has to be read before the
    // label is resized to nothing.
    range->resize(0, 0);
    MoveBy({ok, cancel, help}, -width, 0);
    group->resize(group->width() - width, group->height());
    setFixedWidth(this->width() - width);
  }
  m_ip->setVisible(kind == kIPAddress);
  m_edit->setVisible(kind != kIPAddress);
  (m_choice == 1 ? m_another : m_overwrite)->setChecked(true);
  // setChecked does not emit clicked, so the connections above have not run; this call gives the
  // input its initial enabled state and focus.
  set_choice(m_choice);
}

// Keeps m_choice in step with the radio buttons and lets the user type only when another value is
// to be registered. accept() relies on m_choice and does not look at the buttons.
void DupValueDlg::set_choice(int choice) {
  m_choice = choice;
  QWidget* input = m_kind == kIPAddress ? static_cast<QWidget*>(m_ip) : m_edit;
  input->setEnabled(choice == 1);
  if (choice == 1) input->setFocus();
}

// Leaves the dialog open after a failed OK: it beeps and returns to the visible input without
// calling done().
void DupValueDlg::refuse() {
  QApplication::beep();
  (m_kind == kIPAddress ? static_cast<QWidget*>(m_ip) : m_edit)->setFocus();
}

// Undoes a refused change as a whole: if one character of a pasted text is not accepted, the edit
// returns to the last accepted text. Only the upper limit is enforced here, since with a minimum
// of 10 the user must still be able to type the first "1".
void DupValueDlg::edited(const QString& text) {
  if (m_restoring) return;
  if (!m_rules.Accepts(S(text))) {
    QApplication::beep();
    // setText emits textChanged and re-enters this slot; the flag makes that inner call return at
    // once instead of checking the restored text again.
    m_restoring = true;
    m_edit->setText(m_previous);
    m_restoring = false;
    return;
  }
  m_previous = text;
}

// Overwrite closes without any check and leaves m_value empty. For another value, the text is
// checked first and stored only when it passes, so value() has a meaning only with choice 1.
void DupValueDlg::accept() {
  if (m_choice == 1) {
    std::string text;
    if (m_kind == kIPAddress) {
      if (m_ip->IsBlank()) return refuse();
      text = m_ip->Dotted();
    } else {
      text = S(m_edit->text().trimmed());
      if (text.empty()) return refuse();
    }
    if (!m_rules.AcceptsOnOk(text)) return refuse();
    m_value = text;
  }
  done(1);
}

// Replaces QDialog's own result 0, so that Esc and the close box give the same 2 as the Cancel
// button's id.
void DupValueDlg::reject() { done(2); }

ImportOptionDlg::ImportOptionDlg(const std::string& entry, const std::string& title_name) {
  setObjectName("6019");
  setFixedSize(470, 230);
  // The loaded string serves as the format for the caption; without a title name the entry name is
  // put in.
  setWindowTitle(Q(FormatText(LoadUiString(38).c_str(), (title_name.empty() ? entry : title_name).c_str())));
  const char* labels[3] = {"Ove&rwrite All", "&Overwrite", "Do &not overwrite"};
  const int radio_ids[3] = {1128, 1129, 1130};
  const int text_ids[3] = {1032, 1036, 1034};
  const unsigned formats[3] = {39, 40, 41};
  // Each option takes 62 pixels: the radio buttons stand at y 12, 74 and 136, with their
  // explanations 24 pixels lower. The three arrays are parallel and must keep the same order.
  for (int i = 0; i < 3; ++i) {
    m_radios[i] = AddRadio(this, radio_ids[i], labels[i], {12, 12 + i * 62, 446, 22});
    AddStatic(this, text_ids[i], Q(FormatText(LoadUiString(formats[i]).c_str(), entry.c_str())),
              {32, 36 + i * 62, 426, 34});
  }
  m_radios[0]->setChecked(true);
  QPushButton* ok = AddButton(this, 1, "OK", {140, 196, 90, 26});
  QPushButton* cancel = AddButton(this, 2, "Cancel", {240, 196, 90, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

// The index is cast straight to EImportOption by ShowCSVImportOption, so the order of the radio
// buttons must follow that enum.
int ImportOptionDlg::selected() const {
  for (int i = 0; i < 3; ++i)
    if (m_radios[i]->isChecked()) return i;
  return 0;
}

// The three lines appear from top to bottom as a, b, c under the ids 1034, 1127 and 1035, which
// are not in numeric order.
ErrListDlg::ErrListDlg(const std::string& title, const std::string& a, const std::string& b, const std::string& c,
                       const std::string& details) {
  setObjectName("6020");
  setFixedSize(440, 320);
  setWindowTitle(Q(title));
  AddStatic(this, 1034, Q(a), {12, 12, 416, 20});
  AddStatic(this, 1127, Q(b), {12, 36, 416, 20});
  AddStatic(this, 1035, Q(c), {12, 60, 416, 20});
  QTextEdit* edit = AddRichEdit(this, 1126, {12, 86, 416, 186});
  edit->setPlainText(DisplayText(details));
  QPushButton* ok = AddButton(this, 1, "OK", {175, 284, 90, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

// A reader takes precedence: its own cells replace the grid argument. With neither, or with a
// header row outside the grid, the table comes back empty. Rows above the header are left out.
ImportListTable BuildImportList(csv_common* reader, cell* grid) {
  ImportListTable table;
  if (reader) grid = &reader->get_cell();
  if (!grid) return table;
  const int header_row = reader ? reader->get_columnrow_index() : 0;
  // The indexing below treats the first subscript as a row, so row access is set before any cell
  // is read. The grid is left in this mode on return.
  grid->set_access_cell_by(by_row);
  if (header_row < 0 || header_row >= grid->row_count()) return table;
  const csv_row_col& header = (*grid)[header_row];
  // Maps list columns to grid columns. If the headers are A, X, B and the reader does not know X,
  // shown holds 0 and 2, and cell 1 of every row is skipped.
  std::vector<int> shown;  // grid columns that became list columns
  for (int c = 0; c < header.size(); ++c) {
    const char* name = header[c];
    if (!name) continue;
    if (!reader) {
      table.titles.push_back(QString::fromUtf8(name));
      shown.push_back(c);
      continue;
    }
    bool expected = false;
    for (const char* known : reader->get_columns().all_names)
      if (known && std::strcmp(known, name) == 0) expected = true;
    // A header the reader does not know, or for which it gives no display name, drops the whole
    // column from the list.
    if (!expected) continue;
    char buffer[csv_common::kDisplayNameSize] = {};
    char* display = buffer;
    if (reader->get_displayname(name, display) != csv_ok) continue;
    table.titles.push_back(QString::fromUtf8(display));
    shown.push_back(c);
  }
  for (int r = header_row + 1; r < grid->row_count(); ++r) {
    const csv_row_col& row = (*grid)[r];
    std::vector<QString> texts;
    texts.reserve(shown.size());
    for (int c : shown) {
      const char* text = row[c];  // a short row gives empty cells
      texts.push_back(text ? QString::fromUtf8(text) : QString());
    }
    // Each row gets exactly one text per title, which the model depends on when it indexes without
    // a bounds check.
    table.rows.push_back(std::move(texts));
  }
  return table;
}

// The table is flat, so a valid parent, meaning a cell, has no children; the same holds for
// columnCount.
int ImportListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
}

int ImportListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_table.titles.size());
}

// Answers only the display role; alignment and sizes are set on the view's headers instead.
QVariant ImportListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return m_table.rows[index.row()][index.column()];
}

QVariant ImportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return m_table.titles[section];
}

namespace {
constexpr CRVResizer::CBorder kClient(int line) { return {1, 0, line}; }
// Each entry names a control and the window lines its left, top, right and bottom edges follow.
// The list 1037 follows all four and stretches; the others follow one line on both sides, so they
// move but keep their size. The number of entries is repeated in the Init call.
const CRVResizer::CBorderInfo kImportListLayout[] = {
    {1037, kClient(CRVResizer::kLeft), kClient(CRVResizer::kTop), kClient(CRVResizer::kRight),
     kClient(CRVResizer::kBottom)},
    {1039, kClient(CRVResizer::kLeft), kClient(CRVResizer::kBottom), kClient(CRVResizer::kLeft),
     kClient(CRVResizer::kBottom)},
    {1, kClient(CRVResizer::kRight), kClient(CRVResizer::kBottom), kClient(CRVResizer::kRight),
     kClient(CRVResizer::kBottom)},
    {2, kClient(CRVResizer::kRight), kClient(CRVResizer::kBottom), kClient(CRVResizer::kRight),
     kClient(CRVResizer::kBottom)},
};
}  // namespace

ImportListDlg::ImportListDlg(const std::string& name, ImportListTable table) {
  setObjectName("111");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  resize(560, 380);
  setMinimumSize(560, 380);
  setWindowTitle("Information contents confirmation");
  setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
  QLabel* question = AddStatic(this, 1038, "Is the selected information correct?", {12, 12, 536, 20});
  m_list = new QTableView(this);
  m_list->setObjectName("1037");
  m_list->setGeometry(12, 38, 536, 262);
  QLabel* use = AddStatic(this, 1039, "Do you want to use this information?", {12, 310, 330, 20});
  QPushButton* ok = AddButton(this, 1, "OK", {360, 340, 90, 26});
  QPushButton* no = AddButton(this, 2, "No", {458, 340, 90, 26});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(no, &QPushButton::clicked, this, [this] { done(2); });
  if (!name.empty()) {
    setWindowTitle(Q(FormatText(LoadUiString(6021).c_str(), name.c_str())));
    question->setText(Q(FormatText(LoadUiString(6019).c_str(), name.c_str())));
    use->setText(Q(FormatText(LoadUiString(6020).c_str(), name.c_str())));
  }
  // A report list with full-row selection and grid lines, all columns
  // left-aligned and 150 pixels wide.
  m_list->setUpdatesEnabled(false);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setShowGrid(true);
  m_list->setWordWrap(false);
  m_list->verticalHeader()->hide();
  m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_list->horizontalHeader()->setDefaultSectionSize(150);
  auto* model = new ImportListModel(std::move(table));
  // A view does not take ownership of its model, so the parent makes the model go away together
  // with the list.
  model->setParent(m_list);
  m_list->setModel(model);
  m_list->setUpdatesEnabled(true);
  // The resizer is set up after all controls have their places, and m_ready is set only then, so a
  // resize event that comes earlier does not reach it.
  m_resizer.Init(this, nullptr, kImportListLayout, 4);
  m_ready = true;
}

void ImportListDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (m_ready) m_resizer.Move();
}

// Esc and the close box count as "No".
void ImportListDlg::reject() { done(2); }

}  // namespace rvcommonui::detail
