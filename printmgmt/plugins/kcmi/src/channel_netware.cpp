// The NetWare channel: print-server (PServer) and remote-printer (RPrinter)
// modes merged into one set of properties.
#include "CPmdChannelProfile.h"
#include "CPmdKCMIChannels.h"

#include "setting.h"

#include <algorithm>

using namespace pmdkcmi;
namespace K = NPmdKCMIMib;
namespace CH = NPmdChannelProperty;
namespace NW = NPmdChannelNetWareProperty;
using NPmdDeviceResetMode::RESET_BY_DEVICE;
using NPmdDeviceResetMode::RESET_NONE;
using EPrinterMode = NPmdChannelNetWareProperty::EPrinterMode;

namespace {

// Each of these codes names one setting. Most go to the setting helpers together with
// m_controller_index, both to queue a variable and to find it again in the reply. A step that
// queues under one code therefore needs its result step to look up that same code, or the result
// is not found.
constexpr const char* kNetWare = "19170000";
// A second on/off switch for the channel that not every device has. The status steps ask the
// device about this code before they queue it, and treat it as optional in the reply.
constexpr const char* kNetWareSecond = "191700001";
constexpr const char* kServiceMode = "19150700";
constexpr const char* kNdsMode = "19150800";
// The two printer mode switches are read and written as a pair; mode_of turns what was read into
// one mode number and queue_mode_pair does the reverse.
constexpr const char* kPServerMode = "19150300";
constexpr const char* kRPrinterMode = "19150900";
constexpr const char* kSapUnitName = "19159104";
constexpr const char* kMasterFileServer = "19150401";
constexpr const char* kNdsTree = "19150801";
constexpr const char* kNdsContext = "19150802";
constexpr const char* kPServerPassword = "1915030200";
constexpr const char* kPServerLocale = "1915030700";
constexpr const char* kPServerPoll = "1915030400";
constexpr const char* kRPrinterPassword = "1915030201";
constexpr const char* kRelatedPServer = "19150901";
constexpr const char* kRPrinterTimeout = "19150940";
// The buffer size is read through kBufferArea, which goes to the area helpers without a controller
// index. It is written, and the outcome of the write looked up, through kBufferCode. The two are
// not interchangeable.
constexpr const char* kBufferArea = "13";
constexpr const char* kBufferCode = "313";

// These numbers are cast straight to EPrinterMode and compared with the value a caller sets, so
// they must agree with that enumeration. A mode of 0 means that neither switch is on, and it has
// to be handled before a channel is chosen.
constexpr long kPServer = 1, kRPrinter = 2;

// The printer mode of the two mode switches: PServer wins.
long mode_of(long pserver, long rprinter) {
  // A value other than kOn counts as off. Both switches at kOn give 1, the RPrinter switch alone
  // gives 2, and neither gives 0.
  if (pserver == kOn) return kPServer;
  return rprinter == kOn ? kRPrinter : 0;
}

// Two switches written as a pair: the first on for mode 1, the second on
// for mode 2.
long queue_mode_pair(IPmaDataAccess* access, const std::string& controller, const char* first, const char* second,
                     long mode) {
  // Both switches are written on each change, so choosing one mode also turns the other off. Mode
  // 2 writes kOff to the first and kOn to the second. Any number other than 1 takes that same
  // path, so callers must reject bad modes beforehand. If the first write cannot be queued, the
  // second is not tried.
  long rc = queue_setting_write(access, controller, first, mode == 1 ? kOn : kOff);
  return rc != 0 ? rc : queue_setting_write(access, controller, second, mode == 1 ? kOff : kOn);
}

// The results of a pair: a failed first write is reported before the
// second's result.
long add_pair_results(SetResults* results, const IPmaDataAccess* reply, unsigned long id,
                      const std::string& controller, const char* first, const char* second) {
  // After a failed first write the list gets two entries with the same id, the failure and then
  // the second write's own result. After a good first write it gets one entry, the second's
  // result.
  const long r1 = setting_write_result(reply, controller, first);
  if (r1 != 0) {
    long rc = add_result(results, id, r1);
    if (rc != 0) return rc;
  }
  return add_result(results, id, setting_write_result(reply, controller, second));
}

// Takes the instance as a std::string and forwards to reply_number. In spite of its name it
// appends nothing to a list; it stores the number found in the reply in out.
long add_reply_number(const IPmaDataAccess* reply, long mib, const std::string& at, long* out) {
  return reply_number(reply, mib, at.c_str(), out);
}

}  // namespace

