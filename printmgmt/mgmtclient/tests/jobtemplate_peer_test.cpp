// The job-template interface against the device simulator, through the
// exported functions: documents stored and read back over HTTP and HTTPS,
// requests as the device receives them, the paging form with its observer,
// and the reading of a document into a file.
#include "jobtemplate_peer.h"

#include <fd/testsupport/full_disk.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::IJobTemplate;
using NVxmi::IJobTemplateInfo;
using NVxmi::IJobTemplateManagement;
using NVxmi::IJobTemplateResult;
using NVxmi::IScope;
using InfoList = IPmcPtrList<IJobTemplateInfo>;
using ResultList = IPmcPtrList<IJobTemplateResult>;
using TemplateList = IPmcPtrList<IJobTemplate>;

// The element declares its own jt prefix, so it can be lifted out of the envelope and still parse.
// RoundTripOverHttpAndHttps relies on that when it compares the header in the request with the one
// in the document.
const std::string kHeader =
    "<jt:JobTemplateHeader xmlns:jt=\"urn:fleetdesk:test\"><jt:Name>Scan to box</jt:Name>"
    "<jt:Machine>1.3.6.1.4.1.99.1</jt:Machine></jt:JobTemplateHeader>";

// Both arguments go in as raw markup, unescaped, which lets a caller pass an entity reference such
// as "&x;" as the setup. The XML declaration and its newline take exactly 39 characters;
// StoresThatAreRefusedSendNothing cuts them off by that number, so a change to the first line must
// be carried over there.
std::string document(const std::string& header = kHeader, const std::string& setup = "duplex") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
         "<soapENV:Header>" + header + "</soapENV:Header>"
         "<soapENV:Body><jt:Setup xmlns:jt=\"urn:fleetdesk:test\">" + setup + "</jt:Setup></soapENV:Body>"
         "</soapENV:Envelope>\n";
}

// Binary mode keeps the bytes as they are on disk, since the result is compared with a document
// byte for byte. A file that can't be opened gives an empty string, not an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What coreutils' base64 -w0 prints for the file PATH.
std::string base64_tool(const std::string& path) {
  // An independent encoder to check the library's base64 against. The path stands between single
  // quotes in a shell command, so it must not contain one itself. With -w0 the output has no line
  // breaks and can be compared as it comes. If the pipe can't be opened the result is empty.
  std::string out;
  if (std::FILE* pipe = ::popen(("base64 -w0 '" + path + "'").c_str(), "r")) {
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
    ::pclose(pipe);
  }
  return out;
}

// The namespaces are asked of the simulator, not written out, so the XPath checks and the made-up
// answers use the same URIs as the device.
std::string jtm_ns() { return device().service_namespace("/2003/12/vxm/management/jobTemplate"); }
std::string jt_ns() { return device().service_namespace("/2003/12/vxm/jobTemplate"); }
std::string mgt_ns() { return device().service_namespace("/2003/12/vxm/management"); }

// The prefixes bound here are the tests' own. XPath matches by namespace URI, so the checks hold
// whatever prefixes the library writes into its request.
Body body_of(const fd::test::DeviceRequest& r) {
  return Body(r.body, {{"jtm", jtm_ns()},
                       {"jt", jt_ns()},
                       {"mgt", mgt_ns()},
                       {"jto", device().service_namespace("/2003/12/vxm/management/jobTemplate/owner")},
                       {"t", "urn:fleetdesk:test"}});
}

// Start of the absolute paths into a request. The soapEnv prefix is not in the table of body_of,
// so it has to be known to Body itself.
const std::string kBody = "/soapEnv:Envelope/soapEnv:Body";

// N stored templates jt0000.. with small made-up documents.
void seed_templates(int n, int document_size = 64) {
  // Assembled as text: for n = 2 the array holds jt0000 and jt0001, for n = 0 it is empty.
  // Numbering starts at 0 here, while templates the device stores through AddJobTemplate start at
  // jt0001.
  std::string json = R"({"JobTemplate": {"templates": [)";
  for (int i = 0; i < n; ++i) {
    if (i) json += ",";
    json += R"({"id": ")" + template_id(i) + R"(", "document_size": )" + std::to_string(document_size) + "}";
  }
  device().seed(json + "]}}");
}

