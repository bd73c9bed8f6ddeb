/*
 * Sends the GetChainLink and SetChainLink requests, reads their answers into record objects and
 * implements those records. Each call gives run_call a body writer and an answer reader, both
 * lambdas that report by result code, and sets the caller's list pointers only after run_call
 * answers 0. Value bytes travel as Base64 with an optional kind name: read_chainlink decodes them
 * into CChainLinkValue objects, and set_chainlink encodes them again. Both calls hold the object's
 * lock from before their argument checks until they return.
 */
#include "chainlink.h"

#include "base64.h"
#include "frame_types.h"
#include "namespaces.h"
#include "ptr_list.h"
#include "request_values.h"
#include "response_reading.h"
#include "string_buffer.h"

#include <cstring>
#include <new>

namespace NVxmi::detail {
namespace {

struct Row {
  long number;
  const char* name;
};
// Kinds start at 1 because find_number_by_name answers 0 for an unknown name, which leaves 0 to
// mean no kind. Targets and phases use 0 as a real number, and are looked up here from number to
// name only.
constexpr Row kKinds[] = {{1, "Integer"}, {2, "NonNegativeInteger"}, {3, "String"}};
constexpr Row kTargets[] = {{0, "self"}, {1, "sameModel"}, {2, "otherModel"}};
constexpr Row kPhases[] = {{0, "first"}, {1, "second"}};

// Null means the number is not in the table; the request writers then leave the attribute out.
template <std::size_t N>
const char* find_name_by_number(const Row (&table)[N], long number) {
  for (const Row& row : table)
    if (row.number == number) return row.name;
  return nullptr;
}

// Compares with case. A null name and an unknown one both give 0.
template <std::size_t N>
long find_number_by_name(const Row (&table)[N], const char* name) {
  if (name) {
    for (const Row& row : table)
      if (std::strcmp(row.name, name) == 0) return row.number;
  }
  return 0;
}

// The value elements in the order the reader takes them, with the index of
// the record's member each fills.
constexpr const char* kValueNames[] = {"CurrentValue", "DefaultValue", "MinimumValue", "MaximumValue"};

// Built on the first call and kept, so the c_str pointers taken from it stay valid.
const std::string& chainlink_namespace() {
  static const std::string ns = interface_namespace("chainLink");
  return ns;
}

// Fills in the parts both operations share; the caller still has to set write_checked.
CSoapCall chainlink_call(const char* operation) {
  CSoapCall call;
  call.operation = operation;
  call.ns = chainlink_namespace();
  call.prefix = "cl";
  return call;
}

// Leaves the element open, so it needs a matching EndElement, as in write_text.
void start(CLoggedSerializer& out, const char* name) {
  out.StartElement(name, chainlink_namespace().c_str(), "NONE", "cl");
}

void write_text(CLoggedSerializer& out, const char* name, const char* text) {
  start(out, name);
  out.WriteString(text);
  out.EndElement();
}

void write_type(CLoggedSerializer& out, const IChainLinkType* type) {
  // A missing or invalid type adds nothing to the request, not even an empty ChainLinkType.
  if (!type || !type->is_valid()) return;
  start(out, "ChainLinkType");
  // An element takes precedence over the plain name. With target 1 and a present phase 0 it is
  // written with target "sameModel" and phase "first"; without an element, the type's name becomes
  // an empty child.
  if (const IChainLinkTypeElement* element = type->get_element()) {
    start(out, element->get_name());
    bool present = false;
    long target = element->get_target(&present);
    if (const char* name = chainlink_target_name(target)) out.SoapAttribute("target", "", name, "");
    long phase = element->get_phase(&present);
    // Phase 0 is the real value "first", so the flag and not the number tells whether a phase was
    // set.
    if (present) {
      if (const char* name = chainlink_phase_name(phase)) out.SoapAttribute("phase", "", name, "");
    }
    out.EndElement();
  } else {
    start(out, type->get_name());
    out.EndElement();
  }
  out.EndElement();
}

// One answered ChainLink element as a record.
long read_chainlink(const fd::xml::Node& node, IChainLink** out) {
  auto* record = new (std::nothrow) CChainLink;
  if (!record) return -3;
  // Releases the half-filled record on an early return; OUT is set only at the end, once all
  // values are read.
  CAutoRelease<CChainLink> held(record);
  if (fd::xml::Node identifier = node.selectSingleNode("vxm:Identifier"))
    record->set_identifier(identifier.text().c_str());
  // One scratch buffer serves all four values, each decode replacing the contents of the one
  // before.
  CAutoRelease<IPmcStringBuffer<char>> work(create_string_buffer());
  if (!work) return -3;
  for (int i = 0; i < 4; ++i) {
    fd::xml::Node element = node.selectSingleNode(std::string("vxm:") + kValueNames[i]);
    if (!element) continue;
    CChainLinkValue* value = CChainLinkValue::make();
    if (!value) return -3;
    CAutoRelease<CChainLinkValue> value_held(value);
    std::optional<std::string> type = element.getAttribute("type");
    // A missing or unknown type gives kind 0, and the value is still kept.
    long kind = type ? chainlink_kind_value(type->c_str()) : 0;
    // An empty element leaves the record's member unset, and value_held releases the unused value.
    // Going on would fail the whole record, as decode_base64 answers -2 for a length of 0.
    if (!element.hasChildNodes()) continue;
    std::string text = element.text();
    if (long r = decode_base64(work.get(), text.data(), text.size()); r != 0) return r;
    if (long r = value->set_data(reinterpret_cast<const unsigned char*>(work->c_str()), work->length(), kind);
        r != 0)
      return r;
    // The record takes over the value, hence the detach; otherwise value_held would release it as
    // well.
    record->hold(i, value_held.detach());
  }
  *out = held.detach();
  return 0;
}

}  // namespace

const char* chainlink_kind_name(long kind) { return find_name_by_number(kKinds, kind); }
long chainlink_kind_value(const char* name) { return find_number_by_name(kKinds, name); }
const char* chainlink_target_name(long target) { return find_name_by_number(kTargets, target); }
const char* chainlink_phase_name(long phase) { return find_name_by_number(kPhases, phase); }

// ----------------------------------------------------------------- records

CChainLinkValue* CChainLinkValue::make() {
  // The buffer is made first and handed to the value. If the value cannot be made, nothing owns
  // the buffer yet, so it is released here.
  IPmcStringBuffer<char>* data = create_string_buffer();
  if (!data) return nullptr;
  auto* value = new (std::nothrow) CChainLinkValue(data);
  if (!value) data->release();
  return value;
}

long CChainLinkValue::set_data(const unsigned char* bytes, unsigned long length, long kind) {
  if (!bytes) return -2;
  // The kind changes only after the bytes are stored, so a failed assign does not pair the old
  // kind's value with a new kind.
  if (long r = data_->assign(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(length)); r != 0)
    return r;
  kind_ = kind;
  return 0;
}

// Takes ownership of VALUE; null empties the slot. INDEX follows the order of kValueNames, from 0
// for CurrentValue to 3 for MaximumValue.
void CChainLink::hold(int index, IChainLinkValue* value) {
  // Without this test, storing the same value again would release it and keep a dead pointer.
  if (values_[index] == value) return;
  if (values_[index]) values_[index]->release();
  values_[index] = value;
}

CChainLink::~CChainLink() {
  for (IChainLinkValue* value : values_)
    if (value) value->release();
}

// Name and element exclude each other: setting one drops the other. A null name leaves neither.
void CChainLinkType::set_name(const char* name) {
  name_.clear();
  if (element_) element_->release();
  element_ = nullptr;
  if (name) name_ = name;
}

// Takes ownership of ELEMENT. The element already held may be passed again, which is why it is
// compared before the release.
void CChainLinkType::set_element(IChainLinkTypeElement* element) {
  name_.clear();
  if (element_ && element_ != element) element_->release();
  element_ = element;
}

// ------------------------------------------------------------------ object

IChainLinkManagement* CChainLinkManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, false, result,
                           [] { return new (std::nothrow) CChainLinkManagement(); });
}

