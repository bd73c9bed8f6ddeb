// Outside input into the client: response bodies into the fault readers and
// the state, job-template, owner, status-configuration, system-data and
// chain-link answers; texts into the endpoint parser, the attribute-path
// parser, the Base64 decoder, the loading of job-template documents and the
// extraction of encrypted data; answers into the job, job-log and execution
// readers, the account-ID, accounting-relation, address-book, mailbox,
// user-information, user and key readers, and the message log kept well-formed
// whatever an answer held; request texts of any bytes, refused or sent whole.
// Bad input must give a client code and leave the
// caller's outputs unwritten; nothing may crash.
#include "NVxmiCommon.h"
#include "account_id.h"
#include "accounting_relation.h"
#include "addressbook.h"
#include "mailbox.h"
#include "endpoint.h"
#include "fake_connector.h"
#include "base64.h"
#include "chainlink.h"
#include "encrypted_value.h"
#include "fault.h"
#include "job.h"
#include "key.h"
#include "namespaces.h"
#include "joblog.h"
#include "jobtemplate_ex.h"
#include "ptr_list.h"
#include "request_values.h"
#include "status_config.h"
#include "string_buffer.h"
#include "system_data.h"
#include "user.h"
#include "user_information.h"

#include <NSoapToolKit.h>
#include <fd/paths.h>
#include <fd/xml/text.h>
#include <pmxml.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Reports a broken promise by ending the process, which a fuzzer records together with the input.
// Unlike assert, the test stays in builds that define NDEBUG.
void check(bool condition) {
  if (!condition) std::abort();
}

// Text that the reader refuses with CSoapError ends the case quietly; an exception of another type
// is not caught here. No length is passed to Load, so bytes after the first zero in TEXT are not
// seen.
void fault_of_response(const std::string& text) {
  NVxmi::detail::ReaderPtr reader = NSoapToolKit::create_soap_reader();
  try {
    reader->Load(text.c_str(), nullptr);
  } catch (const NSoapToolKit::CSoapError&) {
    return;
  }
  // Starts non-zero, so that a fault handed out without the result being set fails the check
  // below.
  long result = 1;
  NVxmi::IFault* fault = NVxmi::detail::create_fault(reader, &result);
  check((fault != nullptr) == (result == 0));
  if (fault) {
    (void)fault->get_reason();
    (void)fault->get_detail();
    fault->release();
  }
}

void fault_detail_of(const std::string& text) {
  fd::xml::Document document = NXMLUtility::create_dom_document();
  document.setProperty("SelectionLanguage", "XPath");
  // The prefix "mgt" is handed to create_fault_detail below, so it has to be bound to a namespace
  // first; an XPath query with an unbound prefix is an error.
  document.setProperty("SelectionNamespaces", "xmlns:mgt='urn:mgt'");
  // Text that is not well-formed XML has no document element to hand to the fault-detail reader,
  // so the case ends here.
  if (!document.loadXML(text)) return;
  fd::xml::Node element = document.documentElement();
  long result = 1;
  NVxmi::IFaultDetail* detail = NVxmi::detail::create_fault_detail(element, "mgt", &result);
  check((detail != nullptr) == (result == 0));
  if (detail) detail->release();
}

// Plays TEXT as the answer to a state object: with OPERATE set it calls operate_service, otherwise
// it asks is_operating. Both roads end in the same checks on result and fault.
void state_answer(const std::string& text, bool operate) {
  NVxmi::ISoapParameter* parameter = NVxmi::NCommon::create_soap_parameter(nullptr);
  parameter->set_host("printer");
  qvvxmi_test::Script script;
  // The parity of the length picks the first field of the answer, so the input needs no byte of
  // its own for it: 5 bytes give 0, 4 bytes give -901. The text goes along in both cases.
  script.answers.push_back(qvvxmi_test::Answer{text.size() % 2 ? 0L : -901L, 200, text, false});
  // The script is declared before the state built on it and is therefore destroyed after it.
  qvvxmi_test::TestState state(*parameter, script);
  parameter->release();
  NVxmi::IFault* fault = nullptr;
  long result;
  if (operate) {
    result = state.operate_service(1, 0, &fault);
  } else {
    bool operating = false;
    bool* out = &operating;
    result = state.is_operating(out, &fault);
    // The flag was set to false before the call, so a true beside a failing result means that the
    // output was written although the call failed.
    if (result != 0) check(!operating);
  }
  // Results are 0 or negative. A fault goes with -601 and with no other result, and the caller
  // owns it, hence the release at the end.
  check(result <= 0);
  check((fault != nullptr) == (result == -601));
  if (fault) fault->release();
}

// Tries the URL parser by two roads: the splitter gets all bytes of TEXT, the parameter gets them
// up to the first zero. An accepted URL must be rebuilt as it was given; a refused one must leave
// the parameter without a URL.
void endpoint_text(const std::string& text) {
  NVxmi::detail::CEndpointUrl url;
  NVxmi::detail::split_endpoint_url(text, url);
  // A scheme may be as long as "https", five characters, and no longer. An empty one is what a
  // text without a usable scheme leaves.
  if (!url.scheme.empty()) check(url.scheme.size() <= 5);
  NVxmi::detail::CEndpointParameter parameter;
  if (parameter.set_end_point_url(text.c_str()) == 0) {
    check(parameter.build_endpoint_url(&url) == 0 && url.full == text.c_str());
  } else {
    check(parameter.get_end_point_url() == nullptr);
  }
}

