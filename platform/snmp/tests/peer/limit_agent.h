// An SNMP agent inside the test process, for answers the snmpd and snmpsim
// peers cannot be made to give: it answers "tooBig" to a GET, GET-NEXT or
// SET of more variables than its limit, as a device with a small message
// buffer does.
//
// It serves the records of an snmprec file (OID|tag|value lines, tags as
// snmpsim's: 2, 4, 4x, 5, 6, 64, 65, 66, 67, 70) to SNMPv1 and SNMPv2c
// requests with the given community, on a loopback address, from a thread
// of its own.  A SET within the limit stores its values (any OID).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fd::test {

class LimitAgent {
 public:
  // PDU tags of the requests it answers.
  enum Pdu : int { GET = 0xA0, GET_NEXT = 0xA1, SET = 0xA3, GET_BULK = 0xA5 };
  struct Request {
    int pdu = 0;
    std::size_t variables = 0;
    bool too_big = false;
  };

  // LIMIT 0: no limit.  Binds HOST (a 127.0.0.0/8 address) on a free UDP
  // port; throws when the file cannot be read or the socket not bound.
  LimitAgent(const std::string& host, const std::string& snmprec, const std::string& community, std::size_t limit);
  ~LimitAgent();
  LimitAgent(const LimitAgent&) = delete;
  LimitAgent& operator=(const LimitAgent&) = delete;

  int port() const { return port_; }
  // The requests answered so far, in order.
  std::vector<Request> requests() const;
  // The value of OID (dotted) as its BER encoding in hex, "" when absent.
  std::string value_hex(const std::string& oid) const;

 private:
  using Oid = std::vector<std::uint32_t>;
  void serve();
  std::string answer(const std::string& message);

  std::string community_;
  std::size_t limit_;
  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::map<Oid, std::string> values_;  // OID -> encoded value (tag, length, contents)
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace fd::test
