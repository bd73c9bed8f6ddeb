/*
 * Writes job requests, sends them through run_call and turns the answers into lists of job
 * records. A plain call checks its arguments, holds the object lock for the whole exchange and
 * gives run_call a writer and a reader. Both are lambdas over locals of the method, so they are
 * valid only while it runs. The reader stores its lists in locals, and the caller's list pointers
 * are set only when the code is 0. The paging form sends nothing itself: it passes a request on
 * whole or has run_split ask the plain object for one window after another.
 */
#include "job.h"

#include "namespaces.h"
#include "ptr_list.h"
#include "request_values.h"
#include "response_reading.h"
#include "split.h"

#include <fd/product.h>

#include <cstring>
#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

// Job states by value: the text of an answered Status element.
constexpr const char* kStates[] = {
    "other",      "unknown",     "created",   "pending",   "processing",         "interrupted",
    "retained",   "held",        "paused",    "terminating", "completed",        "completedWithError",
    "completedWithWarning",      "canceled",  "canceledByUser", "canceledBySystem",
};

// The standard fields of a Respond element, by bit.
constexpr const char* kFields[] = {"JobID", "Status", "StartTime", "CompleteTime", "User", "Name", "FaultReason"};

struct COperationName {
  long value;
  const char* element;
};
// Value 2 has no entry, so job_operation_name gives null for it and operate_job leaves such an
// item out of the request.
constexpr COperationName kOperations[] = {{1, "Cancel"}, {3, "Resume"}, {4, "Pause"}};

// A null text gives an empty element, which is how write_respond asks for a field by its name
// alone.
void write_job(CLoggedSerializer& out, const char* name, const char* text) {
  out.StartElement(name, job_namespace().c_str(), "NONE", "job");
  if (text) out.WriteString(text);
  out.EndElement();
}

// The Respond element: the standard fields of MASK, then each named group
// with its named values, in the device namespace.  Nothing when neither
// names a field.
long write_respond(CLoggedSerializer& out, unsigned long mask, IPmcPtrList<IJobInfoGroup>* groups) {
  bool open = false;
  // Opening is put off until the first field or named group turns up, because an element already
  // started could not be taken back.
  auto open_respond = [&] {
    if (open) return;
    out.StartElement("Respond", job_namespace().c_str(), "NONE", "job");
    open = true;
  };
  for (std::size_t bit = 0; bit < std::size(kFields); ++bit) {
    // A mask of 5 has bits 0 and 2 set and asks for JobID and StartTime. Bits beyond the last
    // entry of kFields are ignored.
    if (!(mask & (1ul << bit))) continue;
    open_respond();
    write_job(out, kFields[bit], nullptr);
  }
  std::vector<IJobInfoGroup*> group_items;
  if (list_items(groups, group_items) != 0) return -3;
  const char* device_ns = job_device_namespace().c_str();
  for (IJobInfoGroup* group : group_items) {
    const char* name = group->get_name();
    // Skipped before Respond is opened, so a list holding just unnamed groups writes nothing.
    if (!name) continue;
    std::vector<IValue*> values;
    if (list_items<IValue>(group, values) != 0) return -3;
    // A named group opens Respond even without values; it then goes out as an empty element.
    open_respond();
    out.StartElement(name, device_ns, "NONE", "job");
    for (IValue* value : values) {
      if (const char* field = value->get_name()) {
        out.StartElement(field, device_ns, "NONE", "job");
        out.EndElement();
      }
    }
    out.EndElement();
  }
  if (open) out.EndElement();
  return 0;
}

// One device-specific element of a job as a group: its name, and its child
// elements as values.
long read_group(const fd::xml::Node& node, IJobInfo* job) {
  CJobInfoGroup* group = CJobInfoGroup::create();
  if (!group) return -3;
  // Releases the group on every early return, together with the values added so far. It lets go
  // only after the job's list has taken the group.
  CAutoRelease<IJobInfoGroup> held(group);
  group->set_name_text(node.localName());
  for (fd::xml::Node n = node.firstChild(); n; n = n.nextSibling()) {
    if (n.nodeType() != fd::xml::NODE_ELEMENT) continue;
    IValue* value = create_value_object(nullptr);
    if (!value) return -3;
    value->set_name(n.localName().c_str());
    value->set_value(n.text().c_str());
    // The value still belongs to this function until add_tail succeeds, so a failed push has to
    // release it here.
    if (long r = group->add_tail(value); r != 0) {
      value->release();
      return r;
    }
  }
  if (long r = job->add_tail(group); r != 0) return r;
  held.detach();
  return 0;
}