// ---- job templates and owners

template <class Object>
struct Answered {
  // The order of the members counts: the script is destroyed after the destructor body has
  // released the object built on it. Tests read the script through this struct to see what was
  // sent.
  NVxmi::ISoapParameter* parameter = NVxmi::NCommon::create_soap_parameter(nullptr);
  qvvxmi_test::Script script;
  Object* object = nullptr;
  explicit Answered(const std::string& text) {
    parameter->set_host("printer");
    // Lengths divisible by three turn the answer into -901, the others into 0: 6 bytes or an empty
    // text give -901, 7 bytes give 0.
    script.answers.push_back(qvvxmi_test::Answer{text.size() % 3 == 0 ? -901L : 0L, 200, text, false});
    object = new qvvxmi_test::Scripted<Object>(*parameter, script);
  }
  // The object is released ahead of the parameter it was built from. Outputs that a call handed
  // out are not covered; each test releases those itself.
  ~Answered() {
    object->release();
    parameter->release();
  }
};

// Failed calls leave their outputs null, so null is let through. It needs nothing but a release(),
// which is why string buffers can be passed as well as lists.
template <class T>
void drop(T* list) {
  if (list) list->release();
}

// Every reader: a result of 0 hands out its list, any other result nothing
// but (for -601) the fault.
void jobtemplate_answer(const std::string& text, int which) {
  using NVxmi::detail::CJobTemplateManagement;
  // WHICH picks the call: 0 reads job templates, 1 adds from an empty request list, anything else
  // deletes the one ID "jt0001". The checks on result and fault after the branches hold for all
  // three.
  Answered<CJobTemplateManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  long result = 0;
  if (which == 0) {
    IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
    IPmcStringBuffer<char>* context = NVxmi::NCommon::create_context(nullptr);
    result = a.object->get_jobtemplate(nullptr, nullptr, nullptr, 0, context, 0, &read, &fault, nullptr, nullptr,
                                       nullptr);
    check((read != nullptr) == (result == 0));
    std::vector<NVxmi::IJobTemplateInfo*> entries;
    NVxmi::detail::list_items(read, entries);
    for (NVxmi::IJobTemplateInfo* info : entries) {
      const char* data = nullptr;
      unsigned long count = 0;
      // A document and its count must agree: data is null exactly when the count is 0, so a caller
      // may test either one.
      check(info->get_document(&data, &count) == 0 && (count == 0) == (data == nullptr));
    }
    // The pointers in ENTRIES are borrowed from this list and are not released one by one; they
    // must not be used after this line.
    drop(read);
    context->release();
  } else if (which == 1) {
    IPmcPtrList<NVxmi::IJobTemplate>* list = a.object->create_jobtemplate_list(nullptr);
    IPmcPtrList<NVxmi::IJobTemplateResult>* results = nullptr;
    IPmcPtrList<NVxmi::IFaultDetail>* details = nullptr;
    result = a.object->add_jobtemplate(list, &results, &fault, &details);
    // Success has to hand out both lists, even if they hold no entries, and a failure neither of
    // them. One list without the other aborts.
    check((results != nullptr) == (result == 0) && (details != nullptr) == (result == 0));
    drop(results);
    drop(details);
    list->release();
  } else {
    IPmcPtrList<const char>* ids = NVxmi::NCommon::create_const_char_list(nullptr);
    ids->add_tail("jt0001");
    IPmcPtrList<const char>* deleted = nullptr;
    result = a.object->delete_jobtemplate(ids, &deleted, &fault, nullptr);
    check((deleted != nullptr) == (result == 0));
    drop(deleted);
    ids->release();
  }
  check(result <= 0);
  check((fault != nullptr) == (result == -601));
  if (fault) fault->release();
}

// With SET an empty owner list is sent and the owners are read from the answer; without it they
// are fetched with no restriction given. READ is the output of both calls, so the checks below
// need no branch.
void owner_answer(const std::string& text, bool set) {
  using NVxmi::detail::CJobTemplateOwnerManagement;
  Answered<CJobTemplateOwnerManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IJobTemplateOwner>* read = nullptr;
  long result;
  if (set) {
    IPmcPtrList<NVxmi::IJobTemplateOwner>* owners = a.object->create_jobtemplate_owner_list(nullptr);
    result = a.object->set_jobtemplate_owner(owners, &read, &fault, nullptr);
    owners->release();
  } else {
    result = a.object->get_jobtemplate_owner(nullptr, nullptr, nullptr, &read, &fault);
  }
  check(result <= 0);
  check((read != nullptr) == (result == 0));
  check((fault != nullptr) == (result == -601));
  drop(read);
  if (fault) fault->release();
}

