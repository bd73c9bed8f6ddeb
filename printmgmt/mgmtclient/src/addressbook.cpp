/*
 * Adds, changes, deletes and reads address book entries on a device. A request turns each entry
 * into an Address element, with its detail values inside a container named after the address type;
 * reading an answer reverses this and rebuilds entries with their values as list items. Adding and
 * changing share one path, and results reach the caller after the call has ended with code 0.
 * Values with encrypted names take a separate way in both directions. The paging form splits long
 * reads over a plain object that it owns.
 */
#include "addressbook.h"

#include "base64.h"
#include "namespaces.h"
#include "operation_frame.h"
#include "request_values.h"
#include "split.h"
#include "string_buffer.h"

#include <optional>
#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

constexpr const char kPrefix[] = "adrs";
// Indexed by address type and kept in step with the table below: index 3 is mail here and Mail
// there. Adding a type means extending both at the same place.
constexpr const char* kTypes[] = {"", "fax", "ifax", "mail", "server"};
// Index 0 has no container, matching the empty text above, so an entry of that type is sent
// without details.
constexpr const char* kDetailElements[] = {nullptr, "FAX", "iFAX", "Mail", "Server"};

// Null and empty text count the same.
bool has_text(const char* text) { return text && *text; }

// One entry as an Address element (nothing for an entry without a value).
long write_entry(CBodyWriter& body, IAddressEntry& entry, bool encryption) {
  // An empty entry is skipped with code 0, so it does not stop the others in the list.
  if (!CAddressEntry::has_value(entry)) return 0;
  // An entry is itself the list of its detail values. They are collected before the element is
  // opened, so a failure here writes nothing of the entry.
  std::vector<IValue*> values;
  if (list_items<IValue>(&entry, values) != 0) return -3;
  body.start("Address");
  if (const char* id = entry.get_identifier()) body.text("Identifier", id);
  bool present = false;
  // The type has to be read together with the flag: without it the number says nothing, and no
  // type text is looked up.
  long type = entry.get_address_type(&present);
  const char* type_text = present ? address_type_text(type) : nullptr;
  const char* container = nullptr;
  // The container is set here alone, so an entry without a usable type sends its name and key but
  // none of its detail values.
  if (has_text(type_text)) {
    body.text("AddressType", type_text);
    container = address_detail_element(type);
  }
  if (const char* name = entry.get_name()) body.text("Name", name);
  if (const char* key = entry.get_key()) body.text("Key", key);
  if (const char* id = entry.get_virtual_identifier()) body.text("VirtualIdentifier", id);
  // Without values no container is written, not even an empty one.
  if (container && !values.empty()) {
    body.start(container);
    for (IValue* value : values) {
      const char* name = value->get_name();
      // A value without a name has no element to go into and is passed over.
      if (!name) continue;
      if (is_encrypted_name(name)) {
        const char* text = value->get_value();
        // An encrypted name without a value is left out, whereas a plain name without a value is
        // sent below as an empty element.
        if (!text) continue;
        // Encrypting can fail, and the code then ends the whole request; this is why change uses
        // the checked writer.
        if (long r = body.encrypted(name, text, encryption); r != 0) return r;
      } else {
        body.text(name, value->get_value() ? value->get_value() : "");
      }
    }
    body.end();
  }
  body.end();
  return 0;
}

// The detail values of one container element of an answered entry.
long read_details(const fd::xml::Node& container, IAddressEntry* entry) {
  for (fd::xml::Node child = container.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
    IValue* value = create_value_object(nullptr);
    if (!value) return -3;
    // Holds the value until the entry has taken it, so each early return below frees it.
    CAutoRelease<IValue> held(value);
    std::string name = child.localName();
    if (name == "CertificateIdentifier") {
      // The flag is true for whatever status but invalid; without the attribute it keeps the state
      // of a new value.
      if (std::optional<std::string> status = child.getAttribute("status")) value->set_flag(*status != "invalid");
    }
    value->set_name(name.c_str());
    // The encrypted data is taken from the element's XML, since its plain text would not be the
    // value.
    if (is_encrypted_name(name.c_str())) {
      CAutoRelease<IPmcStringBuffer<char>> text(create_string_buffer());
      if (!text) return -3;
      // An element without EncryptedData keeps its name and no value.
      if (extract_encrypted_data(child.xml().c_str(), text.get()) == 0) value->set_value(text->c_str());
    } else {
      value->set_value(child.text().c_str());
    }
    if (long r = entry->add_tail(value); r != 0) return r;
    held.detach();
  }
  return 0;
}

