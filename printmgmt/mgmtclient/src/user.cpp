/*
 * Adds, sets, deletes and reads a device's user records over SOAP. Adding and setting share store;
 * its writers turn records into User elements, and read_user turns answered User elements back
 * into records. Results gather in CResultLists and reach the caller only when the call ends with
 * 0. The plain operations hold the object's lock() while they build the request and read the
 * answer. CUserManagementSplit wraps a plain object and fetches a large scope of users through
 * several smaller get_user calls.
 */
#include "user.h"

#include "base64.h"
#include "fault.h"
#include "namespaces.h"
#include "operation_frame.h"
#include "ptr_list.h"
#include "string_buffer.h"

#include <NVxmiCommon.h>

#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

constexpr const char kPrefix[] = "usr";

// The Respond children of get_user in the order they are written.
constexpr struct {
  // Bits combine freely in get_user's RESPOND: 0x21 asks for UserID and Roles.
  unsigned long bit;
  const char* name;
} kRespond[] = {{0x1, "UserID"}, {0x2, "DisplayName"}, {0x4, "CardID"},
                {0x8, "Index"},  {0x10, "EncryptedPassword"}, {0x20, "Roles"}};

// "usr2" is declared on the first Role of each Roles element.
void write_roles(CBodyWriter& body, const std::vector<const char*>& texts) {
  CLoggedSerializer& out = body.serializer();
  body.start("Roles");
  bool declared = false;
  for (const char* role : texts) {
    // The declaration comes before StartElement so that it belongs to the Role about to open and
    // not to the enclosing Roles.
    if (!declared) out.SoapNamespace("usr2", user_role_namespace().c_str());
    declared = true;
    out.StartElement("Role", user_role_namespace().c_str(), "NONE", "usr2");
    // A null text still gives an empty Role element, so there is one element for each list entry.
    if (role) out.WriteString(role);
    out.EndElement();
  }
  body.end();
}

// One User element of an add or set request.
// A password (either form) or any text but the roles is set.
bool has_value(const IUserRecord& user) {
  // These are pointer tests: a field counts as soon as its getter returns non-null, even for an
  // empty text. A record holding nothing but roles does not count, and store leaves it out of the
  // request.
  return user.get_password() || user.get_encrypted_password() || user.get_new_user_id() || user.get_user_id() ||
         user.get_display_name() || user.get_display_name_wide() || user.get_card_id() || user.get_index();
}

long write_user(CBodyWriter& body, const IUserRecord& user, bool with_new_id, bool encryption) {
  // Everything that can refuse the record is checked before it is begun.
  std::vector<const char*> roles;
  if (user.get_roles() && list_items(user.get_roles(), roles) != 0) return -3;
  body.start("User");
  if (const char* v = user.get_user_id()) body.text("UserID", v);
  if (const char* v = user.get_display_name()) body.text("DisplayName", v);
  if (const char* v = user.get_card_id()) body.text("CardID", v);
  if (const char* v = user.get_index()) body.text("Index", v);
  // The plain password wins: when a record holds both forms, the encrypted one is not written.
  if (const char* password = user.get_password()) {
    body.text("Password", password);
  } else if (const char* encrypted = user.get_encrypted_password()) {
    if (long r = body.encrypted("EncryptedPassword", encrypted, encryption); r != 0) return r;
  }
  if (user.get_roles()) write_roles(body, roles);
  // Only SetUser can rename a user: UserID names the existing record and NewUserID the name it
  // gets. For AddUser a new id in the record is ignored.
  if (with_new_id) {
    if (const char* v = user.get_new_user_id()) body.text("NewUserID", v);
  }
  body.end();
  return 0;
}

// How the fields of an answered User element are found.
enum class Match { kUserNamespace, kAnyNamespace };