void path_text(const std::string& text) {
  NVxmi::IFilter* filter = NVxmi::NCommon::create_filter(nullptr);
  filter->set_path(text.c_str());
  if (NVxmi::detail::check_filter(filter) == 0) {
    // What passes the check has a name in every segment of the path the
    // filter holds (the text up to its first zero).
    const std::string path = filter->get_path();
    NVxmi::detail::CPathSegment segment;
    std::size_t start = 0;
    for (;;) {
      std::size_t slash = path.find('/', start);
      // For the last segment SLASH is npos, and npos - start is still larger than what is left, so
      // substr takes the rest. "a//b" is cut into "a", an empty piece and "b"; the empty piece is
      // what the next check is after.
      NVxmi::detail::parse_path_segment(path.substr(start, slash - start), segment);
      check(!segment.element.empty());
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  }
  filter->release();
}

// What decodes must survive a round trip: the bytes are encoded, decoded again and compared. Text
// that the decoder refuses ends the case, and the sink is released on both roads.
void base64_text(const std::string& text) {
  IPmcStringBuffer<char>* sink = NVxmi::detail::create_string_buffer();
  if (NVxmi::detail::decode_base64(sink, text.data(), text.size()) == 0) {
    // Four Base64 characters carry three bytes. For 8 characters the limit is 8 * 3 / 4 + 2 = 8,
    // two above the 6 bytes they can hold, which leaves room for the rounding of odd lengths.
    check(sink->length() <= text.size() * 3 / 4 + 2);
    IPmcStringBuffer<char>* again = NVxmi::detail::create_string_buffer();
    // An empty buffer answers a null text, so the round trip is made when there are bytes to
    // encode.
    if (sink->length() > 0) {
      check(NVxmi::detail::encode_base64(again, sink->c_str(), sink->length()) == 0);
      IPmcStringBuffer<char>* back = NVxmi::detail::create_string_buffer();
      // The decoded bytes are compared, not the two Base64 texts, because different texts can
      // stand for the same bytes. The comparison goes by length, so zeros among the bytes count
      // too.
      check(NVxmi::detail::decode_base64_text(again->c_str(), back) == 0 && back->equals(sink));
      back->release();
    }
    again->release();
  }
  sink->release();
}

// Splits TEXT, up to its first zero, into a wide header and the document bytes. Both buffers come
// with a result of 0 and neither with another result; each one handed out is released here.
void document_text(const std::string& text) {
  IPmcStringBuffer<wchar_t>* header = nullptr;
  IPmcStringBuffer<char>* bytes = nullptr;
  long result = NVxmi::detail::split_jobtemplate_document(text.c_str(), nullptr, &header, &bytes);
  check((result == 0) == (header != nullptr) && (result == 0) == (bytes != nullptr));
  if (header) header->release();
  if (bytes) bytes->release();
}

// ---- status configuration, system data and chain links

void config_answer(const std::string& text, int which) {
  using NVxmi::detail::CStatusConfigManagement;
  // WHICH picks the call: 0 asks for a description of one new object, 1 gets attributes and 2 sets
  // them, both with an empty request list. Only the first hands out a separate attribute list,
  // which is checked inside its branch.
  Answered<CStatusConfigManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IStatusObject>* read = nullptr;
  long result;
  if (which == 0) {
    NVxmi::IStatusObject* object = a.object->create_object(nullptr);
    IPmcPtrList<NVxmi::IStatusAttribute>* attributes = nullptr;
    result = a.object->get_description(object, &attributes, &read, &fault);
    check((attributes != nullptr) == (result == 0));
    drop(attributes);
    object->release();
  } else {
    IPmcPtrList<NVxmi::IStatusObject>* request = a.object->create_object_list(nullptr);
    // Starts outside the range 0 to 2, so that a successful set_attribute that leaves the status
    // unwritten fails the check below.
    long status = -1;
    result = which == 1 ? a.object->get_attribute(request, &read, &fault)
                        : a.object->set_attribute(request, &read, &status, &fault);
    if (which == 2 && result == 0) check(status >= 0 && status <= 2);
    request->release();
  }
  check(result <= 0);
  check((read != nullptr) == (result == 0));
  check((fault != nullptr) == (result == -601));
  // Objects and attributes read from values carry their names (an element
  // without one fails the answer).
  std::vector<NVxmi::IStatusObject*> objects;
  NVxmi::detail::list_items(read, objects);
  for (NVxmi::IStatusObject* object : objects) {
    // Objects from a description are not held to the rule about names, so the loop passes over
    // them.
    if (which == 0) continue;
    check(object->get_name() != nullptr);
    std::vector<NVxmi::IStatusAttribute*> attributes;
    // The object itself is passed as the list of its attributes; the pointers collected stay valid
    // only until READ is dropped below.
    NVxmi::detail::list_items<NVxmi::IStatusAttribute>(object, attributes);
    for (NVxmi::IStatusAttribute* attribute : attributes) check(attribute->get_name() != nullptr);
  }
  drop(read);
  if (fault) fault->release();
}

// TO_FILE picks between the two forms of get_system_data: one writes to a path, the other hands
// out a buffer. In both, the output must be there after a result of 0 and absent otherwise.
void systemdata_answer(const std::string& text, bool to_file) {
  using NVxmi::detail::CSystemDataManagement;
  Answered<CSystemDataManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  long result;
  if (to_file) {
    // Built once per process and reused for later inputs; the process ID keeps fuzzers running
    // side by side from sharing the file.
    static const std::string path = fd::paths::private_temp_dir() + "/qvvxmi-fuzz-" + std::to_string(::getpid());
    // A file left by an earlier input would look like one written by this call, so it has to go
    // before the existence check means anything.
    std::remove(path.c_str());
    result = a.object->get_system_data("log", 0, path.c_str(), &fault);
    // No file is written from a failed answer.
    check((result == 0) == (::access(path.c_str(), F_OK) == 0));
    std::remove(path.c_str());
  } else {
    IPmcStringBuffer<char>* data = nullptr;
    result = a.object->get_system_data("log", 0, &data, &fault);
    check((data != nullptr) == (result == 0));
    // Success without bytes is not allowed: an answer that carries no data has to come back as a
    // failure.
    if (data) check(data->length() > 0);
    drop(data);
  }
  check(result <= 0);
  check((fault != nullptr) == (result == -601));
  if (fault) fault->release();
}

// With SET an empty link list is sent, and identifiers and fault details must both come back on
// success. Without it the links are read, and a link may have no current value, but one it has
// must hold at least one byte.
void chainlink_answer(const std::string& text, bool set) {
  using NVxmi::detail::CChainLinkManagement;
  Answered<CChainLinkManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  long result;
  if (set) {
    IPmcPtrList<NVxmi::IChainLink>* links = a.object->create_chainlink_list(nullptr);
    IPmcPtrList<const char>* identifiers = nullptr;
    IPmcPtrList<NVxmi::IFaultDetail>* details = nullptr;
    result = a.object->set_chainlink(links, &identifiers, &fault, &details);
    check((identifiers != nullptr) == (result == 0) && (details != nullptr) == (result == 0));
    drop(identifiers);
    drop(details);
    links->release();
  } else {
    IPmcPtrList<NVxmi::IChainLink>* read = nullptr;
    result = a.object->get_chainlink(nullptr, nullptr, nullptr, &read, &fault);
    check((read != nullptr) == (result == 0));
    std::vector<NVxmi::IChainLink*> links;
    NVxmi::detail::list_items(read, links);
    for (NVxmi::IChainLink* link : links) {
      // A value read holds bytes.
      if (NVxmi::IChainLinkValue* value = link->get_current_value()) check(value->get_data()->length() > 0);
    }
    // Links and their values are reached through pointers borrowed from this list, so it is
    // dropped after the last of them was checked.
    drop(read);
  }
  check(result <= 0);
  check((fault != nullptr) == (result == -601));
  if (fault) fault->release();
}

// Success promises more than some bytes in the sink: the extracted data must pass
// decode_encrypted_value and give XML that is not empty. When nothing usable is found, the case
// ends with the release.
void encrypted_text(const std::string& text) {
  IPmcStringBuffer<char>* sink = NVxmi::detail::create_string_buffer();
  if (NVxmi::detail::extract_encrypted_data(text.c_str(), sink) == 0) {
    // What a device hands out can be sent back as it came.
    std::string xml;
    check(NVxmi::detail::decode_encrypted_value(sink->c_str(), xml) == 0 && !xml.empty());
  }
  sink->release();
}

// ---- jobs, job log, execution

void job_answer(const std::string& text) {
  // Reads TEXT as a job list and walks the records. logged_answer runs its input through here as
  // well, so these checks hold with the message log on and off.
  Answered<NVxmi::detail::CJobManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IJobInfo>* jobs = nullptr;
  long result =
      a.object->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0x7f, nullptr, &jobs, &fault, nullptr, nullptr);
  check(result <= 0);
  check((jobs != nullptr) == (result == 0));
  check((fault != nullptr) == (result == -601));
  std::vector<NVxmi::IJobInfo*> records;
  NVxmi::detail::list_items(jobs, records);
  for (NVxmi::IJobInfo* job : records) {
    long status = job->get_status(nullptr);
    // The range holds for whatever status the answer names: an unknown one must be mapped into 0
    // to 15 or fail the answer, not be passed through.
    check(status >= 0 && status <= 15);
    std::vector<NVxmi::IJobInfoGroup*> groups;
    // A job record is itself the list of its groups. The groups are borrowed from it, and the
    // records from JOBS, so nothing is released inside the loops.
    NVxmi::detail::list_items<NVxmi::IJobInfoGroup>(job, groups);
    for (NVxmi::IJobInfoGroup* group : groups) check(group->get_name() != nullptr);
  }
  drop(jobs);
  if (fault) fault->release();
}

