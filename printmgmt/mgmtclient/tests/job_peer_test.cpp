// Jobs, the job log and running job templates against the device simulator
// over HTTP and HTTPS, through the exported functions: jobs listed with the
// asked fields, paused, resumed and cancelled on the device, the paging form
// over a long list, log entries read, and templates run into new jobs.
#include "jobtemplate_peer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fd/testsupport.h>

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::IJobInfo;
using NVxmi::IJobInfoGroup;
using NVxmi::IJobManagement;
using NVxmi::IJobOperation;
using NVxmi::IValue;
using JobList = IPmcPtrList<IJobInfo>;

std::string job_ns() { return device().service_namespace("/2003/12/vxm/management/job"); }

// Numbers start at 1000, so job_id(0) is "job1000" and job_id(6) is "job1006".
std::string job_id(int i) { return "job" + std::to_string(1000 + i); }

// N active jobs job1000.., processing, users u0/u1 in turn, each with the
// device group Paper {Size, Sides}; and one completed job job0999.
void seed_jobs(int n) {
  // The completed job takes index 0 of the device's array, so active job i stands at index i + 1:
  // "Job.jobs.1" is job1000 and "Job.jobs.2" is job1001.
  std::string json = R"({"Job": {"jobs": [{"id": "job0999", "list": "completed", "status": "completed",
      "user": "u0", "name": "old", "complete": "2026-12-01T10:00:00"})";
  for (int i = 0; i < n; ++i) {
    // Names count down while IDs count up, so that sorting by name gives the reverse of the ID
    // order. With n = 7, job1000 is called n7 and job1006 is called n1.
    json += R"(, {"id": ")" + job_id(i) + R"(", "status": "processing", "user": "u)" + std::to_string(i % 2) +
            R"(", "client_id": "c)" + std::to_string(i) + R"(", "name": "n)" + std::to_string(n - i) +
            R"(", "start": "2026-12-17T08:00:00", "device": {"Paper": {"Size": "A4", "Sides": "2"}}})";
  }
  device().seed(json + "]}}");
}

class JobPeer : public DevicePeer {
 protected:
  // A chunk of 0 picks the plain factory; any other value picks the paging one, with the chunk as
  // its window size.
  static Owned<IJobManagement> jobs(const NVxmi::ISoapParameter& p, unsigned long chunk = 0) {
    // Starting at 1, which is not the success value 0, shows whether a factory wrote to the result
    // at all.
    long result = 1;
    Owned<IJobManagement> o(chunk ? NVxmi::NCommon::create_job_management_split(&p, &result, chunk)
                                  : NVxmi::NCommon::create_job_management(&p, &result));
    EXPECT_EQ(result, chunk ? 1 : 0);  // the paging factory writes only failures
    return o;
  }
};

