// The job log: its numbers (GetJobLogInfo) and the job records of one entry
// (GetJobLog, with or without the external-accounting header).
#pragma once

#include "NVxmiJobLog.h"
#include "frame_types.h"
#include "management_base.h"

#include <string>

namespace NVxmi::detail {

class CJobLogInfo final : public IJobLogInfo {
 public:
  long get_number_of_logs(bool* present) const override { return get(number_, present); }
  long get_newest_log_number(bool* present) const override { return get(newest_, present); }
  long get_oldest_log_number(bool* present) const override { return get(oldest_, present); }
  void release() override { delete this; }
  void set_number_of_logs(long value) override { number_.set(value); }
  void set_newest_log_number(long value) override { newest_.set(value); }
  void set_oldest_log_number(long value) override { oldest_.set(value); }

 private:
  ~CJobLogInfo() override = default;
  static long get(const COptionalLong& v, bool* present) {
    if (present) *present = v.present();
    return v.value();
  }
  COptionalLong number_;
  COptionalLong newest_;
  COptionalLong oldest_;
};

// The leading signed decimal integer of TEXT (0 without digits), as the log
// numbers are read.
long leading_integer(const std::string& text);

// The job-log namespace ("jbl") and the namespace of the external-accounting
// header ("jbl2").
const std::string& joblog_namespace();
const std::string& external_accounting_namespace();

class CJobLogManagement : public IJobLogManagement, public CManagementBase {
 public:
  static IJobLogManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CJobLogManagement*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  long get_joblog(long log_number, IPmcPtrList<IJobInfo>** jobs, IFault** fault) override {
    return joblog(log_number, jobs, fault, false);
  }
  long get_joblog_info(IJobLogInfo** info, IFault** fault) override;
  long get_joblog_with_external_accounting(long log_number, IPmcPtrList<IJobInfo>** jobs, IFault** fault) override {
    return joblog(log_number, jobs, fault, true);
  }

  static constexpr const char kServiceName[] = "JobLog";

 protected:
  CJobLogManagement() = default;
  ~CJobLogManagement() override = default;

 private:
  long joblog(long log_number, IPmcPtrList<IJobInfo>** jobs, IFault** fault, bool external_accounting);
};

}  // namespace NVxmi::detail