// The controller index addresses the settings, while the printer index is joined with a channel
// index to address the language and JCL columns. Null index strings become empty ones, because a
// std::string must not be built from a null pointer.
CPmdChannelNetWareKCMI::CPmdChannelNetWareKCMI(CPmdDevice* device, const char* printer_index,
                                               const char* controller_index)
    : CPmdChannelNetWare(device),
      m_printer_index(printer_index ? printer_index : ""),
      m_controller_index(controller_index ? controller_index : "") {
  // The cast gives null for a null device as well as for one of another class. The object is then
  // still built, with no channel indexes, and m_has_rprinter keeps its initial value.
  const auto* kcmi = dynamic_cast<const CPmdKCMIDevice*>(device);
  if (kcmi == nullptr) return;
  const char* index = nullptr;
  if (kcmi->get_channel_index(NPmdChannelType::NETWARE_PSERVER, &index) == 0 && index) m_pserver_index = index;
  // Cleared so that the pointer from the PServer query cannot be taken for the RPrinter index if
  // the next call succeeds without setting it.
  index = nullptr;
  // NOT_SUPPORTED is the one answer that switches the RPrinter properties off. Another failure
  // leaves m_has_rprinter as it was and the RPrinter index unset, so a passing error does not make
  // the device look as if it lacked the channel.
  const long rc = kcmi->get_channel_index(NPmdChannelType::NETWARE_RPRINTER, &index);
  if (rc == 0 && index) m_rprinter_index = index;
  else if (rc == NPmdResult::NOT_SUPPORTED) m_has_rprinter = false;
}
CPmdChannelNetWareKCMI::~CPmdChannelNetWareKCMI() = default;

// Null when the object's device is not a KCMI device. The status steps test for that themselves;
// the language and JCL steps hand the pointer on to their helpers.
const CPmdKCMIDevice* CPmdChannelNetWareKCMI::kcmi() const { return kcmi_device(this); }

// Every mode other than kPServer selects the RPrinter index, 0 included. Callers that pass the
// current mode must therefore deal with 0 first.
std::string CPmdChannelNetWareKCMI::channel_at(long mode) const {
  return join(m_printer_index, mode == kPServer ? m_pserver_index : m_rprinter_index);
}

