// The LPD channel: its common properties, transport, spool kind and spool
// size.  One size variable (12005/12006 at "4") holds either the memory
// buffer (spool kind 0) or the disk spool (kind 2), so a size is written
// only together with the spool kind it belongs to.
#include "CPmdLegacyChannel.h"

#include "NPmdMIBUtility.h"
#include "NPmdProperty.h"
#include "channel_steps.h"

using namespace pmdold;
namespace CH = NPmdChannelProperty;
namespace LP = NPmdChannelLPDProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

// The status, spool kind and transport are read from one variable and written to another, while
// kPdl and kJcl serve both directions. The reply to a write therefore has to be searched under the
// write number.
constexpr long kStatusRead = 12088, kStatusWrite = 12094, kPdl = 12089, kJcl = 12090;
constexpr long kSpoolKindRead = 12098, kSpoolKindWrite = 12099, kTransportRead = 12100, kTransportWrite = 12101;
constexpr long kSize = 12005, kSizeSet = 12006;
constexpr const char* kSizeRow = "4";

// Sizes below the minimum are refused; larger ones are rounded down to a multiple of the step.
// Each minimum is itself two steps (2 * 32 and 2 * 256), so rounding never takes an accepted size
// below it.
constexpr long kBufferMinimumKb = 64, kBufferStepKb = 32;
constexpr long kSpoolMinimumKb = 512, kSpoolStepKb = 256;

// The language families of the PDL values 1-9.
constexpr long kLanguages[] = {1, 36, 9, 4, 48, 6, 37, 41, 3};
// A device value outside 1-9 is no error here: it reads as 2, a number that is not in the table.
// For example 2 gives 36 and 5 gives 48.
long pdl_read(long in, long* out) {
  *out = in >= 1 && in <= 9 ? kLanguages[in - 1] : 2;
  return 0;
}
// The inverse of pdl_read, found by searching the table: 48 stands at index 4 and is written as 5.
long pdl_write(long in, long* out) {
  for (long i = 0; i < 9; ++i) {
    if (kLanguages[i] == in) {
      *out = i + 1;
      return 0;
    }
  }
  // A family that is not in the table is refused, and that includes the 2 that pdl_read gives for
  // unknown device values.
  return NPmdResult::BAD_ARGUMENT;
}

// Only 1 means off. Every other device value, even an unexpected one, reads as enabled, so this
// conversion cannot fail.
long enabled_unless_1(long in, long* out) {
  *out = in != 1 ? 1 : 0;
  return 0;
}
// Stricter than the status: 1 gives 0, 2 gives 1, and anything else is refused instead of being
// taken for on.
long jcl_read(long in, long* out) {
  if (in != 1 && in != 2) return NPmdResult::REFUSED;
  *out = in == 2 ? 1 : 0;
  return 0;
}

// The device's spool kinds 1, 2, 3 are the property's 0, 2, 1.
long spool_kind_read(long in, long* out) {
  // An unknown kind is refused and *out stays untouched; get_current_spoolKind relies on that to
  // keep its preset value.
  switch (in) {
    case 1: *out = 0; return 0;
    case 2: *out = 2; return 0;
    case 3: *out = 1; return 0;
    default: return NPmdResult::REFUSED;
  }
}
// Must remain the exact inverse of spool_kind_read: the property's 1 goes out as 3, and 2 stays 2.
long spool_kind_write(long in, long* out) {
  switch (in) {
    case 0: *out = 1; return 0;
    case 1: *out = 3; return 0;
    case 2: *out = 2; return 0;
    default: return NPmdResult::BAD_ARGUMENT;
  }
}

// Takes KB and gives bytes, rounded down to 32 KB: 100 becomes 3 * 32 = 96 KB and is written as
// 98304.
long buffer_write(long kb, long* out) {
  if (kb < kBufferMinimumKb) return NPmdResult::BAD_ARGUMENT;
  *out = kb / kBufferStepKb * kBufferStepKb * 1024;
  return 0;
}
// The same conversion with the spool's coarser step: 1000 KB becomes 3 * 256 = 768 KB, written as
// 786432 bytes.
long spool_write(long kb, long* out) {
  if (kb < kSpoolMinimumKb) return NPmdResult::BAD_ARGUMENT;
  *out = kb / kSpoolStepKb * kSpoolStepKb * 1024;
  return 0;
}

// Keeps the three transport bits and drops the rest without an error, so 13 is written as 5. The
// read below uses the same mask.
long transport_write(long in, long* out) {
  *out = in & 7;
  return 0;
}

// The buffer size and the spool size both need these two variables, hence the "once" form: a
// request for both properties queues the same pair twice.
long queue_size(IPmaDataAccess* s) {
  long rc = add_get_entry_once(s, kSpoolKindRead, nullptr);
  return rc != 0 ? rc : add_get_entry_once(s, kSize, kSizeRow);
}

