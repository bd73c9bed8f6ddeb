// Typed ASN.1 values.
#include "PmcAsnDatum.h"
#include "internal.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <new>

using namespace NPmcAsnDatum;

namespace NPmcAsnDatum {

// Reads dotted text into a local vector and moves it to the caller only at the end, so a failed
// parse leaves the caller's arcs untouched. One leading dot is accepted, and "" or "." succeeds
// with no arcs. An arc above 4294967295, a sign or an empty arc, as in "1..3", is refused.
bool parse_oid(const char* dotted, std::vector<std::uint32_t>* arcs) {
  if (dotted == nullptr || arcs == nullptr) return false;
  std::vector<std::uint32_t> out;
  const char* p = dotted;
  if (*p == '.') ++p;
  if (*p == '\0') {
    arcs->clear();
    return true;
  }
  const char* end = p + std::strlen(p);
  while (p < end) {
    std::uint32_t v = 0;
    auto [next, ec] = std::from_chars(p, end, v);
    if (ec != std::errc() || next == p) return false;
    out.push_back(v);
    p = next;
    if (p < end) {
      // The look-ahead catches a trailing dot: for "1.3." the step past the dot would end the loop
      // and the text would pass as 1.3.
      if (*p != '.' || p + 1 == end) return false;
      ++p;
    }
  }
  *arcs = std::move(out);
  return true;
}

std::string format_oid(const std::vector<std::uint32_t>& arcs) {
  std::string s;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (i) s += '.';
    s += std::to_string(arcs[i]);
  }
  return s;
}

}  // namespace NPmcAsnDatum

namespace fdsnmp {

bool is_number_type(long type) {
  switch (type) {
    case ASNTYPE_INTEGER: case ASNTYPE_COUNTER32: case ASNTYPE_GAUGE32: case ASNTYPE_TIMETICKS: case ASNTYPE_COUNTER64:
      return true;
    default:
      return false;
  }
}

// Rebuilds the contents that are derived from arcs or number, so it must run after every change to
// either. Object ids are held as their dotted text, numbers as big-endian bytes of fixed width:
// INTEGER 258 becomes 00 00 01 02. For the other types it would leave the contents empty, which is
// why make_bytes does not call it.
void CAsnValue::refresh_bytes() {
  bytes_.clear();
  if (type_ == ASNTYPE_OBJECT_ID) {
    std::string t = format_oid(arcs_);
    bytes_.assign(t.begin(), t.end());
  } else if (is_number_type(type_)) {
    int width = type_ == ASNTYPE_COUNTER64 ? 8 : 4;
    // Highest byte first; the unsigned cast makes a negative number come out in two's complement,
    // so INTEGER -1 gives ff ff ff ff.
    for (int i = width - 1; i >= 0; --i)
      bytes_.push_back(static_cast<unsigned char>((static_cast<unsigned long long>(number_) >> (8 * i)) & 0xff));
  }
}

long CAsnValue::get_number(long long* out) const {
  if (out == nullptr || !is_number_type(type_)) return -2;
  *out = number_;
  return 0;
}

long CAsnValue::get_text(std::string* out) const {
  if (out == nullptr) return -2;
  if (type_ == ASNTYPE_OBJECT_ID) {
    *out = format_oid(arcs_);
  } else if (is_number_type(type_)) {
    *out = std::to_string(number_);
  } else if (type_ == ASNTYPE_IPADDRESS && bytes_.size() == 4) {
    char buf[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, bytes_.data(), buf, sizeof buf);
    *out = buf;
  } else {
    // The remaining types give their bytes unchanged, so the text may hold zero bytes or
    // unprintable characters.
    out->assign(bytes_.begin(), bytes_.end());
  }
  return 0;
}

long CAsnValue::copy(IPmcAsnDatum** out) const {
  if (out == nullptr) return -2;
  *out = new (std::nothrow) CAsnValue(*this);
  return *out ? 0 : -3;
}

long CAsnValue::append(const char* dotted) {
  std::vector<std::uint32_t> more;
  // Parsing comes before any change, so a bad text leaves the object id as it was; an empty text
  // succeeds and adds nothing.
  if (type_ != ASNTYPE_OBJECT_ID || !parse_oid(dotted, &more)) return -2;
  arcs_.insert(arcs_.end(), more.begin(), more.end());
  refresh_bytes();
  return 0;
}

bool CAsnValue::starts_with(const IPmcAsnObjectId* other) const {
  if (other == nullptr) return false;
  const auto& o = other->get_arcs();
  return o.size() <= arcs_.size() && std::equal(o.begin(), o.end(), arcs_.begin());
}

// Encodes a value as table index arcs and adds them to this object id. The string "ab" becomes
// 2.97.98 with its length and 97.98 when implied; a number is a single arc under either option.
long CAsnValue::append_index(const IPmcAsnDatum* value, long option) {
  if (value == nullptr || type_ != ASNTYPE_OBJECT_ID || (option != INDEX_WITH_LENGTH && option != INDEX_IMPLIED))
    return -2;
  // Collected apart from arcs_, so a refused value changes nothing and an object id can even be
  // appended to itself.
  std::vector<std::uint32_t> index;
  const long type = value->get_type();
  if (is_number_type(type)) {
    long long n = 0;
    // An arc is an unsigned 32-bit number, so negative or larger values have no index form.
    if (value->get_number(&n) != 0 || n < 0 || n > 0xffffffffLL) return -2;
    index.push_back(static_cast<std::uint32_t>(n));
  } else if (type == ASNTYPE_OBJECT_ID) {
    const auto& arcs = static_cast<const IPmcAsnObjectId*>(value)->get_arcs();
    if (option == INDEX_WITH_LENGTH) index.push_back(static_cast<std::uint32_t>(arcs.size()));
    index.insert(index.end(), arcs.begin(), arcs.end());
  } else if (type == ASNTYPE_OCTET_STRING || type == ASNTYPE_OPAQUE || type == ASNTYPE_IPADDRESS) {
    const unsigned char* bytes = value->get_bytes();
    const unsigned long length = value->get_length();
    // An IP address has a fixed size: its four octets never carry a length.
    if (option == INDEX_WITH_LENGTH && type != ASNTYPE_IPADDRESS) index.push_back(static_cast<std::uint32_t>(length));
    for (unsigned long i = 0; i < length; ++i) index.push_back(bytes[i]);
  } else {
    return -2;
  }
  arcs_.insert(arcs_.end(), index.begin(), index.end());
  refresh_bytes();
  return 0;
}

long CAsnValue::remove_index_prefix(const IPmcAsnObjectId* prefix) {
  if (prefix == nullptr || type_ != ASNTYPE_OBJECT_ID) return -2;
  if (!starts_with(prefix)) return ERR_NO_INDEX_PREFIX;
  // The prefix test above guarantees that there are enough arcs to erase. Removing 1.3.6 from
  // 1.3.6.1.5 leaves 1.5; removing an equal id leaves no arcs.
  arcs_.erase(arcs_.begin(), arcs_.begin() + static_cast<std::ptrdiff_t>(prefix->get_arc_count()));
  refresh_bytes();
  return 0;
}

CAsnValue* CAsnValue::make_oid(std::vector<std::uint32_t> arcs) {
  auto* v = new (std::nothrow) CAsnValue();
  if (v) {
    v->type_ = ASNTYPE_OBJECT_ID;
    v->arcs_ = std::move(arcs);
    v->refresh_bytes();
  }
  return v;
}

// The type is not checked here: callers test is_number_type first, since any other type would end
// up with empty contents.
CAsnValue* CAsnValue::make_number(long type, long long number) {
  auto* v = new (std::nothrow) CAsnValue();
  if (v) {
    v->type_ = type;
    v->number_ = number;
    v->refresh_bytes();
  }
  return v;
}

CAsnValue* CAsnValue::make_bytes(long type, const void* bytes, std::size_t length) {
  auto* v = new (std::nothrow) CAsnValue();
  if (v) {
    v->type_ = type;
    auto* p = static_cast<const unsigned char*>(bytes);
    // Null bytes are allowed with length 0, so the pointer is used only when there is something to
    // copy.
    if (length) v->bytes_.assign(p, p + length);
  }
  return v;
}

}  // namespace fdsnmp

