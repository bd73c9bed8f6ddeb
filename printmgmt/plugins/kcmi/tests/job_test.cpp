// KCMI jobs and their manager: the translations of device values, the job
// lists of the simulated device (one walk and one text GET), single jobs
// refreshed alone, found by job client id and cancelled on the scripted
// peer, and the whole printer written out and compared with its file.
#include "CPmdKCMIPrinter.h"
#include "CPmdKCMIPrinterJob.h"
#include "kcmi_jobs.h"
#include "kcmi_support.h"
#include "ietf_dump.h"
#include "limit_agent.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

using namespace kcmitest;
namespace J = NPmdKCMIJob;

class TestPrinter final : public CPmdKCMIPrinter {
 public:
  using CPmdKCMIPrinter::CPmdKCMIPrinter;
};

// Ends a manager through its own destroy() instead of delete, so a Manager can own what
// create_interface or new returns.
struct DestroyManager {
  void operator()(IPmdJobManager* m) const {
    if (m) m->destroy();
  }
};
using Manager = std::unique_ptr<IPmdJobManager, DestroyManager>;
// Lists are given back with release(), unlike jobs and managers, which end with destroy().
struct ReleaseJobList {
  void operator()(IPmdJobList* l) const {
    if (l) l->release();
  }
};
using JobList = std::unique_ptr<IPmdJobList, ReleaseJobList>;
// For jobs the test itself owns: clones, jobs made by a creator or from a trap, and jobs built
// with new. A job found in a list with job_at stays a plain pointer and must not be put in a Job.
struct DestroyJob {
  void operator()(IPmdJob* j) const {
    if (j) j->destroy();
  }
};
using Job = std::unique_ptr<IPmdJob, DestroyJob>;

// Needs a non-null job whose class derives from CPmdPrinterJob, since the result of the cast is
// used at once.
const char* instance_of(IPmdJob* job) { return dynamic_cast<CPmdPrinterJob*>(job)->get_instanceId(); }

// Keeps the order of the list, so comparing with a literal vector checks the order as well as the
// members. A null list gives an empty vector, the same as a list without jobs.
std::vector<std::string> instances(IPmdJobList* list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (IPmdJob* j : pointers<IPmdJob>(list)) out.push_back(instance_of(j));
  return out;
}

// Linear search by instance such as "1.2". The list keeps the job, so the pointer is not to be
// destroyed; a job that is not listed gives null.
IPmdJob* job_at(IPmdJobList* list, const std::string& instance) {
  for (IPmdJob* j : pointers<IPmdJob>(list))
    if (instance == instance_of(j)) return j;
  return nullptr;
}


// The properties of every job, as the dump writes them.
const std::initializer_list<unsigned long> kAllJobIds = {
    NPmdJob::JOB_NAME,     NPmdJob::OWNER_NAME,    NPmdJob::JOB_CLIENT_ID, NPmdJob::SUBMIT_TIME,
    NPmdJob::COMPLETE_TIME, NPmdJob::HOST_INTERFACE, NPmdJob::PRINT_MODE,   NPmdJob::MEDIA_SHEETS,
    NPmdJob::IMPRESSIONS,  NPmdJob::STATUS,        NPmdJob::STATE_REASON,  NPmdJob::ORIGINATOR,
    NPmdJob::ACCOUNTING_USER_NAME, NPmdJob::OUTPUT_TRAY, NPmdJob::INPUT_TRAY, NPmdJob::NUP,
    NPmdJob::FAX_DOCUMENT_NUMBER};

// ------------------------------------------------------------ translations

