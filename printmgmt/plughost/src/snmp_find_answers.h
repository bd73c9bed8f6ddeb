// The bookkeeping of one SNMP find: the hosts asked, the request each was
// sent (an SNMPv1 GET of sysObjectID.0 with a request id of its own), and
// the answers taken.
//
// An answer counts only when it is a well-formed GetResponse without error
// for sysObjectID.0 whose value is an object identifier, carries the request
// id of the host it comes from, and comes from the SNMP port of an asked
// host (of any host for a broadcast, whose one request id every answer
// carries).  Everything else is dropped, so a stray or forged datagram never
// adds a device.  Each host is listed once, in the order its answer came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pmm::detail {

class CSnmpFindAnswers {
 public:
  struct Found {
    std::uint32_t host = 0;  // IPv4, host byte order
    std::string sys_object_id;
  };

  // HOSTS are IPv4 addresses in host byte order; with BROADCAST there is one
  // host, the broadcast address.  Requests carry FIRST_ID, FIRST_ID + 1, ...
  CSnmpFindAnswers(std::vector<std::uint32_t> hosts, bool broadcast, std::uint16_t port, std::uint32_t first_id);

  std::size_t HostCount() const { return m_hosts.size(); }
  std::uint32_t Host(std::size_t index) const { return m_hosts[index]; }
  // The request datagram for host INDEX.
  std::string Request(std::size_t index, const std::string& community) const;
  // Whether host INDEX still waits for an answer (never for a broadcast
  // once it has been answered by someone: any number may answer).
  bool Waiting(std::size_t index) const;
  // Takes one datagram from FROM:FROM_PORT; true when it added a device.
  bool Accept(const std::uint8_t* data, std::size_t size, std::uint32_t from, std::uint16_t from_port);
  // The host refused the request (nothing listens on its SNMP port).
  void Refused(std::uint32_t host);
  // Every asked host answered or refused (never true for a broadcast).
  bool Done() const;
  const std::vector<Found>& GetFound() const { return m_found; }

  // Decodes a GetResponse for sysObjectID.0: its request id and the value
  // as dotted text.  False for anything else.
  static bool DecodeAnswer(const std::uint8_t* data, std::size_t size, std::uint32_t* request_id,
                           std::string* sys_object_id);
  // The request id of host INDEX.
  std::uint32_t RequestId(std::size_t index) const;

 private:
  enum class State : std::uint8_t { kWaiting, kAnswered, kRefused };
  std::vector<std::uint32_t> m_hosts;
  std::vector<State> m_state;
  bool m_broadcast;
  std::uint16_t m_port;
  std::uint32_t m_firstId;
  std::size_t m_open;
  std::vector<Found> m_found;
};

// The hosts a find asks for TARGET (IPv4, host byte order): the limited
// broadcast alone (BROADCAST set); for an address ending in 255 each host
// .1 to .254 of its /24, since routers drop directed broadcasts and agents
// on loopback never see one; otherwise the address alone.
std::vector<std::uint32_t> FindHosts(std::uint32_t target, bool* broadcast);

}  // namespace pmm::detail
