// The NetWare channel.  One variable packs both the service and the printer
// mode (12052 read, 12060 written and readable), so a mode is written
// together with the other mode the write leads to, and the passwords of the
// print server and the remote printer are served only in their printer
// mode.  Passwords are values of properties only: never logged.
#include "CPmdLegacyChannel.h"

#include "NPmdProperty.h"
#include "channel_steps.h"

using namespace pmdold;
namespace CH = NPmdChannelProperty;
namespace NW = NPmdChannelNetWareProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

constexpr long kStatusRead = 12047, kStatusWrite = 12059, kPdl = 12048, kJcl = 12049;
// The mode has two variables because the first can answer 1, which holds no modes;
// get_current_mode then turns to the second. Both passwords share one pair of variables, so only
// the printer mode tells whose password is meant.
constexpr long kModeRead = 12052, kModeWritten = 12060, kPasswordRead = 12055, kPasswordWrite = 12063;
// The same size variables as in the LPD channel, told apart by the row: "8" here, "4" there.
constexpr long kSize = 12005, kSizeSet = 12006;
constexpr const char* kSizeRow = "8";

constexpr long kLanguages[] = {1, 36, 9, 4, 48, 6, 37, 41, 3};
// Values outside 1-9 read as 2 instead of failing; 4 gives 4 and 7 gives 37.
long pdl_read(long in, long* out) {
  *out = in >= 1 && in <= 9 ? kLanguages[in - 1] : 2;
  return 0;
}
// Searches the table for the family and writes its position plus one, so 37 at index 6 goes out as
// 7. A family that is not listed, such as 2, is refused.
long pdl_write(long in, long* out) {
  for (long i = 0; i < 9; ++i) {
    if (kLanguages[i] == in) {
      *out = i + 1;
      return 0;
    }
  }
  return NPmdResult::BAD_ARGUMENT;
}

// The packed modes: value 1-5 -> {service mode, printer mode}.
constexpr long kModes[][2] = {{0, 0}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
// Takes the first half of the pair: 4 gives service mode 2. The value 1 succeeds with 0, which the
// code below treats as "no mode known".
long service_read(long in, long* out) {
  // This check also guards the table index; without it 0 or 6 would read outside kModes.
  if (in < 1 || in > 5) return NPmdResult::NOT_BOUND;
  *out = kModes[in - 1][0];
  return 0;
}
// Takes the second half of the same pair, so 4 gives printer mode 1. Both readers must be given
// the same packed value.
long printer_read(long in, long* out) {
  if (in < 1 || in > 5) return NPmdResult::NOT_BOUND;
  *out = kModes[in - 1][1];
  return 0;
}
// The inverse of kModes for the values 2-5: service 2 with printer 1 gives 2 + 0 + 2 = 4, and
// service 1 with printer 2 gives 2 + 1 + 0 = 3. Any mode other than 0 and 1 counts as 2, so the
// range must be checked before the call.
long packed(long service, long printer, long* out) {
  // A 0 means that the other mode is unknown. Packing it would write a mode nobody asked for, so
  // the write is refused.
  if (service == 0 || printer == 0) return NPmdResult::BAD_ARGUMENT;
  *out = 2 + (printer != 1 ? 1 : 0) + 2 * (service != 1 ? 1 : 0);
  return 0;
}

// The device counts from 1 and the property from 0; anything but 1 and 2 is reported as not bound.
long locale_read(long in, long* out) {
  if (in != 1 && in != 2) return NPmdResult::NOT_BOUND;
  *out = in - 1;
  return 0;
}
// Shifts back by one and accepts only 0 and 1, so the device never receives a value that
// locale_read would reject.
long locale_write(long in, long* out) {
  if (in != 0 && in != 1) return NPmdResult::BAD_ARGUMENT;
  *out = in + 1;
  return 0;
}

// These four cannot be written without knowing the modes, and they alone make the write below work
// them out.
bool is_mode_or_password(unsigned long id) {
  return id == NW::SERVICE_MODE || id == NW::PRINTER_MODE || id == NW::PSERVER_PASSWORD || id == NW::RPRINTER_PASSWORD;
}

}  // namespace

