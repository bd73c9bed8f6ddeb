// Print channels.
#include "CPmdChannel.h"
#include "dispatch.h"
#include "dispatch_cases.h"

using namespace pmdbase;
namespace CH = NPmdChannelProperty;
namespace SE = NPmdChannelSerialProperty;
namespace PA = NPmdChannelParallelProperty;
namespace LP = NPmdChannelLPDProperty;
namespace NW = NPmdChannelNetWareProperty;
namespace SM = NPmdChannelSMBProperty;
namespace AT = NPmdChannelAppleTalkProperty;
namespace IP = NPmdChannelIPPProperty;

// The four converters of a channel kind: CPmdChannel's converter on the
// whole list first, then the kind's own cases (GET_CASES and so on, lists
// of PMD_CASE_* lines).  The kind ORs its lock wish into the caller's flag,
// which CPmdChannel's converter has set.
#define PMD_CHANNEL_KIND_CONVERTERS(cls, GET_CASES, RESULT_CASES, SET_CASES, SET_RESULT_CASES)               \
  long cls::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,              \
                                            IPmaDataAccess* t) const {                                       \
    long rc = CPmdChannel::convert_property_to_mib_for_get(ids, s, t);                                       \
    if (rc != 0) return rc;                                                                                  \
    return walk_ids(ids, [&](unsigned long id) -> long {                                                     \
      switch (id) {                                                                                          \
        GET_CASES                                                                                            \
        default: return 0;                                                                                   \
      }                                                                                                      \
    });                                                                                                      \
  }                                                                                                          \
  long cls::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,        \
                                            const IPmaDataAccessListList* t,                                 \
                                            IPmcPtrList<CGetPropertyResult>* r) const {                      \
    long rc = CPmdChannel::convert_mib_to_property_for_get(ids, s, t, r);                                    \
    if (rc != 0) return rc;                                                                                  \
    return walk_ids(ids, [&](unsigned long id) -> long {                                                     \
      switch (id) {                                                                                          \
        RESULT_CASES                                                                                         \
        default: return 0;                                                                                   \
      }                                                                                                      \
    });                                                                                                      \
  }                                                                                                          \
  long cls::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,               \
                                            CPmdDeviceResetMode* mode, bool* lock) const {                   \
    long rc = CPmdChannel::convert_property_to_mib_for_set(values, a, mode, lock);                           \
    if (rc != 0) return rc;                                                                                  \
    return walk_set(values, mode, lock, LockHandOver::Or, HandOverWhen::Always,                              \
                    [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {                       \
                      switch (v.id) {                                                                        \
                        SET_CASES                                                                            \
                        default: return 0;                                                                   \
                      }                                                                                      \
                    });                                                                                      \
  }                                                                                                          \
  long cls::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,     \
                                            IPmcPtrList<CSetPropertyResult>* r) const {                      \
    long rc = CPmdChannel::convert_mib_to_property_for_set(values, reply, r);                                \
    if (rc != 0) return rc;                                                                                  \
    return walk_values(values, [&](const CProperty& v) -> long {                                             \
      switch (v.id) {                                                                                        \
        SET_RESULT_CASES                                                                                     \
        default: return 0;                                                                                   \
      }                                                                                                      \
    });                                                                                                      \
  }

// Constructor and destructor of a channel kind, which adds nothing to the construction of
// CPmdChannel: the device pointer is just passed on. Both definitions bring their own ending, so a
// use of this macro takes no semicolon. The class must derive from CPmdChannel, since the
// constructor names it as its base and the kind's converters call its versions by name. A new kind
// needs a property list, this macro and PMD_CHANNEL_KIND_CONVERTERS.
#define PMD_CHANNEL_LIFETIME(cls)                          \
  cls::cls(CPmdDevice* device) : CPmdChannel(device) {} \
  cls::~cls() = default;


// ------------------------------------------------------------ channel

CPmdChannel::CPmdChannel(CPmdDevice* device) : CPmdObject(device) {}
CPmdChannel::~CPmdChannel() = default;

// The properties shared by the channel kinds, as pairs of property id and member name. X stands
// for another macro, so the one list can fill four switches: with PMD_CASE_GET it becomes
// PMD_CASE_GET(CH::CHANNEL_STATUS, channelStatus) and three more such lines. A pair added here
// reaches all four converters of CPmdChannel at once, and through them the kinds. An id may stand
// in the list once, because a switch does not accept the same case value twice.
#define PMD_CHANNEL_PROPERTIES(X)                                                                 \
  X(CH::CHANNEL_STATUS, channelStatus) X(CH::DEFAULT_PDL, defaultPDL) X(CH::JCL, JCL) \
  X(CH::BUFFER_SIZE, bufferSize)

