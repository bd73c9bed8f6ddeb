/*
 * Reads and changes a device's status configuration through three SOAP calls: one describes an
 * object, one gets attributes and one sets them. The methods take the object's lock, hand run_call
 * a writer for the request and a reader for the answer, and pass result lists to the caller once
 * the call has answered 0. Getting and setting share write_objects for the request and
 * read_objects for the answer, with a callback for what differs per attribute. While records and
 * lists are being filled, CAutoRelease holders own them, so an early return or a thrown XML error
 * frees them.
 */
#include "status_config.h"

#include "base64.h"
#include "encrypted_value.h"
#include "namespaces.h"
#include "ptr_list.h"
#include "response_reading.h"
#include "string_buffer.h"

#include <fd/xml/error.h>

#include <new>
#include <string>
#include <vector>

namespace NVxmi::detail {
namespace {

// Built on first use and kept for the rest of the program, so start() can pass its c_str() on.
const std::string& config_namespace() {
  static const std::string ns = interface_namespace("statusConfig");
  return ns;
}

CSoapCall config_call(const char* operation) {
  CSoapCall call;
  call.operation = operation;
  call.ns = config_namespace();
  call.prefix = "cfg";
  return call;
}

void start(CLoggedSerializer& out, const char* name) {
  out.StartElement(name, config_namespace().c_str(), "NONE", "cfg");
}

// A null VALUE leaves the attribute out altogether, while an empty text is written as an empty
// attribute.
void attribute(CLoggedSerializer& out, const char* name, const char* value) {
  if (value) out.SoapAttribute(name, "", value, "");
}

// The elements of LIST in order: 0, or -3 when no position can be made.
template <class T>
long elements(IPmcPtrList<T>* list, std::vector<T*>& out) {
  return list_items(list, out);
}

// The "name" attribute, which an answered element must carry (a missing
// one fails as the XML layer does, logged, -9999).
std::string required_name(const fd::xml::Node& element) {
  // Throws instead of answering a code, so a caller must already have its record in a holder.
  std::optional<std::string> name = element.getAttribute("name");
  if (!name) throw fd::xml::ComError(fd::xml::kPointer, "no attribute name on " + element.nodeName());
  return *name;
}

// The element children that XPath "*" selects below NODE.
std::vector<fd::xml::Node> children(const fd::xml::Node& node) { return element_children(node); }

// Writes the Object elements of REQUEST that have content, with for each
// attribute what WRITE writes (it answers a code; non-zero ends the body).
template <class WriteAttribute>
long write_objects(CLoggedSerializer& out, IPmcPtrList<IStatusObject>* request, WriteAttribute write) {
  std::vector<IStatusObject*> objects;
  // OBJECTS takes plain pointers; the records still belong to REQUEST and must stay in it while
  // the body is written.
  if (elements(request, objects) != 0) return -3;
  for (IStatusObject* object : objects) {
    if (!CStatusObject::has_content(*object)) continue;
    std::vector<IStatusAttribute*> attributes;
    // An object is itself the list of its attributes. They are gathered before Object is opened,
    // so a failure here leaves no half-written element.
    if (elements<IStatusAttribute>(object, attributes) != 0) return -3;
    start(out, "Object");
    attribute(out, "name", object->get_name());
    attribute(out, "identifier", object->get_identifier());
    for (IStatusAttribute* a : attributes) {
      // An attribute with no field set is passed over and does not reach WRITE.
      if (!attribute_has_content(*a)) continue;
      // Ends the body with Object still open, so the output is of no use after a non-zero code.
      if (long r = write(*a); r != 0) return r;
    }
    out.EndElement();
  }
  return 0;
}

// An answered attribute element as a record (the name and type after their
// first ":"; an encrypted value as the Base64 text of its EncryptedData
// element, empty when it holds none).
long read_attribute(const fd::xml::Node& element, CStatusAttribute** out) {
  auto* record = new (std::nothrow) CStatusAttribute;
  if (!record) return -3;
  // Owns the record from here on, because required_name below may throw.
  CAutoRelease<CStatusAttribute> held(record);
  std::string name = required_name(element);
  record->set_name(after_first_colon(name).c_str());
  std::optional<std::string> type = element.getAttribute("type");
  if (type) record->set_type(after_first_colon(*type).c_str());
  // The type decides whether the value is encrypted, and the name does so when there is no type.
  // The text is tested as answered, with any prefix still on it.
  const std::string& test = type ? *type : name;
  if (is_encrypted_name(test.c_str())) {
    CAutoRelease<IPmcStringBuffer<char>> text(create_string_buffer());
    if (!text) return -3;
    // When nothing can be extracted the value stays unset and the record is still answered with 0.
    if (extract_encrypted_data(element.xml().c_str(), text.get()) == 0 && text->length() > 0)
      record->set_value(text->c_str());
  } else {
    record->set_value(element.text().c_str());
  }
  *out = held.detach();
  return 0;
}

// An answered object element as a record with its attributes.
long read_object(const fd::xml::Node& element, CStatusObject** out) {
  CStatusObject* record = CStatusObject::make();
  if (!record) return -3;
  CAutoRelease<CStatusObject> held(record);
  record->set_name(required_name(element).c_str());
  // Unlike the name, identifier and wsdl may be missing; the field then stays unset.
  if (auto identifier = element.getAttribute("identifier")) record->set_identifier(identifier->c_str());
  if (auto wsdl = element.getAttribute("wsdl")) record->set_wsdl(wsdl->c_str());
  for (const fd::xml::Node& child : children(element)) {
    CStatusAttribute* a = nullptr;
    if (long r = read_attribute(child, &a); r != 0) return r;
    // The list takes the attribute over on success. On failure it still belongs to this function,
    // which must release it.
    if (long r = record->add_tail(a); r != 0) {
      a->release();
      return r;
    }
  }
  *out = held.detach();
  return 0;
}

// Reads the object elements below RESPONSE into LIST; KEEP_EMPTY keeps the
// objects answered without attributes.
long read_objects(const fd::xml::Node& response, IPmcPtrList<IStatusObject>* list, bool keep_empty) {
  for (const fd::xml::Node& child : children(response)) {
    CStatusObject* object = nullptr;
    if (long r = read_object(child, &object); r != 0) return r;
    // get_attribute passes false and drops such objects; set_attribute passes true and keeps them.
    if (!keep_empty && object->get_count() == 0) {
      object->release();
      continue;
    }
    if (long r = list->add_tail(object); r != 0) {
      object->release();
      return r;
    }
  }
  return 0;
}

// The children of the element XPATH selects, which must all be elements
// (anything else fails as the XML layer does, -9999); none when it is absent.
std::vector<fd::xml::Node> description_entries(fd::xml::Document& document, const char* xpath) {
  std::vector<fd::xml::Node> out;
  // An absent list is not an error: the caller gets no entries.
  fd::xml::Node list = document.selectSingleNode(xpath);
  if (!list) return out;
  // Looks at all child nodes, where children() skips those that are not elements, so a text node
  // between entries throws here.
  for (fd::xml::Node n = list.firstChild(); n; n = n.nextSibling()) {
    if (n.nodeType() != fd::xml::NODE_ELEMENT)
      throw fd::xml::ComError(fd::xml::kNoInterface, "not an element in " + std::string(xpath));
    out.push_back(n);
  }
  return out;
}

// The position in this table is the number set_attribute reports: "needReboot" gives 2. The search
// loop there has its bound of 3 written out, so both must change together.
constexpr const char* kSetStatus[] = {"completed", "rebootStart", "needReboot"};

}  // namespace

// ----------------------------------------------------------------- records

CStatusObject* CStatusObject::make() {
  // The list comes first because the constructor takes it.
  IPmcPtrList<IStatusAttribute>* attributes = create_release_list<IStatusAttribute>();
  if (!attributes) return nullptr;
  auto* object = new (std::nothrow) CStatusObject(attributes);
  // Without an object nobody else owns the list, so it is released here.
  if (!object) attributes->release();
  return object;
}

// One field that is set is enough; a null from a getter means not set. A value held as wide text
// counts too.
bool attribute_has_content(const IStatusAttribute& a) {
  return a.get_name() || a.get_type() || a.get_value() || a.get_value_wide();
}

// The object's own fields are tested first. With none of them set, one attribute with content is
// enough, so an unnamed object can still be written.
bool CStatusObject::has_content(IStatusObject& object) {
  if (object.get_name() || object.get_identifier() || object.get_wsdl()) return true;
  std::vector<IStatusAttribute*> attributes;
  list_items<IStatusAttribute>(&object, attributes);
  for (IStatusAttribute* a : attributes)
    if (attribute_has_content(*a)) return true;
  return false;
}

// Cuts at the first colon alone: "a:b:c" gives "b:c", and a text without a colon comes back whole.
std::string after_first_colon(const std::string& text) {
  std::size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

// ------------------------------------------------------------------ object

IStatusConfigManagement* CStatusConfigManagement::create(const ISoapParameter* parameter, long* result) {
  // The lambda is part of this member and so has the class's own access to the constructor.
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CStatusConfigManagement(); });
}

