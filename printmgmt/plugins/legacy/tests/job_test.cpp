// The legacy jobs and job manager: the value translations, the job lists
// of both tables read from the scripted peer, jobs by job client id and
// from trap data, clone, comparison and cancel.
#include "CPmdLegacyJob.h"
#include "CPmdLegacyPrinter.h"
#include "legacy_support.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace legacytest;
namespace J = NPmdJob;
namespace V = NPmdLegacyJobValue;

// Checks the plain translations of device values first, then the job managers that build jobs from
// the active and completed tables of the scripted peer. A job is obtained from a list, by its job
// client id or from trap data, and is then known by its table and instance. The table matters
// throughout: a device value is translated differently in each, and only an active job can be
// cancelled. The manager also matters, since the printer's leaves scan jobs out while the device's
// takes them.
TEST(LegacyJobValues, Translations) {
  struct Row { long device, active_status, active_reason, completed_status, completed_reason; };
  // One device value gives different results in the two tables: 7 is status 7 with reason 4096
  // while active but 2 with 0 once completed, and 11 is 17 with 1024 against 2 with 0. The values
  // above 100 follow their base, 105 like 5 and 107 like 7, and 1 gives 2 and 0 in both tables.
  const Row rows[] = {
      {2, 6, 4, 17, 8192},      {4, 17, 8192, 17, 8192}, {5, 12, 256, 17, 2048}, {6, 17, 8192, 17, 1024},
      {7, 7, 4096, 2, 0},       {10, 17, 2048, 2, 0},    {11, 17, 1024, 2, 0},   {105, 12, 256, 17, 2048},
      {110, 17, 2048, 2, 0},    {1, 2, 0, 2, 0},         {107, 7, 4096, 2, 0},   {106, 17, 8192, 17, 1024},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(V::active_status(r.device), r.active_status) << r.device;
    EXPECT_EQ(V::active_state_reason(r.device), r.active_reason) << r.device;
    EXPECT_EQ(V::completed_status(r.device), r.completed_status) << r.device;
    EXPECT_EQ(V::completed_state_reason(r.device), r.completed_reason) << r.device;
  }
  // A known interface passes through unchanged and an unknown one becomes 0: 11 is still taken, 12
  // is not.
  EXPECT_EQ(V::host_interface(11), 11);
  EXPECT_EQ(V::host_interface(12), 0);
  EXPECT_EQ(V::print_mode(23), 23);
  EXPECT_EQ(V::print_mode(0), 0);

  struct Time { const char* text; int year, month, day, hour, minute, second; };
  // A text needs 17 characters with digits in the number places, while the separators may differ,
  // as the dashes and the T show. The two-digit year is put into a century: 95 gives 1995, but 89
  // gives 2089. A text that fails leaves all fields 0, not a partial time.
  const Time times[] = {
      {"07/05/31 09:56:06", 2007, 5, 31, 9, 56, 6},
      {"95-12-01T08:00:00", 1995, 12, 1, 8, 0, 0},
      {"89/01/02 03:04:05", 2089, 1, 2, 3, 4, 5},
      {"2007/05/31 09:56:06", 0, 0, 0, 0, 0, 0},  // 19 bytes
      {"0x/05/31 09:56:06", 0, 0, 0, 0, 0, 0},
      {"", 0, 0, 0, 0, 0, 0},
  };
  for (const Time& t : times) {
    NPmdTypes::CTime c = V::submit_time(t.text);
    EXPECT_EQ((std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second}),
              (std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}))
        << t.text;
  }

  std::string fax;
  // The number is the four characters in brackets at the start, and text after the closing bracket
  // is ignored. Missing brackets, two digits or five are refused.
  EXPECT_EQ(V::fax_document_number("[1234]", &fax), 0);
  EXPECT_EQ(fax, "1234");
  EXPECT_EQ(V::fax_document_number("[9876] more", &fax), 0);
  EXPECT_EQ(fax, "9876");
  for (const char* bad : {"1234", "[1234", "[12345]", "[12]"})
    EXPECT_EQ(V::fax_document_number(bad, &fax), NPmdResult::PROPERTY_NOT_SUPPORTED) << bad;

  // The class comes from two device values together: with 11 as the second, 101 is a fax job and
  // 100 a scan job.
  EXPECT_EQ(V::job_class(101, 11), IPmd::CLASS_FAX_JOB);
  EXPECT_EQ(V::job_class(100, 11), IPmd::CLASS_SCAN_JOB);
  EXPECT_EQ(V::job_class(3, 7), IPmd::CLASS_PRINT_JOB);
  // The printer takes fax jobs as well as its own but no scan jobs, the rule that keeps job 7 out
  // of the printer's list below.
  EXPECT_TRUE(V::manager_takes(IPmd::CLASS_PRINTER, IPmd::CLASS_FAX_JOB));
  EXPECT_FALSE(V::manager_takes(IPmd::CLASS_PRINTER, IPmd::CLASS_SCAN_JOB));
  EXPECT_TRUE(V::manager_takes(IPmd::CLASS_SCANNER, IPmd::CLASS_SCAN_JOB));
  EXPECT_FALSE(V::manager_takes(IPmd::CLASS_FAX, IPmd::CLASS_PRINT_JOB));
  EXPECT_TRUE(V::manager_takes(IPmd::CLASS_DEVICE, IPmd::CLASS_SCAN_JOB));
}

