/*
 * Turns mailbox records and keys into request XML and answers back into records. Each operation of
 * the plain class takes the lock, checks its arguments, builds a CSoapCall whose callback writes
 * the body, and gives run_call a reader that fills a CResultLists; the lists reach the caller only
 * when the code is 0. Adding and setting share one method. The paging class wraps a plain object,
 * passes the other operations straight to it and adds work of its own only in get_mailbox, where a
 * scope is read window by window.
 */
#include "mailbox.h"

#include "base64.h"
#include "namespaces.h"
#include "operation_frame.h"
#include "ptr_list.h"
#include "split.h"
#include "string_buffer.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

constexpr const char kPrefix[] = "mb";
// Both mode lookups go through this table, and write_record compares the same number with
// IMailBoxRecord::kNone, so the order has to agree with the interface's mode constants.
constexpr const char* kModes[] = {"None", "Read", "Write", "Always"};

bool has_text(const char* text) { return text && *text; }

// One record as a MailBox element (nothing for a record without a value).
long write_record(CBodyWriter& body, const IMailBoxRecord& record, bool encryption) {
  // Answering 0 lets the remaining records go out. The test also counts values that are not
  // written below, such as the number of documents or the permissions; a record holding only those
  // gives a MailBox element without children.
  if (!CMailBoxRecord::has_value(record)) return 0;
  body.start("MailBox");
  // The texts are tested for null and not for emptiness, so an empty string that the getter
  // returns is still passed to the body.
  if (const char* id = record.get_identifier()) body.text("Identifier", id);
  if (const char* name = record.get_name()) body.text("Name", name);
  bool present = false;
  long mode = record.get_password_mode(&present);
  // A mode outside the table has no text: PasswordMode is then left out and mode_none stays false.
  // The variable present is reused by each getter below, so every test must directly follow its
  // own getter.
  const char* mode_text = present ? password_mode_text(mode) : nullptr;
  if (mode_text) body.text("PasswordMode", mode_text);
  const bool mode_none = mode_text && mode == IMailBoxRecord::kNone;
  bool on = record.get_document_auto_delete(&present);
  if (present) body.boolean("DocumentAutoDelete", on);
  on = record.get_document_time_limit_delete(&present);
  if (present) body.boolean("DocumentTimeLimitDelete", on);
  if (const char* owner = record.get_owner()) body.text("Owner", owner);
  if (const char* id = record.get_job_template_id()) body.text("JobTemplateID", id);
  on = record.get_job_template_auto_run(&present);
  if (present) body.boolean("JobTemplateAutoRun", on);
  if (const char* password = record.get_password()) body.text("Password", password);
  // Mode "None" clears the box's password, whatever new one the record holds.
  const char* new_password = record.get_new_password();
  // With mode "None" and a new password "1234", an empty NewPassword is sent. With another mode,
  // or none, "1234" is sent and an encrypted value beside it is ignored. The encrypted value is
  // used only when there is neither a clear one nor mode "None".
  if (new_password || mode_none) {
    body.text("NewPassword", mode_none ? "" : new_password);
  } else if (const char* encrypted = record.get_encrypted_new_password()) {
    // Leaving here keeps the MailBox element open. That does no harm to the device, because the
    // code travels through write_checked and send_request returns before the message is ended.
    if (long r = body.encrypted("EncryptedNewPassword", encrypted, encryption); r != 0) return r;
  }
  body.end();
  return 0;
}

void write_key(CBodyWriter& body, const IMailBoxKey& key) {
  const char* id = key.get_identifier();
  const char* password = key.get_password();
  // A key without any text adds nothing to the request. Once one part has text, the other is
  // written as well if it is not null, even when empty.
  if (!has_text(id) && !has_text(password)) return;
  body.start("MailBox");
  if (id) body.text("Identifier", id);
  if (password) body.text("Password", password);
  body.end();
}