// RESULT may be null here and in the three factories below; a null return then still tells that
// memory ran out.
IStatusObject* CStatusConfigManagement::create_object_record(long* result) {
  IStatusObject* object = CStatusObject::make();
  if (result) *result = object ? 0 : -3;
  return object;
}

IPmcPtrList<IStatusObject>* CStatusConfigManagement::create_object_list(long* result) {
  IPmcPtrList<IStatusObject>* list = create_release_list<IStatusObject>();
  if (result) *result = list ? 0 : -3;
  return list;
}

IStatusAttribute* CStatusConfigManagement::create_attribute(long* result) {
  IStatusAttribute* a = new (std::nothrow) CStatusAttribute;
  if (result) *result = a ? 0 : -3;
  return a;
}

IPmcPtrList<IStatusAttribute>* CStatusConfigManagement::create_attribute_list(long* result) {
  IPmcPtrList<IStatusAttribute>* list = create_release_list<IStatusAttribute>();
  if (result) *result = list ? 0 : -3;
  return list;
}

// ATTRIBUTES and OBJECTS are tested before the lock is taken, OBJECT and FAULT after it. Both
// outputs are written together at the end, so a failed call leaves them as they were.
long CStatusConfigManagement::get_description(IStatusObject* object, IPmcPtrList<IStatusAttribute>** attributes,
                                              IPmcPtrList<IStatusObject>** objects, IFault** fault) {
  if (!attributes || !objects) return -2;
  CLogScope log("get_description");
  CCriticalSectionLock held(lock());
  if (!object || !fault) return -2;
  CSoapCall call = config_call("GetDescription");
  // Captures by reference, which holds because the call object does not outlive this method.
  call.write_body = [&](CLoggedSerializer& out) {
    const char* name = object->get_name();
    const char* identifier = object->get_identifier();
    // With neither name nor identifier the request carries no Object element.
    if (!name && !identifier) return;
    start(out, "Object");
    attribute(out, "name", name);
    attribute(out, "identifier", identifier);
    out.EndElement();
  };
  // The reader parks its lists here, and they reach the caller after run_call has answered 0.
  IPmcPtrList<IStatusAttribute>* attributes_read = nullptr;
  IPmcPtrList<IStatusObject>* objects_read = nullptr;
  long result = run_call(call, fault, response_selection(config_namespace()), [&](fd::xml::Document& document) {
    // Both lists are made before the answer is looked at, so a response without children gives two
    // empty lists and not null.
    CAutoRelease<IPmcPtrList<IStatusAttribute>> a_list(create_release_list<IStatusAttribute>());
    if (!a_list) return -3L;
    CAutoRelease<IPmcPtrList<IStatusObject>> o_list(create_release_list<IStatusObject>());
    if (!o_list) return -3L;
    fd::xml::Node response = required_element(document, "//vxm:GetDescriptionResponse");
    if (response.hasChildNodes()) {
      // Description entries carry a name and a type but no value. Both are stored as answered,
      // whereas read_attribute cuts them at the first colon.
      for (const fd::xml::Node& entry : description_entries(document, "//vxm:AttributeList")) {
        auto* a = new (std::nothrow) CStatusAttribute;
        if (!a) return -3L;
        if (auto name = entry.getAttribute("name")) a->set_name(name->c_str());
        if (auto type = entry.getAttribute("type")) a->set_type(type->c_str());
        if (long r = a_list->add_tail(a); r != 0) {
          a->release();
          return r;
        }
      }
      for (const fd::xml::Node& entry : description_entries(document, "//vxm:ObjectList")) {
        CStatusObject* o = CStatusObject::make();
        if (!o) return -3L;
        if (auto name = entry.getAttribute("name")) o->set_name(name->c_str());
        if (auto identifier = entry.getAttribute("identifier")) o->set_identifier(identifier->c_str());
        if (auto wsdl = entry.getAttribute("wsdl")) o->set_wsdl(wsdl->c_str());
        if (long r = o_list->add_tail(o); r != 0) {
          o->release();
          return r;
        }
      }
    }
    // Detached once both lists are complete; a failure among the objects thus frees the attributes
    // read before it.
    attributes_read = a_list.detach();
    objects_read = o_list.detach();
    return 0L;
  });
  if (result != 0) return result;
  *attributes = attributes_read;
  *objects = objects_read;
  return 0;
}

