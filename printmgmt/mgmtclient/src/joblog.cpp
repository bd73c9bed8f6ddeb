/*
 * Asks a device for the extent of its job log and for the jobs of one log. Both calls hold the
 * object lock through the exchange, read into a local and set the caller's pointer only when the
 * code is 0. Log entries go through read_job_info_list, so they become the same records as those
 * of a job list. The numbers of the log pass through leading_integer, which reports no errors.
 */
#include "joblog.h"

#include "job.h"
#include "namespaces.h"
#include "response_reading.h"

#include <fd/product.h>

#include <cctype>
#include <algorithm>
#include <climits>
#include <new>

namespace NVxmi::detail {

// Text after the digits is ignored: " 42x" gives 42. Without a leading number, as in "abc" or an
// empty text, the result is 0, which a caller cannot tell from a real 0.
long leading_integer(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  // Takes one sign at most; in "--5" the second one ends the number before any digit, giving 0.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  // Digits past the range of a long keep it at its bound.
  const unsigned long long limit = static_cast<unsigned long long>(LONG_MAX) + (negative ? 1 : 0);
  unsigned long long value = 0;
  // Above limit / 10 another digit must pass the bound, so the value is set to it without
  // multiplying, which could wrap. At limit / 10 exactly, min decides: with a 32-bit long,
  // 214748364 followed by 9 would be 2147483649 and becomes 2147483647.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = value > limit / 10 ? limit : std::min(limit, value * 10 + static_cast<unsigned>(text[at] - '0'));
  if (!negative) return static_cast<long>(value);
  // The size of LONG_MIN does not fit in a long, so it is returned directly instead of being cast
  // and negated.
  return value == limit ? LONG_MIN : -static_cast<long>(value);
}

const std::string& joblog_namespace() {
  static const std::string ns = interface_namespace("jobLog");
  return ns;
}

const std::string& external_accounting_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2006/05/vxm/management/jobLog");
  return ns;
}

IJobLogManagement* CJobLogManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CJobLogManagement(); });
}

long CJobLogManagement::get_joblog_info(IJobLogInfo** info, IFault** fault) {
  if (!info) return -2;
  CLogScope log("get_joblog_info");
  CCriticalSectionLock held(lock());
  if (!fault) return -2;
  CSoapCall call;
  call.operation = "GetJobLogInfo";
  call.ns = joblog_namespace();
  call.prefix = "jbl";
  IJobLogInfo* read = nullptr;
  long code = run_call(call, fault, response_selection(joblog_namespace()), [&](fd::xml::Document& document) -> long {
    CAutoRelease<CJobLogInfo> record(new (std::nothrow) CJobLogInfo);
    if (!record) return -3;
    fd::xml::Node response = required_element(document, "//vxm:GetJobLogInfoResponse");
    for (const fd::xml::Node& entry : element_children(response)) {
      // An answer without this element still succeeds, with a record on which no number was set.
      if (entry.localName() != "JobLogInfo") continue;
      for (const fd::xml::Node& n : element_children(entry)) {
        std::string name = n.localName();
        if (name == "NumberOfLogs") {
          record->set_number_of_logs(leading_integer(n.text()));
        } else if (name == "NewestLogNumber") {
          record->set_newest_log_number(leading_integer(n.text()));
        } else if (name == "OldestLogNumber") {
          record->set_oldest_log_number(leading_integer(n.text()));
        }
      }
    }
    read = record.detach();
    return 0;
  });
  if (code == 0) *info = read;
  return code;
}

long CJobLogManagement::joblog(long log_number, IPmcPtrList<IJobInfo>** jobs, IFault** fault,
                               bool external_accounting) {
  if (!jobs) return -2;
  CLogScope log("get_joblog");
  CCriticalSectionLock held(lock());
  if (!fault) return -2;
  CSoapCall call;
  call.operation = "GetJobLog";
  call.ns = joblog_namespace();
  call.prefix = "jbl";
  // The request is marked by an empty header element in a namespace of its own, hence the separate
  // prefix jbl2; the body stays the same.
  if (external_accounting) {
    call.write_header = [](CLoggedSerializer& out) {
      out.StartHeaderElement("ExternalAccounting", external_accounting_namespace().c_str(), 0, "", "NONE", "jbl2");
      out.EndHeaderElement();
    };
  }
  // This writer returns nothing, as it has no input to refuse; the job calls use write_checked to
  // stop with a code.
  call.write_body = [&](CLoggedSerializer& out) {
    out.StartElement("LogNumber", joblog_namespace().c_str(), "NONE", "jbl");
    out.WriteString(std::to_string(log_number).c_str());
    out.EndElement();
  };
  IPmcPtrList<IJobInfo>* read = nullptr;
  // A log without jobs gives 0 and an empty list, not null.
  long code = run_call(call, fault, response_selection(joblog_namespace()), [&](fd::xml::Document& document) {
    return read_job_info_list(document, "//vxm:GetJobLogResponse", &read);
  });
  if (code == 0) *jobs = read;
  return code;
}

}  // namespace NVxmi::detail
