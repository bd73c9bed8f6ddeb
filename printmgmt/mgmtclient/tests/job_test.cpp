// Jobs, the job log and running a job template, driven through the scripted
// connector: requests checked by XPath on the recorded bodies, answers read
// into job records, and the arguments refused before anything is sent.
#include "NVxmiCommon.h"
#include "body_xpath.h"
#include "fake_connector.h"
#include "job.h"
#include "joblog.h"
#include "jobtemplate.h"
#include "jobtemplate_ex.h"
#include "namespaces.h"
#include "request_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace NVxmi;
using NVxmi::detail::CJobLogManagement;
using NVxmi::detail::CJobManagement;
using NVxmi::detail::CJobTemplateManagementEx;
using qvvxmi_test::Answer;
using qvvxmi_test::Body;
using qvvxmi_test::Script;
using qvvxmi_test::Scripted;

// Client objects are freed through their own release(), so plain delete must not be used on them.
// unique_ptr skips the deleter for null, and so an Owned may hold a list that a refused call left
// null.
template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;

// The pointers returned are borrowed from the list and are valid as long as it lives. A null list
// gives an empty vector, which lets callers check the size without testing for null first.
template <class T>
std::vector<T*> items(IPmcPtrList<T>* list) {
  std::vector<T*> out;
  if (!list) return out;
  IPmcPosition* at = list->create_head_position(nullptr);
  // get_data gives null once the position has passed the end, and that ends the loop. The position
  // is a separate object and must be destroyed after the walk.
  for (T* item; (item = list->get_data(at)) != nullptr; list->get_next(at)) out.push_back(item);
  list->destroy_position(at);
  return out;
}

const std::string& job_ns() { return detail::job_namespace(); }
const std::string& dev_ns() { return detail::job_device_namespace(); }
const std::string kEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

// Builds the answer with three prefixes that the content may use: r for the service's namespace, d
// for the device's and mgt for the management one. Tests pass the operation "Other" to get a
// well-formed answer that does not match the call made.
std::string response(const std::string& operation, const std::string& ns, const std::string& content) {
  return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"" + kEnvelope + "\"><e:Body><r:" + operation +
         "Response xmlns:r=\"" + ns + "\" xmlns:d=\"" + dev_ns() + "\" xmlns:mgt=\"" +
         detail::management_namespace() + "\">" + content + "</r:" + operation + "Response></e:Body></e:Envelope>";
}

Answer ok(const std::string& body) { return Answer{0, 200, body, false}; }

// Tests here share one pattern: queue an answer in the script, make the call, then look at what
// was recorded in script.sent. A call that is expected to be refused gets no answer queued.
class JobTest : public ::testing::Test {
 protected:
  JobTest() : parameter_(NCommon::create_soap_parameter(nullptr)) {
    parameter_->set_host("127.0.0.1", 80, false);
  }
  // The object is built on the fixture's script, to which tests go on adding answers after this
  // call. It must therefore not outlive the fixture.
  template <class Object>
  Owned<Object> make() {
    return Owned<Object>(new Scripted<Object>(*parameter_, script));
  }
  // The body of the last request with job, device and mgt prefixes bound.
  Body last_body() const {
    // Reads the last recorded request, so at least one must have been sent; back() on an empty
    // vector is undefined.
    return Body(script.sent.back().body,
                {{"job", job_ns()}, {"dev", dev_ns()}, {"mgt", detail::management_namespace()},
                 {"jbl", detail::joblog_namespace()}, {"jbl2", detail::external_accounting_namespace()},
                 {"jtm", detail::jobtemplate_management_namespace()}, {"jtm2", detail::execution_namespace()}});
  }
  // A null start or a negative count leaves that part unset, so scope(nullptr, -1) gives a scope
  // that specifies nothing. The fixture keeps ownership, which lets the case tables hold plain
  // pointers until the test ends.
  IScope* scope(const char* from, long count) {
    IScope* s = NCommon::create_scope(nullptr);
    if (from) s->set_from(from);
    if (count >= 0) s->set_count(count);
    owned_scopes_.emplace_back(s);
    return s;
  }

  Script script;
  Owned<ISoapParameter> parameter_;
  std::vector<Owned<IScope>> owned_scopes_;
};

const std::string kList = "/soapEnv:Envelope/soapEnv:Body/job:GetJobList";