// The child of USER named NAME (in the user namespace, or in any).
fd::xml::Node field(const fd::xml::Node& user, const char* name, Match match) {
  // The "vxm" prefix resolves only because selection() binds it to the user namespace for the
  // call; change the two together.
  if (match == Match::kUserNamespace) return user.selectSingleNode(std::string("vxm:") + name);
  fd::xml::Node found;
  // The loop does not stop at a match, so the last child of that name wins when there are several.
  // Prefixes and namespaces are not looked at.
  for (fd::xml::Node child = user.firstChild(); child; child = child.nextSibling())
    if (child.nodeType() == fd::xml::NODE_ELEMENT && child.baseName() == name) found = child;
  return found;
}

// An answered User element as a new record in *OUT.
long read_user(const fd::xml::Node& element, Match match, IUserRecord** out) {
  auto* user = new (std::nothrow) CUserRecord();
  if (!user) return -3;
  // Owns the record until the detach at the end, so each early return frees it and *OUT is written
  // only for a fully read user.
  CAutoRelease<IUserRecord> held(user);
  // A missing element leaves its field unset, while a present but empty one sets an empty text;
  // callers can therefore tell the two apart only as far as the record's getters do.
  if (fd::xml::Node n = field(element, "UserID", match)) user->set_user_id(n.text().c_str());
  if (fd::xml::Node n = field(element, "DisplayName", match)) user->set_display_name(n.text().c_str());
  if (fd::xml::Node n = field(element, "CardID", match)) user->set_card_id(n.text().c_str());
  if (fd::xml::Node n = field(element, "Index", match)) user->set_index(n.text().c_str());
  if (fd::xml::Node n = field(element, "EncryptedPassword", match)) {
    CAutoRelease<IPmcStringBuffer<char>> text(create_string_buffer());
    if (!text) return -3;
    // A password that cannot be extracted, or is empty, does not fail the user: the record is
    // answered without one.
    if (extract_encrypted_data(n.xml().c_str(), text.get()) == 0 && text->length() > 0)
      user->set_encrypted_password(text->c_str());
  }
  if (fd::xml::Node roles = field(element, "Roles", match)) {
    long r = 0;
    CAutoRelease<IPmcPtrList<const char>> list(NCommon::create_const_char_list(&r));
    if (!list) return r ? r : -3;
    // Role is looked up through "usr2" whatever MATCH says, so each caller's selection string has
    // to bind that prefix.
    for (fd::xml::Node role : roles.selectNodes("usr2:Role")) {
      std::string text = role.text();
      if (long e = list->add_tail(text.c_str()); e != 0) return e;
    }
    // set_roles fills a list of the record's own, so the local one can be released on leaving this
    // block.
    if (long e = user->set_roles(list.get()); e != 0) return e;
  }
  *out = held.detach();
  return 0;
}

// The "mgt" binding is needed only where fault details are read from the answer, as store does;
// get_user leaves it out.
std::string selection(bool management) {
  std::string s = "xmlns:vxm='" + user_namespace() + "' xmlns:usr2='" + user_role_namespace() + "'";
  if (management) s += " xmlns:mgt='" + management_namespace() + "'";
  return s;
}

// A UserID or Index scope element.
void write_scope(CBodyWriter& body, const char* name, const IScope& scope) {
  if (!scope.is_specified()) return;
  CLoggedSerializer& out = body.serializer();
  body.start(name);
  if (const char* from = scope.get_from()) out.SoapAttribute("from", "", from, "");
  if (const char* to = scope.get_to()) out.SoapAttribute("to", "", to, "");
  // The flag, not the number, decides whether the attribute is written, so a count of 0 that was
  // set is still sent and differs from no count.
  bool present = false;
  long count = scope.get_count(&present);
  if (present) out.SoapAttribute("count", "", std::to_string(count).c_str(), "");
  body.end();
}

}  // namespace

const std::string& user_namespace() {
  static const std::string ns = interface_namespace("user");
  return ns;
}

// Roles have a namespace apart from the other user elements, which is why they carry a second
// prefix in requests and in selections.
const std::string& user_role_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2007/02/vxm/management/user");
  return ns;
}

