// The EtherTalk, IPP, LocalTalk, parallel, serial and SMB channels: each
// hands the four common properties to its simple channel.
#include "CPmdKCMIChannels.h"

#include "setting.h"

#include <mutex>

using namespace pmdkcmi;
namespace K = NPmdKCMIMib;
namespace CH = NPmdChannelProperty;
namespace AT = NPmdChannelAppleTalkProperty;
namespace IP = NPmdChannelIPPProperty;
namespace PA = NPmdChannelParallelProperty;
namespace SE = NPmdChannelSerialProperty;
namespace SM = NPmdChannelSMBProperty;
using NPmdDeviceResetMode::RESET_BY_DEVICE;
using NPmdDeviceResetMode::RESET_NONE;

namespace {

// std::string must not be built from a null pointer, so a null index becomes an empty text. Where
// a constructor passes text_or_empty(channel_index).c_str() on, the temporary string lives until
// the m_simple constructor returns; the pointer must not be kept beyond that.
std::string text_or_empty(const char* text) { return text ? text : ""; }

// An integer setting written as it is (level 0, lock).
long queue_plain_write(IPmaDataAccess* access, const std::string& controller, const char* code, long value,
                       NPmdDeviceResetMode::EResetMode level, CPmdDeviceResetMode* mode, bool* lock) {
  // The number goes out without a range check or mapping, so a caller with a restricted range has
  // to test it first, as the IPP spool kind does.
  long rc = queue_setting_write(access, controller, code, value);
  // The reset level and the lock are asked for only after the write has been queued. A write that
  // could not be queued returns its code and leaves mode and lock as the caller passed them.
  if (rc == 0) raise(mode, lock, level, true);
  return rc;
}

}  // namespace

// The sixteen steps of the common properties, handed to m_simple.
#define KCMI_FORWARD_STEPS(cls, name)                                                                             \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {                                  \
    return m_simple.add_mib_for_get_##name(s, t);                                                                 \
  }                                                                                                               \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList* t,           \
                                               GetResults* r) const {                                             \
    return m_simple.add_property_result_for_get_##name(s, t, r);                                                  \
  }                                                                                                               \
  long cls::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode, bool* lock)   \
      const {                                                                                                     \
    return m_simple.add_mib_for_set_##name(data, a, mode, lock);                                                  \
  }                                                                                                               \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {                \
    return m_simple.add_property_result_for_set_##name(reply, r);                                                 \
  }
// Four properties with four steps each give the sixteen members. A channel that handles one of the
// properties itself must use KCMI_FORWARD_STEPS for the others instead, as SMB does for
// channelStatus, or the member would be defined twice.
#define KCMI_FORWARD_ALL(cls)          \
  KCMI_FORWARD_STEPS(cls, channelStatus) \
  KCMI_FORWARD_STEPS(cls, defaultPDL)    \
  KCMI_FORWARD_STEPS(cls, JCL)           \
  KCMI_FORWARD_STEPS(cls, bufferSize)

// An integer setting of a channel kind: read as it is or mapped, written
// as it is at LEVEL with the lock.
#define KCMI_NUMBER_STEPS(cls, name, id, type, code, level)                                                       \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                                    \
    return queue_setting(s, m_controller_index, code);                                                            \
  }                                                                                                               \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,             \
                                               GetResults* r) const {                                             \
    return add_plain_setting_result(r, s, id, CPropertyCommon::type, m_controller_index, code);                   \
  }                                                                                                               \
  long cls::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode, bool* lock)   \
      const {                                                                                                     \
    return queue_plain_write(a, m_controller_index, code, data.get_number(), level, mode, lock);                  \
  }                                                                                                               \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {                \
    return add_setting_write_result(r, reply, id, m_controller_index, code);                                      \
  }

// An on/off setting of a channel kind (level 0, lock); ON is the value
// that reads true and is written for true, OFF the other.
#define KCMI_SWITCH_STEPS(cls, name, id, code, on, off)                                                           \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {                                    \
    return queue_setting(s, m_controller_index, code);                                                            \
  }                                                                                                               \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,             \
                                               GetResults* r) const {                                             \
    return add_switch_setting_result(r, s, id, m_controller_index, code, on);                                     \
  }                                                                                                               \
  long cls::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode, bool* lock)   \
      const {                                                                                                     \
    return queue_plain_write(a, m_controller_index, code, data.get_number() != 0 ? on : off, RESET_NONE, mode,   \
                             lock);                                                                               \
  }                                                                                                               \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {                \
    return add_setting_write_result(r, reply, id, m_controller_index, code);                                      \
  }

// ------------------------------------------------------------ EtherTalk

