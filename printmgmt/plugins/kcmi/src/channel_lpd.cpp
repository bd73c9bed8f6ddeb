// The simple channel (the four properties every KCMI channel has) and the
// LPD channel.
#include "CPmdChannelProfile.h"
#include "CPmdKCMIChannels.h"

#include "setting.h"

using namespace pmdkcmi;
namespace K = NPmdKCMIMib;
namespace CH = NPmdChannelProperty;
namespace LP = NPmdChannelLPDProperty;
using NPmdDeviceResetMode::RESET_BY_DEVICE;
using NPmdDeviceResetMode::RESET_NONE;

namespace {

// The Printer MIB channel type of a channel class; false for a class
// without one.
bool channel_type_of(IPmdObject::EClassId class_id, NPmdChannelType::ECode* type) {
  using C = IPmdObject;
  using T = NPmdChannelType::ECode;
  // The output is written only on the paths that return true. The default case leaves it as the
  // caller set it, so callers must test the return value before reading the type.
  switch (class_id) {
    case C::CLASS_CHANNEL_SERIAL: *type = T::SERIAL_PORT; return true;
    case C::CLASS_CHANNEL_PARALLEL: *type = T::IEEE1284_PORT; return true;
    case C::CLASS_CHANNEL_LPD: *type = T::LPD_SERVER; return true;
    case C::CLASS_CHANNEL_SMB: *type = T::SERVER_MESSAGE_BLOCK; return true;
    case C::CLASS_CHANNEL_IPP: *type = T::IPP; return true;
    case C::CLASS_CHANNEL_USB: *type = T::USB; return true;
    case C::CLASS_CHANNEL_PORT9100: *type = T::PORT9100; return true;
    // LocalTalk maps to NONE but still returns true, so the constructor goes on to ask the device
    // for an index of type NONE. That differs from the default case, where no lookup is made at
    // all.
    case C::CLASS_CHANNEL_LOCALTALK: *type = T::NONE; return true;
    case C::CLASS_CHANNEL_ETHERTALK: *type = T::APPLETALK_PAP; return true;
    default: return false;
  }
}

// The device's channel index of TYPE; empty when it has none.
std::string device_channel_index(const CPmdDevice* device, NPmdChannelType::ECode type) {
  // The cast gives null both for a null device and for one that is not a CPmdKCMIDevice, so
  // neither case needs its own check.
  const auto* kcmi = dynamic_cast<const CPmdKCMIDevice*>(device);
  const char* index = nullptr;
  // The tests run left to right, so the device is queried only once the cast is known to have
  // worked. A nonzero return or a null pointer counts as no index, and the last test matters
  // because building a std::string from null is undefined.
  if (kcmi == nullptr || kcmi->get_channel_index(type, &index) != 0 || index == nullptr) return {};
  return index;
}

// The constructors pass their raw string arguments through here, since initialising a std::string
// member from a null pointer is undefined behaviour. Null and "" therefore become the same stored
// value.
std::string text_or_empty(const char* text) { return text ? text : ""; }

// Reports the write of a MIB column, found by column and row. The default PDL and JCL setters of
// both channels use it, while values held as controller settings go through
// add_setting_write_result instead.
long add_column_write_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id, long mib,
                             const std::string& at) {
  return add_set_result(results, reply, id, mib, at.c_str());
}

}  // namespace

// ------------------------------------------------------------ simple channel

