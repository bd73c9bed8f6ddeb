// Jobs: the job operation, the job record and its device-specific groups,
// the reader of job records shared with the job log and the execution of
// job templates, and the job interface in its plain and paging forms.
#pragma once

#include "NVxmiJob.h"
#include "frame_types.h"
#include "management_base.h"
#include "ptr_list.h"

#include <fd/xml/dom.h>

#include <string>
#include <utility>

namespace NVxmi::detail {

// An optional narrow text for the members that have no wide view: null
// while unset, assigning null unsets.  Lighter than CDualString, whose two
// views the readers of long job lists would convert for nothing.
class CNarrowText {
 public:
  void assign(const char* text) {
    present_ = text != nullptr;
    text_ = text ? text : "";
  }
  void assign(std::string text) {
    present_ = true;
    text_ = std::move(text);
  }
  const char* get() const { return present_ ? text_.c_str() : nullptr; }

 private:
  std::string text_;
  bool present_ = false;
};

class CJobOperation final : public IJobOperation {
 public:
  const char* get_identifier() const override { return identifier_.narrow(); }
  long get_operation(bool* present) const override {
    if (present) *present = operation_.present();
    return operation_.value();
  }
  void set_identifier(const char* identifier) override { identifier_.assign(identifier); }
  void set_operation(long operation) override { operation_.set(operation); }
  void release() override { delete this; }

 private:
  ~CJobOperation() override = default;
  CDualString identifier_;
  COptionalLong operation_;
};

class CJobInfoGroup final : public CListForwarder<IJobInfoGroup, IValue> {
 public:
  // A new group with an empty value list; null when out of memory.
  static CJobInfoGroup* create();
  void release() override { delete this; }
  const char* get_name() const override { return name_.get(); }
  void set_name(const char* name) override { name_.assign(name); }
  void set_name_text(std::string name) { name_.assign(std::move(name)); }

 private:
  explicit CJobInfoGroup(IPmcPtrList<IValue>* values) : CListForwarder(values) {}
  ~CJobInfoGroup() override = default;
  CNarrowText name_;
};

class CJobInfo final : public CListForwarder<IJobInfo, IJobInfoGroup> {
 public:
  // A new record with every field unset; null when out of memory.
  static CJobInfo* create();
  void release() override { delete this; }
  const char* get_job_id() const override { return job_id_.get(); }
  long get_status(bool* present) const override {
    if (present) *present = status_.present();
    return status_.value();
  }
  const char* get_start_time() const override { return start_time_.get(); }
  const char* get_complete_time() const override { return complete_time_.get(); }
  const char* get_user() const override { return user_.narrow(); }
  const wchar_t* get_user_w() const override { return user_.wide(); }
  const char* get_name() const override { return name_.get(); }
  const char* get_fault_reason() const override { return fault_reason_.narrow(); }
  const wchar_t* get_fault_reason_w() const override { return fault_reason_.wide(); }
  void set_job_id(const char* id) override { job_id_.assign(id); }
  void set_status(long status) override { status_.set(status); }
  void set_start_time(const char* time) override { start_time_.assign(time); }
  void set_complete_time(const char* time) override { complete_time_.assign(time); }
  void set_user(const char* user) override { user_.assign(user ? user : ""); }
  void set_user_w(const wchar_t* user) override { user_.assign_wide(user); }
  void set_name(const char* name) override { name_.assign(name); }
  void set_fault_reason_w(const wchar_t* reason) override { fault_reason_.assign_wide(reason); }

  // The reader's setters from UTF-8 (user and fault reason: the same texts
  // as the wide setters).
  void set_job_id_text(std::string id) { job_id_.assign(std::move(id)); }
  void set_start_time_text(std::string time) { start_time_.assign(std::move(time)); }
  void set_complete_time_text(std::string time) { complete_time_.assign(std::move(time)); }
  void set_name_text(std::string name) { name_.assign(std::move(name)); }
  void set_user_text(const std::string& user) { user_.assign(user.c_str()); }
  void set_fault_reason_text(const std::string& reason) { fault_reason_.assign(reason.c_str()); }

