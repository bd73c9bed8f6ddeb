/*
 * Holds the helpers shared by the device-setting dialogs: numbered controls, the progress window,
 * string-table texts and help. Text looks up a string and FormatText fills it, while Format joins
 * the two steps. Help falls back from a single topic to the book's contents, depending on how the
 * first attempt failed.
 */
#include "DeviceSettingsUi.h"

#include <shell/CRVServiceMgr.h>
#include <shell/LogSession.h>
#include <views/FrameStrings.h>

#include <BlLogging.h>
#include <fd/help.h>
#include <fd/ui.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace tleframe::deviceops {

namespace {
constexpr unsigned kTallyonData = 61600;
constexpr const char kHelpBook[] = "frame.chm";
constexpr const char kHelpWindow[] = "frame.chm>NoNavi";
}  // namespace

QString Q(const qvstd::CQVString& text) { return QString::fromUtf8(text.c_str()); }
qvstd::CQVString V(const QString& text) { return qvstd::CQVString(text.toUtf8().constData()); }

// The number becomes the object name in decimal, so control 1140 is found as "1140".
void SetId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

QPushButton* MakeButton(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  SetId(button, id);
  // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus.
  // Turning this off leaves Enter to the button a dialog marks with setDefault.
  button->setAutoDefault(false);
  return button;
}

// Only builds the window: the caller fills the texts and connects the cancel button. The dialog
// owns the controls, so the returned pointers are good only while it lives.
ProgressWindowControls BuildProgressWindow(QDialog* dialog, int template_id) {
  SetId(dialog, template_id);
  dialog->setWindowTitle("Add Device - Get Device Attributes");
  dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
  ProgressWindowControls c;
  auto* layout = new QVBoxLayout(dialog);
  c.text = new QLabel(dialog);
  SetId(c.text, 1140);
  c.text->setMinimumWidth(360);
  c.count = new QLabel(dialog);
  SetId(c.count, 1139);
  c.bar = new QProgressBar(dialog);
  SetId(c.bar, 1138);
  c.bar->setTextVisible(false);
  c.cancel = MakeButton(dialog, "&Cancel", 1141);
  layout->addWidget(c.text);
  layout->addWidget(c.count);
  layout->addWidget(c.bar);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(c.cancel);
  layout->addLayout(buttons);
  fd::ui::fit_caption(dialog);
  return c;
}

std::string Text(unsigned id) { return FrameString(id).c_str(); }

std::string FormatText(const std::string& pattern, std::initializer_list<std::string> args) {
  std::string out;
  auto arg = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The length test keeps a "%" at the very end from reading past the pattern, so "100%" is
    // copied as it is.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      // A mark beyond the last argument vanishes: "%s: %s" with only "A" gives "A: ".
      if (arg != args.end()) out += *arg++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string Format(unsigned id, std::initializer_list<std::string> args) { return FormatText(Text(id), args); }

void ShowFrameHelp(unsigned context, const char* dialog) {
  // kYes ends here, kNotOpened ends after the log entry, and any other failure goes on to the
  // contents page.
  const fd::help::Opened opened = fd::help::open_topic(kHelpWindow, context);
  if (opened == fd::help::Opened::kYes) return;
  if (dialog) GetLogSession()->LogWrite(1, "Failed to activate context help for %s dialog", dialog);
  // A page the system could not open was named to the user already.
  if (opened == fd::help::Opened::kNotOpened) return;
  if (fd::help::open_contents(kHelpBook) == fd::help::Opened::kYes) return;
  if (dialog) GetLogSession()->LogWrite(1, "Failed to activate topic help: frame.chm for %s dialog", dialog);
}

std::string ServiceText(IRVService* service) {
  const std::string name = CRVServiceMgr::GetInstance()->GetServiceDisplayName(service).c_str();
  const std::string tallyon = Text(kTallyonData);
  // The test for empty matters because find("") matches at position 0: an empty string 61600 would
  // otherwise blank the name of every service.
  if (!tallyon.empty() && name.find(tallyon) != std::string::npos) return tallyon;
  return name;
}

}  // namespace tleframe::deviceops
