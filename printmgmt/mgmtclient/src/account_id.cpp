/*
 * Reads, sets and deletes account IDs on a device through SOAP calls, and offers a second form
 * that splits a long read into windows. An operation takes the object's lock, refuses missing
 * arguments with -2, builds a call whose body writer is filled in before run_call, and gathers the
 * answer in result lists that reach the caller after a zero code. Setting and deleting share one
 * path and differ in their names alone. The paging form owns a plain object and passes a read
 * straight to it when no split is needed.
 */
#include "account_id.h"

#include "namespaces.h"
#include "operation_frame.h"
#include "split.h"

#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

constexpr const char kPrefix[] = "acct";

// The AccountID children of a response as texts; the rest by the frame.
ChildReader account_ids_into(IPmcPtrList<const char>* ids) {
  // The list is captured as a bare pointer, so it must outlive the walk that uses this reader.
  return [ids](const fd::xml::Node& child, const std::string& name) -> long {
    // Zero lets the walk go on, so a child of another name is skipped without failing the call.
    if (name != "AccountID") return 0;
    std::string text = child.text();
    return ids->add_tail(text.c_str());
  };
}

}  // namespace

const std::string& account_namespace() {
  // Built on the first call and kept until the program ends, so the reference may be held by
  // callers.
  static const std::string ns = interface_namespace("account");
  return ns;
}

IAccountIDManagement* CAccountIDManagement::create(const ISoapParameter* parameter, long* result) {
  // The lambda stands inside a member, which is why it may use the protected constructor; out of
  // memory it yields null instead of throwing.
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CAccountIDManagement(); });
}

long CAccountIDManagement::get_accountid(IScope* scope, IPmcStringBuffer<char>* context,
                                         IPmcPtrList<const char>** account_ids, IFault** fault) {
  CLogScope log("get_accountid");
  CCriticalSectionLock held(lock());
  // A missing output is refused before the device is asked.
  if (!account_ids || !fault) return -2;
  CSoapCall call = interface_call("GetAccountID", account_namespace(), kPrefix, true);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, account_namespace(), kPrefix);
    body.scope(scope);
    body.context(context);
  };
  CResultLists<const char> lists(create_text_list<char>());
  long code = run_call(call, fault, selection_with_management(account_namespace()), [&](fd::xml::Document& d) {
    // The lambda has no written return type, so its returns must agree: a plain -3 would be an int
    // beside walk_response's long and would not compile.
    if (!lists.made()) return -3L;
    return walk_response(d, "GetAccountIDResponse", context, lists.faults(), account_ids_into(lists.results()));
  });
  // After a failure *account_ids keeps what the caller had in it. The null stands where change
  // passes its fault details, for which this method has no output.
  if (code == 0) lists.hand_out(account_ids, nullptr);
  return code;
}

long CAccountIDManagement::set_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered,
                                         IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) {
  return change("set_accountid", "SetAccountID", account_ids, answered, fault, fault_details);
}

long CAccountIDManagement::delete_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered,
                                            IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) {
  return change("delete_accountid", "DeleteAccountID", account_ids, answered, fault, fault_details);
}

// Both changes run here: the method name goes to the log, the operation name to the request and,
// with a suffix, to the answer.
long CAccountIDManagement::change(const char* method, const char* operation, IPmcPtrList<const char>* account_ids,
                                  IPmcPtrList<const char>** answered, IFault** fault,
                                  IPmcPtrList<IFaultDetail>** fault_details) {
  CLogScope log(method);
  CCriticalSectionLock held(lock());
  // fault_details is not part of this test; it goes to hand_out as the caller gave it.
  if (!account_ids || !answered || !fault) return -2;
  std::vector<const char*> ids;
  // The IDs are collected before the call is built, so a list that cannot be read ends in -3 with
  // nothing sent.
  if (list_items(account_ids, ids) != 0) return -3;
  CSoapCall call = interface_call(operation, account_namespace(), kPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, account_namespace(), kPrefix);
    for (const char* id : ids) body.text("AccountID", id);
  };
  CResultLists<const char> lists(create_text_list<char>());
  // The answer's element name follows from the operation: SetAccountID is answered by
  // SetAccountIDResponse.
  const std::string response = std::string(operation) + "Response";
  long code = run_call(call, fault, selection_with_management(account_namespace()), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    // The answer's Context means nothing here.
    return walk_response(d, response.c_str(), nullptr, lists.faults(), account_ids_into(lists.results()));
  });
  if (code == 0) lists.hand_out(answered, fault_details);
  return code;
}

// ------------------------------------------------------------------ paging

IAccountIDManagement* CAccountIDManagementSplit::create(const ISoapParameter* parameter, long* result,
                                                         unsigned long chunk) {
  return create_paging_management<IAccountIDManagement>(
      &CAccountIDManagement::create, parameter, chunk, result,
      [chunk](IAccountIDManagement* plain) -> IAccountIDManagement* {
        return new (std::nothrow) CAccountIDManagementSplit(plain, chunk);
      });
}

long CAccountIDManagementSplit::get_accountid(IScope* scope, IPmcStringBuffer<char>* context,
                                              IPmcPtrList<const char>** account_ids, IFault** fault) {
  // No lock is taken in this form. The plain object locks inside its own get_accountid, once per
  // window, so another call may run between two windows.
  if (!needs_split(nullptr, scope, chunk_, nullptr, nullptr))
    return plain_->get_accountid(scope, context, account_ids, fault);
  // The direct path above leaves this test to the plain object; here it has to come before the
  // list for the merged result is made.
  if (!account_ids || !fault) return -2;
  return run_split<const char>(
      scope, chunk_, nullptr, create_text_list<char>(),
      [&](IScope* window, IPmcPtrList<const char>** list) {
        return plain_->get_accountid(window, context, list, fault);
      },
      [](const char* id) { return id; }, account_ids);
}

}  // namespace NVxmi::detail
