// The sysObjectID reader against snmpd and against many simulated devices.
#include "pmsSysObjectId.h"
#include "snmp_testpeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>

using NHarrowApplication::NSNMPSysObjectID::GetSysObjectID;
using NHarrowApplication::NSNMPSysObjectID::ISysObjectID;

namespace {

// Plain copies of a result, so that they outlive the released object and can be handed over from
// another thread.
struct Read {
  long rc;
  std::string host, id;
};

// Runs one read and releases the object after copying its texts. When the call gives no object,
// both texts stay empty and only the code tells what happened.
Read read(const std::string& host, int port, const char* community, unsigned long timeout = 1000,
          unsigned long retries = 1) {
  ISysObjectID* out = nullptr;
  Read r{GetSysObjectID(host.c_str(), static_cast<unsigned short>(port), community, timeout, retries, &out), {}, {}};
  if (out) {
    r.host = out->get_host();
    r.id = out->get_sys_object_id();
    out->release();
  }
  return r;
}

TEST(SysObjectId, ReadsTheAgentsIdAsDottedText) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  fd::test::SnmpAgent agent;
  Read r = read("127.0.0.1", agent.port(), "public");
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.id, fd::test::kSysObjectId);  // no leading dot
  EXPECT_EQ(r.host, "127.0.0.1");
  EXPECT_EQ(read("localhost", agent.port(), "public").id, fd::test::kSysObjectId);
}

// Three failures with different codes: no place for the result, a device that stays silent, and a
// name that cannot be resolved.
TEST(SysObjectId, FailuresGiveCodesAndNoObject) {
  ISysObjectID* out = nullptr;
  EXPECT_EQ(GetSysObjectID("127.0.0.1", 161, "public", 100, 0, nullptr), -2);
  // One retry makes two attempts of 200 ms each before the time-out is reported.
  Read silent = read("127.0.0.1", fd::test::free_port(false), "public", 200, 1);
  EXPECT_EQ(silent.rc, -203);  // time-out after both attempts
  EXPECT_TRUE(silent.id.empty());
  // The top-level name "invalid" is reserved and never resolves, so this does not depend on the
  // network's name server.
  EXPECT_EQ(GetSysObjectID("no-such-host.invalid", 161, "public", 100, 0, &out), -10);
  EXPECT_EQ(out, nullptr);
}

// Several simulated devices on their own loopback addresses, read at once.
TEST(SysObjectId, ManySimulatedDevicesInParallel) {
  const std::string simd = fd::test::find_program("snmpsimd");
  if (simd.empty()) GTEST_SKIP() << "snmpsim is not installed";
  fd::test::TempDir dir("fdsim");
  const std::string data = dir.file("data"), cache = dir.file("cache");
  fd::test::run({"/bin/mkdir", "-p", data, cache});
  constexpr int kDevices = 6;
  // snmpsim picks the data file by the community name, so community "dev3" reads dev3.snmprec. Its
  // one record gives sysObjectID, with type tag 6 for an object identifier, and a last arc of 103
  // that tells this device from the others.
  for (int i = 1; i <= kDevices; ++i)
    fd::test::write_text(data + "/dev" + std::to_string(i) + ".snmprec",
                         "1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.8072.3.2." + std::to_string(100 + i) + "\n");
  // The simulator may run as another user below, who must read the data and write the cache and
  // the log. The capital X adds the search right to folders without making plain files executable.
  fd::test::run({"/bin/chmod", "-R", "a+rwX", dir.path()});
  const int port = fd::test::free_port(false);
  std::vector<std::string> argv = {simd, "--data-dir=" + data, "--cache-dir=" + cache,
                                   "--logging-method=file:" + dir.file("sim.log")};
  // snmpsim will not serve as root unless it is told which user and group to change to.
  if (geteuid() == 0) {
    argv.push_back("--process-user=nobody");
    argv.push_back("--process-group=nogroup");
  }
  for (int i = 1; i <= kDevices; ++i)
    argv.push_back("--agent-udpv4-endpoint=127.0.0." + std::to_string(20 + i) + ":" + std::to_string(port));
  fd::test::Process sim(argv, dir.file("sim.out"));
  bool up = false;
  // The simulator needs time to start, so the first device is asked until it answers. A try costs
  // at most about 200 ms of waiting and a pause of 100 ms, which bounds the loop at some 30
  // seconds.
  for (int i = 0; i < 100 && !up; ++i) {
    up = read("127.0.0.21", port, "dev1", 200, 0).rc == 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(up) << fd::test::read_text(dir.file("sim.out"));
  // Each read runs on its own thread. The loop variable is captured by value, because it moves on
  // while the threads run.
  std::vector<std::future<Read>> reads;
  for (int i = 1; i <= kDevices; ++i)
    reads.push_back(std::async(std::launch::async, [i, port] {
      const std::string community = "dev" + std::to_string(i);
      return read("127.0.0." + std::to_string(20 + i), port, community.c_str());
    }));
  for (int i = 1; i <= kDevices; ++i) {
    // get() waits for that read to end. Host and id are both compared with the device's number, so
    // an answer that reached the wrong caller would show.
    Read r = reads[i - 1].get();
    EXPECT_EQ(r.rc, 0) << i;
    EXPECT_EQ(r.host, "127.0.0." + std::to_string(20 + i));
    EXPECT_EQ(r.id, "1.3.6.1.4.1.8072.3.2." + std::to_string(100 + i));
  }
}

}  // namespace