// Records the count of each progress call before it answers, so a call that stops the paging is
// recorded too. A nonzero return asks the library to stop; PagingEndsAndLosesNothing expects -670
// from the get in that case.
struct Observer final : NVxmi::ISplitProgressObserver {
  std::vector<unsigned long> heard;
  bool stop = false;
  long on_progress(unsigned long count) override {
    heard.push_back(count);
    return stop ? 1 : 0;
  }
};

// Adds the two ways to reach the interface, plain and paging, to the simulator fixture. GoogleTest
// builds a new fixture object for each test, so the folder is new each time, while the simulator
// is shared and has to be reset.
class JobTemplatePeer : public DevicePeer {
 protected:
  // One call of this form is one request. The result starts at 1, so the expected 0 proves that
  // the factory wrote it.
  static Owned<IJobTemplateManagement> plain(const NVxmi::ISoapParameter& p) {
    long result = 1;
    Owned<IJobTemplateManagement> m(NVxmi::NCommon::create_jobtemplate_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }
  // The paging form collects a long list through several requests of chunk templates each. It is
  // told apart by a result of 1, where the plain form gives 0.
  static Owned<IJobTemplateManagement> paging(const NVxmi::ISoapParameter& p, unsigned long chunk = 30) {
    long result = 1;
    Owned<IJobTemplateManagement> m(NVxmi::NCommon::create_jobtemplate_management_split(&p, &result, chunk));
    EXPECT_EQ(result, 1);
    return m;
  }
  // The templates the device answers, all parts, no paging arguments.
  static long get(IJobTemplateManagement& m, const char* identifier, IScope* scope, InfoList** out,
                  unsigned long respond = 0, IPmcStringBuffer<char>* context = nullptr) {
    // The fault is received but not handed on, so callers of this helper see just the return code
    // and the list.
    IFault* fault = nullptr;
    return m.get_jobtemplate(nullptr, identifier, scope, 0, context, respond, out, &fault, nullptr, nullptr, nullptr);
  }

  // Holds the files the tests write, such as stored.xml and out.xml.
  fd::test::TempDir dir_{"jobtemplates"};
};

// Runs the same life of two templates, from add through get and set to delete, in four
// combinations of transport and form. The paging form must behave like the plain one for
// everything that fits into a single page.
TEST_F(JobTemplatePeer, RoundTripOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    for (bool paged : {false, true}) {
      SCOPED_TRACE(std::string(tls ? "https" : "http") + (paged ? ", paged" : ""));
      // SetUp runs once per test, not once per pass of the loop. Without this reset the second
      // pass would find the requests of the first, and its templates would not start at jt0001
      // again.
      device().reset();
      device().add_user(kUser, kPassword);
      auto p = parameter(tls);
      auto m = paged ? paging(*p) : plain(*p);
      // The stream is a temporary in a block of its own, so the file is flushed and closed before
      // the library opens it.
      const std::string file = dir_.path() + "/stored.xml";
      { std::ofstream(file, std::ios::binary) << document(); }

      Owned<TemplateList> list(m->create_jobtemplate_list(nullptr));
      // One template takes its document from a file, the other from memory. The setups differ,
      // "duplex" and "simplex", so the read back of jt0001 also shows that the two were not
      // swapped.
      IJobTemplate* from_file = m->create_jobtemplate(nullptr);
      from_file->set_document_file(file.c_str());
      from_file->set_category(IJobTemplate::kReadyMade);
      NVxmi::IJobTemplateOwner* owner = m->create_jobtemplate_owner(nullptr);
      owner->set_owner_type(NVxmi::IJobTemplateOwner::kUserId);
      owner->set_owner("alice");
      from_file->set_owner(owner);
      list->add_tail(from_file);
      IJobTemplate* from_text = m->create_jobtemplate(nullptr);
      const std::string text = document(kHeader, "simplex");
      from_text->set_document(text.data(), text.size());
      list->add_tail(from_text);
      IFault* fault = nullptr;
      ResultList* stored = nullptr;
      // The out pointers stored and read are used again further down. Each list is put into an
      // Owned before the pointer is overwritten, otherwise the earlier list could no longer be
      // released.
      ASSERT_EQ(m->add_jobtemplate(list.get(), &stored, &fault, nullptr), 0);
      Owned<ResultList> results(stored);
      ASSERT_EQ(items(stored).size(), 2u);
      EXPECT_STREQ(items(stored)[0]->get_identifier(), "jt0001");
      EXPECT_NE(items(stored)[1]->get_header(), nullptr);

      // As sent: the header element of the document and base64 -w0 of the file.
      auto sent = served();
      // Both templates travel in one request. Over HTTPS the transport may first probe without
      // credentials; served() drops those 401 answers, which keeps the count at 1.
      ASSERT_EQ(sent.size(), 1u);
      Body add = body_of(sent[0]);
      const std::string entry = kBody + "/jtm:AddJobTemplate/jtm:JobTemplate[1]";
      EXPECT_EQ(add.text(entry + "/jtm:Category"), "readyMade");
      // The caller gave no identifier, so none may be sent; the device assigns jt0001.
      EXPECT_EQ(add.count(entry + "/jtm:Identifier"), 0);
      EXPECT_EQ(add.text(entry + "/jtm:JobTemplate/jtm:Encoded"), base64_tool(file));
      EXPECT_EQ(add.text(entry + "/jtm:Owner/jto:UserID"), "alice");
      fd::xml::Node header = add.node(entry + "/jtm:JobTemplateHeader/*");
      ASSERT_TRUE(header);
      Body original(document(), {{"t", "urn:fleetdesk:test"}});
      // Both sides are serialised from a parsed node, so the comparison is of the element itself
      // and not of how the surrounding text was written.
      EXPECT_EQ(header.xml(), original.node("//t:JobTemplateHeader").xml());
      EXPECT_EQ(device().value("JobTemplate.templates.0.owner"), R"({"id": "alice", "type": "UserID"})");

      // Read back, one and all.
      InfoList* read = nullptr;
      ASSERT_EQ(get(*m, "jt0001", nullptr, &read), 0);
      Owned<InfoList> one(read);
      ASSERT_EQ(items(read).size(), 1u);
      IJobTemplateInfo* info = items(read)[0];
      const char* data = nullptr;
      unsigned long count = 0;
      ASSERT_EQ(info->get_document(&data, &count), 0);
      EXPECT_EQ(std::string(data, count), document());
      bool present = false;
      EXPECT_EQ(info->get_category(&present), IJobTemplate::kReadyMade);
      // AnsweredEntries shows that Read alone gives 1, so 3 means that a further bit is set beside
      // it.
      EXPECT_EQ(info->get_permissions(&present), 3);
      EXPECT_TRUE(present);
      Body header_back(info->get_header(), {{"t", "urn:fleetdesk:test"}});
      EXPECT_EQ(header_back.text("//t:Name"), "Scan to box");
      ASSERT_EQ(get(*m, nullptr, nullptr, &read), 0);
      Owned<InfoList> all(read);
      EXPECT_EQ(items(read).size(), 2u);

      // Change one, delete both.
      Owned<TemplateList> change(m->create_jobtemplate_list(nullptr));
      IJobTemplate* changed = m->create_jobtemplate(nullptr);
      changed->set_identifier("jt0002");
      changed->set_document(text.data(), text.size());
      changed->set_category(IJobTemplate::kGeneral);
      change->add_tail(changed);
      // The second entry names a template the device doesn't have. The call as a whole still
      // returns 0: the result list holds the one that was changed, and the fault details name the
      // one that was not.
      IJobTemplate* unknown = m->create_jobtemplate(nullptr);
      unknown->set_identifier("nosuch");
      unknown->set_document(text.data(), text.size());
      change->add_tail(unknown);
      IPmcPtrList<IFaultDetail>* details = nullptr;
      ASSERT_EQ(m->set_jobtemplate(change.get(), &stored, &fault, &details), 0);
      Owned<ResultList> set_results(stored);
      Owned<IPmcPtrList<IFaultDetail>> faults(details);
      EXPECT_EQ(items(stored).size(), 1u);
      ASSERT_EQ(items(details).size(), 1u);
      EXPECT_STREQ(items(details)[0]->get_identifier(), "nosuch");
      // The simulator gives its state as JSON text, hence the quotes inside the expected string.
      // Index 1 is jt0002, the second template stored.
      EXPECT_EQ(device().value("JobTemplate.templates.1.category"), "\"general\"");

      Owned<IPmcPtrList<const char>> ids(NVxmi::NCommon::create_const_char_list(nullptr));
      ids->add_tail("jt0001");
      ids->add_tail("jt0002");
      IPmcPtrList<const char>* deleted = nullptr;
      ASSERT_EQ(m->delete_jobtemplate(ids.get(), &deleted, &fault, nullptr), 0);
      Owned<IPmcPtrList<const char>> gone(deleted);
      EXPECT_EQ(items(deleted).size(), 2u);
      ASSERT_EQ(get(*m, nullptr, nullptr, &read), 0);
      Owned<InfoList> none(read);
      // items() gives an empty vector for a null list as well, so this check accepts either form
      // of an empty answer.
      EXPECT_EQ(items(read).size(), 0u);
    }
  }
}