CPmdLegacyChannelNetWare::CPmdLegacyChannelNetWare(CPmdDevice* device) : CPmdChannelNetWare(device) {}
CPmdLegacyChannelNetWare::~CPmdLegacyChannelNetWare() = default;

long CPmdLegacyChannelNetWare::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}

// Status, PDL, JCL and buffer size are absent from the switch at the end of the file, because the
// common channel step runs there first. The properties after them need both a line here and a case
// in that switch; without the case their values would be passed over.
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, channelStatus, CH::CHANNEL_STATUS, TYPE_BOOL, kStatusRead, nullptr,
                  on_when_2, kStatusWrite, flag_to_2_1, kReset, true)
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, defaultPDL, CH::DEFAULT_PDL, TYPE_ENUM, kPdl, nullptr, pdl_read, kPdl,
                  pdl_write, kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, JCL, CH::JCL, TYPE_BOOL, kJcl, nullptr, on_when_2, kJcl, flag_to_2_1,
                  kNoReset, false)
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, bufferSize, CH::BUFFER_SIZE, TYPE_UNSIGNED, kSize, kSizeRow, bytes_to_kb,
                  kSizeSet, kb_to_bytes, kReset, true)
PMD_LEGACY_TEXT(CPmdLegacyChannelNetWare, SAPUnitName, NW::SAP_UNIT_NAME, 12053, 12061, kReset, true)
PMD_LEGACY_TEXT(CPmdLegacyChannelNetWare, masterFileServerName, NW::MASTER_FILE_SERVER_NAME, 12054, 12062, kReset,
                true)
PMD_LEGACY_TEXT(CPmdLegacyChannelNetWare, NDSTreeName, NW::NDS_TREE_NAME, 12070, 12072, kReset, true)
PMD_LEGACY_TEXT(CPmdLegacyChannelNetWare, NDSContextName, NW::NDS_CONTEXT_NAME, 12071, 12073, kReset, true)
PMD_LEGACY_TEXT(CPmdLegacyChannelNetWare, relatedPServerName, NW::RELATED_PSERVER_NAME, 12074, 12075, kReset, true)
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, PServerNotifyLocale, NW::PSERVER_NOTIFY_LOCALE, TYPE_ENUM, 12056, nullptr,
                  locale_read, 12064, locale_write, kReset, true)
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, PServerPollInterval, NW::PSERVER_POLL_INTERVAL, TYPE_UNSIGNED, 12057,
                  nullptr, as_read, 12065, as_read, kReset, true)
PMD_LEGACY_NUMBER(CPmdLegacyChannelNetWare, RPrinterJobTimeout, NW::RPRINTER_JOB_TIMEOUT, TYPE_UNSIGNED, 12058,
                  nullptr, as_read, 12066, as_read, kReset, true)

// ------------------------------------------------------------ modes

long CPmdLegacyChannelNetWare::get_current_mode(const IPmaDataAccess* reply, long* service, long* printer) const {
  // Works on a reply that is already there, so that reading a password needs no second exchange.
  // The reply must have been requested with both mode variables.
  long value = 0;
  long rc = get_integer(reply, kModeRead, nullptr, &value);
  // The value 1 carries no modes, so the written variable decides instead: if 12052 says 1 and
  // 12060 says 4, the result is service 2 and printer 1. If both say 1, the call succeeds with 0
  // for each mode.
  if (rc == 0 && value == 1) rc = get_integer(reply, kModeWritten, nullptr, &value);
  if (rc != 0) return rc;
  if ((rc = service_read(value, service)) != 0) return rc;
  return printer_read(value, printer);
}