// Ends a job through destroy() instead of delete, also when an ASSERT leaves the test early.
struct DestroyJob {
  void operator()(IPmdJob* j) const {
    if (j) j->destroy();
  }
};
using Job = std::unique_ptr<IPmdJob, DestroyJob>;
struct DestroyManager {
  void operator()(IPmdJobManager* m) const {
    if (m) m->destroy();
  }
};
using Manager = std::unique_ptr<IPmdJobManager, DestroyManager>;

// A null list gives no jobs, so a size check fails instead of the test crashing. The pointers
// belong to the list and are good only as long as it is.
std::vector<IPmdJob*> jobs_of(IPmdJobList* list) { return list ? pointers(list) : std::vector<IPmdJob*>{}; }
// The job must be a legacy one, since the result of the cast is used as it is.
std::string instance_of(const IPmdJob* job) { return dynamic_cast<const CPmdLegacyJob*>(job)->get_instanceId(); }

class LegacyJobs : public PeerTest {
 protected:
  // The printer's job manager (class 0x4200), or the device's (0x100).
  Manager manager(bool of_device = false) {
    void* out = nullptr;
    if (of_device) {
      EXPECT_EQ(device_->create_interface(NPmdInterfaceId::JOB_MANAGER, &out), 0);
      return Manager(static_cast<IPmdJobManager*>(out));
    }
    // Kept in the fixture so that the sub-object which made the manager outlives it; a manager
    // local to the test body is destroyed first. A second call for the printer replaces this list,
    // while a call for the device leaves it alone.
    list_ = std::make_unique<ObjectList>(device_.get(), IPmd::CLASS_SUBDEVICE);
    EXPECT_EQ(list_->objects().size(), 1u);
    // EXPECT lets the function go on, and a fatal ASSERT cannot be used in a function that returns
    // a value, so the count is tested again before front() is called.
    if (list_->objects().size() != 1) return nullptr;
    EXPECT_EQ(list_->objects().front()->create_interface(NPmdInterfaceId::JOB_MANAGER, &out), 0);
    return Manager(static_cast<IPmdJobManager*>(out));
  }
  // Gives another interface of the same manager, not a new owned object, so m must stay alive
  // while the result is used.
  IPmdJobCreatorWithJCID* creator(IPmdJobManager* m) {
    void* out = nullptr;
    EXPECT_EQ(m->query_interface(NPmdInterfaceId::JOB_CREATOR_WITH_JCID, &out), 0);
    return static_cast<IPmdJobCreatorWithJCID*>(out);
  }
  std::unique_ptr<ObjectList> list_;
};

