/*
 * Turns requests to store, delete and fetch job templates into SOAP calls, and the answers into
 * records. Add and set share store(), which has write_templates serialize the caller's list inside
 * the call and then sorts the answer into results and fault details. On the way out
 * split_jobtemplate_document parses a document to find its SOAP header, and
 * write_jobtemplate_element sends that header as XML next to the whole document in base64; on the
 * way in read_info_entry decodes the base64 back into bytes. These calls hold the object's lock
 * throughout and set the caller's list pointers only on success. The paging class wraps a plain
 * object and fetches in windows.
 */
#include "jobtemplate.h"

#include "base64.h"
#include "jobtemplate_owner.h"
#include "namespaces.h"
#include "ptr_list.h"
#include "request_values.h"
#include "response_reading.h"

#include <fd/paths.h>
#include <fd/text.h>
#include <pmxml.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace NVxmi::detail {
namespace {

// The SOAP 1.1 envelope namespace. It is bound to soapENV when the header is looked up, so a
// document with a SOAP 1.2 envelope has no matching Header and is refused with -600.
constexpr const char kSoapEnvelope[] = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kCategories[] = {"general", "readyMade"};
// The order matters: the index of a name is its bit in the RESPOND mask, from 1 for Identifier up
// to 32 for JobTemplate. A new name needs a higher loop bound and a higher limit on the mask in
// get_jobtemplate.
constexpr const char* kRespond[] = {"Identifier", "DigestValue", "Permissions",
                                    "Category", "JobTemplateHeader", "JobTemplate"};

const std::string& jtm() { return jobtemplate_management_namespace(); }

// Sets what the store, delete and get requests have in common. The caller still has to add
// write_checked, which writes the request's content.
CSoapCall jobtemplate_call(const char* operation) {
  CSoapCall call;
  call.operation = operation;
  call.ns = jtm();
  call.prefix = "jtm";
  return call;
}

void write_jtm(CLoggedSerializer& out, const char* name, const char* text) {
  out.StartElement(name, jtm().c_str(), "NONE", "jtm");
  out.WriteString(text);
  out.EndElement();
}

// The store and delete calls use these bindings, and their answers can carry Fault entries;
// get_jobtemplate makes do with response_selection alone.
std::string store_selection() { return response_selection(jtm()) + " xmlns:mgt='" + management_namespace() + "'"; }

// Reports the outcome of a factory: the object with 0, or null with -3 when the allocation failed.
// RESULT may be null. Callers that name T explicitly do so to have the concrete record returned as
// its interface.
template <class T>
T* made(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}

// Lends the bytes instead of copying them: the pointer leads into the record's own string and
// holds only until that document is set again or the record is released. An empty document gives a
// null pointer with count 0, which write_jobtemplate_element relies on to tell that there are no
// bytes.
long copy_out(const std::string& bytes, const char** data, unsigned long* count) {
  if (!data || !count) return -2;
  *data = bytes.empty() ? nullptr : bytes.data();
  *count = static_cast<unsigned long>(bytes.size());
  return 0;
}

// Turns a failed allocation into -3, so that no exception leaves the setters through the
// interface.
long assign_bytes(std::string& to, const char* data, unsigned long count) {
  try {
    // Null data or a zero count clears the document and counts as success.
    if (count == 0 || !data) {
      to.clear();
    } else {
      to.assign(data, count);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

// Every template of TEMPLATES that holds anything, written as JobTemplate
// elements; the first failure ends the writing.
long write_templates(CLoggedSerializer& out, IPmcPtrList<IJobTemplate>* templates) {
  long result = 0;
  IPmcPosition* at = templates->create_head_position(&result);
  if (!at) return -3;
  // RESULT is tested before the next entry is fetched, so nothing is written after a failed
  // template. Otherwise the null from get_data ends the walk.
  for (IJobTemplate* t; result == 0 && (t = templates->get_data(at)) != nullptr; templates->get_next(at)) {
    // Templates without content are skipped without an error: of three templates with an empty one
    // in the middle, two are written.
    if (CJobTemplate::has_content(*t)) result = write_jobtemplate_element(out, t, jtm().c_str(), "jtm");
  }
  // Reached after a failure as well, so the position is freed either way.
  templates->destroy_position(at);
  return result;
}

// One answered entry of a stored template.
long read_result_entry(const fd::xml::Node& entry, IPmcPtrList<IJobTemplateResult>* results) {
  auto* result = new (std::nothrow) CJobTemplateResult;
  if (!result) return -3;
  for (const fd::xml::Node& child : element_children(entry)) {
    std::string name = child.localName();
    if (name == "Identifier") {
      result->set_identifier(child.text().c_str());
    } else if (name == "JobTemplateHeader") {
      result->set_header(child.xml().c_str());
    }
  }
  // The list owns the record only once add_tail has succeeded; until then it has to be released
  // here.
  if (long r = results->add_tail(result); r != 0) {
    result->release();
    return r;
  }
  return 0;
}

// One answered template: 0 with *OUT the record, or null when the entry
// carries an empty document (left out); else a failure code.
long read_info_entry(const fd::xml::Node& entry, CJobTemplateInfo** out) {
  *out = nullptr;
  auto* info = new (std::nothrow) CJobTemplateInfo;
  if (!info) return -3;
  // Frees the record on each early return below, including the return of 0 for an empty document.
  // Only detach at the end hands it to the caller.
  CAutoRelease<CJobTemplateInfo> held(info);
  for (fd::xml::Node child = entry.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
    std::string name = child.localName();
    if (name == "Identifier") {
      info->set_identifier(child.text().c_str());
    } else if (name == "DigestValue") {
      info->set_digest_value(child.text().c_str());
    } else if (name == "Permissions") {
      long mask = 0;
      // Only the exact text "true" sets a bit, and names unknown to permission_value add 0. Read
      // and Write both "true" give 1 | 2 = 3; Read "true" with Write "false" gives 1.
      for (fd::xml::Node bit = child.firstChild(); bit; bit = bit.nextSibling())
        if (bit.text() == "true") mask |= permission_value(bit.baseName().c_str());
      info->set_permissions(mask);
    } else if (name == "Category") {
      // An unknown category text is stored as 1, so the category then counts as present.
      info->set_category(category_value(child.text().c_str()));
    } else if (name == "JobTemplateHeader") {
      // Kept as XML and not as text, since the header's elements would otherwise be lost.
      info->set_header(child.xml().c_str());
    } else if (name == "JobTemplate") {
      std::string encoded = child.text();
      if (encoded.empty()) return 0;
      CAutoRelease<IPmcStringBuffer<char>> bytes(create_string_buffer());
      if (!bytes) return -3;
      // A document that cannot be decoded is reported, not handed out empty.
      if (long r = decode_base64(bytes.get(), encoded.data(), encoded.size()); r != 0) return r;
      if (long r = info->set_document(bytes->c_str(), bytes->length()); r != 0) return r;
    }
  }
  *out = held.detach();
  return 0;
}

}  // namespace

// ----------------------------------------------------------------- records

const char* category_name(long value) { return value == 2 ? kCategories[1] : kCategories[0]; }

long category_value(const char* text) {
  if (text && std::strcmp(text, kCategories[1]) == 0) return 2;
  return 1;
}

long permission_value(const char* name) {
  if (!name) return 0;
  if (std::strcmp(name, "Read") == 0) return 1;
  if (std::strcmp(name, "Write") == 0) return 2;
  return 0;
}

CJobTemplate::~CJobTemplate() {
  if (owner_) owner_->release();
}

long CJobTemplate::set_document(const char* data, unsigned long count) { return assign_bytes(document_, data, count); }

// The template takes over OWNER and releases it in its destructor. A former owner is released
// first, except when the same pointer is set again, which would otherwise leave owner_ pointing to
// a released object. Null removes the owner.
void CJobTemplate::set_owner(IJobTemplateOwner* owner) {
  if (owner_ && owner_ != owner) owner_->release();
  owner_ = owner;
}

long CJobTemplate::get_document(const char** data, unsigned long* count) const {
  return copy_out(document_, data, count);
}

// Decides whether write_templates sends a template or skips it. An identifier or a category alone
// is enough, but such a template has no document, so split_jobtemplate_document then answers -2
// and the whole store request fails.
bool CJobTemplate::has_content(const IJobTemplate& t) {
  const char* data = nullptr;
  unsigned long count = 0;
  t.get_document(&data, &count);
  bool present = false;
  t.get_category(&present);
  return count > 0 || t.get_identifier() || t.get_document_file() || present;
}

long CJobTemplateInfo::set_document(const char* data, unsigned long count) {
  return assign_bytes(document_, data, count);
}

long CJobTemplateInfo::get_document(const char** data, unsigned long* count) const {
  return copy_out(document_, data, count);
}

long CJobTemplateInfo::write_document(const char* path) {
  if (!path) return -2;
  std::string error;
  // Cleared so that an ENOSPC or EDQUOT left by an earlier call is not taken for the outcome of
  // this write.
  errno = 0;
  // Owner-only: a document can hold the passwords of its destinations.
  if (fd::paths::write_file_atomic(path, document_, 0600, &error)) return 0;
  // A full disk or an exhausted quota is told apart first, by errno; the remaining failures are
  // sorted by how the error text begins.
  if (errno == ENOSPC || errno == EDQUOT) return -54;
  // The file could not be made at all (no such folder, no access).
  if (error.rfind("cannot create", 0) == 0 || error.rfind("cannot open", 0) == 0) return -2;
  return -52;
}

// ---------------------------------------------------------------- document

long read_document_file(std::FILE* file, IPmcStringBuffer<char>* data) {
  char block[1024];
  for (;;) {
    std::size_t n = std::fread(block, 1, sizeof block, file);
    // A read that fails part-way would hand out a cut document as if it
    // were whole.
    if (std::ferror(file)) return -600;
    if (n > 0)
      if (long r = data->append(block, static_cast<std::uint32_t>(n)); r != 0) return r;
    // A short block means the end of the file, as errors were ruled out above. A file of 2500
    // bytes comes as 1024, 1024 and 452; one of exactly 1024 needs a second read that yields 0.
    if (n < sizeof block) return 0;
  }
}

long split_jobtemplate_document(const char* text, const char* path, IPmcStringBuffer<wchar_t>** header,
                                IPmcStringBuffer<char>** bytes) {
  if (!header || !bytes) return -2;
  CAutoRelease<IPmcStringBuffer<wchar_t>> header_text;
  CAutoRelease<IPmcStringBuffer<char>> data;
  // Both arguments are ignored, so whatever guarded passes to this mapping comes out as -9999.
  auto map = [](long, long) { return -9999L; };
  long result = guarded(
      [&]() -> long {
        fd::xml::Document document = NXMLUtility::create_dom_document();
        document.setValidateOnParse(false);
        document.setAsync(false);
        document.setProperty("SelectionLanguage", "XPath");
        // XPath resolves prefixes through this declaration and not through those in the document,
        // so the document may use another prefix for the envelope.
        document.setProperty("SelectionNamespaces", std::string("xmlns:soapENV=\"") + kSoapEnvelope + "\"");
        // The file wins when both are given; TEXT is then not looked at.
        if (path) {
          if (!document.load(path)) return -600;
        } else if (!text) {
          return -2;
        } else if (!document.loadBytes(text)) {
          return -600;
        }
        header_text.reset(pmc_create_string_buffer<wchar_t>());
        data.reset(create_string_buffer());
        if (!header_text || !data) return -3;
        // A missing Header is an error, while a Header without children is accepted and leaves the
        // header buffer empty.
        fd::xml::Node envelope_header = document.selectSingleNode("//soapENV:Header");
        if (!envelope_header) return -600;
        if (fd::xml::Node first = envelope_header.firstChild()) {
          std::wstring wide;
          if (!fd::text::utf8_to_wide(first.xml(), wide)) return -600;
          if (long r = header_text->assign(wide.c_str(), static_cast<std::uint32_t>(wide.size())); r != 0) return r;
        }
        // The parsed tree serves only to check the document and find its header. The bytes handed
        // out are the original ones, which is why a file is opened a second time here instead of
        // writing the tree out again.
        if (path) {
          std::FILE* file = std::fopen(path, "rb");
          if (!file) return -600;
          long r = read_document_file(file, data.get());
          std::fclose(file);
          if (r != 0) return r;
        } else if (long r = data->assign(text); r != 0) {
          return r;
        }
        return 0;
      },
      map);
  // The caller's pointers are set only past this point. On failure they stay as they were, and
  // both buffers are freed by their holders.
  if (result != 0) return result;
  *header = header_text.detach();
  *bytes = data.detach();
  return 0;
}

long write_jobtemplate_element(CLoggedSerializer& out, const IJobTemplate* t, const char* ns, const char* prefix) {
  if (!t || !ns || !prefix) return -2;
  // The document is read and encoded before anything of the template is
  // written, so that a failure leaves no half-written element behind.
  const char* data = nullptr;
  unsigned long count = 0;
  t->get_document(&data, &count);
  // The interface hands out a pointer and a count; the copy makes sure of the terminating null
  // that the C string passed on below needs.
  std::string text = data ? std::string(data, count) : std::string();
  IPmcStringBuffer<wchar_t>* header_raw = nullptr;
  IPmcStringBuffer<char>* bytes_raw = nullptr;
  // A document file set on the template takes precedence over bytes set on it. With neither, the
  // result is -2.
  long r = split_jobtemplate_document(data ? text.c_str() : nullptr, t->get_document_file(), &header_raw, &bytes_raw);
  if (r != 0) return r;
  CAutoRelease<IPmcStringBuffer<wchar_t>> header(header_raw);
  CAutoRelease<IPmcStringBuffer<char>> bytes(bytes_raw);
  CAutoRelease<IPmcStringBuffer<char>> encoded(create_string_buffer());
  if (!encoded) return -3;
  // A document whose encoding fails is not sent without its content.
  if (long e = encode_base64(encoded.get(), bytes->c_str(), bytes->length()); e != 0) return e;
  std::string header_xml;
  if (header->c_str() && !fd::text::wide_to_utf8(std::wstring(header->c_str(), header->length()), header_xml))
    return -600;

  out.StartElement("JobTemplate", ns, "NONE", prefix);
  if (const char* identifier = t->get_identifier()) write_jtm(out, "Identifier", identifier);
  bool present = false;
  long category = t->get_category(&present);
  if (present) write_jtm(out, "Category", category_name(category));
  // Written even when the document's header was empty; the element then has no content.
  out.StartElement("JobTemplateHeader", jtm().c_str(), "NONE", "");
  if (!header_xml.empty()) out.WriteXml(header_xml.c_str());
  out.EndElement();
  // An inner element with the same local name as the outer one: the outer, in the caller's
  // namespace, holds the whole template, while this one holds just the encoded document.
  out.StartElement("JobTemplate", jtm().c_str(), "NONE", "jtm");
  write_jtm(out, "Encoded", encoded->c_str());
  out.EndElement();
  if (long o = write_jobtemplate_owner(out, t->get_owner(), jtm().c_str(), "jtm"); o != 0) return o;
  out.EndElement();
  return 0;
}

// ------------------------------------------------------------------- plain

IJobTemplateManagement* CJobTemplateManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, true, result,
                           [] { return new (std::nothrow) CJobTemplateManagement(); });
}

IJobTemplate* CJobTemplateManagement::create_jobtemplate(long* result) {
  return made<IJobTemplate>(new (std::nothrow) CJobTemplate, result);
}
IPmcPtrList<IJobTemplate>* CJobTemplateManagement::create_jobtemplate_list(long* result) {
  return made(create_release_list<IJobTemplate>(), result);
}
IJobTemplateResult* CJobTemplateManagement::create_jobtemplate_result(long* result) {
  return made<IJobTemplateResult>(new (std::nothrow) CJobTemplateResult, result);
}
IJobTemplateInfo* CJobTemplateManagement::create_jobtemplate_info(long* result) {
  return made<IJobTemplateInfo>(new (std::nothrow) CJobTemplateInfo, result);
}
IJobTemplateOwner* CJobTemplateManagement::create_jobtemplate_owner(long* result) {
  return made<IJobTemplateOwner>(new (std::nothrow) CJobTemplateOwner, result);
}

// The common body of add and set, which differ only in OPERATION. The name is used twice: for the
// request and, with "Response" appended, for finding the answer, so "AddJobTemplate" is looked up
// as "//vxm:AddJobTemplateResponse".
long CJobTemplateManagement::store(const char* operation, IPmcPtrList<IJobTemplate>* templates,
                                   IPmcPtrList<IJobTemplateResult>** results, IFault** fault,
                                   IPmcPtrList<IFaultDetail>** fault_details) {
  CCriticalSectionLock held(lock());
  // The results are checked before anything is sent: once the device has
  // stored the templates, their identifiers must reach the caller.
  if (!templates || !fault || !results) return -2;
  CSoapCall call = jobtemplate_call(operation);
  call.write_checked = [&](CLoggedSerializer& out) { return write_templates(out, templates); };
  IPmcPtrList<IJobTemplateResult>* read = nullptr;
  IPmcPtrList<IFaultDetail>* details_read = nullptr;
  const std::string response = std::string("//vxm:") + operation + "Response";
  long code = run_call(call, fault, store_selection(), [&](fd::xml::Document& document) -> long {
    CAutoRelease<IPmcPtrList<IJobTemplateResult>> list(create_release_list<IJobTemplateResult>());
    CAutoRelease<IPmcPtrList<IFaultDetail>> details(create_release_list<IFaultDetail>());
    if (!list || !details) return -3;
    fd::xml::Node element = required_element(document, response);
    for (const fd::xml::Node& child : element_children(element)) {
      std::string name = child.localName();
      long r = 0;
      if (name == "JobTemplate") {
        r = read_result_entry(child, list.get());
      } else if (name == "Fault") {
        // A fault for a single template does not fail the call. An answer with two JobTemplate
        // entries and one Fault returns 0 with two results and one detail, so callers must look at
        // the details as well as at the code.
        r = append_fault_detail(details.get(), child);
      }
      if (r != 0) return r;
    }
    // Detached only after the last entry has been read; an early return above frees both lists
    // with what they hold so far.
    read = list.detach();
    details_read = details.detach();
    return 0;
  });
  if (code != 0) return code;
  *results = read;
  // The details are optional for the caller. When they are not wanted, the list has to be released
  // here, as nobody else holds it.
  if (fault_details) {
    *fault_details = details_read;
  } else {
    details_read->release();
  }
  return 0;
}

long CJobTemplateManagement::add_jobtemplate(IPmcPtrList<IJobTemplate>* templates,
                                             IPmcPtrList<IJobTemplateResult>** results, IFault** fault,
                                             IPmcPtrList<IFaultDetail>** fault_details) {
  CLogScope log("add_jobtemplate");
  return store("AddJobTemplate", templates, results, fault, fault_details);
}

long CJobTemplateManagement::set_jobtemplate(IPmcPtrList<IJobTemplate>* templates,
                                             IPmcPtrList<IJobTemplateResult>** results, IFault** fault,
                                             IPmcPtrList<IFaultDetail>** fault_details) {
  CLogScope log("set_jobtemplate");
  return store("SetJobTemplate", templates, results, fault, fault_details);
}

long CJobTemplateManagement::delete_jobtemplate(IPmcPtrList<const char>* identifiers,
                                                IPmcPtrList<const char>** deleted, IFault** fault,
                                                IPmcPtrList<IFaultDetail>** fault_details) {
  CLogScope log("delete_jobtemplate");
  CCriticalSectionLock held(lock());
  if (!identifiers || !fault || !deleted) return -2;
  CSoapCall call = jobtemplate_call("DeleteJobTemplate");
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    long made_position = 0;
    IPmcPosition* at = identifiers->create_head_position(&made_position);
    if (!at) return -3;
    // The walk ends at the first null that get_data returns.
    for (const char* id; (id = identifiers->get_data(at)) != nullptr; identifiers->get_next(at))
      write_jtm(out, "Identifier", id);
    identifiers->destroy_position(at);
    return 0;
  };
  IPmcPtrList<const char>* read = nullptr;
  IPmcPtrList<IFaultDetail>* details_read = nullptr;
  long code = run_call(call, fault, store_selection(), [&](fd::xml::Document& document) -> long {
    CAutoRelease<IPmcPtrList<const char>> list(create_text_list<char>());
    CAutoRelease<IPmcPtrList<IFaultDetail>> details(create_release_list<IFaultDetail>());
    if (!list || !details) return -3;
    fd::xml::Node element = required_element(document, "//vxm:DeleteJobTemplateResponse");
    for (const fd::xml::Node& child : element_children(element)) {
      std::string name = child.localName();
      long r = 0;
      // As in store(), the answer is split: identifiers go to the deleted list and faults to the
      // details, and the call still returns 0 when there are faults.
      if (name == "Identifier") {
        r = list->add_tail(child.text().c_str());
      } else if (name == "Fault") {
        r = append_fault_detail(details.get(), child);
      }
      if (r != 0) return r;
    }
    read = list.detach();
    details_read = details.detach();
    return 0;
  });
  if (code != 0) return code;
  *deleted = read;
  if (fault_details) {
    *fault_details = details_read;
  } else {
    details_read->release();
  }
  return 0;
}

