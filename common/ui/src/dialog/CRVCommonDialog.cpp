/*
 * Builds captions and messages, shows them in a message box and turns the answer into a button ID
 * or a yes/no result. Every box goes through ShowMsg, which makes the caption, finds an owner
 * window and maps the answer. The service's display name is looked up once, at construction, and
 * reused in each caption. The numbered overloads load and fill a string, then hand over to their
 * plain-text counterparts; the Confirmation4Set pair first collects the kind, address and type
 * name of a target.
 */
#include "rvcommonui/CRVCommonDialog.h"

#include "DialogSupport.h"
#include "DialogText.h"
#include "common/UiResources.h"

#include <OemKit.h>
#include <fd/hive.h>
#include <fd/registry.h>
#include <fd/ui.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/CRVXMLReader.h>

#include <QApplication>

#include <cstdarg>

using namespace rvcommonui;
using namespace rvcommonui::detail;

namespace {

// Below the installation folder, where the shell keeps its service plug-in list.
constexpr char kPluginListFolder[] = "share/fleetdesk";
constexpr char kPluginListFile[] = "BLRVServicePluginList.xml";

// Message numbers are offset by 5000 in the string table, so number 3 loads string 5003. The
// loaded string is itself the format, so its conversions must match the arguments the caller
// passes in type and order.
std::string message_v(long number, va_list args) {
  const std::string format = LoadUiString(static_cast<unsigned>(number + 5000));
  return FormatTextV(format.c_str(), args);
}

}  // namespace

// The lookup reads the registry and an XML file, so constructing a dialog object costs file
// access. It uses no members, which lets it run inside the initializer list.
CRVCommonDialog::CRVCommonDialog(const qvstd::CQVString& service_name, const qvstd::CQVString& default_title)
    : m_strDisplayName(GetServiceDispName(service_name)), m_strDefaultTitle(default_title) {}

CRVCommonDialog::~CRVCommonDialog() = default;

void CRVCommonDialog::GetTitleString(qvstd::CQVString& caption, const qvstd::CQVString& title) const {
  caption = Caption(m_strDisplayName.c_str(), title.c_str(), m_strDefaultTitle.c_str()).c_str();
}

// Applies the same 5000 offset as message_v but fills nothing in, so any printf conversions in the
// string stay in the result.
qvstd::CQVString CRVCommonDialog::LoadStringA(long number) {
  return LoadUiString(static_cast<unsigned>(number + 5000)).c_str();
}

CRVCommonDialog::EButtonID CRVCommonDialog::ShowMsg(const qvstd::CQVString& message, EIconType icon,
                                                     EButtonType buttons, EDefaultButton default_button,
                                                     const qvstd::CQVString& title) const {
  qvstd::CQVString caption;
  GetTitleString(caption, title);
  QWidget* owner = nullptr;
  // The active window may only be asked for on the GUI thread, while ShowMsg can be called from
  // another one. With no application object, or one without a GUI, the cast gives null and the box
  // has no owner.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    fd::ui::run_on_gui_thread([&] { owner = QApplication::activeWindow(); });
  const int answer =
      fd::ui::message_box(owner, message.c_str(), caption.c_str(), BoxType(icon, buttons, default_button));
  // AnswerOf gives OK and Yes the same number, which is why the Yes/No methods below compare with
  // kBtnOK.
  return static_cast<EButtonID>(AnswerOf(answer));
}

void CRVCommonDialog::ShowError(const qvstd::CQVString& message, const qvstd::CQVString& title) const {
  ShowMsg(message, kIconError, kButtonsOK, kDefaultButton1, title);
}

void CRVCommonDialog::ShowInfo(const qvstd::CQVString& message, const qvstd::CQVString& title) const {
  ShowMsg(message, kIconInformation, kButtonsOK, kDefaultButton1, title);
}

// The second button, No, is the default here, so pressing Enter at once does not accept the
// warning. Confirm differs in making Yes the default.
bool CRVCommonDialog::ShowAlert(const qvstd::CQVString& message, const qvstd::CQVString& title) const {
  return ShowMsg(message, kIconWarning, kButtonsYesNo, kDefaultButton2, title) == kBtnOK;
}

bool CRVCommonDialog::Confirm(const qvstd::CQVString& message, const qvstd::CQVString& title) const {
  return ShowMsg(message, kIconQuestion, kButtonsYesNo, kDefaultButton1, title) == kBtnOK;
}