// Checks a whole round: list, pause and cancel, resume, then list again. After the calls the
// device's own state is read too, so a wrong answer and a wrong effect can be told apart.
TEST_F(JobPeer, ListAndOperateOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    // Each pass pauses and cancels jobs, so the second transport needs the device put back to its
    // starting state before it is seeded again.
    device().reset();
    device().add_user(kUser, kPassword);
    seed_jobs(3);
    auto p = parameter(tls);
    auto o = jobs(*p);

    // The jobs of u0 with ID, status and the paper size.
    Owned<IPmcPtrList<IJobInfoGroup>> groups(o->create_job_info_group_list(nullptr));
    // The group and its value are plain pointers because add_tail hands them on: the value belongs
    // to the group, the group to the list, and releasing the list frees the lot. Wrapping them in
    // Owned as well would release them twice.
    IJobInfoGroup* paper = o->create_job_info_group(nullptr);
    paper->set_name("Paper");
    IValue* size = NVxmi::NCommon::create_value(nullptr);
    size->set_name("Size");
    paper->add_tail(size);
    groups->add_tail(paper);
    IFault* fault = nullptr;
    JobList* list = nullptr;
    ASSERT_EQ(o->get_job_list(IJobManagement::kActive, "u0", nullptr, nullptr, nullptr,
                              IJobManagement::kRespondJobId | IJobManagement::kRespondStatus, groups.get(), &list,
                              &fault, nullptr, nullptr),
              0);
    Owned<JobList> held(list);
    auto got = items(list);
    // Users alternate by index, so u0 has job1000 and job1002. The completed job0999 is also u0's
    // but is not on the active list.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_STREQ(got[1]->get_job_id(), "job1002");
    EXPECT_EQ(got[1]->get_status(nullptr), IJobInfo::kProcessing);
    EXPECT_EQ(got[1]->get_user(), nullptr);  // not asked for
    auto answered = items<IJobInfoGroup>(got[1]);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_STREQ(answered[0]->get_name(), "Paper");
    // The device holds Size and Sides for the group; one value comes back because the request
    // named Size alone.
    ASSERT_EQ(items<IValue>(answered[0]).size(), 1u);
    EXPECT_STREQ(items<IValue>(answered[0])[0]->get_value(), "A4");

    // Pause job1000, cancel job1001, and ask to resume a job that runs.
    Owned<IPmcPtrList<IJobOperation>> ops(o->create_job_operation_list(nullptr));
    auto add = [&](const char* id, long op) {
      IJobOperation* item = o->create_job_operation(nullptr);
      item->set_identifier(id);
      item->set_operation(op);
      ops->add_tail(item);
    };
    add("job1000", IJobOperation::kPause);
    add("job1001", IJobOperation::kCancel);
    add("job1002", IJobOperation::kResume);
    IPmcPtrList<const char>* ids = nullptr;
    IPmcPtrList<IFaultDetail>* details = nullptr;
    // The call answers 0 although one of the three operations is refused. Success means that the
    // device answered; the outcome of each job has to be read from the two lists.
    ASSERT_EQ(o->operate_job(ops.get(), &ids, &fault, &details), 0);
    Owned<IPmcPtrList<const char>> done(ids);
    Owned<IPmcPtrList<IFaultDetail>> refused(details);
    ASSERT_EQ(items(ids).size(), 2u);
    EXPECT_STREQ(items(ids)[1], "job1001");
    ASSERT_EQ(items(details).size(), 1u);
    EXPECT_STREQ(items(details)[0]->get_identifier(), "job1002");
    // The device gives its values as JSON text, so a string comes with its quotes.
    EXPECT_EQ(device().value("Job.jobs.1.status"), "\"paused\"");
    EXPECT_EQ(device().value("Job.jobs.2.list"), "\"completed\"");

    // Resume the paused job; the completed list now holds the cancelled one.
    Owned<IPmcPtrList<IJobOperation>> resume(o->create_job_operation_list(nullptr));
    IJobOperation* item = o->create_job_operation(nullptr);
    item->set_identifier("job1000");
    item->set_operation(IJobOperation::kResume);
    resume->add_tail(item);
    // The ID pointer can be overwritten because the earlier list is already held by its own owner.
    // Null for the fault details is accepted when the caller does not want them.
    ASSERT_EQ(o->operate_job(resume.get(), &ids, &fault, nullptr), 0);
    Owned<IPmcPtrList<const char>> resumed(ids);
    EXPECT_EQ(device().value("Job.jobs.1.status"), "\"processing\"");
    ASSERT_EQ(o->get_job_list(IJobManagement::kCompleted, nullptr, nullptr, nullptr, nullptr, 0x7f, nullptr, &list,
                              &fault, nullptr, nullptr),
              0);
    Owned<JobList> completed(list);
    got = items(list);
    // The two are job0999 from the seed and job1001, cancelled above. job1001 has the odd index 1,
    // so its user is u1.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]->get_status(nullptr), IJobInfo::kCanceledByUser);
    EXPECT_STREQ(got[1]->get_user(), "u1");
    EXPECT_STREQ(got[0]->get_complete_time(), "2026-12-01T10:00:00");

    auto requests = served();
    // Four calls made four requests, in call order: list, operate, operate, list. The indexes
    // below rely on this.
    ASSERT_EQ(requests.size(), 4u);
    // The path depends on the transport: requests over plain HTTP go to the Anonymous branch of
    // the service.
    EXPECT_EQ(requests[0].path, tls ? "/vxm/Management/Job" : "/vxm/Management/Anonymous/Job");
    EXPECT_EQ(requests[1].header("SOAPAction"), "\"" + job_ns() + "#OperateJob\"");
  }
}

