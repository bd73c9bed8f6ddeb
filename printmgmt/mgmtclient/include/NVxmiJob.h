// The jobs of a device: list the active or completed jobs with the fields
// the caller asks for, and pause, resume or cancel them.  Made by
// NVxmi::NCommon::create_job_management (or its paging form); ended with
// release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other result it is not
// written, nor is any other output.  Records and lists handed out are the
// caller's to release; what the caller passes in stays the caller's.
//
// The virtual operations are declared in the order callers rely on; do not
// reorder them.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>

namespace NVxmi {

// One operation on one job.
class IJobOperation {
 public:
  enum EOperation : long { kCancel = 1, kResume = 3, kPause = 4 };  // other values are not sent

  virtual const char* get_identifier() const = 0;           // 1: null when absent
  // 2: *PRESENT (may be null) receives whether an operation was set.
  virtual long get_operation(bool* present) const = 0;
  virtual void set_identifier(const char* identifier) = 0;  // 3: null makes it absent
  virtual void set_operation(long operation) = 0;           // 4: marks it present
  virtual void release() = 0;                               // 5

 protected:
  virtual ~IJobOperation() = default;                       // 6
};

// A group of device-specific job fields: its name and its named values (the
// list operations 1 to 13 act on the values; a pushed value belongs to the
// group).  In a request it names the fields to return; in an answer it
// holds one device-specific element of a job, its children as values.
class IJobInfoGroup : public IPmcPtrList<IValue> {
 public:
  // 14: release() of the list: ends the group and its values.
  virtual const char* get_name() const = 0;                 // 15
  virtual void set_name(const char* name) = 0;              // 16

 protected:
  virtual ~IJobInfoGroup() = default;                       // 17
};

// One job as the device reports it.  The list operations 1 to 13 act on
// the job's device-specific groups (a pushed group belongs to the job).
class IJobInfo : public IPmcPtrList<IJobInfoGroup> {
 public:
  // The job states, from the text of the answered Status element.
  enum EStatus : long {
    kOther = 0, kUnknown = 1, kCreated = 2, kPending = 3, kProcessing = 4, kInterrupted = 5,
    kRetained = 6, kHeld = 7, kPaused = 8, kTerminating = 9, kCompleted = 10,
    kCompletedWithError = 11, kCompletedWithWarning = 12, kCanceled = 13, kCanceledByUser = 14,
    kCanceledBySystem = 15,
  };

  // 14: release() of the list: ends the job and its groups.
  virtual const char* get_job_id() const = 0;               // 15
  virtual long get_status(bool* present) const = 0;         // 16: EStatus
  virtual const char* get_start_time() const = 0;           // 17
  virtual const char* get_complete_time() const = 0;        // 18
  virtual const char* get_user() const = 0;                 // 19
  virtual const wchar_t* get_user_w() const = 0;            // 20
  virtual const char* get_name() const = 0;                 // 21
  virtual const char* get_fault_reason() const = 0;         // 22
  virtual const wchar_t* get_fault_reason_w() const = 0;    // 23

 protected:
  virtual ~IJobInfo() = default;                            // 24

 public:
  virtual void set_job_id(const char* id) = 0;              // 25
  virtual void set_status(long status) = 0;                 // 26: marks it present
  virtual void set_start_time(const char* time) = 0;        // 27
  virtual void set_complete_time(const char* time) = 0;     // 28
  virtual void set_user(const char* user) = 0;              // 29: null stores an empty text
  virtual void set_user_w(const wchar_t* user) = 0;         // 30
  virtual void set_name(const char* name) = 0;              // 31
  virtual void set_fault_reason_w(const wchar_t* reason) = 0;  // 32
};

class IJobManagement {
 public:
  // Standard fields get_job_list may ask the device for.
  enum ERespond : unsigned long {
    kRespondJobId = 0x01,
    kRespondStatus = 0x02,
    kRespondStartTime = 0x04,
    kRespondCompleteTime = 0x08,
    kRespondUser = 0x10,
    kRespondName = 0x20,
    kRespondFaultReason = 0x40,
  };
  enum EListType : long { kActive = 0, kCompleted = 1 };  // other values send no list type

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5 to 8: new empty records and lists (the lists end their records);
  // null with -3 when out of memory.
  virtual IJobOperation* create_job_operation(long* result) = 0;
  virtual IPmcPtrList<IJobOperation>* create_job_operation_list(long* result) = 0;
  virtual IJobInfoGroup* create_job_info_group(long* result) = 0;
  virtual IPmcPtrList<IJobInfoGroup>* create_job_info_group_list(long* result) = 0;
  // 9: the jobs of LIST_TYPE, of USER and JOB_CLIENT_ID (null or empty:
  // any), the one JOB_ID or the window SCOPE (a specified scope with a
  // non-empty job ID: -2), with the standard fields RESPOND_FIELDS and the
  // device-specific RESPOND_GROUPS (each group's value names name the
  // fields), SORT_KEYS and SCOPE_AFTER_SORT (sent only with sort keys).  On
  // 0 *JOBS receives the list in the device's order.  The paging form sends
  // no sort keys and no scope after sort.
  virtual long get_job_list(long list_type, const char* user, const char* job_client_id, const char* job_id,
                            IScope* scope, unsigned long respond_fields, IPmcPtrList<IJobInfoGroup>* respond_groups,
                            IPmcPtrList<IJobInfo>** jobs, IFault** fault, IPmcPtrList<ISortKey>* sort_keys,
                            IScope* scope_after_sort) = 0;
  // 10: applies OPERATIONS (those without identifier or with an operation
  // that is not an EOperation are left out).  On 0 *IDENTIFIERS receives
  // the identifiers the device reports, *FAULT_DETAILS (may be null) the
  // faults of single jobs.
  virtual long operate_job(IPmcPtrList<IJobOperation>* operations, IPmcPtrList<const char>** identifiers,
                           IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;

 protected:
  virtual ~IJobManagement() = default;
};

}  // namespace NVxmi