// Asks the device at once instead of queuing a read, because the language and JCL steps must know
// the mode before they can name the column instance to queue. Each call that gets past the tests
// below costs a request of its own. The result may be 0, and on failure mode is left untouched.
long CPmdChannelNetWareKCMI::get_current_printerMode(EPrinterMode* mode) const {
  if (mode == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Without an RPrinter channel the mode can only be PServer, so the device is not asked.
  if (!m_has_rprinter) {
    *mode = static_cast<EPrinterMode>(kPServer);
    return 0;
  }
  long values[2] = {0, 0};
  // The values come back in the order of this list, PServer first and RPrinter second, which is
  // the order mode_of expects.
  long rc = read_numbers_now(get_device(),
                             {{K::DETAIL_INTEGER, setting_at(m_controller_index, kPServerMode)},
                              {K::DETAIL_INTEGER, setting_at(m_controller_index, kRPrinterMode)}},
                             values);
  if (rc == 0) *mode = static_cast<EPrinterMode>(mode_of(values[0], values[1]));
  return rc;
}

// Both conversions leave the text as it is and report success. The shared text steps below call
// them through a callback, so this is the place where a change of character set would take effect
// for all text properties of the channel.
long CPmdChannelNetWareKCMI::convert_charset_for_get(IPmcStringBuffer<char>*) const { return 0; }
long CPmdChannelNetWareKCMI::convert_charset_for_set(IPmcStringBuffer<char>*) const { return 0; }

// ------------------------------------------------------------ text settings

long CPmdChannelNetWareKCMI::add_mib_for_get_CommsStringData(const char* code, IPmaDataAccess* scalars,
                                                             IPmaDataAccess*) const {
  // The four CommsStringData steps carry every text property here. One queues the read, one turns
  // the reply into a property result, one queues the write and one reports its outcome. They share
  // nothing but the code, so all four must be given the same one for a property.
  return queue_text_setting(scalars, m_controller_index, code);
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_CommsStringData(const IPmaDataAccess* scalars,
                                                                         const IPmaDataAccessListList*,
                                                                         const char* code, unsigned long id,
                                                                         GetResults* results) const {
  // The callback captures this so that the helper, which knows nothing of this class, can run the
  // channel's own conversion on the text it read.
  return add_text_setting_result(results, scalars, id, m_controller_index, code,
                                 [this](IPmcStringBuffer<char>* t) { return convert_charset_for_get(t); });
}
long CPmdChannelNetWareKCMI::add_mib_for_set_CommsStringData(const CData& data, const char* code,
                                                             IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                                             bool* lock) const {
  // The text passes through convert_charset_for_set on its way into the write.
  long rc = queue_text_setting_write(access, m_controller_index, code, data,
                                     [this](IPmcStringBuffer<char>* t) { return convert_charset_for_set(t); });
  // The device reset and the lock are requested after the write was queued, so a value that is
  // turned down leaves the caller's mode and lock alone.
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_CommsStringData(const IPmaDataAccess* reply,
                                                                         const char* code, unsigned long id,
                                                                         SetResults* results) const {
  return add_text_write_result(results, reply, id, m_controller_index, code);
}

// Writes out the four steps of one text property, which differ in code and id alone. Note the
// argument order when editing: the shared get step takes the code first, the shared set step takes
// it after the data.
#define KCMI_NETWARE_TEXT(name, code, id)                                                                          \
  long CPmdChannelNetWareKCMI::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {               \
    return add_mib_for_get_CommsStringData(code, s, t);                                                           \
  }                                                                                                               \
  long CPmdChannelNetWareKCMI::add_property_result_for_get_##name(const IPmaDataAccess* s,                         \
                                                                  const IPmaDataAccessListList* t, GetResults* r) \
      const {                                                                                                     \
    return add_property_result_for_get_CommsStringData(s, t, code, id, r);                                        \
  }                                                                                                               \
  long CPmdChannelNetWareKCMI::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a,                       \
                                                      CPmdDeviceResetMode* mode, bool* lock) const {              \
    return add_mib_for_set_CommsStringData(data, code, a, mode, lock);                                            \
  }                                                                                                               \
  long CPmdChannelNetWareKCMI::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)     \
      const {                                                                                                     \
    return add_property_result_for_set_CommsStringData(reply, code, id, r);                                       \
  }

// These five properties do not depend on m_has_rprinter, so they use the plain macro. The RPrinter
// password, the related PServer name and the job timeout go through the guarded macro that
// follows, which falls back to the not-supported steps when the channel is absent.
KCMI_NETWARE_TEXT(SAPUnitName, kSapUnitName, NW::SAP_UNIT_NAME)
KCMI_NETWARE_TEXT(masterFileServerName, kMasterFileServer, NW::MASTER_FILE_SERVER_NAME)
KCMI_NETWARE_TEXT(NDSTreeName, kNdsTree, NW::NDS_TREE_NAME)
KCMI_NETWARE_TEXT(NDSContextName, kNdsContext, NW::NDS_CONTEXT_NAME)
KCMI_NETWARE_TEXT(PServerPassword, kPServerPassword, NW::PSERVER_PASSWORD)
#undef KCMI_NETWARE_TEXT