// A request carrying a text of any bytes: refused with -2 and nothing sent
// when XML cannot carry it as given, else sent with exactly that text in a
// body that loads.
void request_text(const std::string& text) {
  // The call takes the user as zero-terminated text, so the expected value is cut at the same
  // place: "ab", a zero and "c" become "ab". Without a zero, find answers npos and the whole text
  // is kept.
  const std::string user = text.substr(0, text.find('\0'));
  Answered<NVxmi::detail::CJobManagement> a("");
  // The empty text given above makes a -901 answer, since 0 % 3 is 0. It is replaced by a
  // well-formed response without jobs, so that the input bears on the request alone.
  a.script.answers.front() = qvvxmi_test::Answer{0, 200,
      "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'><e:Body><r:GetJobListResponse xmlns:r='" +
          NVxmi::detail::job_namespace() + "'/></e:Body></e:Envelope>",
      false};
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IJobInfo>* jobs = nullptr;
  long result = a.object->get_job_list(0, user.c_str(), nullptr, nullptr, nullptr, 0, nullptr, &jobs, &fault,
                                       nullptr, nullptr);
  // What the call handed out is of no interest here, but it is released before the checks, because
  // the branches below return early.
  drop(jobs);
  if (fault) fault->release();
  if (!fd::xml::is_carriable(user)) {
    check(result == -2);
    // The refusal has to come before anything goes out; the right result after a request was
    // already sent would still abort here.
    check(a.script.sent.empty());
    return;
  }
  check(a.script.sent.size() == 1);
  fd::xml::Document body;
  body.setPreserveWhiteSpace(true);  // a user of blanks is sent as it is
  check(body.loadXML(a.script.sent.front().body));
  // The query has its own prefix "j", bound to the same namespace, so it finds the element
  // whatever prefix the request was written with.
  body.setProperty("SelectionNamespaces", "xmlns:j='" + NVxmi::detail::job_namespace() + "'");
  if (user.empty()) return;  // an empty user is not written
  fd::xml::Node sent = body.selectSingleNode("//j:User");
  // Parsing undoes the escaping, so a user "a<b", written with an entity, must read back as "a<b".
  // A missing element fails as well as a changed text.
  check(sent && sent.text() == user);
}

