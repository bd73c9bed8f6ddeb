/*
 * Reads and sets the owners of job templates on the device. Requests are described in CSoapCall
 * objects in the owner namespace, with bodies written by callbacks, and answers go through one
 * shared entry reader that turns JobTemplate elements into owner records. Results are collected in
 * local lists and reach the caller's pointers after run_call has returned 0. The paging form owns
 * a plain object, splits a large read into windows that it sends through that object, and passes
 * the other calls on.
 */
#include "jobtemplate_owner.h"

#include "namespaces.h"
#include "ptr_list.h"
#include "request_values.h"
#include "response_reading.h"
#include "split.h"

#include <new>

namespace NVxmi::detail {
namespace {

// The index is the owner type: 0 is UserID and 1 is MailBoxID. owner_type_name and
// owner_type_value both carry the bound of two entries in their own code, so a new entry needs a
// change in both.
constexpr const char* kOwnerTypes[] = {"UserID", "MailBoxID"};

std::string owner_selection() { return response_selection(owner_namespace()); }

CSoapCall owner_call(const char* operation) {
  CSoapCall call;
  call.operation = operation;
  call.ns = owner_namespace();
  call.prefix = "jto";
  return call;
}

void write_text_element(CLoggedSerializer& out, const char* name, const char* text) {
  out.StartElement(name, owner_namespace().c_str(), "NONE", "jto");
  out.WriteString(text);
  out.EndElement();
}

// Reads the JobTemplate children of RESPONSE into OWNERS; Fault children
// into DETAILS when given, Context into CONTEXT when given.
long read_owner_entries(const fd::xml::Node& response, IPmcPtrList<IJobTemplateOwner>* owners,
                        IPmcPtrList<IFaultDetail>* details, IPmcStringBuffer<char>* context) {
  // Children with other names are skipped. The first failing step ends the walk with its code;
  // entries read so far stay in OWNERS, which both callers hold in an auto-release holder and so
  // drop on failure.
  for (const fd::xml::Node& child : element_children(response)) {
    std::string name = child.localName();
    if (name == "JobTemplate") {
      IJobTemplateOwner* owner = read_owner_entry(child);
      if (!owner) return -3;
      if (long r = owners->add_tail(owner); r != 0) {
        // A failed add_tail leaves the record with this function, so it is released here; after a
        // successful one it belongs to the list.
        owner->release();
        return r;
      }
    } else if (name == "Fault" && details) {
      // Without DETAILS a Fault child matches no branch and is passed over, as happens for
      // GetJobTemplateOwner answers.
      if (long r = append_fault_detail(details, child); r != 0) return r;
    } else if (name == "Context") {
      if (long r = read_context(context, child); r != 0) return r;
    }
  }
  return 0;
}

}  // namespace

bool CJobTemplateOwner::has_content(const IJobTemplateOwner& owner) {
  bool present = false;
  // The returned type is ignored, since 0 is a real type (UserID); PRESENT alone tells whether one
  // was set.
  owner.get_owner_type(&present);
  return owner.get_identifier() || owner.get_owner() || present;
}

// The range check comes before the index, so a value such as 2 or -1 gives null instead of reading
// outside the table.
const char* owner_type_name(long type) { return type == 0 || type == 1 ? kOwnerTypes[type] : nullptr; }

// The match is exact, including case, and its index is the result: "MailBoxID" gives 1. An unknown
// name gives 0, the same value as "UserID", so the result alone cannot tell the two apart.
long owner_type_value(const char* name) {
  if (name) {
    for (long i = 0; i < 2; ++i)
      if (std::string(name) == kOwnerTypes[i]) return i;
  }
  return 0;
}

const std::string& owner_namespace() {
  static const std::string ns = interface_namespace("jobTemplate/owner");
  return ns;
}

long write_jobtemplate_owner(CLoggedSerializer& out, const IJobTemplateOwner* owner, const char* ns,
                             const char* prefix) {
  if (!ns || !prefix) return -2;
  if (!owner) return 0;
  out.StartElement("Owner", ns, "NONE", prefix);
  bool present = false;
  long type = owner->get_owner_type(&present);
  // A missing type and one outside the table both leave NAME null, and Owner then goes out without
  // a child. Type 1 with the owner "42" gives an Owner holding jto:MailBoxID with the text 42;
  // type 5 gives an empty Owner.
  if (const char* name = present ? owner_type_name(type) : nullptr) {
    out.StartElement(name, owner_namespace().c_str(), "NONE", "jto");
    if (const char* text = owner->get_owner()) out.WriteString(text);
    out.EndElement();
  }
  out.EndElement();
  return 0;
}

IJobTemplateOwner* read_owner_entry(const fd::xml::Node& entry) {
  auto* owner = new (std::nothrow) CJobTemplateOwner;
  if (!owner) return nullptr;
  for (const fd::xml::Node& child : element_children(entry)) {
    std::string name = child.localName();
    if (name == "Identifier") {
      owner->set_identifier(child.text().c_str());
    } else if (name == "Owner") {
      std::vector<fd::xml::Node> inner = element_children(child);
      // An Owner without child elements leaves owner and type untouched, rather than reading as
      // type 0.
      if (inner.empty()) continue;
      // The name of the first child carries the type and its text the owner; further children are
      // not looked at.
      owner->set_owner_type(owner_type_value(inner.front().localName().c_str()));
      owner->set_owner(inner.front().text().c_str());
    }
  }
  return owner;
}

// ------------------------------------------------------------------- plain

IJobTemplateOwnerManagement* CJobTemplateOwnerManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CJobTemplateOwnerManagement(); });
}

