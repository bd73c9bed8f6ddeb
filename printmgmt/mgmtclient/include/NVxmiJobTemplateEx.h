// Running a job template on a device at once.  Made by
// NVxmi::NCommon::create_jobtemplate_management_ex; ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiJob.h"
#include "NVxmiJobTemplate.h"
#include "NVxmiParameter.h"

#include <IPmcPtrList.h>

namespace NVxmi {

// The jobs a device started for a template.
class IJobTemplateExecutionResult {
 public:
  // 1: the first job (still the result's), null when the device reported
  // none.
  virtual IJobInfo* get_job_info() const = 0;
  // 2: reserved; this client never fills it and answers null.
  virtual void* get_extension() const = 0;
  virtual void release() = 0;  // 3: ends the result and its jobs

 protected:
  virtual ~IJobTemplateExecutionResult() = default;
};

class IJobTemplateManagementEx {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5: asks the device to run TEMPLATE (its document is needed: -2, and
  // -600 when it cannot be read; nothing is sent then).  A null TEMPLATE,
  // RESULT or FAULT gives -2 with nothing sent.  *RESULT receives a new
  // result on 0, and also together with the code of a job record the
  // answer held but could not be read.
  virtual long execute_jobtemplate(IJobTemplate* job_template, IJobTemplateExecutionResult** result,
                                   IFault** fault) = 0;

 protected:
  virtual ~IJobTemplateManagementEx() = default;
};

}  // namespace NVxmi
