// Simulated SNMP devices in a network namespace of the test's own, for the
// tests and benchmarks of the device search.
//
// A test enters a namespace of its own (FD_TEST_IN_OWN_NETWORK_NAMESPACE, a
// benchmark fd::test::rerun_main_in_own_network_namespace); every datagram
// it sends there, broadcasts included, stays inside the namespace, so the
// devices may sit on any loopback address and on the standard SNMP port.
// SimAgents then starts snmpsim (one process, or several side by side for a
// large fleet) with an endpoint per device, each answering from its own
// records (sysObjectID, sysName, sysLocation, ifPhysAddress.1 and a printer
// row, or the caller's template), selected by the read community and the
// endpoint.
#pragma once

#include "fd/testsupport.h"
#include "fd/testsupport/own_network.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fd::test::netns {

struct Device {
  std::string host;           // listening address
  std::string sys_object_id;  // dotted
  std::string name;
  std::string location;
  std::string mac;  // twelve hex digits
};

// Fields of a device's records written in place of "@NAME@", "@LOCATION@",
// "@MAC@", "@SYSOBJECTID@" (or "@OID@") and "@HOST@" in a records template.
inline std::string FillRecords(std::string records, const Device& d) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"@NAME@", &d.name}, {"@LOCATION@", &d.location}, {"@MAC@", &d.mac},
      {"@SYSOBJECTID@", &d.sys_object_id}, {"@OID@", &d.sys_object_id}, {"@HOST@", &d.host}};
  for (const auto& [key, value] : fields)
    for (std::size_t at = records.find(key); at != std::string::npos; at = records.find(key, at + value->size()))
      records.replace(at, std::string(key).size(), *value);
  return records;
}

// The records every device answers with unless the caller gives its own:
// sysDescr, sysObjectID, sysUpTime, sysName, sysLocation, ifPhysAddress.1
// and a printer row of the host resources table.
inline constexpr const char* kDefaultRecords =
    "1.3.6.1.2.1.1.1.0|4|@NAME@ printer\n"
    "1.3.6.1.2.1.1.2.0|6|@SYSOBJECTID@\n"
    "1.3.6.1.2.1.1.3.0|67|12345\n"
    "1.3.6.1.2.1.1.5.0|4|@NAME@\n"
    "1.3.6.1.2.1.1.6.0|4|@LOCATION@\n"
    "1.3.6.1.2.1.2.2.1.6.1|4x|@MAC@\n"
    "1.3.6.1.2.1.25.3.2.1.2.1|6|1.3.6.1.2.1.25.3.1.5\n"
    "1.3.6.1.2.1.25.3.2.1.3.1|4|@NAME@ model\n";

struct SimOptions {
  // The records template of every device (see FillRecords); empty: the
  // default records.
  std::string records;
  // The devices are shared out over this many snmpsim processes started
  // side by side: one process takes about 25 ms per endpoint to start, so a
  // fleet of a thousand starts in a few seconds over four processes instead
  // of half a minute in one.
  int processes = 1;
};