CPmdKCMIChannelEtherTalk::CPmdKCMIChannelEtherTalk(CPmdDevice* device, const char* printer_index,
                                                   const char* controller_index, const char* channel_index)
    : CPmdChannelEtherTalk(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_simple(device, printer_index, controller_index, CLASS_CHANNEL_ETHERTALK, text_or_empty(channel_index).c_str(),
               "14", "314", "18120200") {}
CPmdKCMIChannelEtherTalk::~CPmdKCMIChannelEtherTalk() = default;
// Pure delegation: the codes and results of m_simple reach the caller unchanged. Only the texts
// below are handled by this class itself, using m_controller_index.
KCMI_FORWARD_ALL(CPmdKCMIChannelEtherTalk)

long CPmdKCMIChannelEtherTalk::convert_charset_for_get(IPmcStringBuffer<char>*) const { return 0; }
// This pair converts nothing and returns 0. The text steps below route printerName, printerType
// and zone through it, get through one and set through the other, so a change of conversion has to
// be made in both or a text that is read and written back would come out different.
long CPmdKCMIChannelEtherTalk::convert_charset_for_set(IPmcStringBuffer<char>*) const { return 0; }

// The shared first step of the three text properties. The setting is queued on the scalar access
// only; the second access, meant for tables, is not used.
long CPmdKCMIChannelEtherTalk::add_mib_for_get_CommsStringData(const char* code, IPmaDataAccess* scalars,
                                                               IPmaDataAccess*) const {
  return queue_text_setting(scalars, m_controller_index, code);
}
long CPmdKCMIChannelEtherTalk::add_property_result_for_get_CommsStringData(const IPmaDataAccess* scalars,
                                                                           const IPmaDataAccessListList*,
                                                                           const char* code, unsigned long id,
                                                                           GetResults* results) const {
  // The reply is looked up by controller index and code, so both must be the ones the get step
  // queued. The id only labels the result. The lambda lets the helper, which knows nothing of this
  // class, call the channel's own conversion.
  return add_text_setting_result(results, scalars, id, m_controller_index, code,
                                 [this](IPmcStringBuffer<char>* t) { return convert_charset_for_get(t); });
}
long CPmdKCMIChannelEtherTalk::add_mib_for_set_CommsStringData(const CData& data, const char* code,
                                                               IPmaDataAccess* access, bool* lock) const {
  // The conversion runs on the way into the request, through a lambda that borrows this object for
  // the length of the call.
  long rc = queue_text_setting_write(access, m_controller_index, code, data,
                                     [this](IPmcStringBuffer<char>* t) { return convert_charset_for_set(t); });
  // The lock is only ever switched on here, never cleared, so a wish from an earlier property
  // survives. A null lock is accepted. The reset level is not touched at this point because it
  // differs between the texts; the macro below raises it.
  if (rc == 0 && lock != nullptr) *lock = true;
  return rc;
}
long CPmdKCMIChannelEtherTalk::add_property_result_for_set_CommsStringData(const IPmaDataAccess* reply,
                                                                           const char* code, unsigned long id,
                                                                           SetResults* results) const {
  // The code must be the one that was written, since it finds the answer in the reply; the id is
  // what the caller sees in the result.
  return add_text_write_result(results, reply, id, m_controller_index, code);
}

// The zone asks for a restart once its text is queued; the names do not.
#define KCMI_ETHERTALK_TEXT(name, code, id, least)                                                                 \
  long CPmdKCMIChannelEtherTalk::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {             \
    return add_mib_for_get_CommsStringData(code, s, t);                                                           \
  }                                                                                                               \
  long CPmdKCMIChannelEtherTalk::add_property_result_for_get_##name(                                              \
      const IPmaDataAccess* s, const IPmaDataAccessListList* t, GetResults* r) const {                            \
    return add_property_result_for_get_CommsStringData(s, t, code, id, r);                                        \
  }                                                                                                               \
  long CPmdKCMIChannelEtherTalk::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a,                     \
                                                        CPmdDeviceResetMode* mode, bool* lock) const {            \
    long rc = add_mib_for_set_CommsStringData(data, code, a, lock);                                               \
    if (rc == 0 && mode != nullptr && mode->level < least) mode->level = least;                                   \
    return rc;                                                                                                    \
  }                                                                                                               \
  long CPmdKCMIChannelEtherTalk::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)   \
      const {                                                                                                     \
    return add_property_result_for_set_CommsStringData(reply, code, id, r);                                       \
  }

// The level given last is a minimum: a mode that already stands higher keeps its level. A queued
// zone lifts a mode from RESET_NONE to RESET_BY_DEVICE, while a zone that could not be queued
// returns its code before the level is touched.
KCMI_ETHERTALK_TEXT(printerName, "1815031100", AT::PRINTER_NAME, RESET_NONE)
KCMI_ETHERTALK_TEXT(printerType, "1815031200", AT::PRINTER_TYPE, RESET_NONE)
KCMI_ETHERTALK_TEXT(zone, "1815031300", AT::ZONE, RESET_BY_DEVICE)
#undef KCMI_ETHERTALK_TEXT

// ------------------------------------------------------------ IPP

CPmdKCMIChannelIPP::CPmdKCMIChannelIPP(CPmdDevice* device, const char* printer_index, const char* controller_index,
                                       const char* channel_index)
    : CPmdChannelIPP(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_simple(device, printer_index, controller_index, CLASS_CHANNEL_IPP, text_or_empty(channel_index).c_str(), "28",
               "328", "14150200") {}
CPmdKCMIChannelIPP::~CPmdKCMIChannelIPP() = default;
// The spool kind that follows is the one IPP property here that does not go through m_simple.
KCMI_FORWARD_ALL(CPmdKCMIChannelIPP)

namespace {
// Shared by the four spool kind steps, because the reply is found again by the same code under
// which the setting was queued.
constexpr const char* kIppSpoolKind = "14150231";
}

// IPP knows no memory spool: the device's 4 is read but cannot be written.
long CPmdKCMIChannelIPP::add_mib_for_get_spoolKind(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kIppSpoolKind);
}
long CPmdKCMIChannelIPP::add_property_result_for_get_spoolKind(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                               GetResults* r) const {
  return add_mapped_setting_result(r, s, IP::SPOOL_KIND, CPropertyCommon::TYPE_ENUM, m_controller_index,
                                   kIppSpoolKind, [](long v, long* out) {
                                     // Whatever code spool_kind_of fails with, the property is
                                     // reported as NOT_BOUND. The SMB channel hands over
                                     // spool_kind_of itself, so there the helper's own code is
                                     // passed on.
                                     return spool_kind_of(v, out) == 0 ? 0L : NPmdResult::NOT_BOUND;
                                   });
}
long CPmdKCMIChannelIPP::add_mib_for_set_spoolKind(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                   bool* lock) const {
  const long kind = data.get_number();
  // Tested before anything is queued, so a refused kind leaves the request, the level and the lock
  // alone. A kind of 2 or -1 ends here.
  if (kind != 0 && kind != 1) return NPmdResult::BAD_ARGUMENT;
  // The property's numbers are not the device's: kind 0 is written as 1 and kind 1 as 3. The
  // change asks for RESET_BY_DEVICE and the lock once it is queued.
  return queue_plain_write(a, m_controller_index, kIppSpoolKind, kind == 0 ? 1 : 3, RESET_BY_DEVICE, mode, lock);
}
long CPmdKCMIChannelIPP::add_property_result_for_set_spoolKind(const IPmaDataAccess* reply, SetResults* r) const {
  return add_setting_write_result(r, reply, IP::SPOOL_KIND, m_controller_index, kIppSpoolKind);
}

