/*
 * Adds, deletes and reads the relations between accounts and users on a device, where a key type
 * says which side is the key and which side the related IDs. Adding and deleting share one path:
 * the relations are checked, written as Relation elements, and the answer is read into three lists
 * for accepted relations, key faults and relation faults. The lists are handed over together after
 * all three were read, so a failure gives the caller none of them. Reading fills a single
 * relation, and the paging form gathers several such reads into one.
 */
#include "accounting_relation.h"

#include "fault.h"
#include "namespaces.h"
#include "operation_frame.h"
#include "split.h"

#include <fd/xml/error.h>

#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace NVxmi::detail {
namespace {

// The prefix of the requests; the paths that search an answer use vxm instead.
constexpr const char kPrefix[] = "acr";

// 0 makes the account the key and 1 the user. The two element functions below treat whatever is
// not 0 as 1, so the public methods test the value first.
bool valid_key_type(long key_type) { return key_type == 0 || key_type == 1; }
// The element of the key, and that of the related IDs, of KEY_TYPE.
const char* key_element(long key_type) { return key_type == 0 ? "AccountID" : "UserID"; }
// The mirror of key_element: for key type 0 the key is an AccountID and the related IDs are UserID
// elements, for 1 the other way round.
const char* related_element(long key_type) { return key_type == 0 ? "UserID" : "AccountID"; }

// A new fault detail of ELEMENT appended to LIST (which takes it over).
template <class List>
long append_detail(List* list, const fd::xml::Node& element) {
  // Takes the reason when no detail can be made; if it is still 0 then, the failure is reported as
  // -3.
  long made = 0;
  IFaultDetail* detail = create_fault_detail(element, "mgt", &made);
  if (!detail) return made != 0 ? made : -3;
  // The list takes the detail over on success alone, so a refused one is released here.
  if (long r = list->add_tail(detail); r != 0) {
    detail->release();
    return r;
  }
  return 0;
}

// The Relation elements of an add or delete answer.
long read_relations(fd::xml::Document& document, const std::string& base, long key_type,
                    IPmcPtrList<IRelation>* out) {
  // The key type is that of the request, not something read from the answer. With key type 1 the
  // key is looked for as vxm:UserID and the related IDs as vxm:AccountID.
  const std::string key_path = std::string("vxm:") + key_element(key_type);
  const std::string related_path = std::string("vxm:") + related_element(key_type);
  for (fd::xml::Node node : document.selectNodes(base + "/vxm:Relation")) {
    CRelation* relation = CRelation::create();
    if (!relation) return -3;
    // Releases the relation on every early way out of this round, the skip of a keyless one
    // included, until detach passes it to the list.
    CAutoRelease<IRelation> held(relation);
    fd::xml::Node key = node.selectSingleNode(key_path);
    if (!key) continue;  // a relation the device names no key for
    std::string key_text = key.text();
    relation->set_key(key_text.c_str());
    for (fd::xml::Node id : node.selectNodes(related_path)) {
      std::string text = id.text();
      if (long r = relation->add_tail(text.c_str()); r != 0) return r;
    }
    // The relation is appended once its key and IDs are complete, so a failure halfway leaves no
    // partial relation in the list.
    if (long r = out->add_tail(relation); r != 0) return r;
    held.detach();
  }
  return 0;
}

// Unlike the other two readers this one needs no key type from the request, since each fault
// element states its own in an attribute.
long read_key_faults(fd::xml::Document& document, const std::string& base, IPmcPtrList<IRelationKeyFault>* out) {
  for (fd::xml::Node node : document.selectNodes(base + "/vxm:RelationKeyFault")) {
    long made = 0;
    IFaultDetail* detail = create_fault_detail(node, "mgt", &made);
    if (!detail) return made != 0 ? made : -3;
    // Guards the detail while the attribute is examined, because the throw below would otherwise
    // leave it behind.
    CAutoRelease<IFaultDetail> held_detail(detail);
    std::optional<std::string> type = node.getAttribute("keyType");
    // -1 marks a missing or unknown attribute; AccountID gives 0 and UserID gives 1, the same
    // numbers the callers pass as key type.
    long key_type = -1;
    if (type && *type == "AccountID") key_type = 0;
    if (type && *type == "UserID") key_type = 1;
    // An unknown key type ends the whole reading by exception, while a relation without a key is
    // merely skipped.
    if (key_type < 0) throw fd::xml::ComError(fd::xml::kPointer, "RelationKeyFault without a known keyType");
    auto* fault = new (std::nothrow) CRelationKeyFault(detail, key_type);
    if (!fault) return -3;
    // From here the new fault owns the detail, so the guard must let go first; otherwise the
    // detail would be released twice.
    held_detail.detach();
    if (long r = out->add_tail(fault); r != 0) {
      // Releasing the fault releases its detail too.
      fault->release();
      return r;
    }
  }
  return 0;
}

// Builds one fault object for a RelationFault element, with the key it concerns and its Fault
// children as the list items.
long read_relation_faults(fd::xml::Document& document, const std::string& base, long key_type,
                          IPmcPtrList<IRelationFault>* out) {
  const std::string key_path = std::string("vxm:") + key_element(key_type);
  for (fd::xml::Node node : document.selectNodes(base + "/vxm:RelationFault")) {
    CRelationFault* fault = CRelationFault::create();
    if (!fault) return -3;
    CAutoRelease<IRelationFault> held(fault);
    fd::xml::Node key = node.selectSingleNode(key_path);
    // A fault that cannot be tied to a key is dropped together with its details.
    if (!key) continue;
    std::string key_text = key.text();
    fault->set_key(key_text.c_str());
    // An element without Fault children still gives a fault object, with a key and an empty list.
    for (fd::xml::Node detail : node.selectNodes("vxm:Fault"))
      if (long r = append_detail(static_cast<IRelationFault*>(fault), detail); r != 0) return r;
    if (long r = out->add_tail(fault); r != 0) return r;
    held.detach();
  }
  return 0;
}

}  // namespace

