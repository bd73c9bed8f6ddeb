// The legacy printer's trap subjects against the scripted peer, which also
// takes the trap client registration, with traps sent by snmptrap from the
// peer's address to the receiver's loopback port.
#include "CPmdLegacyJob.h"
#include "CPmdLegacyPrinter.h"
#include "CPmdLegacyPrinterStatus.h"
#include "CPmdLegacyTrapSubject.h"
#include "legacy_support.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace legacytest;

// Keeps what it is given (and destroys it at the end).
template <class T>
class Collector : public IPmdObserver<T> {
 public:
  ~Collector() override {
    for (T o : objects_) o->destroy();
  }
  void update(T object) override {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> g(lock_);
      objects_.push_back(object);
      hook = hook_;
    }
    if (hook) hook();
    // Notified under the lock: a waiter that sees its count cannot go on
    // (and destroy this collector) before the delivery thread is done with it.
    std::lock_guard<std::mutex> g(lock_);
    cv_.notify_all();
  }
  bool wait_for(std::size_t n) {
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::seconds(10), [&] { return objects_.size() >= n; });
  }
  std::vector<T> objects() {
    std::lock_guard<std::mutex> g(lock_);
    return objects_;
  }
  void on_update(std::function<void()> hook) {
    std::lock_guard<std::mutex> g(lock_);
    hook_ = std::move(hook);
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  std::function<void()> hook_;
  std::vector<T> objects_;
};

const std::string kArc = fd::test::kDeviceArc;

// Detaches the last observer of a subject. The subject itself retries the
// receiver's busy answer for about a second; on a loaded machine the
// delivery thread may not get back to the receiver within that, so the
// busy answer (-7, which callers may retry) is retried here for longer.
// Giving up early would destroy observers the receiver still holds.
template <class S, class O>
long detach_last(S* subject, O* observer) {
  long rc = subject->detach(observer);
  for (int i = 0; i < 300 && rc == -7; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rc = subject->detach(observer);
  }
  return rc;
}

class LegacyTrapSubjects : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    if (IsSkipped()) return;
    if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is not installed";
    port_ = static_cast<unsigned short>(fd::test::free_port(false));
    list_ = std::make_unique<ObjectList>(device_.get(), IPmd::CLASS_SUBDEVICE);
    ASSERT_EQ(list_->objects().size(), 1u);
    printer_ = list_->objects().front();
  }
  template <class S>
  S* subject(const char* iid) {
    void* out = nullptr;
    EXPECT_EQ(printer_->create_interface(iid, &out), 0);
    return static_cast<S*>(out);
  }
  // One v2c trap of TRAP_ID from the peer's address, with VARBINDS (OID
  // below the device arc, type letter, value).
  void send(long trap_id, const std::vector<std::array<std::string, 3>>& varbinds, const std::string& filter = "") {
    std::vector<std::string> args = {fd::test::find_program("snmptrap"), "-m", "", std::string("--clientaddr=") + kPeerHost,
                                     "-v2c", "-c", "public", "127.0.0.1:" + std::to_string(port_), "",
                                     kArc + "." + std::to_string(trap_id) + (filter.empty() ? "" : "." + filter)};
    for (const auto& v : varbinds) {
      args.push_back(kArc + "." + v[0]);
      args.push_back(v[1]);
      args.push_back(v[2]);
    }
    std::string out;
    ASSERT_EQ(fd::test::run(args, &out), 0) << out;
  }
  int registrations(const std::string& value) {
    std::string log = agent_->set_log();
    int n = 0;
    for (auto at = log.find("SET .3880."); at != std::string::npos; at = log.find("SET .3880.", at + 1)) {
      auto end = log.find('\n', at);
      if (log.compare(end - value.size() - 1, value.size() + 1, " " + value) == 0) ++n;
    }
    return n;
  }

  unsigned short port_ = 0;
  std::unique_ptr<ObjectList> list_;
  IPmdObject* printer_ = nullptr;
};