TEST_F(JobPeer, PagingWalksTheListWithoutSortKeys) {
  seed_jobs(7);
  auto p = parameter();
  auto o = jobs(*p, 3);
  Owned<IPmcPtrList<NVxmi::ISortKey>> keys(NVxmi::NCommon::create_sortkeys(nullptr));
  NVxmi::ISortKey* key = NVxmi::NCommon::create_sortkey(nullptr);
  key->set_key("Name");
  keys->add_tail(key);
  Owned<NVxmi::IScope> after(NVxmi::NCommon::create_scope(nullptr));
  // If this count reached the device together with the sort key, two jobs would come back instead
  // of seven.
  after->set_count(2);
  IFault* fault = nullptr;
  JobList* list = nullptr;
  ASSERT_EQ(o->get_job_list(IJobManagement::kActive, nullptr, nullptr, nullptr, nullptr, IJobManagement::kRespondJobId,
                            nullptr, &list, &fault, keys.get(), after.get()),
            0);
  Owned<JobList> all(list);
  auto got = items(list);
  ASSERT_EQ(got.size(), 7u);
  // The right side is a std::string, so this compares characters and not addresses. The order is
  // that of the IDs; sorted by name it would run backwards.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i]->get_job_id(), job_id(i));
  auto requests = served();
  // Each window begins with the last job of the one before, and the repeated job must appear once
  // in the result. The windows are 1000 to 1002, 1002 to 1004, 1004 to 1006, and then 1006 alone.
  // The third is full, so the client cannot yet know that the list has ended and asks a fourth
  // time.
  ASSERT_EQ(requests.size(), 4u);  // windows of 3 from job1000, job1002, job1004, job1006
  for (const auto& r : requests) {
    Body body(r.body, {{"job", job_ns()}});
    EXPECT_EQ(body.count("//job:SortKeys"), 0);
    EXPECT_EQ(body.count("//job:ScopeAfterSort"), 0);
    // The count on the wire is the chunk given to the factory, also in the last window, where
    // fewer jobs are left.
    EXPECT_EQ(body.text("//job:Scope/@count"), "3");
  }

  // With a job ID the call goes once to the device, sort keys and all.
  device().clear_requests();
  // The job ID is an empty text here, not null, and that is enough to switch paging off.
  ASSERT_EQ(o->get_job_list(IJobManagement::kActive, nullptr, nullptr, "", nullptr, IJobManagement::kRespondJobId,
                            nullptr, &list, &fault, keys.get(), after.get()),
            0);
  Owned<JobList> sorted(list);
  got = items(list);
  // Now the device applies the scope after sorting and cuts seven jobs down to two.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]->get_job_id(), job_id(6));  // names n1.. ascending: the last job first
  requests = served();
  ASSERT_EQ(requests.size(), 1u);
  Body body(requests[0].body, {{"job", job_ns()}});
  EXPECT_EQ(body.count("//job:SortKeys"), 1);
  EXPECT_EQ(body.text("//job:ScopeAfterSort/@count"), "2");
}

TEST_F(JobPeer, JobLogOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    device().reset();
    device().add_user(kUser, kPassword);
    // The entry numbers leave a gap at 8, which is used below to ask for an entry that does not
    // exist.
    device().seed(R"({"JobLog": {"entries": [
        {"number": 7, "jobs": [{"id": "a1", "status": "completedWithError", "user": "u0",
                                "fault_reason": "jam", "device": {"Counter": {"Pages": "12"}}},
                               {"id": "a2", "status": "completed"}]},
        {"number": 9, "jobs": []}]}})");
    auto p = parameter(tls);
    long result = 1;
    Owned<NVxmi::IJobLogManagement> log(NVxmi::NCommon::create_joblog_management(p.get(), &result));
    ASSERT_EQ(result, 0);
    IFault* fault = nullptr;
    NVxmi::IJobLogInfo* info = nullptr;
    ASSERT_EQ(log->get_joblog_info(&info, &fault), 0);
    Owned<NVxmi::IJobLogInfo> held(info);
    bool present = false;
    EXPECT_EQ(info->get_number_of_logs(&present), 2);
    EXPECT_TRUE(present);
    // Newest and oldest are entry numbers, not positions: two entries, but the numbers 9 and 7.
    EXPECT_EQ(info->get_newest_log_number(nullptr), 9);
    EXPECT_EQ(info->get_oldest_log_number(nullptr), 7);

    JobList* list = nullptr;
    ASSERT_EQ(log->get_joblog_with_external_accounting(7, &list, &fault), 0);
    Owned<JobList> entry(list);
    auto got = items(list);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->get_status(nullptr), IJobInfo::kCompletedWithError);
    EXPECT_STREQ(got[0]->get_fault_reason(), "jam");
    // A job record is itself a list of its device groups, so the count is the number of groups,
    // here the Counter group alone.
    ASSERT_EQ(got[0]->get_count(), 1u);
    EXPECT_STREQ(items<IValue>(items<IJobInfoGroup>(got[0])[0])[0]->get_value(), "12");

    // A fault from the device gives -601 and fills in the fault object, which then belongs to the
    // caller and has to be released.
    ASSERT_EQ(log->get_joblog(8, &list, &fault), -601);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(fault->get_subcode(), IFault::kNotFound);
    fault->release();

    auto requests = served();
    // The failed read counts as well, since it was the device that refused it. Request 0 is the
    // log info, 1 the read with accounting and 2 the read of entry 8 without it.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].path, tls ? "/vxm/Management/JobLog" : "/vxm/Management/Anonymous/JobLog");
    const std::string accounting = device().service_namespace("/2006/05/vxm/management/jobLog");
    EXPECT_EQ(Body(requests[1].body, {{"a", accounting}}).count("//a:ExternalAccounting"), 1);
    EXPECT_EQ(Body(requests[2].body, {{"a", accounting}}).count("//a:ExternalAccounting"), 0);
  }
}

