/*
 * Manages the keys of a device over SOAP: adds, deletes, lists and assigns them, and has the
 * device generate a key. The common path is to check the arguments and hold the lock, copy input
 * lists into vectors, describe the call with a body writer, and let a reader turn the answer into
 * records. Per-key faults gather in a second list beside the results, and the lists reach the
 * caller after run_call gave 0. Usages, states and formats travel as texts that tables translate
 * to and from numbers. The paging form owns a plain object and sends large reads through it in
 * windows.
 */
#include "key.h"

#include "base64.h"
#include "namespaces.h"
#include "operation_frame.h"
#include "ptr_list.h"
#include "request_values.h"
#include "response_reading.h"
#include "split.h"
#include "string_buffer.h"

#include <NVxmiCommon.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace NVxmi::detail {
namespace {

constexpr const char kPrefix[] = "key";
constexpr const char kLocalPrefix[] = "lkey";

// UTF-8 of a wide text (empty for null or a text without a UTF-8 form).
std::string utf8(const wchar_t* text) {
  CDualString converted;
  converted.assign_wide(text);
  const char* narrow = converted.narrow();
  // The narrow text belongs to CONVERTED, which ends with this function; the std::string return
  // value copies it before that.
  return narrow ? narrow : "";
}

// The bits of USAGE with a text, in table order.
template <class Write>
void for_each_usage(unsigned long usage, Write write) {
  // Bits that have no entry in the table are dropped without an error, so WRITE may not run at all
  // for a usage that is not 0.
  for (const CKeyText& entry : kKeyUsageTexts)
    if (usage & static_cast<unsigned long>(entry.value)) write(entry.text);
}

// The usage bit of TEXT (0 for a text without one).
unsigned long usage_bit(const std::string& text) {
  long value = 0;
  // Since an unknown text gives 0, callers can OR the result into a mask without checking it
  // first.
  return key_value(kKeyUsageTexts, text.c_str(), &value) ? static_cast<unsigned long>(value) : 0;
}

// Leading decimal digits of TEXT, kept in 16 bits; 0 without digits.
unsigned short key_length_of(const std::string& text) {
  unsigned long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Masking after each digit keeps the value from overflowing however long the text is. "1024
    // bit" gives 1024, stopping at the blank; "70000" gives 4464, as 7000 * 10 is 70000 and 70000
    // - 65536 is left.
    value = (value * 10 + static_cast<unsigned long>(c - '0')) & 0xFFFFul;
  }
  return static_cast<unsigned short>(value);
}

// The Identifier, Subject and Issuer children of ELEMENT as a new added-key
// record appended to LIST.
long append_added_key(const fd::xml::Node& element, IPmcPtrList<IAddedKey>* list) {
  long r = 0;
  IAddedKey* key = create_added_key(&r);
  // The factory's own code is preferred; -3 stands in when it gave null but left the code at 0.
  if (!key) return r ? r : -3;
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.localName();
    if (name == "Identifier") {
      key->set_identifier(child.text().c_str());
    } else if (name == "Subject") {
      key->set_subject(child.text().c_str());
    } else if (name == "Issuer") {
      key->set_issuer(child.text().c_str());
    }
  }
  // The list owns the key after a successful add_tail; after a failed one the key is still this
  // function's to release.
  if (long e = list->add_tail(key); e != 0) {
    key->release();
    return e;
  }
  return 0;
}

