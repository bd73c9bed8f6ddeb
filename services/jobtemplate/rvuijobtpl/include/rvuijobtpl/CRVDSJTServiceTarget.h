// CRVDSJTServiceTarget: the job-template service's view of one managed
// device.
//
// Its property map:
//   Root
//     JobTemplateList          list of "JobTemplate" entries ("#n" suffixes)
//       JobTemplate#n          JTIdentifier, JTName, JTDescription, OwnerType,
//                              JTOwner, JTCreationDateTime, JTModifiedDateTime,
//                              eMailboxIn, JTInstructionFile (Base64 document),
//                              JTRelationID (optional)
//     Limitation               UserIDList, MailBoxIDList, MailBoxIDMin/Max,
//                              SupportOIDList, DeviceModel, ScannerOption,
//                              TallyonMode, AdminName
// The target reads the job templates of its device, answers the tree's
// context menu on the list node and on entries, runs the commands chosen
// there, translates the function module's statuses into result codes and
// setting results, keeps its data usable across a data upgrade and a change
// of device type, and gives the rest of the plug-in its shared helpers.  It
// talks to the device only through its function target
// (CRVDSJTFunctionTarget).
#pragma once

#include <rvfnjobtpl/JobTemplateAttr.h>

#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/IRVFunctionTarget.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <functional>
#include <vector>

class CRVDSJTService;
class CRVDSJTTargetProvider;
class CRVMenuItemList;
class CRVPropertyMap;
class CRVPropertyMapListOrStruct;
class CRVTimerProgressDlg;
class IRVPrivateBoxTarget;

class CRVDSJTServiceTarget : public CRVCommonServiceTarget {
 public:
  // Node names of the map.
  static const char kRoot[];             // "Root"
  static const char kLimitationPath[];   // "Root/Limitation/SupportOIDList"
  static const char kDataVersion[];      // "2.2.0"
  static const char kDataFolder[];       // the plug-in's relative data folder
  // The private-box link service the target keeps informed.
  static const char kPrivateBoxService[];  // "DeviceSettingPrivateBox"

  // Delete kinds (scope): 1 also on the device, 2 in the application only.
  enum EDeleteKind : int { kDeleteNone = 0, kDeleteOnDevice = 1, kDeleteLocal = 2 };
  // Save modes of the Save dialog: 0 cancelled, 1 to the device, 2 kept in
  // the application.
  enum ESaveMode : int { kSaveCancelled = 0, kSaveToDevice = 1, kSaveLocal = 2 };
  // The cancel mark after the user answered Abort during a command.
  static constexpr int kCancelMarkAbort = 4;

  CRVDSJTServiceTarget();

  // IRVServiceTarget / CRVCommonServiceTarget.
  void destroy() override;
  HICON GetIcon(EIconType type) override;
  NRVResult::ECode GetContextMenu(CRVQVStringList& paths, CRVMenuItemList& menu) override;
  // PARAMETER is a CRVQVStringList* of the selected tree paths.
  NRVResult::ECode OnCommand(unsigned int command_id, long parameter) override;
  IRVServiceTargetProvider* GetServiceTargetProvider() override;
  ~CRVDSJTServiceTarget() override;
  NRVResult::ECode DeviceTypeChanged(qvstd::CQVString& old_oid, qvstd::CQVString& new_oid) override;
  NRVResult::ECode GetLimitationPath(qvstd::CQVString& out) override;
  NRVResult::ECode AdjustPropertyMap(CRVDeviceTypeDefault* defaults, CRVPropertyMap* map,
                                     CRVAdjustContext* context) override;
  NRVResult::ECode IsUpgradable(CRVPropertyMap* node) override;

 protected:
  NRVResult::ECode CreateFunctionTarget(IRVFunctionTarget*& out) override;