TEST_F(LegacyJobs, ListsOfBothTablesWithTheirProperties) {
  Manager m = manager();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->get_supported_job_operations(), 1u);
  // STATUS is asked twice, and some properties are answered for jobs of one table only. Neither
  // upsets the call; a property that a job lacks is refused when it is read from that job.
  auto asked = ids({J::JOB_NAME, J::OWNER_NAME, J::ORIGINATOR, J::JOB_CLIENT_ID, J::SUBMIT_TIME, J::HOST_INTERFACE,
                    J::PRINT_MODE, J::MEDIA_SHEETS, J::IMPRESSIONS, J::STATUS, J::STATE_REASON,
                    J::ACCOUNTING_USER_NAME, J::OUTPUT_TRAY, J::FAX_DOCUMENT_NUMBER, J::STATUS, J::COMPLETE_TIME});
  IPmdJobList* active_raw = nullptr;
  IPmdJobList* completed_raw = nullptr;
  ASSERT_EQ(m->create_job_list(nullptr, asked.get(), &active_raw, &completed_raw), 0);
  Own<IPmdJobList> active(active_raw), completed(completed_raw);

  // The scan job 7 is not the printer's.
  auto a = jobs_of(active.get());
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(instance_of(a[0]), "5");
  EXPECT_EQ(instance_of(a[1]), "6");
  auto r5 = read(a[0], {J::JOB_NAME, J::OWNER_NAME, J::ORIGINATOR, J::JOB_CLIENT_ID, J::SUBMIT_TIME,
                        J::HOST_INTERFACE, J::PRINT_MODE, J::MEDIA_SHEETS, J::STATUS, J::STATE_REASON,
                        J::ACCOUNTING_USER_NAME, J::OUTPUT_TRAY, J::FAX_DOCUMENT_NUMBER, J::COMPLETE_TIME});
  EXPECT_EQ(r5[J::JOB_NAME].text, "Job#5");
  EXPECT_EQ(r5[J::OWNER_NAME].text, "alice");
  EXPECT_EQ(r5[J::ORIGINATOR].text, "");
  EXPECT_EQ(r5[J::JOB_CLIENT_ID].text, "abc");
  EXPECT_EQ(r5[J::SUBMIT_TIME].time.year, 2007);
  EXPECT_EQ(r5[J::SUBMIT_TIME].time.second, 6);
  EXPECT_EQ(r5[J::HOST_INTERFACE].number, 7);
  EXPECT_EQ(r5[J::PRINT_MODE].number, 3);
  // Status 6 with reason 4 is the pair that the translations give for device value 2 in the active
  // table.
  EXPECT_EQ(r5[J::STATUS].number, 6);
  EXPECT_EQ(r5[J::STATE_REASON].number, 4);
  EXPECT_EQ(r5[J::ACCOUNTING_USER_NAME].text, "acct-a");
  // Completed job 12 below, made by the same request, does have sheets, a tray and a fax number.
  for (unsigned long id : {J::MEDIA_SHEETS, J::OUTPUT_TRAY, J::FAX_DOCUMENT_NUMBER, J::COMPLETE_TIME})
    EXPECT_EQ(r5[id].result, NPmdResult::PROPERTY_NOT_SUPPORTED) << std::hex << id;
  auto r6 = read(a[1], {J::OWNER_NAME, J::ORIGINATOR, J::JOB_CLIENT_ID, J::SUBMIT_TIME, J::PRINT_MODE, J::STATUS});
  // Job 5 has an owner and no originator, job 6 the reverse. The missing one reads as an empty
  // text, not as an error.
  EXPECT_EQ(r6[J::OWNER_NAME].text, "");
  EXPECT_EQ(r6[J::ORIGINATOR].text, "HOSTX");
  EXPECT_EQ(r6[J::JOB_CLIENT_ID].text, "");  // no client id row
  EXPECT_EQ(r6[J::SUBMIT_TIME].time.year, 1995);
  EXPECT_EQ(r6[J::PRINT_MODE].number, 0);
  EXPECT_EQ(r6[J::STATUS].number, 12);

  auto c = jobs_of(completed.get());
  ASSERT_EQ(c.size(), 2u);
  auto r12 = read(c[0], {J::JOB_NAME, J::OWNER_NAME, J::JOB_CLIENT_ID, J::MEDIA_SHEETS, J::IMPRESSIONS, J::STATUS,
                         J::STATE_REASON, J::OUTPUT_TRAY, J::FAX_DOCUMENT_NUMBER});
  EXPECT_EQ(r12[J::JOB_NAME].text, "Job#12");
  EXPECT_EQ(r12[J::OWNER_NAME].text, "bob");
  EXPECT_EQ(r12[J::JOB_CLIENT_ID].text, "zz");
  EXPECT_EQ(r12[J::MEDIA_SHEETS].number, 10);
  EXPECT_EQ(r12[J::IMPRESSIONS].number, 20);
  EXPECT_EQ(r12[J::STATUS].number, 17);
  EXPECT_EQ(r12[J::STATE_REASON].number, 8192);
  EXPECT_EQ(r12[J::OUTPUT_TRAY].text, "Finisher");
  EXPECT_EQ(r12[J::FAX_DOCUMENT_NUMBER].text, "1234");
  auto r13 = read(c[1], {J::SUBMIT_TIME, J::STATUS, J::STATE_REASON, J::OUTPUT_TRAY, J::FAX_DOCUMENT_NUMBER});
  EXPECT_EQ(c[1]->get_class_id(), IPmd::CLASS_FAX_JOB);
  EXPECT_EQ(r13[J::SUBMIT_TIME].time.year, 0);  // 19 bytes
  EXPECT_EQ(r13[J::STATUS].number, 17);
  // In the completed table 17 with 2048 comes from 5 or 105; the active table would have made 12
  // with 256 of them.
  EXPECT_EQ(r13[J::STATE_REASON].number, 2048);
  EXPECT_EQ(r13[J::OUTPUT_TRAY].result, NPmdResult::PROPERTY_NOT_SUPPORTED);          // tray 0
  EXPECT_EQ(r13[J::FAX_DOCUMENT_NUMBER].result, NPmdResult::PROPERTY_NOT_SUPPORTED);  // no brackets

  // One list only; the device's manager takes the scan job too; the list
  // finds a job by its instance.
  IPmdJobList* only = nullptr;
  // A null pointer in place of a list leaves that table out. With both null there is nothing to
  // make, and the call is refused, as checked below.
  ASSERT_EQ(m->create_job_list(nullptr, ids({J::STATUS}).get(), nullptr, &only), 0);
  Own<IPmdJobList> only_completed(only);
  EXPECT_EQ(jobs_of(only_completed.get()).size(), 2u);
  IPmdJob* found = nullptr;
  // c[1] comes from another list, so the match goes by which job it is and not by address. The
  // pointer found is this list's own entry.
  EXPECT_EQ(only_completed->find_by_job_object(c[1], &found), 0);
  EXPECT_EQ(found, jobs_of(only_completed.get())[1]);
  EXPECT_EQ(only_completed->find_by_job_object(nullptr, &found), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(m->create_job_list(nullptr, asked.get(), nullptr, nullptr), NPmdResult::BAD_ARGUMENT);
  Manager d = manager(true);
  // active_raw can be used again because active already holds the first list. The third job here
  // is scan job 7.
  ASSERT_EQ(d->create_job_list(nullptr, ids({J::STATUS}).get(), &active_raw, nullptr), 0);
  Own<IPmdJobList> device_active(active_raw);
  EXPECT_EQ(jobs_of(device_active.get()).size(), 3u);
  // With a job given, its own table keeps only its row.
  ASSERT_EQ(m->create_job_list(a[1], ids({J::STATUS}).get(), &active_raw, &completed_raw), 0);
  Own<IPmdJobList> one(active_raw), others(completed_raw);
  // Job 6 is an active one, so the active list shrinks to its row while the completed list keeps
  // both of its jobs.
  ASSERT_EQ(jobs_of(one.get()).size(), 1u);
  EXPECT_EQ(instance_of(jobs_of(one.get())[0]), "6");
  EXPECT_EQ(jobs_of(others.get()).size(), 2u);
  // An unknown property id ends the list.
  EXPECT_EQ(m->create_job_list(nullptr, ids({0x4200}).get(), &active_raw, nullptr), NPmdResult::NOT_REFRESHED);
  // One unknown id fails the whole call, whereas an unsupported one is refused job by job. The
  // pointer still held the list that one owns, so the call has to clear it.
  EXPECT_EQ(active_raw, nullptr);
}

