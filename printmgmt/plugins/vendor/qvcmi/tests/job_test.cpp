// QVCMI jobs and job managers: the job type table, the current-jobs walk
// and the completed list of a simulated device, a job that moves to the
// history table and a device that repeats a row on the scripted peer, the
// character set of the multi-character-set manager, and job traps.
#include "qvcmi_support.h"

namespace {

using namespace qvtest;
namespace Q = NPmdQVCMIJob;

TEST(QVCMIJobTypes, NamesToClasses) {
  EXPECT_EQ(Q::job_type_count(), 93);
  struct Case { const char* name; IPmd::EClassId class_id; };
  for (const Case& c : {Case{"mailbox print", IPmd::CLASS_PRINT_JOB}, Case{"copy", IPmd::CLASS_COPY_JOB},
                        Case{"fax", IPmd::CLASS_FAX_JOB}, Case{"scan to email", IPmd::CLASS_HOST_SYSTEM_JOB},
                        Case{"no such type", IPmd::CLASS_HOST_SYSTEM_JOB}, Case{"report send", IPmd::CLASS_PRINT_JOB},
                        Case{"direct i-fax", IPmd::CLASS_PRINT_JOB}, Case{"copy server scan", IPmd::CLASS_SCAN_JOB},
                        Case{"Print", IPmd::CLASS_HOST_SYSTEM_JOB}, Case{"mailbox to fax", IPmd::CLASS_FAX_JOB}})
    EXPECT_EQ(Q::job_type_class(c.name), c.class_id) << c.name;
  // The print row of "mailbox print" comes before the fax row.
  EXPECT_EQ(Q::job_type_category("mailbox print"), 0x0002u);
  EXPECT_EQ(Q::job_type_category(nullptr), 0u);
}

// ------------------------------------------------------------ simulated device

class QVCMIJobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    sim_ = new QVSim("127.0.0.243", "qvcmi_device");
    plain_ = new QVSim("127.0.0.244", "qvcmi_plain");
  }
  static void TearDownTestSuite() {
    delete sim_;
    delete plain_;
    sim_ = plain_ = nullptr;
  }
  void SetUp() override {
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(sim_->up() && plain_->up());
    device_ = make_qv_device("127.0.0.243", sim_->port());
    ASSERT_TRUE(device_);
    printer_ = printer_of(device_);
    manager_ = manager_of(printer_.get());
    ASSERT_TRUE(manager_);
  }
  long lists(std::initializer_list<unsigned long> list, JobList* current, JobList* completed,
             IPmdJob* job = nullptr, IPmdJobManager* m = nullptr) {
    auto l = ids(list);
    IPmdJobList* now = nullptr;
    IPmdJobList* done = nullptr;
    long rc = (m ? m : manager_.get())->create_job_list(job, l.get(), current ? &now : nullptr,
                                                        completed ? &done : nullptr);
    if (current) current->reset(now);
    if (completed) completed->reset(done);
    return rc;
  }
  static QVSim* sim_;
  static QVSim* plain_;
  Device device_;
  Object printer_;
  Manager manager_;
};
QVSim* QVCMIJobs::sim_ = nullptr;
QVSim* QVCMIJobs::plain_ = nullptr;