namespace {
// RESULT may be null. A null object is reported as -3, out of memory.
template <class T>
T* made(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}
}  // namespace

IChainLinkValue* CChainLinkManagement::create_chainlink_value(long* result) {
  return made<IChainLinkValue>(CChainLinkValue::make(), result);
}
IChainLinkTypeElement* CChainLinkManagement::create_chainlink_type_element(long* result) {
  return made<IChainLinkTypeElement>(new (std::nothrow) CChainLinkTypeElement, result);
}
IChainLinkType* CChainLinkManagement::create_chainlink_type(long* result) {
  return made<IChainLinkType>(new (std::nothrow) CChainLinkType, result);
}
IChainLink* CChainLinkManagement::create_chainlink(long* result) {
  return made<IChainLink>(new (std::nothrow) CChainLink, result);
}
IPmcPtrList<IChainLink>* CChainLinkManagement::create_chainlink_list(long* result) {
  return made(create_release_list<IChainLink>(), result);
}

long CChainLinkManagement::get_chainlink(IPmcPtrList<const char>* identifiers, IScope* scope, IChainLinkType* type,
                                         IPmcPtrList<IChainLink>** chainlinks, IFault** fault) {
  CLogScope log("get_chainlink");
  CCriticalSectionLock held(lock());
  // Identifiers and a scope exclude each other, but both may be null; the writer then passes the
  // null scope to write_scope.
  if (!fault || (identifiers && scope)) return -2;
  CSoapCall call = chainlink_call("GetChainLink");
  // Captures by reference, so the writer is good only while this call runs. Its non-zero codes,
  // such as -3 when the identifiers cannot be listed, are meant to stop the request.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    if (identifiers) {
      std::vector<const char*> texts;
      if (list_items(identifiers, texts) != 0) return -3;
      for (const char* text : texts) write_text(out, "Identifier", text);
    } else {
      write_scope(out, scope, "Scope", chainlink_namespace(), "cl");
    }
    write_type(out, type);
    return 0;
  };
  IPmcPtrList<IChainLink>* read = nullptr;
  long result = run_call(call, fault, response_selection(chainlink_namespace()), [&](fd::xml::Document& document) {
    // Refuses a null CHAINLINKS from within the reader, so a 0 answered by it means the pointer
    // can be written.
    if (!chainlinks) return -2L;
    CAutoRelease<IPmcPtrList<IChainLink>> list(create_release_list<IChainLink>());
    if (!list) return -3L;
    fd::xml::NodeList nodes = document.selectNodes("//vxm:GetChainLinkResponse/vxm:ChainLink");
    for (long i = 0; i < nodes.length(); ++i) {
      IChainLink* record = nullptr;
      if (long r = read_chainlink(nodes.item(i), &record); r != 0) return r;
      // Until add_tail succeeds the record belongs to this loop, which must release it on failure;
      // the records already added go with the list.
      if (long r = list->add_tail(record); r != 0) {
        record->release();
        return r;
      }
    }
    // Reached only when all records were read, so a partial list is never handed out.
    read = list.detach();
    return 0L;
  });
  if (result == 0) *chainlinks = read;
  return result;
}