void joblog_info_answer(const std::string& text) {
  // The output is one information object rather than a list, but the contract is the same: it
  // comes with a result of 0, and the fault with -601.
  Answered<NVxmi::detail::CJobLogManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  NVxmi::IJobLogInfo* info = nullptr;
  long result = a.object->get_joblog_info(&info, &fault);
  check(result <= 0);
  check((info != nullptr) == (result == 0));
  check((fault != nullptr) == (result == -601));
  if (info) info->release();
  if (fault) fault->release();
}

// A fixed, well-formed envelope with one header entry and an empty body. The input is played as
// the answer, so the template is kept constant and cannot be the cause of a difference between two
// runs.
const char kTemplateDocument[] =
    "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Header>"
    "<h:H xmlns:h=\"urn:h\"/></e:Header><e:Body/></e:Envelope>";

void execution_answer(const std::string& text) {
  Answered<NVxmi::detail::CJobTemplateManagementEx> a(text);
  NVxmi::IJobTemplate* t = new NVxmi::detail::CJobTemplate;
  // The count leaves out the zero that ends the literal; with it the document would carry a zero
  // byte after its last tag.
  t->set_document(kTemplateDocument, sizeof kTemplateDocument - 1);
  NVxmi::IFault* fault = nullptr;
  NVxmi::IJobTemplateExecutionResult* run = nullptr;
  long result = a.object->execute_jobtemplate(t, &run, &fault);
  check(result <= 0);
  check((fault != nullptr) == (result == -601));
  // Checked in one direction: success demands a run, but a run beside a failing result is accepted
  // and released below like any other.
  if (result == 0) check(run != nullptr);
  if (run) {
    // A run may have no job information, hence the test. The object found is borrowed from the run
    // and is not released on its own.
    if (NVxmi::IJobInfo* first = run->get_job_info()) (void)first->get_job_id();
    run->release();
  }
  if (fault) fault->release();
  t->release();
}

// A user-information answer to get_user_information or set_user_information.
void user_information_answer(const std::string& text, bool set) {
  using NVxmi::detail::CUserInformationManagement;
  // READ is an output of both calls and must be there exactly on success. With SET the request is
  // an empty user list, which is released as soon as the call returns.
  Answered<CUserInformationManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IUserInformation>* read = nullptr;
  IPmcPtrList<NVxmi::IFaultDetail>* details = nullptr;
  long result;
  if (set) {
    IPmcPtrList<NVxmi::IUserInformation>* users = a.object->create_user_information_list(nullptr);
    result = a.object->set_user_information(users, &read, &fault, &details);
    users->release();
  } else {
    result = a.object->get_user_information(nullptr, nullptr, nullptr, nullptr, 0xFF, &read, &fault, nullptr);
  }
  check(result <= 0);
  check((read != nullptr) == (result == 0));
  check((fault != nullptr) == (result == -601));
  // Details may be missing even on success, as they are after a get, which is given no place for
  // them. Beside a failing result they must be null.
  check(details == nullptr || result == 0);
  drop(read);
  drop(details);
  if (fault) fault->release();
}

