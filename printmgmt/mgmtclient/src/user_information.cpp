/*
 * Reads and writes user-information records on a device through SOAP calls, and makes the objects
 * these calls take. An operation takes the management lock, checks its arguments, copies list
 * positions into vectors and fills a CSoapCall with functions that write header and body. run_call
 * then carries it out and passes the response to a reader, which turns UserInformation elements
 * into objects in a CResultLists. The caller receives those lists only when the final code is 0.
 * The paging form sits on top and calls the plain get once per window of a range.
 */
#include "user_information.h"

#include "namespaces.h"
#include "operation_frame.h"
#include "ptr_list.h"
#include "user_information_records.h"

#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

// The prefix of the elements written into requests. It is independent of the prefixes in
// selection(), which serve the handling of the response.
constexpr const char kPrefix[] = "usi";

// The newer user-information namespace ("vxm2" in selections).
const std::string& newer_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2005/4/vxm/management/user/information");
  return ns;
}

// The authentication agent's namespace of the ClientIdentifier header.
const std::string& agent_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2005/02/solvane/authenticationagent/1.00");
  return ns;
}

// Binds three prefixes, separated by blanks, in the form of xmlns declarations: vxm for this
// interface's own namespace, vxm2 for the newer one and mgt for the management namespace. Both
// operations pass the same text to run_call.
std::string selection() {
  return "xmlns:vxm='" + user_information_namespace() + "' xmlns:vxm2='" + newer_namespace() + "' xmlns:mgt='" +
         management_namespace() + "'";
}

// The Respond children in the order they are written.
constexpr struct {
  // Tested against the respond argument. A value of 33 is 1 + 32 and asks for
  // AuthorizedRightForInternal and MailAddress. No row has 16, so that bit alone asks for nothing.
  long bit;
  const char* name;
} kRespond[] = {{1, "AuthorizedRightForInternal"}, {2, "AuthorizedRightForExternal"}, {4, "AccountRecord"},
                {8, "UserNameForPoolService"},     {32, "MailAddress"},               {64, "AuthorizedRight"},
                {128, "EncryptedPasswordForPoolService"}};

// The ClientIdentifier header: written even when all four texts are null.
void write_client_identifier(CLoggedSerializer& out, const IClientIdentifier& client) {
  const std::string& ns = agent_namespace();
  out.StartHeaderElement("ClientIdentifier", ns.c_str(), 0, "", "NONE", "aug");
  // The texts are fetched once, in the order in which their elements are written.
  const struct {
    const char* name;
    const char* text;
  } parts[] = {{"Version", client.get_version()},
               {"ProductCode", client.get_product_code()},
               {"SerialNumber", client.get_serial_number()},
               {"Address", client.get_address()}};
  for (const auto& part : parts) {
    // Only a null text leaves its element out; an empty one still gets an element.
    if (!part.text) continue;
    out.StartHeaderElement(part.name, ns.c_str(), 0, "", "NONE", "aug");
    out.WriteString(part.text);
    out.EndHeaderElement();
  }
  out.EndHeaderElement();
}

// The UserInformation children of a response into USERS; the rest by the
// frame.
ChildReader users_into(IPmcPtrList<IUserInformation>* users) {
  // The list pointer is captured by value, so the list must outlive the returned reader. Returning
  // 0 for another element name passes it over without ending the walk.
  return [users](const fd::xml::Node& child, const std::string& name) -> long {
    if (name != "UserInformation") return 0;
    IUserInformation* user = nullptr;
    // On failure there is nothing to release here, because read_user_information stores into its
    // output only at its very end.
    if (long r = read_user_information(child, &user); r != 0) return r;
    long r = users->add_tail(user);
    // The list takes the user over only when add_tail succeeds; a refused one would otherwise be
    // lost.
    if (r != 0) user->release();
    return r;
  };
}

// For types that are complete after their default constructor. Those that need lists of their own
// from the start go through a make() function instead.
template <class T>
T* plain(long* result) {
  // An allocation that fails yields null rather than an exception, and made receives that null
  // together with the result pointer.
  return made<T>(new (std::nothrow) T(), result);
}

}  // namespace

// Built on the first call and kept until the program ends, so references and c_str() pointers
// taken from it stay valid during a request. Initialisation of a local static is thread-safe in
// C++.
const std::string& user_information_namespace() {
  static const std::string ns = interface_namespace("user/information");
  return ns;
}

// The lambda stands inside a member function and so may use the protected constructor, which
// create_management itself could not.
IUserInformationManagement* CUserInformationManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CUserInformationManagement(); });
}

// ------------------------------------------------------------- factories

