/*
 * Turns bytes into Base64 text and back, and lifts an EncryptedData element out of an XML text as
 * Base64. CBase64 works on raw buffers that its caller has sized; encode_base64 and decode_base64
 * add argument checks, a temporary heap buffer and the hand-over to the sink. decode_base64_text
 * and extract_encrypted_data build on these two and report their failures as -3 or -2. The mutable
 * shared state is one atomic count of failures asked for by tests, which both wrappers use up.
 */
#include "base64.h"

#include <pmxml.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace NVxmi::detail {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each character, 64 for characters outside the alphabet, 65
// for the characters that end a text ("=" and zero).
constexpr std::array<unsigned char, 256> make_values() {
  std::array<unsigned char, 256> values{};
  // Unlisted characters need a mark of their own: 0 would not do, being the value of "A".
  for (auto& v : values) v = 64;
  for (unsigned i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  values['='] = 65;
  values[0] = 65;
  return values;
}
constexpr std::array<unsigned char, 256> kValues = make_values();

constexpr const char kEncryptionNamespace[] = "http://www.w3.org/2001/04/xmlenc#";

std::atomic<int> failures_asked{0};

// True (and one failure fewer asked) when a test asked this call to fail.
bool take_failure() {
  // A failed exchange reloads LEFT, so the loop tests the fresh count again; two threads cannot
  // take the same failure and the count never drops below zero.
  int left = failures_asked.load();
  while (left > 0)
    if (failures_asked.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

}  // namespace

std::size_t CBase64::encode(const unsigned char* data, std::size_t n, char* out) {
  char* o = out;
  std::size_t i = 0;
  // Three bytes become four six-bit indexes: "Man" is 0x4D616E, which splits into 19, 22, 5, 46
  // and gives "TWFu".
  for (; i + 3 <= n; i += 3) {
    unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
    o += 4;
  }
  // One or two bytes are left, and the missing low bits count as zero: "Ma" gives "TWE=", "M"
  // gives "TQ==".
  if (std::size_t rest = n - i; rest > 0) {
    unsigned v = unsigned(data[i]) << 16;
    if (rest == 2) v |= unsigned(data[i + 1]) << 8;
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
    o += 4;
  }
  *o = 0;
  return static_cast<std::size_t>(o - out);
}

std::size_t CBase64::decode(const char* text, std::size_t length, unsigned char* out) {
  unsigned char* o = out;
  unsigned v = 0;
  int have = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + length;
  // Whole groups of four characters straight through while no character is
  // skipped; anything else one character at a time.
  while (p < end) {
    // Only with no character pending in v; otherwise this group's bytes would be written ahead of
    // the pending ones.
    if (have == 0 && end - p >= 4) {
      unsigned a = kValues[p[0]], b = kValues[p[1]], c = kValues[p[2]], d = kValues[p[3]];
      // Alphabet values fit in six bits while 64 and 65 both have the next bit set, so one
      // comparison of the combined value checks all four.
      if ((a | b | c | d) < 64) {
        unsigned w = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = static_cast<unsigned char>(w >> 16);
        o[1] = static_cast<unsigned char>(w >> 8);
        o[2] = static_cast<unsigned char>(w);
        o += 3;
        p += 4;
        continue;
      }
    }
    unsigned c = kValues[*p++];
    // Ends the whole text, not just the group: "TWE=TWFu" decodes to "Ma".
    if (c == 65) break;
    if (c == 64) continue;
    v = (v << 6) | c;
    if (++have == 4) {
      o[0] = static_cast<unsigned char>(v >> 16);
      o[1] = static_cast<unsigned char>(v >> 8);
      o[2] = static_cast<unsigned char>(v);
      o += 3;
      have = 0;
      v = 0;
    }
  }
  // Two characters hold 12 bits and give one byte, three hold 18 and give two; the spare low bits
  // are dropped. "TWE" makes v 79236, and the shifts by 10 and 2 give 77 and 97, "Ma". A single
  // left-over character has too few bits for a byte and is dropped.
  if (have == 2) {
    *o++ = static_cast<unsigned char>(v >> 4);
  } else if (have == 3) {
    *o++ = static_cast<unsigned char>(v >> 10);
    *o++ = static_cast<unsigned char>(v >> 2);
  }
  return static_cast<std::size_t>(o - out);
}

long encode_base64(IPmcStringBuffer<char>* sink, const char* data, std::size_t count) {
  if (!sink || !data || count == 0) return -2;
  // Comes after the argument check, so a refused call does not use up an asked failure.
  if (take_failure()) return -3;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[CBase64::encoded_size(count)]);
  if (!buffer) return -3;
  CBase64::encode(reinterpret_cast<const unsigned char*>(data), count, buffer.get());
  return sink->assign(buffer.get());
}

long decode_base64(IPmcStringBuffer<char>* sink, const char* text, std::size_t length) {
  if (!sink || !text || length == 0) return -2;
  // The sink takes a 32-bit count, so longer input is turned away before the count is narrowed
  // below.
  if (length > UINT32_MAX || take_failure()) return -3;
  // One byte more than the bytes produced, as the codec asks.
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[length + 1]);
  if (!buffer) return -3;
  std::size_t n = CBase64::decode(text, length, buffer.get());
  // The count is passed along because decoded bytes may contain zeros.
  return sink->assign(reinterpret_cast<const char*>(buffer.get()), static_cast<std::uint32_t>(n));
}

long decode_base64_text(const char* text, IPmcStringBuffer<char>* sink) {
  if (!text || !sink) return -2;
  // Handled here because decode_base64 refuses a length of 0.
  if (*text == 0) return sink->assign(nullptr, 0);
  long r = decode_base64(sink, text, std::strlen(text));
  if (r != 0) return r == -3 ? -3 : -2;
  // A text such as "=" passes decode_base64 with no bytes; the length test turns that into -2.
  return sink->length() > 0 ? 0 : -2;
}

// Replaces the count rather than adding to it; a negative COUNT clears it.
void fail_next_base64_calls(int count) { failures_asked.store(count > 0 ? count : 0); }

bool is_encrypted_name(const char* name) { return name && std::strncmp(name, "Encrypted", 9) == 0; }

long extract_encrypted_data(const char* text, IPmcStringBuffer<char>* sink) {
  if (!text || !*text || !sink) return -2;
  try {
    fd::xml::Document document = NXMLUtility::create_dom_document();
    document.setProperty("SelectionLanguage", "XPath");
    // Binds the prefix used in the query below, so the element is found by namespace whatever
    // prefix the text itself uses.
    document.setProperty("SelectionNamespaces", std::string("xmlns:xenc='") + kEncryptionNamespace + "'");
    if (!document.loadXML(text)) return -2;
    fd::xml::Node data = document.selectSingleNode("//xenc:EncryptedData");
    if (!data) return -2;
    std::string xml = data.xml();
    if (xml.empty()) return -2;
    long r = encode_base64(sink, xml.data(), xml.size());
    if (r == -3) return -3;
    return r == 0 && sink->length() > 0 ? 0 : -2;
  } catch (...) {
    // Exceptions stop here, so callers see result codes alone; one thrown for lack of memory also
    // becomes -2.
    return -2;
  }
}

}  // namespace NVxmi::detail
