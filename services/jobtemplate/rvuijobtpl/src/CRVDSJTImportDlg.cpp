/*
 * Asks which XML files to import and where they should go, and reports the choice through a result
 * cell that belongs to the caller. The constructor runs the file dialog itself, before the widgets
 * are built, so the file list is settled by the time DoModal is called. The handlers for OK, Save
 * to Device and Cancel write the cell first and then end the dialog. The import itself is left to
 * the caller.
 */
#include "CRVDSJTImportDlg.h"

#include "JTDialogSeam.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"
#include "rvuijobtpl/JTServiceCommon.h"

#include <rvcommon/CRVCommonUtility.h>
#include <rvcommonui/CRVCommonDialog.h>

#include <fd/ui.h>

#include <QLabel>
#include <QPushButton>

using rvuijobtpl::LoadText;

CRVDSJTImportDlg::CRVDSJTImportDlg(CRVDSJTServiceTarget* target, int* result, QWidget* parent)
    : QDialog(parent), m_target(target), m_result(result) {
  // Set before SelectFiles, which replaces it with kNoFile when nothing is chosen; the other order
  // would lose that value.
  if (m_result) *m_result = kResultCancelled;
  SelectFiles();
  Build();
}

void CRVDSJTImportDlg::SelectFiles() {
  fd::ui::FileDialogRequest request{fd::ui::FileDialog::kOpenMany, parentWidget(), LoadText(20405).c_str(), "",
                                    "XML Files (*.xml)"};
  const std::vector<std::string> chosen = fd::ui::open_files_dialog(request);
  if (chosen.empty()) {
    if (m_result) *m_result = kNoFile;
    return;
  }
  for (const std::string& path : chosen) m_files.Append(path.c_str());
}

void CRVDSJTImportDlg::Build() {
  setObjectName(QString::number(IDD));
  setWindowTitle(QStringLiteral("Import Task Line Sheet"));
  setFixedSize(430, 130);
  auto place = [](QWidget* w, int id, int x, int y, int width, int height) {
    w->setObjectName(QString::number(id));
    w->setGeometry(x, y, width, height);
  };
  auto* text = new QLabel(
      QStringLiteral("Do you want to register the selected task line sheet file in Task Line Editor?"), this);
  text->setWordWrap(true);
  place(text, kText, 16, 16, 398, 44);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  place(ok, kOK, 16, 80, 90, 30);
  auto* save = new QPushButton(QStringLiteral("Save to Device"), this);
  place(save, kSaveToDevice, 114, 80, 116, 30);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  place(cancel, kCancel, 238, 80, 86, 30);
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  place(help, kHelp, 332, 80, 82, 30);
  // Without this, Enter would press one of the buttons and could start an import by accident.
  for (QPushButton* b : {ok, save, cancel, help}) b->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSaveToDevice(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
}

int CRVDSJTImportDlg::DoModal() {
  // The result cell already holds kNoFile from the constructor, so nothing needs to be shown or
  // written.
  if (m_files.GetItemCount() == 0) return kNoFile;
  return rvuijobtpl::RunModal(IDD, *this);
}

void CRVDSJTImportDlg::OnOK() {
  if (m_result) *m_result = kResultApplicationOnly;
  QDialog::done(kResultApplicationOnly);
}

void CRVDSJTImportDlg::OnSaveToDevice() {
  // Declining the confirmation keeps the dialog open and the result cell unchanged, so another
  // button can still be chosen.
  if (!CRVCommonDialog(CRVDSJTService::kServiceName, "")
           .Confirmation4Set(m_target, "", false, LoadText(20332), CRVCommonDialog::kSetConfirmNormal))
    return;
  if (m_result) *m_result = kResultSaveToDevice;
  QDialog::done(kResultSaveToDevice);
}

// Escape and the window's close button arrive here too, through reject(). It calls done()
// directly, because calling reject() would lead back into this method.
void CRVDSJTImportDlg::OnCancel() {
  if (m_result) *m_result = kResultCancelled;
  QDialog::done(QDialog::Rejected);
}

void CRVDSJTImportDlg::OnHelp() { CRVCommonUtility::ShowContextHelp("jobserve.chm", 0x50003, "NoNavi", 1, 1); }