ICounterItem* CUserInformationManagement::create_counter_item(long* r) { return plain<CCounterItem>(r); }
// Uses make() because a right carries a list of limits; make() returns null when either the right
// or its list cannot be allocated.
IAuthorizedRight* CUserInformationManagement::create_authorized_right_internal(long* r) {
  return made<IAuthorizedRight>(CAuthorizedRight::make(), r);
}
IAuthorizedRightExternal* CUserInformationManagement::create_authorized_right_external(long* r) {
  return plain<CAuthorizedRightExternal>(r);
}
IAccountRecord* CUserInformationManagement::create_account_record(long* r) { return plain<CAccountRecord>(r); }
IUserInformation* CUserInformationManagement::create_user_information(long* r) { return plain<CUserInformation>(r); }
ISheetsItem* CUserInformationManagement::create_counter_item_second(long* r) { return plain<CSheetsItem>(r); }
ICountsItem* CUserInformationManagement::create_counts(long* r) { return plain<CCountsItem>(r); }
IImpressions* CUserInformationManagement::create_impressions(long* r) { return plain<CImpressions>(r); }
IReceiveRecord* CUserInformationManagement::create_receive_record(long* r) { return plain<CReceiveRecord>(r); }
ISendRecord* CUserInformationManagement::create_send_record(long* r) { return plain<CSendRecord>(r); }
// The record arrives with empty lists for sheets and impressions, which a caller can fill through
// the getters.
IPrintRecord* CUserInformationManagement::create_print_record(long* r) {
  return made<IPrintRecord>(CPrintRecord::make(), r);
}
// Comes with its empty impressions list in place.
IScanRecord* CUserInformationManagement::create_scan_record(long* r) {
  return made<IScanRecord>(CScanRecord::make(), r);
}
// Comes with empty lists for send and receive records.
IFaxRecord* CUserInformationManagement::create_fax_record(long* r) { return made<IFaxRecord>(CFaxRecord::make(), r); }
IPmcPtrList<ICountsItem>* CUserInformationManagement::create_counts_list(long* r) {
  return made(create_release_list<ICountsItem>(), r);
}
IAuthority* CUserInformationManagement::create_authority(long* r) { return plain<CAuthority>(r); }
IPmcPtrList<ICounterItem>* CUserInformationManagement::create_counter_item_list(long* r) {
  return made(create_release_list<ICounterItem>(), r);
}
IPmcPtrList<IAuthorizedRight>* CUserInformationManagement::create_authorized_right_internal_list(long* r) {
  return made(create_release_list<IAuthorizedRight>(), r);
}
IPmcPtrList<IAuthorizedRightExternal>* CUserInformationManagement::create_authorized_right_external_list(long* r) {
  return made(create_release_list<IAuthorizedRightExternal>(), r);
}
IPmcPtrList<IUserInformation>* CUserInformationManagement::create_user_information_list(long* r) {
  return made(create_release_list<IUserInformation>(), r);
}
IPmcPtrList<ISheetsItem>* CUserInformationManagement::create_counter_item_second_list(long* r) {
  return made(create_release_list<ISheetsItem>(), r);
}
IPmcPtrList<IImpressions>* CUserInformationManagement::create_impressions_list(long* r) {
  return made(create_release_list<IImpressions>(), r);
}
IPmcPtrList<IReceiveRecord>* CUserInformationManagement::create_receive_record_list(long* r) {
  return made(create_release_list<IReceiveRecord>(), r);
}
IPmcPtrList<ISendRecord>* CUserInformationManagement::create_send_record_list(long* r) {
  return made(create_release_list<ISendRecord>(), r);
}
IClientIdentifier* CUserInformationManagement::create_client_identifier(long* r) {
  return plain<CClientIdentifier>(r);
}

// ------------------------------------------------------------ operations

long CUserInformationManagement::get_user_information(IPmcPtrList<const char>* user_ids, IScope* scope,
                                                      IPmcPtrList<const char>* special_user_ids,
                                                      IPmcStringBuffer<char>* context, long respond,
                                                      IPmcPtrList<IUserInformation>** result, IFault** fault,
                                                      IClientIdentifier* client) {
  CLogScope log("get_user_information");
  // Held until the method returns, thus across the whole exchange with the device. Calls on the
  // same manager from several threads run one after another.
  CCriticalSectionLock held(lock());
  // A missing output is refused before the device is asked.
  if (!result || !fault) return -2;
  // Users are chosen either by name or by range, and giving both is refused. Both may be null: the
  // body then gets a null scope.
  if (user_ids && scope) return -2;
  std::vector<const char*> ids;
  std::vector<const char*> special;
  // Both lists are walked before anything is sent, so a list that cannot be walked ends here with
  // -3 and no request.
  if (list_items(user_ids, ids) != 0 || list_items(special_user_ids, special) != 0) return -3;
  CSoapCall call = interface_call("GetUserInformation", user_information_namespace(), kPrefix, true);
  // Without a client the call gets no header writer at all. With one, the ClientIdentifier element
  // appears even if it has no parts.
  if (client) call.write_header = [client](CLoggedSerializer& out) { write_client_identifier(out, *client); };
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, user_information_namespace(), kPrefix);
    // The pointer decides, not the number of items: an empty list writes no UserID and does not
    // fall back to the scope.
    if (user_ids) {
      for (const char* id : ids) body.text("UserID", id);
    } else {
      body.scope(scope);
    }
    for (const char* id : special) body.text("SpecialUserID", id);
    body.context(context);
    bool any = false;
    // Only bits with a row in kRespond count, so an unknown bit does not produce an empty Respond
    // element.
    for (const auto& r : kRespond) any = any || (respond & r.bit) != 0;
    // Leaves the writer function, so anything to be written regardless of respond has to stand
    // before this line.
    if (!any) return;
    body.start("Respond");
    for (const auto& r : kRespond) {
      if (!(respond & r.bit)) continue;
      body.start(r.name);
      body.end();
    }
    body.end();
  };
  // Declared outside the reader because the lists have to survive run_call until they are handed
  // out. If they are not handed out, they remain with this object.
  CResultLists<IUserInformation> lists;
  long code = run_call(call, fault, selection(), [&](fd::xml::Document& d) {
    // The suffix matters: both returns of the lambda must have type long for its return type to be
    // deduced.
    if (!lists.made()) return -3L;
    // Per-user faults are not asked for here: they are skipped.
    return walk_response(d, "GetUserInformationResponse", context, nullptr, users_into(lists.results()));
  });
  // On any other code the caller's result pointer is left as it was, even if some users had
  // already been read. The null says that no fault list is wanted.
  if (code == 0) lists.hand_out(result, nullptr);
  return code;
}

