// The KCMI printer's trap subjects with real traps: snmptrap sends job and
// alert traps from the scripted snmpd peer's address to the trap receiver;
// the peer logs the registration of this PC.
#include "CPmdKCMIPrinter.h"
#include "CPmdKCMIPrinterJob.h"
#include "CPmdKCMITrapSubject.h"
#include "kcmi_support.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace kcmitest;

const std::string kArc = fd::test::kDeviceArc;
// Base OID of the job notification. A client's own jobs come under this OID with the client id
// appended, as with 7.7.7 in the last test.
const std::string kJobTrap = kArc + ".3065";
// The scripted peer listens on this loopback address and snmptrap sends from it, so a trap appears
// to come from the device itself.
const char* kHost = "127.0.0.206";

class TestPrinter final : public CPmdKCMIPrinter {
 public:
  using CPmdKCMIPrinter::CPmdKCMIPrinter;
};

// Keeps every object it receives (so that copies can be told apart) and
// runs an optional hook inside update.
template <class T>
class Observer final : public IPmdObserver<T> {
 public:
  // The observer owns what it was given, so pointers taken from got() die with it.
  ~Observer() override {
    for (T o : m_got) o->destroy();
  }
  void update(T object) override {
    // The hook is copied under the lock but run without it, so it may call back into this observer
    // or the subject without deadlock. The object is stored only after the hook returns, so a
    // successful wait_for also means that the hook has finished and its results can be read.
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> g(m_lock);
      hook = m_hook;
    }
    if (hook) hook();
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_got.push_back(object);
    }
    m_cv.notify_all();
  }
  bool wait_for(std::size_t n) {
    std::unique_lock<std::mutex> g(m_lock);
    // Satisfied by n or more objects, so a test that needs an exact count must check the size
    // afterwards. Gives false after ten seconds.
    return m_cv.wait_for(g, std::chrono::seconds(10), [&] { return m_got.size() >= n; });
  }
  std::vector<T> got() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_got;
  }
  void on_update(std::function<void()> hook) {
    // A null hook clears the old one, but an update that has already copied the old hook still
    // runs it.
    std::lock_guard<std::mutex> g(m_lock);
    m_hook = std::move(hook);
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::vector<T> m_got;
  std::function<void()> m_hook;
};
using JobObserver = Observer<IPmdJob*>;

std::string instance_of(IPmdJob* job) { return dynamic_cast<CPmdPrinterJob*>(job)->get_instanceId(); }

// Sends a v2c notification OID with VARBINDS ("oid type value" triples)
// from the device's address.
void send_v2c(int port, const std::string& oid, const std::vector<std::string>& varbinds) {
  std::vector<std::string> argv = {fd::test::find_program("snmptrap"), "-m", "", std::string("--clientaddr=") + kHost,
                                   "-v2c", "-c", "public", "127.0.0.1:" + std::to_string(port), "", oid};
  argv.insert(argv.end(), varbinds.begin(), varbinds.end());
  std::string out;
  // A fatal assertion leaves only this helper; the calling test carries on with its next
  // statement.
  ASSERT_EQ(fd::test::run(argv, &out), 0) << out;
}

// In v1 the OID travels as the enterprise, with generic trap 6 (enterprise specific) and the
// specific number beside it. The host appears twice: as the packet's source and as the agent
// address inside the trap.
void send_v1(int port, const std::string& enterprise, int specific, const std::vector<std::string>& varbinds) {
  std::vector<std::string> argv = {fd::test::find_program("snmptrap"), "-m", "", std::string("--clientaddr=") + kHost,
                                   "-v1", "-c", "public", "127.0.0.1:" + std::to_string(port), enterprise, kHost,
                                   "6", std::to_string(specific), ""};
  argv.insert(argv.end(), varbinds.begin(), varbinds.end());
  std::string out;
  ASSERT_EQ(fd::test::run(argv, &out), 0) << out;
}