// The title comes first in the numbered overloads but last in the text ones, so the two are
// swapped in the final call. That call picks the text overload because its second argument is a
// string and not a number.
void CRVCommonDialog::ShowError(const qvstd::CQVString& title, long number, ...) const {
  va_list args;
  va_start(args, number);
  const std::string text = message_v(number, args);
  va_end(args);
  ShowError(text.c_str(), title);
}

void CRVCommonDialog::ShowInfo(const qvstd::CQVString& title, long number, ...) const {
  va_list args;
  va_start(args, number);
  const std::string text = message_v(number, args);
  va_end(args);
  ShowInfo(text.c_str(), title);
}

bool CRVCommonDialog::ShowAlert(const qvstd::CQVString& title, long number, ...) const {
  va_list args;
  va_start(args, number);
  const std::string text = message_v(number, args);
  va_end(args);
  return ShowAlert(text.c_str(), title);
}

bool CRVCommonDialog::Confirm(const qvstd::CQVString& title, long number, ...) const {
  va_list args;
  va_start(args, number);
  const std::string text = message_v(number, args);
  va_end(args);
  return Confirm(text.c_str(), title);
}

// Asks before settings are saved to one target. The unnamed string parameter has no effect. When
// GetTargetInfo fails, the address and type name stay empty and the question is still asked.
bool CRVCommonDialog::Confirmation4Set(CRVCommonServiceTarget* target, const qvstd::CQVString&, bool restart_note,
                                       const qvstd::CQVString& what, ESetConfirmType type) const {
  const std::string subject = what.empty() ? LoadUiString(23) : what.c_str();
  const std::string kind = KindWord(target);
  qvstd::CQVString address, type_name;
  GetTargetInfo(target, address, type_name);
  // The count of -1 selects the wording for a single target, which has no number in it.
  const std::string message =
      SetConfirmMessage(subject, kind, type_name.c_str(), address.c_str(), -1, restart_note, type);
  const std::string title = FormatText(LoadUiString(8).c_str(), kind.c_str());
  return ShowMsg(message.c_str(), kIconNone, kButtonsYesNo, kDefaultButton1, title.c_str()) == kBtnOK;
}

// Asks once for a whole list, describing it by its first target. A list of three passes that
// target's kind, type name and address together with the count 3.
bool CRVCommonDialog::Confirmation4Set(CRVServiceTargetList* targets, const qvstd::CQVString& shown_not,
                                       bool restart_note, const qvstd::CQVString& what,
                                       ESetConfirmType type) const {
  const unsigned count = targets ? targets->GetItemCount() : 0;
  auto* first = targets ? dynamic_cast<CRVCommonServiceTarget*>(targets->GetItem(0)) : nullptr;
  // A list of one gets the single-target wording. If its item is not a CRVCommonServiceTarget, the
  // list wording is used with count 1 and empty target details.
  if (count == 1 && first) return Confirmation4Set(first, shown_not, restart_note, what, type);
  const std::string subject = what.empty() ? LoadUiString(23) : what.c_str();
  std::string kind;
  qvstd::CQVString address, type_name;
  if (first) {
    kind = KindWord(first);
    GetTargetInfo(first, address, type_name);
  }
  const std::string message = SetConfirmMessage(subject, kind, type_name.c_str(), address.c_str(),
                                                static_cast<int>(count), restart_note, type);
  const std::string title = FormatText(LoadUiString(8).c_str(), kind.c_str());
  return ShowMsg(message.c_str(), kIconNone, kButtonsYesNo, kDefaultButton1, title.c_str()) == kBtnOK;
}

// Offers OK and Cancel instead of Yes and No; every answer other than OK gives false. String 22 is
// the format and takes the passed text as its one argument.
bool CRVCommonDialog::Confirmation4Get2(const qvstd::CQVString& passwords) const {
  const std::string message = FormatText(LoadUiString(22).c_str(), passwords.c_str());
  return ShowMsg(message.c_str(), kIconNone, kButtonsOKCancel, kDefaultButton1, LoadUiString(6011).c_str()) ==
         kBtnOK;
}

