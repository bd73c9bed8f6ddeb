// Typed ASN.1 values and object identifiers.
//
// A value keeps its universal or application tag and its contents:
// integers and counters as a number (their bytes are the number in network
// order, 4 bytes, or 8 for Counter64), strings and IP addresses as octets,
// object identifiers as arcs (their bytes are the dotted text).
#pragma once

#include <fd_snmp_export.h>

#include <cstdint>
#include <string>
#include <vector>

namespace NPmcAsnDatum {
enum EAsnType : long {
  ASNTYPE_INTEGER = 2,
  ASNTYPE_OCTET_STRING = 4,
  ASNTYPE_NULL = 5,
  ASNTYPE_OBJECT_ID = 6,
  ASNTYPE_IPADDRESS = 0x40,
  ASNTYPE_COUNTER32 = 0x41,
  ASNTYPE_GAUGE32 = 0x42,
  ASNTYPE_TIMETICKS = 0x43,
  ASNTYPE_OPAQUE = 0x44,
  ASNTYPE_COUNTER64 = 0x46,
};
// The forms of IPmcAsnObjectId::append_index.
enum EIndexOption : long { INDEX_WITH_LENGTH = 0, INDEX_IMPLIED = 1 };
// remove_index_prefix: the OID does not start with the prefix.
inline constexpr long ERR_NO_INDEX_PREFIX = -207;
}  // namespace NPmcAsnDatum

class FD_SNMP_EXPORT IPmcAsnDatum {
 public:
  virtual void release() = 0;
  virtual long get_type() const = 0;
  virtual unsigned long get_length() const = 0;
  virtual const unsigned char* get_bytes() const = 0;
  // The number of an integer-like value; -2 for other types.
  virtual long get_number(long long* out) const = 0;
  // Integers in decimal, object identifiers and IP addresses dotted,
  // octets as they are.
  virtual long get_text(std::string* out) const = 0;
  virtual long copy(IPmcAsnDatum** out) const = 0;

 protected:
  virtual ~IPmcAsnDatum() = default;
};

class FD_SNMP_EXPORT IPmcAsnObjectId : public IPmcAsnDatum {
 public:
  virtual std::size_t get_arc_count() const = 0;
  virtual const std::vector<std::uint32_t>& get_arcs() const = 0;
  // Appends the arcs of a dotted text ("1.2.3"); -2 when it is not one.
  virtual long append(const char* dotted) = 0;
  // True when this OID is OTHER or starts OTHER's arcs followed by more.
  virtual bool starts_with(const IPmcAsnObjectId* other) const = 0;
  // Appends VALUE as a table index.  INDEX_WITH_LENGTH (0), the SNMP rule
  // for an index that is not the last of its row: an octet string or an
  // object identifier gives its length first, then one arc per octet or its
  // own arcs.  INDEX_IMPLIED (1): the octets or arcs alone.  An integer-like
  // value is one arc either way.  -2 for a null or negative value, another
  // type or option.
  virtual long append_index(const IPmcAsnDatum* value, long option) = 0;
  // Takes the arcs of PREFIX off the front of this OID (an OID equal to
  // PREFIX becomes empty); ERR_NO_INDEX_PREFIX, the OID unchanged, when it
  // does not start with them; -2 for null.
  virtual long remove_index_prefix(const IPmcAsnObjectId* prefix) = 0;
};

// An empty object identifier, or one from dotted text (a leading dot is
// allowed); null with -2 for a malformed text, -3 without memory.
FD_SNMP_EXPORT IPmcAsnObjectId* pmc_create_asn_object_id(const char* dotted, long* result);
// A value of TYPE from its text form: decimal for the integer types, dotted
// for OIDs and IP addresses, the text itself for octet strings.
FD_SNMP_EXPORT IPmcAsnDatum* pmc_create_asn_value(const char* text, long type, long* result);
// A value of TYPE from raw octets (octet string, opaque, IP address) or a
// number (integer types).
FD_SNMP_EXPORT IPmcAsnDatum* pmc_create_asn_bytes(long type, const void* bytes,
                                                  unsigned long length, long* result);
FD_SNMP_EXPORT IPmcAsnDatum* pmc_create_asn_number(long type, long long number, long* result);

namespace NPmcAsnDatum {
// Parses dotted text into arcs; false when it is not one.
FD_SNMP_EXPORT bool parse_oid(const char* dotted, std::vector<std::uint32_t>* arcs);
FD_SNMP_EXPORT std::string format_oid(const std::vector<std::uint32_t>& arcs);
}  // namespace NPmcAsnDatum
