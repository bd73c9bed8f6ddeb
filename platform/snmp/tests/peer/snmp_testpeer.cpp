#include "snmp_testpeer.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace fd::test {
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

SnmpAgent::SnmpAgent(const std::string& host, int rows) : dir_("fdsnmpd"), host_(host) {
  port_ = free_port(false);
  const std::string conf = dir_.file("agent.conf");
  const std::string persist = dir_.file("persist");
  run({"/bin/mkdir", "-p", persist});
  write_text(conf,
             "rocommunity public " + host + "\n"
             "rwcommunity private " + host + "\n"
             "rwcommunity " + kOtherCommunity + " " + host + "\n"
             "createUser " + std::string(kV3User) + " SHA \"" + kV3AuthPass + "\" AES \"" +
                 kV3PrivPass + "\"\n"
             "rwuser " + kV3User + " priv\n"
             "sysObjectID " + kSysObjectId + "\n"
             "sysContact test-contact\nsysName test-device\nsysLocation test-lab\n"
             "pass_persist ." + kDeviceArc + " /usr/bin/python3 " FD_SNMP_PEER_DIR "/device.py ." +
                 kDeviceArc + " " + std::to_string(rows) + " " + dir_.file("sets.log") + "\n");
  // Everything in our folder; only the modules the tests use.
  std::vector<std::string> argv = {find_program("snmpd"), "-f", "-Lf", dir_.file("snmpd.log"), "-C", "-c", conf,
                                   "-M", "/dev/null",
                                   "udp:" + host + ":" + std::to_string(port_)};
  process_ = std::make_unique<Process>(argv, dir_.file("process.log"),
                                       std::vector<std::string>{"SNMP_PERSISTENT_DIR=" + persist,
                                                                "SNMPCONFPATH=" + persist});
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
    throw std::runtime_error("snmpd did not answer: " + read_text(dir_.file("snmpd.log")));

  std::string installed = read_text(FD_SNMP_CATALOGUE);
  write_text(catalogue(), installed +
                              "module 9000\n"
                              "9001 9000 C " + std::string(kDeviceArc) + ".7000.1.1 testColumn\n"
                              "9002 9000 S " + kDeviceArc + ".7001 testText\n"
                              "9003 9000 S " + kDeviceArc + ".7002 testNumber\n");
}

SnmpAgent::~SnmpAgent() = default;

std::string SnmpAgent::set_log() const {
  try {
    return read_text(dir_.file("sets.log"));
  } catch (...) {
    return {};
  }
}

}  // namespace fd::test