// One GET-NEXT a job over the current table: print and fax jobs, the scan
// job passed over, the walk ending at the history table; statuses 0 and 18
// read as 2; the listed properties in one GET.
TEST_F(QVCMIJobs, CurrentJobsWalk) {
  const int steps = sim_->agent().walk_steps();
  JobList current;
  ASSERT_EQ(lists({NPmdJob::NUP, NPmdJob::INPUT_TRAY, NPmdJob::SUBMIT_TIME}, &current, nullptr), 0);
  EXPECT_EQ(instances(current.get()), std::vector<std::string>({"101.1", "101.2", "101.4"}));
  // Four jobs and the first history row: five GET-NEXTs.
  EXPECT_EQ(sim_->agent().walk_steps() - steps, 5);

  struct Want { const char* at; IPmd::EClassId class_id; long status, nup; const char* tray; long tray_result; int minute; };
  for (const Want& w : {Want{"101.1", IPmd::CLASS_PRINT_JOB, 3, 2, "Tray 1", 0, 30},
                        Want{"101.2", IPmd::CLASS_FAX_JOB, 2, 1, "", NPmdResult::PROPERTY_NOT_SUPPORTED, 31},
                        Want{"101.4", IPmd::CLASS_PRINT_JOB, 2, 4, "Bypass", 0, 32}}) {
    IPmdJob* job = job_at(current.get(), w.at);
    ASSERT_NE(job, nullptr) << w.at;
    EXPECT_EQ(job->get_class_id(), w.class_id) << w.at;
    EXPECT_EQ(dynamic_cast<CPmdKCMIPrinterJob*>(job)->get_status(), w.status) << w.at;
    auto l = ids({NPmdJob::NUP, NPmdJob::INPUT_TRAY, NPmdJob::SUBMIT_TIME});
    IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
    ASSERT_EQ(job->get_property_list(l.get(), &out), 0);
    Own<IPmcPtrList<IPmd::CGetPropertyResult>> results(out);
    for (const auto& e : items(out)) {
      if (e.id == NPmdJob::NUP) {
        EXPECT_EQ(e.data.get_number(), w.nup) << w.at;
      }
      if (e.id == NPmdJob::INPUT_TRAY) {
        EXPECT_EQ(e.result, w.tray_result) << w.at;
        EXPECT_EQ(e.result == 0 ? text_of(e) : "", w.tray_result == 0 ? w.tray : "") << w.at;
      }
      if (e.id == NPmdJob::SUBMIT_TIME) {
        EXPECT_EQ(e.result, 0) << w.at;
        const NPmdTypes::CTime t = e.data.get_time();
        EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute}),
                  std::vector<int>({2026, 12, 17, 8, w.minute}))
            << w.at;
      }
    }
  }
  // No property asked: -2 after the walk.
  JobList none;
  EXPECT_EQ(lists({}, &none, nullptr), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(lists({NPmdJob::NUP}, nullptr, nullptr), NPmdResult::BAD_ARGUMENT);
}

// A completed list is made from one walk of both tables; a device without
// current jobs gives an empty current list.
TEST_F(QVCMIJobs, CompletedListAndNoCurrentJobs) {
  JobList current, completed;
  ASSERT_EQ(lists({NPmdJob::NUP}, &current, &completed), 0);
  EXPECT_EQ(instances(completed.get()), std::vector<std::string>({"151.5"}));
  EXPECT_EQ(instances(current.get()), std::vector<std::string>({"101.1", "101.2", "101.4"}));

  Device plain = make_qv_device("127.0.0.244", plain_->port());
  ASSERT_TRUE(plain);
  Object printer = printer_of(plain);
  Manager m = manager_of(printer.get());
  JobList empty;
  ASSERT_EQ(lists({NPmdJob::NUP}, &empty, nullptr, nullptr, m.get()), 0);
  EXPECT_EQ(empty->get_count(), 0u);
}

// A given job: the current walk goes on after it, the completed list is
// its history row.
TEST_F(QVCMIJobs, GivenJob) {
  JobList current;
  ASSERT_EQ(lists({NPmdJob::NUP}, &current, nullptr), 0);
  IPmdJob* first = job_at(current.get(), "101.1");
  ASSERT_NE(first, nullptr);
  JobList after, done;
  ASSERT_EQ(lists({NPmdJob::NUP}, &after, &done, first), 0);
  EXPECT_EQ(instances(after.get()), std::vector<std::string>({"101.2", "101.4"}));
  EXPECT_EQ(done->get_count(), 0u);
}