TEST_F(JobTest, GetJobListRequests) {
  auto jobs = make<CJobManagement>();
  // One group G holding one value F, a nameless group and a nameless value.
  Owned<IPmcPtrList<IJobInfoGroup>> groups(jobs->create_job_info_group_list(nullptr));
  IJobInfoGroup* g = jobs->create_job_info_group(nullptr);
  g->set_name("G");
  IValue* f = NCommon::create_value(nullptr);
  f->set_name("F");
  f->set_value("not sent");
  g->add_tail(f);
  // Neither this nameless value nor the nameless group below can become an element, so both are
  // left out: group G keeps one child, and Respond has three children (JobID, Status and G)
  // instead of four.
  g->add_tail(NCommon::create_value(nullptr));
  groups->add_tail(g);
  groups->add_tail(jobs->create_job_info_group(nullptr));
  // An empty key list and no key list are different inputs. With the empty one the scope after
  // sorting is still sent; with null it is not.
  Owned<IPmcPtrList<ISortKey>> no_keys(NCommon::create_sortkeys(nullptr));
  Owned<IPmcPtrList<ISortKey>> keys(NCommon::create_sortkeys(nullptr));
  ISortKey* key = NCommon::create_sortkey(nullptr);
  key->set_key("Name");
  // Order 1 is written as "Descending" in the request.
  key->set_order(1);
  keys->add_tail(key);

  struct Case {
    const char* name;
    long list_type;
    const char* user;
    const char* job_id;
    IScope* scope;
    // Seven bits of the mask stand for fields: 0x03 asks for JobID and Status, and 0x7f gives
    // seven elements. 0x80 lies outside them, and with no groups given the Respond element is then
    // left out altogether.
    unsigned long mask;
    IPmcPtrList<IJobInfoGroup>* groups;
    IPmcPtrList<ISortKey>* keys;
    std::vector<std::pair<std::string, std::string>> expected;  // relative XPath -> text ("<absent>")
  };
  // "#N": the path selects N nodes; else the text it selects.
  const std::vector<Case> cases = {
      {"respond example", 0, nullptr, nullptr, nullptr, 0x03, groups.get(), nullptr,
       {{"job:ListType", "active"},
        {"job:Respond/*", "#3"},
        {"job:Respond/*[1][self::job:JobID]", "#1"},
        {"job:Respond/*[2][self::job:Status]", "#1"},
        {"job:Respond/*[3][self::dev:G]/*", "#1"},
        {"job:Respond/dev:G/dev:F", ""},
        {"job:Respond/dev:G/dev:F/node()", "#0"}}},
      {"completed, every field", 1, "alice", "j9", nullptr, 0x7f, nullptr, nullptr,
       {{"job:ListType", "completed"},
        {"job:User", "alice"},
        {"job:JobClientID", "alice"},
        {"job:JobID", "j9"},
        {"job:Respond/*", "#7"},
        {"job:Respond/*[7][self::job:FaultReason]", "#1"}}},
      {"list type 2, mask 0, empty texts", 2, "", "", nullptr, 0x80, nullptr, nullptr, {{"*", "#0"}}},
      {"unspecified scope: the job ID is sent", 0, nullptr, "j1", scope(nullptr, -1), 0, nullptr, nullptr,
       {{"job:JobID", "j1"}, {"job:Scope", "#0"}}},
      {"scope", 0, nullptr, "", scope("j5", 3), 0, nullptr, nullptr,
       {{"job:Scope/@from", "j5"}, {"job:Scope/@count", "3"}, {"job:JobID", "#0"}}},
      {"no sort keys: no scope after sort", 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
       {{"job:ScopeAfterSort", "#0"}}},
      {"empty sort keys: scope after sort only", 0, nullptr, nullptr, nullptr, 0, nullptr, no_keys.get(),
       {{"job:SortKeys", "#0"}, {"job:ScopeAfterSort/@count", "2"}}},
      {"sort keys", 0, nullptr, nullptr, nullptr, 0, nullptr, keys.get(),
       {{"job:SortKeys/mgt:SortKey/@order", "Descending"},
        {"job:SortKeys/mgt:SortKey/job:Name", "#1"},
        {"*[last()][self::job:ScopeAfterSort]", "#1"}}},
  };
  // This scope goes into every case, so the cases without sort keys also show that it is dropped
  // there.
  IScope* after = scope(nullptr, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.answers.push_back(ok(response("GetJobList", job_ns(), "")));
    IPmcPtrList<IJobInfo>* list = nullptr;
    IFault* fault = nullptr;
    // The user text is passed twice, once as user and once as client ID, which is why the case
    // with "alice" expects both elements.
    ASSERT_EQ(jobs->get_job_list(c.list_type, c.user, c.user, c.job_id, c.scope, c.mask, c.groups, &list, &fault,
                                 c.keys, after),
              0);
    Owned<IPmcPtrList<IJobInfo>> held(list);
    // An answer without jobs still gives a list, one with no entries, and the caller has to
    // release it.
    EXPECT_EQ(list->get_count(), 0u);
    EXPECT_EQ(script.sent.back().property("SoapAction"), job_ns() + "#GetJobList");
    Body body = last_body();
    ASSERT_TRUE(body.loaded());
    ASSERT_EQ(body.count(kList), 1);
    for (const auto& [path, expected] : c.expected) {
      // For example, "#3" expects three nodes at the path, while "A" would expect that text. An
      // empty expected text means that the element is there but empty, since a missing one reads
      // as "<absent>".
      if (expected.starts_with("#")) {
        EXPECT_EQ(body.count(kList + "/" + path), std::stol(expected.substr(1))) << path;
      } else {
        EXPECT_EQ(body.text(kList + "/" + path), expected) << path;
      }
    }
  }
}

