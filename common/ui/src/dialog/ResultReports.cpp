// The result reports and the confirmations with dialogs of their own.
#include "rvcommonui/CRVCommonDialog.h"

#include "DialogSupport.h"
#include "DialogText.h"
#include "ResultDialogs.h"
#include "common/UiResources.h"

#include <fd/sync.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <QApplication>
#include <QWidget>

using namespace rvcommonui;
using namespace rvcommonui::detail;

namespace {

// A progress display of another module that waits for a result report.
constexpr char kReportEndsProgress[] = "QVBLRVCMNUIPBEXIT";

// These are plain copies of a target's texts, so a dialog can be built in a GUI-thread callback
// without asking the target again.
struct TargetParts {
  std::string kind, type_name, address;
  int count = -1;  // -1: one target
};

// The count stays at -1 here, which makes the dialog speak of a single target; the list overload
// replaces it.
TargetParts parts_of(CRVCommonServiceTarget* target) {
  TargetParts p;
  p.kind = KindWord(target);
  qvstd::CQVString address, type_name;
  CRVCommonDialog::GetTargetInfo(target, address, type_name);
  p.address = address.c_str();
  p.type_name = type_name.c_str();
  return p;
}

// The first item's parts and the count; with no first item, empty parts.
TargetParts parts_of(CRVServiceTargetList* targets) {
  // A null list gives count 0 and empty texts, which differs from the -1 of a single target.
  const unsigned count = targets ? targets->GetItemCount() : 0;
  auto* first = targets ? dynamic_cast<CRVCommonServiceTarget*>(targets->GetItem(0)) : nullptr;
  TargetParts p;
  if (first) p = parts_of(first);
  // The count has to be set after the copy above, because that assignment brings in -1. For a list
  // of three, p.count goes from -1 to 3 here.
  p.count = static_cast<int>(count);
  return p;
}

// The text of string_id is run through the dialog's own GetTitleString, and the result is copied
// out before the local caption goes.
std::string title_of(const CRVCommonDialog& d, unsigned string_id) {
  qvstd::CQVString caption;
  d.GetTitleString(caption, LoadUiString(string_id).c_str());
  return caption.c_str();
}

void show_report(const std::string& title, const std::string& header, const std::string& second,
                 const std::string& details) {
  // The callback borrows the parameters by reference, so this relies on OnGuiThread having run it
  // before it returns.
  OnGuiThread([&] {
    ResultReportDlg dlg(title, header, second, details);
    RunModal(101, dlg);
  });
}

// Both Confirmation4DelAttr overloads end here; the result is one of OK, SaveTo or Cancel.
CRVCommonDialog::EButtonID delete_confirm(const CRVCommonDialog& d, const TargetParts& p,
                                          const qvstd::CQVString& message, const qvstd::CQVString& label,
                                          const qvstd::CQVString& value, long count, long lines) {
  // Starting from Cancel means that a dialog that gives no answer counts as a refusal to delete.
  int answer = CRVCommonDialog::kBtnCancel;
  OnGuiThread([&] {
    // Two counts are in play: p.count belongs to the target line, while the parameter count goes
    // into the label of the value to delete.
    DeleteConfirmDlg dlg(title_of(d, 6008), p.kind, TargetLine(p.kind, p.type_name, p.address, p.count),
                         message.c_str(), DeleteValueLabel(label.c_str(), value.c_str(), count), lines);
    answer = RunModal(106, dlg);
  });
  // Other codes from the dialog are folded into Cancel, so that an unexpected one cannot pass for
  // consent and the cast below yields a button the caller knows.
  if (answer != CRVCommonDialog::kBtnOK && answer != CRVCommonDialog::kBtnSaveTo) answer = CRVCommonDialog::kBtnCancel;
  return static_cast<CRVCommonDialog::EButtonID>(answer);
}

}  // namespace

