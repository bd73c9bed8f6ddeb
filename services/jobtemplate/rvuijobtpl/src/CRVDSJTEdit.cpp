// CRVDSJTServiceTarget: creating or editing one job template in the editor,
// the Save dialog, and writing one entry to the device.
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include "CRVDSJTSaveDlg.h"
#include "JTOpsCommon.h"

#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/IRVPrivateBoxTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include <rvfnjobtpl/CRVDSJTFunctionTarget.h>
#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/CRVDSTLEDITRunner.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVTasklineKey.h>

#include <TLUtil/TLDirectionsDocument.h>

#include <BlLogging.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <cstring>
#include <memory>

using namespace rvuijobtpl;
namespace K = NRVJobTemplateKey;

namespace {

// A null map gives null here, so callers test one pointer for both a missing node and a node
// without a list or struct.
CRVPropertyMapListOrStruct* Root(CRVPropertyMap* map) { return map ? map->getPropertyMapListOrStruct() : nullptr; }

// The window that owns the dialogs of an edit; redrawn after the Save dialog.
QWidget* SafeOwner() {
  // Without a QApplication, as in a run without windows, there is no active window to ask for and
  // the owner stays null; Redraw accepts that.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return QApplication::activeWindow();
}

// The QPointer becomes null when its window is destroyed, so a window closed while the editor or
// the Save dialog was open is not touched.
void Redraw(const QPointer<QWidget>& owner) {
  if (owner) owner->repaint();
}

// The wait cursor while an entry is written, ended on every path.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. m_on remembers
  // whether this object pushed one, and the destructor pops only then.
  WaitCursor() : m_on(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    if (m_on) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (m_on) QApplication::restoreOverrideCursor();
  }
  // A copy would restore the cursor a second time and pop an override that belongs to someone
  // else.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool m_on;
};

// The xml:lang value of DOCUMENT: "" without one; false when the document
// cannot be read as a job template.
bool ReadLanguage(const qvstd::CQVString& document, qvstd::CQVString& language) {
  // Declared first and therefore destroyed last: the lock covers creating, reading and releasing
  // the document on each return path.
  TLU::TLDocumentLock lock;
  qvstd::CQVString text = document;
  // A text that does not begin with an XML declaration gets a UTF-8 one before it is parsed. This
  // happens on a local copy, so DOCUMENT stays as the caller passed it.
  if (std::strncmp(text.c_str(), "<?xml", 5) != 0) text = qvstd::CQVString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + text;
  TLU::TLDirectionsDocument* doc = nullptr;
  // A failing call may still have handed out an object, so the pointer is checked and released
  // apart from the return code.
  if (TLU::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &doc) != TLU::TLR_OK || !doc) {
    if (doc) doc->Release();
    return false;
  }
  // The value is taken over before Release, while the document it came from still exists. A null
  // value becomes "", which SetJobTemplate accepts as "no language given".
  const char* lang = doc->ToString();
  language = lang ? lang : "";
  doc->Release();
  return true;
}

}  // namespace

NRVResult::ECode CRVDSJTServiceTarget::RunEditor(JobTemplateAttr& attr, qvstd::CQVString& document,
                                                 qvstd::CQVString& edited) {
  // An empty DOCUMENT is how AddNewJobTemplate starts a new sheet. The result comes back in
  // EDITED, and the callers treat kCancelled apart from the other failures, because a cancel
  // leaves no result mark.
  CRVDSTLEDITRunner runner;
  return runner.StartEditorProcess(&attr, document, edited);
}

int CRVDSJTServiceTarget::RunSaveDialog(JobTemplateAttr& attr) {
  // Starting from kSaveCancelled makes a dialog that ends without choosing a mode count as
  // cancelled. The decision is read from this variable and not from the return value of exec().
  int mode = kSaveCancelled;
  CRVDSJTSaveDlg dialog(this, mode, attr, nullptr);
  dialog.exec();
  return mode;
}