// The varbinds of a job trap: the printer's hrDeviceIndex and the job.
std::vector<std::string> job(int printer, const std::string& instance) {
  // For example, job(1, "1.1") gives the device index row 1 with value 1, then job text "1.1".
  return {"1.3.6.1.2.1.25.3.2.1.1." + std::to_string(printer), "i", std::to_string(printer), kArc + ".3007.0", "s",
          instance};
}

// Gives each test a scripted peer, a device that talks to it, a printer with index 1 and a free
// port for the trap receiver. A subject is then used in a fixed order: initialize with the port,
// attach observers, send traps, detach every observer, destroy.
class KCMITraps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // Skipping in SetUp also keeps the test body from running, so the bodies may rely on every
    // member being set.
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
    if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is not installed";
    agent_ = std::make_unique<fd::test::SnmpAgent>(kHost, 1, std::string(KCMI_TEST_DATA) + "/kcmi_jobs_peer.data");
    device_ = make_device(kHost, agent_->port());
    ASSERT_TRUE(device_);
    CPmdSNMPSetting& s = as_device(device_.get())->get_snmp_setting();
    ASSERT_EQ(s.set_read_community("private"), 0);
    ASSERT_EQ(s.set_write_community("private"), 0);
    s.set_timeout(1000);
    s.set_retry_times(0);
    printer_.reset(new TestPrinter(as_device(device_.get()), "1", "10"));
    port_ = fd::test::free_port(false);
  }
  template <class S>
  S* subject(const char* iid) {
    // The cast from void* checks nothing: S must be the very interface that the id names. The
    // tests end each subject with destroy().
    void* made = nullptr;
    return printer_->create_interface(iid, &made) == 0 ? static_cast<S*>(made) : nullptr;
  }
  // Whether the peer logged a SET of this PC's client row to STATUS.
  bool registered(const std::string& status) const {
    // Searches the whole log since the peer started, so a status once seen stays seen. That is why
    // the absence of "6" is checked before the last detach and its presence after it.
    std::istringstream log(agent_->set_log());
    for (std::string line; std::getline(log, line);)
      if (line.rfind("SET .3880.", 0) == 0 && line.size() > status.size() &&
          line.compare(line.size() - status.size() - 1, std::string::npos, " " + status) == 0)
        return true;
    return false;
  }
  // Members are destroyed from the last to the first, so the printer goes before the device it
  // points to, and the peer goes last.
  std::unique_ptr<fd::test::SnmpAgent> agent_;
  Device device_;
  Object printer_;
  int port_ = 0;
};

