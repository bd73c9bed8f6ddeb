/*
 * Asks whether reading attributes from devices may overwrite the settings held in the editor. The
 * Yes, No and Cancel buttons end the dialog with their own codes, while Help leaves it open.
 * DoModal reduces the outcome to IDOK, IDNO or IDCANCEL, so a caller has three answers to handle.
 */
#include "deviceops/CRVPropertyGetHintDlg.h"

#include "DeviceSettingsUi.h"

#include <fd/ui.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tleframe::deviceops;

namespace {
constexpr unsigned kHelpContext = 15;
}

CRVPropertyGetHintDlg::CRVPropertyGetHintDlg(QWidget* parent) : QDialog(parent) {
  SetId(this, kTemplate);
  setWindowTitle("Add Device - Get Device Attributes");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);
  auto* question = new QLabel(
      "Retrieving attributes from the device(s) will overwrite the attribute settings in Task Line Editor. "
      "\n\nDo you want to proceed with getting attributes from the device?",
      this);
  question->setWordWrap(true);
  auto* hint = new QLabel(
      "- Make sure the device is switched on. \n- This process may take some time.  \n"
      "  (Please refer to Help for the required duration.)",
      this);
  layout->addWidget(question);
  layout->addWidget(hint);
  auto* buttons = new QHBoxLayout();
  QPushButton* yes = MakeButton(this, "&Yes", fd::ui::IDOK);
  // Enter therefore answers Yes unless the focus is moved to another button.
  yes->setDefault(true);
  QPushButton* no = MakeButton(this, "&No", fd::ui::IDNO);
  QPushButton* cancel = MakeButton(this, "Cancel", fd::ui::IDCANCEL);
  QPushButton* help = MakeButton(this, "Help", 8);
  buttons->addStretch();
  for (QPushButton* button : {yes, no, cancel, help}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(yes, &QPushButton::clicked, this, [this] { done(fd::ui::IDOK); });
  connect(no, &QPushButton::clicked, this, [this] { done(fd::ui::IDNO); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  // There is no done() here: the question still waits for an answer after the help has been shown.
  connect(help, &QPushButton::clicked, this, [] { ShowFrameHelp(kHelpContext, nullptr); });
  // Escape and the close box answer Cancel.
  connect(this, &QDialog::rejected, this, [this] { setResult(fd::ui::IDCANCEL); });
}

int CRVPropertyGetHintDlg::DoModal() {
  const int answer = exec();
  // Any code other than IDOK or IDNO counts as Cancel, so an unexpected way of closing never
  // starts the read.
  return answer == fd::ui::IDOK || answer == fd::ui::IDNO ? answer : fd::ui::IDCANCEL;
}