// ------------------------------------------------------------ LocalTalk

CPmdKCMIChannelLocalTalk::CPmdKCMIChannelLocalTalk(CPmdDevice* device, const char* printer_index,
                                                   const char* controller_index)
    : CPmdChannelLocalTalk(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_simple(device, printer_index, controller_index, CLASS_CHANNEL_LOCALTALK, "", "14", "314", "18120100") {}
CPmdKCMIChannelLocalTalk::~CPmdKCMIChannelLocalTalk() = default;
// The two text properties below differ from the EtherTalk ones in that their conversion lambdas
// are fixed to do nothing, so no member of this class can alter the text, and both ask for
// RESET_NONE with the lock.
KCMI_FORWARD_ALL(CPmdKCMIChannelLocalTalk)

// The texts pass as the device gives them, without conversion.
#define KCMI_LOCALTALK_TEXT(name, code, id)                                                                        \
  long CPmdKCMIChannelLocalTalk::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {               \
    return queue_text_setting(s, m_controller_index, code);                                                       \
  }                                                                                                               \
  long CPmdKCMIChannelLocalTalk::add_property_result_for_get_##name(const IPmaDataAccess* s,                       \
                                                                    const IPmaDataAccessListList*, GetResults* r) \
      const {                                                                                                     \
    return add_text_setting_result(r, s, id, m_controller_index, code,                                            \
                                   [](IPmcStringBuffer<char>*) { return 0L; });                                   \
  }                                                                                                               \
  long CPmdKCMIChannelLocalTalk::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a,                     \
                                                        CPmdDeviceResetMode* mode, bool* lock) const {            \
    long rc = queue_text_setting_write(a, m_controller_index, code, data, [](IPmcStringBuffer<char>*) { return 0L; }); \
    if (rc == 0) raise(mode, lock, RESET_NONE, true);                                                             \
    return rc;                                                                                                    \
  }                                                                                                               \
  long CPmdKCMIChannelLocalTalk::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)   \
      const {                                                                                                     \
    return add_text_write_result(r, reply, id, m_controller_index, code);                                         \
  }

KCMI_LOCALTALK_TEXT(printerName, "18150311", AT::PRINTER_NAME)
KCMI_LOCALTALK_TEXT(printerType, "18150312", AT::PRINTER_TYPE)
#undef KCMI_LOCALTALK_TEXT

// ------------------------------------------------------------ parallel

namespace {
// Serves two lookups: as a setting of the controller it holds the on/off value, and joined to the
// controller index it names the DETAIL_PRESENT entry that tells whether the property is offered at
// all.
constexpr const char* kInputPrime = "28111600";
}