// Sends the whole list as one request and gives back the users named in the response. A user with
// nothing set is passed over by write_user_information and adds no element.
long CUserInformationManagement::set_user_information(IPmcPtrList<IUserInformation>* users,
                                                      IPmcPtrList<IUserInformation>** result, IFault** fault,
                                                      IPmcPtrList<IFaultDetail>** item_faults) {
  CLogScope log("set_user_information");
  CCriticalSectionLock held(lock());
  // item_faults is not tested, since it may be null: hand_out gets a null in that place from
  // get_user_information as well.
  if (!users || !result || !fault) return -2;
  std::vector<IUserInformation*> records;
  if (list_items(users, records) != 0) return -3;
  // Read once under the lock, so that one setting holds for all records of the request.
  const bool encryption = get_encryption();
  CSoapCall call = interface_call("SetUserInformation", user_information_namespace(), kPrefix, false);
  // Uses write_checked, not write_body, because a record can be refused while it is written. The
  // first non-zero code ends the loop and later users are not looked at.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    for (IUserInformation* user : records) {
      if (long r = write_user_information(out, user_information_namespace(), kPrefix, *user, encryption); r != 0)
        return r;
    }
    return 0;
  };
  CResultLists<IUserInformation> lists;
  long code = run_call(call, fault, selection(), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    // Faults about single users are collected in lists.faults() here, whereas the get operation
    // passes null. There is no context to continue from, hence the other null.
    return walk_response(d, "SetUserInformationResponse", nullptr, lists.faults(), users_into(lists.results()));
  });
  if (code == 0) lists.hand_out(result, item_faults);
  return code;
}

// ------------------------------------------------------------------ paging

IUserInformationManagement* CUserInformationManagementSplit::create(const ISoapParameter* parameter, long* result,
                                                                     unsigned long chunk) {
  // Hands over two steps: the plain create, and a lambda that wraps its object. The chunk is
  // captured by value because the lambda needs it when the wrapper is built.
  return create_paging_management<IUserInformationManagement>(
      &CUserInformationManagement::create, parameter, chunk, result,
      [chunk](IUserInformationManagement* plain) -> IUserInformationManagement* {
        // Gives null when memory runs out; the plain object is then not yet owned by a wrapper.
        return new (std::nothrow) CUserInformationManagementSplit(plain, chunk);
      });
}

long CUserInformationManagementSplit::get_user_information(IPmcPtrList<const char>* user_ids, IScope* scope,
                                                           IPmcPtrList<const char>* special_user_ids,
                                                           IPmcStringBuffer<char>* context, long respond,
                                                           IPmcPtrList<IUserInformation>** result, IFault** fault,
                                                           IClientIdentifier* client) {
  // Named users, or a window that fits one request, go as they are.
  if (user_ids || !needs_split(nullptr, scope, chunk_, nullptr, nullptr))
    return plain_->get_user_information(user_ids, scope, special_user_ids, context, respond, result, fault, client);
  // Needed here because the windowed calls pass their own list pointer down, so the plain form's
  // test would not notice a missing result. The direct path above leaves the test to the plain
  // form.
  if (!result || !fault) return -2;
  // The scope is cut into windows and the users of the window calls are gathered in the one list
  // made here. progress_ goes by address, so the run reports to the same holder that
  // query_interface answers from.
  return run_split<IUserInformation>(
      scope, chunk_, &progress_, create_release_list<IUserInformation>(),
      [&](IScope* window, IPmcPtrList<IUserInformation>** list) {
        // The ID list is null by now, which keeps the plain form from refusing a window as a
        // second choice of users. The other arguments go unchanged into each call.
        return plain_->get_user_information(nullptr, window, special_user_ids, context, respond, list, fault, client);
      },
      [](IUserInformation* user) { return user->get_key(); }, result);
}

}  // namespace NVxmi::detail