// A Key element of a GetKey answer as a new record appended to LIST.
long append_key_info(const fd::xml::Node& element, IPmcPtrList<IKeyInfo>* list) {
  long r = 0;
  // The holder releases the half-filled record on the early returns below; it is detached just
  // before the record goes to the list.
  CAutoRelease<IKeyInfo> info(create_key_info(&r));
  if (!info) return r ? r : -3;
  // A missing attribute leaves the flag unset. A present one sets it, to true for the exact text
  // "true" and to false for other texts.
  if (std::optional<std::string> imported = element.getAttribute("imported")) info->set_imported(*imported == "true");
  // The answer names one usage per element, so the bits are gathered over the whole walk and set
  // once after it.
  unsigned long usage = 0;
  unsigned long assigned = 0;
  for (const fd::xml::Node& child : element_children(element)) {
    std::string name = child.localName();
    if (name == "Identifier") {
      info->set_identifier(child.text().c_str());
    } else if (name == "Issuer") {
      info->set_issuer(child.text().c_str());
    } else if (name == "IssuerIdentifier") {
      info->set_issuer_identifier(child.text().c_str());
    } else if (name == "Subject") {
      info->set_subject(child.text().c_str());
    } else if (name == "SerialNumber") {
      info->set_serial_number(child.text().c_str());
    } else if (name == "Validity") {
      CAutoRelease<IValidity> validity(create_validity(&r));
      if (!validity) return r ? r : -3;
      if (auto v = child.getAttribute("notBefore")) validity->set_not_before(v->c_str());
      if (auto v = child.getAttribute("notAfter")) validity->set_not_after(v->c_str());
      // The pointer is passed without ownership: the holder still releases this validity when the
      // branch ends.
      info->set_validity(validity.get());
    } else if (name == "Status") {
      // A status this client does not know stays absent rather than
      // reading as "valid".
      long status = 0;
      if (key_value(kKeyStatusTexts, child.text().c_str(), &status)) info->set_status(status);
    } else if (name == "KeyLength") {
      info->set_key_length(key_length_of(child.text()));
    } else if (name == "KeyUsage") {
      usage |= usage_bit(child.text());
    } else if (name == "AssignedKeyUsage") {
      assigned |= usage_bit(child.text());
    } else if (name == "Key") {
      long format = 0;
      // A format text that the table does not hold leaves the format type unset, and the key bytes
      // are still read.
      if (key_value(kKeyFormatTexts, child.getAttribute("formatType").value_or("").c_str(), &format))
        info->set_format_type(format);
      CAutoRelease<IPmcStringBuffer<char>> bytes(create_string_buffer());
      if (!bytes) return -3;
      std::string text = child.text();
      // Empty text, undecodable text and text that decodes to nothing leave the record without key
      // data but do not fail the answer. A failing set_key_data does end the reading with its
      // code.
      if (!text.empty() && decode_base64(bytes.get(), text.data(), text.size()) == 0 && bytes->length() > 0) {
        if (long e = info->set_key_data(reinterpret_cast<const unsigned char*>(bytes->c_str()), bytes->length());
            e != 0)
          return e;
      }
    }
  }
  // A mask of 0 means that no known usage was named, so the setter is not called and the usage
  // stays absent instead of reading as 0.
  if (usage != 0) info->set_key_usage(usage);
  if (assigned != 0) info->set_assigned_key_usage(assigned);
  // Detached first because the list takes the record over; from here to add_tail nothing releases
  // it automatically, hence the release on failure.
  IKeyInfo* record = info.detach();
  if (long e = list->add_tail(record); e != 0) {
    record->release();
    return e;
  }
  return 0;
}

// Every node XPATH selects in DOCUMENT as a per-key fault appended to FAULTS.
long append_faults(fd::xml::Document& document, const char* xpath, IPmcPtrList<IFaultDetail>* faults) {
  // The nodes are found by XPath over the document, not by walking the children of one element.
  // The first fault that cannot be appended ends the loop with its code.
  for (const fd::xml::Node& node : document.selectNodes(xpath))
    if (long r = append_fault_detail(faults, node); r != 0) return r;
  return 0;
}

