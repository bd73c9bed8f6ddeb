// CRVDSJTService: the job-template service ("DeviceSettingJobTemplate").
//
// One service target (CRVDSJTServiceTarget) per managed device that keeps
// job templates.  The service answers the shell's questions about its node
// of the tree: icons, the context menu for a selection of devices and the
// commands chosen there (new, delete, owner settings, import, get from
// device, save to device, undo all), and the reading of all job templates of
// a device when the shell asks for a device's properties.  Each command
// shows its progress, result and message boxes and tells the tree which
// devices to redraw.
//
// The service keeps two things of its own: the job-template clipboard used
// by copy and paste of its targets, and the user's last answer to the
// overwrite question while job templates are written to devices (1 ask each
// time, 2 yes to all, 3 no, 5 abort).
//
// The plug-in exports CreateRVService and CreateRVServiceTarget unmangled.
#pragma once

#include <rvcommon/CRVCommonService.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class CRVDSJTCopyStore;
class CRVDSJTServiceTarget;
class CRVMenuItemList;
class CRVServiceTargetList;

class CRVDSJTService : public CRVCommonService {
 public:
  // The service's name, which is also the name of its data folder.
  static const char kServiceName[];  // "DeviceSettingJobTemplate"

  // The overwrite decision's values.
  enum EOverwriteDecision : int { kAskEachTime = 1, kYesToAll = 2, kNo = 3, kAbort = 5 };
  // How ShowMessage and ReportResult show their text.
  enum EMessageKind : int { kFailure = 1, kSuccess = 2 };
  // The headings of ReportResult: 1 save and settings, 2 deletion,
  // 3 retrieval.
  enum EReportHeading : int { kHeadingStatus = 1, kHeadingDeletion = 2, kHeadingRetrieval = 3 };

  CRVDSJTService();

  // IRVService / CRVCommonService.
  void destroy() override;
  NRVResult::ECode Finalize(EFinalizeMode mode) override;
  qvstd::CQVString GetServiceName() const override;
  EServiceTargetType GetServiceTargetType() override;
  // Type 0: picture 30016, type 16: picture 30017 of the plug-in's resource
  // module (a QPixmap the service keeps); any other type: none.
  HICON GetIcon(EIconType type) override;
  HBITMAP GetBitmap() override;
  NRVResult::ECode GetContextMenu(CRVMenuItemList& menu) override;
  NRVResult::ECode GetSTContextMenu(const CRVServiceTargetList& targets, CRVMenuItemList& menu) override;
  // PARAMETER is a CRVServiceTargetList* of the selected targets.
  NRVResult::ECode OnCommand(unsigned int command_id, long parameter) override;
  NRVResult::ECode IsDeviceTypeChangeAllowed(const CRVCommonTarget& target, const qvstd::CQVString& new_device_type,
                                             qvstd::CQVString& message) override;
  NRVResult::ECode TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target) override;
  bool IsSearchMethodSupported(ESearchMethodType method) override;
  // Reads all job templates of TARGET; shows nothing.
  NRVResult::ECode GetProperty(IRVServiceTarget* target) override;
  int IsPasswordWarningNeeded(qvstd::CQVString& text) override;
  ~CRVDSJTService() override;
  // The text of a setting result; codes without a text give "".  Always 0.
  NRVResult::ECode GetCodeString(int code, qvstd::CQVString& out) override;

  // Helpers of the service and its targets.
  // Kind 1: an error box, kind 2: an information box; other kinds show
  // nothing.
  void ShowMessage(long title_id, long message_id, int kind);
  // The result report of TARGETS: kind 1 lists their failures below TITLE_ID,
  // kind 2 shows MESSAGE_ID alone.
  void ReportResult(int heading, CRVServiceTargetList* targets, long title_id, long message_id, int kind);
  // Tells the event observer to redraw TARGET's whole map.
  void NotifyRefresh(IRVServiceTarget* target);
  int GetOverwriteDecision() const { return m_nOverwriteDecision; }
  void SetOverwriteDecision(int decision) { m_nOverwriteDecision = decision; }
  CRVDSJTCopyStore* GetCopyStore() { return m_pCopyStore; }
  // The setting texts of the plug-in's resource module ("" when missing).
  static qvstd::CQVString LoadText(unsigned id);

  // Commands on one selected device.
  NRVResult::ECode RetrieveJobTemplates(CRVServiceTargetList* targets);
  NRVResult::ECode SaveJobTemplates(CRVServiceTargetList* targets);
  // Asks before a save to device; true when the user agrees.
  bool ConfirmSave(CRVServiceTargetList* targets);

  // --- Deleting, owner settings, import, the clipboard and the
  // multi-device progress dialog (their own source files). ---
  // Deletes all job templates of the first target with SCOPE (1 also on
  // the device, 2 in the application only).
  NRVResult::ECode DeleteJobTemplates(CRVServiceTargetList* targets, int scope);
  // The delete question: SCOPE 0 cancelled, 1 also on the device, 2 in the
  // application only.
  void ConfirmDelete(int& scope, int selection, CRVServiceTargetList* targets);
  // Command rows 30205 (delete), 30206 (settings) and 30207 (import), after
  // the setting results of the selection were reset.
  NRVResult::ECode OnDeleteCommand(CRVServiceTargetList* targets);
  NRVResult::ECode OnSettingsCommand(CRVServiceTargetList* targets);
  NRVResult::ECode OnImportCommand(CRVServiceTargetList* targets);
  // The import failure message for -5 (the file's name when TARGET recorded
  // one import file, else the general import failure).
  void ShowUnsupportedImport(CRVDSJTServiceTarget* target);
  // Runs OPERATION (1 get all, 2 save all, 3 delete all, ...) with OPTION for
  // several TARGETS in the modal progress dialog; true when it ended with OK,
  // RESULT then holds its result code.
  bool RunProgressDialog(CRVServiceTargetList* targets, int operation, int option, NRVResult::ECode& result);
  // Makes and releases the clipboard.
  static CRVDSJTCopyStore* CreateCopyStore();
  static void DestroyCopyStore(CRVDSJTCopyStore* store);

 protected:
  NRVResult::ECode CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                       IRVServiceTarget*& out) override;

 private:
  // The report of a one- or several-device run: success, silence or failure.
  NRVResult::ECode ReportListResult(CRVServiceTargetList* targets, NRVResult::ECode code, int heading,
                                    long success_id, long failure_title_id, long failure_id);

  CRVDSJTCopyStore* m_pCopyStore = nullptr;
  int m_nOverwriteDecision = kAskEachTime;
};
