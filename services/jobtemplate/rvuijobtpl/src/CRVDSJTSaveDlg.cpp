/*
 * Shows the header fields of a job template and lets the user choose where to save it. The
 * constructor builds the controls and then has OnInitDialog replace the sample texts with the
 * attributes. The choice goes straight into the caller's variable, which m_nSaveMode refers to, so
 * that variable must outlive the dialog. OK and a confirmed save to the device set their mode and
 * accept; other ways out end in OnCancel.
 */
#include "CRVDSJTSaveDlg.h"

#include <rvuijobtpl/CRVDSJTServiceTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/IRVService.h>

#include <rvcommonui/CRVCommonDialog.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const qvstd::CQVString& text) { return QString::fromUtf8(text.c_str()); }

// As in every dialog, Return presses the button that has the focus, and
// the default button (OK) while no button has it.
QPushButton* Button(QDialog* dialog, int id, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), dialog);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(true);
  return button;
}

QLabel* Label(QDialog* dialog, int id, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), dialog);
  label->setObjectName(QString::number(id));
  return label;
}

}  // namespace

CRVDSJTSaveDlg::CRVDSJTSaveDlg(CRVDSJTServiceTarget* target, int& save_mode, const JobTemplateAttr& attr,
                               QWidget* parent)
    : QDialog(parent), m_pTarget(target), m_nSaveMode(save_mode), m_Attr(attr) {
  // Cancelled is the starting value, so the caller never reads a leftover mode when no button
  // handler has run.
  m_nSaveMode = CRVDSJTServiceTarget::kSaveCancelled;
  setWindowTitle(QStringLiteral("Save Task Line Sheet"));
  setObjectName(QString::number(kTemplateId));

  auto* top = new QVBoxLayout(this);
  top->addWidget(Label(this, 20207, "The following task line sheet will be saved."));
  auto* grid = new QGridLayout;
  // Label / value pairs in the template's order.
  const struct {
    int label, value;
    const char* label_text;
    const char* value_text;
  } rows[] = {
      {30305, 30309, "Task Line Sheet No.:", "Assigned by device."},
      {30304, 30308, "Task Line Sheet Name:", "Sheet 1"},
      {30302, 30306, "Created On:", "2002-12-07 09:30:47"},
      {30310, 30311, "Modified On:", "2002-12-07 09:30:47"},
      {30303, 30307, "Owner:", "Saved to device."},
  };
  int row = 0;
  for (const auto& r : rows) {
    grid->addWidget(Label(this, r.label, r.label_text), row, 0);
    QLabel* value = Label(this, r.value, r.value_text);
    // QLabel would otherwise detect markup by itself, and a template named "<b>A</b>" would show
    // as a bold A.
    value->setTextFormat(Qt::PlainText);
    grid->addWidget(value, row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  top->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  QPushButton* ok = Button(this, 1053, "OK");
  ok->setDefault(true);
  QPushButton* device = Button(this, 4, "Save to Device");
  QPushButton* cancel = Button(this, 1054, "Cancel");
  QPushButton* help = Button(this, 20056, "&Help");
  buttons->addStretch();
  for (QPushButton* b : {ok, device, cancel, help}) buttons->addWidget(b);
  top->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(device, &QPushButton::clicked, this, [this] { OnSaveToDevice(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
  // Must come after the rows are built, because Value finds the labels among the dialog's children
  // by object name.
  OnInitDialog();
}

// Gives null for an unknown number, and OnInitDialog uses the result unchecked. The numbers there
// must therefore match the value column of the rows table.
QLabel* CRVDSJTSaveDlg::Value(int id) const { return findChild<QLabel*>(QString::number(id)); }

void CRVDSJTSaveDlg::OnInitDialog() {
  Value(30308)->setText(Q(m_Attr.strName));
  Value(30306)->setText(Q(m_Attr.strCreationTime));
  Value(30311)->setText(Q(m_Attr.strModificationTime));
  // An empty identifier or owner keeps the built-in text. A new template with neither shows
  // "Assigned by device." and "Saved to device."; one with an identifier but no owner shows text
  // 20382 instead.
  if (!m_Attr.strIdentifier.empty()) Value(30309)->setText(Q(m_Attr.strIdentifier));
  if (!m_Attr.strOwner.empty()) Value(30307)->setText(Q(m_Attr.strOwner));
  else if (!m_Attr.strIdentifier.empty()) Value(30307)->setText(Q(rvuijobtpl::LoadText(20382)));
}

void CRVDSJTSaveDlg::OnOK() {
  m_nSaveMode = CRVDSJTServiceTarget::kSaveLocal;
  QDialog::accept();
}

void CRVDSJTSaveDlg::OnSaveToDevice() {
  IRVService* service = m_pTarget ? m_pTarget->GetService() : nullptr;
  CRVCommonDialog dialog(service ? service->GetServiceName() : qvstd::CQVString(), "");
  // A declined confirmation returns with the dialog still open and the mode unchanged, so the user
  // can choose again.
  if (!dialog.Confirmation4Set(m_pTarget, "", false, rvuijobtpl::LoadText(20332), CRVCommonDialog::kSetConfirmNormal))
    return;
  m_nSaveMode = CRVDSJTServiceTarget::kSaveToDevice;
  QDialog::accept();
}

void CRVDSJTSaveDlg::OnCancel() {
  m_nSaveMode = CRVDSJTServiceTarget::kSaveCancelled;
  // The base class is named on purpose: this class's own reject() calls OnCancel, and a plain call
  // would recurse without end.
  QDialog::reject();
}

// QDialog sends Escape and the window's close button here, so both count as Cancel.
void CRVDSJTSaveDlg::reject() { OnCancel(); }

void CRVDSJTSaveDlg::OnHelp() { CRVCommonUtility::ShowContextHelp("jobserve.chm", 0x50002, "NoNavi", 1, 1); }