// First step of a read: turns the property ids into MIB requests. There are two requests because
// there are two ways to read: the matching result converter takes an IPmaDataAccess for s, the
// type that CPmdDevice::get_mib_instance hands back, and an IPmaDataAccessListList for t, the type
// that get_mib_instance_list hands back. The same ids must go to both converters, or a result
// would be looked for that was not requested.
long CPmdChannel::convert_property_to_mib_for_get(IPmcPtrList<unsigned long>* ids, IPmaDataAccess* s,
                                                  IPmaDataAccess* t) const {
  // The case lines expand inside this lambda and see the parameters through the [&] capture. They
  // depend on the parameter names as written here, so renaming s or t means checking the
  // PMD_CASE_* macros too.
  return walk_ids(ids, [&](unsigned long id) -> long {
    // An id without a case gives 0, not an error, because a kind sends its whole list through here
    // first. With CH::JCL and SE::PARITY in the list of a serial channel, this pass handles JCL
    // and lets PARITY go by; the serial pass then does the reverse. This works as long as the ids
    // of a kind differ from those in CH; an equal id would be handled in both passes.
    switch (id) {
      PMD_CHANNEL_PROPERTIES(PMD_CASE_GET)
      default: return 0;
    }
  });
}

// Second step of a read: takes the values out of the replies s and t and puts them into r. The
// replies are const, so this step can be run on them without changing what a kind's converter
// reads from them afterwards. A nonzero result here makes the kind's converter return at once, and
// r may by then hold part of the results.
long CPmdChannel::convert_mib_to_property_for_get(IPmcPtrList<unsigned long>* ids, const IPmaDataAccess* s,
                                                  const IPmaDataAccessListList* t,
                                                  IPmcPtrList<CGetPropertyResult>* r) const {
  return walk_ids(ids, [&](unsigned long id) -> long {
    switch (id) {
      // Uses the same list as the request step, so a property that is requested there also has a
      // case that reads its reply here.
      PMD_CHANNEL_PROPERTIES(PMD_CASE_RESULT)
      default: return 0;
    }
  });
}

// The first converter of every channel: it sets the caller's lock flag.
long CPmdChannel::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* a,
                                                  CPmdDeviceResetMode* mode, bool* lock) const {
  // LockHandOver::Set replaces what the caller's flag held before, while the kinds use
  // LockHandOver::Or. The order of the two passes matters for that reason: if this pass wishes no
  // lock and the kind's pass does, false followed by Or with true gives true. Run the other way
  // round, Set would overwrite the kind's true with false and the device would be written without
  // its lock.
  return walk_set(values, mode, lock, LockHandOver::Set, HandOverWhen::Always,
                  [&](const CProperty& v, CPmdDeviceResetMode* m, bool* l) -> long {
                    // The lambda gets its own m and l for the reset mode and the lock wish, and
                    // the case lines are to use these and not mode and lock. walk_set passes the
                    // wishes on to the caller's variables in the way the two arguments above
                    // select.
                    switch (v.id) {
                      // Properties of a kind fall to the default here and are left to the kind's
                      // own pass, as in the get converters. An id that neither pass knows
                      // therefore raises no error in these switches.
                      PMD_CHANNEL_PROPERTIES(PMD_CASE_SET)
                      default: return 0;
                    }
                  });
}

// Last step of a write: compares nothing itself but lets the case lines turn the reply into one
// result list for the caller. It needs the same values list that built the SET, because the switch
// goes by the ids in that list and not by what the reply contains. The kind's converter calls this
// first and adds its own results to the same r.
long CPmdChannel::convert_mib_to_property_for_set(IPmcPtrList<CProperty>* values, const IPmaDataAccess* reply,
                                                  IPmcPtrList<CSetPropertyResult>* r) const {
  // Walks whole CProperty records where the get converters walk bare ids, hence v.id in the
  // switch. The case lines can so reach the value that was to be written as well as its id.
  return walk_values(values, [&](const CProperty& v) -> long {
    switch (v.id) {
      // Shares its list with the set step. A kind with a read-only property must split its list
      // for these two steps, as the parallel channel does: its handshake is in the get list, and
      // both set steps name it through PMD_CASE_READ_ONLY instead. Leaving it out altogether would
      // send it to the default, which answers 0 as if nothing were wrong.
      PMD_CHANNEL_PROPERTIES(PMD_CASE_SET_RESULT)
      default: return 0;
    }
  });
}