// REQUEST stays the caller's; on success *RESULT is a new list, and on failure it is not written.
long CStatusConfigManagement::get_attribute(IPmcPtrList<IStatusObject>* request, IPmcPtrList<IStatusObject>** result,
                                            IFault** fault) {
  if (!result) return -2;
  CLogScope log("get_attribute");
  CCriticalSectionLock held(lock());
  if (!request || !fault) return -2;
  CSoapCall call = config_call("GetAttribute");
  call.write_checked = [&](CLoggedSerializer& out) {
    // Name and type go out, but a value set on the attribute is not sent.
    return write_objects(out, request, [&](IStatusAttribute& a) {
      start(out, "Attribute");
      attribute(out, "name", a.get_name());
      attribute(out, "type", a.get_type());
      out.EndElement();
      return 0L;
    });
  };
  IPmcPtrList<IStatusObject>* read = nullptr;
  long code = run_call(call, fault, response_selection(config_namespace()), [&](fd::xml::Document& document) {
    CAutoRelease<IPmcPtrList<IStatusObject>> list(create_release_list<IStatusObject>());
    if (!list) return -3L;
    fd::xml::Node response = required_element(document, "//vxm:GetAttributeResponse");
    // Objects that come back without attributes are left out, so the result may hold fewer objects
    // than the request.
    if (long r = read_objects(response, list.get(), false); r != 0) return r;
    read = list.detach();
    return 0L;
  });
  if (code == 0) *result = read;
  return code;
}

