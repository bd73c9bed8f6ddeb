/*
 * Keeps the state of an SNMP search and speaks its wire format, without touching a socket.
 * FindHosts turns the target into a host list, Request encodes the question for one host, and
 * Accept decodes a datagram and matches it to its host. Accept and Refused change a host's state
 * and the count of open hosts together; the sender learns from these whom to ask again and when to
 * stop. A broadcast search has one request and an unknown number of answers, so it bypasses that
 * state.
 */
#include "snmp_find_answers.h"

#include <algorithm>

namespace pmm::detail {
namespace {

// sysObjectID.0 as the bytes of a BER object identifier.
constexpr std::uint8_t kSysObjectIdOid[] = {0x2B, 6, 1, 2, 1, 1, 2, 0};
constexpr std::uint8_t kSequence = 0x30, kInteger = 0x02, kOctets = 0x04, kNull = 0x05, kOid = 0x06;
constexpr std::uint8_t kGetRequest = 0xA0, kGetResponse = 0xA2;
// An object identifier text longer than this is not a device's.
constexpr std::size_t kMaxOidBytes = 128;

// Lengths below 128 take one byte; longer ones take a byte that tells how many length bytes
// follow, high byte first. So 127 gives 7F, 200 gives 81 C8 and 300 gives 82 01 2C.
void PutLength(std::string& out, std::size_t length) {
  if (length < 0x80) {
    out += static_cast<char>(length);
  } else if (length <= 0xFF) {
    out += '\x81';
    out += static_cast<char>(length);
  } else {
    out += '\x82';
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(length & 0xFF);
  }
}

std::string Tlv(std::uint8_t tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  PutLength(out, content.size());
  return out + content;
}

std::string Integer(std::uint32_t value) {
  std::string bytes;
  // The loop runs at least once, because zero needs a content byte as well: 0 is encoded as 02 01
  // 00.
  do {
    bytes.insert(bytes.begin(), static_cast<char>(value & 0xFF));
    value >>= 8;
  } while (value != 0);
  // BER integers are signed, so a set top bit would read as negative. 128 therefore becomes 02 02
  // 00 80.
  if (static_cast<std::uint8_t>(bytes[0]) & 0x80) bytes.insert(bytes.begin(), '\0');
  return Tlv(kInteger, bytes);
}

// A reader of one BER element after another within a bounded span.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}
  bool AtEnd() const { return m_p == m_end; }
  // The next element of TAG: its content as a sub-reader.
  bool Take(std::uint8_t tag, Reader* content) {
    // A wrong tag consumes nothing, but a bad length is noticed after the reader has moved, so
    // callers give up at the first false.
    if (m_end - m_p < 2 || *m_p != tag) return false;
    ++m_p;
    std::size_t length = *m_p++;
    if (length & 0x80) {
      const std::size_t count = length & 0x7F;
      // A count of 0 is the indefinite form and is refused. Two length bytes suffice, as they
      // reach 65535: 82 01 2C gives (1 << 8) | 2C, which is 300.
      if (count == 0 || count > 2 || static_cast<std::size_t>(m_end - m_p) < count) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | *m_p++;
    }
    // Compared with what is left before anything is handed out, so a sub-reader never reaches past
    // its parent.
    if (static_cast<std::size_t>(m_end - m_p) < length) return false;
    *content = Reader(m_p, length);
    m_p += length;
    return true;
  }
  // An INTEGER of at most 32 bits of magnitude, non-negative.
  bool TakeUnsigned(std::uint32_t* value) {
    Reader c(nullptr, 0);
    if (!Take(kInteger, &c) || c.AtEnd()) return false;
    const std::size_t n = static_cast<std::size_t>(c.m_end - c.m_p);
    if (*c.m_p & 0x80) return false;
    // Five bytes are allowed only with a leading zero, as in 00 FF FF FF FF, which is how values
    // from 2^31 up are written.
    if (n > 5 || (n == 5 && *c.m_p != 0)) return false;
    std::uint32_t v = 0;
    for (const std::uint8_t* b = c.m_p; b != c.m_end; ++b) v = (v << 8) | *b;
    *value = v;
    return true;
  }
  const std::uint8_t* Begin() const { return m_p; }
  std::size_t Size() const { return static_cast<std::size_t>(m_end - m_p); }

 private:
  const std::uint8_t* m_p;
  const std::uint8_t* m_end;
};

// The dotted text of a BER object identifier's content; false when it is
// malformed (empty, a component over 32 bits, a trailing partial one).
bool OidText(const std::uint8_t* p, std::size_t n, std::string* out) {
  if (n == 0 || n > kMaxOidBytes) return false;
  std::string text;
  std::uint64_t v = 0;
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    // v is 0 only at the start of a component, so this finds leading padding and not an 80 byte
    // further in.
    if (v == 0 && p[i] == 0x80) return false;  // padded component
    // Each byte carries seven bits, and its top bit says that more follow: 81 00 gives (1 << 7) |
    // 0, which is 128.
    v = (v << 7) | (p[i] & 0x7F);
    if (v > 0xFFFFFFFFull) return false;
    if (p[i] & 0x80) continue;
    if (first) {
      // The first number holds two components as 40 * first + second, where first is at most 2. So
      // 2B, which is 43, gives 1.3, and 88 37, which is 1079, gives 2.999.
      const std::uint64_t head = v < 80 ? v / 40 : 2;
      text = std::to_string(head) + "." + std::to_string(v - head * 40);
      first = false;
    } else {
      text += "." + std::to_string(v);
    }
    v = 0;
  }
  // The last byte still announced another one, so the final component is incomplete.
  if (p[n - 1] & 0x80) return false;
  *out = std::move(text);
  return true;
}

}  // namespace