// The size in KB when the device's spool kind is WANTED, 0 for the other
// known kinds, result -1 for an unknown kind.
long size_result(const IPmaDataAccess* s, unsigned long id, long wanted, GetResults* r) {
  long kind = 0, bytes = 0;
  long rc = get_integer(s, kSpoolKindRead, nullptr, &kind);
  // The range is checked before the size is looked at, because without a known kind nobody can say
  // which of the two properties the size belongs to.
  if (rc == 0 && (kind < 1 || kind > 3)) rc = NPmdResult::REFUSED;
  if (rc == 0 && kind == wanted) rc = get_integer(s, kSize, kSizeRow, &bytes);
  // With device kind 1 and 98304 bytes, the buffer size is 96 and the spool size is 0. The error
  // code goes into the result entry together with the value.
  return add_number_result(r, id, CP::TYPE_UNSIGNED, rc, kind == wanted ? bytes / 1024 : 0);
}

}  // namespace

CPmdLegacyChannelLPD::CPmdLegacyChannelLPD(CPmdDevice* device) : CPmdChannelLPD(device) {}
CPmdLegacyChannelLPD::~CPmdLegacyChannelLPD() = default;

long CPmdLegacyChannelLPD::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// These four properties need only a variable and a converter for each direction. Status and spool
// kind ask for a reset and the lock when written; PDL and JCL ask for neither.
PMD_LEGACY_NUMBER(CPmdLegacyChannelLPD, channelStatus, CH::CHANNEL_STATUS, TYPE_BOOL, kStatusRead, nullptr,
                  enabled_unless_1, kStatusWrite, flag_to_2_1, kReset, true)
PMD_LEGACY_NUMBER(CPmdLegacyChannelLPD, defaultPDL, CH::DEFAULT_PDL, TYPE_ENUM, kPdl, nullptr, pdl_read, kPdl,
                  pdl_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelLPD, JCL, CH::JCL, TYPE_BOOL, kJcl, nullptr, jcl_read, kJcl, flag_to_2_1, kNoReset,
                  false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelLPD, LPDSpoolKind, LP::SPOOL_KIND, TYPE_ENUM, kSpoolKindRead, nullptr,
                  spool_kind_read, kSpoolKindWrite, spool_kind_write, kReset, true)

// The transport bits 1, 2 and 4 of the first octet.
long CPmdLegacyChannelLPD::add_mib_for_get_LPDTransport(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The transport is read as octets but written as a number, so it has its own steps instead of a
  // line in the table above.
  return add_get_entry(s, kTransportRead, nullptr);
}
long CPmdLegacyChannelLPD::add_property_result_for_get_LPDTransport(const IPmaDataAccess* s,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* r) const {
  std::string octets;
  long rc = get_value(s, kTransportRead, nullptr, &octets);
  // An empty answer must be caught before octets[0] is used; it is reported as not bound, not as
  // "no transport".
  if (rc == 0 && octets.empty()) rc = NPmdResult::NOT_BOUND;
  // The cast keeps a byte above 127 from turning negative. Octets after the first are ignored.
  const long bits = rc == 0 ? static_cast<unsigned char>(octets[0]) & 7 : 0;
  return add_number_result(r, LP::TRANSPORT, CP::TYPE_SWITCH, rc, bits);
}
long CPmdLegacyChannelLPD::add_mib_for_set_LPDTransport(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                        bool* l) const {
  return number_set(d, a, kTransportWrite, nullptr, transport_write, kReset, true, m, l);
}
long CPmdLegacyChannelLPD::add_property_result_for_set_LPDTransport(const IPmaDataAccess* reply,
                                                                    SetResults* r) const {
  return add_set_result(r, reply, LP::TRANSPORT, kTransportWrite, nullptr);
}

long CPmdLegacyChannelLPD::add_mib_for_get_bufferSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_size(s);
}
long CPmdLegacyChannelLPD::add_property_result_for_get_bufferSize(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* r) const {
  // The 1 is the device's number for the memory buffer, not the property's, which would be 0.
  return size_result(s, CH::BUFFER_SIZE, 1, r);
}
long CPmdLegacyChannelLPD::add_mib_for_set_bufferSize(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                      bool* l) const {
  // Queues the size alone and does not look at the spool kind. That check is made in
  // convert_property_to_mib_for_set, before this value may be sent.
  return number_set(d, a, kSizeSet, kSizeRow, buffer_write, kReset, true, m, l);
}
long CPmdLegacyChannelLPD::add_property_result_for_set_bufferSize(const IPmaDataAccess* reply, SetResults* r) const {
  return add_set_result(r, reply, CH::BUFFER_SIZE, kSizeSet, kSizeRow);
}