// Finds the display name in the plug-in list below the installation folder. Any failure before the
// entries are walked is logged and gives back service_name, so captions still show something. A
// list that was read but has no match gives an empty name instead.
qvstd::CQVString CRVCommonDialog::GetServiceDispName(const qvstd::CQVString& service_name) const {
  fd::registry::Key key;
  if (!key.open(HKEY_LOCAL_MACHINE, NOemKit::c_lpszProductRegKey)) {
    UiLogger()->LogWrite(1, "CRVCommonDialog::GetServiceDispName : Fail to get [InstallDir] from system registry,step 1.");
    return service_name;
  }
  std::string folder;
  if (!key.get_string("InstallDir", folder)) {
    UiLogger()->LogWrite(1, "CRVCommonDialog::GetServiceDispName : Fail to get [InstallDir] from system registry,step 2.");
    return service_name;
  }
  // The size test runs first because back() must not be called on an empty string. "/opt/x"
  // becomes "/opt/x/", while a folder already ending in a slash is kept as it is.
  if (folder.size() > 1 && folder.back() != '/') folder += '/';
  const std::string file = folder + kPluginListFolder + "/" + kPluginListFile;

  CRVXMLReader reader;
  // Loading can fail by its return value or by a std::exception. Both end in the same fallback, so
  // neither escapes into the constructor that calls this method.
  try {
    if (!reader.LoadFile(file.c_str())) {
      UiLogger()->LogWrite(1, "CRVCommonDialog::GetServiceDispName : Fail to load BLRVServicePluginList.xml.");
      return service_name;
    }
  } catch (const std::exception&) {
    UiLogger()->LogWrite(1, "CRVCommonDialog::GetServiceDispName : Exception on loading BLRVServicePluginList.xml.");
    return service_name;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root) || !root) {
    UiLogger()->LogWrite(1, "CRVCommonDialog::GetServiceDispName : Unable to locate the root node.");
    return service_name;
  }
  IXMLDOMNodeList children;
  long length = 0;
  if (!reader.GetChildrenList(&root, &children) || !reader.GetListLength(&children, &length)) {
    UiLogger()->LogWrite(1, "CRVCommonDialog::GetServiceDispName : Unable to get ServicePluginList.");
    return service_name;
  }
  for (long i = 0; i < length; ++i) {
    IXMLDOMNode entry;
    // An entry that cannot be read, or that has no ServicePluginID, is passed over and does not
    // end the search.
    if (!reader.GetNodeAt(&children, static_cast<int>(i), &entry)) continue;
    qvstd::CQVString id;
    if (!reader.GetChildNodeValue(&entry, "ServicePluginID", id)) continue;
    // A match is a substring match: service name "Disk" accepts the ID "MyDiskPlugin". An empty
    // service name therefore matches the first entry with an ID, and the order of the list decides
    // between several matches.
    if (std::string(id.c_str()).find(service_name.c_str()) == std::string::npos) continue;
    qvstd::CQVString display;
    reader.GetChildNodeValue(&entry, "ServiceDisplayName", display);
    return display;
  }
  return "";
}

// A null target, an empty ID or an absent manager returns false with both outputs untouched. After
// those checks the outputs are cleared, so a failed lookup leaves them empty and not with values
// from an earlier call.
bool CRVCommonDialog::GetTargetInfo(CRVCommonServiceTarget* target, qvstd::CQVString& address,
                                    qvstd::CQVString& type_name) {
  if (!target) return false;
  const qvstd::CQVString id = target->GetTargetID();
  CRVCommonTargetMgr* manager = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (id.empty() || !manager) return false;
  address = "";
  type_name = "";
  CRVCommonTarget found;
  if (manager->GetTargetByID(id, found) != NRVResult::kSuccess) return false;
  address = found.GetAddress();
  // The type name is optional: if the device type cannot be resolved, it stays empty and the
  // method still returns true with the address.
  if (CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr)) {
    CRVDeviceType type;
    if (types->GetDeviceTypeByID(found.GetDeviceType(), type) == NRVResult::kSuccess)
      type_name = type.GetDeviceTypeName();
  }
  return true;
}

qvstd::CQVString CRVCommonDialog::FormatMutiLine(const qvstd::CQVString& text) {
  return FormatMultiLine(text.c_str()).c_str();
}

// The string goes into a local first, so text keeps its old value when the code has none. Code 5,
// for example, returns kFailed.
NRVResult::ECode CRVCommonDialog::GetCodeString(int code, qvstd::CQVString& text) {
  std::string found;
  if (!CodeString(code, found)) return NRVResult::kFailed;
  text = found.c_str();
  return NRVResult::kSuccess;
}
