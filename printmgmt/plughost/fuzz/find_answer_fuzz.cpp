// The first input byte picks the source of the datagram (an asked host or
// not, the SNMP port or not) and whether the find is a broadcast; the rest
// is the datagram.  A device may only be added for an asked host (any host
// for the broadcast) whose request id the datagram carries.
#include "snmp_find_answers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using pmm::detail::CSnmpFindAnswers;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t pick = data[0];
  const bool broadcast = pick & 0x80;
  const std::uint32_t asked = 0x0A000001u;  // 10.0.0.1 .. 10.0.0.3
  CSnmpFindAnswers answers(broadcast ? std::vector<std::uint32_t>{0xFFFFFFFFu}
                                     : std::vector<std::uint32_t>{asked, asked + 1, asked + 2},
                           broadcast, 161, 1000);
  const std::uint32_t from = (pick & 0x03) == 3 ? 0x0A000009u : asked + (pick & 0x03);
  const std::uint16_t port = (pick & 0x04) ? 162 : 161;
  const bool added = answers.Accept(data + 1, size - 1, from, port);
  std::uint32_t id = 0;
  std::string oid;
  const bool valid = CSnmpFindAnswers::DecodeAnswer(data + 1, size - 1, &id, &oid);
  if (added) {
    if (!valid || port != 161) std::abort();
    if (broadcast && id != answers.RequestId(0)) std::abort();
    if (!broadcast && (from == 0x0A000009u || id != answers.RequestId(from - asked))) std::abort();
    if (answers.GetFound().size() != 1 || answers.GetFound()[0].host != from) std::abort();
  } else if (!answers.GetFound().empty()) {
    std::abort();
  }
  // The same datagram again never adds the host twice.
  answers.Accept(data + 1, size - 1, from, port);
  if (answers.GetFound().size() > 1) std::abort();
  return 0;
}