// One Key element of an AddKey request.
long write_add_key(CBodyWriter& body, const IAddKeyRequest& request) {
  // The key bytes are fetched before the Key element is started, so an unreadable file or a failed
  // get_key_data writes nothing for this request. A key file takes precedence: with one named, the
  // data in the request is not looked at.
  std::string material;
  if (const char* file = request.get_key_file()) {
    if (long r = read_key_file(file, &material); r != 0) return r;
  } else {
    const unsigned char* data = nullptr;
    unsigned long length = 0;
    if (long r = request.get_key_data(&data, &length); r != 0) return r;
    // Copying the bytes can run out of memory, and callers here work with codes, so the exception
    // is turned into -3.
    try {
      if (data && length) material.assign(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }
  body.start("Key");
  if (!material.empty()) {
    CAutoRelease<IPmcStringBuffer<char>> text(create_string_buffer());
    if (!text) return -3;
    if (encode_base64(text.get(), material.data(), material.size()) == 0 && text->length() > 0) {
      // The inner Key carries the base64 text of the bytes, while the outer Key of the same name
      // is the record around it. append_key_info reads the same nesting from a GetKey answer.
      body.start("Key");
      bool present = false;
      long format = request.get_format_type(&present);
      // The attribute has to be written before the text, as it belongs to the start tag of the
      // inner Key. A format that is absent or not in the table leaves it out.
      if (const char* name = present ? key_text(kKeyFormatTexts, format) : nullptr)
        body.serializer().SoapAttribute("formatType", "", name, "");
      body.serializer().WriteString(text->c_str());
      body.end();
    }
  }
  bool type_present = false;
  long type = request.get_password_type(&type_present);
  if (type_present) body.text("PasswordType", key_text(kKeyPasswordTypeTexts, type));
  // A null and an empty password are treated alike: no Password element is written.
  if (const char* password = request.get_password(); password && *password) body.text("Password", password);
  body.end();
  return 0;
}

std::string key_selection() { return response_selection(key_namespace()); }

}  // namespace

const std::string& key_namespace() {
  static const std::string ns = interface_namespace("key");
  return ns;
}

const std::string& local_key_namespace() {
  static const std::string ns = interface_namespace("key/local");
  return ns;
}

long read_key_file(const char* path, std::string* bytes) {
  // A null path and a file that cannot be opened both leave FILE empty and give -2. The holder
  // closes an opened file on each way out, including the exception.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
  if (!file) return -2;
  try {
    std::string content;
    char block[1024];
    for (;;) {
      std::size_t n = std::fread(block, 1, sizeof block, file.get());
      content.append(block, n);
      // A short block means the end of the file or a read error. 2500 bytes come as 1024, 1024 and
      // 452; 2048 bytes need a third read that gives 0.
      if (n < sizeof block) break;
    }
    // fread gives a short count for both cases, so ferror has to tell them apart. *bytes is
    // assigned after this check and keeps its old content on failure.
    if (std::ferror(file.get())) return -10;
    *bytes = std::move(content);
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

// ------------------------------------------------------------- interface

IKeyManagement* CKeyManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result, [] { return new (std::nothrow) CKeyManagement(); });
}

long CKeyManagement::add_key(const IPmcPtrList<IAddKeyRequest>* requests, IPmcPtrList<IAddedKey>** added,
                             IFault** fault, IPmcPtrList<IFaultDetail>** key_faults) {
  CLogScope log("add_key");
  if (!added) return -2;
  CCriticalSectionLock held(lock());
  if (!requests || !fault) return -2;
  std::vector<IAddKeyRequest*> items;
  // The request pointers are copied into a vector that the writer walks later; the records still
  // belong to the caller's list.
  if (list_items(const_cast<IPmcPtrList<IAddKeyRequest>*>(requests), items) != 0) return -3;
  CSoapCall call = interface_call("AddKey", key_namespace(), kPrefix, false);
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    CBodyWriter body(out, key_namespace(), kPrefix);
    for (IAddKeyRequest* request : items) {
      // Requests without a value are left out, so the body can hold fewer Key elements than the
      // list has entries.
      if (!has_value(*request)) continue;
      if (long r = write_add_key(body, *request); r != 0) return r;
    }
    return 0;
  };
  CResultLists<IAddedKey> lists;
  long code = run_call(call, fault, selection_with_management(key_namespace()), [&](fd::xml::Document& d) -> long {
    if (!lists.made()) return -3;
    // The returned node is not used; the call is there to require the response element before the
    // search for Key nodes, which looks anywhere in the document.
    required_element(d, "//vxm:AddKeyResponse");
    for (const fd::xml::Node& node : d.selectNodes("//vxm:Key"))
      if (long r = append_added_key(node, lists.results()); r != 0) return r;
    return append_faults(d, "//vxm:Fault", lists.faults());
  });
  // Results and faults are handed out together and on success alone; on failure *added stays as it
  // was.
  if (code == 0) lists.hand_out(added, key_faults);
  return code;
}