// The caller's count is never passed, whether the device starts the next
// window at the template it was given or after it.
TEST_F(JobTemplatePeer, PagingNeverAnswersMoreThanTheCallerAsked) {
  for (bool after : {false, true}) {
    // With pages of 30 each count ends inside a page. At 31, one template is wanted after the
    // first page. If windows start at the key, the next one opens with jt0029 again, so asking for
    // just one more would bring nothing new; if they start after it, a full window brings more
    // than is wanted and the rest must be cut.
    for (long count : {31L, 40L, 61L}) {
      SCOPED_TRACE(std::to_string(count) + (after ? ", windows start after the key" : ", at the key"));
      device().reset();
      device().add_user(kUser, kPassword);
      // More templates than the largest count, so the list ends because of the caller's count and
      // not because the device runs out.
      seed_templates(100);
      if (after) device().seed(R"({"JobTemplate": {"starts_after_from": true}})");
      auto p = parameter();
      auto m = paging(*p);
      IScope* scope = NVxmi::NCommon::create_scope(nullptr);
      scope->set_count(count);
      InfoList* read = nullptr;
      ASSERT_EQ(get(*m, nullptr, scope, &read), 0);
      scope->release();
      Owned<InfoList> all(read);
      auto got = items(read);
      ASSERT_EQ(got.size(), static_cast<size_t>(count));
      // Comparing position by position catches a template repeated or skipped at a page border,
      // which the size alone could miss.
      for (long i = 0; i < count; ++i) EXPECT_EQ(got[i]->get_identifier(), template_id(static_cast<int>(i))) << i;
    }
  }
}