TEST_F(JobTest, GetJobListRefusals) {
  auto jobs = make<CJobManagement>();
  IPmcPtrList<IJobInfo>* list = nullptr;
  IFault* fault = nullptr;
  Owned<IPmcPtrList<ISortKey>> keys(NCommon::create_sortkeys(nullptr));
  // The key has no text, so it names no element to sort by. Unlike nameless groups and values,
  // which are skipped, it makes the call fail.
  keys->add_tail(NCommon::create_sortkey(nullptr));  // no key text
  // A job ID and a scope that specifies something exclude each other. The same job ID with an
  // unset scope is accepted in the test above.
  EXPECT_EQ(jobs->get_job_list(0, nullptr, nullptr, "j1", scope("a", -1), 0, nullptr, &list, &fault, nullptr,
                               nullptr),
            -2);
  // The list and the fault are both required outputs: a null for either one is refused, even when
  // all else is valid.
  EXPECT_EQ(jobs->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &fault, nullptr, nullptr),
            -2);
  EXPECT_EQ(jobs->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &list, nullptr, nullptr, nullptr),
            -2);
  EXPECT_EQ(jobs->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &list, &fault, keys.get(),
                               nullptr),
            -2);
  // No answer was queued in this test, so the refusals must come from checks made before the
  // connector is used.
  EXPECT_TRUE(script.sent.empty());
  EXPECT_EQ(list, nullptr);
}

// The answer mixes a full record, an unrelated element, a record without children and two odd
// statuses. The unrelated element is skipped and the four records keep their order.
TEST_F(JobTest, JobRecordsAreReadFieldByFieldAndGroupsNeverMerge) {
  auto jobs = make<CJobManagement>();
  script.answers.push_back(ok(response("GetJobList", job_ns(),
      "<r:JobInfo><r:JobID>j1</r:JobID><r:Status>canceledBySystem</r:Status><r:StartTime>t0</r:StartTime>"
      "<r:CompleteTime>t1</r:CompleteTime><r:User>&#x7530;&#x4E2D;</r:User><r:Name>first</r:Name>"
      "<r:Name>second</r:Name><r:FaultReason>jam</r:FaultReason>"
      "<d:Paper><d:Size>A4</d:Size><d:Sides>2</d:Sides></d:Paper><d:Paper><d:Size>A3</d:Size></d:Paper>"
      "<d:Empty/></r:JobInfo>"
      "<r:Other/><r:JobInfo/>"
      "<r:JobInfo><r:Status>Paused</r:Status></r:JobInfo><r:JobInfo><r:Status/></r:JobInfo>")));
  IPmcPtrList<IJobInfo>* list = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(jobs->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &list, &fault, nullptr, nullptr), 0);
  Owned<IPmcPtrList<IJobInfo>> held(list);
  auto got = items(list);
  ASSERT_EQ(got.size(), 4u);
  IJobInfo* j = got[0];
  bool present = false;
  EXPECT_STREQ(j->get_job_id(), "j1");
  EXPECT_EQ(j->get_status(&present), IJobInfo::kCanceledBySystem);
  EXPECT_TRUE(present);
  EXPECT_STREQ(j->get_start_time(), "t0");
  EXPECT_STREQ(j->get_complete_time(), "t1");
  EXPECT_STREQ(j->get_user_w(), L"\u7530\u4E2D");
  // The character references in the answer arrive decoded, and both views give the same two
  // characters, one as UTF-8 and the other as wide text.
  EXPECT_STREQ(j->get_user(), "\u7530\u4E2D");
  EXPECT_STREQ(j->get_name(), "second");  // a later element of a known name wins
  EXPECT_STREQ(j->get_fault_reason_w(), L"jam");
  auto groups = items<IJobInfoGroup>(j);
  // The two Paper elements stay two groups with their own values, and an element without children
  // still makes a group. That gives three groups from three device elements.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_STREQ(groups[0]->get_name(), "Paper");
  EXPECT_STREQ(groups[1]->get_name(), "Paper");
  EXPECT_STREQ(groups[2]->get_name(), "Empty");
  auto values = items<IValue>(groups[0]);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_STREQ(values[1]->get_name(), "Sides");
  EXPECT_STREQ(values[1]->get_value_w(), L"2");
  EXPECT_EQ(items<IValue>(groups[1]).size(), 1u);
  EXPECT_EQ(groups[2]->get_count(), 0u);
  // A record without children has every field unset.
  EXPECT_EQ(got[1]->get_job_id(), nullptr);
  EXPECT_EQ(got[1]->get_user(), nullptr);
  // A missing status is known by the flag alone, so the returned value is not checked here.
  got[1]->get_status(&present);
  EXPECT_FALSE(present);
  EXPECT_EQ(got[1]->get_count(), 0u);
  EXPECT_EQ(got[2]->get_status(nullptr), IJobInfo::kUnknown);  // letter case counts
  // An empty Status element counts as present with an unknown value. The flag thus separates "not
  // sent" from "sent but not understood".
  EXPECT_EQ(got[3]->get_status(&present), IJobInfo::kUnknown);
  EXPECT_TRUE(present);
}