const std::string& accounting_relation_namespace() {
  static const std::string ns = interface_namespace("account/relation");
  return ns;
}

// Works in two steps that can each fail. The ID list belongs to this function until the relation
// holds it, so it is released here if the relation cannot be made.
CRelation* CRelation::create() {
  IPmcPtrList<const char>* ids = create_text_list<char>();
  if (!ids) return nullptr;
  auto* relation = new (std::nothrow) CRelation(ids);
  if (!relation) ids->release();
  return relation;
}

// Follows the same two steps as CRelation::create, with a list of fault details in place of the
// IDs.
CRelationFault* CRelationFault::create() {
  IPmcPtrList<IFaultDetail>* details = create_release_list<IFaultDetail>();
  if (!details) return nullptr;
  auto* fault = new (std::nothrow) CRelationFault(details);
  if (!fault) details->release();
  return fault;
}

IAccountingRelationManagement* CAccountingRelationManagement::create(const ISoapParameter* parameter, long* result) {
  // The lambda gives null when memory runs out; create_management gets that null along with the
  // caller's result pointer.
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CAccountingRelationManagement(); });
}

IRelation* CAccountingRelationManagement::create_relation(long* result) {
  // The type is named outright because the helper has to give back the interface, not the
  // CRelation pointer that create returns.
  return made<IRelation>(CRelation::create(), result);
}

IPmcPtrList<IRelation>* CAccountingRelationManagement::create_relation_list(long* result) {
  return made(create_release_list<IRelation>(), result);
}

long CAccountingRelationManagement::add_relation(long key_type, IPmcPtrList<IRelation>* relations,
                                                 IPmcPtrList<IRelation>** answered, IFault** fault,
                                                 IPmcPtrList<IRelationKeyFault>** key_faults,
                                                 IPmcPtrList<IRelationFault>** relation_faults) {
  return change("add_relation", "AddAccountingRelation", key_type, relations, answered, fault, key_faults,
                relation_faults);
}

long CAccountingRelationManagement::delete_relation(long key_type, IPmcPtrList<IRelation>* relations,
                                                    IPmcPtrList<IRelation>** answered, IFault** fault,
                                                    IPmcPtrList<IRelationKeyFault>** key_faults,
                                                    IPmcPtrList<IRelationFault>** relation_faults) {
  return change("delete_relation", "DeleteAccountingRelation", key_type, relations, answered, fault, key_faults,
                relation_faults);
}