void CRVCommonDialog::ResultReport(const qvstd::CQVString& message, const qvstd::CQVString& title,
                                   const qvstd::CQVString& first_detail,
                                   const qvstd::CQVString& second_detail) const {
  // The signal goes out before the modal report opens, since this call then blocks until the user
  // closes the report. When the event cannot be opened, the step is skipped.
  if (auto waiting = fd::sync::Event::open(kReportEndsProgress)) waiting->set();
  QWidget* main = nullptr;
  OnGuiThread([&] {
    const QString main_title = QString::fromStdString(LoadUiString(6018));
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // The title must match exactly and the first match is taken. With no match main stays null,
      // and both the disabling and the later enabling are skipped.
      if (w->isWindow() && w->windowTitle() == main_title) {
        main = w;
        break;
      }
    }
    if (main) {
      main->raise();
      main->activateWindow();
      // The window is locked by hand for the time of the report, so each path below has to reach
      // the line that enables it again.
      main->setEnabled(false);
    }
  });
  // One non-empty detail is enough for the report dialog; with neither, a message box with an OK
  // button does.
  if (!first_detail.empty() || !second_detail.empty()) {
    qvstd::CQVString caption;
    // The report dialog takes a finished caption, so it is made here, whereas ShowMsg is handed
    // the title as it came.
    GetTitleString(caption, title);
    show_report(caption.c_str(), message.c_str(), first_detail.c_str(), second_detail.c_str());
  } else {
    ShowMsg(message, kIconNone, kButtonsOK, kDefaultButton1, title);
  }
  // This waits until either form has been closed, and goes back to the GUI thread because Qt
  // widgets may be changed only there.
  if (main) OnGuiThread([&] { main->setEnabled(true); });
}

// The window title is used as given and the details are passed on unformatted, unlike in
// ResultReport4Set.
void CRVCommonDialog::ResultReport4GetAll(const qvstd::CQVString& window_title, const qvstd::CQVString& header,
                                          const qvstd::CQVString& second, const qvstd::CQVString& details) {
  show_report(window_title.c_str(), header.c_str(), second.c_str(), details.c_str());
}

// The caption comes from string 6001 through title_of, and the details pass through
// FormatMultiLine before they are shown.
void CRVCommonDialog::ResultReport4Set(const qvstd::CQVString& header, const qvstd::CQVString& second,
                                       const qvstd::CQVString& details) const {
  show_report(title_of(*this, 6001), header.c_str(), second.c_str(), FormatMultiLine(details.c_str()));
}

void CRVCommonDialog::ResultReport4Reboot(const qvstd::CQVString& devices) const {
  // The title is made before the switch to the GUI thread, so the callback has just the device
  // text left to format.
  const std::string title = title_of(*this, 6012);
  OnGuiThread([&] {
    RestartResultDlg dlg(title, FormatMultiLine(devices.c_str()));
    RunModal(109, dlg);
  });
}

CRVCommonDialog::EButtonID CRVCommonDialog::Warn4MisMatch(CRVCommonServiceTarget* target,
                                                          const qvstd::CQVString& details) const {
  // The target is read here, on the caller's thread; the callback works on the copies.
  const TargetParts p = parts_of(target);
  int answer = kBtnCancel;
  OnGuiThread([&] {
    // Type name and address are joined by a colon: "Printer" and "A1" become "Printer:A1".
    MismatchDlg dlg(title_of(*this, 6006), p.kind, FormatText("%s:%s", p.type_name.c_str(), p.address.c_str()),
                    FormatMultiLine(details.c_str()));
    dlg.raise();
    answer = RunModal(103, dlg);
  });
  // Four answers can leave this method: OK, YesToAll, No and Cancel. Whatever else the dialog
  // returns becomes Cancel.
  if (answer != kBtnOK && answer != kBtnYesToAll && answer != kBtnNo) answer = kBtnCancel;
  return static_cast<EButtonID>(answer);
}

CRVCommonDialog::EButtonID CRVCommonDialog::Confirmation4DelAttr(CRVCommonServiceTarget* target,
                                                                 const qvstd::CQVString& message,
                                                                 const qvstd::CQVString& label,
                                                                 const qvstd::CQVString& value, long count,
                                                                 long lines) const {
  return delete_confirm(*this, parts_of(target), message, label, value, count, lines);
}

CRVCommonDialog::EButtonID CRVCommonDialog::Confirmation4DelAttr(CRVServiceTargetList* targets,
                                                                 const qvstd::CQVString& message,
                                                                 const qvstd::CQVString& label,
                                                                 const qvstd::CQVString& value, long count,
                                                                 long lines) const {
  // A list with one usable item is handed to the single-target overload, so its count is -1 and
  // not 1. A list of four goes on with the first item's texts and count 4.
  auto* first = targets ? dynamic_cast<CRVCommonServiceTarget*>(targets->GetItem(0)) : nullptr;
  if (targets && targets->GetItemCount() == 1 && first)
    return Confirmation4DelAttr(first, message, label, value, count, lines);
  return delete_confirm(*this, parts_of(targets), message, label, value, count, lines);
}