IJobTemplateOwner* CJobTemplateOwnerManagement::create_jobtemplate_owner(long* result) {
  IJobTemplateOwner* owner = new (std::nothrow) CJobTemplateOwner;
  if (result) *result = owner ? 0 : -3;
  return owner;
}

IPmcPtrList<IJobTemplateOwner>* CJobTemplateOwnerManagement::create_jobtemplate_owner_list(long* result) {
  IPmcPtrList<IJobTemplateOwner>* list = create_release_list<IJobTemplateOwner>();
  if (result) *result = list ? 0 : -3;
  return list;
}

long CJobTemplateOwnerManagement::get_jobtemplate_owner(const char* identifier, IScope* scope,
                                                        IPmcStringBuffer<char>* context,
                                                        IPmcPtrList<IJobTemplateOwner>** owners, IFault** fault) {
  if (!owners) return -2;
  CLogScope log("get_jobtemplate_owner");
  CCriticalSectionLock held(lock());
  // An identifier and a scope exclude each other, as the body writes one or the other. Both may be
  // null; write_scope is then called with the null scope.
  if (!fault || (identifier && scope)) return -2;
  CSoapCall call = owner_call("GetJobTemplateOwner");
  call.declarations.emplace_back("mgt", management_namespace());
  call.write_body = [&](CLoggedSerializer& out) {
    if (identifier) {
      write_text_element(out, "Identifier", identifier);
    } else {
      write_scope(out, scope, "Scope", owner_namespace(), "jto");
    }
    // The same buffer is given to read_owner_entries below, so the context is sent with the
    // request and read again from the answer.
    write_context(out, context, owner_namespace(), "jto");
  };
  // Filled inside the reader and handed out after run_call, so *owners stays as it was when the
  // call fails.
  IPmcPtrList<IJobTemplateOwner>* read = nullptr;
  long result = run_call(call, fault, owner_selection(), [&](fd::xml::Document& document) -> long {
    fd::xml::Node response = required_element(document, "//vxm:GetJobTemplateOwnerResponse");
    CAutoRelease<IPmcPtrList<IJobTemplateOwner>> list(create_release_list<IJobTemplateOwner>());
    if (!list) return -3;
    if (long r = read_owner_entries(response, list.get(), nullptr, context); r != 0) return r;
    read = list.detach();
    return 0;
  });
  if (result == 0) *owners = read;
  return result;
}