// A user answer to add_user, delete_user, get_user or set_user (WHICH 0..3).
void user_answer(const std::string& text, int which) {
  using NVxmi::detail::CUserManagement;
  // WHICH 1 deletes with an empty list of references and 2 reads; 0 and 3 share one kind of
  // request list and differ in whether it goes to add_user or set_user.
  Answered<CUserManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<NVxmi::IUserRecord>* users = nullptr;
  IPmcPtrList<const char>* ids = nullptr;
  IPmcPtrList<NVxmi::IFaultDetail>* details = nullptr;
  long result;
  if (which == 1) {
    IPmcPtrList<NVxmi::IUserReference>* refs = a.object->create_user_reference_list(nullptr);
    result = a.object->delete_user(refs, &ids, &fault, &details);
    refs->release();
  } else if (which == 2) {
    result = a.object->get_user(nullptr, nullptr, nullptr, nullptr, 0x3F, &users, &fault);
  } else {
    IPmcPtrList<NVxmi::IUserRecord>* request = a.object->create_user_list_for_add(nullptr);
    result = which == 0 ? a.object->add_user(request, &users, &fault, &details)
                        : a.object->set_user(request, &users, &fault, &details);
    request->release();
  }
  check(result <= 0);
  // A call is given either USERS or IDS, and the other stays null. The "or" therefore tests the
  // output that belongs to the operation without another branch.
  check(((users != nullptr) || (ids != nullptr)) == (result == 0));
  check((fault != nullptr) == (result == -601));
  drop(users);
  drop(ids);
  drop(details);
  if (fault) fault->release();
}

// An answer through the road with the message log on: the log file is a
// complete XML document afterwards.
void logged_answer(const std::string& text) {
  // The log and its ".old" twin are removed when the run ends.
  static const struct LogFile {
    // The stem is fixed once per process, and the process ID in it keeps parallel runs out of each
    // other's log.
    std::string stem = "/tmp/qvvxmi-fuzz-log-" + std::to_string(::getpid());
    ~LogFile() {
      std::remove((stem + ".xml").c_str());
      std::remove((stem + ".old").c_str());
    }
  } file;
  const std::string path = file.stem + ".xml";
  NVxmi::ILogSetting* log = NVxmi::NCommon::create_log_interface(nullptr);
  // File name and size limit are set before the log is switched on, so the first message already
  // goes to the right file.
  log->set_file_name(path.c_str());
  log->set_max_size(16);
  log->set_enabled(true);
  job_answer(text);
  // Switched off before the file is read back. It also keeps the log from running on into later
  // inputs that belong to other cases.
  log->set_enabled(false);
  fd::xml::Document document;
  // The file is not removed between inputs, so this load must succeed after the first answer and
  // after each later one.
  check(document.load(path));
}

// ---- account IDs, accounting relations, address book, mailboxes

// What every operation promises: a result hands out its output exactly on
// 0 and its fault exactly on -601.
template <class Out>
void check_outputs(long result, Out* out, NVxmi::IFault* fault) {
  check(result <= 0);
  check((out != nullptr) == (result == 0));
  check((fault != nullptr) == (result == -601));
  // Both outputs end here, so a caller has to look through its records before it calls this and
  // must not touch them afterwards.
  if (out) out->release();
  if (fault) fault->release();
}

// With GET the account IDs are read using a fresh context; otherwise the one ID "a1" is sent. Both
// hand out a list of IDs, which check_outputs tests and releases; the fault details of the set
// call are checked in its branch.
void account_answer(const std::string& text, bool get) {
  Answered<NVxmi::detail::CAccountIDManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  IPmcPtrList<const char>* ids = nullptr;
  IPmcStringBuffer<char>* context = NVxmi::NCommon::create_context(nullptr);
  long result;
  if (get) {
    result = a.object->get_accountid(nullptr, context, &ids, &fault);
  } else {
    IPmcPtrList<const char>* input = NVxmi::NCommon::create_const_char_list(nullptr);
    input->add_tail("a1");
    IPmcPtrList<NVxmi::IFaultDetail>* details = nullptr;
    result = a.object->set_accountid(input, &ids, &fault, &details);
    check((details != nullptr) == (result == 0));
    drop(details);
    input->release();
  }
  context->release();
  check_outputs(result, ids, fault);
}

void relation_answer(const std::string& text, bool get) {
  Answered<NVxmi::detail::CAccountingRelationManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  if (get) {
    NVxmi::IRelation* relation = nullptr;
    // The parity of the length supplies the first argument, so both 0 and 1 are tried: 4 bytes
    // pass 0, 5 bytes pass 1. add_relation below gets it the same way.
    long result = a.object->get_relation(text.size() % 2, "k", nullptr, nullptr, &relation, &fault);
    check_outputs(result, relation, fault);
    return;
  }
  IPmcPtrList<NVxmi::IRelation>* input = a.object->create_relation_list(nullptr);
  NVxmi::IRelation* r = a.object->create_relation(nullptr);
  r->set_key("k");
  r->add_tail("u");
  // The relation is not released on its own after this; the release of INPUT below is the only one
  // made here.
  input->add_tail(r);
  IPmcPtrList<NVxmi::IRelation>* answered = nullptr;
  IPmcPtrList<NVxmi::IRelationKeyFault>* keys = nullptr;
  IPmcPtrList<NVxmi::IRelationFault>* faults = nullptr;
  long result = a.object->add_relation(text.size() % 2, input, &answered, &fault, &keys, &faults);
  check((keys != nullptr) == (result == 0) && (faults != nullptr) == (result == 0));
  std::vector<NVxmi::IRelationKeyFault*> key_faults;
  NVxmi::detail::list_items(keys, key_faults);
  // Whatever key type the answer names, the reader has to settle on 0 or 1 for each key fault it
  // hands out.
  for (NVxmi::IRelationKeyFault* k : key_faults) check(k->key_type() == 0 || k->key_type() == 1);
  drop(keys);
  drop(faults);
  input->release();
  check_outputs(result, answered, fault);
}