// A signed decimal number at the start of TEXT (blanks and a sign before
// it), 0 without digits; kept within 32 bits.
long leading_number(const std::string& text) {
  // strtoll stops at the first character that is not a digit and saturates on overflow, so numbers
  // of any length reach the limits below: "12 boxes" gives 12 and "3000000000" gives 2147483647.
  long long n = std::strtoll(text.c_str(), nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<long>(n);
}

long read_record(const fd::xml::Node& element, IPmcPtrList<IMailBoxRecord>* out) {
  auto* record = new (std::nothrow) CMailBoxRecord;
  if (!record) return -3;
  // Releases the record on every early return until the list has taken it over.
  CAutoRelease<IMailBoxRecord> held(record);
  for (fd::xml::Node n = element.firstChild(); n; n = n.nextSibling()) {
    if (n.nodeType() != fd::xml::NODE_ELEMENT) continue;
    // Local names are compared, so the namespace prefix used in the answer does not matter.
    const std::string name = n.localName();
    // Handled before the plain texts because the extraction works on the element's XML, not on its
    // text.
    if (name == "EncryptedPassword") {
      CAutoRelease<IPmcStringBuffer<char>> text(create_string_buffer());
      if (!text) return -3;
      // An element without EncryptedData leaves the field empty.
      if (extract_encrypted_data(n.xml().c_str(), text.get()) == 0) record->set_encrypted_password(text->c_str());
      continue;
    }
    if (name == "Permissions") {
      // A Permissions element without a true child still stores 0, which differs from no element
      // at all, where the value stays absent. Read "true" with Write "false" stores
      // kPermissionRead alone. The text must be exactly "true"; "1" does not count.
      long bits = 0;
      for (fd::xml::Node p = n.firstChild(); p; p = p.nextSibling()) {
        if (p.nodeType() != fd::xml::NODE_ELEMENT || p.text() != "true") continue;
        const std::string which = p.localName();
        if (which == "Read") bits |= IMailBoxRecord::kPermissionRead;
        if (which == "Write") bits |= IMailBoxRecord::kPermissionWrite;
      }
      record->set_permissions(bits);
      continue;
    }
    const std::string text = n.text();
    if (name == "Identifier") {
      record->set_identifier(text.c_str());
    } else if (name == "Name") {
      record->set_name(text.c_str());
    } else if (name == "PasswordMode") {
      // An unknown mode stays unknown: read as "None" it would clear the
      // box's password when the record is written back.
      if (long mode = password_mode_value(text.c_str()); mode >= 0) record->set_password_mode(mode);
    } else if (name == "DocumentAutoDelete") {
      // Any text other than "true" is stored as a present false, here and for the two flags below.
      record->set_document_auto_delete(text == "true");
    } else if (name == "DocumentTimeLimitDelete") {
      record->set_document_time_limit_delete(text == "true");
    } else if (name == "JobTemplateAutoRun") {
      record->set_job_template_auto_run(text == "true");
    } else if (name == "Owner") {
      record->set_owner(text.c_str());
    } else if (name == "JobTemplateID") {
      record->set_job_template_id(text.c_str());
    } else if (name == "NumberOfDocument") {
      record->set_number_of_document(leading_number(text));
    }
  }
  // When the list refuses the record, held still owns and releases it. After success held must let
  // go, or the record would be released a second time when its list is.
  if (long r = out->add_tail(record); r != 0) return r;
  held.detach();
  return 0;
}

// Makes the child callback shared by change and get_mailbox. It captures the bare list pointer, so
// the list must outlive the walk; both callers keep it in a local CResultLists. Children with
// other names are passed over with 0.
ChildReader records_into(IPmcPtrList<IMailBoxRecord>* out) {
  return [out](const fd::xml::Node& child, const std::string& name) -> long {
    return name == "MailBox" ? read_record(child, out) : 0;
  };
}

}  // namespace

const std::string& mailbox_namespace() {
  // Built on the first call and kept, so the returned reference stays valid for later calls and
  // for the callbacks that use it.
  static const std::string ns = interface_namespace("mailbox");
  return ns;
}

const char* password_mode_text(long mode) { return table_text(kModes, mode); }
long password_mode_value(const char* text) { return table_value(kModes, text, -1); }