TEST_F(LegacyTrapSubjects, PrinterErrorsToEachObserverAndTheStates) {
  using Subject = IPmdTrapSubject<IPmdPrinterError*>;
  Subject* s = subject<Subject>(NPmdLegacyPrinterInterfaceId::PRINTER_TRAP_SUBJECT);
  ASSERT_NE(s, nullptr);
  auto* core = dynamic_cast<CPmdLegacyTrapSubjectCore*>(s);
  ASSERT_NE(core, nullptr);
  Collector<IPmdPrinterError*> a, b;
  EXPECT_EQ(s->attach(&a), NPmdResult::NOT_READY);
  EXPECT_EQ(s->detach(&a), NPmdResult::NOT_READY);
  EXPECT_EQ(core->get_state(), 0);
  ASSERT_EQ(s->initialize(port_, 0), 0);
  EXPECT_EQ(s->initialize(port_, 0), NPmdResult::ALREADY_INITIALIZED);
  EXPECT_EQ(core->get_trap_target()->get_trap_id(), NPmdLegacyJobMib::PRINTER_TRAP);
  EXPECT_EQ(core->get_state(), 1);
  EXPECT_EQ(s->attach(nullptr), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(s->detach(&a), NPmdResult::NOT_REFRESHED);  // nothing attached, not registered

  // Two observers: one registration on the device.
  ASSERT_EQ(s->attach(&a), 0);
  ASSERT_EQ(s->attach(&b), 0);
  EXPECT_EQ(core->get_state(), 2);
  EXPECT_EQ(registrations("4"), 1) << agent_->set_log();
  EXPECT_EQ(s->destroy(), NPmdResult::NOT_REFRESHED);

  send(NPmdLegacyJobMib::PRINTER_TRAP, {{{"12021.1", "i", std::to_string(static_cast<std::int32_t>(0xC0010001u))}}});
  ASSERT_TRUE(a.wait_for(1));
  ASSERT_TRUE(b.wait_for(1));
  ASSERT_EQ(a.objects().size(), 1u);
  IPmdPrinterError* ea = a.objects()[0];
  IPmdPrinterError* eb = b.objects()[0];
  EXPECT_NE(ea, eb);  // a copy each
  long event = 0;
  EXPECT_EQ(ea->get_event(&event), 0);
  EXPECT_EQ(event, 0x9000);
  EXPECT_EQ(eb->get_event(&event), 0);
  EXPECT_EQ(event, 0x9000);

  Collector<IPmdPrinterError*> stranger;
  EXPECT_EQ(s->detach(&stranger), NPmdResult::BAD_ARGUMENT);
  ASSERT_EQ(s->detach(&a), 0);
  EXPECT_EQ(core->get_state(), 2);
  EXPECT_EQ(registrations("6"), 0);
  ASSERT_EQ(detach_last(s, &b), 0);
  EXPECT_EQ(core->get_state(), 1);
  EXPECT_EQ(registrations("6"), 1) << agent_->set_log();
  EXPECT_EQ(s->destroy(), 0);
}

// An observer that detaches a later one from its update: the later one
// gets nothing of that trap, the others get theirs.
TEST_F(LegacyTrapSubjects, AnObserverDetachingAnotherDuringDelivery) {
  using Subject = IPmdTrapSubject<IPmdPrinterError*>;
  Subject* s = subject<Subject>(NPmdLegacyPrinterInterfaceId::PRINTER_TRAP_SUBJECT);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->initialize(port_, 0), 0);
  Collector<IPmdPrinterError*> first, second, third;
  std::atomic<long> detached{1}, own{1};
  first.on_update([&] {
    detached = s->detach(&second);
    own = s->detach(&first);  // itself, while being notified
  });
  ASSERT_EQ(s->attach(&first), 0);
  ASSERT_EQ(s->attach(&second), 0);
  ASSERT_EQ(s->attach(&third), 0);
  send(NPmdLegacyJobMib::PRINTER_TRAP, {{{"12021.1", "i", "5"}}});
  ASSERT_TRUE(third.wait_for(1));
  EXPECT_EQ(detached, 0);
  EXPECT_EQ(own, NPmdResult::NOT_REFRESHED);
  EXPECT_EQ(first.objects().size(), 1u);
  EXPECT_TRUE(second.objects().empty());
  EXPECT_EQ(s->detach(&second), NPmdResult::BAD_ARGUMENT);
  ASSERT_EQ(s->detach(&first), 0);
  ASSERT_EQ(detach_last(s, &third), 0);  // the last: retried until the receiver lets go
  EXPECT_EQ(s->destroy(), 0);
}

