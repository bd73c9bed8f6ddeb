// What the account, user and box interfaces (account IDs, accounting
// relations, address books, mailboxes, keys, users, user information) share
// on top of CManagementBase: the request of one operation in an interface
// namespace, a writer of the elements of its body, the walk over the
// children of a response element (with the Context and per-item Fault
// children every interface reads the same way), and the hand-over of result
// lists.
//
// An operation of such an interface is written as:
//
//   long CThing::get_thing(IScope* scope, IPmcStringBuffer<char>* context,
//                          IPmcPtrList<IThing>** things, IFault** fault) {
//     CLogScope log("get_thing");
//     CCriticalSectionLock held(lock());
//     if (!things || !fault) return -2;          // nothing sent
//     CSoapCall call = interface_call("GetThing", thing_namespace(), "thg", true);
//     call.write_checked = [&](CLoggedSerializer& out) -> long {
//       CBodyWriter body(out, thing_namespace(), "thg");
//       body.scope(scope);
//       body.context(context);
//       return 0;
//     };
//     CResultLists<IThing> lists;                // results and item faults
//     long code = run_call(call, fault, selection_with_management(thing_namespace()),
//                          [&](fd::xml::Document& d) {
//       return walk_response(d, "GetThingResponse", context, lists.faults(),
//                            [&](const fd::xml::Node& child, const std::string& name) -> long {
//         return name == "Thing" ? read_thing(child, lists.results()) : 0;
//       });
//     });
//     if (code == 0) lists.hand_out(things, nullptr);
//     return code;
//   }
//
// and its paging form runs run_split (split.h) with the key of its records.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiValues.h"
#include "frame_types.h"
#include "logged_serializer.h"
#include "management_base.h"
#include "ptr_list.h"

#include <IPmcStringBuffer.h>
#include <fd/xml/dom.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace NVxmi::detail {

// The request of OPERATION in the interface namespace NS with PREFIX; with
// DECLARE_MANAGEMENT the management namespace ("mgt") is declared on the
// operation element too (the list requests do).
CSoapCall interface_call(const char* operation, const std::string& ns, const char* prefix, bool declare_management);

// The selection of a response document binding "vxm" to NS and "mgt" to the
// management namespace.
std::string selection_with_management(const std::string& ns);

// Writes the elements of a request body in one interface namespace with its
// prefix.  Texts are UTF-8 and written escaped.
class CBodyWriter {
 public:
  CBodyWriter(CLoggedSerializer& out, const std::string& ns, const char* prefix)
      : out_(out), ns_(ns), prefix_(prefix) {}

  void start(const char* name) { out_.StartElement(name, ns_.c_str(), "NONE", prefix_); }
  void end() { out_.EndElement(); }
  // NAME holding TEXT (null: an empty element).
  void text(const char* name, const char* text);
  // NAME holding "true" or "false".
  void boolean(const char* name, bool value) { text(name, value ? "true" : "false"); }
  // The element "Scope" with its attributes from, to, count, when SCOPE is
  // given and specified.
  void scope(const IScope* scope);
  // The element "Context" with the buffer's text, when CONTEXT is given.
  void context(const IPmcStringBuffer<char>* context);
  // NAME holding an encrypted value: BASE64 (the Base64 text of one
  // xenc:EncryptedData element, as responses hand it out) decoded and
  // written as XML.  -7 when ENCRYPTION is off (the endpoint would carry the
  // element in the clear), -2 for an empty text, the decoder's code for text
  // that is not Base64, -2 when the bytes are not exactly one EncryptedData
  // element (they go into the request unescaped); nothing is written then.
  long encrypted(const char* name, const char* base64, bool encryption);

  CLoggedSerializer& serializer() { return out_; }

 private:
  CLoggedSerializer& out_;
  const std::string& ns_;
  const char* prefix_;
};

// Reads the element children of the response element "//vxm:" + NAME of
// DOCUMENT in document order.  A child "Context" replaces CONTEXT's text
// (when CONTEXT is given); a child "Fault" becomes a fault detail appended to
// FAULTS (when FAULTS is given: otherwise it is skipped); every other child
// goes to ON_CHILD with its local name.  The first non-zero answer ends the
// walk.  A missing response element throws as the XML layer does (the
// operation answers -9999).
using ChildReader = std::function<long(const fd::xml::Node& child, const std::string& name)>;
long walk_response(fd::xml::Document& document, const char* name, IPmcStringBuffer<char>* context,
                   IPmcPtrList<IFaultDetail>* faults, const ChildReader& on_child);

// The result list and the per-item fault list a parse fills.  Unless they
// are handed out, both are released with the holder.
template <class Item>
class CResultLists {
 public:
  CResultLists() : results_(create_release_list<Item>()), faults_(create_release_list<IFaultDetail>()) {}
  explicit CResultLists(IPmcPtrList<Item>* results)
      : results_(results), faults_(create_release_list<IFaultDetail>()) {}
  // False when a list could not be made (the parse answers -3).
  bool made() const { return results_ && faults_; }
  IPmcPtrList<Item>* results() const { return results_.get(); }
  IPmcPtrList<IFaultDetail>* faults() const { return faults_.get(); }
  // RESULTS receives the result list; FAULTS (may be null) the fault list,
  // which is released when not asked for.
  void hand_out(IPmcPtrList<Item>** results, IPmcPtrList<IFaultDetail>** faults) {
    *results = results_.detach();
    if (faults) *faults = faults_.detach();
  }

 private:
  CAutoRelease<IPmcPtrList<Item>> results_;
  CAutoRelease<IPmcPtrList<IFaultDetail>> faults_;
};

// OBJECT, with 0 or -3 (null OBJECT) in *RESULT (may be null): the record
// and list creators of the interfaces.
template <class T>
T* made(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}

// A value of the TABLE of texts indexed by number: its index, or FALLBACK
// for null and any text not in it (case-sensitive).
template <std::size_t N>
long table_value(const char* const (&table)[N], const char* text, long fallback) {
  if (text) {
    for (std::size_t i = 0; i < N; ++i)
      if (table[i] && std::string_view(text) == table[i]) return static_cast<long>(i);
  }
  return fallback;
}
// The text of VALUE in TABLE; null outside it.
template <std::size_t N>
const char* table_text(const char* const (&table)[N], long value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? table[value] : nullptr;
}

}  // namespace NVxmi::detail
