// The simple channel and the port-like channels: parallel, serial,
// EtherTalk and LocalTalk.
#include "CPmdLegacyChannel.h"

#include "NPmdProperty.h"
#include "channel_steps.h"

using namespace pmdold;
namespace CH = NPmdChannelProperty;
namespace PA = NPmdChannelParallelProperty;
namespace SE = NPmdChannelSerialProperty;
namespace AT = NPmdChannelAppleTalkProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

// The channels read and write printer settings by queuing MIB entries in one step and turning the
// reply into property results in a second. Status, default PDL, JCL and buffer size work alike on
// the four ports, so one simple channel does them from a constant data block, and each port
// channel embeds one and forwards to it. What differs per port is generated from macros that take
// MIB numbers and a pair of converters. Get converters answer NOT_BOUND for a device code they do
// not know, set converters BAD_ARGUMENT for a value they cannot write.
constexpr long kAreaSize = 12005;
constexpr long kAreaSizeSet = 12006;

using Row = CPmdLegacySimpleChannel::CPdlRow;
// The rows of the short map all occur in the full one with the same pairing, so a language known
// to both has one device code on all ports.
constexpr Row kFullMap[] = {{1, 1}, {36, 2}, {9, 3}, {4, 4}, {48, 5}, {6, 6}, {37, 7}, {41, 8}, {3, 9}};
constexpr Row kShortMap[] = {{48, 5}, {6, 6}, {41, 8}};

// These blocks are filled by position, so their order must follow the fields of CBaseData. The
// number before each map is its row count, which the lookups trust: a row added to a map needs the
// count raised here, or it is never found. EtherTalk and LocalTalk both name instance "7", so they
// read and write the same buffer-size row.
constexpr CPmdLegacySimpleChannel::CBaseData kEtherTalk = {12083, 12086, 2, 1, 12085, 2, 1, "7", 12084, 3, kShortMap};
constexpr CPmdLegacySimpleChannel::CBaseData kLocalTalk = {12079, 12082, 2, 1, 12081, 2, 1, "7", 12080, 3, kShortMap};
constexpr CPmdLegacySimpleChannel::CBaseData kParallel = {12026, 12033, 2, 1, 12028, 2, 1, "5", 12027, 9, kFullMap};
constexpr CPmdLegacySimpleChannel::CBaseData kSerial = {12035, 12046, 2, 1, 12037, 2, 1, "6", 12036, 9, kFullMap};

}  // namespace

// ------------------------------------------------------------ simple channel

CPmdLegacySimpleChannel::CPmdLegacySimpleChannel(CPmdDevice* device, EClassId class_id, const CBaseData* data)
    : CPmdChannel(device), m_class_id(class_id), m_data(data) {}
CPmdLegacySimpleChannel::~CPmdLegacySimpleChannel() = default;

// A linear search in the port's own map, so a language may be writable on the parallel port and
// refused on EtherTalk. With a null table the loop never runs and the answer is REFUSED. The
// output is written only on a match.
long CPmdLegacySimpleChannel::convert_property_to_mib_for_pdl(long language, long* mib_value) const {
  for (std::uint32_t i = 0; m_data->pdlTable && i < m_data->pdlCount; ++i) {
    if (m_data->pdlTable[i].language == language) {
      *mib_value = m_data->pdlTable[i].mibValue;
      return 0;
    }
  }
  return NPmdResult::REFUSED;
}

long CPmdLegacySimpleChannel::convert_mib_to_property_for_pdl(long mib_value) const {
  for (std::uint32_t i = 0; m_data->pdlTable && i < m_data->pdlCount; ++i)
    if (m_data->pdlTable[i].mibValue == mib_value) return m_data->pdlTable[i].language;
  // A device code without a row reads as 2 instead of failing, so the property still gets a
  // successful result. The opposite direction refuses what it does not know.
  return 2;
}