CPmdKCMISimpleChannel::CPmdKCMISimpleChannel(CPmdDevice* device, const char* printer_index,
                                             const char* controller_index, EClassId class_id,
                                             const char* channel_index, const char* buffer_read_code,
                                             const char* buffer_write_code, const char* status_code)
    : CPmdChannel(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_class_id(class_id),
      m_channel_index(text_or_empty(channel_index)),
      m_buffer_read_code(text_or_empty(buffer_read_code)),
      m_buffer_write_code(text_or_empty(buffer_write_code)),
      m_status_code(text_or_empty(status_code)) {
  // An index given by the caller wins, and the device is asked only when it is null or empty. For
  // example, CLASS_CHANNEL_USB with a null index looks up the device's USB index. The && order
  // matters because type holds a real value only after channel_type_of returns true. If the class
  // has no type or the device has no index, the member stays empty and the constructor reports
  // nothing.
  NPmdChannelType::ECode type{};
  if (m_channel_index.empty() && channel_type_of(class_id, &type)) m_channel_index = device_channel_index(device, type);
}
CPmdKCMISimpleChannel::~CPmdKCMISimpleChannel() = default;

// Builds the row key for the channel's MIB columns. The request and result methods both call it,
// so an answer is looked up under the same key it was asked for; changing one side alone would
// break the match.
std::string CPmdKCMISimpleChannel::channel_at() const { return join(m_printer_index, m_channel_index); }

// Each property is handled by get and set pairs: one method queues the request, and its partner
// later picks the answer out of the access object. Status is a controller setting addressed by
// m_controller_index and m_status_code, not a column of the channel row, and both halves must use
// the same two values.
long CPmdKCMISimpleChannel::add_mib_for_get_channelStatus(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, m_status_code.c_str());
}
long CPmdKCMISimpleChannel::add_property_result_for_get_channelStatus(const IPmaDataAccess* s,
                                                                      const IPmaDataAccessListList*,
                                                                      GetResults* r) const {
  return add_switch_setting_result(r, s, CH::CHANNEL_STATUS, m_controller_index, m_status_code.c_str());
}
long CPmdKCMISimpleChannel::add_mib_for_set_channelStatus(const CData& data, IPmaDataAccess* access,
                                                          CPmdDeviceResetMode* mode, bool* lock) const {
  // Converting the data and updating the reset mode and lock are left to queue_switch_write, which
  // receives both pointers. That is why there is no raise call here, unlike in the PDL and JCL
  // setters.
  return queue_switch_write(access, m_controller_index, m_status_code.c_str(), data, mode, lock);
}
long CPmdKCMISimpleChannel::add_property_result_for_set_channelStatus(const IPmaDataAccess* reply,
                                                                      SetResults* results) const {
  return add_setting_write_result(results, reply, CH::CHANNEL_STATUS, m_controller_index, m_status_code.c_str());
}

long CPmdKCMISimpleChannel::add_mib_for_get_defaultPDL(IPmaDataAccess* s, IPmaDataAccess*) const {
  // The default PDL lives in a column of the channel's row, so it is addressed by channel_at() and
  // the controller index plays no part.
  return add_read_once(s, K::CHANNEL_PDL_INDEX, channel_at().c_str());
}
long CPmdKCMISimpleChannel::add_property_result_for_get_defaultPDL(const IPmaDataAccess* s,
                                                                   const IPmaDataAccessListList*,
                                                                   GetResults* r) const {
  // The last argument is true here, while the LPD channel passes false. The two otherwise
  // identical methods therefore cannot be merged without keeping that flag.
  return add_pdl_result(r, s, kcmi_device(this), channel_at(), true);
}
long CPmdKCMISimpleChannel::add_mib_for_set_defaultPDL(const CData& data, IPmaDataAccess* access,
                                                       CPmdDeviceResetMode* mode, bool* lock) const {
  // queue_pdl_write is not given the mode or lock, so this method raises them itself, and only
  // after the write was queued. On a failure the code is returned and the caller's mode and lock
  // stay as they were.
  long rc = queue_pdl_write(access, kcmi_device(this), data, channel_at());
  if (rc == 0) raise(mode, lock, RESET_NONE, false);
  return rc;
}
long CPmdKCMISimpleChannel::add_property_result_for_set_defaultPDL(const IPmaDataAccess* reply,
                                                                   SetResults* results) const {
  // Uses the same channel_at() row that was handed to queue_pdl_write, so the reply is matched to
  // the write made for this channel.
  return add_column_write_result(results, reply, CH::DEFAULT_PDL, K::CHANNEL_PDL_INDEX, channel_at());
}

long CPmdKCMISimpleChannel::add_mib_for_get_JCL(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, K::CHANNEL_JCL_INDEX, channel_at().c_str());
}
long CPmdKCMISimpleChannel::add_property_result_for_get_JCL(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                            GetResults* r) const {
  return add_jcl_result(r, s, kcmi_device(this), channel_at());
}
long CPmdKCMISimpleChannel::add_mib_for_set_JCL(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                                bool* lock) const {
  // Same order as the PDL setter: queue first, then raise with RESET_NONE and no lock, and only on
  // success. A rejected value leaves the mode and lock alone.
  long rc = queue_jcl_write(access, kcmi_device(this), data, channel_at());
  if (rc == 0) raise(mode, lock, RESET_NONE, false);
  return rc;
}
long CPmdKCMISimpleChannel::add_property_result_for_set_JCL(const IPmaDataAccess* reply, SetResults* results) const {
  return add_column_write_result(results, reply, CH::JCL, K::CHANNEL_JCL_INDEX, channel_at());
}