TEST_F(JobTemplatePeer, PagesOfThirtyWithProgress) {
  seed_templates(65);
  auto p = parameter();
  auto m = paging(*p);
  NVxmi::ISplitProgress* progress = nullptr;
  ASSERT_EQ(m->query_interface(NVxmi::kSplitProgressId, reinterpret_cast<void**>(&progress)), 0);
  Observer observer;
  // set_observer returns the observer that was set before: null the first time, &observer when it
  // is taken off below.
  EXPECT_EQ(progress->set_observer(&observer), nullptr);
  // Filters and sort keys given to the paging form are not sent.
  Owned<IPmcPtrList<NVxmi::IFilter>> filters(NVxmi::NCommon::create_filters(nullptr));
  NVxmi::IFilter* f = NVxmi::NCommon::create_filter(nullptr);
  f->set_path("Category");
  filters->add_tail(f);
  IFault* fault = nullptr;
  InfoList* read = nullptr;
  ASSERT_EQ(m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, filters.get(), nullptr,
                               nullptr),
            0);
  Owned<InfoList> all(read);
  auto got = items(read);
  ASSERT_EQ(got.size(), 65u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(got[i]->get_identifier(), template_id(i)) << i;
  // Each window starts at the last key received, and the repeated entry is dropped. The first
  // brings jt0000 to jt0029, 30; the second starts at jt0029 and adds 29, up to jt0058; the third
  // adds the last 6. The fourth holds nothing but jt0064 again, and the 0 marks the end.
  EXPECT_EQ(observer.heard, (std::vector<unsigned long>{30, 29, 6, 0}));
  auto requests = served();
  // A short page does not end the paging, an answer without new templates does. That is why 65
  // templates take four requests and not three.
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& r : requests) {
    Body b = body_of(r);
    EXPECT_EQ(b.text(kBody + "/jtm:GetJobTemplate/jtm:Scope/@count"), "30");
    EXPECT_EQ(b.count(kBody + "/jtm:GetJobTemplate/jtm:Filters"), 0);
  }
  EXPECT_EQ(progress->set_observer(nullptr), &observer);

  // A device without templates: an empty list, and only the final call.
  device().reset();
  Observer quiet;
  progress->set_observer(&quiet);
  ASSERT_EQ(get(*m, nullptr, nullptr, &read), 0);
  Owned<InfoList> empty(read);
  EXPECT_EQ(items(read).size(), 0u);
  EXPECT_EQ(quiet.heard, (std::vector<unsigned long>{0}));
  // The observer is a local declared after m and so is destroyed before it. Taking it off first
  // leaves m without a pointer to a dead object.
  progress->set_observer(nullptr);
}

