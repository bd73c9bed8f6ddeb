// The job log of a device: how many entries it keeps, the numbers of the
// newest and the oldest, and the job records of one entry.  Made by
// NVxmi::NCommon::create_joblog_management; ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other result it is not
// written, nor is any other output.  What is handed out is the caller's to
// release.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiJob.h"
#include "NVxmiParameter.h"

#include <IPmcPtrList.h>

namespace NVxmi {

// The numbers of the job log; each value comes with whether the device
// reported it.
class IJobLogInfo {
 public:
  virtual long get_number_of_logs(bool* present) const = 0;     // 1: PRESENT may be null
  virtual long get_newest_log_number(bool* present) const = 0;  // 2
  virtual long get_oldest_log_number(bool* present) const = 0;  // 3
  virtual void release() = 0;                                   // 4

 protected:
  virtual ~IJobLogInfo() = default;                             // 5

 public:
  virtual void set_number_of_logs(long value) = 0;              // 6: marks it present
  virtual void set_newest_log_number(long value) = 0;           // 7
  virtual void set_oldest_log_number(long value) = 0;           // 8
};

class IJobLogManagement {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5: the jobs of log entry LOG_NUMBER (sent as written); on 0 *JOBS
  // receives the list.
  virtual long get_joblog(long log_number, IPmcPtrList<IJobInfo>** jobs, IFault** fault) = 0;
  // 6: the log's numbers; on 0 *INFO receives a new record.
  virtual long get_joblog_info(IJobLogInfo** info, IFault** fault) = 0;
  // 7: as 5, the request carrying the (empty) external-accounting header.
  virtual long get_joblog_with_external_accounting(long log_number, IPmcPtrList<IJobInfo>** jobs,
                                                   IFault** fault) = 0;

 protected:
  virtual ~IJobLogManagement() = default;
};

}  // namespace NVxmi