CPmdKCMIChannelParallel::CPmdKCMIChannelParallel(CPmdDevice* device, const char* printer_index,
                                                 const char* controller_index)
    : CPmdChannelParallel(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_simple(device, printer_index, controller_index, CLASS_CHANNEL_PARALLEL, "", "12", "312", "28000000") {}
CPmdKCMIChannelParallel::~CPmdKCMIChannelParallel() = default;
// The numbers and the bidirectional switch below come from the macros. Input prime is written out
// by hand because it first has to find out whether the device offers it.
KCMI_FORWARD_ALL(CPmdKCMIChannelParallel)

KCMI_NUMBER_STEPS(CPmdKCMIChannelParallel, inputTimeout, PA::INPUT_TIMEOUT, TYPE_UNSIGNED, "28110500", RESET_NONE)
KCMI_NUMBER_STEPS(CPmdKCMIChannelParallel, protocol, PA::PROTOCOL, TYPE_ENUM, "28120001", RESET_NONE)
KCMI_SWITCH_STEPS(CPmdKCMIChannelParallel, bidirectional, PA::BIDIRECTIONAL, "28110400", kOn, kOff)

long CPmdKCMIChannelParallel::add_mib_for_get_handshake(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The code has to match the one in the result step below, which searches the reply for exactly
  // this setting.
  return queue_setting(s, m_controller_index, "28111700");
}
long CPmdKCMIChannelParallel::add_property_result_for_get_handshake(const IPmaDataAccess* s,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* r) const {
  return add_plain_setting_result(r, s, PA::HANDSHAKE, CPropertyCommon::TYPE_ENUM, m_controller_index, "28111700");
}

// Input prime is offered when its entry can be read and is not 2; learned
// from the first get or set and kept.
long CPmdKCMIChannelParallel::add_mib_for_get_inputPrime(IPmaDataAccess* s, IPmaDataAccess*) const {
  // m_prime_lock guards m_prime_known and m_prime_offered as a pair: offered has a meaning only
  // once known is true, so both are read and written under the lock, also in these const steps.
  std::lock_guard<CPmcCriticalSection> g(m_prime_lock);
  // With the answer known to be no, nothing is queued and 0 is returned. The get for the other
  // properties goes on, and the result step reports this one property as not supported.
  if (m_prime_known) return m_prime_offered ? queue_setting(s, m_controller_index, kInputPrime) : 0;
  // The first get does not yet know the answer, so it queues the presence entry and the setting in
  // one request. This also covers another thread settling the answer before the reply comes in:
  // the setting is in the reply whichever way that went.
  long rc = add_read_once(s, K::DETAIL_PRESENT, setting_at(m_controller_index, kInputPrime).c_str());
  return rc != 0 ? rc : queue_setting(s, m_controller_index, kInputPrime);
}
long CPmdKCMIChannelParallel::add_property_result_for_get_inputPrime(const IPmaDataAccess* s,
                                                                     const IPmaDataAccessListList*,
                                                                     GetResults* r) const {
  std::lock_guard<CPmcCriticalSection> g(m_prime_lock);
  // Only the first reply decides. A later reply need not hold the presence entry, because the get
  // step stops asking for it once the answer is known.
  if (!m_prime_known) {
    long entry = 0;
    // An entry that cannot be read counts as not offered, just like an entry of 2. An entry of 1
    // makes the property offered; the && keeps the untouched 0 in entry from being judged when the
    // read failed.
    m_prime_offered =
        reply_number(s, K::DETAIL_PRESENT, setting_at(m_controller_index, kInputPrime).c_str(), &entry) == 0 &&
        entry != 2;
    m_prime_known = true;
  }
  // The refusal is added as a result of this property with the value 0, so the caller gets an
  // answer for input prime without the whole get failing.
  if (!m_prime_offered)
    return add_number_result(r, PA::INPUT_PRIME, CPropertyCommon::TYPE_BOOL, 0, NPmdResult::PROPERTY_NOT_SUPPORTED);
  return add_switch_setting_result(r, s, PA::INPUT_PRIME, m_controller_index, kInputPrime);
}
long CPmdKCMIChannelParallel::add_mib_for_set_inputPrime(const CData& data, IPmaDataAccess* a,
                                                         CPmdDeviceResetMode* mode, bool* lock) const {
  // The flag is copied out in a block of its own so that the lock is free again before the device
  // is asked; a slow device then does not hold up other threads that need the lock.
  bool known = false;
  {
    std::lock_guard<CPmcCriticalSection> g(m_prime_lock);
    known = m_prime_known;
  }
  if (!known) {
    // Asked outside the section: two threads may both ask, with the same
    // answer.
    long entry = 0;
    // A set has no earlier reply to learn from, so the presence entry is read here in a request of
    // its own, before the write is queued.
    long rc = read_numbers_now(get_device(), {{K::DETAIL_PRESENT, setting_at(m_controller_index, kInputPrime)}},
                               &entry);
    // A failed read stores nothing. The property stays undecided and the next get or set asks
    // again.
    if (rc != 0) return rc;
    // This guard ends with the if block, before the next one takes the lock again, so the function
    // never holds it twice at once.
    std::lock_guard<CPmcCriticalSection> g(m_prime_lock);
    m_prime_offered = entry != 2;
    m_prime_known = true;
  }
  // Taken afresh because the answer may come from this call or from another thread. From here on
  // m_prime_known is true on both paths, so m_prime_offered can be relied on.
  std::lock_guard<CPmcCriticalSection> g(m_prime_lock);
  // Unlike the get, which adds a result with this code, the set step itself fails and queues
  // nothing.
  if (!m_prime_offered) return NPmdResult::PROPERTY_NOT_SUPPORTED;
  // Any nonzero number counts as true: 5 is written as kOn, the same as 1.
  return queue_plain_write(a, m_controller_index, kInputPrime, data.get_number() != 0 ? kOn : kOff, RESET_NONE, mode,
                           lock);
}
long CPmdKCMIChannelParallel::add_property_result_for_set_inputPrime(const IPmaDataAccess* reply,
                                                                     SetResults* r) const {
  {
    std::lock_guard<CPmcCriticalSection> g(m_prime_lock);
    // Only m_prime_offered is looked at. This step relies on add_mib_for_set_inputPrime having run
    // before it, which settles the answer before it queues a write. The block gives the lock back
    // before the result is built.
    if (!m_prime_offered) return NPmdResult::PROPERTY_NOT_SUPPORTED;
  }
  return add_setting_write_result(r, reply, PA::INPUT_PRIME, m_controller_index, kInputPrime);
}

// ------------------------------------------------------------ serial

CPmdKCMIChannelSerial::CPmdKCMIChannelSerial(CPmdDevice* device, const char* printer_index,
                                             const char* controller_index)
    : CPmdChannelSerial(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_simple(device, printer_index, controller_index, CLASS_CHANNEL_SERIAL, "", "18", "318", "27000000") {}
CPmdKCMIChannelSerial::~CPmdKCMIChannelSerial() = default;
// The serial numbers below pass in both directions as they are. The flow control switch gets kOff
// as its on value and kOn as its off value, so setting it to 1 writes kOff and a reply of kOff
// reads as true.
KCMI_FORWARD_ALL(CPmdKCMIChannelSerial)

KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, inputSpeed, SE::INPUT_SPEED, TYPE_UNSIGNED, "1951030001", RESET_NONE)
KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, inputTimeout, SE::INPUT_TIMEOUT, TYPE_UNSIGNED, "27110500", RESET_NONE)
KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, parity, SE::PARITY, TYPE_ENUM, "27111100", RESET_NONE)
KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, dataBits, SE::DATA_BITS, TYPE_UNSIGNED, "27111200", RESET_NONE)
// Flow control holds 2 for on, the reverse of the other switches.
KCMI_SWITCH_STEPS(CPmdKCMIChannelSerial, flowControl, SE::FLOW_CONTROL, "27111300", kOff, kOn)
KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, stopBits, SE::STOP_BITS, TYPE_ENUM, "27111500", RESET_NONE)
KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, DTR, SE::DTR, TYPE_ENUM, "27112100", RESET_NONE)
KCMI_NUMBER_STEPS(CPmdKCMIChannelSerial, protocol, SE::PROTOCOL, TYPE_ENUM, "27120001", RESET_NONE)