TEST_F(JobTemplatePeer, PagingEndsAndLosesNothing) {
  auto p = parameter();
  auto m = paging(*p);
  NVxmi::ISplitProgress* progress = nullptr;
  ASSERT_EQ(m->query_interface(NVxmi::kSplitProgressId, reinterpret_cast<void**>(&progress)), 0);
  InfoList* read = nullptr;

  seed_templates(65);
  Observer stopping;
  stopping.stop = true;
  progress->set_observer(&stopping);
  // The first page had already arrived when the observer asked to stop. It is not handed out as a
  // partial list: the caller gets -670 and a null pointer.
  EXPECT_EQ(get(*m, nullptr, nullptr, &read), -670);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(stopping.heard, (std::vector<unsigned long>{30}));
  progress->set_observer(nullptr);

  // Without Identifier in the answer the entries have no key.
  EXPECT_EQ(get(*m, nullptr, nullptr, &read, IJobTemplateManagement::kRespondHeader), -671);
  EXPECT_EQ(read, nullptr);

  device().seed(R"({"JobTemplate": {"ignores_from": true}})");
  // The gets above left their requests in the simulator's record; they would spoil the count
  // below.
  device().clear_requests();
  // A device that ignores the start key sends the first window again. The library has to notice
  // this at the second answer and end with -600, otherwise it would ask for the same page forever.
  EXPECT_EQ(get(*m, nullptr, nullptr, &read), -600);
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(served().size(), 2u);

  device().reset();
  seed_templates(65);
  // The key of the next window is gone by the time it is asked for. That window then opens with a
  // new template, for instance jt0030 where jt0029 was the key, so the first entry may be dropped
  // only if its identifier really is the key.
  device().seed(R"({"JobTemplate": {"deletes_last_answered": true}})");
  ASSERT_EQ(get(*m, nullptr, nullptr, &read), 0);
  Owned<InfoList> all(read);
  auto got = items(read);
  ASSERT_EQ(got.size(), 65u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(got[i]->get_identifier(), template_id(i)) << i;
}

TEST_F(JobTemplatePeer, GetRequestCarriesEveryArgument) {
  seed_templates(3);
  auto p = parameter();
  auto m = plain(*p);
  Owned<IPmcPtrList<const char>> oids(NVxmi::NCommon::create_const_char_list(nullptr));
  oids->add_tail("1.3.6.1.4.1.99.1");
  Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  scope->set_from("jt0001");
  scope->set_count(2);
  Owned<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
  context->assign("c0");
  Owned<IPmcPtrList<NVxmi::IFilter>> filters(NVxmi::NCommon::create_filters(nullptr));
  NVxmi::IFilter* f = NVxmi::NCommon::create_filter(nullptr);
  f->set_path("Versions/Version");
  NVxmi::IStringValue* v = NVxmi::NCommon::create_string_value(nullptr);
  v->set_value("2");
  f->add_tail(v);
  filters->add_tail(f);
  Owned<IPmcPtrList<NVxmi::ISortKey>> keys(NVxmi::NCommon::create_sortkeys(nullptr));
  NVxmi::ISortKey* k = NVxmi::NCommon::create_sortkey(nullptr);
  k->set_key("Name");
  keys->add_tail(k);
  Owned<NVxmi::IScope> after(NVxmi::NCommon::create_scope(nullptr));
  after->set_count(1);
  IFault* fault = nullptr;
  InfoList* read = nullptr;
  // The category 2 has to come out as readyMade. The respond value 17 is 16 + 1, two bits, and so
  // must give exactly two elements under Respond.
  ASSERT_EQ(m->get_jobtemplate(oids.get(), nullptr, scope.get(), 2, context.get(), 17, &read, &fault, filters.get(),
                               keys.get(), after.get()),
            0);
  Owned<InfoList> got(read);
  auto r = served();
  ASSERT_EQ(r.size(), 1u);
  Body b = body_of(r[0]);
  const std::string op = kBody + "/jtm:GetJobTemplate";
  EXPECT_EQ(b.text(op + "/jt:TargetInterpreters/jt:MachineOID"), "1.3.6.1.4.1.99.1");
  EXPECT_EQ(b.text(op + "/jtm:Scope/@from"), "jt0001");
  EXPECT_EQ(b.text(op + "/jtm:Category"), "readyMade");
  EXPECT_EQ(b.text(op + "/jtm:Context"), "c0");
  EXPECT_EQ(b.count(op + "/jtm:Respond/*"), 2);
  EXPECT_EQ(b.count(op + "/jtm:Respond/jtm:Identifier"), 1);
  EXPECT_EQ(b.count(op + "/jtm:Respond/jtm:JobTemplateHeader"), 1);
  // Each step of the filter path becomes a nested element, and the value added to the filter
  // becomes the text of the innermost one.
  EXPECT_EQ(b.text(op + "/jtm:Filters/mgt:Inclusion/jtm:Versions/jtm:Version"), "2");
  // No order was set on the key, so this is the default. The key name itself turns into an element
  // in the jt namespace, unlike the filter steps, which are in jtm.
  EXPECT_EQ(b.text(op + "/jtm:SortKeys/mgt:SortKey/@order"), "Ascending");
  EXPECT_EQ(b.count(op + "/jtm:SortKeys/mgt:SortKey/jt:Name"), 1);
  EXPECT_EQ(b.text(op + "/jtm:ScopeAfterSort/@count"), "1");
  const char* order[] = {"TargetInterpreters", "Scope", "Category", "Context", "Respond", "Filters", "SortKeys",
                         "ScopeAfterSort"};
  // The order of the children is checked as well as their presence. XPath counts positions from 1,
  // hence i + 1.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(b.node(op + "/*[" + std::to_string(i + 1) + "]").localName(), order[i]) << i;

  // Refused before anything is sent.
  device().clear_requests();
  EXPECT_EQ(m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 64, &read, &fault, nullptr, nullptr, nullptr),
            -2);
  // An identifier and a scope exclude each other: one picks a single template, the other a range.
  EXPECT_EQ(m->get_jobtemplate(nullptr, "jt0001", scope.get(), 0, nullptr, 0, &read, &fault, nullptr, nullptr,
                               nullptr),
            -2);
  // The filter is already in the list, so changing its path here changes what the next call is
  // given. An empty step and a predicate are both refused with -2.
  f->set_path("Versions//Version");
  EXPECT_EQ(m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, filters.get(), nullptr,
                               nullptr),
            -2);
  f->set_path("Versions/Version[@kind=2]");
  EXPECT_EQ(m->get_jobtemplate(nullptr, nullptr, nullptr, 0, nullptr, 0, &read, &fault, filters.get(), nullptr,
                               nullptr),
            -2);
  EXPECT_TRUE(served().empty());
}

