// CRVCommonDialog: the message boxes, confirmations and result reports every
// module of the application line shows, with one caption rule (the calling
// service's display name, " - ", the title), one wording and one set of
// answers (EButtonID).
//
// Make one on the stack per conversation with the internal name of the
// calling service and a default title; the display name is looked up once,
// in the service plug-in list of the installation.  Every box and dialog is
// modal and ends before the call returns; calls from a worker thread run on
// the GUI thread.  Message boxes go through fd::ui::message_box (answered in
// tests by fd/ui_test_seam.h); the dialogs of their own through
// rvcommonui/CRVDialogTestSeam.h.
#pragma once

#include <rvcommonui_export.h>

#include <mfcstd/CString.h>
#include <qvstd/CQVString.h>
#include <rvcommon/CRVListCSVImporter.h>
#include <rvcommon/NRVResult.h>
#include <rvcommon/cell.h>

class CRVCommonServiceTarget;
class CRVServiceTargetList;
class csv_common;

class RVCOMMONUI_EXPORT CRVCommonDialog {
 public:
  enum EIconType : int {
    kIconError = 0,
    kIconInformation = 1,
    kIconWarning = 2,
    kIconQuestion = 3,
    kIconNone = -1,
  };
  enum EButtonType : int {
    kButtonsOK = 1,
    kButtonsOKCancel = 2,
    kButtonsYesNo = 3,
    kButtonsYesNoCancel = 4,
    kButtonsRetryCancel = 5,
    kButtonsAbortRetryIgnore = 6,
  };
  enum EDefaultButton : int { kDefaultButton1 = 1, kDefaultButton2 = 2, kDefaultButton3 = 3 };
  // The answer of every box and dialog.
  enum EButtonID : int {
    kBtnOK = 1,  // OK or Yes
    kBtnYesToAll = 2,
    kBtnNo = 3,
    kBtnCancel = 5,  // Cancel, closed, or the box could not be shown
    kBtnOverwrite = 6,
    kBtnAbort = 7,
    kBtnRetry = 8,
    kBtnIgnore = 9,
    kBtnSaveTo = 12,
  };
  // Confirm type of Confirmation4Set; 1 adds text 6030 after the restart note.
  enum ESetConfirmType : int { kSetConfirmNormal = 0, kSetConfirmReboot = 1 };
  // Operation of the password confirmation: 0 the stored password is used,
  // 1 the password is changed.
  enum EPasswordOperationType : int { kPasswordUse = 0, kPasswordChange = 1 };
  // Input kind of the duplicate-value dialog.
  enum EMaskEditType : int {
    kMaskDigits = 0,
    kMaskAlphanumeric = 1,
    kMaskNoKana = 2,
    kMaskAny = 3,
    kMaskIPAddress = 4,
  };

  CRVCommonDialog(const qvstd::CQVString& service_name, const qvstd::CQVString& default_title);
  virtual ~CRVCommonDialog();
  CRVCommonDialog(const CRVCommonDialog&) = default;
  CRVCommonDialog& operator=(const CRVCommonDialog&) = default;

  const qvstd::CQVString& GetDisplayName() const { return m_strDisplayName; }

  // CAPTION = display name, " - ", TITLE (the default title when empty).
  void GetTitleString(qvstd::CQVString& caption, const qvstd::CQVString& title) const;
  // The text of message NUMBER (string NUMBER + 5000).
  static qvstd::CQVString LoadStringA(long number);

  EButtonID ShowMsg(const qvstd::CQVString& message, EIconType icon, EButtonType buttons,
                    EDefaultButton default_button, const qvstd::CQVString& title) const;
  void ShowError(const qvstd::CQVString& message, const qvstd::CQVString& title) const;
  void ShowInfo(const qvstd::CQVString& message, const qvstd::CQVString& title) const;
  // Warning, Yes/No with No preselected; true for Yes.
  bool ShowAlert(const qvstd::CQVString& message, const qvstd::CQVString& title) const;
  // Question, Yes/No with Yes preselected; true for Yes.
  bool Confirm(const qvstd::CQVString& message, const qvstd::CQVString& title) const;
  // The same with message NUMBER formatted with the further arguments
  // (printf conventions; any length).
  void ShowError(const qvstd::CQVString& title, long number, ...) const;
  void ShowInfo(const qvstd::CQVString& title, long number, ...) const;
  bool ShowAlert(const qvstd::CQVString& title, long number, ...) const;
  bool Confirm(const qvstd::CQVString& title, long number, ...) const;