TEST_F(LegacyTrapSubjects, JobsOfJobTrapsAndTheClientFilter) {
  using Subject = IPmdTrapSubject<IPmdJob*>;
  Subject* s = subject<Subject>(NPmdLegacyPrinterInterfaceId::JOB_TRAP_SUBJECT);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->initialize(port_, 0), 0);
  auto* core = dynamic_cast<CPmdLegacyTrapSubjectCore*>(s);
  EXPECT_EQ(core->get_trap_target()->get_trap_id(), NPmdLegacyJobMib::JOB_TRAP);
  EXPECT_STREQ(core->get_trap_target()->get_filter(), "");
  Collector<IPmdJob*> o;
  ASSERT_EQ(s->attach(&o), 0);
  // The scan job 7 is not the printer's: that trap gives nothing.
  send(NPmdLegacyJobMib::JOB_TRAP, {{{"12118.1", "i", "7"}}, {{"12120.1", "i", "4"}}});
  send(NPmdLegacyJobMib::JOB_TRAP, {{{"12118.1", "i", "5"}}, {{"12120.1", "i", "2"}}, {{"12143.1", "s", "abc"}}});
  ASSERT_TRUE(o.wait_for(1));
  ASSERT_EQ(o.objects().size(), 1u);
  auto* job = dynamic_cast<CPmdLegacyJob*>(o.objects()[0]);
  ASSERT_NE(job, nullptr);
  EXPECT_STREQ(job->get_instanceId(), "5");
  std::string id;
  EXPECT_TRUE(job->get_job_client_id(&id));
  EXPECT_EQ(id, "abc");
  ASSERT_EQ(detach_last(s, &o), 0);
  EXPECT_EQ(s->destroy(), 0);

  // The client subject: its filter goes to the inner subject's target.
  for (const char* filter : {"3.97.98.99", ""}) {
    auto* c = subject<IPmdClientJobTrapSubject>(NPmdLegacyPrinterInterfaceId::CLIENT_JOB_TRAP_SUBJECT);
    ASSERT_NE(c, nullptr);
    Collector<IPmdJob*> mine;
    EXPECT_EQ(c->attach(&mine), NPmdResult::NOT_READY);
    ASSERT_EQ(c->initialize(filter, port_, 0), 0);
    EXPECT_EQ(c->initialize(filter, port_, 0), NPmdResult::ALREADY_INITIALIZED);
    auto* inner = dynamic_cast<CPmdLegacyClientJobTrapSubject*>(c)->get_inner();
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(inner->get_trap_target()->get_filter(), filter);
    if (*filter != '\0') {
      ASSERT_EQ(c->attach(&mine), 0);
      EXPECT_EQ(c->destroy(), NPmdResult::NOT_REFRESHED);
      send(NPmdLegacyJobMib::JOB_TRAP, {{{"12118.1", "i", "6"}}, {{"12120.1", "i", "9"}}}, "2.122.122");
      send(NPmdLegacyJobMib::JOB_TRAP, {{{"12118.1", "i", "5"}}, {{"12120.1", "i", "2"}}}, filter);
      ASSERT_TRUE(mine.wait_for(1));
      EXPECT_STREQ(dynamic_cast<CPmdLegacyJob*>(mine.objects()[0])->get_instanceId(), "5");
      ASSERT_EQ(detach_last(c, &mine), 0);
    }
    EXPECT_EQ(c->destroy(), 0);
  }
}

}  // namespace