class SimAgents {
 public:
  // Starts snmpsim for DEVICES (answering COMMUNITY) on PORT; ready() tells
  // whether the devices answered in time.  One process serves IPv4 or IPv6
  // addresses, not both.
  SimAgents(const std::vector<Device>& devices, const std::string& community, int port = 161,
            const SimOptions& options = {})
      : dir_("fdsearchsim") {
    const std::string simd = find_program("snmpsimd");
    if (simd.empty()) {
      why_ = "snmpsim is not installed";
      missing_ = true;
      return;
    }
    // The interpreter snmpsim was installed for: the one its script names.
    std::string python = read_text(simd);
    python = python.rfind("#!", 0) == 0 ? python.substr(2, python.find('\n') - 2) : find_program("python3");
    python.erase(0, python.find_first_not_of(' '));
    const std::string records = options.records.empty() ? kDefaultRecords : options.records;
    const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(options.processes, devices.size()));
    // Process K serves devices K, K + count, K + 2 * count, ...
    std::vector<std::vector<const Device*>> shares(count);
    for (std::size_t i = 0; i < devices.size(); ++i) shares[i % count].push_back(&devices[i]);
    for (std::size_t k = 0; k < count; ++k) {
      const std::string base = dir_.file("sim" + std::to_string(k));
      const std::string data = base + "/data", cache = base + "/cache";
      run({"/bin/mkdir", "-p", data + "/" + community, cache});
      // The endpoints of each kind are numbered in the order given: the data
      // file of IPv4 endpoint N is <community>/1.3.6.1.6.1.1.N.snmprec, of
      // IPv6 endpoint N <community>/1.3.6.1.2.1.100.1.2.N.snmprec.
      std::vector<std::string> argv = {python, "-c", kLauncher, simd, "--v2c-arch",
                                       "--data-dir=" + data, "--cache-dir=" + cache,
                                       "--logging-method=file:" + base + "/sim.log"};
      // Records served through a variation module ("4:writecache|...") need
      // the installed modules.
      if (UsesVariations(records) && std::filesystem::is_directory(kVariationModules))
        argv.push_back(std::string("--variation-modules-dir=") + kVariationModules);
      int v4 = 0, v6 = 0;
      for (const Device* d : shares[k]) {
        const bool ipv6 = d->host.find(':') != std::string::npos;
        const std::string domain =
            ipv6 ? "1.3.6.1.2.1.100.1.2." + std::to_string(v6++) : "1.3.6.1.6.1.1." + std::to_string(v4++);
        write_text(data + "/" + community + "/" + domain + ".snmprec", FillRecords(records, *d));
        argv.push_back(ipv6 ? "--agent-udpv6-endpoint=[" + d->host + "]:" + std::to_string(port)
                            : "--agent-udpv4-endpoint=" + d->host + ":" + std::to_string(port));
      }
      processes_.emplace_back(argv, base + "/sim.out");
    }
    ready_ = !devices.empty();
    // A process binds all its endpoints before it answers any: past a few
    // dozen devices, the last endpoint of each process stands for the rest.
    const bool every = devices.size() <= 64;
    for (std::size_t k = 0; k < count && ready_; ++k)
      for (std::size_t i = every ? 0 : shares[k].size() - 1; i < shares[k].size() && ready_; ++i)
        if (!Answers(shares[k][i]->host, port, community)) {
          ready_ = false;
          why_ = "snmpsim did not answer: " + read_text(dir_.file("sim" + std::to_string(k) + "/sim.out"));
        }
  }
  ~SimAgents() {
    for (Process& p : processes_) p.stop();
  }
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
  static constexpr const char* kVariationModules = "/usr/share/snmpsim/variation";
  static constexpr const char* kLauncher =
      "import sys; from snmpsim import daemon; daemon.dropPrivileges = lambda user, group: None; "
      "sys.argv = sys.argv[1:]; exec(compile(open(sys.argv[0]).read(), sys.argv[0], 'exec'))";

  // Whether any record's type field names a variation module ("<type>:<module>").
  static bool UsesVariations(const std::string& records) {
    for (std::size_t line = 0; line < records.size();) {
      const std::size_t end = std::min(records.find('\n', line), records.size());
      const std::size_t first = records.find('|', line);
      if (first < end) {
        const std::size_t second = records.find('|', first + 1);
        if (second < end && records.find(':', first) < second) return true;
      }
      line = end + 1;
    }
    return false;
  }

  bool Answers(const std::string& host, int port, const std::string& community) {
    const std::string get = find_program("snmpget");
    // A thousand endpoints take a while to bind: up to a minute.
    for (int i = 0; i < 600; ++i) {
      const std::string agent = host.find(':') != std::string::npos ? "udp6:[" + host + "]" : host;
      if (!get.empty() && run({get, "-v1", "-c", community, "-t", "0.2", "-r", "0", agent + ":" + std::to_string(port),
                                "1.3.6.1.2.1.1.2.0"}) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  TempDir dir_;
  std::vector<Process> processes_;
  bool ready_ = false;
  bool missing_ = false;
  std::string why_;
};

}  // namespace fd::test::netns