TEST(KCMIJobValues, StateReasonsStatusHostInterfaceAndTimes) {
  struct Reason { unsigned long w1, w2, w3; long out; };
  // Each row has three device words and the mask expected from them. Reasons from several words
  // are joined: 0x8, 0x4 and 0x20000000 give 0x46, which is 0x40, 0x4 and 0x2. The same reason may
  // also come from different words, as 0x1 in the first and 0x1 in the third both give 0x1.
  for (const Reason& c : {Reason{0x10, 0, 0, 0x800}, Reason{0x1, 0, 0, 0x1}, Reason{0x8, 0x4, 0x20000000, 0x46},
                          Reason{0x200, 0x2000800, 0x8000000, 0x4000 | 0x80 | 0x8 | 0x2}, Reason{0, 0, 0x1, 0x1},
                          Reason{0, 0, 0, 0}})
    EXPECT_EQ(J::translate_state_reason_int_to_enum(c.w1, c.w2, c.w3), c.out) << c.w1 << " " << c.w2 << " " << c.w3;
  // 99 and 20 have no translation of their own and fall back to 2, while 1, 2 and 17 pass through
  // unchanged.
  for (auto [in, out] : {std::pair{13L, 12L}, {18L, 7L}, {2L, 2L}, {99L, 2L}, {17L, 17L}, {1L, 1L}, {20L, 2L}})
    EXPECT_EQ(J::translate_status_int_to_enum(in), out) << in;
  // Here a value without a translation gives 0, as 2 and 44 do, and not the 2 that the status
  // translation falls back to.
  for (auto [in, out] : {std::pair{4L, 2L}, {27L, 12L}, {43L, 41L}, {2L, 0L}, {44L, 0L}})
    EXPECT_EQ(J::translate_hostinterface_int_to_enum(in), out) << in;
  // The year is in the first two bytes, high byte first: 0x07 * 256 + 0xea = 1792 + 234 = 2026.
  // The last byte, 9, goes into none of the six fields compared.
  const unsigned char full[] = {0x07, 0xea, 12, 17, 8, 30, 5, 9};
  NPmdTypes::CTime t = J::translate_octet_to_CTime(full, 8);
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
            std::vector<int>({2026, 12, 17, 8, 30, 5}));
  // The same bytes with a length of 7 are one short, and the date must come out as zeros, not as a
  // partly filled time.
  t = J::translate_octet_to_CTime(full, 7);
  EXPECT_EQ(t.year + t.month + t.day + t.hour + t.minute + t.second, 0);
}

// ------------------------------------------------------------ simulated device

class KCMIJobs : public ::testing::Test {
 protected:
  // One simulator serves all tests of the suite. Without snmpsimd sim_ stays null, which SetUp
  // takes as the sign to skip.
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    sim_ = new SimDevice("127.0.0.205", "kcmi_mfp", {"kcmi_jobs"});
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  // A skip or a failed ASSERT here keeps the test body from running, so the bodies use device_,
  // printer_ and manager_ without checking them. These three are new for each test while the
  // simulator is shared.
  void SetUp() override {
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(sim_->up());
    device_ = make_device("127.0.0.205", sim_->port());
    ASSERT_TRUE(device_);
    printer_.reset(new TestPrinter(as_device(device_.get()), "1", "10"));
    manager_ = manager(printer_.get());
    ASSERT_TRUE(manager_);
  }
  // A refused interface gives an empty Manager, which SetUp turns into a failure. The void pointer
  // is cast to the type that JOB_MANAGER stands for, and the caller owns the object.
  static Manager manager(IPmdObject* printer) {
    void* made = nullptr;
    if (printer->create_interface(NPmdInterfaceId::JOB_MANAGER, &made) != 0) return nullptr;
    return Manager(static_cast<IPmdJobManager*>(made));
  }
  // Both lists with IDS.
  long lists(std::initializer_list<unsigned long> list, JobList* current, JobList* completed, IPmdJob* job = nullptr,
             IPmdJobManager* m = nullptr) {
    // A null current or completed is passed on as null, meaning that this list is not wanted. The
    // job is an optional template, and m replaces the fixture's manager when given.
    auto l = ids(list);
    IPmdJobList* now = nullptr;
    IPmdJobList* done = nullptr;
    long rc = (m ? m : manager_.get())->create_job_list(job, l.get(), current ? &now : nullptr,
                                                       completed ? &done : nullptr);
    // Done whatever rc is: now and done start as null, so after a failed call the caller does not
    // go on holding an older list.
    if (current) current->reset(now);
    if (completed) completed->reset(done);
    return rc;
  }
  static SimDevice* sim_;
  // Members are destroyed in reverse order, so the manager and the printer, both built upon the
  // device, go before it. Keep device_ first.
  Device device_;
  Object printer_;
  Manager manager_;
};
SimDevice* KCMIJobs::sim_ = nullptr;