// ------------------------------------------------------------ SMB

namespace {
// The digit at the end of this name and the next is the bit's value in the transport property, so
// the two constants must not be swapped: 2 belongs to the first switch, 1 to the second.
constexpr const char* kSmbTransport2 = "25150111";
constexpr const char* kSmbTransport1 = "25150112";
constexpr const char* kSmbSpoolKind = "25170331";
// The spool size uses different codes for reading and writing: this one goes to the step that
// builds the read result, the next one to the write and to the lookup of its answer.
constexpr const char* kSmbSpoolArea = "16";
constexpr const char* kSmbSpoolCode = "316";
constexpr const char* kSmbName = "25150101";
constexpr const char* kSmbGroup = "25150102";
constexpr const char* kSmbConnections = "25170304";
}  // namespace

CPmdKCMIChannelSMB::CPmdKCMIChannelSMB(CPmdDevice* device, const char* printer_index, const char* controller_index,
                                       const char* channel_index)
    : CPmdChannelSMB(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_simple(device, printer_index, controller_index, CLASS_CHANNEL_SMB, text_or_empty(channel_index).c_str(), "23",
               "323", "") {}
CPmdKCMIChannelSMB::~CPmdKCMIChannelSMB() = default;
// channelStatus is left out of the forwarding. SMB reads it from the Printer MIB row and writes it
// through the two transport switches, so its steps are written out further down.
KCMI_FORWARD_STEPS(CPmdKCMIChannelSMB, defaultPDL)
KCMI_FORWARD_STEPS(CPmdKCMIChannelSMB, JCL)
KCMI_FORWARD_STEPS(CPmdKCMIChannelSMB, bufferSize)

long CPmdKCMIChannelSMB::convert_charset_for_get(IPmcStringBuffer<char>*) const { return 0; }
// Both directions leave the text alone and return 0. The name and the group name pass through this
// pair, so a conversion added to one needs its reverse in the other.
long CPmdKCMIChannelSMB::convert_charset_for_set(IPmcStringBuffer<char>*) const { return 0; }

// Shared by the name and the group name; the code alone tells them apart. Only the scalar access
// is used.
long CPmdKCMIChannelSMB::add_mib_for_get_CommsStringData(const char* code, IPmaDataAccess* scalars,
                                                         IPmaDataAccess*) const {
  return queue_text_setting(scalars, m_controller_index, code);
}
long CPmdKCMIChannelSMB::add_property_result_for_get_CommsStringData(const IPmaDataAccess* scalars,
                                                                     const IPmaDataAccessListList*, const char* code,
                                                                     unsigned long id, GetResults* results) const {
  // Finds the text under the controller index and code that the get step queued, and runs it
  // through convert_charset_for_get before it is reported under the id.
  return add_text_setting_result(results, scalars, id, m_controller_index, code,
                                 [this](IPmcStringBuffer<char>* t) { return convert_charset_for_get(t); });
}
long CPmdKCMIChannelSMB::add_mib_for_set_CommsStringData(const CData& data, const char* code, IPmaDataAccess* access,
                                                         CPmdDeviceResetMode* mode, bool* lock) const {
  long rc = queue_text_setting_write(access, m_controller_index, code, data,
                                     [this](IPmcStringBuffer<char>* t) { return convert_charset_for_set(t); });
  // Both SMB texts need the same level, so it is raised here rather than in the macro as for
  // EtherTalk. It happens only after the text was queued; a failure leaves mode and lock alone.
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdKCMIChannelSMB::add_property_result_for_set_CommsStringData(const IPmaDataAccess* reply, const char* code,
                                                                     unsigned long id, SetResults* results) const {
  return add_text_write_result(results, reply, id, m_controller_index, code);
}

// Binds a property name to its code and id for all four steps, so that the code queued and the
// code searched for in the reply cannot drift apart.
#define KCMI_SMB_TEXT(name, code, id)                                                                              \
  long CPmdKCMIChannelSMB::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {                   \
    return add_mib_for_get_CommsStringData(code, s, t);                                                           \
  }                                                                                                               \
  long CPmdKCMIChannelSMB::add_property_result_for_get_##name(const IPmaDataAccess* s,                            \
                                                              const IPmaDataAccessListList* t, GetResults* r)     \
      const {                                                                                                     \
    return add_property_result_for_get_CommsStringData(s, t, code, id, r);                                        \
  }                                                                                                               \
  long CPmdKCMIChannelSMB::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode, \
                                                  bool* lock) const {                                             \
    return add_mib_for_set_CommsStringData(data, code, a, mode, lock);                                            \
  }                                                                                                               \
  long CPmdKCMIChannelSMB::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {  \
    return add_property_result_for_set_CommsStringData(reply, code, id, r);                                       \
  }