 private:
  explicit CJobInfo(IPmcPtrList<IJobInfoGroup>* groups) : CListForwarder(groups) {}
  ~CJobInfo() override = default;
  CNarrowText job_id_;
  COptionalLong status_;
  CNarrowText start_time_;
  CNarrowText complete_time_;
  CDualString user_;
  CNarrowText name_;
  CDualString fault_reason_;
};

// The job state of an answered Status text (exact comparison); 1 (unknown)
// for null and any other text.
long job_status_value(const char* text);
// The element of a job operation ("Cancel", "Resume", "Pause"), null for
// other values.
const char* job_operation_name(long operation);

// The job namespace ("job") and the namespace of device-specific fields.
const std::string& job_namespace();
const std::string& job_device_namespace();

// Reads the JobInfo children of the element XPATH selects in DOCUMENT into
// a new list: 0 with *OUT set; -3 out of memory; a failed push's code (the
// list made so far released).  A missing element throws as the XML layer
// does (the operation answers -9999).
long read_job_info_list(fd::xml::Document& document, const std::string& xpath, IPmcPtrList<IJobInfo>** out);

class CJobManagement : public IJobManagement, public CManagementBase {
 public:
  static IJobManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CJobManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IJobOperation* create_job_operation(long* result) override;
  IPmcPtrList<IJobOperation>* create_job_operation_list(long* result) override;
  IJobInfoGroup* create_job_info_group(long* result) override;
  IPmcPtrList<IJobInfoGroup>* create_job_info_group_list(long* result) override;
  long get_job_list(long list_type, const char* user, const char* job_client_id, const char* job_id, IScope* scope,
                    unsigned long respond_fields, IPmcPtrList<IJobInfoGroup>* respond_groups,
                    IPmcPtrList<IJobInfo>** jobs, IFault** fault, IPmcPtrList<ISortKey>* sort_keys,
                    IScope* scope_after_sort) override;
  long operate_job(IPmcPtrList<IJobOperation>* operations, IPmcPtrList<const char>** identifiers, IFault** fault,
                   IPmcPtrList<IFaultDetail>** fault_details) override;

  static constexpr const char kServiceName[] = "Job";

 protected:
  CJobManagement() = default;
  ~CJobManagement() override = default;
};

// The paging form: get_job_list in windows of CHUNK jobs.
class CJobManagementSplit final : public IJobManagement {
 public:
  static IJobManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Wraps PLAIN (taken over); for tests that replace the plain object.
  CJobManagementSplit(IJobManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override { return plain_->query_interface(id, out); }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  void release() override { delete this; }
  IJobOperation* create_job_operation(long* result) override { return plain_->create_job_operation(result); }
  IPmcPtrList<IJobOperation>* create_job_operation_list(long* result) override {
    return plain_->create_job_operation_list(result);
  }
  IJobInfoGroup* create_job_info_group(long* result) override { return plain_->create_job_info_group(result); }
  IPmcPtrList<IJobInfoGroup>* create_job_info_group_list(long* result) override {
    return plain_->create_job_info_group_list(result);
  }
  long get_job_list(long list_type, const char* user, const char* job_client_id, const char* job_id, IScope* scope,
                    unsigned long respond_fields, IPmcPtrList<IJobInfoGroup>* respond_groups,
                    IPmcPtrList<IJobInfo>** jobs, IFault** fault, IPmcPtrList<ISortKey>* sort_keys,
                    IScope* scope_after_sort) override;
  long operate_job(IPmcPtrList<IJobOperation>* operations, IPmcPtrList<const char>** identifiers, IFault** fault,
                   IPmcPtrList<IFaultDetail>** fault_details) override {
    return plain_->operate_job(operations, identifiers, fault, fault_details);
  }

 private:
  ~CJobManagementSplit() override {
    if (plain_) plain_->release();
  }
  IJobManagement* plain_;
  unsigned long chunk_;
};

}  // namespace NVxmi::detail
