// Small helpers shared by the owner, delete, import/export and clipboard
// operations of the job-template service target.
#pragma once

#include "rvuijobtpl/JTServiceCommon.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommonui/CRVProgressDlg.h>

#include <fd/ui.h>

#include <qvstd/CQVString.h>

namespace rvuijobtpl {

// Setting results the operations write (texts in the service's table).
enum EJTSettingResult : int {
  kResultNoTargetInfo = 3,
  kResultOwnerWritten = 4,
  kResultOwnerFailed = 5,
  kResultImportFailed = 9,
  kResultDeleted = 10,
  kResultDeleteFailed = 11,
  kResultSettingsFailed = 14,
  kResultSettingsDone = 15,
  kResultNoConnection = 17,
  kResultWrongDeviceType = 18,
  kResultOwnerRefused = 19,
  kResultNoScanner = 26,
  kResultLimitationUnreadable = 27,
  kResultNoManagementService = 44,
};

// The string value of child NAME of ENTRY ("" when there is none).
inline qvstd::CQVString EntryString(CRVPropertyMap* entry, const char* name) {
  qvstd::CQVString value;
  if (auto* container = entry ? entry->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueString(container->find(name), value);
  return value;
}

// Sets child NAME of ENTRY to VALUE as value and maintenance state.
inline void SetEntryString(CRVPropertyMap* entry, const char* name, const qvstd::CQVString& value) {
  auto* container = entry ? entry->getPropertyMapListOrStruct() : nullptr;
  CRVPropertyMap* node = container ? container->find(name) : nullptr;
  if (CRVPropertyMapString* leaf = node ? node->getPropertyMapString() : nullptr)
    leaf->setValueAndMaintenanceState(value);
}

// Runs WORK, the device part of a command, on a worker thread while
// PROGRESS's window (may be null) advances and the other windows wait;
// answers WORK's answer.  A question WORK asks goes to the GUI thread.
template <class F>
auto RunDeviceWork(CRVTimerProgressDlg* progress, F&& work) {
  return fd::ui::run_with_progress(progress ? progress->window() : nullptr, std::forward<F>(work));
}

// The wait cursor while an operation runs on the GUI thread; nothing on
// other threads.
class JTWaitCursor {
 public:
  JTWaitCursor();
  ~JTWaitCursor();
  JTWaitCursor(const JTWaitCursor&) = delete;
  JTWaitCursor& operator=(const JTWaitCursor&) = delete;

 private:
  bool m_set = false;
};

}  // namespace rvuijobtpl