long CChainLinkManagement::set_chainlink(IPmcPtrList<IChainLink>* chainlinks, IPmcPtrList<const char>** identifiers,
                                         IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) {
  CLogScope log("set_chainlink");
  CCriticalSectionLock held(lock());
  // A null IDENTIFIERS is refused here, before the device stores anything.
  if (!chainlinks || !fault || !identifiers) return -2;
  CSoapCall call = chainlink_call("SetChainLink");
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    std::vector<IChainLink*> records;
    if (list_items(chainlinks, records) != 0) return -3;
    for (IChainLink* record : records) {
      // Invalid records are left out without an error, so the request can hold fewer ChainLink
      // elements than the list has records. The current value is used untested below, which relies
      // on is_valid to vouch for it.
      if (!record->is_valid()) continue;
      IChainLinkValue* value = record->get_current_value();
      IPmcStringBuffer<char>* data = value->get_data();
      // Encoding comes before the first start, so a failure here does not leave a ChainLink
      // element open.
      CAutoRelease<IPmcStringBuffer<char>> encoded(create_string_buffer());
      if (!encoded) return -3;
      // encode_base64 refuses a count of 0, so empty data skips it and is sent as a CurrentValue
      // without text.
      if (data && data->length() > 0) {
        if (long r = encode_base64(encoded.get(), data->c_str(), data->length()); r != 0) return r;
      }
      start(out, "ChainLink");
      write_text(out, "Identifier", record->get_identifier());
      start(out, "CurrentValue");
      // Kind 0 and a kind outside the table both send no type attribute.
      if (value->get_kind() != 0) {
        if (const char* name = chainlink_kind_name(value->get_kind())) out.SoapAttribute("type", "", name, "");
      }
      if (encoded->length() > 0) out.WriteString(encoded->c_str());
      out.EndElement();
      out.EndElement();
    }
    return 0;
  };
  IPmcPtrList<const char>* ids_read = nullptr;
  IPmcPtrList<IFaultDetail>* details_read = nullptr;
  // The selection is one text of declarations, so the second one needs its leading blank.
  std::string selection =
      response_selection(chainlink_namespace()) + " xmlns:mgt='" + management_namespace() + "'";
  long result = run_call(call, fault, selection, [&](fd::xml::Document& document) {
    CAutoRelease<IPmcPtrList<IFaultDetail>> details(create_release_list<IFaultDetail>());
    CAutoRelease<IPmcPtrList<const char>> ids(create_text_list<char>());
    if (!details || !ids) return -3L;
    // Identifiers and faults are gathered independently: an answer with two Identifier elements
    // and one Fault fills lists of two and one, and the result is still 0. Callers have to look at
    // the faults to learn of refused records.
    fd::xml::NodeList nodes = document.selectNodes("//vxm:SetChainLinkResponse/vxm:Identifier");
    for (long i = 0; i < nodes.length(); ++i)
      if (long r = ids->add_tail(nodes.item(i).text().c_str()); r != 0) return r;
    fd::xml::NodeList faults = document.selectNodes("//vxm:SetChainLinkResponse/vxm:Fault");
    for (long i = 0; i < faults.length(); ++i)
      if (long r = append_fault_detail(details.get(), faults.item(i)); r != 0) return r;
    // Both lists are detached together after the last step that can fail; before that, an early
    // return releases them.
    ids_read = ids.detach();
    details_read = details.detach();
    return 0L;
  });
  // On failure the caller's list pointers are left as they were.
  if (result != 0) return result;
  *identifiers = ids_read;
  if (fault_details) {
    *fault_details = details_read;
  } else {
    // The caller did not ask for the details, so the list is released here or it would leak.
    details_read->release();
  }
  return 0;
}

}  // namespace NVxmi::detail
