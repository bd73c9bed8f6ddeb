// The in-process agent of limit_agent.h: a small BER reader and writer for
// the messages of SNMPv1 and SNMPv2c, and the answers to GET, GET-NEXT,
// GETBULK and SET over a sorted map of the served values.
#include "limit_agent.h"

#include "fd/testsupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fd::test {
namespace {

using Oid = std::vector<std::uint32_t>;

constexpr unsigned char kSequence = 0x30, kInteger = 0x02, kOctets = 0x04, kNull = 0x05, kObjectId = 0x06;
constexpr unsigned char kResponse = 0xA2;
// These stand in place of a variable's value, with empty contents, in SNMPv2c answers.
constexpr unsigned char kNoSuchObject = 0x80, kEndOfMibView = 0x82;
constexpr long kTooBig = 1, kNoSuchName = 2;

// ------------------------------------------------------------ writing

std::string length_of(std::size_t n) {
  // Below 128 the length is a single byte. Otherwise the first byte is 0x80 plus the number of
  // length bytes, which follow with the highest first: 300 becomes 82 01 2c.
  if (n < 0x80) return std::string(1, static_cast<char>(n));
  std::string bytes;
  for (; n > 0; n >>= 8) bytes.insert(bytes.begin(), static_cast<char>(n & 0xFF));
  return std::string(1, static_cast<char>(0x80 | bytes.size())) + bytes;
}

// The content must already be encoded. Messages are therefore built from the inside out, as each
// length has to be known before its header is written.
std::string tlv(unsigned char tag, const std::string& content) {
  return std::string(1, static_cast<char>(tag)) + length_of(content.size()) + content;
}

std::string signed_integer(unsigned char tag, long long v) {
  std::string bytes;
  for (;;) {
    bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
    const long long rest = v >> 8;
    const bool sign = (bytes.front() & 0x80) != 0;
    // Stops at the shortest form whose top bit still gives the right sign. -1 is just ff, while
    // 128 needs 00 80, because 80 alone would read as -128.
    if ((rest == 0 && !sign) || (rest == -1 && sign)) break;
    v = rest;
  }
  return tlv(tag, bytes);
}

std::string unsigned_integer(unsigned char tag, unsigned long long v) {
  std::string bytes;
  // Runs at least once, so that 0 gets one content byte.
  do {
    bytes.insert(bytes.begin(), static_cast<char>(v & 0xFF));
    v >>= 8;
  } while (v > 0);
  // A leading zero byte keeps a large value from reading as negative: 4294967295 becomes 00 ff ff
  // ff ff.
  if (bytes.front() & 0x80) bytes.insert(bytes.begin(), '\0');
  return tlv(tag, bytes);
}

std::string object_id(const Oid& arcs) {
  std::string bytes;
  // Seven bits to a byte, highest first, with the top bit set on all but the last: 8072 is 63 *
  // 128 + 8 and becomes bf 08.
  auto base128 = [&](std::uint32_t v) {
    std::string part(1, static_cast<char>(v & 0x7F));
    for (v >>= 7; v > 0; v >>= 7) part.insert(part.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    bytes += part;
  };
  if (arcs.size() >= 2) {
    // The first two arcs share one number, so 1.3 is written as 43. With fewer than two arcs the
    // contents stay empty.
    base128(arcs[0] * 40 + arcs[1]);
    for (std::size_t i = 2; i < arcs.size(); ++i) base128(arcs[i]);
  }
  return tlv(kObjectId, bytes);
}

// Empty pieces are skipped, so ".1.3" and "1.3" give the same key. Also splits dotted IP
// addresses; a piece that does not start as a number makes stoul throw.
Oid parse_dotted(const std::string& text) {
  Oid arcs;
  std::stringstream in(text);
  std::string arc;
  while (std::getline(in, arc, '.'))
    if (!arc.empty()) arcs.push_back(static_cast<std::uint32_t>(std::stoul(arc)));
  return arcs;
}

std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// The encoded value of one snmprec record.
std::string record_value(const std::string& tag_text, const std::string& value) {
  // An x after the tag means that the value is written in hex: "4x" is tag 4 with its bytes as
  // digit pairs.
  const bool hex = !tag_text.empty() && tag_text.back() == 'x';
  const int tag = std::stoi(hex ? tag_text.substr(0, tag_text.size() - 1) : tag_text);
  switch (tag) {
    case 2: return signed_integer(kInteger, std::stoll(value));
    case 4: return tlv(kOctets, hex ? from_hex(value) : value);
    case 5: return tlv(kNull, "");
    case 6: return object_id(parse_dotted(value));
    case 64: {
      if (hex) return tlv(0x40, from_hex(value));
      std::string bytes;
      for (std::uint32_t part : parse_dotted(value)) bytes += static_cast<char>(part);
      return tlv(0x40, bytes);
    }
    // The decimal tags equal the BER tag bytes: 65 is 0x41, 66 is 0x42, 67 is 0x43 and 70 is 0x46.
    case 65: case 66: case 67: case 70:
      return unsigned_integer(static_cast<unsigned char>(tag == 70 ? 0x46 : 0x41 + (tag - 65)), std::stoull(value));
    // Leaves the constructor as an exception, before a socket or thread exists, so a record of
    // another type cannot go unnoticed.
    default: throw std::runtime_error("snmprec tag " + tag_text + " is not served");
  }
}

// ------------------------------------------------------------ reading

// One TLV at a time from a byte range; ok turns false on a malformed one.
struct Reader {
  // The reader does not own the bytes. They must outlive it and the views it hands out.
  const unsigned char* p;
  const unsigned char* end;
  bool ok = true;

  // Moves p past one element and returns its tag and contents. Once it has failed, ok stays false
  // and later calls fail too. The end of the range counts as a failure, so loops must test p
  // against end themselves.
  bool next(unsigned char* tag, std::string_view* content) {
    if (!ok || p >= end) return ok = false;
    *tag = *p++;
    if (p >= end) return ok = false;
    std::size_t n = *p++;
    if (n & 0x80) {
      const std::size_t count = n & 0x7F;
      // Refuses the form without a stated length (count 0), lengths of more than four bytes, and
      // length bytes that run past the end.
      if (count == 0 || count > 4 || end - p < static_cast<long>(count)) return ok = false;
      n = 0;
      for (std::size_t i = 0; i < count; ++i) n = (n << 8) | *p++;
    }
    // Compares with the bytes that are left before the view is made, so contents cannot reach
    // beyond the range.
    if (static_cast<std::size_t>(end - p) < n) return ok = false;
    *content = std::string_view(reinterpret_cast<const char*>(p), n);
    p += n;
    return true;
  }
  static Reader of(std::string_view bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    return Reader{b, b + bytes.size()};
  }
};

long long integer_of(std::string_view bytes) {
  // The first byte carries the sign and the others are added unsigned: ff gives -1, 00 80 gives
  // 128. Empty contents count as 0.
  long long v = bytes.empty() ? 0 : static_cast<signed char>(bytes[0]);
  for (std::size_t i = 1; i < bytes.size(); ++i) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

Oid oid_of(std::string_view bytes) {
  Oid arcs;
  std::uint32_t v = 0;
  for (unsigned char c : bytes) {
    v = (v << 7) | (c & 0x7F);
    if (c & 0x80) continue;
    if (arcs.empty()) {
      // Undoes the joining of the first two arcs: 43 gives 1 and 3. From 80 on the first arc is 2,
      // and the second is what exceeds 80.
      arcs.push_back(v < 80 ? v / 40 : 2);
      arcs.push_back(v < 80 ? v % 40 : v - 80);
    } else {
      arcs.push_back(v);
    }
    v = 0;
  }
  return arcs;
}

// The value keeps its tag and length, so it can go from a request into the map, or from the map
// into an answer, without being interpreted.
struct Binding {
  Oid oid;
  std::string value;  // encoded
};

}  // namespace

LimitAgent::LimitAgent(const std::string& host, const std::string& snmprec, const std::string& community,
                       std::size_t limit)
    : community_(community), limit_(limit) {
  std::stringstream lines(read_text(snmprec));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Only the first two bars separate fields; further ones belong to the value. Lines without
    // both are skipped, and a repeated OID keeps its last record.
    const std::size_t a = line.find('|'), b = line.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    values_[parse_dotted(line.substr(0, a))] = record_value(line.substr(a + 1, b - a - 1), line.substr(b + 1));
  }
  socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (socket_ < 0) throw std::runtime_error("no socket");
  sockaddr_in at{};
  at.sin_family = AF_INET;
  if (inet_pton(AF_INET, host.c_str(), &at.sin_addr) != 1) throw std::runtime_error("bad host " + host);
  at.sin_port = 0;
  socklen_t size = sizeof at;
  // Binding to port 0 lets the system pick a free port, and getsockname reads back which one it
  // was.
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    ::close(socket_);
    throw std::runtime_error("cannot bind " + host);
  }
  port_ = ntohs(at.sin_port);
  // Started last, because serve() uses the socket and the values from its first moment.
  thread_ = std::thread([this] { serve(); });
}