long CPmdLegacySimpleChannel::add_mib_for_get_channelStatus(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, m_data->statusGetMib, nullptr);
}
long CPmdLegacySimpleChannel::add_property_result_for_get_channelStatus(const IPmaDataAccess* s,
                                                                        const IPmaDataAccessListList*,
                                                                        GetResults* r) const {
  long value = 0;
  long rc = get_integer(s, m_data->statusGetMib, nullptr, &value);
  // Any number but the off value counts as on, also one the block does not list. After a failed
  // read VALUE is still 0 and the flag worked out from it is dropped, because the result keeps
  // only the code.
  return add_number_result(r, CH::CHANNEL_STATUS, CP::TYPE_BOOL, rc, value != m_data->statusOffValue ? 1 : 0);
}
// Status is read from one MIB number and written to another, so the entry queued here does not
// match the one of the get step. Any non-zero property value writes the on value.
long CPmdLegacySimpleChannel::add_mib_for_set_channelStatus(const CData& d, IPmaDataAccess* a,
                                                            CPmdDeviceResetMode* m, bool* l) const {
  long rc = add_set_integer(a, m_data->statusSetMib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER,
                            d.get_number() != 0 ? m_data->statusOnValue : m_data->statusOffValue);
  // A reset and the lock are asked for only once the entry is queued; a failed add leaves the mode
  // and the lock wish as they were.
  if (rc == 0) demand(m, l, kReset, true);
  return rc;
}
long CPmdLegacySimpleChannel::add_property_result_for_set_channelStatus(const IPmaDataAccess* reply,
                                                                        SetResults* r) const {
  // The reply holds the number that was written, so the result is looked up under the set number
  // and not under the one used for reading.
  return add_set_result(r, reply, CH::CHANNEL_STATUS, m_data->statusSetMib, nullptr);
}

long CPmdLegacySimpleChannel::add_mib_for_get_defaultPDL(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, m_data->pdlMib, nullptr);
}
long CPmdLegacySimpleChannel::add_property_result_for_get_defaultPDL(const IPmaDataAccess* s,
                                                                     const IPmaDataAccessListList*,
                                                                     GetResults* r) const {
  long value = 0;
  long rc = get_integer(s, m_data->pdlMib, nullptr, &value);
  // The conversion also runs after a failed read, on the initial 0; its outcome is then discarded
  // with the value.
  return add_number_result(r, CH::DEFAULT_PDL, CP::TYPE_ENUM, rc, convert_mib_to_property_for_pdl(value));
}
long CPmdLegacySimpleChannel::add_mib_for_set_defaultPDL(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                         bool* l) const {
  long value = 0;
  // The language is translated before anything is queued, so an unknown one leaves the request and
  // the reset mode unchanged. The lookup's REFUSED is reported as BAD_ARGUMENT, since it is the
  // caller's value that does not fit.
  if (convert_property_to_mib_for_pdl(d.get_number(), &value) != 0) return NPmdResult::BAD_ARGUMENT;
  long rc = add_set_integer(a, m_data->pdlMib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, value);
  if (rc == 0) demand(m, l, kNoReset, false);
  return rc;
}
long CPmdLegacySimpleChannel::add_property_result_for_set_defaultPDL(const IPmaDataAccess* reply,
                                                                     SetResults* r) const {
  return add_set_result(r, reply, CH::DEFAULT_PDL, m_data->pdlMib, nullptr);
}

long CPmdLegacySimpleChannel::add_mib_for_get_JCL(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_get_entry(s, m_data->jclMib, nullptr);
}
long CPmdLegacySimpleChannel::add_property_result_for_get_JCL(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* r) const {
  long value = 0;
  long rc = get_integer(s, m_data->jclMib, nullptr, &value);
  // The same rule as for the status: whatever is not the off value reads as on. Unlike the status,
  // JCL has a single MIB number for reading and writing.
  return add_number_result(r, CH::JCL, CP::TYPE_BOOL, rc, value != m_data->jclOffValue ? 1 : 0);
}
long CPmdLegacySimpleChannel::add_mib_for_set_JCL(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                  bool* l) const {
  long rc = add_set_integer(a, m_data->jclMib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER,
                            d.get_number() != 0 ? m_data->jclOnValue : m_data->jclOffValue);
  // No reset is demanded, but the call still writes the lock wish, here to false.
  if (rc == 0) demand(m, l, kNoReset, false);
  return rc;
}
long CPmdLegacySimpleChannel::add_property_result_for_set_JCL(const IPmaDataAccess* reply, SetResults* r) const {
  return add_set_result(r, reply, CH::JCL, m_data->jclMib, nullptr);
}