TEST_F(KCMITraps, JobTrapsReachEachObserverWithItsOwnCopy) {
  auto* s = subject<IPmdTrapSubject<IPmdJob*>>(NPmdInterfaceId::JOB_TRAP_SUBJECT);
  ASSERT_NE(s, nullptr);
  JobObserver a, b, stranger;
  // Attaching needs the receiver's port, which only initialize supplies.
  EXPECT_EQ(s->attach(&a), NPmdResult::NOT_READY);
  ASSERT_EQ(s->initialize(static_cast<unsigned short>(port_), 0), 0);
  EXPECT_EQ(s->initialize(static_cast<unsigned short>(port_), 0), NPmdResult::ALREADY_INITIALIZED);
  EXPECT_EQ(s->attach(nullptr), NPmdResult::BAD_ARGUMENT);
  ASSERT_EQ(s->attach(&a), 0);
  ASSERT_EQ(s->attach(&b), 0);
  EXPECT_TRUE(registered("4")) << agent_->set_log();

  send_v2c(port_, kJobTrap, job(1, "1.1"));
  // The same job as a v1 trap must arrive just like the v2c one, which makes two of the three
  // expected deliveries.
  send_v1(port_, kJobTrap, 1, job(1, "1.1"));
  // Another printer's job and a fax job reach nobody; the last one does.
  send_v2c(port_, kJobTrap, job(2, "1.1"));
  send_v2c(port_, kJobTrap, job(1, "1.4"));
  // Sent last as a marker: once this third job is in, the two traps to be ignored were sent before
  // it.
  send_v2c(port_, kJobTrap, job(1, "1.1"));
  ASSERT_TRUE(a.wait_for(3));
  ASSERT_TRUE(b.wait_for(3));
  // wait_for is content with three or more; the pause lets a wrongly delivered fourth job show up
  // before the exact count.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(a.got().size(), 3u);
  ASSERT_EQ(b.got().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Each observer destroys what it receives, so a shared pointer would be destroyed twice.
    EXPECT_NE(a.got()[i], b.got()[i]);
    EXPECT_EQ(instance_of(a.got()[i]), "1.1");
    EXPECT_EQ(a.got()[i]->get_class_id(), IPmdObject::CLASS_PRINT_JOB);
  }

  // A subject with observers refuses to be destroyed and stays usable, as the detach calls that
  // follow show.
  EXPECT_EQ(s->destroy(), NPmtTrap::ERR_BUSY);
  EXPECT_EQ(s->detach(&stranger), NPmdResult::BAD_ARGUMENT);
  ASSERT_EQ(s->detach(&a), 0);
  // Observer b is still attached, so this PC must stay registered until the second detach.
  EXPECT_FALSE(registered("6"));
  ASSERT_EQ(s->detach(&b), 0);
  EXPECT_TRUE(registered("6")) << agent_->set_log();
  EXPECT_EQ(s->destroy(), 0);
}