LimitAgent::~LimitAgent() {
  // The order matters: the flag ends the loop, join waits until serve() has left it, and only then
  // may the socket it polls be closed.
  stop_ = true;
  thread_.join();
  ::close(socket_);
}

std::vector<LimitAgent::Request> LimitAgent::requests() const {
  // The agent's thread appends to the list while a test reads, so the caller gets a copy made
  // under the lock.
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

std::string LimitAgent::value_hex(const std::string& oid) const {
  std::lock_guard<std::mutex> g(lock_);
  auto found = values_.find(parse_dotted(oid));
  if (found == values_.end()) return {};
  std::string out;
  char two[3];
  // Tag and length are part of the text: the integer 5 gives "020105".
  for (unsigned char c : found->second) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

void LimitAgent::serve() {
  std::string buffer(65536, '\0');
  while (!stop_) {
    pollfd p{socket_, POLLIN, 0};
    // Waits at most 50 ms, so that stop_ is looked at regularly even when no request arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n <= 0) continue;
    const std::string reply = answer(buffer.substr(0, static_cast<std::size_t>(n)));
    // A dropped message gets no reply at all, so the sender runs into its time-out.
    if (!reply.empty())
      ::sendto(socket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
  }
}

// The response to MESSAGE, or "" for a message that is dropped (malformed,
// another community, a PDU not served).
std::string LimitAgent::answer(const std::string& message) {
  unsigned char tag = 0;
  // These views point into message, which stays alive until the answer has been built.
  std::string_view body, version, community, pdu;
  Reader outer = Reader::of(message);
  if (!outer.next(&tag, &body) || tag != kSequence) return {};
  Reader r = Reader::of(body);
  if (!r.next(&tag, &version) || tag != kInteger || !r.next(&tag, &community) || tag != kOctets) return {};
  if (community != community_) return {};
  unsigned char kind = 0;
  if (!r.next(&kind, &pdu)) return {};
  const long long v = integer_of(version);
  // The version field is 0 for SNMPv1 and 1 for SNMPv2c. GETBULK does not exist in SNMPv1, so it
  // is answered for 1 only.
  if (kind != GET && kind != GET_NEXT && kind != SET && !(kind == GET_BULK && v == 1)) return {};
  Reader fields = Reader::of(pdu);
  // In a GETBULK, first and second hold the non-repeaters and the repetitions. In other requests
  // they are the error fields, which are not used here.
  std::string_view id, first, second, list;
  if (!fields.next(&tag, &id) || !fields.next(&tag, &first) || !fields.next(&tag, &second) ||
      !fields.next(&tag, &list) || tag != kSequence)
    return {};
  std::vector<Binding> asked;
  for (Reader vbs = Reader::of(list); vbs.p < vbs.end;) {
    std::string_view vb, name, value;
    unsigned char value_tag = 0;
    if (!vbs.next(&tag, &vb)) return {};
    Reader one = Reader::of(vb);
    if (!one.next(&tag, &name) || tag != kObjectId || !one.next(&value_tag, &value)) return {};
    Binding b;
    b.oid = oid_of(name);
    // Puts the element together again from its tag and contents, writing the length in its
    // shortest form.
    b.value = std::string(1, static_cast<char>(value_tag)) + length_of(value.size()) + std::string(value);
    asked.push_back(std::move(b));
  }

  long status = 0, index = 0;
  std::vector<Binding> out;
  // GETBULK is exempt from the limit, which counts the variables asked for and not the size of the
  // answer.
  const bool too_big = limit_ != 0 && kind != GET_BULK && asked.size() > limit_;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Recorded under the same lock as the values. Messages dropped above do not get this far and
    // are not listed.
    requests_.push_back(Request{kind, asked.size(), too_big});
    const auto after = [&](const Oid& oid, Binding* b) {
      // The map sorts OIDs arc by arc, as SNMP does, with a prefix before its extensions. Asking
      // for 1.3 therefore finds a stored 1.3.6. Past the last value the asked name comes back with
      // the end marker.
      auto next = values_.upper_bound(oid);
      if (next == values_.end()) {
        b->oid = oid;
        b->value = tlv(kEndOfMibView, "");
        return false;
      }
      b->oid = next->first;
      b->value = next->second;
      return true;
    };
    if (too_big) {
      status = kTooBig;  // SNMPv1 echoes the request (below); v2c sends no variables
    } else if (kind == SET) {
      // An OID named twice keeps its last value. The answer repeats the request's variables.
      for (const Binding& b : asked) values_[b.oid] = b.value;
      out = asked;
    } else if (kind == GET) {
      for (std::size_t i = 0; i < asked.size() && status == 0; ++i) {
        auto found = values_.find(asked[i].oid);
        Binding b{asked[i].oid, found != values_.end() ? found->second : tlv(kNoSuchObject, "")};
        // SNMPv1 fails the whole request at the first missing variable, whose index counts from 1,
        // and the loop ends. In SNMPv2c the variable just carries the marker, and the rest are
        // still read.
        if (found == values_.end() && v == 0) status = kNoSuchName, index = static_cast<long>(i) + 1;
        out.push_back(std::move(b));
      }
    } else if (kind == GET_NEXT) {
      for (std::size_t i = 0; i < asked.size() && status == 0; ++i) {
        Binding b;
        // after() must stand first in the condition: it fills b, which is needed whatever the
        // version.
        if (!after(asked[i].oid, &b) && v == 0) status = kNoSuchName, index = static_cast<long>(i) + 1;
        out.push_back(std::move(b));
      }
    } else {
      // Negative counts are taken as 0. The first non_repeaters variables get one successor each;
      // the others become columns to step through.
      const std::size_t non_repeaters = static_cast<std::size_t>(std::max(0LL, integer_of(first)));
      const long long repetitions = std::max(0LL, integer_of(second));
      std::vector<Oid> cursor;
      for (std::size_t i = 0; i < asked.size(); ++i) {
        Binding b;
        if (i < non_repeaters) {
          after(asked[i].oid, &b);
          out.push_back(std::move(b));
        } else {
          cursor.push_back(asked[i].oid);
        }
      }
      for (long long round = 0; round < repetitions && !cursor.empty(); ++round) {
        bool any = false;
        for (Oid& c : cursor) {
          Binding b;
          // after() comes before any, or the short circuit would skip the remaining columns once
          // one had given a value.
          any = after(c, &b) || any;
          // The next round goes on from the object just returned.
          c = b.oid;
          out.push_back(std::move(b));
        }
        // Ends the rounds once no column gave a value. The end markers of that last round are
        // already in the answer.
        if (!any) break;
      }
    }
  }
  // On an error SNMPv1 gets its own variables back and SNMPv2c an empty list, whatever had been
  // collected so far.
  if (status != 0) out = v == 0 ? asked : std::vector<Binding>{};
  std::string vbs;
  for (const Binding& b : out) vbs += tlv(kSequence, object_id(b.oid) + b.value);
  // The request's id is sent back, since the sender uses it to match the answer to its request.
  const std::string response = tlv(kResponse, signed_integer(kInteger, integer_of(id)) +
                                                  signed_integer(kInteger, status) + signed_integer(kInteger, index) +
                                                  tlv(kSequence, vbs));
  return tlv(kSequence, signed_integer(kInteger, v) + tlv(kOctets, std::string(community)) + response);
}

}  // namespace fd::test
