// Import and export of job-template files.
//
// Every temporary file of an import turn (the copy of the chosen file and the
// decoded second file) lives in the user's private temporary folder and is
// removed at the end of its turn, whatever happened.  An export never leaves
// a password in the chosen file: the document is decoded, pointed at the
// device type and blanked in private temporary files, and only the finished
// text is written to the chosen path.  An import onto the device asks the
// device (type check, owner limitation, the add of each file) on a worker
// through progress runs; the questions, the setting results, the report and
// the messages stay on the GUI thread.
#include "CRVDSJTImportDlg.h"
#include "JTExportName.h"
#include "JTImportTurn.h"
#include "JTOpsCommon.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVTasklineHeader.h>
#include <rvcommonui/CRVCommonDialog.h>

#include <BlLogging.h>
#include <TLUtil/TLDirectionsDocument.h>
#include <fd/paths.h>
#include <fd/ui.h>

#include <unistd.h>

#include <string>
#include <vector>

using NRVResult::ECode;
using qvstd::CQVString;
using namespace rvuijobtpl;

namespace {

constexpr ECode kLocalOnly = NRVResult::ECode(-69);
constexpr ECode kUnreadable = NRVResult::ECode(-9999);

// Removes the files it was given when it goes out of scope.
class TempFiles {
 public:
  TempFiles() = default;
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;
  ~TempFiles() {
    for (const std::string& path : m_paths)
      if (!path.empty()) ::unlink(path.c_str());
  }
  void Add(const CQVString& path) { m_paths.emplace_back(path.c_str()); }

 private:
  std::vector<std::string> m_paths;
};

CRVDSJTFunctionTarget* JTFunction(CRVDSJTServiceTarget* target) {
  return dynamic_cast<CRVDSJTFunctionTarget*>(target->GetFunctionTarget());
}

std::string PrivateFolder() {
  std::string folder = fd::paths::private_temp_dir();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The import turn's steps over the service target.
class TargetImportSteps : public JTImportSteps {
 public:
  explicit TargetImportSteps(CRVDSJTServiceTarget* target) : m_target(target) {}
  CQVString TempFile() override {
    CQVString path;
    m_target->GenerateTempFileName(path);
    return path;
  }
  ECode Supported(const JobTemplateAttr&, const std::vector<CQVString>& machine_oids, bool& supported) override {
    // An entry for the template is built from the device type's default:
    // without one the import cannot add anything, and ends here.
    CRVPropertyMap* probe = nullptr;
    if (m_target->CreateDefaultJobTemplate(probe) != NRVResult::kSuccess || !probe) return NRVResult::kFailed;
    delete probe;
    // The machine OIDs come from the header the turn read of this very
    // document: checked as they are, without decoding and reading the
    // whole document once more.
    supported = m_target->IsAnyMachineOIDSupported(machine_oids);
    return NRVResult::kSuccess;
  }
  ECode AdjustMachineOID(const CQVString& path) override { return m_target->AdjustFileMachineOID(path); }

 private:
  CRVDSJTServiceTarget* m_target;
};

// What the device says before an imported file is added to it: the check
// of its type and the read of its owner limitation (a worker runs it; it
// writes no setting result).
struct DeviceChecks {
  ECode type = NRVResult::kSuccess;
  IRVFunctionTarget::EFunctionStatus limitation = IRVFunctionTarget::kSuccess;
  CRVPropertyMap* limits = nullptr;
};

DeviceChecks ReadDeviceChecks(CRVDSJTServiceTarget* target) {
  DeviceChecks out;
  out.type = target->CheckDeviceType();
  if (out.type == NRVResult::kSuccess) out.limitation = target->ReadOwnerLimitation(out.limits);
  return out;
}

}  // namespace

ECode CRVDSJTServiceTarget::AdjustFileMachineOID(const CQVString& path) {
  CRVCommonTargetMgr* mgr = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!mgr) return NRVResult::kFailed;
  CRVCommonTarget managed;
  const ECode rc = mgr->GetTargetByID(GetTargetID(), managed);
  if (rc != NRVResult::kSuccess) return rc;
  return SetFileMachineOID(path, managed.GetDeviceType());
}