TEST_F(KCMIJobs, ListsSplitByStateWithPrintJobsOnlyPairedByInstance) {
  JobList current, completed;
  // The agent counts over the whole suite, so the test compares a difference and not the total.
  const int gets = sim_->agent().gets();
  ASSERT_EQ(lists({NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::STATUS}, &current, &completed), 0);
  // 1.3 is a scan job, 1.4 a fax job; 1.7 has no type row and is passed over,
  // neither taking 1.8's type nor giving 1.8 the scan type of 1.9.
  EXPECT_EQ(instances(current.get()), (std::vector<std::string>{"1.1", "1.5", "1.6", "1.8"}));
  EXPECT_EQ(instances(completed.get()), (std::vector<std::string>{"1.2"}));
  // All texts of all jobs in one GET.
  EXPECT_EQ(sim_->agent().gets() - gets, 1);

  // The STATUS property is the translated number from the device. It is separate from
  // get_status(), which tells the state of the job object itself, such as STATUS_UNKNOWN for 1.5
  // below.
  auto first = read(job_at(current.get(), "1.1"), {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::STATUS});
  EXPECT_EQ(first[NPmdJob::JOB_NAME].text, "\xe8\xab\x8b\xe6\xb1\x82\xe6\x9b\xb8");  // Shift_JIS on the device
  EXPECT_EQ(first[NPmdJob::OWNER_NAME].text, "\xe5\xb1\xb1\xe7\x94\xb0");
  EXPECT_EQ(first[NPmdJob::STATUS].number, 3);
  // State 25 is a job of unknown status; 13 reads as 12.
  auto* unknown = dynamic_cast<CPmdKCMIPrinterJob*>(job_at(current.get(), "1.5"));
  // Stops before the pointer is used: it is null if the job is not listed as well as if it has
  // another class. A job of unknown state is thus expected among the current ones.
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->get_status(), NPmdJob::STATUS_UNKNOWN);
  EXPECT_EQ(read(job_at(current.get(), "1.6"), {NPmdJob::STATUS})[NPmdJob::STATUS].number, 12);
  // A name code of 0 is an empty name.
  auto sixth = read(job_at(current.get(), "1.6"), {NPmdJob::JOB_NAME});
  EXPECT_EQ(sixth[NPmdJob::JOB_NAME].result, 0);
  EXPECT_EQ(sixth[NPmdJob::JOB_NAME].text, "");
}

