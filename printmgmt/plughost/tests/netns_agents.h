// Simulated SNMP devices in a network namespace of the test's own, for the
// tests and benchmarks of the device search.
//
// A test program re-runs itself (one test, by its filter) under
// `unshare -rn`, where it brings loopback up; every datagram it sends there,
// broadcasts included, stays inside the namespace, so the devices may sit
// on any loopback address and on the standard SNMP port.  SimAgents then
// starts one snmpsim process with an endpoint per device, each answering
// from its own data (sysObjectID, sysName, sysLocation, ifPhysAddress.1
// and a printer row), selected by the read community and the endpoint.
#pragma once

#include "fd/testsupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace fd::test::netns {

// Set in the copy of the program that runs inside the namespace.
inline bool Inside() { return std::getenv("FD_SEARCH_NETNS_CHILD") != nullptr; }

// Runs FILTER of this program inside a fresh network namespace.  Returns
// the exit status (output in OUT); -1 with WHY when namespaces cannot be
// made here (the caller skips).
inline int RunInside(const std::string& filter, std::string* out, std::string* why) {
  const std::string unshare = find_program("unshare");
  if (unshare.empty() || find_program("ip").empty()) {
    *why = "unshare or ip is missing";
    return -1;
  }
  if (run({unshare, "-rn", "true"}) != 0) {
    *why = "network namespaces are not allowed here; the search over simulated devices is not run";
    return -1;
  }
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
    *why = "the program's own path is unknown";
    return -1;
  }
  return run({"/usr/bin/env", "FD_SEARCH_NETNS_CHILD=1", unshare, "-rn", self, "--gtest_filter=" + filter}, out);
}

// Inside the namespace: loopback up, and a route for the limited broadcast.
inline bool PrepareLoopback() {
  const std::string ip = find_program("ip");
  return run({ip, "link", "set", "lo", "up"}) == 0 && run({ip, "route", "replace", "default", "dev", "lo"}) == 0;
}

struct Device {
  std::string host;           // listening address
  std::string sys_object_id;  // dotted
  std::string name;
  std::string location;
  std::string mac;  // twelve hex digits
};

class SimAgents {
 public:
  // Starts snmpsim for DEVICES (answering COMMUNITY) on PORT; ready() tells
  // whether every endpoint answered in time.  One process serves IPv4 or
  // IPv6 addresses, not both.
  SimAgents(const std::vector<Device>& devices, const std::string& community, int port = 161)
      : dir_("fdsearchsim") {
    const std::string simd = find_program("snmpsimd");
    if (simd.empty()) {
      why_ = "snmpsim is not installed";
      missing_ = true;
      return;
    }
    const std::string data = dir_.file("data"), cache = dir_.file("cache");
    run({"/bin/mkdir", "-p", data + "/" + community, cache});
    // The endpoints of each kind are numbered in the order given: the data
    // file of IPv4 endpoint N is <community>/1.3.6.1.6.1.1.N.snmprec, of
    // IPv6 endpoint N <community>/1.3.6.1.2.1.100.1.2.N.snmprec.
    // The interpreter snmpsim was installed for: the one its script names.
    std::string python = read_text(simd);
    python = python.rfind("#!", 0) == 0 ? python.substr(2, python.find('\n') - 2) : find_program("python3");
    python.erase(0, python.find_first_not_of(' '));
    std::vector<std::string> argv = {python, "-c", kLauncher, simd, "--v2c-arch",
                                     "--data-dir=" + data, "--cache-dir=" + cache,
                                     "--logging-method=file:" + dir_.file("sim.log")};
    int v4 = 0, v6 = 0;
    for (const Device& d : devices) {
      const bool ipv6 = d.host.find(':') != std::string::npos;
      const std::string domain = ipv6 ? "1.3.6.1.2.1.100.1.2." + std::to_string(v6++) : "1.3.6.1.6.1.1." + std::to_string(v4++);
      write_text(data + "/" + community + "/" + domain + ".snmprec",
                 "1.3.6.1.2.1.1.1.0|4|" + d.name + " printer\n"
                 "1.3.6.1.2.1.1.2.0|6|" + d.sys_object_id + "\n"
                 "1.3.6.1.2.1.1.3.0|67|12345\n"
                 "1.3.6.1.2.1.1.5.0|4|" + d.name + "\n"
                 "1.3.6.1.2.1.1.6.0|4|" + d.location + "\n"
                 "1.3.6.1.2.1.2.2.1.6.1|4x|" + d.mac + "\n"
                 "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.5\n"
                 "1.3.6.1.2.1.25.3.2.1.3.1|4|" + d.name + " model\n");
      argv.push_back(ipv6 ? "--agent-udpv6-endpoint=[" + d.host + "]:" + std::to_string(port)
                          : "--agent-udpv4-endpoint=" + d.host + ":" + std::to_string(port));
    }
    process_ = Process(argv, dir_.file("sim.out"));
    ready_ = !devices.empty();
    for (const Device& d : devices) ready_ = ready_ && Answers(d.host, port, community);
    if (!ready_) why_ = "snmpsim did not answer: " + read_text(dir_.file("sim.out"));
  }
  ~SimAgents() { process_.stop(); }
  SimAgents(const SimAgents&) = delete;
  SimAgents& operator=(const SimAgents&) = delete;

  bool ready() const { return ready_; }
  // snmpsim is not installed (a test skips); any other failure is one.
  bool missing() const { return missing_; }
  const std::string& why() const { return why_; }

 private:
  // snmpsim refuses to run as root without dropping to another user, which a
  // user namespace cannot map; inside the namespace there is nothing to
  // protect, so the launcher keeps the user it was started as.
  static constexpr const char* kLauncher =
      "import sys; from snmpsim import daemon; daemon.dropPrivileges = lambda user, group: None; "
      "sys.argv = sys.argv[1:]; exec(compile(open(sys.argv[0]).read(), sys.argv[0], 'exec'))";

  bool Answers(const std::string& host, int port, const std::string& community) {
    const std::string get = find_program("snmpget");
    for (int i = 0; i < 150; ++i) {
      const std::string agent = host.find(':') != std::string::npos ? "udp6:[" + host + "]" : host;
      if (!get.empty() && run({get, "-v1", "-c", community, "-t", "0.2", "-r", "0", agent + ":" + std::to_string(port),
                                "1.3.6.1.2.1.1.2.0"}) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  TempDir dir_;
  Process process_;
  bool ready_ = false;
  bool missing_ = false;
  std::string why_;
};

}  // namespace fd::test::netns