// ---------------------------------------------------------------- records

long CUserRecord::set_roles(IPmcPtrList<const char>* roles) {
  // The old list goes first, so null simply clears the roles. If adding a text fails midway, the
  // record keeps those added so far and the code is returned; read_user then drops the whole
  // record.
  if (roles_) roles_->release();
  roles_ = nullptr;
  if (!roles) return 0;
  long r = 0;
  roles_ = NCommon::create_const_char_list(&r);
  if (!roles_) return r ? r : -3;
  std::vector<const char*> texts;
  if (list_items(roles, texts) != 0) return -3;
  for (const char* text : texts)
    if (long e = roles_->add_tail(text); e != 0) return e;
  return 0;
}

// -------------------------------------------------------------- interface

IUserManagement* CUserManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CUserManagement(); });
}

IUserRecord* CUserManagement::create_user_for_add(long* r) {
  return made<IUserRecord>(new (std::nothrow) CUserRecord(), r);
}
IUserReference* CUserManagement::create_user_reference(long* r) {
  return made<IUserReference>(new (std::nothrow) CUserReference(), r);
}
IPmcPtrList<IUserRecord>* CUserManagement::create_user_list_for_add(long* r) {
  return made(create_release_list<IUserRecord>(), r);
}
IPmcPtrList<IUserReference>* CUserManagement::create_user_reference_list(long* r) {
  return made(create_release_list<IUserReference>(), r);
}

long CUserManagement::add_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** added, IFault** fault,
                               IPmcPtrList<IFaultDetail>** user_faults) {
  // The operation name selects both the request element and the answer element, and decides in
  // store whether NewUserID is written.
  return store("add_user", "AddUser", users, added, fault, user_faults);
}

long CUserManagement::set_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** updated, IFault** fault,
                               IPmcPtrList<IFaultDetail>** user_faults) {
  return store("set_user", "SetUser", users, updated, fault, user_faults);
}

long CUserManagement::store(const char* method, const char* operation, IPmcPtrList<IUserRecord>* users,
                            IPmcPtrList<IUserRecord>** answered, IFault** fault,
                            IPmcPtrList<IFaultDetail>** user_faults) {
  CLogScope log(method);
  if (!answered) return -2;
  CCriticalSectionLock held(lock());
  if (!users || !fault) return -2;
  std::vector<IUserRecord*> records;
  if (list_items(users, records) != 0) return -3;
  // The view compares the characters; == on the bare pointers would compare addresses.
  const bool set = std::string_view(operation) == "SetUser";
  // Read once under the lock, so all records of one request are written with the same setting.
  const bool encryption = get_encryption();
  CSoapCall call = interface_call(operation, user_namespace(), kPrefix, false);
  // The writer that returns a code is used here because write_user can fail, on a list copy or an
  // encrypted password.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    CBodyWriter body(out, user_namespace(), kPrefix);
    for (IUserRecord* record : records) {
      // Empty records are passed over without an error, so the request can hold fewer User
      // elements than the caller's list has entries.
      if (!has_value(*record)) continue;
      if (long r = write_user(body, *record, set, encryption); r != 0) return r;
    }
    return 0;
  };
  CResultLists<IUserRecord> lists;
  const std::string response = "//vxm:" + std::string(operation) + "Response/vxm:";
  long code = run_call(call, fault, selection(true), [&](fd::xml::Document& d) -> long {
    if (!lists.made()) return -3;
    // Selected over the whole answer: no response element gives empty lists.
    for (fd::xml::Node node : d.selectNodes(response + "User")) {
      IUserRecord* user = nullptr;
      if (long r = read_user(node, Match::kUserNamespace, &user); r != 0) return r;
      // read_user has handed the record over. The list owns it once add_tail answers 0; after a
      // failure it is still ours to release.
      if (long r = lists.results()->add_tail(user); r != 0) {
        user->release();
        return r;
      }
    }
    // Faults standing beside the users do not fail the call. They are collected, so with three
    // users sent, two can come back in the result list and the third as a fault detail.
    for (fd::xml::Node node : d.selectNodes(response + "Fault")) {
      long r = 0;
      IFaultDetail* detail = create_fault_detail(node, "mgt", &r);
      if (!detail) return r ? r : -3;
      if (long e = lists.faults()->add_tail(detail); e != 0) {
        detail->release();
        return e;
      }
    }
    return 0;
  });
  // On any other code the lists stay with the local object and the caller's pointers are not set
  // here.
  if (code == 0) lists.hand_out(answered, user_faults);
  return code;
}