long CPmdKCMISimpleChannel::add_mib_for_get_bufferSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Buffer size is read and written under different codes. The read names an area by
  // m_buffer_read_code and takes no controller index, while the write goes to a controller setting
  // under m_buffer_write_code.
  return queue_area(s, m_buffer_read_code.c_str());
}
long CPmdKCMISimpleChannel::add_property_result_for_get_bufferSize(const IPmaDataAccess* s,
                                                                   const IPmaDataAccessListList*,
                                                                   GetResults* r) const {
  // The 32 must stay equal to the one passed to queue_area_write in the setter, so that reading
  // and writing treat the size alike.
  return add_area_result(r, s, CH::BUFFER_SIZE, m_buffer_read_code.c_str(), 32);
}
long CPmdKCMISimpleChannel::add_mib_for_set_bufferSize(const CData& data, IPmaDataAccess* access,
                                                       CPmdDeviceResetMode* mode, bool* lock) const {
  return queue_area_write(access, m_controller_index, m_buffer_write_code.c_str(), data, 32, mode, lock);
}
long CPmdKCMISimpleChannel::add_property_result_for_set_bufferSize(const IPmaDataAccess* reply,
                                                                   SetResults* results) const {
  // The reply is looked up by the write code, because that is the code the setter queued. The read
  // code would name a different object.
  return add_setting_write_result(results, reply, CH::BUFFER_SIZE, m_controller_index, m_buffer_write_code.c_str());
}

// ------------------------------------------------------------ LPD

namespace {
// One switch code serves two properties: setting the channel status and both reading and setting
// the LPD transport. A change to it affects both.
constexpr const char* kLpdSwitch = "14150300";
constexpr const char* kLpdSpoolKind = "14150331";
// The area is for reading the buffer size and the code on the next line is for writing it. They
// are separate identifiers and must not be swapped, since the area goes to the area functions and
// the code to the setting functions.
constexpr const char* kLpdBufferArea = "22";
constexpr const char* kLpdBufferCode = "322";
constexpr const char* kLpdSpoolArea = "15";
constexpr const char* kLpdSpoolCode = "315";
}  // namespace

CPmdChannelLPDKCMI::CPmdChannelLPDKCMI(CPmdDevice* device, const char* printer_index, const char* controller_index,
                                       const char* channel_index)
    : CPmdChannelLPD(device),
      m_printer_index(text_or_empty(printer_index)),
      m_controller_index(text_or_empty(controller_index)),
      m_channel_index(text_or_empty(channel_index)) {
  // The class is fixed here, so the type is passed directly and no mapping from a class id is
  // needed. As in the simple channel, a caller's index takes precedence, and a failed lookup
  // leaves the member empty.
  if (m_channel_index.empty()) m_channel_index = device_channel_index(device, NPmdChannelType::LPD_SERVER);
}
CPmdChannelLPDKCMI::~CPmdChannelLPDKCMI() = default;

std::string CPmdChannelLPDKCMI::channel_at() const { return join(m_printer_index, m_channel_index); }

long CPmdChannelLPDKCMI::add_mib_for_get_channelStatus(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Unlike the simple channel, LPD reads its status from the channel row's state column, while the
  // setter below writes the controller switch. Reading and writing status therefore touch
  // different objects, keyed by different indexes.
  return add_read_once(s, K::CHANNEL_STATE, channel_at().c_str());
}
long CPmdChannelLPDKCMI::add_property_result_for_get_channelStatus(const IPmaDataAccess* s,
                                                                   const IPmaDataAccessListList*,
                                                                   GetResults* r) const {
  return add_state_result(r, s, CH::CHANNEL_STATUS, channel_at());
}
long CPmdChannelLPDKCMI::add_mib_for_set_channelStatus(const CData& data, IPmaDataAccess* access,
                                                       CPmdDeviceResetMode* mode, bool* lock) const {
  return queue_switch_write(access, m_controller_index, kLpdSwitch, data, mode, lock);
}
long CPmdChannelLPDKCMI::add_property_result_for_set_channelStatus(const IPmaDataAccess* reply,
                                                                   SetResults* results) const {
  // The reply is checked against the switch setting that was written, not against the state column
  // that the getter reads.
  return add_setting_write_result(results, reply, CH::CHANNEL_STATUS, m_controller_index, kLpdSwitch);
}