// Children are told apart by local name, whatever their prefix. A repeated standard element
// replaces the earlier value, while any other element adds a further group to the job, even when
// its name has been seen before.
long read_job_info(const fd::xml::Node& entry, CJobInfo* job) {
  for (fd::xml::Node n = entry.firstChild(); n; n = n.nextSibling()) {
    if (n.nodeType() != fd::xml::NODE_ELEMENT) continue;
    std::string name = n.localName();
    if (name == "JobID") {
      job->set_job_id_text(n.text());
    } else if (name == "Status") {
      // A text that is not in kStates still sets the status, to kUnknown. The present flag of
      // get_status therefore tells whether the element was there, not whether its text was
      // understood.
      job->set_status(job_status_value(n.text().c_str()));
    } else if (name == "StartTime") {
      job->set_start_time_text(n.text());
    } else if (name == "CompleteTime") {
      job->set_complete_time_text(n.text());
    } else if (name == "Name") {
      job->set_name_text(n.text());
    } else if (name == "User") {
      job->set_user_text(n.text());
    } else if (name == "FaultReason") {
      job->set_fault_reason_text(n.text());
    } else if (long r = read_group(n, job); r != 0) {
      return r;
    }
  }
  return 0;
}

CSoapCall job_call(const char* operation) {
  CSoapCall call;
  call.operation = operation;
  call.ns = job_namespace();
  call.prefix = "job";
  return call;
}

}  // namespace

// The list has to exist before the group that takes it over. If the group cannot be allocated
// there is no owner yet, so the list is released by hand. CJobInfo::create follows the same order.
CJobInfoGroup* CJobInfoGroup::create() {
  IPmcPtrList<IValue>* values = create_release_list<IValue>();
  if (!values) return nullptr;
  auto* group = new (std::nothrow) CJobInfoGroup(values);
  if (!group) values->release();
  return group;
}

CJobInfo* CJobInfo::create() {
  IPmcPtrList<IJobInfoGroup>* groups = create_release_list<IJobInfoGroup>();
  if (!groups) return nullptr;
  auto* job = new (std::nothrow) CJobInfo(groups);
  if (!job) groups->release();
  return job;
}

// The value is the position in kStates: "created" gives 2 and "completed" gives 10. Reordering
// that table or inserting an entry would change the values callers receive.
long job_status_value(const char* text) {
  if (text) {
    for (std::size_t i = 0; i < std::size(kStates); ++i)
      if (std::strcmp(text, kStates[i]) == 0) return static_cast<long>(i);
  }
  return IJobInfo::kUnknown;
}

const char* job_operation_name(long operation) {
  for (const COperationName& o : kOperations)
    if (o.value == operation) return o.element;
  return nullptr;
}

// The text is made on the first call and kept until the program ends, so the c_str() pointers
// taken from it stay valid while a request is written. The language makes this first
// initialisation safe between threads.
const std::string& job_namespace() {
  static const std::string ns = interface_namespace("job");
  return ns;
}

const std::string& job_device_namespace() {
  static const std::string ns = interface_namespace("job/tarnwelby/device");
  return ns;
}

long read_job_info_list(fd::xml::Document& document, const std::string& xpath, IPmcPtrList<IJobInfo>** out) {
  CAutoRelease<IPmcPtrList<IJobInfo>> list(create_release_list<IJobInfo>());
  if (!list) return -3;
  // Throws when the element is missing; the list is already in its holder, so unwinding releases
  // it.
  fd::xml::Node response = required_element(document, xpath);
  for (fd::xml::Node n = response.firstChild(); n; n = n.nextSibling()) {
    if (n.nodeType() != fd::xml::NODE_ELEMENT || n.localName() != "JobInfo") continue;
    CJobInfo* job = CJobInfo::create();
    if (!job) return -3;
    // Covers the record until the list has accepted it. On a failure both holders release what
    // they have, and OUT is left untouched.
    CAutoRelease<IJobInfo> held(job);
    if (long r = read_job_info(n, job); r != 0) return r;
    if (long r = list->add_tail(job); r != 0) return r;
    held.detach();
  }
  *out = list.detach();
  return 0;
}