// Optional values count by presence, even when they are false or 0. Passwords count when not null,
// so an empty one counts. The other texts need at least one character. A record with only an empty
// identifier therefore has no value, while one with only DocumentAutoDelete set to false has one.
bool CMailBoxRecord::has_value(const IMailBoxRecord& r) {
  bool present = false;
  // The getters return either long or bool, hence the generic parameter; the returned value itself
  // is dropped.
  auto any_present = [&](auto getter) {
    bool p = false;
    (r.*getter)(&p);
    present = present || p;
  };
  any_present(&IMailBoxRecord::get_password_mode);
  any_present(&IMailBoxRecord::get_document_auto_delete);
  any_present(&IMailBoxRecord::get_document_time_limit_delete);
  any_present(&IMailBoxRecord::get_job_template_auto_run);
  any_present(&IMailBoxRecord::get_number_of_document);
  any_present(&IMailBoxRecord::get_permissions);
  return present || r.get_password() || r.get_encrypted_password() || r.get_new_password() ||
         r.get_encrypted_new_password() || has_text(r.get_identifier()) || has_text(r.get_name()) ||
         has_text(r.get_owner()) || has_text(r.get_job_template_id());
}

IMailBoxManagement* CMailBoxManagement::create(const ISoapParameter* parameter, long* result) {
  // The object is made in a lambda written inside this member function, since the constructor is
  // protected and outside code cannot call it.
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CMailBoxManagement(); });
}

IMailBoxRecord* CMailBoxManagement::create_mailbox(long* result) {
  return made<IMailBoxRecord>(new (std::nothrow) CMailBoxRecord, result);
}

IMailBoxKey* CMailBoxManagement::create_mailbox_key(long* result) {
  return made<IMailBoxKey>(new (std::nothrow) CMailBoxKey, result);
}

IPmcPtrList<IMailBoxRecord>* CMailBoxManagement::create_mailbox_list(long* result) {
  return made(create_release_list<IMailBoxRecord>(), result);
}

IPmcPtrList<IMailBoxKey>* CMailBoxManagement::create_mailbox_key_list(long* result) {
  return made(create_release_list<IMailBoxKey>(), result);
}

long CMailBoxManagement::add_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes,
                                     IPmcPtrList<IMailBoxRecord>** added, IFault** fault,
                                     IPmcPtrList<IFaultDetail>** mailbox_faults) {
  return change("add_mailbox", "AddMailBox", mailboxes, added, fault, mailbox_faults);
}

long CMailBoxManagement::set_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes,
                                     IPmcPtrList<IMailBoxRecord>** updated, IFault** fault,
                                     IPmcPtrList<IFaultDetail>** mailbox_faults) {
  return change("set_mailbox", "SetMailBox", mailboxes, updated, fault, mailbox_faults);
}

long CMailBoxManagement::change(const char* method, const char* operation,
                                const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** result,
                                IFault** fault, IPmcPtrList<IFaultDetail>** mailbox_faults) {
  CLogScope log(method);
  CCriticalSectionLock held(lock());
  // A missing output is refused before the device changes anything.
  if (!mailboxes || !result || !fault) return -2;
  std::vector<IMailBoxRecord*> items;
  // The vector holds plain pointers to records that the caller's list still owns, so that list
  // must stay unchanged until the call returns.
  if (list_items(const_cast<IPmcPtrList<IMailBoxRecord>*>(mailboxes), items) != 0) return -3;
  const bool encryption = get_encryption();
  CSoapCall call = interface_call(operation, mailbox_namespace(), kPrefix, false);
  // The callback captures locals by reference and runs inside run_call, twice if the request is
  // sent again. It must therefore write the same body each time and use up nothing.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    CBodyWriter body(out, mailbox_namespace(), kPrefix);
    for (IMailBoxRecord* record : items)
      if (long r = write_record(body, *record, encryption); r != 0) return r;
    return 0;
  };
  CResultLists<IMailBoxRecord> lists;
  const std::string response = std::string(operation) + "Response";
  long code = run_call(call, fault, selection_with_management(mailbox_namespace()), [&](fd::xml::Document& d) {
    // The L suffix matters: both returns must have type long for the lambda's return type to be
    // deduced.
    if (!lists.made()) return -3L;
    return walk_response(d, response.c_str(), nullptr, lists.faults(), records_into(lists.results()));
  });
  // On any other code the caller's output pointers are not touched here. The fault list is
  // optional, which is why it is not among the arguments checked above.
  if (code == 0) lists.hand_out(result, mailbox_faults);
  return code;
}