  // "Save to <kind>" confirmation of saving WHAT (string 23 when empty) to
  // the target; SHOWN_NOT is not shown.  True for Yes.
  bool Confirmation4Set(CRVCommonServiceTarget* target, const qvstd::CQVString& shown_not, bool restart_note,
                        const qvstd::CQVString& what, ESetConfirmType type) const;
  bool Confirmation4Set(CRVServiceTargetList* targets, const qvstd::CQVString& shown_not, bool restart_note,
                        const qvstd::CQVString& what, ESetConfirmType type) const;
  // Passwords that cannot be updated; true for OK.
  bool Confirmation4Get2(const qvstd::CQVString& passwords) const;

  // The address and device-type name of the managed target behind TARGET.
  // False (outputs unchanged) without target ID or target manager; false
  // with empty outputs when the target is not found.
  static bool GetTargetInfo(CRVCommonServiceTarget* target, qvstd::CQVString& address,
                            qvstd::CQVString& type_name);
  // The result text of CODE (4, 6, 16, 17, 18); -1 (TEXT unchanged) otherwise.
  static NRVResult::ECode GetCodeString(int code, qvstd::CQVString& text);

  // Result reports.  ResultReport also ends a waiting progress display
  // ("QVBLRVCMNUIPBEXIT") and disables the main window while it is shown.
  void ResultReport(const qvstd::CQVString& message, const qvstd::CQVString& title,
                    const qvstd::CQVString& first_detail, const qvstd::CQVString& second_detail) const;
  static void ResultReport4GetAll(const qvstd::CQVString& window_title, const qvstd::CQVString& header,
                                  const qvstd::CQVString& second, const qvstd::CQVString& details);
  void ResultReport4Set(const qvstd::CQVString& header, const qvstd::CQVString& second,
                        const qvstd::CQVString& details) const;
  void ResultReport4Reboot(const qvstd::CQVString& devices) const;

  // Confirmations with dialogs of their own.
  EButtonID Warn4MisMatch(CRVCommonServiceTarget* target, const qvstd::CQVString& details) const;
  EButtonID Confirmation4DelAttr(CRVCommonServiceTarget* target, const qvstd::CQVString& message,
                                 const qvstd::CQVString& label, const qvstd::CQVString& value, long count,
                                 long lines) const;
  EButtonID Confirmation4DelAttr(CRVServiceTargetList* targets, const qvstd::CQVString& message,
                                 const qvstd::CQVString& label, const qvstd::CQVString& value, long count,
                                 long lines) const;
  void Confirm4EditSet(CRVCommonServiceTarget* target, bool& do_not_show_again,
                       const qvstd::CQVString& subject) const;
  bool Confirmation4Get(int& option, const qvstd::CQVString& subject, int show_option) const;
  bool Confirmation4GetPassword(int password_mode, const mfcstd::CString& first, const mfcstd::CString& second,
                                EPasswordOperationType type) const;
  bool Confirm4ChangeDevice(bool flag, const mfcstd::CString& text) const;

  // Input and import dialogs.
  EButtonID Warn4DupValue(const qvstd::CQVString& name, const qvstd::CQVString& duplicate,
                          qvstd::CQVString& value, long minimum, long maximum, EMaskEditType kind,
                          int initial_choice) const;
  static CRVListCSVImporter::EImportOption ShowCSVImportOption(const mfcstd::CString& entry,
                                                                const mfcstd::CString& title);
  static void report_errlist(mfcstd::CString& title, mfcstd::CString& text1034, mfcstd::CString& text1127,
                             mfcstd::CString& text1035, mfcstd::CString& details);
  static csv_error_code report_import_list(csv_common* reader, mfcstd::CString& name);
  static csv_error_code report_import_list(cell* grid, mfcstd::CString& name);

 private:
  qvstd::CQVString GetServiceDispName(const qvstd::CQVString& service_name) const;
  static qvstd::CQVString FormatMutiLine(const qvstd::CQVString& text);

  qvstd::CQVString m_strDisplayName;
  qvstd::CQVString m_strDefaultTitle;
};