void CRVCommonDialog::Confirm4EditSet(CRVCommonServiceTarget* target, bool& do_not_show_again,
                                      const qvstd::CQVString& subject) const {
  // The target matters only when subject is empty; then its kind word names what is being changed.
  const std::string what = subject.empty() ? KindWord(target) : subject.c_str();
  OnGuiThread([&] {
    ChangeConfirmDlg dlg(title_of(*this, 6009), what);
    RunModal(107, dlg);
    // The box is read while the dialog still exists and however it was closed, so the caller's old
    // value is always replaced. The user's answer itself is not reported.
    do_not_show_again = dlg.checked();
  });
}

bool CRVCommonDialog::Confirmation4Get(int& option, const qvstd::CQVString& subject, int show_option) const {
  const std::string x = subject.empty() ? m_strDisplayName.c_str() : subject.c_str();
  // String 33 is the format; it takes the display name first and the text of 6010 second.
  const std::string caption =
      FormatText(LoadUiString(33).c_str(), m_strDisplayName.c_str(), LoadUiString(6010).c_str());
  bool ok = false;
  OnGuiThread([&] {
    GetConfirmDlg dlg(caption, x, show_option != 0);
    // Answer 6 is the one that counts as consent. After any other, the method returns false and
    // the caller's option keeps its old value.
    if (RunModal(110, dlg) == 6) {
      ok = true;
      option = dlg.checked() ? 1 : 0;
    }
  });
  return ok;
}

bool CRVCommonDialog::Confirmation4GetPassword(int password_mode, const mfcstd::CString& first,
                                               const mfcstd::CString& second, EPasswordOperationType type) const {
  const std::string name = m_strDisplayName.c_str();
  std::string caption, t1049, t1040, t1042;
  std::string t1028, t1027;
  if (type == kPasswordUse) {
    // A non-zero password_mode selects a fixed caption; with zero the display name is put into a
    // format string.
    caption = password_mode ? LoadUiString(6011) : FormatText(LoadUiString(6018).c_str(), name.c_str());
    t1049 = LoadUiString(6022);
    t1040 = LoadUiString(6014);
    t1042 = LoadUiString(6029);
  } else if (type == kPasswordChange) {
    caption = password_mode ? LoadUiString(6013) : FormatText(LoadUiString(6023).c_str(), name.c_str());
    t1049 = LoadUiString(6025);
    // The wording depends on whether the display name equals string 6028 as a whole;
    // Confirm4ChangeDevice looks for the same string inside a longer text.
    t1040 = name == LoadUiString(6028) ? LoadUiString(6027) : LoadUiString(6024);
    t1042 = LoadUiString(6026);
  }
  if (type == kPasswordUse || type == kPasswordChange) {
    // The order is crossed: second belongs to control 1028 and first to 1027.
    t1028 = second.str();
    t1027 = first.str();
  }
  bool ok = false;
  OnGuiThread([&] {
    // The arrays run in parallel, texts[i] being the text of control ids[i], so a change of order
    // must be made in both.
    static const int ids[5] = {1049, 1040, 1028, 1027, 1042};
    const std::string texts[5] = {t1049, t1040, t1028, t1027, t1042};
    FiveTextDlg dlg(116, caption, ids, texts, false);
    // The flags are passed along because setParent without them would clear the window flag and
    // turn the dialog into a child widget inside the main window.
    dlg.setParent(MainWindow(), dlg.windowFlags());
    ok = RunModal(116, dlg) == 1;
  });
  return ok;
}

bool CRVCommonDialog::Confirm4ChangeDevice(bool flag, const mfcstd::CString& text) const {
  const std::string caption =
      flag ? LoadUiString(6011) : FormatText(LoadUiString(6018).c_str(), m_strDisplayName.c_str());
  // A substring is enough here: if the text contains string 6028 anywhere, the first line is
  // string 26, otherwise 25.
  const bool names_service = text.str().find(LoadUiString(6028)) != std::string::npos;
  bool ok = false;
  OnGuiThread([&] {
    // As in Confirmation4GetPassword, ids and texts must stay in step, and an answer other than 1
    // means no.
    static const int ids[5] = {1046, 1047, 1050, 1051, 1048};
    const std::string texts[5] = {LoadUiString(names_service ? 26 : 25), text.str(), LoadUiString(27),
                                  LoadUiString(28), LoadUiString(5018)};
    FiveTextDlg dlg(119, caption, ids, texts, true);
    dlg.setParent(MainWindow(), dlg.windowFlags());
    ok = RunModal(119, dlg) == 1;
  });
  return ok;
}