std::vector<std::uint32_t> FindHosts(std::uint32_t target, bool* broadcast) {
  *broadcast = target == 0xFFFFFFFFu;
  // A target whose last byte is 255 stands for its /24 and is asked host by host, from 1 to 254.
  // Another target is asked alone, and the all-ones address gets one real broadcast.
  if (*broadcast || (target & 0xFF) != 0xFF) return {target};
  std::vector<std::uint32_t> hosts;
  for (std::uint32_t h = 1; h <= 254; ++h) hosts.push_back((target & 0xFFFFFF00u) | h);
  return hosts;
}

CSnmpFindAnswers::CSnmpFindAnswers(std::vector<std::uint32_t> hosts, bool broadcast, std::uint16_t port,
                                   std::uint32_t first_id)
    : m_hosts(std::move(hosts)),
      m_state(m_hosts.size(), State::kWaiting),
      m_broadcast(broadcast),
      m_port(port),
      m_firstId(first_id & 0x3FFFFFFFu),
      m_open(m_hosts.size()) {}

// The id is the host's index plus a fixed offset, which lets Accept find the host by subtraction.
// With m_firstId 1000, index 4 gets 1005, and 1005 - 1001 gives 4 again.
std::uint32_t CSnmpFindAnswers::RequestId(std::size_t index) const {
  return m_firstId + static_cast<std::uint32_t>(index) + 1;  // never 0, below 2^31
}

std::string CSnmpFindAnswers::Request(std::size_t index, const std::string& community) const {
  const std::string varbind =
      Tlv(kSequence, Tlv(kOid, std::string(reinterpret_cast<const char*>(kSysObjectIdOid), sizeof kSysObjectIdOid)) +
                         Tlv(kNull, ""));
  // In order: request id, error status, error index and the list of variables. The two error
  // fields are 0 in a request.
  const std::string pdu = Integer(RequestId(index)) + Integer(0) + Integer(0) + Tlv(kSequence, varbind);
  return Tlv(kSequence, Integer(0) + Tlv(kOctets, community) + Tlv(kGetRequest, pdu));
}

bool CSnmpFindAnswers::Waiting(std::size_t index) const {
  return index < m_state.size() && m_state[index] == State::kWaiting;
}

bool CSnmpFindAnswers::DecodeAnswer(const std::uint8_t* data, std::size_t size, std::uint32_t* request_id,
                                    std::string* sys_object_id) {
  Reader whole(data, size), message(nullptr, 0), community(nullptr, 0), pdu(nullptr, 0);
  std::uint32_t version = 0, error_status = 0, error_index = 0;
  // Each container must be used up by its elements, here and below, so a message with trailing
  // bytes is refused.
  if (!whole.Take(kSequence, &message) || !whole.AtEnd()) return false;
  if (!message.TakeUnsigned(&version) || version != 0) return false;
  if (!message.Take(kOctets, &community) || !message.Take(kGetResponse, &pdu) || !message.AtEnd()) return false;
  Reader list(nullptr, 0), varbind(nullptr, 0), name(nullptr, 0), value(nullptr, 0);
  // request_id is written before the later checks, so it means something only when the whole
  // function returns true.
  if (!pdu.TakeUnsigned(request_id) || !pdu.TakeUnsigned(&error_status) || !pdu.TakeUnsigned(&error_index) ||
      error_status != 0 || !pdu.Take(kSequence, &list) || !pdu.AtEnd())
    return false;
  if (!list.Take(kSequence, &varbind) || !list.AtEnd()) return false;
  if (!varbind.Take(kOid, &name) || !varbind.Take(kOid, &value) || !varbind.AtEnd()) return false;
  // The sizes are compared first, because equal() would otherwise read past the shorter of the
  // two.
  if (name.Size() != sizeof kSysObjectIdOid || !std::equal(name.Begin(), name.Begin() + name.Size(), kSysObjectIdOid))
    return false;
  return OidText(value.Begin(), value.Size(), sys_object_id);
}

bool CSnmpFindAnswers::Accept(const std::uint8_t* data, std::size_t size, std::uint32_t from,
                              std::uint16_t from_port) {
  if (from_port != m_port || m_hosts.empty()) return false;
  std::uint32_t id = 0;
  std::string oid;
  if (!DecodeAnswer(data, size, &id, &oid)) return false;
  if (m_broadcast) {
    // All devices answer the same request, so they share its id and are told apart by address. A
    // device that answers each round is kept once.
    if (id != RequestId(0)) return false;
    for (const Found& f : m_found)
      if (f.host == from) return false;
    m_found.push_back({from, std::move(oid)});
    return true;
  }
  // Without this test the unsigned subtraction below would wrap for a smaller id.
  if (id < RequestId(0)) return false;
  const std::size_t index = id - RequestId(0);
  // The answer must come from the host its id was sent to. Requiring kWaiting drops repeated
  // answers and keeps m_open from being lowered twice for one host.
  if (index >= m_hosts.size() || m_hosts[index] != from || m_state[index] != State::kWaiting) return false;
  m_state[index] = State::kAnswered;
  --m_open;
  m_found.push_back({from, std::move(oid)});
  return true;
}

void CSnmpFindAnswers::Refused(std::uint32_t host) {
  // A refusal says nothing about the other devices that a broadcast reaches.
  if (m_broadcast) return;
  for (std::size_t i = 0; i < m_hosts.size(); ++i) {
    if (m_hosts[i] != host || m_state[i] != State::kWaiting) continue;
    m_state[i] = State::kRefused;
    --m_open;
  }
}

// A broadcast search is never done early, so it runs for its full time. An empty host list is done
// at once.
bool CSnmpFindAnswers::Done() const { return !m_broadcast && m_open == 0; }

}  // namespace pmm::detail