long CJobTemplateOwnerManagement::set_jobtemplate_owner(IPmcPtrList<IJobTemplateOwner>* owners,
                                                        IPmcPtrList<IJobTemplateOwner>** result,
                                                        IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) {
  if (!result) return -2;
  CLogScope log("set_jobtemplate_owner");
  CCriticalSectionLock held(lock());
  if (!owners || !fault) return -2;
  CSoapCall call = owner_call("SetJobTemplateOwner");
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    long made = 0;
    IPmcPosition* at = owners->create_head_position(&made);
    if (!at) return -3;
    long code = 0;
    // CODE is tested before the next record is fetched, so a failed write stops the walk. The
    // continue below still runs get_next, so an empty record is stepped over and does not hold up
    // the loop.
    for (IJobTemplateOwner* owner; code == 0 && (owner = owners->get_data(at)) != nullptr; owners->get_next(at)) {
      if (!CJobTemplateOwner::has_content(*owner)) continue;
      out.StartElement("JobTemplate", owner_namespace().c_str(), "NONE", "jto");
      if (const char* identifier = owner->get_identifier()) write_text_element(out, "Identifier", identifier);
      code = write_jobtemplate_owner(out, owner, owner_namespace().c_str(), "jto");
      // Closed before CODE is tested again, so the element is ended after a failed Owner too.
      out.EndElement();
    }
    // Both ways out of the loop lead here, so the position is given back after a failure as well.
    owners->destroy_position(at);
    return code;
  };
  IPmcPtrList<IJobTemplateOwner>* read = nullptr;
  IPmcPtrList<IFaultDetail>* details_read = nullptr;
  std::string selection = owner_selection() + " xmlns:mgt='" + management_namespace() + "'";
  long code = run_call(call, fault, selection, [&](fd::xml::Document& document) -> long {
    fd::xml::Node response = required_element(document, "//vxm:SetJobTemplateOwnerResponse");
    CAutoRelease<IPmcPtrList<IJobTemplateOwner>> list(create_release_list<IJobTemplateOwner>());
    CAutoRelease<IPmcPtrList<IFaultDetail>> details(create_release_list<IFaultDetail>());
    if (!list || !details) return -3;
    // An answered Context is not read here.
    if (long r = read_owner_entries(response, list.get(), details.get(), nullptr); r != 0) return r;
    // The two lists are detached together after the last step that can fail; until then their
    // holders release them on an early return.
    read = list.detach();
    details_read = details.detach();
    return 0;
  });
  if (code != 0) return code;
  *result = read;
  if (fault_details) {
    *fault_details = details_read;
  } else {
    // The fault list is read whether or not the caller wants it, and by now no holder owns it, so
    // it has to be released here.
    details_read->release();
  }
  return 0;
}

// ------------------------------------------------------------------ paging

IJobTemplateOwnerManagement* CJobTemplateOwnerManagementSplit::create(const ISoapParameter* parameter, long* result,
                                                                      unsigned long chunk) {
  // The wrapper function hands PLAIN to the new paging object, which releases it in its
  // destructor.
  return create_paging_management<IJobTemplateOwnerManagement>(
      &CJobTemplateOwnerManagement::create, parameter, chunk, result,
      [chunk](IJobTemplateOwnerManagement* plain) -> IJobTemplateOwnerManagement* {
        return new (std::nothrow) CJobTemplateOwnerManagementSplit(plain, chunk);
      });
}

long CJobTemplateOwnerManagementSplit::get_jobtemplate_owner(const char* identifier, IScope* scope,
                                                             IPmcStringBuffer<char>* context,
                                                             IPmcPtrList<IJobTemplateOwner>** owners,
                                                             IFault** fault) {
  if (!needs_split(identifier, scope, chunk_, nullptr, nullptr))
    return plain_->get_jobtemplate_owner(identifier, scope, context, owners, fault);
  // In the split case the plain object sees the list pointer of a window and not OWNERS, so its
  // own check does not cover this one.
  if (!owners) return -2;
  return run_split<IJobTemplateOwner>(
      scope, chunk_, nullptr, create_release_list<IJobTemplateOwner>(),
      [&](IScope* window, IPmcPtrList<IJobTemplateOwner>** list) {
        // Windows are asked for by scope, so the identifier is null; the plain object refuses the
        // two together. The context buffer is shared by the windows.
        return plain_->get_jobtemplate_owner(nullptr, window, context, list, fault);
      },
      [](IJobTemplateOwner* owner) { return owner->get_identifier(); }, owners);
}

}  // namespace NVxmi::detail