TEST(JobStates, TextsByValue) {
  // The position of each text is its numeric value, so this order is part of the contract: "other"
  // is 0, "paused" 8 and "canceledBySystem" 15. Moving one entry would change what callers see.
  const char* texts[] = {"other", "unknown", "created", "pending", "processing", "interrupted", "retained", "held",
                         "paused", "terminating", "completed", "completedWithError", "completedWithWarning",
                         "canceled", "canceledByUser", "canceledBySystem"};
  for (long i = 0; i < 16; ++i) EXPECT_EQ(detail::job_status_value(texts[i]), i) << texts[i];
  // Null, empty and wrongly cased texts all fall back to 1, the same value that the text "unknown"
  // has.
  EXPECT_EQ(detail::job_status_value(nullptr), 1);
  EXPECT_EQ(detail::job_status_value("Processing"), 1);
  EXPECT_EQ(detail::job_status_value(""), 1);
}

TEST_F(JobTest, JobAnswersWithoutJobsOrWithoutTheResponse) {
  auto jobs = make<CJobManagement>();
  IPmcPtrList<IJobInfo>* list = nullptr;
  IFault* fault = nullptr;
  // The JobInfo is nested inside another element. Records are taken from the direct children of
  // the response, so this one does not count.
  script.answers.push_back(ok(response("GetJobList", job_ns(), "<r:Other><r:JobInfo/></r:Other>")));
  ASSERT_EQ(jobs->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &list, &fault, nullptr, nullptr), 0);
  EXPECT_EQ(list->get_count(), 0u);
  // The pointer is reused below without an owner, so the list is freed here, and the reset to null
  // lets the last check show that the failed call left it alone.
  list->release();
  list = nullptr;
  script.answers.push_back(ok(response("Other", job_ns(), "<r:JobInfo/>")));
  // An answer whose response element belongs to another operation is a failure, even though it
  // contains a job record.
  EXPECT_EQ(jobs->get_job_list(0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &list, &fault, nullptr, nullptr),
            -9999);
  EXPECT_EQ(list, nullptr);
}