// The RPrinter settings exist only with an RPrinter channel.
#define KCMI_RPRINTER_STEPS(name, id, type, queue_get, get_result, queue_set, set_result)                        \
  long CPmdChannelNetWareKCMI::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {               \
    if (!m_has_rprinter) return add_mib_for_get_propertyNotSupported(s, t);                                       \
    return queue_get;                                                                                             \
  }                                                                                                               \
  long CPmdChannelNetWareKCMI::add_property_result_for_get_##name(const IPmaDataAccess* s,                         \
                                                                  const IPmaDataAccessListList* t, GetResults* r) \
      const {                                                                                                     \
    (void)t;                                                                                                      \
    if (!m_has_rprinter) return add_property_result_for_get_propertyNotSupported(id, CPropertyCommon::type, r);   \
    return get_result;                                                                                            \
  }                                                                                                               \
  long CPmdChannelNetWareKCMI::add_mib_for_set_##name(const CData& data, IPmaDataAccess* a,                       \
                                                      CPmdDeviceResetMode* mode, bool* lock) const {              \
    if (!m_has_rprinter) return add_mib_for_set_propertyNotSupported(data, a, mode, lock);                        \
    return queue_set;                                                                                             \
  }                                                                                                               \
  long CPmdChannelNetWareKCMI::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)     \
      const {                                                                                                     \
    if (!m_has_rprinter) return add_property_result_for_set_propertyNotSupported(reply, r);                       \
    return set_result;                                                                                            \
  }

KCMI_RPRINTER_STEPS(RPrinterPassword, NW::RPRINTER_PASSWORD, TYPE_TEXT,
                    add_mib_for_get_CommsStringData(kRPrinterPassword, s, t),
                    add_property_result_for_get_CommsStringData(s, t, kRPrinterPassword, NW::RPRINTER_PASSWORD, r),
                    add_mib_for_set_CommsStringData(data, kRPrinterPassword, a, mode, lock),
                    add_property_result_for_set_CommsStringData(reply, kRPrinterPassword, NW::RPRINTER_PASSWORD, r))
KCMI_RPRINTER_STEPS(relatedPServerName, NW::RELATED_PSERVER_NAME, TYPE_TEXT,
                    add_mib_for_get_CommsStringData(kRelatedPServer, s, t),
                    add_property_result_for_get_CommsStringData(s, t, kRelatedPServer, NW::RELATED_PSERVER_NAME, r),
                    add_mib_for_set_CommsStringData(data, kRelatedPServer, a, mode, lock),
                    add_property_result_for_set_CommsStringData(reply, kRelatedPServer, NW::RELATED_PSERVER_NAME, r))
KCMI_RPRINTER_STEPS(RPrinterJobTimeout, NW::RPRINTER_JOB_TIMEOUT, TYPE_UNSIGNED,
                    queue_setting(s, m_controller_index, kRPrinterTimeout),
                    add_plain_setting_result(r, s, NW::RPRINTER_JOB_TIMEOUT, CPropertyCommon::TYPE_UNSIGNED,
                                             m_controller_index, kRPrinterTimeout),
                    queue_number_write(a, kRPrinterTimeout, data, mode, lock),
                    add_setting_write_result(r, reply, NW::RPRINTER_JOB_TIMEOUT, m_controller_index,
                                             kRPrinterTimeout))
#undef KCMI_RPRINTER_STEPS

// ------------------------------------------------------------ numbers