// Builds one entry from an Address element and appends it when complete; after a failure the
// partial entry is released and the list stays as it was.
long read_entry(const fd::xml::Node& element, IPmcPtrList<IAddressEntry>* out) {
  CAddressEntry* entry = CAddressEntry::create();
  if (!entry) return -3;
  CAutoRelease<IAddressEntry> held(entry);
  for (fd::xml::Node n = element.firstChild(); n; n = n.nextSibling()) {
    if (n.nodeType() != fd::xml::NODE_ELEMENT) continue;
    std::string name = n.localName();
    if (name == "Identifier") {
      entry->set_identifier(n.text().c_str());
    } else if (name == "AddressType") {
      // The text becomes the table index, so fax gives 1; a text the table lacks is looked up with
      // kNone as the fallback.
      entry->set_address_type(address_type_value(n.text().c_str()));
    } else if (name == "Name") {
      entry->set_name(n.text().c_str());
    } else if (name == "Key") {
      entry->set_key(n.text().c_str());
    } else if (name == "VirtualIdentifier") {
      // An element with none of the names above is taken for a detail container, without comparing
      // its name with the address type. A new simple element of Address therefore needs its own
      // branch here.
      entry->set_virtual_identifier(n.text().c_str());
    } else if (long r = read_details(n, entry); r != 0) {
      return r;
    }
  }
  if (long r = out->add_tail(entry); r != 0) return r;
  held.detach();
  return 0;
}

// Children of the answer other than Address give 0 and are passed over.
ChildReader entries_into(IPmcPtrList<IAddressEntry>* out) {
  return [out](const fd::xml::Node& child, const std::string& name) -> long {
    return name == "Address" ? read_entry(child, out) : 0;
  };
}

}  // namespace

const std::string& addressbook_namespace() {
  static const std::string ns = interface_namespace("addressBook");
  return ns;
}

// The lookups go by table position: type 4 gives server as text and Server as container element.
const char* address_type_text(long type) { return table_text(kTypes, type); }
long address_type_value(const char* text) { return table_value(kTypes, text, IAddressEntry::kNone); }
const char* address_detail_element(long type) { return table_text(kDetailElements, type); }

// The list is released here if the entry cannot be made, as no entry exists yet to own it.
CAddressEntry* CAddressEntry::create() {
  IPmcPtrList<IValue>* values = create_release_list<IValue>();
  if (!values) return nullptr;
  auto* entry = new (std::nothrow) CAddressEntry(values);
  if (!entry) values->release();
  return entry;
}

// Takes the interface, so it works for entries of other classes too. A type, one filled field, or
// one detail value with a name or a text is enough; a set type counts even when all texts are
// empty.
bool CAddressEntry::has_value(IAddressEntry& entry) {
  bool present = false;
  entry.get_address_type(&present);
  if (present || has_text(entry.get_virtual_identifier()) || has_text(entry.get_identifier()) ||
      has_text(entry.get_name()) || has_text(entry.get_key()))
    return true;
  // The detail values are fetched last, after the cheaper fields have given no answer.
  std::vector<IValue*> values;
  list_items<IValue>(&entry, values);
  for (IValue* v : values)
    if (has_text(v->get_name()) || has_text(v->get_value())) return true;
  return false;
}

IAddressBookManagement* CAddressBookManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CAddressBookManagement(); });
}

IAddressEntry* CAddressBookManagement::create_address_entry(long* result) {
  // Returned as the interface type, which needs naming because create gives a CAddressEntry
  // pointer.
  return made<IAddressEntry>(CAddressEntry::create(), result);
}

IPmcPtrList<IAddressEntry>* CAddressBookManagement::create_address_entry_list(long* result) {
  return made(create_release_list<IAddressEntry>(), result);
}

long CAddressBookManagement::add_address(const IPmcPtrList<IAddressEntry>* entries,
                                         IPmcPtrList<IAddressEntry>** added, IFault** fault,
                                         IPmcPtrList<IFaultDetail>** entry_faults) {
  return change("add_address", "AddAddress", entries, added, fault, entry_faults);
}

long CAddressBookManagement::set_address(const IPmcPtrList<IAddressEntry>* entries,
                                         IPmcPtrList<IAddressEntry>** updated, IFault** fault,
                                         IPmcPtrList<IFaultDetail>** entry_faults) {
  return change("set_address", "SetAddress", entries, updated, fault, entry_faults);
}

// The common path of add_address and set_address, which differ in log name and operation. -2
// stands for a missing argument and -3 for a list that cannot be read or made; entry_faults is not
// tested.
long CAddressBookManagement::change(const char* method, const char* operation,
                                    const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** result,
                                    IFault** fault, IPmcPtrList<IFaultDetail>** entry_faults) {
  CLogScope log(method);
  CCriticalSectionLock held(lock());
  // A missing output is refused before the device changes anything.
  if (!entries || !result || !fault) return -2;
  std::vector<IAddressEntry*> items;
  // The cast is needed because list_items takes a non-const list; the entries are only read while
  // the request is written.
  if (list_items(const_cast<IPmcPtrList<IAddressEntry>*>(entries), items) != 0) return -3;
  // Read once, so the whole list is written under the same setting.
  const bool encryption = get_encryption();
  CSoapCall call = interface_call(operation, addressbook_namespace(), kPrefix, false);
  // The writer refers to items and encryption by reference, so the call must not outlive this
  // function.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    CBodyWriter body(out, addressbook_namespace(), kPrefix);
    for (IAddressEntry* entry : items)
      if (long r = write_entry(body, *entry, encryption); r != 0) return r;
    return 0;
  };
  CResultLists<IAddressEntry> lists;
  const std::string response = std::string(operation) + "Response";
  long code = run_call(call, fault, selection_with_management(addressbook_namespace()), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    // The walk gets no context, as neither change has one to give back.
    return walk_response(d, response.c_str(), nullptr, lists.faults(), entries_into(lists.results()));
  });
  if (code == 0) lists.hand_out(result, entry_faults);
  return code;
}