TEST_F(QVCMIJobs, JobsFromTraps) {
  auto* internal = dynamic_cast<IPmdJobManagerInternal*>(manager_.get());
  ASSERT_NE(internal, nullptr);
  struct Case { const char* instance; long result; };
  for (const Case& c : {Case{"101.1", 0}, Case{"101.2", 0}, Case{"101.3", NPmdResult::NOT_SUPPORTED},
                        Case{"151.5", 0}}) {
    Own<IPmaDataAccess> trap(pma_create_data_access(nullptr));
    trap->add_write(NPmdKCMIJob::TRAP_JOB_INSTANCE, "0", NPmcAsnDatum::ASNTYPE_OCTET_STRING, c.instance,
                    static_cast<unsigned long>(std::strlen(c.instance)));
    long rc = 1;
    Job job(internal->create_job_object_internal(trap.get(), &rc));
    EXPECT_EQ(rc, c.result) << c.instance;
    EXPECT_EQ(job != nullptr, c.result == 0) << c.instance;
    if (job) {
      EXPECT_STREQ(dynamic_cast<CPmdPrinterJob*>(job.get())->get_instanceId(), c.instance);
    }
  }
  long rc = 0;
  EXPECT_EQ(internal->create_job_object_internal(nullptr, &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::BAD_ARGUMENT);
}

// ------------------------------------------------------------ scripted peer

class QVCMIJobPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    peer_ = std::make_unique<QVPeer>("127.0.0.245");
    ASSERT_TRUE(peer_->device());
    printer_ = printer_of(peer_->device());
    manager_ = manager_of(printer_.get());
    ASSERT_TRUE(manager_);
  }
  std::unique_ptr<QVPeer> peer_;
  Object printer_;
  Manager manager_;
};

// A job listed as current that finished meanwhile is refreshed from the
// history table; one already there that fails is not tried again.
TEST_F(QVCMIJobPeer, JobMovesToTheHistoryTable) {
  auto l = ids({NPmdJob::NUP});
  IPmdJobList* raw = nullptr;
  ASSERT_EQ(manager_->create_job_list(nullptr, l.get(), &raw, nullptr), 0);
  JobList current(raw);
  IPmdJob* job = job_at(current.get(), "101.7");
  ASSERT_NE(job, nullptr);
  peer_->agent().put("3015.101.7|-|\n3029.101.7|-|\n20000.101.7|-|\n"
                     "3015.151.7|2|17\n3029.151.7|2|5\n20000.151.7|2|6\n");
  ASSERT_EQ(job->refresh(l.get()), 0);
  EXPECT_STREQ(dynamic_cast<CPmdPrinterJob*>(job)->get_instanceId(), "151.7");
  auto got = read(job, {NPmdJob::NUP});
  EXPECT_EQ(got[NPmdJob::NUP].number, 6);
  // Gone from the history table too: the refresh fails.
  peer_->agent().put("3015.151.7|-|\n3029.151.7|-|\n20000.151.7|-|\n");
  EXPECT_EQ(job->refresh(l.get()), NPmdResult::NOT_BOUND);
  EXPECT_STREQ(dynamic_cast<CPmdPrinterJob*>(job)->get_instanceId(), "151.7");
}

// A device that answers the same row again ends the walk with an error.
TEST_F(QVCMIJobPeer, DeviceRepeatingARowEndsTheWalk) {
  peer_->agent().put("@repeat 3015.101.7\n@repeat 3029.101.7\n");
  auto l = ids({NPmdJob::NUP});
  IPmdJobList* raw = nullptr;
  EXPECT_EQ(manager_->create_job_list(nullptr, l.get(), &raw, nullptr), NPmdResult::NOT_BOUND);
  EXPECT_EQ(raw, nullptr);
}

// The character set of the job texts is asked again until the device
// answers, then kept.
TEST_F(QVCMIJobPeer, CharacterSetAskedUntilRead) {
  const Device& d = peer_->device();
  Manager m(new CPmdQVCMIMultiCharSetPrinterJobManager(as_device(d.get()), "1", "101", "151"));
  auto* multi = dynamic_cast<CPmdQVCMIMultiCharSetPrinterJobManager*>(m.get());
  EXPECT_EQ(multi->get_character_set(), 17u);
  peer_->agent().put("3815.1|2|3\n3823.1.3|2|106\n");
  EXPECT_EQ(multi->get_character_set(), 106u);
  peer_->agent().put("3823.1.3|2|4\n");
  EXPECT_EQ(multi->get_character_set(), 106u);
}

}  // namespace