long CUserManagement::delete_user(IPmcPtrList<IUserReference>* references, IPmcPtrList<const char>** deleted,
                                  IFault** fault, IPmcPtrList<IFaultDetail>** user_faults) {
  CLogScope log("delete_user");
  if (!deleted) return -2;
  CCriticalSectionLock held(lock());
  if (!references || !fault) return -2;
  std::vector<IUserReference*> refs;
  if (list_items(references, refs) != 0) return -3;
  CSoapCall call = interface_call("DeleteUser", user_namespace(), kPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, user_namespace(), kPrefix);
    for (IUserReference* ref : refs) {
      // A reference needs an id or an index to name a user; one with neither is left out, and one
      // with both is sent with both.
      if (!ref->get_user_id() && !ref->get_index()) continue;
      body.start("User");
      if (const char* v = ref->get_user_id()) body.text("UserID", v);
      if (const char* v = ref->get_index()) body.text("Index", v);
      body.end();
    }
  };
  // The results are plain texts and not records, so their list comes from the text-list maker. A
  // failed allocation shows up in made(), hence no result pointer is passed.
  CResultLists<const char> lists(NCommon::create_const_char_list(nullptr));
  // The answer holds ids and faults but no roles, so "usr2" is not bound here.
  long code = run_call(call, fault, "xmlns:vxm='" + user_namespace() + "' xmlns:mgt='" + management_namespace() + "'",
                       [&](fd::xml::Document& d) -> long {
                         if (!lists.made()) return -3;
                         return walk_response(d, "DeleteUserResponse", nullptr, lists.faults(),
                                              [&](const fd::xml::Node& child, const std::string& name) -> long {
                                                // Returning 0 for other children ignores them
                                                // instead of ending the walk with an error.
                                                if (name != "UserID") return 0;
                                                return lists.results()->add_tail(child.text().c_str());
                                              });
                       });
  if (code == 0) lists.hand_out(deleted, user_faults);
  return code;
}

long CUserManagement::get_user(IPmcPtrList<const char>* user_ids, IScope* user_id_scope, IScope* index_scope,
                               IPmcStringBuffer<char>* context, unsigned long respond, IPmcPtrList<IUserRecord>** users,
                               IFault** fault) {
  CLogScope log("get_user");
  if (!users) return -2;
  CCriticalSectionLock held(lock());
  if (!fault) return -2;
  // At most one way of choosing users may be given: ids together with an index scope count 2 and
  // are refused. None at all counts 0 and is allowed; the request then carries no id or scope.
  if ((user_ids ? 1 : 0) + (user_id_scope ? 1 : 0) + (index_scope ? 1 : 0) > 1) return -2;
  std::vector<const char*> ids;
  if (user_ids && list_items(user_ids, ids) != 0) return -3;
  CSoapCall call = interface_call("GetUser", user_namespace(), kPrefix, true);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, user_namespace(), kPrefix);
    for (const char* id : ids) body.text("UserID", id);
    if (user_id_scope) write_scope(body, "UserIDScope", *user_id_scope);
    if (index_scope) write_scope(body, "IndexScope", *index_scope);
    // The same buffer is passed to walk_response with the answer, so it has to stay valid for the
    // whole call.
    body.context(context);
    // Only bits of the table count: a RESPOND of 0, or of 0x40 alone, leaves the Respond element
    // out altogether rather than writing it empty.
    bool any = false;
    for (const auto& r : kRespond) any = any || (respond & r.bit) != 0;
    if (!any) return;
    body.start("Respond");
    for (const auto& r : kRespond) {
      if (!(respond & r.bit)) continue;
      // The element is opened and closed without text, since its name alone says which field is
      // wanted.
      body.start(r.name);
      body.end();
    }
    body.end();
  };
  CResultLists<IUserRecord> lists;
  long code = run_call(call, fault, selection(false), [&](fd::xml::Document& d) -> long {
    if (!lists.made()) return -3;
    // GetUser answers carry no per-user faults.
    return walk_response(d, "GetUserResponse", context, nullptr,
                         [&](const fd::xml::Node& child, const std::string& name) -> long {
                           if (name != "User") return 0;
                           IUserRecord* user = nullptr;
                           // Fields are matched here by local name only, whereas store insists on
                           // the user namespace.
                           if (long r = read_user(child, Match::kAnyNamespace, &user); r != 0) return r;
                           long r = lists.results()->add_tail(user);
                           if (r != 0) user->release();
                           return r;
                         });
  });
  // No fault list goes to the caller, in line with the null given to walk_response above.
  if (code == 0) lists.hand_out(users, nullptr);
  return code;
}