// Takes identifiers instead of entries, and returns those the answer names as deleted;
// entry_faults receives the faults for single entries.
long CAddressBookManagement::delete_address(const IPmcPtrList<const char>* identifiers,
                                            IPmcPtrList<const char>** deleted, IFault** fault,
                                            IPmcPtrList<IFaultDetail>** entry_faults) {
  CLogScope log("delete_address");
  CCriticalSectionLock held(lock());
  // A null DELETED is refused too: the device would remove the entries and
  // the caller would never learn which.
  if (!identifiers || !deleted || !fault) return -2;
  std::vector<const char*> ids;
  if (list_items(const_cast<IPmcPtrList<const char>*>(identifiers), ids) != 0) return -3;
  CSoapCall call = interface_call("DeleteAddress", addressbook_namespace(), kPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, addressbook_namespace(), kPrefix);
    // The identifiers go out in list order. An empty list still makes a request, with no
    // Identifier elements in it.
    for (const char* id : ids) body.text("Identifier", id);
  };
  CResultLists<const char> lists(create_text_list<char>());
  long code = run_call(call, fault, selection_with_management(addressbook_namespace()), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    IPmcPtrList<const char>* out = lists.results();
    // The answer holds bare Identifier elements, so a small reader of its own stands in for
    // entries_into.
    return walk_response(d, "DeleteAddressResponse", nullptr, lists.faults(),
                         [out](const fd::xml::Node& child, const std::string& name) -> long {
                           if (name != "Identifier") return 0;
                           std::string text = child.text();
                           return out->add_tail(text.c_str());
                         });
  });
  if (code == 0) lists.hand_out(deleted, entry_faults);
  return code;
}

// Reads either a range given by SCOPE or one entry given by IDENTIFIER.
long CAddressBookManagement::get_address(IScope* scope, const char* identifier, IPmcStringBuffer<char>* context,
                                         IPmcPtrList<IAddressEntry>** entries, IFault** fault) {
  CLogScope log("get_address");
  CCriticalSectionLock held(lock());
  // Scope and identifier exclude each other, and giving both is refused. Giving neither is
  // accepted; the request then carries the context part alone.
  if (!entries || !fault || (scope && identifier)) return -2;
  CSoapCall call = interface_call("GetAddress", addressbook_namespace(), kPrefix, true);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, addressbook_namespace(), kPrefix);
    if (scope) body.scope(scope);
    if (identifier) body.text("Identifier", identifier);
    body.context(context);
  };
  CResultLists<IAddressEntry> lists;
  long code = run_call(call, fault, selection_with_management(addressbook_namespace()), [&](fd::xml::Document& d) {
    if (!lists.made()) return -3L;
    return walk_response(d, "GetAddressResponse", context, lists.faults(), entries_into(lists.results()));
  });
  // No output exists for faults of single entries, hence the null.
  if (code == 0) lists.hand_out(entries, nullptr);
  return code;
}

// ------------------------------------------------------------------ paging

IAddressBookManagement* CAddressBookManagementSplit::create(const ISoapParameter* parameter, long* result,
                                                             unsigned long chunk) {
  return create_paging_management<IAddressBookManagement>(
      &CAddressBookManagement::create, parameter, chunk, result,
      [chunk](IAddressBookManagement* plain) -> IAddressBookManagement* {
        return new (std::nothrow) CAddressBookManagementSplit(plain, chunk);
      });
}

long CAddressBookManagementSplit::get_address(IScope* scope, const char* identifier, IPmcStringBuffer<char>* context,
                                              IPmcPtrList<IAddressEntry>** entries, IFault** fault) {
  // The identifier takes part in the decision, and the direct path hands it on unchanged.
  if (!needs_split(identifier, scope, chunk_, nullptr, nullptr))
    return plain_->get_address(scope, identifier, context, entries, fault);
  if (!entries || !fault) return -2;
  // The merged list is made by the plain object, so its entries are released in the same way as
  // those of an unsplit read.
  return run_split<IAddressEntry>(
      scope, chunk_, nullptr, plain_->create_address_entry_list(nullptr),
      [&](IScope* window, IPmcPtrList<IAddressEntry>** list) {
        // Windows are asked for by scope, so the identifier must be null here: the plain object
        // refuses the two together. It also takes its lock anew for each window.
        return plain_->get_address(window, nullptr, context, list, fault);
      },
      [](IAddressEntry* entry) { return entry->get_identifier(); }, entries);
}

}  // namespace NVxmi::detail