// A text the request cannot carry as given (not UTF-8, a control
// character) is refused with -2 and nothing is sent: never sent with the
// element left out or the text replaced.
TEST_F(JobTest, TextsARequestCannotCarryAreRefusedBeforeSending) {
  auto jobs = make<CJobManagement>();
  // The bad texts are of two kinds. \xff never occurs in UTF-8, and \xc3 opens a two-byte
  // character that is not completed. \x01 and \x1b are valid UTF-8, but XML 1.0 does not allow
  // these characters.
  const struct {
    const char* name;
    const char* user;
    const char* job_id;
    IScope* scope;
    long result;
  } cases[] = {
      {"plain texts are sent", "alice", "j1", nullptr, 0},
      {"a plain scope is sent", "alice", nullptr, scope("j5", 3), 0},
      {"user not UTF-8", "al\xffice", "j1", nullptr, -2},
      {"job ID with a control character", "alice", "j\x01", nullptr, -2},
      {"scope from not UTF-8", nullptr, nullptr, scope("j\xc3", 3), -2},
      {"scope from with an escape", nullptr, nullptr, scope("\x1b[j", 3), -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one script, so the number of requests is compared with the count before the
    // call and not with a fixed one.
    const std::size_t sent = script.sent.size();
    // An answer is queued just for the cases that send. One left over from a refused case would be
    // taken by the next call.
    if (c.result == 0) script.answers.push_back(ok(response("GetJobList", job_ns(), "")));
    IPmcPtrList<IJobInfo>* list = nullptr;
    IFault* fault = nullptr;
    EXPECT_EQ(jobs->get_job_list(0, c.user, c.user, c.job_id, c.scope, 0, nullptr, &list, &fault, nullptr, nullptr),
              c.result);
    Owned<IPmcPtrList<IJobInfo>> held(list);
    EXPECT_EQ(script.sent.size(), sent + (c.result == 0 ? 1 : 0));
    if (c.result != 0) {
      EXPECT_EQ(list, nullptr);
    }
  }
}

// Six items go in and three come out. Items that cannot be sent are dropped without failing the
// call, and the rest keep their order.
TEST_F(JobTest, OperateJobSendsKnownOperationsAndReadsIdentifiersAndFaults) {
  auto jobs = make<CJobManagement>();
  Owned<IPmcPtrList<IJobOperation>> ops(jobs->create_job_operation_list(nullptr));
  // The flag tells an operation that was never set from one that was set to a number, so the item
  // "19" tests the unset state.
  auto add = [&](const char* id, long op, bool set) {
    IJobOperation* o = jobs->create_job_operation(nullptr);
    o->set_identifier(id);
    if (set) o->set_operation(op);
    ops->add_tail(o);
  };
  add("17", IJobOperation::kPause, true);
  // This item and the two after it are the ones dropped: an operation number with no element, an
  // operation never set, and an item without an identifier.
  add("18", 2, true);
  add("19", 0, false);
  add(nullptr, IJobOperation::kCancel, true);
  add("20", IJobOperation::kCancel, true);
  add("21", IJobOperation::kResume, true);
  script.answers.push_back(ok(response("OperateJob", job_ns(),
      "<r:Identifier>17</r:Identifier><r:Deep><r:Identifier>20</r:Identifier></r:Deep>"
      "<r:Fault><mgt:Identifier>21</mgt:Identifier><mgt:Code>Client</mgt:Code>"
      "<mgt:Subcode>mgt:NotFound</mgt:Subcode></r:Fault>")));
  IPmcPtrList<const char>* ids = nullptr;
  IPmcPtrList<IFaultDetail>* details = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(jobs->operate_job(ops.get(), &ids, &fault, &details), 0);
  Owned<IPmcPtrList<const char>> held_ids(ids);
  Owned<IPmcPtrList<IFaultDetail>> held_details(details);
  EXPECT_EQ(script.sent.back().property("SoapAction"), job_ns() + "#OperateJob");
  Body body = last_body();
  const std::string op = "/soapEnv:Envelope/soapEnv:Body/job:OperateJob";
  // The three children are those of 17, 20 and 21. The positions checked below show that they
  // follow the list and are not grouped by operation.
  EXPECT_EQ(body.count(op + "/*"), 3);
  EXPECT_EQ(body.text(op + "/job:Pause"), "17");
  EXPECT_EQ(body.text(op + "/*[2][self::job:Cancel]"), "20");
  EXPECT_EQ(body.text(op + "/*[3][self::job:Resume]"), "21");
  auto got = items(ids);
  // Identifiers are found at any depth, so 20 counts although it is nested. 21 stands inside a
  // Fault and goes to the fault details instead of the list of jobs done.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_STREQ(got[0], "17");
  EXPECT_STREQ(got[1], "20");
  ASSERT_EQ(items(details).size(), 1u);
  EXPECT_STREQ(items(details)[0]->get_identifier(), "21");
  // The subcode arrives as a prefixed name, "mgt:NotFound", and is turned into its constant.
  EXPECT_EQ(items(details)[0]->get_subcode(), IFault::kNotFound);

  // Only unsendable items: an empty OperateJob; an empty answer: two empty lists.
  Owned<IPmcPtrList<IJobOperation>> none(jobs->create_job_operation_list(nullptr));
  IJobOperation* o = jobs->create_job_operation(nullptr);
  o->set_identifier("18");
  o->set_operation(2);
  none->add_tail(o);
  script.answers.push_back(ok(response("OperateJob", job_ns(), "")));
  // The call is still made when nothing in the list can be sent. The request then carries an
  // OperateJob element with no content.
  ASSERT_EQ(jobs->operate_job(none.get(), &ids, &fault, nullptr), 0);
  Owned<IPmcPtrList<const char>> empty_ids(ids);
  EXPECT_EQ(ids->get_count(), 0u);
  EXPECT_EQ(last_body().count(op), 1);
  EXPECT_EQ(last_body().count(op + "/node()"), 0);

  const std::size_t sent = script.sent.size();
  // The operations, the ID list and the fault are required. The details are optional: the call
  // above passed null for them and succeeded.
  EXPECT_EQ(jobs->operate_job(nullptr, &ids, &fault, nullptr), -2);
  EXPECT_EQ(jobs->operate_job(ops.get(), nullptr, &fault, nullptr), -2);
  EXPECT_EQ(jobs->operate_job(ops.get(), &ids, nullptr, nullptr), -2);
  EXPECT_EQ(script.sent.size(), sent);
}

TEST_F(JobTest, JobLogRequestsAndNumbers) {
  auto log = make<CJobLogManagement>();
  const std::string ns = detail::joblog_namespace();
  script.answers.push_back(ok(response("GetJobLogInfo", ns,
      "<r:JobLogInfo><r:NewestLogNumber>12abc</r:NewestLogNumber><r:Other>1</r:Other></r:JobLogInfo>")));
  IJobLogInfo* info = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(log->get_joblog_info(&info, &fault), 0);
  Owned<IJobLogInfo> held(info);
  bool present = true;
  // Reading a number stops at the first character that is not a digit, so "12abc" gives 12 and
  // counts as present.
  EXPECT_EQ(info->get_newest_log_number(&present), 12);
  EXPECT_TRUE(present);
  // A missing number gives 0 with the flag false. The second answer below holds "abc", which also
  // gives 0 but with the flag true, so the value alone does not tell the two apart.
  EXPECT_EQ(info->get_number_of_logs(&present), 0);
  EXPECT_FALSE(present);
  info->get_oldest_log_number(&present);
  EXPECT_FALSE(present);
  EXPECT_EQ(script.sent.back().property("SoapAction"), ns + "#GetJobLogInfo");
  EXPECT_EQ(last_body().count("/soapEnv:Envelope/soapEnv:Body/jbl:GetJobLogInfo[not(node())]"), 1);

  script.answers.push_back(ok(response("GetJobLogInfo", ns,
      "<r:JobLogInfo><r:NumberOfLogs>abc</r:NumberOfLogs><r:OldestLogNumber>-4</r:OldestLogNumber>"
      "<r:OldestLogNumber>5</r:OldestLogNumber></r:JobLogInfo>")));
  ASSERT_EQ(log->get_joblog_info(&info, &fault), 0);
  Owned<IJobLogInfo> second(info);
  EXPECT_EQ(info->get_number_of_logs(&present), 0);
  EXPECT_TRUE(present);
  // The element occurs twice, with -4 and then 5; the later one wins, as with the fields of a job
  // record.
  EXPECT_EQ(info->get_oldest_log_number(nullptr), 5);

  script.answers.push_back(ok(response("Other", ns, "")));
  // The earlier object stays with its owner, so clearing the pointer loses nothing, and the check
  // after the call shows that a failure writes no result.
  info = nullptr;
  EXPECT_EQ(log->get_joblog_info(&info, &fault), -9999);
  EXPECT_EQ(info, nullptr);

  // The header only with the external-accounting form; numbers as written.
  for (long number : {0L, -1L, 17L}) {
    // Three numbers in two forms give six requests. 0 and -1 are sent unchanged, which shows that
    // the client sets no lower limit of its own and leaves the judgement to the device.
    for (bool accounting : {false, true}) {
      SCOPED_TRACE(std::to_string(number) + (accounting ? " with accounting" : ""));
      script.answers.push_back(ok(response("GetJobLog", ns, "<r:JobInfo><r:JobID>a</r:JobID></r:JobInfo>")));
      IPmcPtrList<IJobInfo>* list = nullptr;
      long r = accounting ? log->get_joblog_with_external_accounting(number, &list, &fault)
                          : log->get_joblog(number, &list, &fault);
      ASSERT_EQ(r, 0);
      Owned<IPmcPtrList<IJobInfo>> jobs(list);
      ASSERT_EQ(items(list).size(), 1u);
      EXPECT_STREQ(items(list)[0]->get_job_id(), "a");
      Body body = last_body();
      EXPECT_EQ(body.text("/soapEnv:Envelope/soapEnv:Body/jbl:GetJobLog/jbl:LogNumber"), std::to_string(number));
      EXPECT_EQ(body.count("/soapEnv:Envelope/soapEnv:Header"), accounting ? 1 : 0);
      if (accounting) {
        EXPECT_EQ(body.count("/soapEnv:Envelope/soapEnv:Header/*"), 1);
        fd::xml::Node header = body.node("/soapEnv:Envelope/soapEnv:Header/jbl2:ExternalAccounting[not(node())]");
        ASSERT_TRUE(header);
        // In SOAP 1.1 a missing mustUnderstand means the same as "0": a device that does not know
        // the header may ignore it. With "1" it would have to answer with a fault instead.
        auto must = header.getAttribute("soapEnv:mustUnderstand");
        EXPECT_TRUE(!must || *must == "0") << *must;
      }
    }
  }
  IPmcPtrList<IJobInfo>* list = nullptr;
  const std::size_t sent = script.sent.size();
  // Both outputs are required in each of the calls. The number 1 is not at fault, as the loop
  // above shows that even negative numbers are sent.
  EXPECT_EQ(log->get_joblog(1, nullptr, &fault), -2);
  EXPECT_EQ(log->get_joblog(1, &list, nullptr), -2);
  EXPECT_EQ(log->get_joblog_info(nullptr, &fault), -2);
  EXPECT_EQ(log->get_joblog_info(&info, nullptr), -2);
  EXPECT_EQ(script.sent.size(), sent);
}

// A job-template document: an envelope with the template's header.
const char kDocument[] =
    "<?xml version=\"1.0\"?><soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soapENV:Header><h:Head xmlns:h=\"urn:h\">x</h:Head></soapENV:Header><soapENV:Body/></soapENV:Envelope>";

TEST_F(JobTest, ExecutionRequestAndResults) {
  auto ex = make<CJobTemplateManagementEx>();
  // The template is created directly, without a management object, and is still freed through
  // release() like the others.
  Owned<IJobTemplate> t(new detail::CJobTemplate);
  t->set_identifier("jt0001");
  t->set_category(IJobTemplate::kReadyMade);
  // The size of the array includes the terminating NUL, which is not part of the document, hence
  // the minus 1.
  ASSERT_EQ(t->set_document(kDocument, sizeof kDocument - 1), 0);
  const std::string ns = detail::execution_namespace();
  // Two job records with an unrelated element between them: the result must give the first one,
  // job1, through get_job_info.
  script.answers.push_back(ok(response("ExecuteJobTemplate", ns,
      "<r:JobInfo><r:JobID>job1</r:JobID></r:JobInfo><r:Other/><r:JobInfo><r:JobID>job2</r:JobID></r:JobInfo>")));
  IJobTemplateExecutionResult* result = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(ex->execute_jobtemplate(t.get(), &result, &fault), 0);
  Owned<IJobTemplateExecutionResult> held(result);
  ASSERT_NE(result->get_job_info(), nullptr);
  EXPECT_STREQ(result->get_job_info()->get_job_id(), "job1");
  EXPECT_EQ(result->get_extension(), nullptr);
  EXPECT_EQ(script.sent.back().property("SoapAction"), ns + "#ExecuteJobTemplate");
  const std::string& body_text = script.sent.back().body;
  // "jtm" is declared before "jtm2".
  EXPECT_LT(body_text.find("xmlns:jtm="), body_text.find("xmlns:jtm2=")) << body_text;
  Body body = last_body();
  const std::string outer = "/soapEnv:Envelope/soapEnv:Body/jtm2:ExecuteJobTemplate/jtm2:JobTemplate";
  // The outer elements belong to the execution namespace, while the template's parts inside them
  // belong to the template management one. A part written under the wrong prefix would not be
  // found by the paths below.
  EXPECT_EQ(body.count(outer), 1);
  EXPECT_EQ(body.text(outer + "/jtm:Identifier"), "jt0001");
  EXPECT_EQ(body.text(outer + "/jtm:Category"), "readyMade");
  EXPECT_EQ(body.count(outer + "/jtm:JobTemplateHeader/*"), 1);
  // The encoded text itself is not compared; any text other than "<absent>" shows that the
  // document was sent.
  EXPECT_NE(body.text(outer + "/jtm:JobTemplate/jtm:Encoded"), "<absent>");
  EXPECT_EQ(body.node(outer + "/jtm:Category").prefix(), "jtm");

  // Both records are held; an answer without jobs gives a result without.
  script.answers.push_back(ok(response("ExecuteJobTemplate", ns, "")));
  ASSERT_EQ(ex->execute_jobtemplate(t.get(), &result, &fault), 0);
  Owned<IJobTemplateExecutionResult> empty(result);
  // A run that reports no job is a success with a result object, so callers must check the job
  // record for null before using it.
  EXPECT_EQ(result->get_job_info(), nullptr);

  result = nullptr;
  script.answers.push_back(ok(response("Other", ns, "<r:JobInfo/>")));
  // As with job lists, a response for another operation gives -9999, although it holds a JobInfo
  // element.
  EXPECT_EQ(ex->execute_jobtemplate(t.get(), &result, &fault), -9999);
  EXPECT_EQ(result, nullptr);

  const std::size_t sent = script.sent.size();
  EXPECT_EQ(ex->execute_jobtemplate(t.get(), nullptr, &fault), -2);
  EXPECT_EQ(ex->execute_jobtemplate(nullptr, &result, &fault), -2);
  EXPECT_EQ(ex->execute_jobtemplate(t.get(), &result, nullptr), -2);
  // An identifier alone is not enough to run a template. Without a document the call is refused
  // before anything is sent, like the null arguments above.
  Owned<IJobTemplate> no_document(new detail::CJobTemplate);
  no_document->set_identifier("jt0001");
  EXPECT_EQ(ex->execute_jobtemplate(no_document.get(), &result, &fault), -2);
  EXPECT_EQ(script.sent.size(), sent);
}

// The bytes of a document file: a read that fails part-way answers -600
// (as a file that cannot be opened does), never a cut document.
TEST(JobTemplateDocumentFile, ReadFailingPartWayIsAFailure) {
  // Stands in for a file that breaks at a chosen byte: it delivers the text up to fails_at and
  // then reports an error.
  struct Source {
    std::string text;
    std::size_t fails_at;  // npos: never
    std::size_t at = 0;
  };
  // The structure is cleared first, so that the callbacks not set here are null; the stream is
  // opened for reading, and read is the one needed.
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto* source = static_cast<Source*>(cookie);
    // This test comes before the copy so that an error placed exactly at the end is reported. With
    // the text and fails_at both 5000, the copy would otherwise return 0 bytes, which means a
    // normal end of file.
    if (source->at == source->fails_at) {
      errno = EIO;
      return -1;
    }
    // The read stops at the nearest of three limits: the end of the text, the failing byte and the
    // size asked for. With fails_at 1536, a request for 4096 bytes from the start gives 1536, and
    // the next one fails. At the end of the text nothing is left, so 0 is returned as the end of
    // the file.
    std::size_t end = std::min({source->text.size(), source->fails_at, source->at + size});
    std::memcpy(buffer, source->text.data() + source->at, end - source->at);
    ssize_t n = static_cast<ssize_t>(end - source->at);
    source->at = end;
    return n;
  };
  const std::string document(5000, 'd');
  const struct {
    const char* name;
    std::size_t length, fails_at;
    long result;
  } cases[] = {
      {"whole file", 5000, std::string::npos, 0},
      {"empty file", 0, std::string::npos, 0},
      {"a block and a half, then an error", 5000, 1536, -600},
      {"an error at once", 5000, 0, -600},
      {"an error right at the end", 5000, 5000, -600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream keeps a pointer to this object, so it must stay alive until the file is closed
    // below.
    Source source{document.substr(0, c.length), c.fails_at};
    std::FILE* file = fopencookie(&source, "rb", io);
    ASSERT_NE(file, nullptr);
    Owned<IPmcStringBuffer<char>> data(detail::create_string_buffer());
    // The function works on a stream that is already open and leaves it open, so closing it stays
    // with the caller, also after a failure.
    EXPECT_EQ(detail::read_document_file(file, data.get()), c.result);
    std::fclose(file);
    // The content is compared after a success alone; what the buffer holds after -600 is not
    // promised here.
    if (c.result == 0) {
      EXPECT_EQ(std::string(data->c_str(), data->length()), source.text);
    }
  }
}

}  // namespace