TEST_F(JobTemplatePeer, StoresThatAreRefusedSendNothing) {
  auto p = parameter();
  auto m = plain(*p);
  IFault* fault = nullptr;
  ResultList* results = nullptr;
  Owned<TemplateList> list(m->create_jobtemplate_list(nullptr));
  IJobTemplate* t = m->create_jobtemplate(nullptr);
  const std::string text = document();
  t->set_document(text.data(), text.size());
  list->add_tail(t);
  // The cases work on the same template t and run in order, each changing what the one before left
  // behind. Moving or inserting a case can therefore change what another one tests. Arguments that
  // can't be used give -2, documents that can't be read or understood give -600.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    long want;
  } cases[] = {
      {"no results pointer", [] {}, -2},
      {"identifier without document", [&] { t->set_document(nullptr, 0); t->set_identifier("jt0001"); }, -2},
      {"document not XML", [&] { t->set_document("<a>", 3); }, -600},
      {"empty file path", [&] { t->set_document_file(""); }, -600},
      {"document with an external entity", [&] {
         // A DOCTYPE has to stand between the XML declaration and the root element. The text
         // therefore brings its own declaration, and substr(39) removes the one document() wrote.
         std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                           document(kHeader, "&x;").substr(39);
         t->set_document(doc.data(), doc.size());
       }, -600},
      {"no envelope header", [&] {
         // The elements are called Envelope and Header but belong to the namespace urn:other, so
         // this is not a SOAP envelope and has no header to send.
         std::string other = "<e:Envelope xmlns:e=\"urn:other\"><e:Header><h/></e:Header></e:Envelope>";
         t->set_document_file(nullptr);
         t->set_document(other.data(), other.size());
       }, -600},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Just the first case passes a null out pointer; it is recognised by its text, so the two
    // strings must stay the same.
    ResultList** out = std::string(c.what) == "no results pointer" ? nullptr : &results;
    EXPECT_EQ(m->add_jobtemplate(list.get(), out, &fault, nullptr), c.want) << c.what;
  }
  EXPECT_TRUE(served().empty());

  // A template holding only an owner is left out.
  Owned<TemplateList> owners_only(m->create_jobtemplate_list(nullptr));
  IJobTemplate* o = m->create_jobtemplate(nullptr);
  o->set_owner(m->create_jobtemplate_owner(nullptr));
  owners_only->add_tail(o);
  ASSERT_EQ(m->add_jobtemplate(owners_only.get(), &results, &fault, nullptr), 0);
  Owned<ResultList> none(results);
  EXPECT_EQ(items(results).size(), 0u);
  auto sent = served();
  ASSERT_EQ(sent.size(), 1u);
  // Unlike the refused cases this one does reach the device, with an empty operation: node()
  // counts text and comments as well as elements.
  EXPECT_EQ(body_of(sent[0]).count(kBody + "/jtm:AddJobTemplate/node()"), 0);
}