long CJobTemplateManagement::get_jobtemplate(IPmcPtrList<const char>* machine_oids, const char* identifier,
                                             IScope* scope, long category, IPmcStringBuffer<char>* context,
                                             unsigned long respond, IPmcPtrList<IJobTemplateInfo>** templates,
                                             IFault** fault, IPmcPtrList<IFilter>* filters,
                                             IPmcPtrList<ISortKey>* sort_keys, IScope* scope_after_sort) {
  CLogScope log("get_jobtemplate");
  CCriticalSectionLock held(lock());
  // A template is chosen by identifier or by scope, never by both. RESPOND has six bits, so 63 is
  // the highest valid mask.
  if (!fault || !templates || (identifier && scope) || respond > 63) return -2;
  // Filters and sort keys that cannot be written as given are refused
  // before anything is sent.
  std::vector<const char*> oids;
  std::vector<IFilter*> filter_items;
  std::vector<ISortKey*> key_items;
  if (list_items(machine_oids, oids) != 0 || list_items(filters, filter_items) != 0 ||
      list_items(sort_keys, key_items) != 0)
    return -3;
  for (IFilter* f : filter_items)
    if (long r = check_filter(f); r != 0) return r;
  for (ISortKey* k : key_items)
    if (long r = check_sortkey(k); r != 0) return r;
  CSoapCall call = jobtemplate_call("GetJobTemplate");
  call.declarations.emplace_back("mgt", management_namespace());
  // Runs inside run_call, after the checks above. It captures by reference, which holds because
  // the call ends before this method returns.
  call.write_checked = [&](CLoggedSerializer& out) -> long {
    const std::string& jt = jobtemplate_namespace();
    if (!oids.empty()) {
      out.StartElement("TargetInterpreters", jt.c_str(), "NONE", "jt");
      for (const char* oid : oids) {
        out.StartElement("MachineOID", jt.c_str(), "NONE", "jt");
        out.WriteString(oid);
        out.EndElement();
      }
      out.EndElement();
    }
    if (identifier) {
      write_jtm(out, "Identifier", identifier);
    } else {
      write_scope(out, scope, "Scope", jtm(), "jtm");
    }
    // 0 leaves the category out of the request. Otherwise 2 is sent as "readyMade" and any other
    // value, 7 for example, as "general".
    if (category != 0) write_jtm(out, "Category", category_name(category));
    write_context(out, context, jtm(), "jtm");
    if (respond != 0) {
      out.StartElement("Respond", jtm().c_str(), "NONE", "jtm");
      for (int bit = 0; bit < 6; ++bit) {
        // A mask of 5 has bits 0 and 2 set and asks for Identifier and Permissions. With a mask of
        // 0 the Respond element is left out altogether.
        if (!(respond & (1ul << bit))) continue;
        out.StartElement(kRespond[bit], jtm().c_str(), "NONE", "jtm");
        out.EndElement();
      }
      out.EndElement();
    }
    if (!filter_items.empty()) {
      out.StartElement("Filters", jtm().c_str(), "NONE", "jtm");
      for (IFilter* f : filter_items) {
        // The namespace is chosen for each filter from its path, whereas the sort keys below all
        // use the "jt" namespace.
        CNamespace chosen = choose_jobtemplate_namespace(f->get_path());
        if (long r = write_filter(*f, chosen.uri, chosen.prefix, out); r != 0) return r;
      }
      out.EndElement();
    }
    if (!key_items.empty()) {
      out.StartElement("SortKeys", jtm().c_str(), "NONE", "jtm");
      for (ISortKey* k : key_items) write_sortkey(*k, jt, "jt", out);
      out.EndElement();
    }
    // Depends on the list having been passed, not on its entries: a list without keys still gets
    // here.
    if (sort_keys) write_scope(out, scope_after_sort, "ScopeAfterSort", jtm(), "jtm");
    return 0;
  };
  IPmcPtrList<IJobTemplateInfo>* read = nullptr;
  long code = run_call(call, fault, response_selection(jtm()), [&](fd::xml::Document& document) -> long {
    CAutoRelease<IPmcPtrList<IJobTemplateInfo>> list(create_release_list<IJobTemplateInfo>());
    if (!list) return -3;
    fd::xml::Node element = document.selectSingleNode("//vxm:GetJobTemplateResponse");
    // An answer without the response element is an error of its own, not an empty list.
    if (!element) return -671;
    for (const fd::xml::Node& child : element_children(element)) {
      std::string name = child.localName();
      if (name == "JobTemplate") {
        CJobTemplateInfo* info = nullptr;
        if (long r = read_info_entry(child, &info); r != 0) return r;
        // Entries with an empty document are left out, so the list can be shorter than the number
        // of templates in the answer.
        if (!info) continue;
        if (long r = list->add_tail(info); r != 0) {
          info->release();
          return r;
        }
      } else if (name == "Context") {
        // CONTEXT works in both directions: the buffer written into the request above is also the
        // one that read_context gets for the answer.
        if (long r = read_context(context, child); r != 0) return r;
      }
    }
    read = list.detach();
    return 0;
  });
  if (code == 0) *templates = read;
  return code;
}