 public:
  // --- Reading, checks and shared helpers. ---
  NRVResult::ECode GetAllJobTemplate();
  NRVResult::ECode GetOwnerLimitation(CRVPropertyMap*& out);
  // The two halves of GetOwnerLimitation: the device's answer read into the
  // limitation node (no setting result written, so that a worker may run
  // it), and its translation with the root's setting result.
  IRVFunctionTarget::EFunctionStatus ReadOwnerLimitation(CRVPropertyMap*& out);
  NRVResult::ECode OwnerLimitationResult(IRVFunctionTarget::EFunctionStatus status);
  NRVResult::ECode CheckDeviceType();
  NRVResult::ECode CheckScannerOption();
  NRVResult::ECode CheckScannerOptionAndReport(long title_id);
  // The checks before templates are written to the device, in order: its
  // type, the owner limitation (handed back for the caller's value check) and
  // the scanner option; `report` records each failure's result code.  A
  // scanner check failing otherwise than "no scanner" stops only when
  // `stop_on_scanner_error` (saving all pending changes; saving one does not).
  NRVResult::ECode CheckBeforeDeviceWrite(CRVPropertyMap*& limitation, const std::function<void(int)>& report,
                                          bool stop_on_scanner_error);
  NRVResult::ECode TranslateStatus(IRVFunctionTarget::EFunctionStatus status, CRVPropertyMap* node);
  void CheckDeviceBusy(CRVPropertyMap* node);
  NRVResult::ECode GetLimitation(CRVPropertyMap*& out);
  NRVResult::ECode GetDeviceTypeAndAddress(qvstd::CQVString& device_type, qvstd::CQVString& address);
  NRVResult::ECode GetTypeNameAndAddress(qvstd::CQVString& type_name, qvstd::CQVString& address);
  bool GetDeviceTypeOID(qvstd::CQVString& device_type);
  NRVResult::ECode GetTargetInfo(qvstd::CQVString& device_type, qvstd::CQVString& address,
                                 qvstd::CQVString& type_name, qvstd::CQVString& account, qvstd::CQVString& password);
  NRVResult::ECode CreateDefaultJobTemplate(CRVPropertyMap*& out);
  NRVResult::ECode AddJobTemplateEntry(CRVPropertyMap*& out, JobTemplateAttr& attr);
  void GetJTAttrFromEntry(CRVPropertyMap* entry, JobTemplateAttr& attr);
  NRVResult::ECode SetJTAttrToEntry(CRVPropertyMap* entry, const JobTemplateAttr& attr);
  // The record of a new job template: the target's address and device type,
  // owner type "UserId", mailbox-in; a fresh temporary job-template file name
  // (the name only: no file stays behind), also kept in the target.
  NRVResult::ECode CreateNewJTAttr(JobTemplateAttr& attr);
  static bool CommitOriginValue(CRVPropertyMap* node);
  // Commits every child of ENTRY and ENTRY itself to state origin.
  static void CommitEntry(CRVPropertyMap* entry);
  bool IsLanguageEditable(const qvstd::CQVString& language);
  IRVPrivateBoxTarget* GetPrivateBoxTarget();
  bool IsDeviceTypeCompatible(const qvstd::CQVString& new_type);
  bool IsCompatibleType(const qvstd::CQVString& stored_type, const qvstd::CQVString& new_type);
  bool IsSupportedOID(const qvstd::CQVString& type_oid);
  bool IsPasteAllowed();
  NRVResult::ECode IsJobTemplateSupported(CRVPropertyMap* entry);
  // Whether one of a job template's machine OIDS (or the device type each is
  // compatible with) is among the target's supported OIDs.
  bool IsAnyMachineOIDSupported(const std::vector<qvstd::CQVString>& oids);
  void SetOwnerOfSelection(CRVQVStringList& paths, const qvstd::CQVString& owner_type, const qvstd::CQVString& owner);
  void SetOwnerOfAll(CRVPropertyMap* list, const qvstd::CQVString& owner_type, const qvstd::CQVString& owner);
  NRVResult::ECode UndoChanges();
  void ShowMessage(long title_id, long message_id, int kind);
  void ReportResult(int heading, CRVPropertyMap* node, long title_id, long message_id, int kind);
  // Tells the event observer to redraw NODE (the whole map when null).
  void NotifyRefresh(CRVPropertyMap* node);
  // A fresh temporary job-template file in the user's private temporary
  // folder (created empty, mode 0600); "" when no name is free.
  void GenerateTempFileName(qvstd::CQVString& path);
  // The "JobTemplateList" node, or null.
  CRVPropertyMapListOrStruct* GetJobTemplateList();
  CRVDSJTService* GetJTService();