// ------------------------------------------------------------ serial

#define PMD_SERIAL_PROPERTIES(X)                                                                       \
  X(SE::INPUT_SPEED, inputSpeed) X(SE::INPUT_TIMEOUT, inputTimeout) X(SE::PARITY, parity)           \
  X(SE::DATA_BITS, dataBits) X(SE::FLOW_CONTROL, flowControl) X(SE::STOP_BITS, stopBits) X(SE::DTR, DTR) \
  X(SE::PROTOCOL, protocol)

// The pattern that the kinds below follow too: a list of pairs, the lifetime macro, then the
// converters with the list expanded four times, in the order get, result, set, set result. The
// four arguments have no types that would catch a swap, so keep this order. The lines after it go
// by member name and id, which must match the pair in the list; the type there belongs to the
// property. LPD, NetWare, SMB and IPP have no such lines here, and neither has the zone of
// EtherTalk.
PMD_CHANNEL_LIFETIME(CPmdChannelSerial)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelSerial, PMD_SERIAL_PROPERTIES(PMD_CASE_GET),
                            PMD_SERIAL_PROPERTIES(PMD_CASE_RESULT), PMD_SERIAL_PROPERTIES(PMD_CASE_SET),
                            PMD_SERIAL_PROPERTIES(PMD_CASE_SET_RESULT))
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, inputSpeed, SE::INPUT_SPEED, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, inputTimeout, SE::INPUT_TIMEOUT, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, parity, SE::PARITY, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, dataBits, SE::DATA_BITS, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, flowControl, SE::FLOW_CONTROL, TYPE_BOOL)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, stopBits, SE::STOP_BITS, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, DTR, SE::DTR, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelSerial, protocol, SE::PROTOCOL, TYPE_ENUM)

// ------------------------------------------------------------ parallel

// The handshake is read only: both set converters refuse it.
#define PMD_PARALLEL_SETTABLE(X)                                                                        \
  X(PA::INPUT_TIMEOUT, inputTimeout) X(PA::INPUT_PRIME, inputPrime) X(PA::PROTOCOL, protocol) \
  X(PA::BIDIRECTIONAL, bidirectional)
#define PMD_PARALLEL_GET(X) PMD_PARALLEL_SETTABLE(X) X(PA::HANDSHAKE, handshake)

PMD_CHANNEL_LIFETIME(CPmdChannelParallel)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelParallel, PMD_PARALLEL_GET(PMD_CASE_GET), PMD_PARALLEL_GET(PMD_CASE_RESULT),
                            PMD_PARALLEL_SETTABLE(PMD_CASE_SET) PMD_CASE_READ_ONLY(PA::HANDSHAKE),
                            PMD_PARALLEL_SETTABLE(PMD_CASE_SET_RESULT) PMD_CASE_READ_ONLY(PA::HANDSHAKE))
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelParallel, inputTimeout, PA::INPUT_TIMEOUT, TYPE_UNSIGNED)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelParallel, inputPrime, PA::INPUT_PRIME, TYPE_BOOL)
PMD_DEFINE_NOT_SUPPORTED_GET(CPmdChannelParallel, handshake, PA::HANDSHAKE, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelParallel, protocol, PA::PROTOCOL, TYPE_ENUM)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelParallel, bidirectional, PA::BIDIRECTIONAL, TYPE_BOOL)

// ------------------------------------------------------------ LPD

#define PMD_LPD_PROPERTIES(X) \
  X(LP::TRANSPORT, LPDTransport) X(LP::SPOOL_KIND, LPDSpoolKind) X(LP::SPOOL_SIZE, LPDSpoolSize)

PMD_CHANNEL_LIFETIME(CPmdChannelLPD)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelLPD, PMD_LPD_PROPERTIES(PMD_CASE_GET), PMD_LPD_PROPERTIES(PMD_CASE_RESULT),
                            PMD_LPD_PROPERTIES(PMD_CASE_SET), PMD_LPD_PROPERTIES(PMD_CASE_SET_RESULT))

// ------------------------------------------------------------ NetWare