int CRVDSJTServiceTarget::IsSIMEExportJT(CRVPropertyMap* entry) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::IsSIMEExportJT() In");
  const std::string folder = PrivateFolder();
  if (folder.empty()) {
    Log().LogWrite(1, "Error: Can not find system temp directory!");
    return kUnreadable;
  }
  const std::string path = folder + "tl_export_temp.xml";
  JobTemplateAttr attr;
  GetJTAttrFromEntry(entry, attr);
  CQVString text;
  if (!CRVDSTLEAccess::DecodeBuff(attr.strInstructionFile, text)) {
    Log().LogWrite(1, "Error: Decoding Job Template into xml string is failed!");
    return kUnreadable;
  }
  if (text.empty()) return kUnreadable;
  // A file left by an earlier run in the private folder is ours: replace it.
  ::unlink(path.c_str());
  if (!fd::paths::create_exclusive(path, std::string(text.c_str(), text.length()), 0600)) {
    Log().LogWrite(1, "Error: Temp xml file before exporting is open failed!");
    return kUnreadable;
  }
  TempFiles cleanup;
  cleanup.Add(path.c_str());
  CRVTasklineHeader header;
  if (!header.ParseHeaderOfFile(path.c_str())) {
    Log().LogWrite(1, "Error: Temp xml file before exporting is open failed!");
    return kUnreadable;
  }
  if (header.IsSecure()) {
    Log().LogWrite(16, "CRVDSJTServiceTarget::IsSIMEExportJT() Out");
    return 0;
  }
  return -1;
}

ECode CRVDSJTServiceTarget::ExportJobTemplate(CRVPropertyMap* entry) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::ExportJobTemplate() In");
  const CQVString name = JTExportFileName(EntryString(entry, NRVJobTemplateKey::kIdentifier),
                                          EntryString(entry, NRVJobTemplateKey::kName));
  fd::ui::FileDialogRequest request{fd::ui::FileDialog::kSave, nullptr, LoadText(20402).c_str(), name.c_str(),
                                    "XML Files (*.xml)"};
  const std::string chosen = fd::ui::file_dialog(request);
  if (chosen.empty()) return NRVResult::kCancelled;
  JobTemplateAttr attr;
  GetJTAttrFromEntry(entry, attr);
  CQVString text;
  if (!CRVDSTLEAccess::DecodeBuff(attr.strInstructionFile, text) || text.empty()) return kUnreadable;
  // Every step on private files; the chosen file gets only the result. The
  // private files are gone before the success message waits for the user.
  const ECode rc = [&]() -> ECode {
    const std::string folder = PrivateFolder();
    if (folder.empty()) return kUnreadable;
    const std::string work = fd::paths::make_temp_file(folder, "JT_export", ".xml");
    const std::string blanked = fd::paths::make_temp_file(folder, "JT_export", ".xml");
    TempFiles cleanup;
    cleanup.Add(work.c_str());
    cleanup.Add(blanked.c_str());
    if (work.empty() || blanked.empty()) return kUnreadable;
    if (!fd::paths::write_file_atomic(work, std::string(text.c_str(), text.length()), 0600)) return kUnreadable;
    const ECode adjusted = AdjustFileMachineOID(work.c_str());
    if (adjusted != NRVResult::kSuccess) return adjusted;
    {
      TLU::TLDocumentLock lock;
      TLU::TLDirectionsDocument* document = nullptr;
      if (TLU::TLDirectionsDocument::CreateInstance(work.c_str(), &document) != TLU::TLR_OK || !document)
        return NRVResult::kFailed;
      const TLU::TLResult written = document->Write(blanked.c_str(), nullptr);
      document->Release();
      if (written != TLU::TLR_OK) return NRVResult::kFailed;
    }
    std::string result;
    if (!fd::paths::read_file(blanked, result)) return NRVResult::kFailed;
    if (!fd::paths::write_file_atomic(chosen, result, 0644)) return kUnreadable;
    return NRVResult::kSuccess;
  }();
  if (rc != NRVResult::kSuccess) return rc;
  ShowMessage(20394, 20342, CRVDSJTService::kSuccess);
  Log().LogWrite(16, "CRVDSJTServiceTarget::ExportJobTemplate() Out");
  return NRVResult::kSuccess;
}