// The lock is held from here to the return, across the exchange with the device. -2 means a
// refused argument and -3 an unreadable list or lack of memory; other codes come from the call and
// the readers.
long CAccountingRelationManagement::change(const char* method, const char* operation, long key_type,
                                           IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                                           IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                                           IPmcPtrList<IRelationFault>** relation_faults) {
  CLogScope log(method);
  CCriticalSectionLock held(lock());
  // The two fault list outputs may be null; their lists are then released at the end.
  if (!valid_key_type(key_type) || !relations || !answered || !fault) return -2;
  std::vector<IRelation*> items;
  if (list_items(relations, items) != 0) return -3;
  // Compared as text: comparing the two pointers would depend on how the literals are stored.
  const bool deleting = std::string_view(operation) == "DeleteAccountingRelation";
  // Removing a relation names the IDs to remove: one without any would
  // remove nothing the caller meant.
  for (IRelation* r : items)
    if (deleting && r->get_count() == 0) return -2;
  CSoapCall call = interface_call(operation, accounting_relation_namespace(), kPrefix, false);
  // write_checked is used here, not write_body, because the writer can fail and has to report a
  // code.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    CBodyWriter body(out, accounting_relation_namespace(), kPrefix);
    for (IRelation* r : items) {
      const char* key = r->key();
      // A relation with neither key nor IDs is left out of the request. This concerns adding, as a
      // deletion without IDs was refused above; a key alone is still sent.
      if (!key && r->get_count() == 0) continue;
      // The IDs are collected before the element is opened, so a failure here does not leave a
      // Relation half written.
      std::vector<const char*> ids;
      if (list_items<const char>(r, ids) != 0) return -3;
      body.start("Relation");
      // With key type 0, key A1 and IDs U1 and U2, the element holds AccountID A1, then UserID U1
      // and UserID U2. With key type 1 the element names trade places. A relation without a key
      // sends its IDs alone.
      if (key) body.text(key_element(key_type), key);
      for (const char* id : ids) body.text(related_element(key_type), id);
      body.end();
    }
    return 0;
  };
  // These three stay null until the reader below has succeeded as a whole, so there is nothing to
  // release when the call fails.
  IPmcPtrList<IRelation>* relations_read = nullptr;
  IPmcPtrList<IRelationKeyFault>* key_faults_read = nullptr;
  IPmcPtrList<IRelationFault>* relation_faults_read = nullptr;
  // For an add the base is //vxm:AddAccountingRelationResponse, found at whatever depth of the
  // document it stands.
  const std::string base = std::string("//vxm:") + operation + "Response";
  long code = run_call(call, fault, selection_with_management(accounting_relation_namespace()),
                       [&](fd::xml::Document& document) -> long {
                         // Each list is guarded while the answer is read, so a failure or an
                         // exception in a later step also frees those already filled.
                         CAutoRelease<IPmcPtrList<IRelation>> list(create_release_list<IRelation>());
                         CAutoRelease<IPmcPtrList<IRelationKeyFault>> keys(create_release_list<IRelationKeyFault>());
                         CAutoRelease<IPmcPtrList<IRelationFault>> faults(create_release_list<IRelationFault>());
                         if (!list || !keys || !faults) return -3;
                         if (long r = read_relations(document, base, key_type, list.get()); r != 0) return r;
                         if (long r = read_key_faults(document, base, keys.get()); r != 0) return r;
                         if (long r = read_relation_faults(document, base, key_type, faults.get()); r != 0) return r;
                         // Nothing after this point can fail, which is why the three lists leave
                         // their guards together.
                         relations_read = list.detach();
                         key_faults_read = keys.detach();
                         relation_faults_read = faults.detach();
                         return 0;
                       });
  // On failure the outputs of the caller are left as they were.
  if (code != 0) return code;
  *answered = relations_read;
  // A caller without interest in key faults passes null; the list was made all the same and must
  // be released here.
  if (key_faults) {
    *key_faults = key_faults_read;
  } else {
    key_faults_read->release();
  }
  if (relation_faults) {
    *relation_faults = relation_faults_read;
  } else {
    relation_faults_read->release();
  }
  return 0;
}