// ------------------------------------------------------------------- plain

IJobManagement* CJobManagement::create(const ISoapParameter* parameter, long* result) {
  // The constructor is protected, but a lambda written inside a member may call it, so the shared
  // helper can create the object without being a friend.
  return create_management(parameter, kServiceName, true, result, [] { return new (std::nothrow) CJobManagement(); });
}

namespace {
// The factories report failure by null alone; this adds the matching code for callers that passed
// RESULT.
template <class T>
T* made(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}
}  // namespace

IJobOperation* CJobManagement::create_job_operation(long* result) {
  return made<IJobOperation>(new (std::nothrow) CJobOperation, result);
}
IPmcPtrList<IJobOperation>* CJobManagement::create_job_operation_list(long* result) {
  return made(create_release_list<IJobOperation>(), result);
}
IJobInfoGroup* CJobManagement::create_job_info_group(long* result) {
  return made<IJobInfoGroup>(CJobInfoGroup::create(), result);
}
IPmcPtrList<IJobInfoGroup>* CJobManagement::create_job_info_group_list(long* result) {
  return made(create_release_list<IJobInfoGroup>(), result);
}

long CJobManagement::get_job_list(long list_type, const char* user, const char* job_client_id, const char* job_id,
                                  IScope* scope, unsigned long respond_fields,
                                  IPmcPtrList<IJobInfoGroup>* respond_groups, IPmcPtrList<IJobInfo>** jobs,
                                  IFault** fault, IPmcPtrList<ISortKey>* sort_keys, IScope* scope_after_sort) {
  if (!jobs) return -2;
  CLogScope log("get_job_list");
  CCriticalSectionLock held(lock());
  const bool use_scope = scope && scope->is_specified();
  const bool has_job_id = job_id && *job_id;
  // A specified scope and a job id exclude each other. An empty job id counts as none, so ""
  // together with a scope is accepted.
  if ((use_scope && has_job_id) || !fault) return -2;
  // Sort keys that cannot be written as given are refused before anything
  // is sent (as for job templates).
  std::vector<ISortKey*> key_items;
  // The keys are collected once, ahead of the writer, so the items checked here are the very ones
  // written later.
  if (list_items(sort_keys, key_items) != 0) return -3;
  for (ISortKey* k : key_items)
    if (long r = check_sortkey(k); r != 0) return r;
  CSoapCall call = job_call("GetJobList");
  call.declarations.emplace_back("mgt", management_namespace());
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    // Any other list type leaves the element out instead of failing.
    if (list_type == IJobManagement::kActive || list_type == IJobManagement::kCompleted)
      write_job(out, "ListType", list_type == IJobManagement::kActive ? "active" : "completed");
    if (user && *user) write_job(out, "User", user);
    if (job_client_id && *job_client_id) write_job(out, "JobClientID", job_client_id);
    if (use_scope) {
      write_scope(out, scope, "Scope", job_namespace(), "job");
    } else if (has_job_id) {
      write_job(out, "JobID", job_id);
    }
    if (long r = write_respond(out, respond_fields, respond_groups); r != 0) return r;
    if (!key_items.empty()) {
      out.StartElement("SortKeys", job_namespace().c_str(), "NONE", "job");
      for (ISortKey* k : key_items) write_sortkey(*k, job_namespace(), "job", out);
      out.EndElement();
    }
    // Depends on the list being passed, not on its having keys: an empty list writes no SortKeys,
    // yet the scope is still handed to write_scope.
    if (sort_keys) write_scope(out, scope_after_sort, "ScopeAfterSort", job_namespace(), "job");
    return 0;
  };
  IPmcPtrList<IJobInfo>* read = nullptr;
  long code = run_call(call, fault, response_selection(job_namespace()), [&](fd::xml::Document& document) {
    return read_job_info_list(document, "//vxm:GetJobListResponse", &read);
  });
  if (code == 0) *jobs = read;
  return code;
}