// A job-template document whose header holds a destination password.
const char kSecret[] = "Top-Secret-42";
// The secret sits in the SOAP header, so it can travel in two ways: as plain header XML and inside
// the encoded document.
const std::string kDocument =
    "<?xml version=\"1.0\"?><soapENV:Envelope xmlns:soapENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soapENV:Header><d:Destination xmlns:d=\"urn:dest\"><d:Host>files</d:Host><d:SmbPassword>" +
    std::string(kSecret) + "</d:SmbPassword></d:Destination></soapENV:Header><soapENV:Body/></soapENV:Envelope>";

// Passing null leaves the template without an identifier, as needed for one that is still to be
// stored. The management object is released on return while the template lives on, so the template
// must not depend on it.
Owned<NVxmi::IJobTemplate> document_template(const NVxmi::ISoapParameter& p, const char* identifier) {
  Owned<NVxmi::IJobTemplateManagement> m(NVxmi::NCommon::create_jobtemplate_management(&p, nullptr));
  Owned<NVxmi::IJobTemplate> t(m->create_jobtemplate(nullptr));
  if (identifier) t->set_identifier(identifier);
  EXPECT_EQ(t->set_document(kDocument.data(), static_cast<unsigned long>(kDocument.size())), 0);
  return t;
}

TEST_F(JobPeer, RunningATemplateStartsJobsOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    device().reset();
    device().add_user(kUser, kPassword);
    // With copies set to 2, one run starts two jobs. The execution result exposes the first,
    // job0001; the second is found through the job list.
    device().seed(R"({"JobTemplate": {"templates": [{"id": "jt0001"}]}, "JobTemplate/Execution": {"copies": 2}})");
    auto p = parameter(tls);
    long result = 1;
    Owned<NVxmi::IJobTemplateManagementEx> ex(NVxmi::NCommon::create_jobtemplate_management_ex(p.get(), &result));
    ASSERT_EQ(result, 0);
    auto t = document_template(*p, "jt0001");
    NVxmi::IJobTemplateExecutionResult* run = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(ex->execute_jobtemplate(t.get(), &run, &fault), 0);
    Owned<NVxmi::IJobTemplateExecutionResult> held(run);
    // The job record belongs to the execution result, so it is not released here and must not be
    // used after the result is gone.
    ASSERT_NE(run->get_job_info(), nullptr);
    EXPECT_STREQ(run->get_job_info()->get_job_id(), "job0001");
    // The device sees the user's name over HTTPS alone; a run over plain HTTP is booked on
    // "anonymous".
    EXPECT_STREQ(run->get_job_info()->get_user(), tls ? kUser : "anonymous");
    EXPECT_EQ(device().value("JobTemplate/Execution.executed.0.id"), "\"jt0001\"");

    // Both started jobs are on the device's list.
    auto o = jobs(*p);
    JobList* list = nullptr;
    ASSERT_EQ(o->get_job_list(IJobManagement::kActive, nullptr, nullptr, nullptr, nullptr, 0x23, nullptr, &list,
                              &fault, nullptr, nullptr),
              0);
    Owned<JobList> started(list);
    ASSERT_EQ(items(list).size(), 2u);
    EXPECT_STREQ(items(list)[1]->get_job_id(), "job0002");
    // The device names a started job after the identifier of its template.
    EXPECT_STREQ(items(list)[1]->get_name(), "jt0001");

    // A template the device does not know, sent without a document: refused
    // before sending; with a document: the device's fault.
    EXPECT_EQ(served().size(), 2u);
    Owned<NVxmi::IJobTemplateManagement> m(NVxmi::NCommon::create_jobtemplate_management(p.get(), nullptr));
    Owned<NVxmi::IJobTemplate> bare(m->create_jobtemplate(nullptr));
    bare->set_identifier("jt0009");
    EXPECT_EQ(ex->execute_jobtemplate(bare.get(), &run, &fault), -2);
    // The count is still the 2 of the run and the listing, which shows that the -2 came from the
    // client itself.
    EXPECT_EQ(served().size(), 2u);
    EXPECT_EQ(served()[0].path,
              tls ? "/vxm/Management/JobTemplate/Execution" : "/vxm/Management/Anonymous/JobTemplate/Execution");
  }
}

