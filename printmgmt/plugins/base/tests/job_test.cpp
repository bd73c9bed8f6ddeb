// Jobs, job lists, printer errors, system faults and the fault history
// against the simulated device.
#include "model_support.h"

#include <atomic>
#include <optional>
#include <thread>

namespace {

using namespace pmdtest;
using T = IPmd::CPropertyCommon;

constexpr long kScalarMib = 9010;  // testScalar1; testScalar k is kScalarMib + k - 1

// A print job with the instance "1.<k>": its JobName is testText, its
// JobClientId the text of testScalar k (or a given text, read from nowhere),
// its Status testNumber; every other property it cannot read.
class TJob final : public CPmdPrinterJob {
 public:
  // No client and an empty client differ: without one the id is read from the device, while "" is
  // a given text that is stored as it is, with no read. For k = 2 the instance is "1.2".
  TJob(CPmdDevice* device, int k, std::optional<std::string> client = std::nullopt)
      : CPmdPrinterJob(device, CLASS_PRINT_JOB), m_k(k), m_instance("1." + std::to_string(k)), m_client(client) {}

  // Builds the copy through the normal constructor from device, number and client text. The record
  // in asked is not carried over.
  long clone(IPmdJob** out) const override {
    *out = new TJob(get_device(), m_k, m_client);
    return 0;
  }
  // Compares instances, not addresses, so two objects made with the same k count as one job. A
  // null or foreign job fails the cast and gives OTHER_JOB.
  long is_same_job(const IPmdJob* other, NPmdJob::EIsSame* out) const override {
    auto* job = dynamic_cast<const TJob*>(other);
    *out = job && job->m_instance == m_instance ? NPmdJob::SAME_JOB : NPmdJob::OTHER_JOB;
    return 0;
  }
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* scalars,
                                       IPmaDataAccess*) const override {
    // Recorded before anything is added, so a test sees exactly the ids the refresh passed in, in
    // their order.
    asked.push_back(items(ids));
    for (unsigned long id : asked.back()) {
      long rc = 0;
      if (id == NPmdJob::JOB_NAME) rc = scalars->add_read(kTestTextMib, nullptr);
      // For k = 2 this reads 9010 + 2 - 1 = 9011. An id with no source adds no read and is still
      // answered in set_property_for_refresh.
      if (id == NPmdJob::JOB_CLIENT_ID && !m_client) rc = scalars->add_read(kScalarMib + m_k - 1, nullptr);
      if (id == NPmdJob::STATUS) rc = scalars->add_read(kTestNumberMib, nullptr);
      if (rc != 0) return rc;
    }
    return 0;
  }
  // Turns the reply into a complete new cache: each id passed in gets one entry, either a text or
  // an error. The old entries are not merged, so ids left out of this refresh are gone afterwards.
  long set_property_for_refresh(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* reply) override {
    Own<GetResults> fresh(pmd_create_get_property_result_list());
    for (unsigned long id : items(ids)) {
      std::string text;
      const IPmcAsnDatum* value = nullptr;
      long rc = 0;
      // The reply is checked for null before it is searched. A name that cannot be found there
      // falls through to the last branch and is stored as unsupported.
      if (id == NPmdJob::JOB_NAME && reply && reply->find_value(kTestTextMib, nullptr, &value) == 0)
        value->get_text(&text);
      else if (id == NPmdJob::JOB_CLIENT_ID && m_client)
        text = *m_client;
      else if (id == NPmdJob::JOB_CLIENT_ID && reply &&
               reply->find_value(kScalarMib + m_k - 1, nullptr, &value) == 0)
        value->get_text(&text);
      else
        rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
      if (rc != 0) {
        // The failed id still gets an entry. A later get can then report the property's own error
        // instead of rejecting the whole request as never refreshed.
        add_property_result_for_error(id, rc, fresh.get());
        continue;
      }
      IPmd::CGetPropertyResult r;
      r.id = id;
      r.data = CData::text(text.data(), static_cast<unsigned long>(text.size()));
      fresh->add_tail(&r);  // the list copies the bytes
    }
    // release() gives up the local ownership, so the list passes to the cache and is not freed at
    // the end of this method.
    replace_cache(fresh.release());
    return 0;
  }
  const char* get_instanceId() const override { return m_instance.c_str(); }
  long add_supported_property_entries(IPmcPtrList<CSupportedProperty>* list) const override {
    CSupportedProperty e;
    e.id = NPmdJob::JOB_NAME;
    e.type = T::TYPE_TEXT;
    return list->add_tail(&e);
  }