KCMI_SMB_TEXT(name, kSmbName, SM::NAME)
KCMI_SMB_TEXT(groupName, kSmbGroup, SM::GROUP_NAME)
#undef KCMI_SMB_TEXT

KCMI_NUMBER_STEPS(CPmdKCMIChannelSMB, maxConnection, SM::MAX_CONNECTION, TYPE_UNSIGNED, kSmbConnections,
                  RESET_BY_DEVICE)

long CPmdKCMIChannelSMB::add_mib_for_get_spoolKind(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kSmbSpoolKind);
}
long CPmdKCMIChannelSMB::add_property_result_for_get_spoolKind(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                               GetResults* r) const {
  // The mapping function is handed over directly, so its own failure code is passed to the helper;
  // compare the IPP channel, which replaces it by NOT_BOUND.
  return add_mapped_setting_result(r, s, SM::SPOOL_KIND, CPropertyCommon::TYPE_ENUM, m_controller_index,
                                   kSmbSpoolKind, spool_kind_of);
}
long CPmdKCMIChannelSMB::add_mib_for_set_spoolKind(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                   bool* lock) const {
  long device = 0;
  // Translates the property's kind into the device's number and decides which kinds are accepted.
  // The starting 0 in device is never written, because the value is used only when the translation
  // succeeded.
  long rc = device_spool_kind(data.get_number(), &device);
  return rc != 0 ? rc : queue_plain_write(a, m_controller_index, kSmbSpoolKind, device, RESET_BY_DEVICE, mode, lock);
}
long CPmdKCMIChannelSMB::add_property_result_for_set_spoolKind(const IPmaDataAccess* reply, SetResults* r) const {
  return add_setting_write_result(r, reply, SM::SPOOL_KIND, m_controller_index, kSmbSpoolKind);
}

long CPmdKCMIChannelSMB::add_mib_for_get_spoolSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The size step queues the spool kind, not the area: the result step needs the kind from the
  // reply and receives the area code separately.
  return queue_setting(s, m_controller_index, kSmbSpoolKind);
}
long CPmdKCMIChannelSMB::add_property_result_for_get_spoolSize(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                               GetResults* r) const {
  // Besides the reply, the helper is given the device object and the area code, so the size is not
  // a plain reading of one setting as most properties here are.
  return add_spool_size_result(r, s, SM::SPOOL_SIZE, kcmi_device(this), m_controller_index, kSmbSpoolKind,
                               kSmbSpoolArea);
}
long CPmdKCMIChannelSMB::add_mib_for_set_spoolSize(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                   bool* lock) const {
  // The helper receives mode and lock itself and so decides on level and lock; nothing is raised
  // here.
  return queue_area_write(a, m_controller_index, kSmbSpoolCode, data, 256, mode, lock);
}
long CPmdKCMIChannelSMB::add_property_result_for_set_spoolSize(const IPmaDataAccess* reply, SetResults* r) const {
  // The answer is searched for under the write code, which is neither the kind nor the area used
  // for reading the size.
  return add_setting_write_result(r, reply, SM::SPOOL_SIZE, m_controller_index, kSmbSpoolCode);
}