TEST_F(KCMIJobs, MasksAndRepeatedIds) {
  JobList completed;
  // STATUS is asked for twice. That must neither fail nor store the value twice.
  ASSERT_EQ(lists({NPmdJob::STATUS, NPmdJob::STATUS}, nullptr, &completed), 0);
  EXPECT_EQ(instances(completed.get()), (std::vector<std::string>{"1.2"}));
  // The raw property list is read here because read() gives its results by id, where a second
  // entry for STATUS would not show.
  IPmcPtrList<IPmdObject::CGetPropertyResult>* out = nullptr;
  auto l = ids({NPmdJob::STATUS});
  ASSERT_EQ(job_at(completed.get(), "1.2")->get_property_list(l.get(), &out), 0);
  EXPECT_EQ(out->get_count(), 1u);
  out->release();
  JobList current;
  ASSERT_EQ(lists({NPmdJob::STATUS}, &current, nullptr), 0);
  EXPECT_EQ(instances(current.get()).size(), 4u);
  // At least one list must be wanted, and the list of ids is required too; the second call must
  // also leave its output null.
  EXPECT_EQ(lists({NPmdJob::STATUS}, nullptr, nullptr), NPmdResult::BAD_ARGUMENT);
  IPmdJobList* none = nullptr;
  EXPECT_EQ(manager_->create_job_list(nullptr, nullptr, &none, nullptr), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(none, nullptr);
}

TEST_F(KCMIJobs, PropertiesOfAListedJob) {
  JobList current, completed;
  ASSERT_EQ(lists(kAllJobIds, &current, &completed), 0);
  auto p = read(job_at(current.get(), "1.1"), kAllJobIds);
  EXPECT_EQ(p[NPmdJob::JOB_CLIENT_ID].text, "jcid-A");
  EXPECT_EQ(p[NPmdJob::ACCOUNTING_USER_NAME].text, "acct-7");
  EXPECT_EQ(p[NPmdJob::ORIGINATOR].text, "");
  EXPECT_EQ(p[NPmdJob::HOST_INTERFACE].number, 2);
  // Several reasons in one number, 0x40, 0x4 and 0x2, the same mask as in the translation test.
  EXPECT_EQ(p[NPmdJob::STATE_REASON].number, 0x46);
  EXPECT_EQ(p[NPmdJob::IMPRESSIONS].number, 12);
  EXPECT_EQ(p[NPmdJob::MEDIA_SHEETS].number, 6);
  EXPECT_EQ(p[NPmdJob::OUTPUT_TRAY].text, "Face-down tray");
  EXPECT_EQ(p[NPmdJob::SUBMIT_TIME].result, 0);
  // These four were among the ids the lists were made with. An unsupported property is reported in
  // its own entry and does not make create_job_list fail.
  for (unsigned long id : {NPmdJob::PRINT_MODE, NPmdJob::INPUT_TRAY, NPmdJob::NUP, NPmdJob::FAX_DOCUMENT_NUMBER})
    EXPECT_EQ(p[id].result, NPmdResult::PROPERTY_NOT_SUPPORTED) << std::hex << id;
  // A job without output tray; a finished job's submit time comes from its
  // finish-time column and makes it completed.
  auto done = read(job_at(completed.get(), "1.2"), {NPmdJob::OUTPUT_TRAY, NPmdJob::SUBMIT_TIME});
  EXPECT_EQ(done[NPmdJob::OUTPUT_TRAY].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(dynamic_cast<CPmdKCMIPrinterJob*>(job_at(completed.get(), "1.2"))->get_status(),
            NPmdJob::STATUS_COMPLETED);
}

TEST_F(KCMIJobs, TextsInTheManagersCharacterSet) {
  // Built directly to choose the character set, 106 here where the other managers and jobs built
  // in these tests get 17. The expected bytes are those of the list test, so a caller gets the
  // same text whichever set is read from the device.
  Manager utf8(new CPmdKCMIPrinterJobManager(as_device(device_.get()), "1", 106));
  JobList current;
  ASSERT_EQ(lists({NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME}, &current, nullptr, nullptr, utf8.get()), 0);
  auto p = read(job_at(current.get(), "1.1"), {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME});
  EXPECT_EQ(p[NPmdJob::JOB_NAME].text, "\xe8\xab\x8b\xe6\xb1\x82\xe6\x9b\xb8");
  EXPECT_EQ(p[NPmdJob::OWNER_NAME].text, "\xe5\xb1\xb1\xe7\x94\xb0");
  // Code 5 of 1.8 has no UTF-8 text: the entry carries the device's answer.
  EXPECT_NE(read(job_at(current.get(), "1.8"), {NPmdJob::JOB_NAME})[NPmdJob::JOB_NAME].result, 0);
}

TEST_F(KCMIJobs, OneJobRefreshedAloneAndAsListTemplate) {
  JobList completed;
  ASSERT_EQ(lists({NPmdJob::STATUS}, nullptr, &completed), 0);
  IPmdJob* listed = job_at(completed.get(), "1.2");
  IPmdJob* raw = nullptr;
  // The clone takes over which job it is, but neither values nor status. It starts as STATUS_OTHER
  // and has to be refreshed before it can be read.
  ASSERT_EQ(listed->clone(&raw), 0);
  Job copy(raw);
  auto* job = dynamic_cast<CPmdKCMIPrinterJob*>(copy.get());
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->get_status(), NPmdJob::STATUS_OTHER);
  EXPECT_EQ(job->get_class_id(), IPmd::CLASS_PRINT_JOB);
  long rc = 0;
  read(job, {NPmdJob::JOB_NAME}, &rc);
  EXPECT_EQ(rc, NPmdResult::NOT_REFRESHED);  // a clone has no values yet

  auto l = ids({NPmdJob::SUBMIT_TIME, NPmdJob::JOB_NAME, NPmdJob::COMPLETE_TIME});
  // The refresh brings the times as well as the name, and finding the job finished moves its
  // status from STATUS_OTHER to STATUS_COMPLETED. The request checked next depends on that status.
  ASSERT_EQ(job->refresh(l.get()), 0);
  auto p = read(job, {NPmdJob::SUBMIT_TIME, NPmdJob::JOB_NAME, NPmdJob::COMPLETE_TIME});
  EXPECT_EQ(p[NPmdJob::JOB_NAME].text, "\xe8\xa6\x8b\xe7\xa9\x8d\xe6\x9b\xb8");
  EXPECT_EQ(job->get_status(), NPmdJob::STATUS_COMPLETED);
  // A finished job read alone no longer asks for the running job's time.
  Own<IPmaDataAccess> access(pma_create_data_access(nullptr));
  auto submit = ids({NPmdJob::SUBMIT_TIME});
  ASSERT_EQ(job->convert_property_to_mib_for_get(submit.get(), access.get(), nullptr), 0);
  EXPECT_EQ(access->get_count(), 1);

  // The job as template of a list reads its row only.
  JobList current, done;
  // With a template both lists are still made, but just the row of 1.2 can appear. It is finished,
  // so the current list stays empty.
  ASSERT_EQ(lists({NPmdJob::JOB_NAME}, &current, &done, job), 0);
  EXPECT_EQ(instances(current.get()), std::vector<std::string>{});
  EXPECT_EQ(instances(done.get()), std::vector<std::string>{"1.2"});
}

// A refresh may make a job completed while other threads read its status
// and values (run under the thread sanitizer by make check-tsan).
TEST_F(KCMIJobs, StatusReadWhileARefreshChangesIt) {
  // Built by hand as STATUS_OTHER although 1.2 is finished on the device, so the first refresh has
  // a status to change while the main thread reads.
  Job job(new CPmdKCMIPrinterJob(as_device(device_.get()), "1.2", "1", "2", 17, IPmd::CLASS_PRINT_JOB,
                                 NPmdJob::STATUS_OTHER));
  auto* kcmi = dynamic_cast<CPmdKCMIPrinterJob*>(job.get());
  std::atomic<bool> done{false};
  std::thread refresher([&] {
    auto l = ids({NPmdJob::SUBMIT_TIME});
    // EXPECT and not ASSERT: a fatal failure would return from the lambda before done is set, and
    // the loop of the main thread would never end.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(job->refresh(l.get()), 0);
    done = true;
  });
  std::set<int> seen;
  while (!done) {
    seen.insert(kcmi->get_status());
    // The result is ignored, since a read that comes before the first refresh has no values to
    // return. What counts is that it runs alongside the refresh.
    read(job.get(), {NPmdJob::SUBMIT_TIME});
  }
  refresher.join();
  EXPECT_EQ(kcmi->get_status(), NPmdJob::STATUS_COMPLETED);
  // Which states were seen depends on timing, and there may be none if the thread ends first. The
  // check is just that no third value ever shows up.
  for (int status : seen) EXPECT_TRUE(status == NPmdJob::STATUS_OTHER || status == NPmdJob::STATUS_COMPLETED);
}

TEST_F(KCMIJobs, JobIdentityAndInterfaces) {
  // The three jobs differ in one part at a time. 1.7 and 2.7 share the job number 7 and count as
  // the same job, while 1.7 and 1.8 share the first part and do not. The number decides, not the
  // whole instance.
  Job a(new CPmdKCMIPrinterJob(as_device(device_.get()), "1.7", "1", "7", 17, IPmd::CLASS_PRINT_JOB,
                               NPmdJob::STATUS_OTHER));
  Job b(new CPmdKCMIPrinterJob(as_device(device_.get()), "2.7", "2", "7", 17, IPmd::CLASS_PRINT_JOB,
                               NPmdJob::STATUS_OTHER));
  Job c(new CPmdKCMIPrinterJob(as_device(device_.get()), "1.8", "1", "8", 17, IPmd::CLASS_PRINT_JOB,
                               NPmdJob::STATUS_OTHER));
  NPmdJob::EIsSame same{};
  ASSERT_EQ(a->is_same_job(b.get(), &same), 0);
  EXPECT_EQ(same, NPmdJob::SAME_JOB);
  ASSERT_EQ(a->is_same_job(c.get(), &same), 0);
  EXPECT_EQ(same, NPmdJob::OTHER_JOB);
  EXPECT_EQ(a->is_same_job(nullptr, &same), NPmdResult::BAD_ARGUMENT);
  void* index = nullptr;
  ASSERT_EQ(a->query_interface(J::IID_MIB_INDEX, &index), 0);
  EXPECT_STREQ(static_cast<IPmdKCMIMIBIndex*>(index)->get_instance_id(), "1.7");

  IPmcPtrList<IPmd::CSupportedProperty>* supported = nullptr;
  ASSERT_EQ(a->create_supported_property_list(&supported), 0);
  std::vector<unsigned long> listed;
  for (const auto& e : items(supported)) listed.push_back(e.id);
  supported->release();
  // The order is compared too: 0x304 comes last, after 0x30C.
  EXPECT_EQ(listed, (std::vector<unsigned long>{0x300, 0x301, 0x302, 0x303, 0x305, 0x307, 0x308, 0x309, 0x30A,
                                                0x30B, 0x30C, 0x304}));

  // The manager's views; both manager identifiers give a new object.
  struct Case { const char* iid; long rc; };
  for (const Case& k : {Case{NPmdInterfaceId::ROOT, 0}, Case{NPmdInterfaceId::JOB_MANAGER, 0},
                        Case{NPmdInterfaceId::JOB_CREATOR_WITH_JCID, 0}, Case{NPmdInterfaceId::JOB_CLIENT_ID_INFORMATION, 0},
                        Case{NPmdInterfaceId::JOB, NPmdResult::UNKNOWN_INTERFACE}}) {
    void* view = nullptr;
    EXPECT_EQ(manager_->query_interface(k.iid, &view), k.rc) << k.iid;
    // A view must be set exactly when the call succeeds, so an unknown identifier leaves the
    // pointer null.
    EXPECT_EQ(view != nullptr, k.rc == 0) << k.iid;
  }
  Manager second = manager(printer_.get());
  EXPECT_NE(second.get(), manager_.get());
  void* internal = nullptr;
  ASSERT_EQ(printer_->create_interface(NPmdInterfaceId::JOB_MANAGER_INTERNAL, &internal), 0);
  // The void pointer has to be cast to the interface that was asked for. The conversion to
  // IPmdJobManager, which Manager holds, then follows from the class hierarchy and may adjust the
  // address.
  Manager third(static_cast<IPmdJobManagerInternal*>(internal));
  EXPECT_EQ(third->get_supported_job_operations(), 1u);
}

TEST_F(KCMIJobs, JobOfAClientIdAndOfATrap) {
  void* view = nullptr;
  ASSERT_EQ(manager_->query_interface(NPmdInterfaceId::JOB_CREATOR_WITH_JCID, &view), 0);
  // A view of manager_, not an object of its own, so it is not destroyed here.
  auto* creator = static_cast<IPmdJobCreatorWithJCID*>(view);
  IPmdJob* raw = nullptr;
  ASSERT_EQ(creator->create_job("jcid-B", &raw), 0);
  Job found(raw);
  EXPECT_STREQ(instance_of(found.get()), "1.2");
  auto l = ids({NPmdJob::JOB_CLIENT_ID});
  // The client id is then read back from the device, which shows that the job found by it really
  // points to the row carrying it.
  ASSERT_EQ(found->refresh(l.get()), 0);
  EXPECT_EQ(read(found.get(), {NPmdJob::JOB_CLIENT_ID})[NPmdJob::JOB_CLIENT_ID].text, "jcid-B");
  // The next row belongs to another client id, or there is none.
  for (const char* unknown : {"jcid-0", "zzzz"}) {
    // raw still holds the job that found owns. Clearing it makes the null check below speak for
    // this call alone.
    raw = nullptr;
    EXPECT_EQ(creator->create_job(unknown, &raw), NPmcAsnDatum::ERR_NO_INDEX_PREFIX) << unknown;
    EXPECT_EQ(raw, nullptr);
  }

  // A trap naming a print job, a fax job, no job.
  auto* internal = static_cast<IPmdJobManagerInternal*>(manager_.get());
  struct Case { const char* text; long rc; };
  for (const Case& c : {Case{"1.1", 0}, Case{"1.4", NPmdResult::NOT_SUPPORTED}, Case{"", NPmdResult::REFUSED}}) {
    Own<IPmaDataAccess> trap(pma_create_data_access(nullptr));
    // Builds a trap by hand with the job instance as its one variable. The empty text has length 0
    // and stands for a trap that names no job.
    trap->add_write(J::TRAP_JOB_INSTANCE, "0", NPmcAsnDatum::ASNTYPE_OCTET_STRING, c.text, std::strlen(c.text));
    // Starts at 1, which no case expects, so a call that leaves rc unset is noticed.
    long rc = 1;
    Job job(internal->create_job_object_internal(trap.get(), &rc));
    EXPECT_EQ(rc, c.rc) << c.text;
    EXPECT_EQ(job != nullptr, c.rc == 0) << c.text;
  }
  long rc = 0;
  EXPECT_EQ(internal->create_job_object_internal(nullptr, &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::BAD_ARGUMENT);
}

// ------------------------------------------------------------ many jobs

TEST(KCMIJobTable, TwoHundredJobs) {
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsimd not installed";
  SimDevice sim("127.0.0.207", "kcmi_mfp", {}, job_rows(200));
  ASSERT_TRUE(sim.up());
  Device device = make_device("127.0.0.207", sim.port());
  ASSERT_TRUE(device);
  Manager manager(new CPmdKCMIPrinterJobManager(as_device(device.get()), "1", 17));
  auto l = ids({NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::STATUS, NPmdJob::SUBMIT_TIME});
  IPmdJobList* now = nullptr;
  IPmdJobList* done = nullptr;
  const int gets = sim.agent().gets();
  ASSERT_EQ(manager->create_job_list(nullptr, l.get(), &now, &done), 0);
  JobList current(now), completed(done);
  // Still one GET with 200 jobs: the number of requests must not grow with the number of jobs.
  EXPECT_EQ(sim.agent().gets() - gets, 1);
  std::size_t print = 0, finished = 0;
  for (int i = 1; i <= 200; ++i) {
    const GeneratedJob g = generated_job(i);
    // Other kinds of job must not be listed. They are left out of the count here, and the totals
    // after the loop would show it if one had slipped in.
    if (!is_print(g)) continue;
    ++print;
    const std::string at = "1." + std::to_string(g.number);
    // State 17 is the finished one. A job in the wrong list is not found and fails the next check.
    IPmdJob* job = job_at(g.state == 17 ? completed.get() : current.get(), at);
    ASSERT_NE(job, nullptr) << at;
    if (g.state == 17) ++finished;
    auto p = read(job, {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::STATUS});
    EXPECT_EQ(p[NPmdJob::JOB_NAME].text, name_text(g.name_code)) << at;
    EXPECT_EQ(p[NPmdJob::OWNER_NAME].text, owner_text(g.owner_code)) << at;
    EXPECT_EQ(p[NPmdJob::STATUS].number, J::translate_status_int_to_enum(g.state)) << at;
  }
  // The loop proves that each expected job is there; these totals prove that there is nothing else
  // and no job twice.
  EXPECT_EQ(current->get_count() + completed->get_count(), print);
  EXPECT_EQ(completed->get_count(), finished);
}

// 200 jobs naming 200 different texts (name, owner and originator each)
// from a device that answers "tooBig" to a GET of more than 20 variables:
// the texts are read in parts, and every job has all three.
TEST(KCMIJobTable, TwoHundredTextsFromADeviceWithASmallBuffer) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;  // python3 converts the data file
  constexpr int kJobs = 200;
  constexpr std::size_t kLimit = 20;
  fd::test::TempDir dir("fdkcmismall");
  fd::test::write_text(dir.file("jobs.data"), distinct_text_job_rows(kJobs));
  fd::test::snmprec_from_data(dir.file("jobs.data"), dir.file("jobs.snmprec"));
  fd::test::LimitAgent agent("127.0.0.232", dir.file("jobs.snmprec"), kSimCommunity, kLimit);
  Device device = make_device("127.0.0.232", agent.port());
  ASSERT_TRUE(device);
  Manager manager(new CPmdKCMIPrinterJobManager(as_device(device.get()), "1", 17));
  auto l = ids({NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::ORIGINATOR, NPmdJob::STATUS});
  IPmdJobList* now = nullptr;
  IPmdJobList* done = nullptr;
  ASSERT_EQ(manager->create_job_list(nullptr, l.get(), &now, &done), 0);
  JobList current(now), completed(done);
  // All generated rows are print jobs here, so both lists together must hold all 200.
  EXPECT_EQ(current->get_count() + completed->get_count(), static_cast<unsigned long>(kJobs));
  for (int i = 1; i <= kJobs; ++i) {
    // Job numbers run from 1001 to 1200, and the even ones are finished.
    const std::string at = "1." + std::to_string(1000 + i);
    IPmdJob* job = job_at(i % 2 == 0 ? completed.get() : current.get(), at);
    ASSERT_NE(job, nullptr) << at;
    auto p = read(job, {NPmdJob::JOB_NAME, NPmdJob::OWNER_NAME, NPmdJob::ORIGINATOR});
    // Job i names texts i, i + 1 and i + 2, so job 5 has 5, 6 and 7. Neighbouring jobs share
    // texts, and a text given to the wrong property or job shows up as another number.
    const std::pair<unsigned long, int> texts[] = {
        {NPmdJob::JOB_NAME, i}, {NPmdJob::OWNER_NAME, i + 1}, {NPmdJob::ORIGINATOR, i + 2}};
    for (const auto& [id, which] : texts) {
      EXPECT_EQ(p[id].result, 0) << at << " " << std::hex << id;
      EXPECT_EQ(p[id].text, "text-" + std::to_string(distinct_text_code(kJobs, which))) << at;
    }
  }
  std::size_t too_big = 0, largest = 0;
  for (const auto& r : agent.requests()) {
    // The walk of the job table uses other requests; the limit is judged on GETs alone.
    if (r.pdu != fd::test::LimitAgent::GET) continue;
    if (r.too_big) ++too_big;
    else largest = std::max(largest, r.variables);
  }
  // At least one refusal must have been seen, or the test would pass without the texts ever being
  // split. The GETs that were answered stay within 20 variables.
  EXPECT_GT(too_big, 0u);
  EXPECT_LE(largest, kLimit);
}

// ------------------------------------------------------------ cancel

TEST(KCMIJobCancel, WritesTheCancelOperationWithoutLock) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  fd::test::SnmpAgent agent("127.0.0.208", 1, std::string(KCMI_TEST_DATA) + "/kcmi_jobs_peer.data");
  Device device = make_device("127.0.0.208", agent.port());
  ASSERT_TRUE(device);
  CPmdSNMPSetting& s = as_device(device.get())->get_snmp_setting();
  ASSERT_EQ(s.set_read_community("private"), 0);
  ASSERT_EQ(s.set_write_community("private"), 0);
  // The job is built from its instance without reading a list, as cancelling needs no values from
  // the device.
  Job job(new CPmdKCMIPrinterJob(as_device(device.get()), "1.1", "1", "1", 17, IPmd::CLASS_PRINT_JOB,
                                 NPmdJob::STATUS_OTHER));
  ASSERT_EQ(job->cancel(), 0);
  // One SET, no lock row and no reconfiguration around it.
  EXPECT_EQ(agent.typed_sets(), (std::vector<std::string>{"3206.1.1 integer 1414"}));
}