// WHICH 0 reads the address book, 1 sends one entry and 2 deletes one. Deleting hands out IDs
// instead of entries, so that branch does its own check and returns before the entries are walked.
void address_answer(const std::string& text, int which) {
  Answered<NVxmi::detail::CAddressBookManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  long result;
  if (which == 2) {
    IPmcPtrList<const char>* ids = NVxmi::NCommon::create_const_char_list(nullptr);
    ids->add_tail("ab1");
    IPmcPtrList<const char>* deleted = nullptr;
    result = a.object->delete_address(ids, &deleted, &fault, nullptr);
    ids->release();
    check_outputs(result, deleted, fault);
    return;
  }
  IPmcPtrList<NVxmi::IAddressEntry>* entries = nullptr;
  if (which == 0) {
    result = a.object->get_address(nullptr, nullptr, nullptr, &entries, &fault);
  } else {
    IPmcPtrList<NVxmi::IAddressEntry>* input = a.object->create_address_entry_list(nullptr);
    NVxmi::IAddressEntry* e = a.object->create_address_entry(nullptr);
    e->set_identifier("ab1");
    input->add_tail(e);
    result = a.object->set_address(input, &entries, &fault, nullptr);
    input->release();
  }
  std::vector<NVxmi::IAddressEntry*> got;
  NVxmi::detail::list_items(entries, got);
  for (NVxmi::IAddressEntry* e : got) {
    long type = e->get_address_type(nullptr);
    // The type must lie in 0 to 4 for every entry handed out. The null argument means that the
    // call cannot report whether the answer held a type at all.
    check(type >= 0 && type <= 4);
    std::vector<NVxmi::IValue*> values;
    NVxmi::detail::list_items<NVxmi::IValue>(e, values);
    for (NVxmi::IValue* v : values) check(v->get_name() != nullptr);
  }
  // Comes last because it releases ENTRIES, and the entries and values looked at above are
  // borrowed from that list.
  check_outputs(result, entries, fault);
}

// WHICH 0 reads mailboxes, 1 adds one and 2 deletes one by its key. The delete answers
// identifiers, not records, and so returns before the loop over the boxes.
void mailbox_answer(const std::string& text, int which) {
  Answered<NVxmi::detail::CMailBoxManagement> a(text);
  NVxmi::IFault* fault = nullptr;
  long result;
  if (which == 2) {
    IPmcPtrList<NVxmi::IMailBoxKey>* keys = a.object->create_mailbox_key_list(nullptr);
    NVxmi::IMailBoxKey* k = a.object->create_mailbox_key(nullptr);
    k->set_identifier("1");
    keys->add_tail(k);
    IPmcPtrList<const char>* deleted = nullptr;
    result = a.object->delete_mailbox(keys, &deleted, &fault, true, nullptr);
    keys->release();
    check_outputs(result, deleted, fault);
    return;
  }
  IPmcPtrList<NVxmi::IMailBoxRecord>* boxes = nullptr;
  if (which == 0) {
    result = a.object->get_mailbox(nullptr, nullptr, nullptr, &boxes, &fault);
  } else {
    IPmcPtrList<NVxmi::IMailBoxRecord>* input = a.object->create_mailbox_list(nullptr);
    NVxmi::IMailBoxRecord* r = a.object->create_mailbox(nullptr);
    r->set_identifier("1");
    input->add_tail(r);
    result = a.object->add_mailbox(input, &boxes, &fault, nullptr);
    input->release();
  }
  std::vector<NVxmi::IMailBoxRecord*> got;
  NVxmi::detail::list_items(boxes, got);
  for (NVxmi::IMailBoxRecord* r : got) {
    bool present = false;
    long mode = r->get_password_mode(&present);
    // The mode is held to 0 to 3 only when PRESENT says that the answer gave one; the value
    // returned for an absent mode is left open.
    check(!present || (mode >= 0 && mode <= 3));
    // Masking with ~3 removes the two lowest bits: permissions of 3 leave 0 and pass, while 4
    // leaves 4 and aborts.
    check((r->get_permissions(nullptr) & ~3L) == 0);
  }
  check_outputs(result, boxes, fault);
}

