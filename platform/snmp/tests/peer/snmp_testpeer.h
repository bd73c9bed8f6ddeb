// A real SNMP agent for tests: snmpd on 127.0.0.x with a test configuration.
//
// Communities "public" (read), "private" and kOtherCommunity (read-write) for
// v1/v2c, the SNMPv3 user "tester" (SHA, AES, pass phrases below),
// sysObjectID set to kSysObjectId, and the writable subtree of device.py
// under kDeviceArc.
//
// Given a data file (simdata.py: variables named by catalogue number), it
// is a scripted device: it also serves the file's variables under
// kDeviceArc and the Printer MIB (the system and Host Resources groups stay
// snmpd's own), accepts SETs of the file's numbers, gives @row columns
// row-status semantics, stops answering for a while after a SET the file
// names with @silence, and logs every such SET with its type.
#pragma once

#include "fd/testsupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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
  // column, on PORT (0: a free one; 161 for code that asks the standard
  // port); throws when snmpd is missing or does not answer.  While another
  // program (another test run's agent) holds HOST:PORT, waits for it, up to
  // five minutes and never past the test's time-out (within_time_out), then
  // throws saying that the address stays held.
  explicit SnmpAgent(const std::string& host = "127.0.0.1", int rows = 5, const std::string& data_file = {},
                     int port = 0);
  ~SnmpAgent();
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // The SETs that the device subtree received, one "SET <arcs> <value>" a line.
  std::string set_log() const;
  // The SETs of the data file's numbers, in the order received, one
  // "<number>[.<instance>] <type> <value>" each (type as snmpd names it:
  // integer, string, octet (hex pairs), objectid, ...; " refused" after a
  // refused one).
  std::vector<std::string> typed_sets() const;
  // Waits until the agent has gone silent after a SET named by @silence;
  // false when it did not within TIMEOUT.
  bool wait_silent(std::chrono::milliseconds timeout) const { return wait_for_file(dir_.file("silent"), timeout); }
  // Adds or replaces variables of the running agent under kDeviceArc by
  // LINES (data file lines); applied before the next request.
  void put(const std::string& lines);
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

// Writes the snmpsim file of a data file (OIDs from the installed
// catalogue) to SNMPREC.
void snmprec_from_data(const std::string& data_file, const std::string& snmprec);

}  // namespace fd::test