// ------------------------------------------------------------ whole printer

std::string dump_jobs(const char* name, IPmdJobList* list) {
  std::string out;
  for (IPmdJob* j : pointers<IPmdJob>(list)) {
    out += std::string(name) + " " + instance_of(j) + " class 0x" +
           [&] {
             char hex[16];
             std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(j->get_class_id()));
             return std::string(hex);
           }() +
           "\n";
    // The same id as first and last dumps one property at a time, which keeps the order of
    // kAllJobIds instead of the numeric one.
    for (unsigned long id : kAllJobIds) out += pmdtest::dump_properties(j, id, id);
  }
  return out;
}

std::string dump_printer(IPmdObject* printer, IPmdJobManager* manager) {
  std::string out = "printer\n" + pmdtest::dump_properties(printer, 0x4203, 0x4204);
  const struct {
    const char* name;
    IPmd::EClassId family;
    unsigned long first, last;
  } parts[] = {{"channel", IPmd::CLASS_CHANNEL, 0x900, 0x903},
               {"inputTray", IPmd::CLASS_INPUT_TRAY, 0x400, 0x40A},
               {"interpreter", IPmd::CLASS_INTERPRETER, 0xA00, 0xA02},
               {"storage", IPmd::CLASS_STORAGE, 0xB00, 0xB01}};
  for (const auto& part : parts) {
    long rc = 0;
    // Receives the list behind the objects found, and is released only after they have been
    // dumped.
    IPmcPtrList<IPmdObject>* keep = nullptr;
    auto found = pmdtest::objects(printer, part.family, &rc, &keep);
    // An error code becomes a line of the dump, so a family that the printer refuses is part of
    // what is compared and does not stop the run.
    if (rc != 0) out += std::string(part.name) + "s " + std::to_string(rc) + "\n";
    for (IPmdObject* o : found) {
      char head[64];
      std::snprintf(head, sizeof head, "%s 0x%X\n", part.name, static_cast<unsigned>(o->get_class_id()));
      out += head + pmdtest::dump_properties(o, part.first, part.last);
    }
    if (keep) keep->release();
  }
  auto l = ids(kAllJobIds);
  IPmdJobList* now = nullptr;
  IPmdJobList* done = nullptr;
  long rc = manager->create_job_list(nullptr, l.get(), &now, &done);
  if (rc != 0) return out + "jobs " + std::to_string(rc) + "\n";
  JobList current(now), completed(done);
  return out + dump_jobs("current", current.get()) + dump_jobs("completed", completed.get());
}

TEST_F(KCMIJobs, WholePrinterMatchesItsFile) {
  const std::string dump = dump_printer(printer_.get(), manager_.get());
  const std::string expected_path = std::string(KCMI_TEST_DATA) + "/kcmi_printer.dump";
  // With KCMI_WRITE_DUMP set the expected file is replaced by the current output first, so the
  // comparison below then holds by itself. It checks something only when the variable is not set.
  if (std::getenv("KCMI_WRITE_DUMP")) fd::test::write_text(expected_path, dump);
  EXPECT_EQ(dump, fd::test::read_text(expected_path));
}

}  // namespace