TEST_F(LegacyJobs, JobsByClientIdCloneCompareAndCancel) {
  Manager m = manager();
  ASSERT_TRUE(m);
  IPmdJobCreatorWithJCID* c = creator(m.get());
  ASSERT_NE(c, nullptr);
  IPmdJob* raw = nullptr;
  // Both tables are searched for a client id: abc leads to active job 5, zz to completed job 12.
  ASSERT_EQ(c->create_job("abc", &raw), 0);
  Job active(raw);
  ASSERT_EQ(c->create_job("zz", &raw), 0);
  Job completed(raw);
  EXPECT_EQ(c->create_job("nope", &raw), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(c->create_job(nullptr, &raw), NPmdResult::BAD_ARGUMENT);

  auto* a = dynamic_cast<CPmdLegacyJob*>(active.get());
  auto* d = dynamic_cast<CPmdLegacyJob*>(completed.get());
  ASSERT_TRUE(a && d);
  EXPECT_TRUE(a->is_active());
  EXPECT_STREQ(a->get_instanceId(), "5");
  EXPECT_FALSE(d->is_active());
  EXPECT_STREQ(d->get_instanceId(), "12");
  // The id stays the first one set; a refresh reports it without a walk.
  EXPECT_EQ(a->set_job_client_id("other"), 0);
  ASSERT_EQ(a->refresh(ids({J::JOB_CLIENT_ID, J::OWNER_NAME}).get()), 0);
  auto r = read(a, {J::JOB_CLIENT_ID, J::OWNER_NAME});
  // The second id was ignored without an error: set_job_client_id returned 0, yet abc is still
  // reported.
  EXPECT_EQ(r[J::JOB_CLIENT_ID].text, "abc");
  EXPECT_EQ(r[J::OWNER_NAME].text, "alice");
  EXPECT_EQ(d->refresh(ids({0x4200}).get()), NPmdResult::NOT_REFRESHED);

  // A clone is the same job of the same table and class.
  IPmdJob* copy_raw = nullptr;
  ASSERT_EQ(completed->clone(&copy_raw), 0);
  Job copy(copy_raw);
  EXPECT_EQ(copy->get_class_id(), completed->get_class_id());
  // Starts as OTHER_JOB, so a SAME_JOB seen below must have been written by the call.
  NPmdJob::EIsSame same = NPmdJob::OTHER_JOB;
  EXPECT_EQ(copy->is_same_job(completed.get(), &same), 0);
  EXPECT_EQ(same, NPmdJob::SAME_JOB);
  EXPECT_EQ(active->is_same_job(completed.get(), &same), 0);
  EXPECT_EQ(same, 0);
  std::string id;
  EXPECT_TRUE(dynamic_cast<CPmdLegacyJob*>(copy.get())->get_job_client_id(&id));
  EXPECT_EQ(id, "zz");
  EXPECT_EQ(copy->is_same_job(nullptr, &same), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(copy->clone(nullptr), NPmdResult::BAD_ARGUMENT);

  // Only an active job is cancelled: one SET of 2 at its index.
  EXPECT_EQ(copy->cancel(), NPmdResult::NOT_REFRESHED);
  EXPECT_EQ(completed->cancel(), NPmdResult::NOT_REFRESHED);
  // Both refusals come before any SET, and making the manager, the jobs and the clone wrote
  // nothing either.
  EXPECT_TRUE(sets().empty());
  ASSERT_EQ(active->cancel(), 0);
  Lines log = sets();
  // The index of 12124 is the job's instance id, here 5. The line is searched for in the log, so
  // other SETs around it do not fail the test.
  EXPECT_NE(std::find(log.begin(), log.end(), "12124.5 integer 2"), log.end());
  // A cancel sent twice would pass the search above, so the SETs of 12124 are counted too.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("12124", 0) == 0; }), 1);
}

TEST_F(LegacyJobs, JobsFromTrapData) {
  Manager m = manager();
  ASSERT_TRUE(m);
  void* p = nullptr;
  ASSERT_EQ(m->query_interface(NPmdInterfaceId::JOB_MANAGER, &p), 0);
  auto* internal = static_cast<IPmdJobManagerInternal*>(p);
  // active and completed are job numbers, with 0 for none, and status is a device value. A null
  // instance means that no job is expected.
  struct Case {
    long active, completed, status;
    const char* client;  // null: no 12143
    long rc;
    const char* instance;
    bool has_client;
  } cases[] = {
      {5, 0, 2, "abc", 0, "5", true},
      {6, 0, 9, "", 0, "6", false},        // an empty id is not set on an active job
      {0, 12, 3, nullptr, 0, "12", true},  // a completed job always gets one
      {7, 0, 4, nullptr, NPmdResult::NOT_SUPPORTED, nullptr, false},  // a scan job
      {0, 0, 3, nullptr, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    long rc = 0;
    Own<IPmaDataAccess> trap(pma_create_data_access(&rc));
    // 12118 is in the trap even for a completed job, with the value 0, so the manager has to go by
    // its value and not by its presence.
    trap->add_write_number(12118, c.active ? std::to_string(c.active).c_str() : "1", NPmcAsnDatum::ASNTYPE_INTEGER,
                           c.active);
    if (c.completed) trap->add_write_number(12128, "1", NPmcAsnDatum::ASNTYPE_INTEGER, c.completed);
    // The status variable follows the table: 12120 for an active job, 12130 otherwise.
    trap->add_write_number(c.active ? 12120 : 12130, "1", NPmcAsnDatum::ASNTYPE_INTEGER, c.status);
    if (c.client) trap->add_write(12143, "1", NPmcAsnDatum::ASNTYPE_OCTET_STRING, c.client, std::strlen(c.client));
    Job job(internal->create_job_object_internal(trap.get(), &rc));
    // Only a failure is asked for here, not a certain code, so the rc in that row is not used.
    if (c.active == 0 && c.completed == 0) {  // no index at all
      EXPECT_NE(rc, 0);
      EXPECT_FALSE(job);
      continue;
    }
    EXPECT_EQ(rc, c.rc) << c.active;
    // The class rule holds for traps as well: scan job 7 is refused by the printer's manager with
    // NOT_SUPPORTED.
    if (c.instance == nullptr) {
      EXPECT_FALSE(job);
      continue;
    }
    ASSERT_TRUE(job);
    auto* legacy = dynamic_cast<CPmdLegacyJob*>(job.get());
    EXPECT_STREQ(legacy->get_instanceId(), c.instance);
    std::string id;
    EXPECT_EQ(legacy->get_job_client_id(&id), c.has_client) << c.instance;
    // Job 12 has an id although its trap brought none. The row names no text for it, so only its
    // presence is checked.
    if (c.client && c.has_client) {
      EXPECT_EQ(id, c.client);
    }
  }
  long rc = 0;
  EXPECT_EQ(internal->create_job_object_internal(nullptr, &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::BAD_ARGUMENT);
}

}  // namespace