// ------------------------------------------------------------------ paging

IUserManagement* CUserManagementSplit::create(const ISoapParameter* parameter, long* result, unsigned long chunk) {
  if (!parameter) {
    if (result) *result = -2;
    return nullptr;
  }
  // No result pointer goes down: a failure here shows as null and is reported below together with
  // a failed wrapper, as -3.
  IUserManagement* plain = CUserManagement::create(parameter, nullptr);
  IUserManagement* object = plain ? new (std::nothrow) CUserManagementSplit(plain, chunk) : nullptr;
  if (!object) {
    // The wrapper was not made, so nothing else holds the plain object.
    if (plain) plain->release();
    if (result) *result = -3;
    return nullptr;
  }
  return object;
}

long CUserManagementSplit::get_user(IPmcPtrList<const char>* user_ids, IScope* user_id_scope, IScope* index_scope,
                                    IPmcStringBuffer<char>* context, unsigned long respond,
                                    IPmcPtrList<IUserRecord>** users, IFault** fault) {
  // Named users, both scopes (refused by the plain form), no windows at all
  // (a chunk of 0) or a window that fits one request go as they are.
  IScope* scope = user_id_scope ? user_id_scope : index_scope;
  // Here at most one scope is set, and needs_split compares it with the chunk size. The plain
  // object makes its own argument checks for the requests passed on to it.
  if (user_ids || (user_id_scope && index_scope) || chunk_ == 0 ||
      !needs_split(nullptr, scope, chunk_, nullptr, nullptr))
    return plain_->get_user(user_ids, user_id_scope, index_scope, context, respond, users, fault);
  // Checked before splitting, because the plain object then sees run_split's list pointer and not
  // the caller's.
  if (!users || !fault) return -2;
  const bool by_index = index_scope != nullptr;
  // run_split calls the first function for a window of the scope and the second to get a user's
  // key, which must be of the scope's own kind: the index for an index scope, the user id
  // otherwise.
  return run_split<IUserRecord>(
      scope, chunk_, &progress_, create_release_list<IUserRecord>(),
      [&](IScope* window, IPmcPtrList<IUserRecord>** list) {
        // The window takes the place of the scope it was cut from and the other selectors are
        // null, which satisfies the plain form's rule of one selector at most. CONTEXT and RESPOND
        // are the same for each window.
        return by_index ? plain_->get_user(nullptr, nullptr, window, context, respond, list, fault)
                        : plain_->get_user(nullptr, window, nullptr, context, respond, list, fault);
      },
      [by_index](IUserRecord* user) { return by_index ? user->get_index() : user->get_user_id(); }, users);
}

}  // namespace NVxmi::detail