  // --- Editing and saving. ---
  NRVResult::ECode SetJobTemplate(CRVPropertyMap*& entry);
  NRVResult::ECode AddNewJobTemplate();
  NRVResult::ECode SetOneJobTemplate(CRVPropertyMap*& entry, int save_mode, CRVTimerProgressDlg* progress, bool last);
  NRVResult::ECode SaveJobTemplatesToDevice(CRVTimerProgressDlg* progress);
  // -1 abort, 0 skip the entry, 1 write it.
  int AskOverwrite(CRVPropertyMap* entry, const qvstd::CQVString& message, CRVTimerProgressDlg* progress, bool last);
  // 1 yes, 2 yes to all, 3 no, 5 abort.
  int ShowMismatchWarning(CRVPropertyMap* entry);
  // Runs the Save dialog over ATTR; the chosen save mode.
  virtual int RunSaveDialog(JobTemplateAttr& attr);
  // The editor run on DOCUMENT ("" starts a new one): 0 with EDITED, -19
  // cancelled, or a failure (CRVDSTLEDITRunner::StartEditorProcess).
  virtual NRVResult::ECode RunEditor(JobTemplateAttr& attr, qvstd::CQVString& document, qvstd::CQVString& edited);
  // The device-type OID the device at ADDRESS reports: 0, or non-zero when it
  // does not answer (the function target's GetTypeOIDFromDevice).
  virtual long ReadDeviceTypeOID(const qvstd::CQVString& address, qvstd::CQVString& oid);

  // --- Owners, deleting, import and export, copy and paste (their own
  // source files). ---
  NRVResult::ECode SetJobTemplateOwner(CRVQVStringList& paths);
  NRVResult::ECode SetAllJobTemplateOwner();
  NRVResult::ECode SetAllJobTemplateOwner(CRVTimerProgressDlg*& progress);
  NRVResult::ECode SetOneJobTemplateOwner(CRVPropertyMap*& entry, int option, const qvstd::CQVString& owner_type,
                                          const qvstd::CQVString& owner, CRVTimerProgressDlg* progress, bool last);
  void ShowChangeOwnerHint();
  NRVResult::ECode DeleteJobtemplate(CRVQVStringList& paths);
  void ConfirmDeleteAll(int& kind, int flag, CRVDSJTServiceTarget* target);
  void ConfirmDeleteSelected(int& kind, CRVQVStringList& paths, CRVDSJTServiceTarget* target);
  NRVResult::ECode DeleteEachJobTemplate(int kind);
  NRVResult::ECode DeleteAllJobTemplate(int kind);
  NRVResult::ECode DeleteOneJobTemplate(CRVPropertyMap* entry, int kind);
  NRVResult::ECode ImportJobTemplate();
  int IsSIMEExportJT(CRVPropertyMap* entry);
  NRVResult::ECode ExportJobTemplate(CRVPropertyMap* entry);
  NRVResult::ECode AdjustFileMachineOID(const qvstd::CQVString& path);
  // Command rows of the list node and of entries: 30203 copy, 30204 paste,
  // 30205/60000 delete, 30206 settings, 30207 import, 30208 export.  NODE is
  // the node the first path names, ENTRY whether it is an entry.
  NRVResult::ECode OnCopyCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);
  NRVResult::ECode OnPasteCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);
  NRVResult::ECode OnDeleteCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);
  NRVResult::ECode OnSettingsCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);
  NRVResult::ECode OnImportCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);
  NRVResult::ECode OnExportCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);

  // --- State shared by the commands. ---
  // The import files recorded by the last import.
  CRVQVStringList& GetImportFiles() { return m_ImportFiles; }
  const qvstd::CQVString& GetTempFilePath() const { return m_strTempFile; }
  // -1 after construction, 0 while one template is edited, 1 while all
  // templates of the device are saved together.
  int GetFullSaveFlag() const { return m_nFullSave; }
  void SetFullSaveFlag(int flag) { m_nFullSave = flag; }
  // 4 after the user answered Abort during the current command; every
  // command starts with 0.
  int GetCancelMark() const { return m_nCancelMark; }
  void SetCancelMark(int mark) { m_nCancelMark = mark; }

 protected:
  // A command's steps for one node once the first path is resolved; row
  // 30201 and the edit rows live here, the others in their own files.
  NRVResult::ECode OnNewCommand(CRVQVStringList& paths, CRVPropertyMap* node, bool entry);
  NRVResult::ECode OnEditCommand(CRVQVStringList& paths, CRVPropertyMap*& node, bool entry);

  CRVDSJTTargetProvider* m_pProvider = nullptr;
  CRVQVStringList m_ImportFiles;
  qvstd::CQVString m_strTempFile;
  int m_nFullSave = -1;
  int m_nCancelMark = 0;
};