long CPmdLegacySimpleChannel::add_mib_for_get_bufferSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Buffer sizes of the ports sit in one column, and the instance picks this port's row. Without
  // it the read would not be tied to the port.
  return add_get_entry(s, kAreaSize, m_data->bufferInstance);
}
long CPmdLegacySimpleChannel::add_property_result_for_get_bufferSize(const IPmaDataAccess* s,
                                                                     const IPmaDataAccessListList*,
                                                                     GetResults* r) const {
  // The same instance as in the request must be given here, or the row is not found in the reply.
  // The bytes_to_kb converter is the counterpart of kb_to_bytes in the set step.
  return number_result(s, kAreaSize, m_data->bufferInstance, CH::BUFFER_SIZE, CP::TYPE_UNSIGNED, r, bytes_to_kb);
}
long CPmdLegacySimpleChannel::add_mib_for_set_bufferSize(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                         bool* l) const {
  // Writing uses the neighbouring number 12006 where reading uses 12005, at the same instance. A
  // new size asks for a reset and the lock, as a status change does.
  return number_set(d, a, kAreaSizeSet, m_data->bufferInstance, kb_to_bytes, kReset, true, m, l);
}
long CPmdLegacySimpleChannel::add_property_result_for_set_bufferSize(const IPmaDataAccess* reply,
                                                                     SetResults* r) const {
  return add_set_result(r, reply, CH::BUFFER_SIZE, kAreaSizeSet, m_data->bufferInstance);
}

// The sixteen common steps of an embedding channel go to its simple channel.
#define PMD_LEGACY_FORWARD(cls, name)                                                                          \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {                               \
    return m_simple.add_mib_for_get_##name(s, t);                                                              \
  }                                                                                                            \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList* t,       \
                                               GetResults* r) const {                                          \
    return m_simple.add_property_result_for_get_##name(s, t, r);                                               \
  }                                                                                                            \
  long cls::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l) const { \
    return m_simple.add_mib_for_set_##name(d, a, m, l);                                                        \
  }                                                                                                            \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {             \
    return m_simple.add_property_result_for_set_##name(reply, r);                                              \
  }
// Expanded once in each port channel, which must have a member m_simple. The property list is
// refused with NOT_SUPPORTED and its output pointer is not written, so a caller must check the
// code before using it.
#define PMD_LEGACY_FORWARD_COMMON(cls)                                                              \
  PMD_LEGACY_FORWARD(cls, channelStatus) PMD_LEGACY_FORWARD(cls, defaultPDL) PMD_LEGACY_FORWARD(cls, JCL) \
  PMD_LEGACY_FORWARD(cls, bufferSize)                                                               \
  long cls::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {               \
    return NPmdResult::NOT_SUPPORTED;                                                               \
  }

namespace {

// An input time-out of 5 to 1275 seconds in steps of 5.
long timeout_5s(long in, long* out) {
  // The value goes out unscaled: 30 is written as 30. 7 is refused because 7 % 5 is 2, and 0 fails
  // the lower bound, so it cannot be used to switch the time-out off.
  if (in < 5 || in > 1275 || in % 5 != 0) return NPmdResult::BAD_ARGUMENT;
  *out = in;
  return 0;
}

long handshake_read(long in, long* out) {
  // The order is not kept: device code 2 becomes 4 while 3 stays 3, so the codes cannot be passed
  // through or shifted. There is no converter for the way back, as handshake has only get steps
  // here.
  switch (in) {
    case 1: *out = 2; return 0;
    case 2: *out = 4; return 0;
    case 3: *out = 3; return 0;
    default: return NPmdResult::NOT_BOUND;
  }
}

// Port protocols: the device's 1-4 are the property's 0, 15, 14, 13; only
// the last three can be written.
long protocol_read(long in, long* out) {
  // Indexed by the device code less one, so code 2 gives kRead[1], which is 15. The range check
  // below must come before the lookup and match the table's length.
  static constexpr long kRead[] = {0, 15, 14, 13};
  if (in < 1 || in > 4) return NPmdResult::NOT_BOUND;
  *out = kRead[in - 1];
  return 0;
}
long protocol_write(long in, long* out) {
  // The inverse of the read table without its first entry: 15 is written as 2, which reads back as
  // 15. Property value 0 can be read but ends in BAD_ARGUMENT here.
  switch (in) {
    case 15: *out = 2; return 0;
    case 14: *out = 3; return 0;
    case 13: *out = 4; return 0;
    default: return NPmdResult::BAD_ARGUMENT;
  }
}

// The position is the device code less one, and both directions depend on it, so reordering the
// speeds changes what is sent. The limit 5 is repeated in the two converters and must follow the
// table's length.
constexpr long kSpeeds[] = {1200, 2400, 4800, 9600, 19200};
long speed_read(long in, long* out) {
  // Code 4 passes the check and gives kSpeeds[3], 9600; 0 or 6 would index outside the table.
  if (in < 1 || in > 5) return NPmdResult::NOT_BOUND;
  *out = kSpeeds[in - 1];
  return 0;
}
long speed_write(long in, long* out) {
  // Only an exact speed matches: 9600 is found at index 3 and written as 4, while 14400 is refused
  // and not rounded.
  for (long i = 0; i < 5; ++i) {
    if (kSpeeds[i] == in) {
      *out = i + 1;
      return 0;
    }
  }
  return NPmdResult::BAD_ARGUMENT;
}

long parity_read(long in, long* out) {
  // Property and device use the same codes, so the converter only checks the range. It differs
  // from parity_write in the failure code, which tells an odd device answer from a bad argument.
  if (in < 1 || in > 3) return NPmdResult::NOT_BOUND;
  *out = in;
  return 0;
}
long parity_write(long in, long* out) {
  if (in < 1 || in > 3) return NPmdResult::BAD_ARGUMENT;
  *out = in;
  return 0;
}
long data_bits_read(long in, long* out) {
  // The device codes the width: 1 is 7 bits and 2 is 8 bits. Testing both codes first keeps
  // another number from being reported as 8.
  if (in != 1 && in != 2) return NPmdResult::NOT_BOUND;
  *out = in == 1 ? 7 : 8;
  return 0;
}
long data_bits_write(long in, long* out) {
  // Takes the real width and not the device code, so 8 is written as 2 and a caller passing 1 or 2
  // is refused.
  if (in != 7 && in != 8) return NPmdResult::BAD_ARGUMENT;
  *out = in == 7 ? 1 : 2;
  return 0;
}
long stop_bits_write(long in, long* out) {
  // The range is checked for writing only; the stop bits are read through as_read instead of a
  // converter of their own.
  if (in != 1 && in != 2) return NPmdResult::BAD_ARGUMENT;
  *out = in;
  return 0;
}
long dtr_write(long in, long* out) {
  // The four codes are written as they are. As with the stop bits, reading goes through as_read.
  if (in < 1 || in > 4) return NPmdResult::BAD_ARGUMENT;
  *out = in;
  return 0;
}

}  // namespace