#define PMD_NETWARE_PROPERTIES(X)                                                                             \
  X(NW::SAP_UNIT_NAME, SAPUnitName) X(NW::SERVICE_MODE, serviceMode)                                       \
  X(NW::MASTER_FILE_SERVER_NAME, masterFileServerName) X(NW::NDS_TREE_NAME, NDSTreeName)                   \
  X(NW::NDS_CONTEXT_NAME, NDSContextName) X(NW::PRINTER_MODE, printerMode)                                 \
  X(NW::PSERVER_PASSWORD, PServerPassword) X(NW::PSERVER_NOTIFY_LOCALE, PServerNotifyLocale)               \
  X(NW::PSERVER_POLL_INTERVAL, PServerPollInterval) X(NW::RPRINTER_PASSWORD, RPrinterPassword)             \
  X(NW::RELATED_PSERVER_NAME, relatedPServerName) X(NW::RPRINTER_JOB_TIMEOUT, RPrinterJobTimeout)

PMD_CHANNEL_LIFETIME(CPmdChannelNetWare)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelNetWare, PMD_NETWARE_PROPERTIES(PMD_CASE_GET),
                            PMD_NETWARE_PROPERTIES(PMD_CASE_RESULT), PMD_NETWARE_PROPERTIES(PMD_CASE_SET),
                            PMD_NETWARE_PROPERTIES(PMD_CASE_SET_RESULT))

// ------------------------------------------------------------ SMB

#define PMD_SMB_PROPERTIES(X)                                                                          \
  X(SM::TRANSPORT, transport) X(SM::SPOOL_KIND, spoolKind) X(SM::SPOOL_SIZE, spoolSize) X(SM::NAME, name) \
  X(SM::GROUP_NAME, groupName) X(SM::MAX_CONNECTION, maxConnection)

PMD_CHANNEL_LIFETIME(CPmdChannelSMB)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelSMB, PMD_SMB_PROPERTIES(PMD_CASE_GET), PMD_SMB_PROPERTIES(PMD_CASE_RESULT),
                            PMD_SMB_PROPERTIES(PMD_CASE_SET), PMD_SMB_PROPERTIES(PMD_CASE_SET_RESULT))

// ------------------------------------------------------------ LocalTalk and EtherTalk

#define PMD_APPLETALK_PROPERTIES(X) X(AT::PRINTER_NAME, printerName) X(AT::PRINTER_TYPE, printerType)
#define PMD_ETHERTALK_PROPERTIES(X) PMD_APPLETALK_PROPERTIES(X) X(AT::ZONE, zone)

PMD_CHANNEL_LIFETIME(CPmdChannelLocalTalk)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelLocalTalk, PMD_APPLETALK_PROPERTIES(PMD_CASE_GET),
                            PMD_APPLETALK_PROPERTIES(PMD_CASE_RESULT), PMD_APPLETALK_PROPERTIES(PMD_CASE_SET),
                            PMD_APPLETALK_PROPERTIES(PMD_CASE_SET_RESULT))
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelLocalTalk, printerName, AT::PRINTER_NAME, TYPE_TEXT)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelLocalTalk, printerType, AT::PRINTER_TYPE, TYPE_TEXT)

PMD_CHANNEL_LIFETIME(CPmdChannelEtherTalk)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelEtherTalk, PMD_ETHERTALK_PROPERTIES(PMD_CASE_GET),
                            PMD_ETHERTALK_PROPERTIES(PMD_CASE_RESULT), PMD_ETHERTALK_PROPERTIES(PMD_CASE_SET),
                            PMD_ETHERTALK_PROPERTIES(PMD_CASE_SET_RESULT))
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelEtherTalk, printerName, AT::PRINTER_NAME, TYPE_TEXT)
PMD_DEFINE_NOT_SUPPORTED(CPmdChannelEtherTalk, printerType, AT::PRINTER_TYPE, TYPE_TEXT)

// ------------------------------------------------------------ IPP

#define PMD_IPP_PROPERTIES(X) X(IP::SPOOL_KIND, spoolKind)

PMD_CHANNEL_LIFETIME(CPmdChannelIPP)
PMD_CHANNEL_KIND_CONVERTERS(CPmdChannelIPP, PMD_IPP_PROPERTIES(PMD_CASE_GET), PMD_IPP_PROPERTIES(PMD_CASE_RESULT),
                            PMD_IPP_PROPERTIES(PMD_CASE_SET), PMD_IPP_PROPERTIES(PMD_CASE_SET_RESULT))