long CPmdLegacyChannelLPD::add_mib_for_get_LPDSpoolSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_size(s);
}
long CPmdLegacyChannelLPD::add_property_result_for_get_LPDSpoolSize(const IPmaDataAccess* s,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* r) const {
  // The disk spool is 2 in the device's numbering as well as in the property's.
  return size_result(s, LP::SPOOL_SIZE, 2, r);
}
long CPmdLegacyChannelLPD::add_mib_for_set_LPDSpoolSize(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                        bool* l) const {
  return number_set(d, a, kSizeSet, kSizeRow, spool_write, kReset, true, m, l);
}
long CPmdLegacyChannelLPD::add_property_result_for_set_LPDSpoolSize(const IPmaDataAccess* reply,
                                                                    SetResults* r) const {
  // The buffer size is looked up under the same variable. The two answers cannot be confused,
  // since a request carrying both sizes is refused.
  return add_set_result(r, reply, LP::SPOOL_SIZE, kSizeSet, kSizeRow);
}

// ------------------------------------------------------------ spool rules

long CPmdLegacyChannelLPD::find_property(IPmcPtrList<CProperty>* values, unsigned long id, const CProperty** out) {
  *out = nullptr;
  // A missing property is no error: the result is 0 and *out stays null, so callers must test the
  // pointer. The first match wins, and the entry found is not owned by the caller.
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (const CProperty* v = walk.next()) {
    if (v->id == id) {
      *out = v;
      break;
    }
  }
  return 0;
}

// Asks the device itself, in a GET of its own, and returns the kind in the property's numbering.
long CPmdLegacyChannelLPD::get_current_spoolKind(long* out) const {
  *out = 0;
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(nullptr, &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  if ((rc = add_get_entry(access.get(), kSpoolKindRead, nullptr)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = get_device()->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // The reply gets its owner before rc is tested, so a reply delivered along with an error is
  // released too.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  long device_kind = 0, kind = 0;
  if ((rc = get_integer(reply.get(), kSpoolKindRead, nullptr, &device_kind)) != 0) return rc;
  // An unknown device kind is not reported. *out keeps the 0 from above, which the combination
  // check treats as the memory buffer.
  if (spool_kind_read(device_kind, &kind) == 0) *out = kind;
  return 0;
}

long CPmdLegacyChannelLPD::check_combination_spoolKind_and_size(long current, const CProperty* kind,
                                                                const CProperty* buffer, const CProperty* spool,
                                                                long* out) const {
  // A spool kind in the request outranks the device's. With the device at 2, a buffer size alone
  // is refused, but a buffer size sent with spool kind 0 passes. Kind 1 has no size and is always
  // refused here.
  const long wanted = kind ? kind->data.get_number() : current;
  if (wanted == 0 && buffer != nullptr) *out = 0;
  else if (wanted == 2 && spool != nullptr) *out = 2;
  else return NPmdResult::BAD_ARGUMENT;
  return 0;
}

long CPmdLegacyChannelLPD::set_spoolKind(long kind) const {
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(nullptr, &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  long value = kind;
  // The result can be ignored because the caller passes only 0 or 2, the kinds that come out of
  // the combination check.
  spool_kind_write(kind, &value);
  if ((rc = add_set_integer(access.get(), kSpoolKindWrite, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, value)) != 0)
    return rc;
  IPmaDataAccess* raw = nullptr;
  // Uses a reset mode of its own, so the one collected for the whole request is not involved in
  // this early write.
  rc = get_device()->set_mib_instance(access.get(), CPmdDeviceResetMode{}, true, &raw);
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  IPmdObject::CSetPropertyResult result;
  // A completed exchange does not yet mean the value was taken, so the outcome for this one
  // variable is read from the reply.
  CPmdSetPropertyResult(reply.get()).get_result(LP::SPOOL_KIND, kSpoolKindWrite, nullptr, &result);
  return result.result;
}

long CPmdLegacyChannelLPD::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                                           CPmdDeviceResetMode* mode, bool* lock) const {
  const CProperty *buffer = nullptr, *spool = nullptr, *kind = nullptr;
  long rc;
  if ((rc = find_property(values, CH::BUFFER_SIZE, &buffer)) != 0 ||
      (rc = find_property(values, LP::SPOOL_SIZE, &spool)) != 0 ||
      (rc = find_property(values, LP::SPOOL_KIND, &kind)) != 0)
    return rc;
  // Both sizes would go to the same variable, and only one of them can fit the spool kind.
  if (buffer != nullptr && spool != nullptr) return NPmdResult::BAD_ARGUMENT;
  const bool sized = buffer != nullptr || spool != nullptr;
  long next = 0;
  if (sized) {
    long current = 0;
    // The device is asked only when a size is present; other requests need no extra exchange.
    if ((rc = get_current_spoolKind(&current)) != 0) return rc;
    if ((rc = check_combination_spoolKind_and_size(current, kind, buffer, spool, &next)) != 0) return rc;
  }
  // Every value of the request is checked and queued before the spool kind
  // is written: a request refused for any value changes nothing on the
  // device.  The spool kind still goes in a SET of its own, ahead of the
  // request's SET that carries the size.
  if ((rc = CPmdChannelLPD::convert_property_to_mib_for_set(values, access, mode, lock)) != 0) return rc;
  // With a size, the kind is written even if the device already has it. Without one, a spool kind
  // in the request is left to the common step above.
  return sized ? set_spoolKind(next) : 0;
}