long CPmdChannelLPDKCMI::add_mib_for_get_defaultPDL(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, K::CHANNEL_PDL_INDEX, channel_at().c_str());
}
long CPmdChannelLPDKCMI::add_property_result_for_get_defaultPDL(const IPmaDataAccess* s,
                                                                const IPmaDataAccessListList*, GetResults* r) const {
  return add_pdl_result(r, s, kcmi_device(this), channel_at(), false);
}
long CPmdChannelLPDKCMI::add_mib_for_set_defaultPDL(const CData& data, IPmaDataAccess* access,
                                                    CPmdDeviceResetMode* mode, bool* lock) const {
  // The row and data go to queue_pdl_write, and the mode and lock are raised only if it returns 0.
  // An error is passed back with both untouched.
  long rc = queue_pdl_write(access, kcmi_device(this), data, channel_at());
  if (rc == 0) raise(mode, lock, RESET_NONE, false);
  return rc;
}
long CPmdChannelLPDKCMI::add_property_result_for_set_defaultPDL(const IPmaDataAccess* reply,
                                                                SetResults* results) const {
  return add_column_write_result(results, reply, CH::DEFAULT_PDL, K::CHANNEL_PDL_INDEX, channel_at());
}

long CPmdChannelLPDKCMI::add_mib_for_get_JCL(IPmaDataAccess* s, IPmaDataAccess*) const {
  return add_read_once(s, K::CHANNEL_JCL_INDEX, channel_at().c_str());
}
long CPmdChannelLPDKCMI::add_property_result_for_get_JCL(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                         GetResults* r) const {
  return add_jcl_result(r, s, kcmi_device(this), channel_at());
}
long CPmdChannelLPDKCMI::add_mib_for_set_JCL(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                             bool* lock) const {
  // Mode and lock are raised only once the JCL write is queued, with the same RESET_NONE and false
  // as for the PDL. Neither property asks for a device reset, in contrast to the transport and
  // spool kind.
  long rc = queue_jcl_write(access, kcmi_device(this), data, channel_at());
  if (rc == 0) raise(mode, lock, RESET_NONE, false);
  return rc;
}
long CPmdChannelLPDKCMI::add_property_result_for_set_JCL(const IPmaDataAccess* reply, SetResults* results) const {
  return add_column_write_result(results, reply, CH::JCL, K::CHANNEL_JCL_INDEX, channel_at());
}

long CPmdChannelLPDKCMI::add_mib_for_get_bufferSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  // Follows the simple channel's buffer scheme, with fixed LPD identifiers in place of codes
  // supplied to the constructor.
  return queue_area(s, kLpdBufferArea);
}
long CPmdChannelLPDKCMI::add_property_result_for_get_bufferSize(const IPmaDataAccess* s,
                                                                const IPmaDataAccessListList*, GetResults* r) const {
  return add_area_result(r, s, CH::BUFFER_SIZE, kLpdBufferArea, 32);
}
long CPmdChannelLPDKCMI::add_mib_for_set_bufferSize(const CData& data, IPmaDataAccess* access,
                                                    CPmdDeviceResetMode* mode, bool* lock) const {
  // Written under kLpdBufferCode, with the same 32 that the getter uses; keep the two in step.
  return queue_area_write(access, m_controller_index, kLpdBufferCode, data, 32, mode, lock);
}
long CPmdChannelLPDKCMI::add_property_result_for_set_bufferSize(const IPmaDataAccess* reply,
                                                                SetResults* results) const {
  return add_setting_write_result(results, reply, CH::BUFFER_SIZE, m_controller_index, kLpdBufferCode);
}