// The five key answers: added, deleted, listed, assigned and generated keys.
void key_answer(const std::string& text, int which) {
  NVxmi::IFault* fault = nullptr;
  long result = 0;
  // generate_key belongs to another class than the other four calls, so it needs its own Answered
  // object, and it returns early because it has no fault details to check.
  if (which == 4) {
    Answered<NVxmi::detail::CKeyManagementLocal> a(text);
    IPmcPtrList<NVxmi::IAddedKey>* generated = nullptr;
    result = a.object->generate_key(512, &generated, &fault);
    check_outputs(result, generated, fault);
    return;
  }
  Answered<NVxmi::detail::CKeyManagement> a(text);
  IPmcPtrList<NVxmi::IFaultDetail>* faults = nullptr;
  if (which == 0) {
    IPmcPtrList<NVxmi::IAddKeyRequest>* input = a.object->create_add_key_request_list(nullptr);
    NVxmi::IAddKeyRequest* r = a.object->create_add_key_request(nullptr);
    r->set_key_data(reinterpret_cast<const unsigned char*>("\x30\x82"), 2);
    input->add_tail(r);
    IPmcPtrList<NVxmi::IAddedKey>* added = nullptr;
    result = a.object->add_key(input, &added, &fault, &faults);
    input->release();
    check_outputs(result, added, fault);
  } else if (which == 1) {
    IPmcPtrList<const wchar_t>* input = NVxmi::NCommon::create_const_wchar_list(nullptr);
    input->add_tail(L"k1");
    IPmcPtrList<const wchar_t>* deleted = nullptr;
    result = a.object->delete_key(input, &deleted, &fault, &faults);
    input->release();
    check_outputs(result, deleted, fault);
  } else if (which == 2) {
    IPmcStringBuffer<char>* context = NVxmi::NCommon::create_context(nullptr);
    IPmcPtrList<NVxmi::IKeyInfo>* keys = nullptr;
    result = a.object->get_key(0, nullptr, nullptr, context, 0x7FF, &keys, &fault, nullptr);
    context->release();
    std::vector<NVxmi::IKeyInfo*> got;
    NVxmi::detail::list_items(keys, got);
    for (NVxmi::IKeyInfo* k : got) {
      bool present = false;
      // PRESENT is shared with the format type below, so each check has to follow its own call
      // directly.
      long status = k->get_status(&present);
      check(!present || (status >= 0 && status <= 4));
      long format = k->get_format_type(&present);
      check(!present || (format >= 0 && format <= 2));
      // Usage is confined to the four lowest bits: 0xF passes, 0x10 aborts.
      check((k->get_key_usage(nullptr) & ~0xFul) == 0);
      check(k->get_validity() != nullptr);
      const unsigned char* data = nullptr;
      unsigned long length = 0;
      check(k->get_key_data(&data, &length) == 0 && (data != nullptr) == (length > 0));
    }
    check_outputs(result, keys, fault);
    // get_key is given no list for fault details, so FAULTS stays null even on success. Going on
    // to the check after the branches would abort on a good answer.
    return;
  } else {
    IPmcPtrList<NVxmi::IKeyAssign>* input = a.object->create_key_assign_list(nullptr);
    NVxmi::IKeyAssign* r = a.object->create_key_assign(nullptr);
    r->set_identifier("k1");
    r->set_key_usage(0xF);
    input->add_tail(r);
    IPmcPtrList<NVxmi::IKeyAssign>* assigned = nullptr;
    result = a.object->assign_key(input, &assigned, &fault, &faults);
    input->release();
    check_outputs(result, assigned, fault);
  }
  // Reached after adding, deleting and assigning. RESULT is a plain number and still valid here,
  // although check_outputs has already released the other outputs.
  check((faults != nullptr) == (result == 0));
  drop(faults);
}

}  // namespace

// The first byte selects the reader and the rest is its text. A byte of 65 gives 65 % 36 = 29, the
// address-book set; 35 falls to the default. A new case needs a larger divisor, and that changes
// which reader a saved input reaches.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a first byte there is nothing to select by, and size - 1 below would wrap around to a
  // huge length.
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 36) {
    case 0: fault_of_response(text); break;
    case 1: fault_detail_of(text); break;
    case 2: state_answer(text, true); break;
    case 3: state_answer(text, false); break;
    case 4: endpoint_text(text); break;
    case 5: jobtemplate_answer(text, 0); break;
    case 6: jobtemplate_answer(text, 1); break;
    case 7: jobtemplate_answer(text, 2); break;
    case 8: owner_answer(text, false); break;
    case 9: owner_answer(text, true); break;
    case 10: path_text(text); break;
    case 11: base64_text(text); break;
    case 12: document_text(text); break;
    case 13: config_answer(text, 0); break;
    case 14: config_answer(text, 1); break;
    case 15: config_answer(text, 2); break;
    // Even lengths write to a file. Whether the answer is -901 depends on the length modulo 3, so
    // the two vary independently: 6 bytes go to the file with -901, 8 bytes with 0.
    case 16: systemdata_answer(text, text.size() % 2 == 0); break;
    case 17: chainlink_answer(text, false); break;
    case 18: chainlink_answer(text, true); break;
    case 19: encrypted_text(text); break;
    case 20: job_answer(text); break;
    case 21: joblog_info_answer(text); break;
    case 22: execution_answer(text); break;
    case 23: logged_answer(text); break;
    case 24: account_answer(text, true); break;
    case 25: account_answer(text, false); break;
    case 26: relation_answer(text, true); break;
    case 27: relation_answer(text, false); break;
    case 28: address_answer(text, 0); break;
    case 29: address_answer(text, 1); break;
    case 30: address_answer(text, 2); break;
    case 31: mailbox_answer(text, text.size() % 3); break;
    case 32: user_information_answer(text, text.size() % 2 == 0); break;
    // The remainder by 4 picks the operation and the one by 3 the answer: 9 bytes delete users
    // with -901, 10 bytes read them with 0.
    case 33: user_answer(text, static_cast<int>(text.size() % 4)); break;
    case 34: request_text(text); break;
    default: key_answer(text, static_cast<int>(text.size() % 5)); break;
  }
  return 0;
}