long CKeyManagement::delete_key(const IPmcPtrList<const wchar_t>* identifiers, IPmcPtrList<const wchar_t>** deleted,
                                IFault** fault, IPmcPtrList<IFaultDetail>** key_faults) {
  CLogScope log("delete_key");
  if (!deleted) return -2;
  CCriticalSectionLock held(lock());
  if (!identifiers || !fault) return -2;
  std::vector<const wchar_t*> ids;
  if (list_items(const_cast<IPmcPtrList<const wchar_t>*>(identifiers), ids) != 0) return -3;
  CSoapCall call = interface_call("DeleteKey", key_namespace(), kPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, key_namespace(), kPrefix);
    // The body is UTF-8 while the interface takes wide texts, so each identifier is converted
    // here; the temporary string lives until text() returns.
    for (const wchar_t* id : ids) body.text("Identifier", utf8(id).c_str());
  };
  // The results are plain wide texts with no release() of their own, so their list comes from
  // create_text_list.
  CResultLists<const wchar_t> lists(create_text_list<wchar_t>());
  long code = run_call(call, fault, selection_with_management(key_namespace()), [&](fd::xml::Document& d) -> long {
    if (!lists.made()) return -3;
    return walk_response(d, "DeleteKeyResponse", nullptr, lists.faults(),
                         [&](const fd::xml::Node& child, const std::string& name) -> long {
                           // Returning 0 for other names lets the walk go on; a code other than 0
                           // would count as a failure.
                           if (name != "Identifier") return 0;
                           CDualString text;
                           text.assign(child.text().c_str());
                           // An identifier without a wide form is added as an empty text, so the
                           // deleted key still has an entry in the list.
                           return lists.results()->add_tail(text.wide() ? text.wide() : L"");
                         });
  });
  if (code == 0) lists.hand_out(deleted, key_faults);
  return code;
}