// Edits an existing entry on a local attribute set: the entry is read into attr, the editor and
// the Save dialog work on attr, and only SetJTAttrToEntry writes it back. A cancel or failure
// before that step therefore leaves the entry's attributes as they were.
NRVResult::ECode CRVDSJTServiceTarget::SetJobTemplate(CRVPropertyMap*& entry) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::SetJobTemplate() In.");
  JobTemplateAttr attr;
  GetJTAttrFromEntry(entry, attr);
  const QPointer<QWidget> owner = SafeOwner();

  qvstd::CQVString document;
  // The entry must already carry an instruction file that decodes to some text; otherwise there is
  // nothing to open and the editor is not started.
  if (!CRVDSTLEAccess::DecodeBuff(attr.strInstructionFile, document) || document.empty()) return NJTResult::kInternal;
  if (CRVPropertyMapListOrStruct* root = Root(m_pPropertyMap)) CRVPropertyMapService::setSettingResultOrigin(*root);

  qvstd::CQVString language;
  if (!ReadLanguage(document, language)) return NJTResult::kInternal;
  // A document without a language passes. Only a language that is named and not editable stops the
  // edit, and it does so before the editor opens, so no work of the user is lost.
  if (!language.empty() && !IsLanguageEditable(language)) return NJTResult::kLanguage;

  qvstd::CQVString edited;
  const NRVResult::ECode edit = RunEditor(attr, document, edited);
  if (edit == NRVResult::kCancelled) return edit;
  if (edit != NRVResult::kSuccess) {
    SetResult(m_pPropertyMap, 3);
    return NJTResult::kInternal;
  }
  CRVDSTLEAccess access;
  // The edited text goes through the reader together with attr before the Save dialog gets attr; a
  // text the reader rejects ends the edit here.
  if (access.JTBuffReader(&attr, edited) != NRVResult::kSuccess) {
    SetResult(m_pPropertyMap, 3);
    return NJTResult::kInternal;
  }
  // An empty encoding counts as a failure too: stored in the entry, it would make the next edit
  // stop at the decoding step above.
  if (!CRVDSTLEAccess::encodeBuff(edited, attr.strInstructionFile) || attr.strInstructionFile.empty()) {
    SetResult(m_pPropertyMap, 3);
    return NRVResult::kFailed;
  }
  qvstd::CQVString device_type, address, type_name, account, password;
  // Only the return code matters here. A target whose information cannot be had stops the edit
  // before the user is asked where to save.
  if (const NRVResult::ECode code = GetTargetInfo(device_type, address, type_name, account, password);
      code != NRVResult::kSuccess) {
    SetResult(m_pPropertyMap, 3);
    return code;
  }

  const int mode = RunSaveDialog(attr);
  Redraw(owner);
  if (mode == kSaveCancelled) return NRVResult::kCancelled;

  // Started only after the Save dialog has closed, and kept until this method returns, so it also
  // covers the device work.
  WaitCursor wait;
  // The entry must hold the new values before SetOneJobTemplate compares and sends it. They are
  // not taken back here when the device part then fails.
  SetJTAttrToEntry(entry, attr);
  if (CRVPropertyMapListOrStruct* s = Root(entry)) CRVPropertyMapService::setSettingResultOrigin(*s);
  // The device part runs on a worker while the windows paint.
  const NRVResult::ECode code = RunDeviceWork(nullptr, [&]() -> NRVResult::ECode {
    // Only a device save needs this check. With kSaveLocal control goes straight to
    // SetOneJobTemplate, which returns kLocalOnly without contacting the device.
    if (mode == kSaveToDevice) {
      CRVPropertyMap* limitation = nullptr;
      const NRVResult::ECode checked =
          CheckBeforeDeviceWrite(limitation, [this](int result) { SetResult(m_pPropertyMap, result); }, false);
      if (checked != NRVResult::kSuccess) return checked;
    }
    // A single entry is written, so there is no progress dialog and the entry is also the last
    // one; both values reach the overwrite question.
    return SetOneJobTemplate(entry, mode, nullptr, true);
  });
  if (mode == kSaveToDevice) Log().LogWrite(16, "CRVDSJTServiceTarget::SetJobTemplate() Out.");
  return code;
}

