// Running a job template at once (ExecuteJobTemplate on the service
// "JobTemplate/Execution"), and the result that holds the jobs it started.
#pragma once

#include "NVxmiJobTemplateEx.h"
#include "management_base.h"

#include <string>

namespace NVxmi::detail {

class CJobTemplateExecutionResult final : public IJobTemplateExecutionResult {
 public:
  // A new empty result: null with -3 in *RESULT (may be null) when out of
  // memory, else 0.
  static CJobTemplateExecutionResult* create(long* result);

  IJobInfo* get_job_info() const override;
  void* get_extension() const override { return nullptr; }
  void release() override { delete this; }

  // Takes LIST over; the list held before is released.
  void set_job_info_list(IPmcPtrList<IJobInfo>* list);

 private:
  ~CJobTemplateExecutionResult() override;
  IPmcPtrList<IJobInfo>* jobs_ = nullptr;
};

// The namespace of the execution ("jtm2").
const std::string& execution_namespace();

class CJobTemplateManagementEx : public IJobTemplateManagementEx, public CManagementBase {
 public:
  static IJobTemplateManagementEx* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  long query_interface(const char* id, void** out) const override {
    return const_cast<CJobTemplateManagementEx*>(this)->query_settings(id, out);
  }
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  long execute_jobtemplate(IJobTemplate* job_template, IJobTemplateExecutionResult** result,
                           IFault** fault) override;

  static constexpr const char kServiceName[] = "JobTemplate/Execution";

 protected:
  CJobTemplateManagementEx() = default;
  ~CJobTemplateManagementEx() override = default;
};

}  // namespace NVxmi::detail