TEST_F(JobTemplatePeer, AnsweredEntries) {
  const std::string ns = jtm_ns();
  // Three entries that differ in what they leave out or spell differently. The prefixes s and v
  // are chosen freely, so the reader has to go by namespace.
  const std::string answer =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
      "<v:GetJobTemplateResponse xmlns:v=\"" + ns + "\">"
      "<v:JobTemplate><v:Identifier>a</v:Identifier><v:Permissions><v:Read>true</v:Read><v:Write>false</v:Write>"
      "</v:Permissions><v:Category>readyMade</v:Category><v:JobTemplate><v:Encoded>Zm9v</v:Encoded></v:JobTemplate>"
      "</v:JobTemplate>"
      "<v:JobTemplate><v:Identifier>b</v:Identifier><v:JobTemplate><v:Encoded/></v:JobTemplate></v:JobTemplate>"
      "<v:JobTemplate><v:Identifier>c</v:Identifier><v:Permissions><v:Write>TRUE</v:Write></v:Permissions>"
      "<v:Category>ReadyMade</v:Category><v:DigestValue>d1</v:DigestValue></v:JobTemplate>"
      "<v:Context>next</v:Context></v:GetJobTemplateResponse></s:Body></s:Envelope>";
  device().answer_next(fd::test::DeviceAnswer::status(200, answer));
  auto p = parameter();
  auto m = plain(*p);
  Owned<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
  InfoList* read = nullptr;
  ASSERT_EQ(get(*m, nullptr, nullptr, &read, 0, context.get()), 0);
  Owned<InfoList> list(read);
  auto got = items(read);
  ASSERT_EQ(got.size(), 2u);  // the entry with an empty document is left out
  bool present = false;
  // Entry a has Read true and Write false, which gives 1. Its document Zm9v is base64 for "foo".
  EXPECT_EQ(got[0]->get_permissions(&present), 1);
  EXPECT_EQ(got[0]->get_category(nullptr), 2);
  const char* data = nullptr;
  unsigned long count = 0;
  got[0]->get_document(&data, &count);
  EXPECT_EQ(std::string(data, count), "foo");
  // This is entry c, since b was dropped. It has no document element at all and is still kept; an
  // empty one is what removes an entry. "TRUE" does not count as true, so no permission is set,
  // yet present is true because the Permissions element is there.
  EXPECT_EQ(got[1]->get_permissions(&present), 0);
  EXPECT_TRUE(present);
  // Category names are matched with their case: "ReadyMade" gives 1, where "readyMade" in entry a
  // gave 2.
  EXPECT_EQ(got[1]->get_category(nullptr), 1);
  EXPECT_STREQ(got[1]->get_digest_value(), "d1");
  EXPECT_STREQ(context->c_str(), "next");

  device().answer_next(fd::test::DeviceAnswer::status(
      200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><x/></s:Body></s:Envelope>"));
  // The pointer still holds the list owned above. It is cleared so that the check for null says
  // something about this call: a well-formed envelope with a foreign body gives -671 and no list.
  read = nullptr;
  EXPECT_EQ(get(*m, nullptr, nullptr, &read), -671);
  EXPECT_EQ(read, nullptr);
}

TEST_F(JobTemplatePeer, DocumentIntoAFile) {
  seed_templates(1, 5000);
  auto p = parameter();
  auto m = plain(*p);
  InfoList* read = nullptr;
  ASSERT_EQ(get(*m, nullptr, nullptr, &read), 0);
  Owned<InfoList> list(read);
  ASSERT_EQ(items(read).size(), 1u);
  IJobTemplateInfo* info = items(read)[0];
  const char* data = nullptr;
  unsigned long count = 0;
  info->get_document(&data, &count);
  ASSERT_EQ(count, 5000u);
  const std::string path = dir_.path() + "/out.xml";
  ASSERT_EQ(info->write_document(path.c_str()), 0);
  EXPECT_EQ(read_file(path), std::string(data, count));
  // The document can hold destination passwords: owner-only.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(info->write_document(nullptr), -2);
  EXPECT_EQ(info->write_document((dir_.path() + "/no/such/folder/x.xml").c_str()), -2);
  // An info without a document writes an empty file. The path still holds the 5000 bytes from
  // before, so the size of 0 also shows that old content is replaced and not kept.
  Owned<IJobTemplateInfo> empty(m->create_jobtemplate_info(nullptr));
  ASSERT_EQ(empty->write_document(path.c_str()), 0);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);

  // A full disk: -54, the earlier file intact, no partial file left.
  fd::test::FullDisk disk(1024 * 1024);
  // Where no such disk can be set up the test ends here as skipped; the checks above have already
  // run.
  if (!disk.available()) GTEST_SKIP() << disk.reason();
  const std::string target = disk.folder() + "/template.xml";
  { std::ofstream(target) << "earlier"; }
  // Leaves about 1000 bytes free, too few for the document of 5000. The temporary stream closes at
  // the end of the statement, so the space is taken before the library writes.
  std::ofstream(disk.folder() + "/filler") << std::string(disk.free_bytes() - 1000, 'x');
  EXPECT_EQ(info->write_document(target.c_str()), -54);
  EXPECT_EQ(read_file(target), "earlier");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(disk.folder())) ++files;
  // The two are template.xml and filler; a leftover partial file would be a third.
  EXPECT_EQ(files, 2);
}

}  // namespace
