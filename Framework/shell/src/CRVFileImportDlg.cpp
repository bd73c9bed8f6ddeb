/*
 * Asks whether imported settings are added to an existing device or overwrite its settings, and
 * carries a small string helper besides. The constructor builds the widgets and wires the buttons,
 * DoModal runs the dialog, and OnOK copies the radio choice into m_bOption before closing, so that
 * member counts once DoModal has returned IDOK.
 */
#include "shell/CRVFileImportDlg.h"

#include "shell/LogSession.h"

#include <BlLogging.h>
#include <fd/help.h>
#include <fd/ui.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr char kFrameHelp[] = "frame.chm";
constexpr unsigned kImportHelpContext = 7;

}  // namespace

CRVFileImportDlg::CRVFileImportDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(kTemplate));
  setWindowTitle("Import Device Settings");
  auto* layout = new QVBoxLayout(this);
  m_add = new QRadioButton("Add settings t&o existing device", this);
  m_add->setObjectName("1061");
  m_overwrite = new QRadioButton("Overwrite existing &device settings", this);
  m_overwrite->setObjectName("1062");
  layout->addWidget(m_add);
  layout->addWidget(m_overwrite);
  auto* row = new QHBoxLayout();
  row->addStretch();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");
  auto* help = new QPushButton("&Help", this);
  help->setObjectName("1064");
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(help);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(fd::ui::IDCANCEL); });
  connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
  m_add->setChecked(true);
  m_overwrite->setChecked(false);
  fd::ui::fit_caption(this);
}

int CRVFileImportDlg::DoModal() {
  const int answer = exec();
  // Closing by Escape or the window frame ends exec() with Rejected, while the Cancel button
  // passes IDCANCEL itself; mapping the first onto the second gives callers one value for both.
  return answer == QDialog::Rejected ? fd::ui::IDCANCEL : answer;
}

void CRVFileImportDlg::OnOK() {
  m_bOption = m_add->isChecked();
  done(fd::ui::IDOK);
}

void CRVFileImportDlg::OnHelp() {
  const fd::help::Opened opened = fd::help::open_topic(kFrameHelp, kImportHelpContext);
  // The contents page is a fallback for kNoPage alone; other failures are logged once and end
  // there.
  if (opened == fd::help::Opened::kYes) return;
  BlLogging* log = GetLogSession();
  log->LogWrite(1, "Failed to activate context help for File Import dialog");
  // A page the system could not open was named to the user already.
  if (opened == fd::help::Opened::kNoPage && fd::help::open_contents(kFrameHelp) != fd::help::Opened::kYes)
    log->LogWrite(1, "Failed to activate topic help: frame.chm for File Import dialog");
}

namespace tleframe {

// Returns true when there is no slash, leaving both outputs untouched. "a/b/c" gives first "a",
// rest "b/c" and false, since later slashes stay in rest.
bool SplitAtFirstSlash(const std::string& text, std::string& first, std::string& rest) {
  const std::size_t at = text.find('/');
  if (at == std::string::npos) return true;
  first = text.substr(0, at);
  rest = text.substr(at + 1);
  return false;
}

}  // namespace tleframe