long CPmdChannelNetWareKCMI::add_mib_for_get_PServerNotifyLocale(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kPServerLocale);
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_PServerNotifyLocale(const IPmaDataAccess* s,
                                                                             const IPmaDataAccessListList*,
                                                                             GetResults* r) const {
  // The mapping passes 0 and 1 through unchanged and answers REFUSED for any other number. A
  // device value of 1 is reported as 1, while a 5 becomes an error result and not an unknown
  // enumeration value.
  return add_mapped_setting_result(r, s, NW::PSERVER_NOTIFY_LOCALE, CPropertyCommon::TYPE_ENUM, m_controller_index,
                                   kPServerLocale, [](long v, long* out) {
                                     *out = v;
                                     return v == 0 || v == 1 ? 0L : NPmdResult::REFUSED;
                                   });
}
long CPmdChannelNetWareKCMI::add_mib_for_set_PServerNotifyLocale(const CData& data, IPmaDataAccess* a,
                                                                 CPmdDeviceResetMode* mode, bool* lock) const {
  const long value = data.get_number();
  // The same two values are accepted as on reading. The test comes before anything is queued, so a
  // bad value leaves the access list, mode and lock unchanged.
  if (value != 0 && value != 1) return NPmdResult::BAD_ARGUMENT;
  long rc = queue_setting_write(a, m_controller_index, kPServerLocale, value);
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_PServerNotifyLocale(const IPmaDataAccess* reply,
                                                                             SetResults* r) const {
  return add_setting_write_result(r, reply, NW::PSERVER_NOTIFY_LOCALE, m_controller_index, kPServerLocale);
}

long CPmdChannelNetWareKCMI::add_mib_for_get_PServerPollInterval(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kPServerPoll);
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_PServerPollInterval(const IPmaDataAccess* s,
                                                                             const IPmaDataAccessListList*,
                                                                             GetResults* r) const {
  // The interval is reported as the device gives it, with no mapping or range check, which matches
  // the plain number write below.
  return add_plain_setting_result(r, s, NW::PSERVER_POLL_INTERVAL, CPropertyCommon::TYPE_UNSIGNED,
                                  m_controller_index, kPServerPoll);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_PServerPollInterval(const CData& data, IPmaDataAccess* a,
                                                                 CPmdDeviceResetMode* mode, bool* lock) const {
  return queue_number_write(a, kPServerPoll, data, mode, lock);
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_PServerPollInterval(const IPmaDataAccess* reply,
                                                                             SetResults* r) const {
  return add_setting_write_result(r, reply, NW::PSERVER_POLL_INTERVAL, m_controller_index, kPServerPoll);
}

// Shared by the PServer poll interval and the RPrinter job timeout. The number is queued as it is,
// without a range check here, so a limit for one of the two belongs in that property's own step.
long CPmdChannelNetWareKCMI::queue_number_write(IPmaDataAccess* access, const char* code, const CData& data,
                                                CPmdDeviceResetMode* mode, bool* lock) const {
  long rc = queue_setting_write(access, m_controller_index, code, data.get_number());
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}

long CPmdChannelNetWareKCMI::add_mib_for_get_bufferSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_area(s, kBufferArea);
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_bufferSize(const IPmaDataAccess* s,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* r) const {
  // The 32 given here is also given to the write step. Both directions have to use the same
  // number, or a size that is read and written back would not stay the same.
  return add_area_result(r, s, CH::BUFFER_SIZE, kBufferArea, 32);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_bufferSize(const CData& data, IPmaDataAccess* a,
                                                        CPmdDeviceResetMode* mode, bool* lock) const {
  // Mode and lock are handed to the helper, so this step does not call raise itself as the other
  // settings do.
  return queue_area_write(a, m_controller_index, kBufferCode, data, 32, mode, lock);
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_bufferSize(const IPmaDataAccess* reply,
                                                                    SetResults* r) const {
  // The outcome is looked up under kBufferCode, the code that was written, and not under the area
  // that was read.
  return add_setting_write_result(r, reply, CH::BUFFER_SIZE, m_controller_index, kBufferCode);
}

// ------------------------------------------------------------ status: two switches

long CPmdChannelNetWareKCMI::add_mib_for_get_channelStatus(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The channel can have two switches. The first is queued for every device, the second where the
  // device says it supports that protocol. If that question fails, nothing is queued and its error
  // is returned.
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  bool second = false;
  long rc = device->is_supported_protocol(kNetWareSecond, &second);
  if (rc != 0) return rc;
  if ((rc = queue_setting(s, m_controller_index, kNetWare)) != 0) return rc;
  return second ? queue_setting(s, m_controller_index, kNetWareSecond) : 0;
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_channelStatus(const IPmaDataAccess* s,
                                                                       const IPmaDataAccessListList*,
                                                                       GetResults* r) const {
  long first = 0, second = 0;
  long rc = setting_value(s, m_controller_index, kNetWare, &first);
  const std::string second_at = setting_at(m_controller_index, kNetWareSecond);
  const IPmcAsnDatum* present = nullptr;
  // The result step does not ask the device again; it learns from the reply whether the second
  // switch was queued. Here -9999 is taken as absent. Any other return counts as present, so that
  // setting_value can report a real error for the variable instead of it being skipped.
  const bool has_second = s != nullptr && s->find_value(K::DETAIL_INTEGER, second_at.c_str(), &present) != -9999;
  if (rc == 0 && has_second) rc = setting_value(s, m_controller_index, kNetWareSecond, &second);
  // One switch at kOn is enough: first at kOff and second at kOn still reports 1.
  return add_number_result(r, CH::CHANNEL_STATUS, CPropertyCommon::TYPE_BOOL, first == kOn || second == kOn ? 1 : 0,
                           rc);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_channelStatus(const CData& data, IPmaDataAccess* a,
                                                           CPmdDeviceResetMode* mode, bool* lock) const {
  const CPmdKCMIDevice* device = kcmi();
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  bool second = false;
  long rc = device->is_supported_protocol(kNetWareSecond, &second);
  if (rc != 0) return rc;
  // Requested before the writes are queued, so mode and lock are already set when one of the two
  // calls below returns an error.
  raise(mode, lock, RESET_BY_DEVICE, true);
  // Any non-zero number means on. Both switches get the same value, since turning off just one
  // would still read back as on.
  const long value = data.get_number() != 0 ? kOn : kOff;
  if ((rc = queue_setting_write(a, m_controller_index, kNetWare, value)) != 0) return rc;
  return second ? queue_setting_write(a, m_controller_index, kNetWareSecond, value) : 0;
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_channelStatus(const IPmaDataAccess* reply,
                                                                       SetResults* r) const {
  long result = setting_write_result(reply, m_controller_index, kNetWare);
  const std::string second_at = setting_at(m_controller_index, kNetWareSecond);
  const IPmcAsnDatum* present = nullptr;
  // The second switch is looked at when the first write succeeded and the reply holds the second.
  // The search uses the write column, because this reply belongs to a write. One result is added
  // in all, and the first failure decides it.
  if (result == 0 && reply != nullptr &&
      reply->find_value(K::DETAIL_WRITE_INTEGER, second_at.c_str(), &present) != -9999)
    result = setting_write_result(reply, m_controller_index, kNetWareSecond);
  return add_result(r, CH::CHANNEL_STATUS, result);
}

// ------------------------------------------------------------ languages of the active mode

long CPmdChannelNetWareKCMI::add_mib_for_get_defaultPDL(IPmaDataAccess* s, IPmaDataAccess*) const {
  EPrinterMode mode{};
  long rc = get_current_printerMode(&mode);
  // With neither mode on there is no column to read. The step then returns 0 with nothing queued,
  // and the result step must not search the reply.
  if (rc != 0 || mode == 0) return rc;
  return add_read_once(s, K::CHANNEL_PDL_INDEX, channel_at(mode).c_str());
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_defaultPDL(const IPmaDataAccess* s,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* r) const {
  // The mode is not kept between the two steps, so it is read again to rebuild the instance that
  // was queued. The value is found in the reply when both reads give the same mode.
  EPrinterMode mode{};
  long rc = get_current_printerMode(&mode);
  if (rc != 0) return add_number_result(r, CH::DEFAULT_PDL, CPropertyCommon::TYPE_ENUM, 0, rc);
  // Matches the case where nothing was queued: the fixed value 2 is reported as a success without
  // touching the reply.
  if (mode == 0) return add_number_result(r, CH::DEFAULT_PDL, CPropertyCommon::TYPE_ENUM, 2, 0);
  return add_pdl_result(r, s, kcmi(), channel_at(mode), false);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_defaultPDL(const CData& data, IPmaDataAccess* a,
                                                        CPmdDeviceResetMode* mode, bool* lock) const {
  // Named printer because mode is already the reset mode parameter. The language is written to the
  // active mode's channel alone.
  EPrinterMode printer{};
  long rc = get_current_printerMode(&printer);
  if (rc != 0) return rc;
  // Reading copes with having no active mode, but a write needs a channel to go to, so it is
  // refused.
  if (printer == 0) return NPmdResult::BAD_ARGUMENT;
  // Changing the language asks for neither a reset nor the lock, unlike the settings above.
  if ((rc = queue_pdl_write(a, kcmi(), data, channel_at(printer))) == 0) raise(mode, lock, RESET_NONE, false);
  return rc;
}

// Only the active mode's column was written: the PServer one's result, or
// the RPrinter one's when that is not 0.
long CPmdChannelNetWareKCMI::mode_channel_result(const IPmaDataAccess* reply, long mib, unsigned long id,
                                                 SetResults* r) const {
  // Trying both instances spares the result step another request for the current mode. It relies
  // on variable_result giving something other than 0 for an instance that the write did not
  // include. Both the language and the JCL property end here.
  long result = variable_result(reply, mib, channel_at(kPServer).c_str());
  if (result != 0) result = variable_result(reply, mib, channel_at(kRPrinter).c_str());
  return add_result(r, id, result);
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_defaultPDL(const IPmaDataAccess* reply,
                                                                    SetResults* r) const {
  return mode_channel_result(reply, K::CHANNEL_PDL_INDEX, CH::DEFAULT_PDL, r);
}

// Unlike the language, JCL is read from both channels, so no request for the current mode is
// needed. The RPrinter column is left out where the channel does not exist, and the result step
// applies the same test.
long CPmdChannelNetWareKCMI::add_mib_for_get_JCL(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = add_read_once(s, K::CHANNEL_JCL_INDEX, channel_at(kPServer).c_str());
  if (rc != 0 || !m_has_rprinter) return rc;
  return add_read_once(s, K::CHANNEL_JCL_INDEX, channel_at(kRPrinter).c_str());
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_JCL(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                             GetResults* r) const {
  long pserver = 0, rprinter = 0, value = 0;
  long rc = add_reply_number(s, K::CHANNEL_JCL_INDEX, channel_at(kPServer), &pserver);
  if (rc == 0 && m_has_rprinter) rc = add_reply_number(s, K::CHANNEL_JCL_INDEX, channel_at(kRPrinter), &rprinter);
  // The larger of the two numbers decides. PServer at 1 and RPrinter at 3 passes 3 to
  // jcl_result_of. Without an RPrinter channel its number stays 0.
  if (rc == 0) rc = jcl_result_of(kcmi(), std::max(pserver, rprinter), &value);
  return add_number_result(r, CH::JCL, CPropertyCommon::TYPE_BOOL, value, rc);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_JCL(const CData& data, IPmaDataAccess* a, CPmdDeviceResetMode* mode,
                                                 bool* lock) const {
  // The write goes to the active mode's channel, although reading combines both. With no active
  // mode it is refused before anything is queued.
  EPrinterMode printer{};
  long rc = get_current_printerMode(&printer);
  if (rc != 0) return rc;
  if (printer == 0) return NPmdResult::BAD_ARGUMENT;
  if ((rc = queue_jcl_write(a, kcmi(), data, channel_at(printer))) == 0) raise(mode, lock, RESET_NONE, false);
  return rc;
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_JCL(const IPmaDataAccess* reply, SetResults* r) const {
  return mode_channel_result(reply, K::CHANNEL_JCL_INDEX, CH::JCL, r);
}

// ------------------------------------------------------------ modes

long CPmdChannelNetWareKCMI::add_mib_for_get_serviceMode(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = queue_setting(s, m_controller_index, kServiceMode);
  return rc != 0 ? rc : queue_setting(s, m_controller_index, kNdsMode);
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_serviceMode(const IPmaDataAccess* s,
                                                                     const IPmaDataAccessListList*,
                                                                     GetResults* r) const {
  long a = 0, b = 0;
  long rc = setting_value(s, m_controller_index, kServiceMode, &a);
  if (rc == 0) rc = setting_value(s, m_controller_index, kNdsMode, &b);
  // The first switch wins: a at kOn gives 1 whatever b holds. Both at kOff give 0, and every other
  // pair gives 2, such as a at kOff with b at kOn.
  const long mode = a == kOn ? 1 : (a == kOff && b == kOff ? 0 : 2);
  return add_number_result(r, NW::SERVICE_MODE, CPropertyCommon::TYPE_ENUM, mode, rc);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_serviceMode(const CData& data, IPmaDataAccess* a,
                                                         CPmdDeviceResetMode* mode, bool* lock) const {
  const long value = data.get_number();
  // A service mode of 0 can be reported but not set. The pair writer would treat a 0 like a 2, so
  // it must be stopped here.
  if (value != 1 && value != 2) return NPmdResult::BAD_ARGUMENT;
  raise(mode, lock, RESET_BY_DEVICE, true);
  // For value 1 this writes kOn to kServiceMode and kOff to kNdsMode, for value 2 the reverse.
  return queue_mode_pair(a, m_controller_index, kServiceMode, kNdsMode, value);
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_serviceMode(const IPmaDataAccess* reply,
                                                                     SetResults* r) const {
  return add_pair_results(r, reply, NW::SERVICE_MODE, m_controller_index, kServiceMode, kNdsMode);
}

long CPmdChannelNetWareKCMI::add_mib_for_get_printerMode(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Nothing needs reading when PServer is the one possible mode; the result step below answers
  // kPServer without the reply.
  if (!m_has_rprinter) return 0;
  long rc = queue_setting(s, m_controller_index, kPServerMode);
  return rc != 0 ? rc : queue_setting(s, m_controller_index, kRPrinterMode);
}
long CPmdChannelNetWareKCMI::add_property_result_for_get_printerMode(const IPmaDataAccess* s,
                                                                     const IPmaDataAccessListList*,
                                                                     GetResults* r) const {
  if (!m_has_rprinter) return add_number_result(r, NW::PRINTER_MODE, CPropertyCommon::TYPE_ENUM, kPServer, 0);
  long pserver = 0, rprinter = 0;
  long rc = setting_value(s, m_controller_index, kPServerMode, &pserver);
  if (rc == 0) rc = setting_value(s, m_controller_index, kRPrinterMode, &rprinter);
  // Uses the same mode_of as get_current_printerMode, so the reported mode agrees with the one
  // that picks the channel. It can be 0.
  return add_number_result(r, NW::PRINTER_MODE, CPropertyCommon::TYPE_ENUM, mode_of(pserver, rprinter), rc);
}
long CPmdChannelNetWareKCMI::add_mib_for_set_printerMode(const CData& data, IPmaDataAccess* a,
                                                         CPmdDeviceResetMode* mode, bool* lock) const {
  const long value = data.get_number();
  if (value != kPServer && value != kRPrinter) return NPmdResult::BAD_ARGUMENT;
  // Without an RPrinter channel, asking for RPrinter is an error. Asking for PServer changes
  // nothing, so it succeeds with no write, no reset and no lock.
  if (!m_has_rprinter) {
    if (value == kRPrinter) return NPmdResult::BAD_ARGUMENT;
    raise(mode, lock, RESET_NONE, false);
    return 0;
  }
  long rc = queue_mode_pair(a, m_controller_index, kPServerMode, kRPrinterMode, value);
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdChannelNetWareKCMI::add_property_result_for_set_printerMode(const IPmaDataAccess* reply,
                                                                     SetResults* r) const {
  // The set step queued nothing in this case, so success is reported without searching the reply
  // for switches that are not there.
  if (!m_has_rprinter) return add_result(r, NW::PRINTER_MODE, 0);
  return add_pair_results(r, reply, NW::PRINTER_MODE, m_controller_index, kPServerMode, kRPrinterMode);
}