// Creates the entry only after the Save dialog was confirmed, so cancelling the editor or that
// dialog leaves the list without a new entry. Once added, the entry is not removed here if the
// device part fails; the failure is reported by the returned code.
NRVResult::ECode CRVDSJTServiceTarget::AddNewJobTemplate() {
  Log().LogWrite(16, "CRVDSJTServiceTarget::AddNewJobTemplate() In.");
  JobTemplateAttr attr;
  CreateNewJTAttr(attr);
  const QPointer<QWidget> owner = SafeOwner();

  qvstd::CQVString empty, edited;
  const NRVResult::ECode edit = RunEditor(attr, empty, edited);
  if (edit == NRVResult::kCancelled) return edit;
  if (edit != NRVResult::kSuccess) {
    // The editor's own code is passed on here, whereas SetJobTemplate turns a failed editor run
    // into kInternal.
    SetResult(m_pPropertyMap, 9);
    return edit;
  }
  CRVDSTLEAccess access;
  if (access.JTBuffReader(&attr, edited) != NRVResult::kSuccess) {
    SetResult(m_pPropertyMap, 3);
    return NJTResult::kInternal;
  }
  if (!CRVDSTLEAccess::encodeBuff(edited, attr.strInstructionFile) || attr.strInstructionFile.empty()) {
    SetResult(m_pPropertyMap, 3);
    return NRVResult::kFailed;
  }
  qvstd::CQVString device_type, address, type_name, account, password;
  if (GetTargetInfo(device_type, address, type_name, account, password) != NRVResult::kSuccess) {
    SetResult(m_pPropertyMap, 3);
    return NJTResult::kInternal;
  }

  const int mode = RunSaveDialog(attr);
  Redraw(owner);
  if (mode == kSaveCancelled) return NRVResult::kCancelled;

  WaitCursor wait;
  CRVPropertyMap* entry = nullptr;
  if (AddJobTemplateEntry(entry, attr) != NRVResult::kSuccess || !entry) return NRVResult::kFailed;
  if (CRVPropertyMapListOrStruct* s = Root(entry)) CRVPropertyMapService::setSettingResultOrigin(*s);
  // The entry is already in the property map at this point, so a local save is complete;
  // kLocalOnly tells the caller that the device was not written.
  if (mode == kSaveLocal) {
    Log().LogWrite(16, "CRVDSJTServiceTarget::AddNewJobTemplate() Out");
    return NJTResult::kLocalOnly;
  }

  // The device part runs on a worker while the windows paint.
  return RunDeviceWork(nullptr, [&]() -> NRVResult::ECode {
    CRVPropertyMap* limitation = nullptr;
    const NRVResult::ECode checked =
        CheckBeforeDeviceWrite(limitation, [this](int code) { SetResult(m_pPropertyMap, code); }, false);
    // The callback above marks only the map, so the missing scanner is recorded on the new entry
    // as well.
    if (checked == NJTResult::kNoScanner) SetResult(entry, 26);
    if (checked != NRVResult::kSuccess) return checked;
    auto* function = dynamic_cast<CRVDSJTFunctionTarget*>(m_pFunctionTarget);
    if (!function) return NRVResult::kFailed;
    // The entry is checked against the device's limitation before the add request is sent. A
    // refusal marks the entry, the map and the list.
    if (function->CheckPropertyMapValue(limitation, entry) != NRVResult::kSuccess) {
      SetResult(entry, 19);
      SetResult(m_pPropertyMap, 9);
      SetResult(GetJobTemplateList(), 9);
      return NJTResult::kOwnerNotAllowed;
    }
    function->ResetAllVXMiCode();
    // Run can put another node into the pointer it is given, as the check after "GetJobTemplate"
    // in SetOneJobTemplate shows. A separate variable keeps ENTRY on the node that
    // AddJobTemplateEntry returned.
    CRVPropertyMap* node = entry;
    const IRVFunctionTarget::EFunctionStatus status = function->Run("AddJobTemplate", node);
    if (status == IRVFunctionTarget::kSuccess) {
      // Committed only once the device has accepted the entry, and before the root refreshes its
      // state, so that the refresh sees the committed entry.
      CommitEntry(entry);
      SetResult(entry, 8);
      if (CRVPropertyMapListOrStruct* root = Root(m_pPropertyMap)) root->refreshState();
      Log().LogWrite(16, "CRVDSJTServiceTarget::AddNewJobTemplate() Out");
      return NRVResult::kSuccess;
    }
    SetResult(m_pPropertyMap, 9);
    SetResult(GetJobTemplateList(), 9);
    // The code is fixed before CheckDeviceBusy runs, so the busy check cannot change what the
    // caller gets.
    const NRVResult::ECode code = TranslateStatus(status, entry);
    CheckDeviceBusy(entry);
    return code;
  });
}

