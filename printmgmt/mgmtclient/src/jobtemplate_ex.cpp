/*
 * Asks a device to run a job template at once and turns the answer into a result object that holds
 * the jobs it started. The management object holds its lock while it checks the arguments,
 * describes the call with a body writer, and gives run_call a reader that fills a new result from
 * the response. The result owns its job list from set_job_info_list on and releases it in its
 * destructor, so a caller ends both with one release().
 */
#include "jobtemplate_ex.h"

#include "job.h"
#include "jobtemplate.h"
#include "namespaces.h"
#include "request_values.h"
#include "response_reading.h"

#include <fd/product.h>

#include <new>

namespace NVxmi::detail {

CJobTemplateExecutionResult* CJobTemplateExecutionResult::create(long* result) {
  auto* made = new (std::nothrow) CJobTemplateExecutionResult;
  if (result) *result = made ? 0 : -3;
  return made;
}

CJobTemplateExecutionResult::~CJobTemplateExecutionResult() {
  if (jobs_) jobs_->release();
}

// Walks to the head of the list and gives back the first job, or null without a list or a head
// position. The job is not taken off the list, which this result still owns, so the caller gets a
// borrowed pointer.
IJobInfo* CJobTemplateExecutionResult::get_job_info() const {
  if (!jobs_) return nullptr;
  IPmcPosition* at = jobs_->create_head_position(nullptr);
  if (!at) return nullptr;
  IJobInfo* first = jobs_->get_data(at);
  jobs_->destroy_position(at);
  return first;
}

void CJobTemplateExecutionResult::set_job_info_list(IPmcPtrList<IJobInfo>* list) {
  // Handing in the list already held must not release it, or jobs_ would go on pointing at a
  // released list.
  if (jobs_ && jobs_ != list) jobs_->release();
  jobs_ = list;
}

const std::string& execution_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2005/12/vxm/management/jobTemplate");
  return ns;
}

IJobTemplateManagementEx* CJobTemplateManagementEx::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CJobTemplateManagementEx(); });
}

long CJobTemplateManagementEx::execute_jobtemplate(IJobTemplate* job_template, IJobTemplateExecutionResult** result,
                                                   IFault** fault) {
  CLogScope log("execute_jobtemplate");
  CCriticalSectionLock held(lock());
  // Without a place for the result the device is not asked to run anything.
  if (!job_template || !fault || !result) return -2;
  CSoapCall call;
  call.operation = "ExecuteJobTemplate";
  call.ns = execution_namespace();
  call.prefix = "jtm2";
  call.leading_declarations.emplace_back("jtm", jobtemplate_management_namespace());
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    return write_jobtemplate_element(out, job_template, execution_namespace().c_str(), "jtm2");
  };
  std::string selection = response_selection(execution_namespace()) + " xmlns:mgt='" + management_namespace() + "'";
  CJobTemplateExecutionResult* answered = nullptr;
  long code = run_call(call, fault, selection, [&](fd::xml::Document& document) -> long {
    CAutoRelease<CJobTemplateExecutionResult> made(CJobTemplateExecutionResult::create(nullptr));
    if (!made) return -3;
    fd::xml::Node response = required_element(document, "//vxm:ExecuteJobTemplateResponse");
    long read = 0;
    // One reading takes every JobInfo of the answer, so one is enough
    // however many the answer holds.
    for (const fd::xml::Node& child : element_children(response)) {
      if (child.localName() != "JobInfo") continue;
      IPmcPtrList<IJobInfo>* jobs = nullptr;
      read = read_job_info_list(document, "//vxm:ExecuteJobTemplateResponse", &jobs);
      if (read == 0) made->set_job_info_list(jobs);
      break;
    }
    // When the job reading fails, the result is detached without a list, and its get_job_info then
    // gives null.
    answered = made.detach();
    return read;
  });
  // The result goes out with the code of a failed job reading too.
  if (answered) *result = answered;
  return code;
}

}  // namespace NVxmi::detail