using fdsnmp::CAsnValue;

namespace {
// Passes the object through and sets the optional result code. A bare nullptr gives the compiler
// no type to deduce, so failing callers name CAsnValue themselves.
template <typename T>
T* give(T* object, long* result, long code_if_null = -3) {
  if (result) *result = object ? 0 : code_if_null;
  return object;
}
}  // namespace

IPmcAsnObjectId* pmc_create_asn_object_id(const char* dotted, long* result) {
  std::vector<std::uint32_t> arcs;
  // Null text is not an error here: it makes an object id without arcs, which append can fill
  // later. Only malformed text gives -2.
  if (dotted != nullptr && !parse_oid(dotted, &arcs)) {
    if (result) *result = -2;
    return nullptr;
  }
  return give(CAsnValue::make_oid(std::move(arcs)), result);
}

// Picks the parser by type. Null text is refused before the object id branch, which would
// otherwise turn it into an empty id.
IPmcAsnDatum* pmc_create_asn_value(const char* text, long type, long* result) {
  if (text == nullptr) return give<CAsnValue>(nullptr, result, -2);
  if (type == ASNTYPE_OBJECT_ID) return pmc_create_asn_object_id(text, result);
  if (fdsnmp::is_number_type(type)) {
    long long n = 0;
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, n);
    // The whole text must be the number: "12x", "12 " and "" all give -2.
    if (ec != std::errc() || p != end || p == text) return give<CAsnValue>(nullptr, result, -2);
    return give(CAsnValue::make_number(type, n), result);
  }
  if (type == ASNTYPE_IPADDRESS) {
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1) return give<CAsnValue>(nullptr, result, -2);
    return give(CAsnValue::make_bytes(type, &a, 4), result);
  }
  if (type == ASNTYPE_NULL) return give(CAsnValue::make_bytes(type, nullptr, 0), result);
  // The length comes from strlen, so contents with a zero byte have to be made with
  // pmc_create_asn_bytes.
  if (type == ASNTYPE_OCTET_STRING || type == ASNTYPE_OPAQUE)
    return give(CAsnValue::make_bytes(type, text, std::strlen(text)), result);
  return give<CAsnValue>(nullptr, result, -2);
}

IPmcAsnDatum* pmc_create_asn_bytes(long type, const void* bytes, unsigned long length, long* result) {
  if (bytes == nullptr && length != 0) return give<CAsnValue>(nullptr, result, -2);
  if (type == ASNTYPE_IPADDRESS && length != 4) return give<CAsnValue>(nullptr, result, -2);
  // Numbers and object ids are refused because their bytes are derived from the number or arcs,
  // which raw contents would leave unset.
  if (type != ASNTYPE_OCTET_STRING && type != ASNTYPE_OPAQUE && type != ASNTYPE_IPADDRESS && type != ASNTYPE_NULL)
    return give<CAsnValue>(nullptr, result, -2);
  return give(CAsnValue::make_bytes(type, bytes, length), result);
}

IPmcAsnDatum* pmc_create_asn_number(long type, long long number, long* result) {
  if (!fdsnmp::is_number_type(type)) return give<CAsnValue>(nullptr, result, -2);
  return give(CAsnValue::make_number(type, number), result);
}