long CStatusConfigManagement::set_attribute(IPmcPtrList<IStatusObject>* request, IPmcPtrList<IStatusObject>** result,
                                            long* status, IFault** fault) {
  if (!result || !status) return -2;
  CLogScope log("set_attribute");
  CCriticalSectionLock held(lock());
  if (!request || !fault) return -2;
  // Read once under the lock, so one setting applies to the whole request.
  const bool encryption = get_encryption();
  CSoapCall call = config_call("SetAttribute");
  call.write_checked = [&](CLoggedSerializer& out) {
    return write_objects(out, request, [&](IStatusAttribute& a) -> long {
      const char* name = a.get_name();
      // An attribute without a name is passed over, not refused. Its object is still written,
      // possibly with no attributes in it.
      if (!name) return 0;
      const char* value = a.get_value();
      // The name alone decides here; the type is not consulted as it is in read_attribute.
      if (!is_encrypted_name(name)) {
        start(out, "Attribute");
        attribute(out, "name", name);
        attribute(out, "type", a.get_type());
        // A plain attribute without a value goes out as an element with no text.
        if (value) out.WriteString(value);
        out.EndElement();
        return 0;
      }
      // Tested before the encryption flag, so an encrypted attribute without a value is skipped
      // even when encryption is off; with a value it answers -7 and ends the body.
      if (!value) return 0;
      if (!encryption) return -7;
      // The decoded bytes go in as XML: only one EncryptedData element.
      std::string xml;
      if (long r = decode_encrypted_value(value, xml); r != 0) return r;
      // Opened after decoding has succeeded, so a bad value does not leave a started Attribute
      // element.
      start(out, "Attribute");
      attribute(out, "name", name);
      attribute(out, "type", a.get_type());
      // Written as markup; WriteString is for the plain values above.
      if (!xml.empty()) out.WriteXml(xml.c_str());
      out.EndElement();
      return 0;
    });
  };
  IPmcPtrList<IStatusObject>* read = nullptr;
  long code = run_call(call, fault, response_selection(config_namespace()), [&](fd::xml::Document& document) {
    CAutoRelease<IPmcPtrList<IStatusObject>> list(create_release_list<IStatusObject>());
    if (!list) return -3L;
    fd::xml::Node response = required_element(document, "//vxm:SetAttributeResponse");
    std::optional<std::string> text = response.getAttribute("status");
    if (!text) throw fd::xml::ComError(fd::xml::kPointer, "no attribute status on SetAttributeResponse");
    long found = -1;
    for (long i = 0; i < 3; ++i)
      if (*text == kSetStatus[i]) found = i;
    // A status text that is not in the table answers -600 before any object is read.
    if (found < 0) return -600L;
    *status = found;
    // Keeps objects without attributes, so the caller also sees those the device answered by name
    // alone.
    if (long r = read_objects(response, list.get(), true); r != 0) return r;
    read = list.detach();
    return 0L;
  });
  if (code == 0) *result = read;
  return code;
}

}  // namespace NVxmi::detail