long CMailBoxManagement::delete_mailbox(const IPmcPtrList<IMailBoxKey>* keys, IPmcPtrList<const char>** deleted,
                                        IFault** fault, bool forced, IPmcPtrList<IFaultDetail>** mailbox_faults) {
  CLogScope log("delete_mailbox");
  CCriticalSectionLock held(lock());
  if (!keys || !deleted || !fault) return -2;
  std::vector<IMailBoxKey*> items;
  if (list_items(const_cast<IPmcPtrList<IMailBoxKey>*>(keys), items) != 0) return -3;
  CSoapCall call = interface_call("DeleteMailBox", mailbox_namespace(), kPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, mailbox_namespace(), kPrefix);
    for (IMailBoxKey* key : items) write_key(body, *key);
    // Forced follows the keys and is written for both values, even when no key was written.
    body.boolean("Forced", forced);
  };
  // The results are identifier texts and not objects with a release method, so the list is made as
  // a text list.
  CResultLists<const char> lists(create_text_list<char>());
  long code = run_call(call, fault, selection_with_management(mailbox_namespace()), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    IPmcPtrList<const char>* out = lists.results();
    return walk_response(d, "DeleteMailBoxResponse", nullptr, lists.faults(),
                         [out](const fd::xml::Node& child, const std::string& name) -> long {
                           if (name != "Identifier") return 0;
                           std::string text = child.text();
                           return out->add_tail(text.c_str());
                         });
  });
  if (code == 0) lists.hand_out(deleted, mailbox_faults);
  return code;
}

long CMailBoxManagement::get_mailbox(const IMailBoxKey* key, IScope* scope, IPmcStringBuffer<char>* context,
                                     IPmcPtrList<IMailBoxRecord>** mailboxes, IFault** fault) {
  CLogScope log("get_mailbox");
  CCriticalSectionLock held(lock());
  // A key and a scope exclude each other, but both may be null; the request then carries neither.
  if (!mailboxes || !fault || (key && scope)) return -2;
  CSoapCall call = interface_call("GetMailBox", mailbox_namespace(), kPrefix, true);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, mailbox_namespace(), kPrefix);
    if (key) write_key(body, *key);
    if (scope) body.scope(scope);
    // The context goes both ways: it is written into the request here and handed to walk_response
    // below with the answer.
    body.context(context);
  };
  CResultLists<IMailBoxRecord> lists;
  long code = run_call(call, fault, selection_with_management(mailbox_namespace()), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    return walk_response(d, "GetMailBoxResponse", context, lists.faults(), records_into(lists.results()));
  });
  // This operation has no output for fault details, so only the records are handed out.
  if (code == 0) lists.hand_out(mailboxes, nullptr);
  return code;
}

// ------------------------------------------------------------------ paging

IMailBoxManagement* CMailBoxManagementSplit::create(const ISoapParameter* parameter, long* result,
                                                     unsigned long chunk) {
  // The plain object is made by its own factory first and then wrapped; the wrapper takes it over
  // and releases it in its destructor.
  return create_paging_management<IMailBoxManagement>(
      &CMailBoxManagement::create, parameter, chunk, result,
      [chunk](IMailBoxManagement* plain) -> IMailBoxManagement* {
        return new (std::nothrow) CMailBoxManagementSplit(plain, chunk);
      });
}

long CMailBoxManagementSplit::get_mailbox(const IMailBoxKey* key, IScope* scope, IPmcStringBuffer<char>* context,
                                          IPmcPtrList<IMailBoxRecord>** mailboxes, IFault** fault) {
  // A key names one box: nothing to page.
  if (key || !needs_split(nullptr, scope, chunk_, nullptr, nullptr))
    return plain_->get_mailbox(key, scope, context, mailboxes, fault);
  // Checked here because the paged road gives the plain object a list pointer of its own for each
  // window. On the direct road above, the plain object makes this check itself.
  if (!mailboxes || !fault) return -2;
  return run_split<IMailBoxRecord>(
      scope, chunk_, nullptr, plain_->create_mailbox_list(nullptr),
      [&](IScope* window, IPmcPtrList<IMailBoxRecord>** list) {
        // The key is null because the branch above has dealt with keys, and window stands in for
        // the caller's scope. The lock is taken inside each of these calls, so other calls on the
        // same object can run between two windows.
        return plain_->get_mailbox(nullptr, window, context, list, fault);
      },
      [](IMailBoxRecord* record) { return record->get_identifier(); }, mailboxes);
}

}  // namespace NVxmi::detail