// ------------------------------------------------------------ parallel

CPmdLegacyChannelParallel::CPmdLegacyChannelParallel(CPmdDevice* device)
    : CPmdChannelParallel(device), m_simple(device, CLASS_CHANNEL_PARALLEL, &kParallel) {}
CPmdLegacyChannelParallel::~CPmdLegacyChannelParallel() = default;
// Shared properties go to the simple channel built on kParallel. Those that follow name one MIB
// number for both reading and writing, and none asks for a reset or the lock.
PMD_LEGACY_FORWARD_COMMON(CPmdLegacyChannelParallel)
PMD_LEGACY_NUMBER(CPmdLegacyChannelParallel, inputTimeout, PA::INPUT_TIMEOUT, TYPE_UNSIGNED, 12032, nullptr, as_read,
                  12032, timeout_5s, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelParallel, inputPrime, PA::INPUT_PRIME, TYPE_BOOL, 12031, nullptr, on_when_2, 12031,
                  flag_to_2_1, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelParallel, protocol, PA::PROTOCOL, TYPE_ENUM, 12029, nullptr, protocol_read, 12029,
                  protocol_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelParallel, bidirectional, PA::BIDIRECTIONAL, TYPE_BOOL, 12034, nullptr, on_when_2,
                  12034, flag_to_2_1, kNoReset, false)

long CPmdLegacyChannelParallel::add_mib_for_get_handshake(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Written by hand because only the get direction exists here, while the properties above get
  // their steps from a macro that takes a write converter as well.
  return add_get_entry(s, 12030, nullptr);
}
long CPmdLegacyChannelParallel::add_property_result_for_get_handshake(const IPmaDataAccess* s,
                                                                      const IPmaDataAccessListList*,
                                                                      GetResults* r) const {
  return number_result(s, 12030, nullptr, PA::HANDSHAKE, CP::TYPE_ENUM, r, handshake_read);
}

// ------------------------------------------------------------ serial

CPmdLegacyChannelSerial::CPmdLegacyChannelSerial(CPmdDevice* device)
    : CPmdChannelSerial(device), m_simple(device, CLASS_CHANNEL_SERIAL, &kSerial) {}