TEST_F(KCMITraps, ObserverDetachedDuringADeliveryIsPassedOver) {
  auto* s = subject<IPmdTrapSubject<IPmdJob*>>(NPmdInterfaceId::JOB_TRAP_SUBJECT);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->initialize(static_cast<unsigned short>(port_), 0), 0);
  JobObserver a, b;
  // Both start with the opposite of the expected result, so a hook that never ran fails both
  // checks.
  long self = 0, other = 1;
  a.on_update([&] {
    // b was attached after a and is still waiting for its turn in this delivery; detaching it now
    // must keep the job from it.
    other = s->detach(&b);
    self = s->detach(&a);
  });
  ASSERT_EQ(s->attach(&a), 0);
  ASSERT_EQ(s->attach(&b), 0);
  send_v2c(port_, kJobTrap, job(1, "1.1"));
  ASSERT_TRUE(a.wait_for(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(other, 0);
  EXPECT_EQ(self, NPmtTrap::ERR_BUSY);  // the observer being notified
  EXPECT_TRUE(b.got().empty());
  // The hook refers to locals of this test and would detach again on another trap, so it is
  // removed before the real detach.
  a.on_update(nullptr);
  ASSERT_EQ(s->detach(&a), 0);
  EXPECT_EQ(s->destroy(), 0);
}

// A manager that takes its time to make the job of a trap.
class SlowManager final : public CPmdKCMIPrinterJobManager {
 public:
  using CPmdKCMIPrinterJobManager::CPmdKCMIPrinterJobManager;
  IPmdJob* create_job_object_internal(const IPmaDataAccess* trap, long* result) override {
    {
      // The flag is raised before the sleep, which leaves the test some 300 ms to call detach
      // while the delivery is still in here.
      std::lock_guard<std::mutex> g(lock);
      started = true;
    }
    cv.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return CPmdKCMIPrinterJobManager::create_job_object_internal(trap, result);
  }
  bool wait_started() {
    std::unique_lock<std::mutex> g(lock);
    // The predicate covers a delivery that started before this wait began, whose notification
    // would otherwise be missed.
    return cv.wait_for(g, std::chrono::seconds(10), [&] { return started; });
  }
  std::mutex lock;
  std::condition_variable cv;
  bool started = false;
};

// The receiver refuses to unregister a subject while it delivers to it;
// the last detach asks again until that delivery has ended.
TEST_F(KCMITraps, LastDetachWaitsForARunningDelivery) {
  IPmaTargetBase* target = nullptr;
  ASSERT_EQ(as_device(device_.get())->clone_target(&target), 0);
  auto* manager = new SlowManager(as_device(device_.get()), "1", 17);
  // Built by hand instead of through the printer, because the slow manager has to be put in its
  // place.
  auto* s = new CPmdKCMIJobTrapSubject(target, "1", nullptr, manager, nullptr, false, true);
  ASSERT_EQ(s->initialize(static_cast<unsigned short>(port_), 0), 0);
  JobObserver a;
  ASSERT_EQ(s->attach(&a), 0);
  send_v2c(port_, kJobTrap, job(1, "1.1"));
  ASSERT_TRUE(manager->wait_started());
  // Called from the test's thread, detach waits and succeeds; called from inside the observer's
  // own update, as in the test before, it gives ERR_BUSY.
  EXPECT_EQ(s->detach(&a), 0);
  EXPECT_EQ(s->get_state(), 1);
  EXPECT_TRUE(a.got().empty());  // the job came while the subject was leaving
  EXPECT_EQ(s->destroy(), 0);
}

TEST_F(KCMITraps, AlertsAndClientJobs) {
  auto* alerts = subject<IPmdTrapSubject<IPmdPrinterError*>>(NPmdInterfaceId::PRINTER_TRAP_SUBJECT);
  auto* client = subject<IPmdClientJobTrapSubject>(NPmdInterfaceId::CLIENT_JOB_TRAP_SUBJECT);
  ASSERT_NE(alerts, nullptr);
  ASSERT_NE(client, nullptr);
  Observer<IPmdPrinterError*> errors;
  JobObserver mine;
  EXPECT_EQ(client->attach(&mine), NPmdResult::NOT_READY);
  ASSERT_EQ(alerts->initialize(static_cast<unsigned short>(port_), 0), 0);
  // Both subjects share one port, so each trap has to be sorted to the right one by its OID.
  ASSERT_EQ(client->initialize("7.7.7", static_cast<unsigned short>(port_), 0), 0);
  EXPECT_EQ(client->initialize("7.7.7", static_cast<unsigned short>(port_), 0), NPmdResult::ALREADY_INITIALIZED);
  ASSERT_EQ(alerts->attach(&errors), 0);
  ASSERT_EQ(client->attach(&mine), 0);

  // A critical paper jam.
  const std::string alert = "1.3.6.1.2.1.43.18.1.1.";
  // Alert rows are keyed by printer and alert number: 1.5 is alert 5 of printer 1.
  send_v2c(port_, "1.3.6.1.2.1.43.18.2.0.1",
           {alert + "2.1.5", "i", "3", alert + "4.1.5", "i", "13", alert + "5.1.5", "i", "1", alert + "6.1.5", "i",
            "0", alert + "7.1.5", "i", "8"});
  // Another client's job, then this client's.
  send_v2c(port_, kJobTrap + ".8.8.8", job(1, "1.1"));
  // Sent after the foreign job, so its arrival shows that the other trap went out earlier; the
  // later count of one proves that trap was dropped.
  send_v2c(port_, kJobTrap + ".7.7.7", job(1, "1.1"));
  ASSERT_TRUE(errors.wait_for(1));
  ASSERT_TRUE(mine.wait_for(1));
  long event = 0;
  ASSERT_EQ(errors.got()[0]->get_event(&event), 0);
  // The whole mask is compared, 0x10100A, so a surplus flag fails as well as a missing one.
  EXPECT_EQ(event, 0x100000 | 0x1000 | 0x2 | 0x8);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(mine.got().size(), 1u);

  EXPECT_EQ(client->destroy(), NPmtTrap::ERR_BUSY);
  ASSERT_EQ(client->detach(&mine), 0);
  ASSERT_EQ(alerts->detach(&errors), 0);
  EXPECT_EQ(client->destroy(), 0);
  EXPECT_EQ(alerts->destroy(), 0);
}

}  // namespace