// Transport bits: value 2 is the switch "25150111", value 1 "25150112".
long CPmdKCMIChannelSMB::add_mib_for_get_transport(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The property is spread over two switches, so both must be in the request. If the first cannot
  // be queued, the second is not tried and the first code is returned.
  long rc = queue_setting(s, m_controller_index, kSmbTransport2);
  return rc != 0 ? rc : queue_setting(s, m_controller_index, kSmbTransport1);
}
long CPmdKCMIChannelSMB::add_property_result_for_get_transport(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                               GetResults* r) const {
  long high = 0, low = 0;
  // The second switch is read only after the first was found, so rc holds the first failure.
  long rc = setting_value(s, m_controller_index, kSmbTransport2, &high);
  if (rc == 0) rc = setting_value(s, m_controller_index, kSmbTransport1, &low);
  // Only kOn sets a bit; any other value counts as off. With the first switch on and the second
  // off the result is 2, with both on it is 3.
  const long bits = (high == kOn ? 2 : 0) | (low == kOn ? 1 : 0);
  // The result is added even after a failed read. It then carries the failure code in rc, and bits
  // may lack a switch that was not read, so the value counts only when rc is 0.
  return add_number_result(r, SM::TRANSPORT, CPropertyCommon::TYPE_SWITCH, bits, rc);
}
long CPmdKCMIChannelSMB::add_mib_for_set_transport(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                   bool* lock) const {
  const long bits = data.get_number();
  // Both switches are written on each set, also the ones to be turned off, so the device ends up
  // with exactly the requested combination. A value of 2 writes kOn here and kOff below. Bits
  // above these two are ignored: 5 has the same effect as 1.
  long rc = queue_setting_write(a, m_controller_index, kSmbTransport2, (bits & 2) != 0 ? kOn : kOff);
  if (rc == 0) rc = queue_setting_write(a, m_controller_index, kSmbTransport1, (bits & 1) != 0 ? kOn : kOff);
  // Raised once for the pair, after both writes are queued. If the second write fails, the first
  // is not taken back here; the returned code is what tells the caller that the pair is
  // incomplete.
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
// Reads the outcome of one of the two switches. The id is a parameter because the same answers are
// reported as the transport in one case and as the channel status in the other.
long CPmdKCMIChannelSMB::get_property_result_for_set_transport(unsigned long id, const IPmaDataAccess* reply,
                                                               const char* code, CSetPropertyResult* out) const {
  out->id = id;
  // The outcome of the write goes into out->result, while the function itself returns 0 in any
  // case. Callers therefore have to test the result field, not the return value.
  out->result = setting_write_result(reply, m_controller_index, code);
  return 0;
}
long CPmdKCMIChannelSMB::add_property_result_for_set_transport(const IPmaDataAccess* reply, SetResults* r) const {
  CSetPropertyResult result;
  get_property_result_for_set_transport(SM::TRANSPORT, reply, kSmbTransport2, &result);
  // Two writes give one property result. The second answer overwrites the first only if that one
  // was a success, so the first failure is kept and the property succeeds only when both switches
  // were accepted.
  if (result.result == 0) get_property_result_for_set_transport(SM::TRANSPORT, reply, kSmbTransport1, &result);
  return r->add_tail(&result);
}

// The status is the Printer MIB row's state.
long CPmdKCMIChannelSMB::add_mib_for_get_channelStatus(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The row is named by printer index and channel index together. The joined text is a temporary
  // that lasts until the call ends.
  return add_read_once(s, K::CHANNEL_STATE, join(m_printer_index, m_simple.get_channel_index()).c_str());
}
long CPmdKCMIChannelSMB::add_property_result_for_get_channelStatus(const IPmaDataAccess* s,
                                                                   const IPmaDataAccessListList*,
                                                                   GetResults* r) const {
  // The same joined index as in the get step, since the reply is searched by it.
  return add_state_result(r, s, CH::CHANNEL_STATUS, join(m_printer_index, m_simple.get_channel_index()));
}
// A status is written only together with the list it came in.
long CPmdKCMIChannelSMB::add_mib_for_set_channelStatus(const CData&, IPmaDataAccess*, CPmdDeviceResetMode*,
                                                       bool*) const {
  // This signature cannot show whether a transport is set in the same list, which decides what a
  // status may write. The converter below calls the overload that receives the list.
  return NPmdResult::NOT_REFRESHED;
}
long CPmdKCMIChannelSMB::add_property_result_for_set_channelStatus(const IPmaDataAccess*, SetResults*) const {
  // The counterpart for the result: without the list it cannot be told whether the status was set
  // alone, so no result is added.
  return NPmdResult::NOT_REFRESHED;
}

// Tells apart absent and failed: an absent transport returns 0 with found false and value
// untouched, so callers must look at found before they use value. If the property occurs twice,
// the first one counts.
long CPmdKCMIChannelSMB::find_transport_property(IPmcPtrList<CProperty>* values, bool* found, long* value) const {
  *found = false;
  CPmdListWalker<CProperty> walk(values);
  // A walker that could not start on the list ends the search with its own code; found has already
  // been set to false by then.
  if (walk.result() != 0) return walk.result();
  while (CProperty* p = walk.next()) {
    if (p->id == SM::TRANSPORT) {
      *found = true;
      *value = p->data.get_number();
      return 0;
    }
  }
  return 0;
}

// Works like find_transport_property, but reduces the number to a yes or no: any nonzero status is
// true.
long CPmdKCMIChannelSMB::find_channelStatus_property(IPmcPtrList<CProperty>* values, bool* found, bool* value) const {
  *found = false;
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (CProperty* p = walk.next()) {
    if (p->id == CH::CHANNEL_STATUS) {
      *found = true;
      *value = p->data.get_number() != 0;
      return 0;
    }
  }
  return 0;
}

// Alone, a status switches both transports on (3) or off (0); beside a
// transport it must agree with it and writes nothing itself.
long CPmdKCMIChannelSMB::add_mib_for_set_channelStatus(IPmcPtrList<CProperty>* values, const CData& data,
                                                       IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                       bool* lock) const {
  bool with_transport = false;
  long transport = 0;
  // This search runs while the converter is in the middle of its own walk over the same list, so
  // it needs a walker of its own and must not change the list.
  long rc = find_transport_property(values, &with_transport, &transport);
  if (rc != 0) return rc;
  const bool on = data.get_number() != 0;
  // On with transport 2 agrees and returns 0, as does off with transport 0; on with 0 or off with
  // 1 is a contradiction and gives BAD_ARGUMENT. Nothing is queued in the agreeing case because
  // the transport's own step writes the switches, whether it comes before or after the status in
  // the list.
  if (with_transport) return on == (transport != 0) ? 0 : NPmdResult::BAD_ARGUMENT;
  // Going through the transport step also brings its reset level and lock, so a status set alone
  // asks for the same restart as a transport set.
  return add_mib_for_set_transport(CData::number(CPropertyCommon::TYPE_SWITCH, on ? 3 : 0), a, mode, lock);
}

// Switching on alone succeeds when either transport was switched on;
// otherwise the first failure counts.
long CPmdKCMIChannelSMB::add_property_result_for_set_channelStatus(IPmcPtrList<CProperty>* values,
                                                                   const IPmaDataAccess* reply,
                                                                   SetResults* results) const {
  // Both switch answers are fetched under the status's id first; which of them is reported depends
  // on the list, examined below. An error there returns before any result is added.
  CSetPropertyResult r1, r2;
  get_property_result_for_set_transport(CH::CHANNEL_STATUS, reply, kSmbTransport2, &r1);
  get_property_result_for_set_transport(CH::CHANNEL_STATUS, reply, kSmbTransport1, &r2);
  bool found = false, on = false, with_transport = false;
  long transport = 0;
  long rc = find_channelStatus_property(values, &found, &on);
  if (rc != 0) return rc;
  // The status must be in the same list that was used for the set, because its value decides how
  // the two answers are judged.
  if (!found) return NPmdResult::NOT_REFRESHED;
  if ((rc = find_transport_property(values, &with_transport, &transport)) != 0) return rc;
  // Example: the first switch succeeded and the second failed. Switched on alone, the status
  // reports r1 and thus success. If both failed, the code of r2 is reported.
  if (on && !with_transport) return results->add_tail(r1.result == 0 ? &r1 : &r2);
  // Reached for switching off and for a status beside a transport. Here both switches must have
  // succeeded: with the first accepted and the second refused, r2 is reported and the status
  // fails.
  return results->add_tail(r1.result != 0 ? &r1 : &r2);
}

// The set converters: the status steps see the whole list; the first
// failing step ends the walk and leaves the caller's level and lock as
// they were.
long CPmdKCMIChannelSMB::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                         CPmdDeviceResetMode* mode, bool* lock) const {
  // Both are written to at the end, so they are checked before the first step can queue anything.
  if (mode == nullptr || lock == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  // Level and lock are collected here over the whole walk and handed to the caller only at the
  // end.
  NPmdDeviceResetMode::EResetMode level = RESET_NONE;
  bool wish = false;
  while (CProperty* p = walk.next()) {
    // Each property gets a fresh mode and lock, so what a step asks for can be merged after its
    // return code is known.
    CPmdDeviceResetMode local;
    bool local_lock = false;
    long rc = 0;
    switch (p->id) {
      // The one step that needs the list, because a transport elsewhere in it changes what the
      // status does.
      case CH::CHANNEL_STATUS: rc = add_mib_for_set_channelStatus(values, p->data, a, &local, &local_lock); break;
      case CH::DEFAULT_PDL: rc = add_mib_for_set_defaultPDL(p->data, a, &local, &local_lock); break;
      case CH::JCL: rc = add_mib_for_set_JCL(p->data, a, &local, &local_lock); break;
      case CH::BUFFER_SIZE: rc = add_mib_for_set_bufferSize(p->data, a, &local, &local_lock); break;
      case SM::TRANSPORT: rc = add_mib_for_set_transport(p->data, a, &local, &local_lock); break;
      case SM::SPOOL_KIND: rc = add_mib_for_set_spoolKind(p->data, a, &local, &local_lock); break;
      case SM::SPOOL_SIZE: rc = add_mib_for_set_spoolSize(p->data, a, &local, &local_lock); break;
      case SM::NAME: rc = add_mib_for_set_name(p->data, a, &local, &local_lock); break;
      case SM::GROUP_NAME: rc = add_mib_for_set_groupName(p->data, a, &local, &local_lock); break;
      case SM::MAX_CONNECTION: rc = add_mib_for_set_maxConnection(p->data, a, &local, &local_lock); break;
      // An id that is not handled here is skipped without an error. The continue belongs to the
      // while loop, so the merging below is passed over as well.
      default: continue;
    }
    // Writes queued by earlier steps are still in the access object at this point; the nonzero
    // code is the sign that the request is not complete.
    if (rc != 0) return rc;
    // The strongest wish wins, independent of the order in the list: after a step that asked for
    // RESET_BY_DEVICE, one that asks for RESET_NONE changes nothing. The lock is combined in the
    // same way, one wish being enough.
    if (local.level > level) level = local.level;
    wish = wish || local_lock;
  }
  // The caller's mode is raised but never lowered, and its lock is never cleared, so the wishes of
  // earlier calls with the same mode and lock stay in force.
  if (mode->level < level) mode->level = level;
  *lock = *lock || wish;
  return 0;
}

// Runs after the set, with the same list and the device's reply. The cases must match those of
// convert_property_to_mib_for_set: an id handled there but not here would be written without its
// outcome being reported.
long CPmdKCMIChannelSMB::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                         SetResults* r) const {
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (CProperty* p = walk.next()) {
    long rc = 0;
    switch (p->id) {
      // Needs the list again, to judge the two switch answers the way the status was written.
      case CH::CHANNEL_STATUS: rc = add_property_result_for_set_channelStatus(values, reply, r); break;
      case CH::DEFAULT_PDL: rc = add_property_result_for_set_defaultPDL(reply, r); break;
      case CH::JCL: rc = add_property_result_for_set_JCL(reply, r); break;
      case CH::BUFFER_SIZE: rc = add_property_result_for_set_bufferSize(reply, r); break;
      case SM::TRANSPORT: rc = add_property_result_for_set_transport(reply, r); break;
      case SM::SPOOL_KIND: rc = add_property_result_for_set_spoolKind(reply, r); break;
      case SM::SPOOL_SIZE: rc = add_property_result_for_set_spoolSize(reply, r); break;
      case SM::NAME: rc = add_property_result_for_set_name(reply, r); break;
      case SM::GROUP_NAME: rc = add_property_result_for_set_groupName(reply, r); break;
      case SM::MAX_CONNECTION: rc = add_property_result_for_set_maxConnection(reply, r); break;
      // Skips the ids that the set converter skipped as well; no result is added for them.
      default: continue;
    }
    // A write the device refused is normally recorded inside a result, as for the transport, and
    // does not end the walk. A nonzero rc means that the step itself failed; the results added
    // before it remain in r.
    if (rc != 0) return rc;
  }
  return 0;
}