// The same answer when no reply is at hand: it fetches both mode variables from the device and
// leaves the unpacking to the overload above.
long CPmdLegacyChannelNetWare::get_current_mode(long* service, long* printer) const {
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(nullptr, &rc);
  if (!access) return NPmdResult::NO_MEMORY;
  static constexpr long kModeVariables[] = {kModeRead, kModeWritten, 0};
  if ((rc = add_get_entries(access.get(), kModeVariables)) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = get_device()->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // Taking ownership before the test of rc also releases a reply that comes with an error.
  Owned<IPmaDataAccess> reply(raw);
  return rc != 0 ? rc : get_current_mode(reply.get(), service, printer);
}

long CPmdLegacyChannelNetWare::get_next_mode(IPmcPtrList<CProperty>* values, long* service, long* printer) const {
  *service = 0;
  *printer = 0;
  // The whole list is searched first, so the order of the properties does not matter. If a mode
  // appears twice, the last one counts.
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (const CProperty* v = walk.next()) {
    if (v->id == NW::SERVICE_MODE) *service = v->data.get_number();
    if (v->id == NW::PRINTER_MODE) *printer = v->data.get_number();
  }
  // With both modes in the request the device has nothing to add, and the exchange is saved.
  if (*service != 0 && *printer != 0) return 0;
  long device_service = 0, device_printer = 0;
  long rc = get_current_mode(&device_service, &device_printer);
  if (rc != 0) return rc;
  // Only the gaps are filled from the device. If the request sets printer mode 2 and the device
  // has service 2 and printer 1, the result is 2 and 2. A mode can still be 0 here when the device
  // reports none.
  if (*service == 0) *service = device_service;
  if (*printer == 0) *printer = device_printer;
  return 0;
}

// The common set step of a mode: 1 or 2, with a reset under the pause; the
// variable follows in the step that knows the other mode.
#define PMD_LEGACY_MODE(name, id, read)                                                                        \
  long CPmdLegacyChannelNetWare::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {            \
    return add_get_entry(s, kModeRead, nullptr);                                                               \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_property_result_for_get_##name(                                           \
      const IPmaDataAccess* s, const IPmaDataAccessListList*, GetResults* r) const {                           \
    return number_result(s, kModeRead, nullptr, id, CP::TYPE_ENUM, r, read);                                   \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_mib_for_set_##name(const CData& d, IPmaDataAccess*,                       \
                                                        CPmdDeviceResetMode* m, bool* l) const {               \
    if (d.get_number() != 1 && d.get_number() != 2) return NPmdResult::BAD_ARGUMENT;                           \
    demand(m, l, kReset, true);                                                                                \
    return 0;                                                                                                  \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_property_result_for_set_##name(const IPmaDataAccess* reply,               \
                                                                    SetResults* r) const {                     \
    return add_set_result(r, reply, id, kModeWritten, nullptr);                                                \
  }

// Reading a mode uses 12052 alone, so the value 1 shows as mode 0 without a look at 12060. The set
// step generated here queues nothing; by itself it would change no mode. After a write both modes
// take their result from the one packed variable.
PMD_LEGACY_MODE(serviceMode, NW::SERVICE_MODE, service_read)
PMD_LEGACY_MODE(printerMode, NW::PRINTER_MODE, printer_read)

long CPmdLegacyChannelNetWare::add_mib_for_set_serviceMode(long value, long printer_mode,
                                                           IPmaDataAccess* access) const {
  // The second argument is the printer mode as it will be after the write, not necessarily the
  // device's present one. If it is 0, packed refuses and nothing is queued.
  long packed_value = 0;
  long rc = packed(value, printer_mode, &packed_value);
  return rc != 0 ? rc : add_set_integer(access, kModeWritten, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, packed_value);
}

long CPmdLegacyChannelNetWare::add_mib_for_set_printerMode(long value, long service_mode,
                                                           IPmaDataAccess* access) const {
  // The arguments change places here, since packed takes the service mode first. When a request
  // holds both modes once, this step and the one above arrive at the same number: service 1 and
  // printer 2 give 3 in both.
  long packed_value = 0;
  long rc = packed(service_mode, value, &packed_value);
  return rc != 0 ? rc : add_set_integer(access, kModeWritten, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, packed_value);
}

// ------------------------------------------------------------ passwords

long CPmdLegacyChannelNetWare::password_result(unsigned long id, long wanted_mode, const IPmaDataAccess* reply,
                                               GetResults* results) const {
  // The reply must hold both mode variables and the password, as the get step of the macro below
  // queues them.
  long service = 0, printer = 0;
  long rc = get_current_mode(reply, &service, &printer);
  if (rc != 0) return rc;  // the whole read fails
  std::string text;
  // In the other printer mode the shared variable holds the other password, so it is not read at
  // all. The refusal is recorded for this property only, with an empty text.
  rc = printer == wanted_mode ? get_value(reply, kPasswordRead, nullptr, &text) : NPmdResult::BAD_ARGUMENT;
  return add_text_result(results, id, rc, text);
}

// A password is written in two steps with the same name, told apart by their arguments. The first
// checks the type and asks for the reset and the lock; the second checks the printer mode and
// queues the bytes. Both must run, the first one first, because the second does not check the
// type.
#define PMD_LEGACY_PASSWORD(name, id, mode)                                                                    \
  long CPmdLegacyChannelNetWare::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const {            \
    long rc = add_get_entry_once(s, kModeRead, nullptr);                                                       \
    if (rc == 0) rc = add_get_entry_once(s, kModeWritten, nullptr);                                            \
    return rc != 0 ? rc : add_get_entry_once(s, kPasswordRead, nullptr);                                       \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_property_result_for_get_##name(                                           \
      const IPmaDataAccess* s, const IPmaDataAccessListList*, GetResults* r) const {                           \
    return password_result(id, mode, s, r);                                                                    \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_mib_for_set_##name(const CData& d, IPmaDataAccess*,                       \
                                                        CPmdDeviceResetMode* m, bool* l) const {               \
    if (d.type != CP::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;                                              \
    demand(m, l, kReset, true);                                                                                \
    return 0;                                                                                                  \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_mib_for_set_##name(const CData& value, long printer_mode,                 \
                                                        IPmaDataAccess* access) const {                        \
    if (printer_mode != mode) return NPmdResult::BAD_ARGUMENT;                                                 \
    return add_set_octets(access, kPasswordWrite, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING,                 \
                          value.text_bytes(), value.text_length());                                            \
  }                                                                                                            \
  long CPmdLegacyChannelNetWare::add_property_result_for_set_##name(const IPmaDataAccess* reply,               \
                                                                    SetResults* r) const {                     \
    return add_set_result(r, reply, id, kPasswordWrite, nullptr);                                              \
  }

// The last argument is the printer mode in which each password may be read or written. As a
// request leads to a single printer mode, one that carries both passwords is always refused.
PMD_LEGACY_PASSWORD(PServerPassword, NW::PSERVER_PASSWORD, 1)
PMD_LEGACY_PASSWORD(RPrinterPassword, NW::RPRINTER_PASSWORD, 2)

// ------------------------------------------------------------ the write

long CPmdLegacyChannelNetWare::convert_property_to_mib_for_set(IPmcPtrList<CProperty>* values, IPmaDataAccess* access,
                                                               CPmdDeviceResetMode* mode, bool* lock) const {
  // Runs the common step of CPmdChannel, named directly, before the NetWare properties are added
  // to the same access.
  long rc = CPmdChannel::convert_property_to_mib_for_set(values, access, mode, lock);
  if (rc != 0) return rc;
  // The reset level and the lock wish are gathered here first, so a failure in the loop leaves the
  // loop's demands out of the caller's mode and lock.
  NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
  bool wish = false;
  // Keeps the modes from being worked out more than once, which could cost an exchange with the
  // device each time.
  bool modes_known = false;
  long service = 0, printer = 0;
  CPmdListWalker<CProperty> walk(values);
  if (walk.result() != 0) return walk.result();
  while (const CProperty* v = walk.next()) {
    // Each step states its demand in fresh variables; they are merged only after it has succeeded.
    CPmdDeviceResetMode local;
    bool local_lock = false;
    if (is_mode_or_password(v->id) && !modes_known) {
      // The whole list is passed, not just this entry: a password may stand ahead of the printer
      // mode that makes it valid.
      if ((rc = get_next_mode(values, &service, &printer)) != 0) return rc;
      modes_known = true;
    }
    switch (v->id) {
      case NW::SAP_UNIT_NAME: rc = add_mib_for_set_SAPUnitName(v->data, access, &local, &local_lock); break;
      case NW::MASTER_FILE_SERVER_NAME:
        rc = add_mib_for_set_masterFileServerName(v->data, access, &local, &local_lock);
        break;
      case NW::NDS_TREE_NAME: rc = add_mib_for_set_NDSTreeName(v->data, access, &local, &local_lock); break;
      case NW::NDS_CONTEXT_NAME: rc = add_mib_for_set_NDSContextName(v->data, access, &local, &local_lock); break;
      case NW::PSERVER_NOTIFY_LOCALE:
        rc = add_mib_for_set_PServerNotifyLocale(v->data, access, &local, &local_lock);
        break;
      case NW::PSERVER_POLL_INTERVAL:
        rc = add_mib_for_set_PServerPollInterval(v->data, access, &local, &local_lock);
        break;
      case NW::RELATED_PSERVER_NAME:
        rc = add_mib_for_set_relatedPServerName(v->data, access, &local, &local_lock);
        break;
      case NW::RPRINTER_JOB_TIMEOUT:
        rc = add_mib_for_set_RPrinterJobTimeout(v->data, access, &local, &local_lock);
        break;
      case NW::SERVICE_MODE:
        rc = add_mib_for_set_serviceMode(v->data, access, &local, &local_lock);
        // The four-argument step has only checked the value and asked for the reset. This call
        // queues the packed variable, with the printer mode the request leads to.
        if (rc == 0) rc = add_mib_for_set_serviceMode(v->data.get_number(), printer, access);
        break;
      case NW::PRINTER_MODE:
        rc = add_mib_for_set_printerMode(v->data, access, &local, &local_lock);
        // The counterpart with the service mode, so changing one mode keeps the other as it is.
        if (rc == 0) rc = add_mib_for_set_printerMode(v->data.get_number(), service, access);
        break;
      case NW::PSERVER_PASSWORD:
        rc = add_mib_for_set_PServerPassword(v->data, access, &local, &local_lock);
        // The printer mode is the one after the write. A request can therefore switch to mode 1
        // and set this password together, while a password alone needs the device to be in mode 1
        // already.
        if (rc == 0) rc = add_mib_for_set_PServerPassword(v->data, printer, access);
        break;
      case NW::RPRINTER_PASSWORD:
        rc = add_mib_for_set_RPrinterPassword(v->data, access, &local, &local_lock);
        // The same with printer mode 2.
        if (rc == 0) rc = add_mib_for_set_RPrinterPassword(v->data, printer, access);
        break;
      // Other ids are no error, since the common step has already been given the list. The
      // continue belongs to the while loop and skips the merging below.
      default: rc = 0; continue;
    }
    // The first failure ends the write. Entries queued up to then stay in the access, so it is not
    // fit to be sent.
    if (rc != 0) return rc;
    // The strongest reset asked for by any property wins.
    if (local.level > level) level = local.level;
    wish = wish || local_lock;
  }
  // The caller's level is only ever raised and its lock only ever switched on, so demands already
  // recorded there survive.
  if (level > mode->level) mode->level = level;
  *lock = *lock || wish;
  return 0;
}