// ------------------------------------------------------------------ paging

IJobTemplateManagement* CJobTemplateManagementSplit::create(const ISoapParameter* parameter, long* result,
                                                            unsigned long chunk) {
  // The plain object comes from CJobTemplateManagement::create. The wrapper built around it owns
  // it and releases it in its destructor.
  return create_paging_management<IJobTemplateManagement>(
      &CJobTemplateManagement::create, parameter, chunk, result,
      [chunk](IJobTemplateManagement* plain) -> IJobTemplateManagement* {
        return new (std::nothrow) CJobTemplateManagementSplit(plain, chunk);
      });
}

long CJobTemplateManagementSplit::get_jobtemplate(IPmcPtrList<const char>* machine_oids, const char* identifier,
                                                  IScope* scope, long category, IPmcStringBuffer<char>* context,
                                                  unsigned long respond, IPmcPtrList<IJobTemplateInfo>** templates,
                                                  IFault** fault, IPmcPtrList<IFilter>*, IPmcPtrList<ISortKey>*,
                                                  IScope*) {
  // Requests that need no splitting go straight to the plain object, which then does the argument
  // checks itself.
  if (!needs_split(identifier, scope, chunk_, nullptr, nullptr))
    return plain_->get_jobtemplate(machine_oids, identifier, scope, category, context, respond, templates, fault,
                                   nullptr, nullptr, nullptr);
  // Checked here as well, so that a bad argument is refused before the result list is created and
  // the first window is requested.
  if (!templates || !fault || respond > 63) return -2;
  return run_split<IJobTemplateInfo>(
      scope, chunk_, &holder_, create_release_list<IJobTemplateInfo>(),
      [&](IScope* window, IPmcPtrList<IJobTemplateInfo>** list) {
        // Each window is a full call of the plain object. Only the scope changes from one to the
        // next; identifier, category, context and respond are passed on as they are.
        return plain_->get_jobtemplate(machine_oids, identifier, window, category, context, respond, list, fault,
                                       nullptr, nullptr, nullptr);
      },
      [](IJobTemplateInfo* info) { return info->get_identifier(); }, templates);
}

}  // namespace NVxmi::detail
