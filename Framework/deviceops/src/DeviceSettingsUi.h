// Small pieces the device-setting dialogs, progress dialogs and reports of
// this library share: controls named by their numbers, texts of the
// program's string table, the help book, the service text of progress
// texts.
#pragma once

#include <qvstd/CQVString.h>

#include <QString>

#include <initializer_list>
#include <string>

class IRVService;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tleframe::deviceops {

// Message numbers of the dialogs' worker threads.
constexpr unsigned kWmClose = 0x0010;

QString Q(const qvstd::CQVString& text);
qvstd::CQVString V(const QString& text);

// Names WIDGET by control number ID (how tests and the dialogs find it).
void SetId(QWidget* widget, int id);
QPushButton* MakeButton(QWidget* parent, const char* text, int id);

// The controls of the attribute-reading progress window (template 291),
// which both progress dialogs of the device list show.
struct ProgressWindowControls {
  QLabel* text = nullptr;     // 1140
  QLabel* count = nullptr;    // 1139
  QProgressBar* bar = nullptr;  // 1138
  QPushButton* cancel = nullptr;  // 1141
};
// Names DIALOG as TEMPLATE, gives it its title and lays out its controls.
ProgressWindowControls BuildProgressWindow(QDialog* dialog, int template_id);

// String ID of the program's table.
std::string Text(unsigned id);
// String ID with each "%s" replaced by the next argument (the arguments are
// never read as patterns).
std::string Format(unsigned id, std::initializer_list<std::string> args);
std::string FormatText(const std::string& pattern, std::initializer_list<std::string> args);

// Opens topic CONTEXT of the program's help book ("frame.chm") in its window
// without navigation; on failure logs it for DIALOG (when given) and opens
// the book's contents, logging that too when it fails.
void ShowFrameHelp(unsigned context, const char* dialog);

// The service's name in progress texts: "Tallyon data" (string 61600) for any
// service whose display name contains it, else the display name.
std::string ServiceText(IRVService* service);

}  // namespace tleframe::deviceops