CPmdLegacyChannelSerial::~CPmdLegacyChannelSerial() = default;
// The time-out and protocol converters are the ones the parallel port uses, so a change to their
// ranges or codes affects both ports. Speed, parity, data bits, stop bits and DTR have converters
// used only by this port.
PMD_LEGACY_FORWARD_COMMON(CPmdLegacyChannelSerial)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, inputSpeed, SE::INPUT_SPEED, TYPE_UNSIGNED, 12039, nullptr, speed_read,
                  12039, speed_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, inputTimeout, SE::INPUT_TIMEOUT, TYPE_UNSIGNED, 12045, nullptr, as_read,
                  12045, timeout_5s, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, parity, SE::PARITY, TYPE_ENUM, 12042, nullptr, parity_read, 12042,
                  parity_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, dataBits, SE::DATA_BITS, TYPE_UNSIGNED, 12040, nullptr, data_bits_read,
                  12040, data_bits_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, flowControl, SE::FLOW_CONTROL, TYPE_BOOL, 12043, nullptr, on_when_2, 12043,
                  flag_to_2_1, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, stopBits, SE::STOP_BITS, TYPE_ENUM, 12041, nullptr, as_read, 12041,
                  stop_bits_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, DTR, SE::DTR, TYPE_ENUM, 12044, nullptr, as_read, 12044, dtr_write,
                  kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelSerial, protocol, SE::PROTOCOL, TYPE_ENUM, 12038, nullptr, protocol_read, 12038,
                  protocol_write, kNoReset, false)

// ------------------------------------------------------------ EtherTalk and LocalTalk

#define PMD_LEGACY_PRINTER_TYPE(cls)                                                                           \
  long cls::add_mib_for_get_printerType(IPmaDataAccess* s, IPmaDataAccess* t) const {                          \
    return add_mib_for_get_propertyNotSupported(s, t);                                                         \
  }                                                                                                            \
  long cls::add_property_result_for_get_printerType(const IPmaDataAccess*, const IPmaDataAccessListList*,      \
                                                    GetResults* r) const {                                     \
    return add_property_result_for_get_propertyNotSupported(AT::PRINTER_TYPE, CP::TYPE_TEXT, r);               \
  }                                                                                                            \
  long cls::add_mib_for_set_printerType(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l)    \
      const {                                                                                                  \
    return add_mib_for_set_propertyNotSupported(d, a, m, l);                                                   \
  }                                                                                                            \
  long cls::add_property_result_for_set_printerType(const IPmaDataAccess* reply, SetResults* r) const {        \
    return add_property_result_for_set_propertyNotSupported(reply, r);                                         \
  }

CPmdLegacyChannelEtherTalk::CPmdLegacyChannelEtherTalk(CPmdDevice* device)
    : CPmdChannelEtherTalk(device), m_simple(device, CLASS_CHANNEL_ETHERTALK, &kEtherTalk) {}
CPmdLegacyChannelEtherTalk::~CPmdLegacyChannelEtherTalk() = default;
// The printer name is kept under number 12077, which LocalTalk uses too, so writing it through one
// channel changes what the other reads. The zone has its own number. The printer type is answered
// by the not-supported steps in both directions, so it queues no MIB number of its own here.
PMD_LEGACY_FORWARD_COMMON(CPmdLegacyChannelEtherTalk)
PMD_LEGACY_TEXT(CPmdLegacyChannelEtherTalk, printerName, AT::PRINTER_NAME, 12077, 12077, kNoReset, false)
PMD_LEGACY_TEXT(CPmdLegacyChannelEtherTalk, zone, AT::ZONE, 12087, 12087, kNoReset, false)
PMD_LEGACY_PRINTER_TYPE(CPmdLegacyChannelEtherTalk)

CPmdLegacyChannelLocalTalk::CPmdLegacyChannelLocalTalk(CPmdDevice* device)
    : CPmdChannelLocalTalk(device), m_simple(device, CLASS_CHANNEL_LOCALTALK, &kLocalTalk) {}
CPmdLegacyChannelLocalTalk::~CPmdLegacyChannelLocalTalk() = default;
// The same make-up as EtherTalk but on kLocalTalk and without a zone. Channel status, PDL and JCL
// have their own numbers here, while the buffer row and the printer name are shared with
// EtherTalk.
PMD_LEGACY_FORWARD_COMMON(CPmdLegacyChannelLocalTalk)
PMD_LEGACY_TEXT(CPmdLegacyChannelLocalTalk, printerName, AT::PRINTER_NAME, 12077, 12077, kNoReset, false)
PMD_LEGACY_PRINTER_TYPE(CPmdLegacyChannelLocalTalk)