long CKeyManagement::get_key(long key_type, IScope* scope, const wchar_t* identifier, IPmcStringBuffer<char>* context,
                             unsigned long respond, IPmcPtrList<IKeyInfo>** keys, IFault** fault,
                             const IPmcPtrList<IFilter>* filters) {
  CLogScope log("get_key");
  if (!keys) return -2;
  CCriticalSectionLock held(lock());
  // A key is named or a scope is given, but not both. With neither, the body passes a null scope
  // on.
  if (!fault || (identifier && scope)) return -2;
  // Filters that cannot be written as given are refused before anything
  // is sent.
  std::vector<IFilter*> filter_items;
  if (list_items(const_cast<IPmcPtrList<IFilter>*>(filters), filter_items) != 0) return -3;
  // The loop runs to the end before the call is built, so one bad filter at the end of the list
  // stops the request as surely as one at its start.
  for (IFilter* f : filter_items)
    if (long r = check_filter(f); r != 0) return r;
  CSoapCall call = interface_call("GetKey", key_namespace(), kPrefix, true);
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    CBodyWriter body(out, key_namespace(), kPrefix);
    // A key type without a text in the table writes no KeyType element and is not an error.
    if (const char* type = key_text(kKeyTypeTexts, key_type)) body.text("KeyType", type);
    if (identifier) {
      body.text("Identifier", utf8(identifier).c_str());
    } else {
      body.scope(scope);
    }
    body.context(context);
    bool any = false;
    // Tells beforehand whether a known bit is set, so that Respond is not written empty. Bits
    // outside the table neither open the element nor add to it.
    for (const CKeyText& entry : kKeyRespondTexts) any = any || (respond & static_cast<unsigned long>(entry.value));
    if (any) {
      body.start("Respond");
      for (const CKeyText& entry : kKeyRespondTexts) {
        if (!(respond & static_cast<unsigned long>(entry.value))) continue;
        // The element name itself is the request, so it is started and ended with no content.
        body.start(entry.text);
        body.end();
      }
      body.end();
    }
    if (!filter_items.empty()) {
      body.start("Filters");
      for (IFilter* f : filter_items)
        if (long r = write_filter(*f, key_namespace(), kPrefix, out); r != 0) return r;
      body.end();
    }
    return 0;
  };
  CResultLists<IKeyInfo> lists;
  long code = run_call(call, fault, key_selection(), [&](fd::xml::Document& d) -> long {
    if (!lists.made()) return -3;
    // GetKey answers carry no per-key faults.
    return walk_response(d, "GetKeyResponse", context, nullptr,
                         [&](const fd::xml::Node& child, const std::string& name) -> long {
                           return name == "Key" ? append_key_info(child, lists.results()) : 0;
                         });
  });
  if (code == 0) lists.hand_out(keys, nullptr);
  return code;
}

long CKeyManagement::assign_key(const IPmcPtrList<IKeyAssign>* assigns, IPmcPtrList<IKeyAssign>** assigned,
                                IFault** fault, IPmcPtrList<IFaultDetail>** key_faults) {
  CLogScope log("assign_key");
  if (!assigned) return -2;
  CCriticalSectionLock held(lock());
  if (!assigns || !fault) return -2;
  std::vector<IKeyAssign*> items;
  if (list_items(const_cast<IPmcPtrList<IKeyAssign>*>(assigns), items) != 0) return -3;
  CSoapCall call = interface_call("AssignKey", key_namespace(), kPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, key_namespace(), kPrefix);
    for (IKeyAssign* assign : items) {
      body.start("KeyAssign");
      // A null or empty identifier leaves the element out, while KeyAssign itself is still written
      // with its usages.
      if (const char* id = assign->get_identifier(); id && *id) body.text("Identifier", id);
      bool present = false;
      unsigned long usage = assign->get_key_usage(&present);
      // One KeyUsage element is written per known bit, so a mask with two known bits gives two. A
      // usage that is present but 0 gives none.
      if (present) for_each_usage(usage, [&](const char* text) { body.text("KeyUsage", text); });
      body.end();
    }
  };
  CResultLists<IKeyAssign> lists;
  long code = run_call(call, fault, selection_with_management(key_namespace()), [&](fd::xml::Document& d) -> long {
    if (!lists.made()) return -3;
    required_element(d, "//vxm:AssignKeyResponse");
    for (const fd::xml::Node& node : d.selectNodes("//vxm:KeyAssign")) {
      // The loop body makes one record per KeyAssign node and merges its KeyUsage elements back
      // into one mask, the reverse of what the request writer does.
      long r = 0;
      IKeyAssign* record = create_key_assign(&r);
      if (!record) return r ? r : -3;
      unsigned long usage = 0;
      for (const fd::xml::Node& child : element_children(node)) {
        std::string name = child.localName();
        if (name == "Identifier") {
          record->set_identifier(child.text().c_str());
        } else if (name == "KeyUsage") {
          usage |= usage_bit(child.text());
        }
      }
      if (usage != 0) record->set_key_usage(usage);
      // RECORD is a plain pointer, not held by an auto-release holder, so it must be released here
      // when the list does not take it.
      if (long e = lists.results()->add_tail(record); e != 0) {
        record->release();
        return e;
      }
    }
    return append_faults(d, "//vxm:Fault", lists.faults());
  });
  if (code == 0) lists.hand_out(assigned, key_faults);
  return code;
}