// Every file of DIR, concatenated.
std::string folder_text(const std::string& dir) {
  // The files come in no fixed order, so the result is fit for substring searches but not for
  // comparing positions. Reading the whole folder also covers files that the log may write beside
  // the named one.
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

TEST_F(JobPeer, TheMessageLogHoldsNoSecretOfARun) {
  fd::test::TempDir dir("joblog");
  NVxmi::ILogSetting* log = NVxmi::NCommon::create_log_interface(nullptr);
  ASSERT_NE(log, nullptr);
  // The file name is set before logging is switched on, so that the first message already goes to
  // this folder.
  log->set_file_name(dir.file("soap.xml").c_str());
  log->set_enabled(true);
  auto p = parameter(true);

  // Store the template, read it back with its header and document, and run it.
  Owned<NVxmi::IJobTemplateManagement> m(NVxmi::NCommon::create_jobtemplate_management(p.get(), nullptr));
  Owned<IPmcPtrList<NVxmi::IJobTemplate>> store(m->create_jobtemplate_list(nullptr));
  // release() gives up the test's ownership as the list takes the template over; with get() it
  // would be released twice.
  store->add_tail(document_template(*p, nullptr).release());
  IPmcPtrList<NVxmi::IJobTemplateResult>* stored = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(m->add_jobtemplate(store.get(), &stored, &fault, nullptr), 0);
  Owned<IPmcPtrList<NVxmi::IJobTemplateResult>> stored_held(stored);
  ASSERT_EQ(items(stored).size(), 1u);
  // The device chooses the identifier, so it is read from the answer and used for the two calls
  // that follow.
  const std::string id = items(stored)[0]->get_identifier();
  IPmcPtrList<NVxmi::IJobTemplateInfo>* read = nullptr;
  ASSERT_EQ(m->get_jobtemplate(nullptr, id.c_str(), nullptr, 0, nullptr, 63, &read, &fault, nullptr, nullptr,
                               nullptr),
            0);
  Owned<IPmcPtrList<NVxmi::IJobTemplateInfo>> read_held(read);
  ASSERT_EQ(items(read).size(), 1u);
  // Proves that the secret really came back over the wire. Without this, its absence from the log
  // would show nothing.
  ASSERT_NE(std::string(items(read)[0]->get_header()).find(kSecret), std::string::npos);
  Owned<NVxmi::IJobTemplateManagementEx> ex(NVxmi::NCommon::create_jobtemplate_management_ex(p.get(), nullptr));
  auto t = document_template(*p, id.c_str());
  NVxmi::IJobTemplateExecutionResult* run = nullptr;
  ASSERT_EQ(ex->execute_jobtemplate(t.get(), &run, &fault), 0);
  Owned<NVxmi::IJobTemplateExecutionResult> run_held(run);
  // Logging stops before the folder is read, so the text searched below no longer changes.
  log->set_enabled(false);

  // The Base64 document as the device received and answered it.
  std::string encoded = device().value("JobTemplate.templates.0.document");
  // The length guards the slices below. More than 60 characters leaves at least 59 without the
  // quotes, so 24 characters from the start and 24 from the middle both lie inside the text.
  ASSERT_GT(encoded.size(), 60u);
  encoded = encoded.substr(1, encoded.size() - 2);
  std::string text = folder_text(dir.path());
  // xmllint exits with 0 for well-formed XML, so the masking must not have broken the log's
  // markup.
  EXPECT_EQ(std::system(("xmllint --noout '" + dir.file("soap.xml") + "'").c_str()), 0);
  // These positive checks come first, because an empty log would pass the search for secrets
  // without proving anything.
  EXPECT_NE(text.find("<SoapRequest"), std::string::npos);
  EXPECT_NE(text.find("ExecuteJobTemplateResponse"), std::string::npos);
  EXPECT_NE(text.find("<jtm:JobTemplate>****</jtm:JobTemplate>"), std::string::npos);
  EXPECT_NE(text.find("SmbPassword>****<"), std::string::npos);
  // Two slices of the encoded document are searched, one from the start and one from the middle,
  // so a document that was masked in part would be noticed too.
  for (const std::string& secret : {std::string(kSecret), std::string(kPassword), encoded.substr(0, 24),
                                    encoded.substr(encoded.size() / 2, 24)})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

}  // namespace