// Writes one entry in steps: check it against the limitation, read the device's version into a
// copy, ask before overwriting, then set or add it. CommitEntry is reached only after a successful
// write, so a failed, skipped or cancelled entry is not committed.
NRVResult::ECode CRVDSJTServiceTarget::SetOneJobTemplate(CRVPropertyMap*& entry, int save_mode,
                                                         CRVTimerProgressDlg* progress, bool last) {
  Log().LogWrite(16, "CRVDSJTServiceTarget::SetOneJobTemplate() In.");
  CRVPropertyMapListOrStruct* root = Root(m_pPropertyMap);
  if (root) root->refreshState();
  // Modes other than kSaveToDevice end here without a device call; kSaveLocal gives kLocalOnly,
  // the rest give success.
  if (save_mode != kSaveToDevice) {
    Log().LogWrite(16, "CRVDSJTServiceTarget::SetOneJobTemplate() Out.");
    return save_mode == kSaveLocal ? NJTResult::kLocalOnly : NRVResult::kSuccess;
  }
  CRVPropertyMapListOrStruct* list = GetJobTemplateList();
  CRVPropertyMap* limitation = nullptr;
  // A success code with a null limitation is a failure as well, because the check below needs the
  // limitation.
  if (GetLimitation(limitation) != NRVResult::kSuccess || !limitation) {
    SetResult(entry, 5);
    SetResult(list, 5);
    return NRVResult::kFailed;
  }
  auto* function = dynamic_cast<CRVDSJTFunctionTarget*>(m_pFunctionTarget);
  if (!function) return NRVResult::kFailed;
  if (function->CheckPropertyMapValue(limitation, entry) != NRVResult::kSuccess) {
    SetResult(entry, 19);
    SetResult(m_pPropertyMap, 5);
    SetResult(list, 5);
    return NJTResult::kOwnerNotAllowed;
  }

  // The device's own version of the same template.
  CRVPropertyMap* raw_copy = nullptr;
  // "GetJobTemplate" fills the node it is given. Running it on ENTRY itself would replace the
  // user's edits, which are still needed for the comparison and the write.
  if (!CRVPropertyMapService::CreatePropertyMapCopy(entry, raw_copy) || !raw_copy) {
    SetResult(entry, 5);
    SetResult(m_pPropertyMap, 5);
    return NRVResult::kFailed;
  }
  std::unique_ptr<CRVPropertyMap> copy(raw_copy);
  CRVPropertyMap* copy_node = copy.get();
  IRVFunctionTarget::EFunctionStatus status = function->Run("GetJobTemplate", copy_node);
  // When Run has exchanged the node, the old pointer is let go without deleting it and the new
  // node is owned instead, so the copy has one owner on each path below.
  if (copy_node != copy.get()) {
    copy.release();
    copy.reset(copy_node);
  }
  // kTargetUnkown is not an error here: the device does not have this template, so it will be
  // added instead of set.
  if (status != IRVFunctionTarget::kSuccess && status != IRVFunctionTarget::kTargetUnkown) {
    copy.reset();
    // Status 9 from this read is translated as 18; the write further down passes its status to
    // TranslateStatus unchanged.
    if (static_cast<int>(status) == 9) status = static_cast<IRVFunctionTarget::EFunctionStatus>(18);
    SetResult(entry, 5);
    SetResult(m_pPropertyMap, 5);
    return TranslateStatus(status, entry);
  }
  const bool on_device = status == IRVFunctionTarget::kSuccess;

  bool write = true;
  // Detects a change on the device since the entry was read, by comparing the entry's origin
  // values with the device's version. If the origin name is "A" and the user made it "B", a device
  // still holding "A" is written without a question, while one holding "C" leads to the question.
  // A template gone from the device is asked about too. Added entries and other source types skip
  // all this.
  if (static_cast<int>(GetSourceType()) == 1 && entry->getState() != CRVPropertyMap::Added) {
    CRVPropertyMapListOrStruct* mine = Root(entry);
    CRVPropertyMapListOrStruct* theirs = Root(copy.get());
    const bool unchanged_on_device =
        on_device && mine && theirs && CRVPropertyMapService::compareWithOrigin(*mine, *theirs, "");
    if (!unchanged_on_device) {
      // A negative answer stops the whole run through the cancel mark, 0 skips this entry only,
      // and a positive answer goes on to the write.
      const int answer = AskOverwrite(entry, LoadText(20359), progress, last);
      if (answer < 0) {
        m_nCancelMark = kCancelMarkAbort;
        return NRVResult::kCancelled;
      }
      if (answer == 0) return NJTResult::kNotOverwritten;
    } else if (entry->getState() == CRVPropertyMap::Origin) {
      // Neither the device nor the user has changed the template, so success is returned without
      // sending anything.
      write = false;
    }
  }
  copy.reset();
  if (!write) return NRVResult::kSuccess;

  function->ResetAllVXMiCode();
  CRVPropertyMap* node = entry;
  if (on_device) {
    status = function->Run("SetJobTemplate", node);
  } else if (m_nFullSave == 1) {
    // The key is taken before and after the add because the call may change the entry's values in
    // place. After a success the private box, if there is one, gets both keys and can move its
    // data from the old one to the new one.
    CRVTasklineKey old_key;
    if (CRVPropertyMapListOrStruct* s = Root(entry)) old_key.Initialize(*s);
    status = function->Run("AddJobTemplate", node);
    CRVTasklineKey new_key;
    if (CRVPropertyMapListOrStruct* s = Root(entry)) new_key.Initialize(*s);
    if (status == IRVFunctionTarget::kSuccess) {
      if (IRVPrivateBoxTarget* box = GetPrivateBoxTarget()) {
        Log().LogWrite(16, "Call PrivateBox UpdateModifiedJTData. Old keyword=%s,new keyword=%s",
                       old_key.GetKeyword().c_str(), new_key.GetKeyword().c_str());
        box->UpdateModifiedJTData(old_key, new_key);
      }
    }
  } else {
    status = function->Run("AddJobTemplate", node);
  }
  // The map and the list are marked here, while the entry itself goes to TranslateStatus together
  // with the status.
  if (status != IRVFunctionTarget::kSuccess) {
    SetResult(m_pPropertyMap, 5);
    SetResult(list, 5);
    const NRVResult::ECode code = TranslateStatus(status, entry);
    CheckDeviceBusy(entry);
    return code;
  }
  CommitEntry(entry);
  if (root) root->refreshState();
  SetResult(entry, 4);
  SetResult(m_pPropertyMap, 4);
  SetResult(list, 4);
  return NRVResult::kSuccess;
}