  // Holds one id list per conversion call. It is mutable because the conversion is a const method.
  mutable std::vector<std::vector<unsigned long>> asked;

 private:
  const int m_k;
  const std::string m_instance;
  const std::optional<std::string> m_client;
};

// The fault table is the test column: a row's code is its value, its
// description the value's text, its time made from the row number, except
// on the second row, which has no time.
class THistory final : public CPmdSystemFaultHistory {
 public:
  using CPmdSystemFaultHistory::CPmdSystemFaultHistory;

 protected:
  long add_mib_for_fault_table(IPmaDataAccess* access) const override {
    return access->add_read(kTestColumnMib, nullptr);
  }
  // Gives null when there is no reply or the reply has no rows for the test column.
  const IPmaDataAccess* get_fault_rows(const IPmaDataAccessListList* reply) const override {
    const IPmaDataAccess* rows = nullptr;
    return reply && reply->find_list(kTestColumnMib, &rows) == 0 ? rows : nullptr;
  }
  // A missing value and one that is not a number both give -1, and *out is then left alone.
  long get_fault_code(const CRow& row, long* out) const override {
    const IPmcAsnDatum* value = nullptr;
    long long n = 0;
    if (row.rows->get_value(row.index, &value) != 0 || value->get_number(&n) != 0) return -1;
    *out = static_cast<long>(n);
    return 0;
  }
  // Hands out the row's value itself. The pointer belongs to the reply's rows, and no text is made
  // here.
  long get_fault_description(const CRow& row, const IPmcAsnDatum** out) const override {
    return row.rows->get_value(row.index, out);
  }
  long get_fault_time(const CRow& row, NPmdTypes::CTime* out) const override {
    // Row indexes start at 0, so 1 is the second row. The other rows get the hour index + 10: row
    // 0 has 10 and row 2 has 12.
    if (row.index == 1) return -1;
    *out = NPmdTypes::CTime{static_cast<std::uint8_t>(row.index + 10), 30, 0, 17, 12, 2026};
    return 0;
  }
};

struct DestroyJob {
  void operator()(IPmdJob* j) const {
    if (j) j->destroy();
  }
};
using Job = std::unique_ptr<TJob, DestroyJob>;

// One simulator serves the whole suite, while SetUp creates a new device for each test. Jobs are
// built on that device, and the tests count requests through the shared simulator, so they compare
// differences and not totals.
class Jobs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Without the program sim_ stays null, which SetUp takes as the sign to skip the test.
    if (fd::test::find_program("snmpsimd").empty()) return;
    sim_ = new SimAgent("127.0.0.63");
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override {
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsim is not installed";
    ASSERT_TRUE(sim_->up());
    ASSERT_TRUE(plugin_without_addons().ok()) << plugin_without_addons().error();
    auto at = address(sim_->host(), sim_->port());
    device_ = plugin_without_addons().create(at.get());
    ASSERT_TRUE(device_);
    // snmpsim chooses the data it answers from by the community name, so this has to be set before
    // the first read.
    ASSERT_EQ(communities(device_.get())->read_community.set("testdev"), 0);
  }
  CPmdDevice* device() const { return as_device(device_.get()); }
  // Returns a raw pointer that the caller must take over, here by adding it to a list. The refresh
  // asks for the client id alone, which is what the lookup by client id needs in the cache.
  TJob* refreshed(int k, std::optional<std::string> client = std::nullopt) {
    auto* job = new TJob(device(), k, client);
    EXPECT_EQ(job->refresh(ids({NPmdJob::JOB_CLIENT_ID}).get()), 0);
    return job;
  }
  // The texts of IDS read from JOB (rc when it fails).
  std::vector<std::string> texts(IPmdJob* job, std::initializer_list<unsigned long> list, long expect = 0) {
    // Starts as null so that a call failing without a list leads to an empty vector below. An
    // entry with an error is returned as its number in text form.
    IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
    EXPECT_EQ(job->get_property_list(ids(list).get(), &out), expect);
    std::vector<std::string> r;
    if (out == nullptr) return r;
    for (const auto& e : items(out)) r.push_back(e.result == 0 ? text_of(e) : std::to_string(e.result));
    out->release();
    return r;
  }

  static SimAgent* sim_;
  Device device_;
};
SimAgent* Jobs::sim_ = nullptr;