long CJobManagement::operate_job(IPmcPtrList<IJobOperation>* operations, IPmcPtrList<const char>** identifiers,
                                 IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) {
  if (!identifiers) return -2;
  CLogScope log("operate_job");
  CCriticalSectionLock held(lock());
  if (!fault || !operations) return -2;
  CSoapCall call = job_call("OperateJob");
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    std::vector<IJobOperation*> items;
    if (list_items(operations, items) != 0) return -3;
    for (IJobOperation* item : items) {
      bool present = false;
      long operation = item->get_operation(&present);
      const char* element = present ? job_operation_name(operation) : nullptr;
      const char* identifier = item->get_identifier();
      // An item without a known operation or without an identifier is passed over silently, and
      // the others are still sent. Items with operations 1, 2 and 4, all with identifiers, give
      // one Cancel and one Pause.
      if (element && identifier) write_job(out, element, identifier);
    }
    return 0;
  };
  IPmcPtrList<const char>* ids_read = nullptr;
  IPmcPtrList<IFaultDetail>* details_read = nullptr;
  // Binding mgt as well lets queries on this answer use that prefix next to those from
  // response_selection.
  std::string selection = response_selection(job_namespace()) + " xmlns:mgt='" + management_namespace() + "'";
  long code = run_call(call, fault, selection, [&](fd::xml::Document& document) -> long {
    fd::xml::Node response = required_element(document, "//vxm:OperateJobResponse");
    CAutoRelease<IPmcPtrList<const char>> ids(create_text_list<char>());
    CAutoRelease<IPmcPtrList<IFaultDetail>> details(create_release_list<IFaultDetail>());
    if (!ids || !details) return -3;
    // An empty response element is a success with two empty lists.
    if (response.hasChildNodes()) {
      // Identifiers and faults are taken wherever the answer holds them.
      for (fd::xml::Node n : document.selectNodes("//vxm:Identifier")) {
        std::string text = n.text();
        if (long r = ids->add_tail(text.c_str()); r != 0) return r;
      }
      // Faults are gathered in a pass of their own, so the position of a fault does not tell which
      // identifier it belongs to.
      for (fd::xml::Node n : document.selectNodes("//vxm:Fault"))
        if (long r = append_fault_detail(details.get(), n); r != 0) return r;
    }
    ids_read = ids.detach();
    details_read = details.detach();
    return 0;
  });
  if (code != 0) return code;
  *identifiers = ids_read;
  // The details are optional for the caller. When they are not wanted this method is their last
  // owner and must release them.
  if (fault_details) {
    *fault_details = details_read;
  } else {
    details_read->release();
  }
  return 0;
}

// ------------------------------------------------------------------ paging

IJobManagement* CJobManagementSplit::create(const ISoapParameter* parameter, long* result, unsigned long chunk) {
  return create_paging_management<IJobManagement>(
      &CJobManagement::create, parameter, chunk, result,
      [chunk](IJobManagement* plain) -> IJobManagement* { return new (std::nothrow) CJobManagementSplit(plain, chunk); });
}

long CJobManagementSplit::get_job_list(long list_type, const char* user, const char* job_client_id,
                                       const char* job_id, IScope* scope, unsigned long respond_fields,
                                       IPmcPtrList<IJobInfoGroup>* respond_groups, IPmcPtrList<IJobInfo>** jobs,
                                       IFault** fault, IPmcPtrList<ISortKey>* sort_keys, IScope* scope_after_sort) {
  // Without a split all arguments go on unchanged, sort keys included, and the plain object does
  // the checking.
  if (!needs_split(job_id, scope, chunk_, nullptr, nullptr))
    return plain_->get_job_list(list_type, user, job_client_id, job_id, scope, respond_fields, respond_groups, jobs,
                                fault, sort_keys, scope_after_sort);
  if (!jobs || !fault) return -2;
  // No lock is taken here. The plain object locks for each window separately, so another thread's
  // call may run between two windows.
  return run_split<IJobInfo>(
      scope, chunk_, nullptr, create_release_list<IJobInfo>(),
      [&](IScope* window, IPmcPtrList<IJobInfo>** list) {
        // The job id is null because the plain call refuses one next to a specified scope. With
        // null sort keys, neither SortKeys nor ScopeAfterSort is written for a window.
        return plain_->get_job_list(list_type, user, job_client_id, nullptr, window, respond_fields, respond_groups,
                                    list, fault, nullptr, nullptr);
      },
      [](IJobInfo* job) { return job->get_job_id(); }, jobs);
}

}  // namespace NVxmi::detail
