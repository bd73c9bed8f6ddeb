// CRVDSTLEDITRunner: runs the job-template editor in process on one
// document and takes the edited document back.
//
// The editor library (tlui, from this module's folder) is loaded and its
// entry points bound when the module loads.  The editor runs modally on the
// calling thread, which must be the GUI thread: its owner is the active
// window of the application.
#pragma once

#include <rvfnjobtpl_export.h>
#include <rvfnjobtpl/JobTemplateAttr.h>

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class RVFNJOBTPL_EXPORT CRVDSTLEDITRunner {
 public:
  CRVDSTLEDITRunner();
  CRVDSTLEDITRunner(const CRVDSTLEDITRunner& other);
  CRVDSTLEDITRunner& operator=(const CRVDSTLEDITRunner& other);
  virtual ~CRVDSTLEDITRunner();
  void destroy();

  // Opens the editor for ATTR's device type on DOCUMENT (empty: a new
  // document) and gives the saved document in EDITED.  0 saved; -19 the
  // user cancelled; -2 the editor refused its arguments; -10 no owner
  // window or no editor; -1 any other failure or no document came back.
  NRVResult::ECode StartEditorProcess(JobTemplateAttr* attr, qvstd::CQVString& document,
                                      qvstd::CQVString& edited);

  // The folder the module's temporary files go to, with its closing "/",
  // or the empty text; the pointer stays valid until the next call.
  const char* GetSystemTempPath() const;

 private:
  mutable qvstd::CQVString m_strTempPath;
};
