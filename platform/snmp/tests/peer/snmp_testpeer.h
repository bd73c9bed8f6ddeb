// A real SNMP agent for tests: snmpd on 127.0.0.x with a test configuration.
//
// Communities "public" (read), "private" and kOtherCommunity (read-write) for
// v1/v2c, the SNMPv3 user "tester" (SHA, AES, pass phrases below),
// sysObjectID set to kSysObjectId, and the writable subtree of device.py
// under kDeviceArc.
#pragma once

#include "fd/testsupport.h"

#include <memory>
#include <string>

namespace fd::test {

inline constexpr const char* kDeviceArc = "1.3.6.1.4.1.8072.9999.9999";
inline constexpr const char* kSysObjectId = "1.3.6.1.4.1.8072.3.2.10";
inline constexpr const char* kV3User = "tester";
inline constexpr const char* kV3AuthPass = "auth-phrase-123";
inline constexpr const char* kV3PrivPass = "priv-phrase-456";
// A read-write community no other text contains (for tests that look for it).
inline constexpr const char* kOtherCommunity = "cmty-q7Zx41";

class SnmpAgent {
 public:
  // Starts snmpd on HOST (a 127.0.0.0/8 address) with ROWS rows in the test
  // column; throws when snmpd is missing or does not answer.
  explicit SnmpAgent(const std::string& host = "127.0.0.1", int rows = 5);
  ~SnmpAgent();
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // The SETs that the device subtree received, one "SET <arcs> <value>" a line.
  std::string set_log() const;
  // A catalogue file: the installed one plus the test module 9000
  // (9001 test column, 9002 writable text, 9003 writable integer).
  std::string catalogue() const { return dir_.file("catalogue.txt"); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string host_;
  int port_ = 0;
  std::unique_ptr<Process> process_;
};

// True when snmpd and python3 exist; tests skip with a message otherwise.
bool snmp_peer_available(std::string* why);

}  // namespace fd::test