// Asks for the relation of one key. The scope and the context go into the request, and the context
// is also given to the walk over the answer.
long CAccountingRelationManagement::get_relation(long key_type, const char* key, IScope* scope,
                                                 IPmcStringBuffer<char>* context, IRelation** relation,
                                                 IFault** fault) {
  CLogScope log("get_relation");
  CCriticalSectionLock held(lock());
  if (!valid_key_type(key_type) || !key || !relation || !fault) return -2;
  CSoapCall call = interface_call("GetAccountingRelation", accounting_relation_namespace(), kPrefix, true);
  call.write_body = [&](CLoggedSerializer& out) {
    CBodyWriter body(out, accounting_relation_namespace(), kPrefix);
    body.text(key_element(key_type), key);
    body.scope(scope);
    body.context(context);
  };
  IRelation* read = nullptr;
  long code = run_call(call, fault, response_selection(accounting_relation_namespace()),
                       [&](fd::xml::Document& document) -> long {
                         // Guarded as a CRelation, so a failing walk frees it together with the
                         // IDs gathered so far.
                         CAutoRelease<CRelation> made_relation(CRelation::create());
                         CRelation* r = made_relation.get();
                         if (!r) return -3;
                         // The null stands where other calls pass a fault list: this method has no
                         // output for single faults.
                         long walked = walk_response(
                             document, "GetAccountingRelationResponse", context, nullptr,
                             [&](const fd::xml::Node& child, const std::string& name) -> long {
                               if (name != "Relation") return 0;
                               // The children are taken in document order and told apart by local
                               // name, so key and related IDs may come mixed. Several Relation
                               // elements would all add to the same object, and the last key would
                               // stand.
                               for (fd::xml::Node n = child.firstChild(); n; n = n.nextSibling()) {
                                 // Whitespace between elements shows up as text nodes, which carry
                                 // no ID.
                                 if (n.nodeType() != fd::xml::NODE_ELEMENT) continue;
                                 std::string local = n.localName();
                                 std::string text = n.text();
                                 if (local == key_element(key_type)) {
                                   r->set_key(text.c_str());
                                 } else if (local == related_element(key_type)) {
                                   if (long a = r->add_tail(text.c_str()); a != 0) return a;
                                 }
                               }
                               return 0;
                             });
                         if (walked != 0) return walked;
                         read = made_relation.detach();
                         return 0;
                       });
  // read is set just before the reader returns 0, so a failed call leaves *relation alone.
  if (code == 0) *relation = read;
  return code;
}

// ------------------------------------------------------------------ paging

IAccountingRelationManagement* CAccountingRelationManagementSplit::create(const ISoapParameter* parameter,
                                                                           long* result, unsigned long chunk) {
  return create_paging_management<IAccountingRelationManagement>(
      &CAccountingRelationManagement::create, parameter, chunk, result,
      [chunk](IAccountingRelationManagement* plain) -> IAccountingRelationManagement* {
        return new (std::nothrow) CAccountingRelationManagementSplit(plain, chunk);
      });
}

long CAccountingRelationManagementSplit::get_relation(long key_type, const char* key, IScope* scope,
                                                      IPmcStringBuffer<char>* context, IRelation** relation,
                                                      IFault** fault) {
  // The same key, scope and outputs go to the plain object when one window is enough; that answer
  // keeps its key, unlike a merged one.
  if (!needs_split(nullptr, scope, chunk_, nullptr, nullptr))
    return plain_->get_relation(key_type, key, scope, context, relation, fault);
  if (!relation || !fault) return -2;
  // The windows' related IDs gathered in one relation (its key stays unset).
  IRelation* merged = plain_->create_relation(nullptr);
  // Receives the gathered list from run_split. It is not looked at, since merged is handed to the
  // caller under its fuller type.
  IPmcPtrList<const char>* out = nullptr;
  // A relation is itself a list of its related IDs, so merged can serve as the list that run_split
  // fills.
  long code = run_split<const char>(
      scope, chunk_, nullptr, merged,
      [&](IScope* window, IPmcPtrList<const char>** list) {
        // Starts null in each window, and get_relation writes it on success alone, so a failed
        // window passes on a null list.
        IRelation* one = nullptr;
        long r = plain_->get_relation(key_type, key, window, context, &one, fault);
        *list = one;
        return r;
      },
      [](const char* id) { return id; }, &out);
  if (code == 0) *relation = merged;
  return code;
}

}  // namespace NVxmi::detail