ECode CRVDSJTServiceTarget::ImportJobTemplate() {
  Log().LogWrite(16, "CRVDSJTServiceTarget::ImportJobTemplate() In");
  if (fd::ui::message_box(nullptr, LoadText(20415).c_str(), LoadText(20405).c_str(),
                          fd::ui::MB_YESNO | fd::ui::MB_ICONWARNING) != fd::ui::IDYES)
    return NRVResult::kCancelled;
  JobTemplateAttr attr;
  CreateNewJTAttr(attr);
  int result = CRVDSJTImportDlg::kResultCancelled;
  CRVDSJTImportDlg dialog(this, &result);
  dialog.DoModal();
  if (result == CRVDSJTImportDlg::kNoFile || result == CRVDSJTImportDlg::kResultCancelled)
    return NRVResult::kCancelled;
  JTWaitCursor wait;
  m_ImportFiles = dialog.GetFiles();
  CRVPropertyMap* root = GetPropertyMap();
  if (auto* container = root ? root->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::setSettingResultOrigin(*container);
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  const bool device = result == CRVDSJTImportDlg::kResultSaveToDevice;
  ECode rc = NRVResult::kSuccess;
  int added = 0;
  bool stopped = false;
  TargetImportSteps steps(this);
  for (unsigned i = 0; i < m_ImportFiles.GetItemCount() && !stopped; ++i) {
    CQVString source;
    m_ImportFiles.GetItem(i, source);
    const ECode turn = ImportOneFile(source, attr, steps);
    if (turn == NRVResult::kNotSupported) {
      rc = turn;
      continue;
    }
    if (turn != NRVResult::kSuccess) {
      // No temporary file, a failed copy, encoding or rewrite: the import
      // ends here; entries added before stay.
      rc = turn;
      stopped = true;
      break;
    }
    CRVPropertyMap* entry = nullptr;
    // An entry that cannot be added ends the import: it must not report
    // success with the list unchanged.
    if (AddJobTemplateEntry(entry, attr) != NRVResult::kSuccess || !entry) {
      rc = NRVResult::kFailed;
      stopped = true;
      break;
    }
    ++added;
    if (!device) continue;
    // The device's answers come from a worker while the windows paint; the
    // setting results, the local checks and the commit stay here.
    const DeviceChecks checked = RunDeviceWork(nullptr, [this] { return ReadDeviceChecks(this); });
    if (checked.type != NRVResult::kSuccess) {
      if (checked.type == -18) SetResult(root, kResultWrongDeviceType);
      if (checked.type == -61) SetResult(root, kResultNoConnection);
      if (checked.type == -15) SetResult(root, kResultNoTargetInfo);
      rc = checked.type;
      continue;
    }
    ECode step = OwnerLimitationResult(checked.limitation);
    if (step != NRVResult::kSuccess) {
      if (step == -63) SetResult(root, kResultLimitationUnreadable);
      if (step == -84) SetResult(root, kResultNoManagementService);
      rc = step;
      stopped = true;
      break;
    }
    step = CheckScannerOption();
    if (step != NRVResult::kSuccess) {
      if (step == -71) SetResult(root, kResultNoScanner);
      rc = step;
      stopped = true;
      break;
    }
    CRVDSJTFunctionTarget* function = JTFunction(this);
    if (!function || function->CheckPropertyMapValue(checked.limits, entry) != NRVResult::kSuccess) {
      SetResult(entry, kResultOwnerRefused);
      SetResult(root, kResultImportFailed);
      SetResult(list, kResultImportFailed);
      rc = NRVResult::ECode(-56);
      continue;
    }
    const IRVFunctionTarget::EFunctionStatus status = RunDeviceWork(nullptr, [function, entry] {
      function->ResetAllVXMiCode();
      CRVPropertyMap* node = entry;
      return function->Run("AddJobTemplate", node);
    });
    if (status != IRVFunctionTarget::kSuccess) {
      SetResult(root, kResultImportFailed);
      SetResult(list, kResultImportFailed);
      rc = TranslateStatus(status, entry);
      CheckDeviceBusy(entry);
      continue;
    }
    CommitEntry(entry);
    if (auto* container = root ? root->getPropertyMapListOrStruct() : nullptr) container->refreshState();
  }
  Log().LogWrite(16, "CRVDSJTServiceTarget::ImportJobTemplate() Out");
  if (stopped) return rc;
  if (device) {
    if (rc != NRVResult::kSuccess) {
      ReportResult(CRVDSJTService::kHeadingStatus, root, 20379, 20339, CRVDSJTService::kFailure);
      return NRVResult::ECode(-66);
    }
    return NRVResult::kSuccess;
  }
  if (rc != NRVResult::kSuccess && added > 0) {
    CRVCommonDialog(CRVDSJTService::kServiceName, "")
        .ShowMsg(LoadText(20378), CRVCommonDialog::kIconWarning, CRVCommonDialog::kButtonsOK,
                 CRVCommonDialog::kDefaultButton1, LoadText(20404));
    return kLocalOnly;
  }
  return rc;
}