TEST_F(Jobs, RefreshReadsEachIdentifierOnceAndGetsAnswerFromTheCache) {
  Job job(new TJob(device(), 1));
  IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
  // Before the first refresh there is no cache to answer from, so the get fails and hands out no
  // list.
  EXPECT_EQ(job->get_property_list(ids({0x300}).get(), &out), NPmdResult::NOT_REFRESHED);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(job->refresh(ids({}).get()), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(job->refresh(nullptr), NPmdResult::BAD_ARGUMENT);

  int gets = sim_->gets();
  // The repeated 0x302 is dropped before conversion and the first occurrences keep their order.
  // The remaining ids share a single request, hence gets + 1.
  ASSERT_EQ(job->refresh(ids({0x302, 0x302, 0x300, 0x30F}).get()), 0);
  EXPECT_EQ(sim_->gets(), gets + 1);
  ASSERT_EQ(job->asked.size(), 1u);
  EXPECT_EQ(job->asked[0], (std::vector<unsigned long>{0x302, 0x300, 0x30F}));

  // Gets never reach the device: copies of the cached entries in the order
  // asked, duplicates repeated.
  gets = sim_->gets();
  EXPECT_EQ(texts(job.get(), {0x300, 0x302, 0x300, 0x30F}),
            (std::vector<std::string>{"sim-text", "101", "sim-text", "-1005"}));
  // 0x301 was not part of the refresh. One id missing from the cache fails the whole call, and the
  // entry for 0x300 is not returned either.
  EXPECT_TRUE(texts(job.get(), {0x300, 0x301}, NPmdResult::BAD_ARGUMENT).empty());
  EXPECT_EQ(sim_->gets(), gets);

  // A handed-out list keeps its texts when a refresh replaces the cache.
  ASSERT_EQ(job->get_property_list(ids({0x300}).get(), &out), 0);
  // This refresh names 0x30F alone, so the new cache has no 0x300 any more and the last get of the
  // test fails.
  ASSERT_EQ(job->refresh(ids({0x30F}).get()), 0);
  EXPECT_EQ(sim_->gets(), gets);  // nothing to read: no request
  EXPECT_EQ(text_of(items(out).front()), "sim-text");
  out->release();
  EXPECT_EQ(texts(job.get(), {0x300}, NPmdResult::BAD_ARGUMENT).size(), 0u);
}

TEST_F(Jobs, JobObjectAnswers) {
  Job job(new TJob(device(), 2));
  EXPECT_EQ(job->get_class_id(), IPmd::CLASS_PRINT_JOB);
  // Comparing with the static_cast result checks that the query returns the pointer adjusted to
  // the right base, not just the object's address.
  EXPECT_EQ(query<IPmdJob>(job.get(), NPmdInterfaceId::JOB), static_cast<IPmdJob*>(job.get()));
  EXPECT_EQ(query<IPmdObject>(job.get(), NPmdInterfaceId::ROOT), static_cast<IPmdObject*>(job.get()));
  long rc = 0;
  EXPECT_EQ(query<void>(job.get(), NPmdInterfaceId::CONVERTER_FOR_SET_PROPERTY, &rc), nullptr);
  EXPECT_EQ(rc, NPmdResult::UNKNOWN_INTERFACE);
  // Starts with a non-null pointer, so the null check afterwards proves that the failed call
  // cleared it.
  void* iface = &rc;
  EXPECT_EQ(job->create_interface(NPmdInterfaceId::JOB, &iface), NPmdResult::UNKNOWN_INTERFACE);
  EXPECT_EQ(iface, nullptr);
  // The calls all run while the braced list is built. The loop then checks their collected
  // results.
  for (long r : {job->cancel(), job->pause(), job->resume(), job->promote(),
                 job->set_property_list(Values().number(0x300, 1).get(), nullptr),
                 job->create_object_list(IPmd::CLASS_JOB, nullptr)})
    EXPECT_EQ(r, NPmdResult::NOT_SUPPORTED);
  IPmcPtrList<IPmd::CSupportedProperty>* supported = nullptr;
  ASSERT_EQ(job->create_supported_property_list(&supported), 0);
  EXPECT_EQ(items(supported).size(), 1u);
  supported->release();
}

TEST_F(Jobs, ListLookupsInInsertionOrder) {
  std::unique_ptr<CPmdPrinterJobList, Release> list(new CPmdPrinterJobList(device()));
  // A marker that is never dereferenced. Finding null afterwards shows that a lookup without a
  // match returns 0 and still writes its output.
  IPmdJob* found = reinterpret_cast<IPmdJob*>(0x1);
  EXPECT_EQ(list->find_by_job_client_id("", &found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(list->find_latest_job(&found), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(list->add_tail(nullptr), NPmdResult::BAD_ARGUMENT);

  // The list takes over these jobs, and the raw pointers stay usable for comparison while it holds
  // them. The fourth has a given empty client id, which the empty search text below must not
  // match.
  TJob* jobs[] = {refreshed(1), refreshed(2), refreshed(3), refreshed(4, "")};
  for (TJob* j : jobs) ASSERT_EQ(list->add_tail(j), 0);
  struct Case {
    const char* text;
    IPmdJob* job;
  };
  // Exact, case-sensitive matches; an empty client id matches nothing.
  for (Case c : {Case{"102", jobs[1]}, Case{"101", jobs[0]}, Case{"10", nullptr}, Case{"", nullptr}}) {
    found = reinterpret_cast<IPmdJob*>(0x1);
    EXPECT_EQ(list->find_by_job_client_id(c.text, &found), 0) << c.text;
    EXPECT_EQ(found, c.job) << c.text;
  }
  EXPECT_EQ(list->find_latest_job(&found), 0);
  EXPECT_EQ(found, jobs[3]);
  // A separate object that was never refreshed. It matches jobs[1] because both have the instance
  // "1.2", so this lookup needs no cache.
  Job other(new TJob(device(), 2));
  EXPECT_EQ(list->find_by_job_object(other.get(), &found), 0);
  EXPECT_EQ(found, jobs[1]);

  // A job never refreshed ends the walk with its error.
  ASSERT_EQ(list->add_tail(new TJob(device(), 5)), 0);
  found = reinterpret_cast<IPmdJob*>(0x1);
  // "none" passes the four refreshed jobs, reaches the fifth and returns its error with the marker
  // untouched. "103" below succeeds because the walk stops at the third job before it gets there.
  EXPECT_EQ(list->find_by_job_client_id("none", &found), NPmdResult::NOT_REFRESHED);
  EXPECT_EQ(found, reinterpret_cast<IPmdJob*>(0x1));
  EXPECT_EQ(list->find_by_job_client_id("103", &found), 0);
  EXPECT_EQ(found, jobs[2]);

  // remove_at unlinks without destroying; the caller owns the job then.
  IPmcPosition* at = list->create_head_position(nullptr);
  // Removes jobs[0] and leaves the position on its successor, jobs[1]. Of the five jobs four
  // remain.
  list->remove_at(at);
  EXPECT_EQ(list->get_data(at), jobs[1]);
  list->destroy_position(at);
  EXPECT_EQ(list->get_count(), 4u);
  Job taken(jobs[0]);

  // Filled from the head only, the latest job is the first one added.
  std::unique_ptr<CPmdPrinterJobList, Release> heads(new CPmdPrinterJobList(device()));
  // add_head puts the second job in front, giving the order 2, 1. The latest job is taken from the
  // tail, so it is this one.
  TJob* first = new TJob(device(), 1);
  ASSERT_EQ(heads->add_head(first), 0);
  ASSERT_EQ(heads->add_head(new TJob(device(), 2)), 0);
  EXPECT_EQ(heads->find_latest_job(&found), 0);
  EXPECT_EQ(found, first);
  EXPECT_NE(heads->get_duplicator(), nullptr);
}

// The cache is replaced on one thread while another reads it: the reader
// always sees a whole list (run under ThreadSanitizer and AddressSanitizer).
TEST_F(Jobs, ReadersNeverSeeADestroyedCache) {
  Job job(new TJob(device(), 3));
  ASSERT_EQ(job->refresh(ids({0x300, 0x302}).get()), 0);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, wrong{0};
  // The reader asks in the order 0x300, 0x302 while the writer refreshes in the reverse order.
  // Results follow the order asked, so the name comes first whichever cache is in place.
  std::thread reader([&] {
    auto list = ids({0x300, 0x302});
    while (!done.load()) {
      IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
      if (job->get_property_list(list.get(), &out) != 0) {
        ++wrong;
        continue;
      }
      auto e = items(out);
      if (e.size() != 2 || text_of(e[0]) != "sim-text" || text_of(e[1]) != "103") ++wrong;
      out->release();
      ++reads;
    }
  });
  // The wait that follows keeps the reader running until it has counted 30 reads, since these
  // refreshes could otherwise finish before the reader had done any.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(job->refresh(ids({0x302, 0x300}).get()), 0);
  while (reads.load() < 30) std::this_thread::yield();
  // Must come before join(), because the reader loops until it sees this flag.
  done = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Jobs, FaultHistoryReadsTheTableRowByRow) {
  THistory history(device());
  IPmcPtrList<IPmdSystemFault>* out = nullptr;
  EXPECT_EQ(history.create_system_fault_list(nullptr), NPmdResult::BAD_ARGUMENT);
  // The missing time of the second row does not fail the list. That fault is still delivered and
  // answers NOT_SUPPORTED for its time alone.
  ASSERT_EQ(history.create_system_fault_list(&out), 0);
  auto faults = pointers(out);
  ASSERT_EQ(faults.size(), 3u);
  for (std::size_t i = 0; i < faults.size(); ++i) {
    long code = 0;
    const char* text = nullptr;
    NPmdTypes::CTime time{};
    EXPECT_EQ(faults[i]->get_code(&code), 0);
    // The column holds 501, 502 and 503. Code and description come from the same value, so the
    // text must equal the printed code.
    EXPECT_EQ(code, 501 + static_cast<long>(i));
    EXPECT_EQ(faults[i]->get_description(&text), 0);
    EXPECT_STREQ(text, std::to_string(code).c_str());
    // The second row has no time.
    EXPECT_EQ(faults[i]->get_time(&time), i == 1 ? NPmdResult::NOT_SUPPORTED : 0);
    if (i != 1) {
      EXPECT_EQ(static_cast<std::size_t>(time.hour), 10 + i);
    }
  }
  // Comes last because the fault pointers in the vector come from this list.
  out->release();
}

TEST(Faults, SystemFaultValuesAndCopies) {
  CPmdSystemFault fault;
  long code = 0;
  const char* text = nullptr;
  NPmdTypes::CTime time{};
  // A field that was never set answers NOT_SUPPORTED, which keeps it apart from a code that was
  // set to zero.
  EXPECT_EQ(fault.get_code(&code), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(fault.get_description(&text), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(fault.get_time(&time), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(fault.get_code(nullptr), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(fault.set_description(nullptr), NPmdResult::BAD_ARGUMENT);
  ASSERT_EQ(fault.set_description("paper jam"), 0);
  ASSERT_EQ(fault.set_code(-12), 0);
  // Taken before the description changes, so the copy must keep "paper jam" when the original
  // becomes "toner". The time that was never set stays unset in the copy too.
  CPmdSystemFault copy(fault);
  ASSERT_EQ(fault.set_description("toner"), 0);
  EXPECT_EQ(copy.get_description(&text), 0);
  EXPECT_STREQ(text, "paper jam");
  EXPECT_EQ(copy.get_code(&code), 0);
  EXPECT_EQ(code, -12);
  EXPECT_EQ(copy.get_time(&time), NPmdResult::NOT_SUPPORTED);
}

TEST(Faults, PrinterErrorCloneIsIndependent) {
  auto* error = new CPmdPrinterError;
  ASSERT_EQ(error->set_event(42), 0);
  IPmdPrinterError* clone = nullptr;
  ASSERT_EQ(error->clone(&clone), 0);
  // Changes the original after cloning. The clone still has to answer 42.
  error->set_event(7);
  long event = 0;
  EXPECT_EQ(clone->get_event(&event), 0);
  EXPECT_EQ(event, 42);
  EXPECT_EQ(clone->get_event(nullptr), NPmdResult::BAD_ARGUMENT);
  void* face = nullptr;
  EXPECT_EQ(clone->query_interface(NPmdInterfaceId::PRINTER_ERROR, &face), 0);
  EXPECT_EQ(face, clone);
  // face still holds the clone from the query above, so the null check that follows shows a failed
  // query clearing it.
  EXPECT_EQ(clone->query_interface(NPmdInterfaceId::OBJECT, &face), NPmdResult::UNKNOWN_INTERFACE);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(clone->create_interface(NPmdInterfaceId::PRINTER_ERROR, &face), NPmdResult::UNKNOWN_INTERFACE);

  // The lists own what they are given and end it with themselves.
  Own<IPmcPtrList<IPmdPrinterError>> errors(pmd_create_printer_error_list());
  // From here the list is responsible for the error, and after the next call for its clone, so the
  // test destroys neither itself. The same holds for the display line added below.
  ASSERT_EQ(errors->add_tail(error), 0);
  ASSERT_EQ(errors->add_tail(clone), 0);
  Own<IPmcPtrList<IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer>> lines(pmd_create_console_display_buffer_list());
  auto* line = new IPmdPrinterStatus::CPmdPrtConsoleDisplayBuffer;
  line->line_index = 1;
  line->text = pmc_create_asn_value("READY", NPmcAsnDatum::ASNTYPE_OCTET_STRING, nullptr);
  ASSERT_EQ(lines->add_tail(line), 0);
  EXPECT_EQ(lines->get_count(), 1u);
}

}  // namespace
