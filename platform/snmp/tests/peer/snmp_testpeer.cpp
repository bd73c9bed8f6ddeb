#include "snmp_testpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace fd::test {
namespace {

enum class Address { Free, Held, Refused };

// Whether udp HOST:PORT can be had: a bind of our own succeeds (Free), is
// refused because another socket holds it (Held), or for another cause
// such as a privileged port (Refused).  An address that cannot be tried
// here counts as free.
Address address_state(const std::string& host, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) return Address::Free;
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return Address::Free;
  const int rc = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int error = errno;
  ::close(s);
  return rc == 0 ? Address::Free : error == EADDRINUSE ? Address::Held : Address::Refused;
}

bool contains(const std::string& path, const char* text) {
  try {
    return read_text(path).find(text) != std::string::npos;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool snmp_peer_available(std::string* why) {
  if (find_program("snmpd").empty()) {
    *why = "snmpd is not installed";
    return false;
  }
  if (find_program("snmpget").empty()) {
    *why = "the snmp tools are not installed";
    return false;
  }
  return true;
}

void snmprec_from_data(const std::string& data_file, const std::string& snmprec) {
  std::string out;
  if (run({"/usr/bin/python3", FD_SNMP_PEER_DIR "/simdata.py", FD_SNMP_CATALOGUE, data_file, snmprec}, &out) != 0)
    throw std::runtime_error("cannot convert " + data_file + ": " + out);
}

SnmpAgent::SnmpAgent(const std::string& host, int rows, const std::string& data_file, int port)
    : dir_("fdsnmpd"), host_(host) {
  port_ = port != 0 ? port : free_port(false);
  const std::string conf = dir_.file("agent.conf");
  const std::string persist = dir_.file("persist");
  run({"/bin/mkdir", "-p", persist});
  // Requests to any loopback address come from 127.0.0.1.
  const std::string source = "127.0.0.0/8";
  // A scripted device: both subtrees get the data file; the Printer MIB
  // one serves no test objects (-1) and takes no control file of its own.
  std::string scripted, printer;
  if (!data_file.empty()) {
    const std::string files = std::string(" ") + FD_SNMP_CATALOGUE + " " + data_file + " " + dir_.file("typed.log");
    scripted = files + " " + dir_.file("control");
    printer = "pass_persist .1.3.6.1.2.1.43 /usr/bin/python3 " FD_SNMP_PEER_DIR "/device.py .1.3.6.1.2.1.43 -1 " +
              dir_.file("sets.log") + files + " " + dir_.file("control.printer") + "\n";
  }
  write_text(conf,
             "rocommunity public " + source + "\n"
             "rwcommunity private " + source + "\n"
             "rwcommunity " + kOtherCommunity + " " + source + "\n"
             "createUser " + std::string(kV3User) + " SHA \"" + kV3AuthPass + "\" AES \"" +
                 kV3PrivPass + "\"\n"
             "rwuser " + kV3User + " priv\n"
             "sysObjectID " + kSysObjectId + "\n"
             "sysContact test-contact\nsysName test-device\nsysLocation test-lab\n"
             "pass_persist ." + kDeviceArc + " /usr/bin/python3 " FD_SNMP_PEER_DIR "/device.py ." +
                 kDeviceArc + " " + std::to_string(rows) + " " + dir_.file("sets.log") + scripted + "\n" + printer);
  // Everything in our folder; only the modules the tests use.
  const std::string log = dir_.file("snmpd.log");
  const std::string endpoint = "udp:" + host + ":" + std::to_string(port_);
  std::vector<std::string> argv = {find_program("snmpd"), "-f", "-Lf", log, "-C", "-c", conf, "-M", "/dev/null",
                                   endpoint};
  // An snmpd that cannot open its address ends at once, and the probe below
  // would then be answered by whatever agent holds the address: on the
  // standard port, the agent of the same test run from another build folder
  // on this machine, which goes when that test ends and leaves this test
  // with a device that no longer answers.  So the agent is started on a
  // free address only, waiting while another program holds it, and counts
  // as started once its own log says that it listens.  The wait outlasts
  // such a test (up to five minutes) but ends before this test's time-out,
  // so that the test fails saying why instead of being killed.
  const auto held_until = std::chrono::steady_clock::now() + within_time_out(std::chrono::minutes(5));
  for (int lost = 0;;) {
    if (address_state(host, port_) == Address::Held) {
      if (std::chrono::steady_clock::now() >= held_until)
        throw std::runtime_error(endpoint + " stays held by another program (another test run on this machine?)");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    process_ = std::make_unique<Process>(argv, dir_.file("process.log"),
                                         std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + persist,
                                                                  "SNMPCONFPATH=" + persist});
    const auto started_by = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool listens = false;
    while (!(listens = contains(log, "NET-SNMP version")) && process_->running() &&
           std::chrono::steady_clock::now() < started_by)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (listens) break;
    // Taken by another program between the check and the start (and maybe
    // given up since): wait for it again.
    if (!process_->running() && address_state(host, port_) != Address::Refused && ++lost < 5) continue;
    throw std::runtime_error("snmpd did not start on " + endpoint + ": " + read_text(log));
  }
  const std::string target = host + ":" + std::to_string(port_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string out;
    if (run({find_program("snmpget"), "-m", "", "-v2c", "-c", "public", "-t", "0.3", "-r", "0", "-On", target,
             std::string(kDeviceArc) + ".7002.0"},
            &out) == 0 &&
        out.find("INTEGER") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (std::chrono::steady_clock::now() >= deadline)
    throw std::runtime_error("snmpd did not answer: " + read_text(log));
  // snmpd starts a subtree's script on its first request: start the
  // Printer MIB one now, so that no test request waits for it.
  if (!data_file.empty())
    run({find_program("snmpgetnext"), "-m", "", "-v2c", "-c", "public", "-t", "5", "-r", "0", "-On", target,
         "1.3.6.1.2.1.43"});

  std::string installed = read_text(FD_SNMP_CATALOGUE);
  write_text(catalogue(), installed +
                              "module 9000\n"
                              "9001 9000 C " + std::string(kDeviceArc) + ".7000.1.1 testColumn\n"
                              "9002 9000 S " + kDeviceArc + ".7001 testText\n"
                              "9003 9000 S " + kDeviceArc + ".7002 testNumber\n");
}

SnmpAgent::~SnmpAgent() = default;

std::vector<std::string> SnmpAgent::typed_sets() const {
  std::vector<std::string> lines;
  std::string text;
  try {
    text = read_text(dir_.file("typed.log"));
  } catch (...) {
    return lines;
  }
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

void SnmpAgent::put(const std::string& lines) {
  write_text(dir_.file("control.new"), lines);
  if (std::rename(dir_.file("control.new").c_str(), dir_.file("control").c_str()) != 0)
    throw std::runtime_error("cannot hand the control file to the agent");
}

std::string SnmpAgent::set_log() const {
  try {
    return read_text(dir_.file("sets.log"));
  } catch (...) {
    return {};
  }
}

}  // namespace fd::test
