// Observers and trap sending for the trap receiver's tests.
#pragma once

#include "fd/testsupport.h"
#include "pmaMibCatalog.h"
#include "pmtTrap.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The catalogue places trap id 1907 at this OID.
inline const std::string kTrapOid = "1.3.6.1.4.1.8072.9999.9999.1907";

class RecordingObserver : public IPmtObserver {
 public:
  void update(IPmaDataAccess* trap) override {
    std::string oid = trap->get_notification_oid();
    std::string sender = trap->get_sender_address();
    trap->release();
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> g(lock_);
      hook = on_update_;
    }
    if (hook) hook();
    {
      std::lock_guard<std::mutex> g(lock_);
      oids_.push_back(oid);
      senders_.push_back(sender);
    }
    cv_.notify_all();
  }
  bool wait_for(std::size_t n, int seconds = 10) {
    std::unique_lock<std::mutex> g(lock_);
    return cv_.wait_for(g, std::chrono::seconds(seconds), [&] { return oids_.size() >= n; });
  }
  std::vector<std::string> oids() {
    std::lock_guard<std::mutex> g(lock_);
    return oids_;
  }
  std::vector<std::string> senders() {
    std::lock_guard<std::mutex> g(lock_);
    return senders_;
  }
  // Called at each delivery before it is recorded; set by the test while the
  // listener delivers, hence under the lock.
  void set_on_update(std::function<void()> hook) {
    std::lock_guard<std::mutex> g(lock_);
    on_update_ = std::move(hook);
  }

 private:
  std::mutex lock_;
  std::function<void()> on_update_;
  std::condition_variable cv_;
  std::vector<std::string> oids_, senders_;
};

// Sends one v2c (or v1 when V1) trap with snmptrap from FROM to 127.0.0.1:PORT.
inline void send_trap(int port, const std::string& oid, const std::string& from = "127.0.0.1") {
  std::string out;
  int rc = fd::test::run({fd::test::find_program("snmptrap"), "-m", "", "--clientaddr=" + from, "-v2c", "-c",
                          "public", "127.0.0.1:" + std::to_string(port), "", oid},
                         &out);
  ASSERT_EQ(rc, 0) << out;
}

inline IPmtTarget* make_trap_target(const char* device_host, unsigned short device_port, unsigned short trap_port,
                                    long trap_id = 1907, const char* filter = "") {
  long rc = 0;
  IPmaCommunityTarget* device = pma_create_community_target(&rc);
  device->set_version(NPmaTarget::VERSION_2C);
  device->set_read_community("public");
  device->set_write_community("private");
  device->set_address(device_host, 1, device_port);
  device->set_timeout(1000);
  IPmtTarget* t = pmt_create_trap_target(&rc);
  t->set_target(device);
  if (trap_port) t->set_port(trap_port);
  t->set_trap_id(trap_id);
  t->set_filter(filter);
  return t;
}

// Unregisters O once no delivery to it is running: right after an update
// has returned, the receiver may still hold the observer's delivery mark.
inline long unregister_when_idle(IPmtTrapManager* manager, IPmtObserver* o) {
  long rc = manager->unregister_observer(o);
  for (int i = 0; i < 500 && rc == NPmtTrap::ERR_BUSY; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rc = manager->unregister_observer(o);
  }
  return rc;
}

struct TrapTargetDeleter {
  void operator()(IPmtTarget* t) const { t->destroy(); }
};
using TrapTarget = std::unique_ptr<IPmtTarget, TrapTargetDeleter>;