// ------------------------------------------------------------------ paging

IKeyManagement* CKeyManagementSplit::create(const ISoapParameter* parameter, long* result, unsigned long chunk) {
  // The plain factory is passed along with a function that wraps its object; the wrapper owns that
  // object from then on.
  return create_paging_management<IKeyManagement>(
      &CKeyManagement::create, parameter, chunk, result,
      [chunk](IKeyManagement* plain) -> IKeyManagement* { return new (std::nothrow) CKeyManagementSplit(plain, chunk); });
}

long CKeyManagementSplit::get_key(long key_type, IScope* scope, const wchar_t* identifier,
                                  IPmcStringBuffer<char>* context, unsigned long respond, IPmcPtrList<IKeyInfo>** keys,
                                  IFault** fault, const IPmcPtrList<IFilter>* filters) {
  // Checked before the choice below, so a missing place for the result gives -2 on both ways.
  if (!keys) return -2;
  // A named key, or a window that fits one request, goes as it is.
  if (identifier || !needs_split(nullptr, scope, chunk_, nullptr, nullptr))
    return plain_->get_key(key_type, scope, identifier, context, respond, keys, fault, filters);
  return run_split<IKeyInfo>(
      scope, chunk_, nullptr, create_release_list<IKeyInfo>(),
      [&](IScope* window, IPmcPtrList<IKeyInfo>** list) {
        // Key type, respond bits and filters are repeated unchanged for each window; the scope is
        // what differs. The identifier is null, as named keys have already gone to the plain
        // object.
        return plain_->get_key(key_type, window, nullptr, context, respond, list, fault, filters);
      },
      [](IKeyInfo* key) { return key->get_identifier(); }, keys);
}

// ------------------------------------------------------------------- local

IKeyManagementLocal* CKeyManagementLocal::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CKeyManagementLocal(); });
}

long CKeyManagementLocal::generate_key(unsigned short key_length, IPmcPtrList<IAddedKey>** generated,
                                       IFault** fault) {
  CLogScope log("generate_key");
  if (!generated) return -2;
  CCriticalSectionLock held(lock());
  if (!fault) return -2;
  CSoapCall call = interface_call("Generate", local_key_namespace(), kLocalPrefix, false);
  call.write_body = [&](CLoggedSerializer& out) {
    // Lengths other than 512 and 1024 are not refused: Generate is sent with no Request element,
    // and so without a length. 1024 gives a Request holding KeyLength 1024, while 2048 gives an
    // empty body.
    if (key_length != 512 && key_length != 1024) return;
    CBodyWriter body(out, local_key_namespace(), kLocalPrefix);
    body.start("Request");
    body.text("KeyLength", std::to_string(key_length).c_str());
    body.end();
  };
  // Made before the call and held here, so it is released by itself when the call or the reading
  // fails. Its creation is checked inside the reader.
  CAutoRelease<IPmcPtrList<IAddedKey>> list(create_added_key_list(nullptr));
  long code = run_call(call, fault, response_selection(local_key_namespace()), [&](fd::xml::Document& d) -> long {
    if (!list) return -3;
    // Every child element is one generated key, whatever its name.
    fd::xml::Node response = required_element(d, "//vxm:GenerateResponse");
    // Children are read with the same function as AddKey answers, which picks Identifier, Subject
    // and Issuer from each.
    for (const fd::xml::Node& child : element_children(response))
      if (long r = append_added_key(child, list.get()); r != 0) return r;
    return 0;
  });
  // Detaching gives the caller the list; without it the holder would release the list on return
  // and leave *generated pointing at it.
  if (code == 0) *generated = list.detach();
  return code;
}

}  // namespace NVxmi::detail