// The transport is the LPD switch: bit 0 on or off; bits 1 and 2 name
// transports the channel does not have.
long CPmdChannelLPDKCMI::add_mib_for_get_LPDTransport(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kLpdSwitch);
}
long CPmdChannelLPDKCMI::add_property_result_for_get_LPDTransport(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* r) const {
  // The device's switch value is turned into the property's bit mask: kOn becomes 1, which is bit
  // 0, and every other value becomes 0. Bits 1 and 2 are never reported.
  return add_mapped_setting_result(r, s, LP::TRANSPORT, CPropertyCommon::TYPE_SWITCH, m_controller_index, kLpdSwitch,
                                   [](long v, long* out) {
                                     *out = v == kOn ? 1 : 0;
                                     // Zero signals a successful mapping, so an unexpected device
                                     // value is reported as off and not as an error.
                                     return 0L;
                                   });
}
long CPmdChannelLPDKCMI::add_mib_for_set_LPDTransport(const CData& data, IPmaDataAccess* access,
                                                      CPmdDeviceResetMode* mode, bool* lock) const {
  const long bits = data.get_number();
  // The mask 0x6 covers bits 1 and 2. A value of 1 passes and writes kOn, and 0 passes and writes
  // kOff. A value of 3 is refused because 3 & 0x6 is 2, even though bit 0 is set. The check comes
  // before any queuing, so a refused value leaves no write behind.
  if ((bits & 0x6) != 0) return NPmdResult::BAD_ARGUMENT;
  long rc = queue_setting_write(access, m_controller_index, kLpdSwitch, (bits & 0x1) != 0 ? kOn : kOff);
  // Changing the transport raises RESET_BY_DEVICE with the lock set, and only after the write was
  // queued, so a failed call does not ask for a reset.
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdChannelLPDKCMI::add_property_result_for_set_LPDTransport(const IPmaDataAccess* reply,
                                                                  SetResults* results) const {
  return add_setting_write_result(results, reply, LP::TRANSPORT, m_controller_index, kLpdSwitch);
}

long CPmdChannelLPDKCMI::add_mib_for_get_LPDSpoolKind(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kLpdSpoolKind);
}
long CPmdChannelLPDKCMI::add_property_result_for_get_LPDSpoolKind(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* r) const {
  // spool_kind_of converts the device's value to the property's enum. The setter uses
  // device_spool_kind for the opposite direction, so a new kind has to be handled in both.
  return add_mapped_setting_result(r, s, LP::SPOOL_KIND, CPropertyCommon::TYPE_ENUM, m_controller_index,
                                   kLpdSpoolKind, spool_kind_of);
}
long CPmdChannelLPDKCMI::add_mib_for_set_LPDSpoolKind(const CData& data, IPmaDataAccess* access,
                                                      CPmdDeviceResetMode* mode, bool* lock) const {
  long device = 0;
  // The steps are chained through rc: translate the kind, queue the device value, then raise the
  // reset and lock. The first failure skips the rest and is returned, so an untranslatable kind is
  // never sent as the initial 0.
  long rc = device_spool_kind(data.get_number(), &device);
  if (rc == 0) rc = queue_setting_write(access, m_controller_index, kLpdSpoolKind, device);
  if (rc == 0) raise(mode, lock, RESET_BY_DEVICE, true);
  return rc;
}
long CPmdChannelLPDKCMI::add_property_result_for_set_LPDSpoolKind(const IPmaDataAccess* reply,
                                                                  SetResults* results) const {
  return add_setting_write_result(results, reply, LP::SPOOL_KIND, m_controller_index, kLpdSpoolKind);
}

long CPmdChannelLPDKCMI::add_mib_for_get_LPDSpoolSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  return queue_setting(s, m_controller_index, kLpdSpoolKind);
}
long CPmdChannelLPDKCMI::add_property_result_for_get_LPDSpoolSize(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* r) const {
  return add_spool_size_result(r, s, LP::SPOOL_SIZE, kcmi_device(this), m_controller_index, kLpdSpoolKind,
                               kLpdSpoolArea);
}
long CPmdChannelLPDKCMI::add_mib_for_set_LPDSpoolSize(const CData& data, IPmaDataAccess* access,
                                                      CPmdDeviceResetMode* mode, bool* lock) const {
  // Passes 256 where the buffer size setters pass 32, so the two kinds of size are not
  // interchangeable. The mode and lock are handed on to queue_area_write, and no raise is needed
  // here.
  return queue_area_write(access, m_controller_index, kLpdSpoolCode, data, 256, mode, lock);
}
long CPmdChannelLPDKCMI::add_property_result_for_set_LPDSpoolSize(const IPmaDataAccess* reply,
                                                                  SetResults* results) const {
  // Matches the reply by kLpdSpoolCode, the code the setter wrote under, and not by kLpdSpoolArea.
  return add_setting_write_result(results, reply, LP::SPOOL_SIZE, m_controller_index, kLpdSpoolCode);
}
