// The setting variables of the KCMI channels.
#include "setting.h"

#include "CPmdObject.h"
#include "NPmdProperty.h"
#include "PmcAsnDatum.h"

namespace pmdkcmi {

namespace K = NPmdKCMIMib;

// Queues the read whose reply setting_value picks apart. Both build the instance with setting_at,
// so they must be given the same controller and code or the value is not found.
long queue_setting(IPmaDataAccess* access, const std::string& controller, const char* code) {
  return add_read_once(access, K::DETAIL_INTEGER, setting_at(controller, code).c_str());
}

long setting_value(const IPmaDataAccess* reply, const std::string& controller, const char* code, long* out) {
  return reply_number(reply, K::DETAIL_INTEGER, setting_at(controller, code).c_str(), out);
}

// A setting is read under DETAIL_INTEGER but written under DETAIL_WRITE_INTEGER, at the same
// instance. The outcome of a write therefore has to be looked up under the write attribute, as the
// next two functions do.
long queue_setting_write(IPmaDataAccess* access, const std::string& controller, const char* code, long value) {
  return access->add_write_number(K::DETAIL_WRITE_INTEGER, setting_at(controller, code).c_str(),
                                  NPmcAsnDatum::ASNTYPE_INTEGER, value);
}

// Returns the outcome to the caller without adding an entry, for cases where the code is needed
// before a result is recorded.
long setting_write_result(const IPmaDataAccess* reply, const std::string& controller, const char* code) {
  return variable_result(reply, K::DETAIL_WRITE_INTEGER, setting_at(controller, code).c_str());
}

long add_setting_write_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id,
                              const std::string& controller, const char* code) {
  return add_set_result(results, reply, id, K::DETAIL_WRITE_INTEGER, setting_at(controller, code).c_str());
}

// An on/off write of a setting: level at least 2, lock.
long queue_switch_write(IPmaDataAccess* access, const std::string& controller, const char* code, const CData& data,
                        CPmdDeviceResetMode* mode, bool* lock) {
  long rc = queue_setting_write(access, controller, code, data.get_number() != 0 ? kOn : kOff);
  // MODE and LOCK are raised only after the write has been queued, so a request that failed to
  // take it does not ask for a reset on its account.
  if (rc == 0) raise(mode, lock, NPmdDeviceResetMode::RESET_BY_DEVICE, true);
  return rc;
}

// A memory area written in units of FACTOR under its reconfiguration code.
long queue_area_write(IPmaDataAccess* access, const std::string& controller, const char* code, const CData& data,
                      long factor, CPmdDeviceResetMode* mode, bool* lock) {
  // With a FACTOR of 256, an input of 1000 is sent as 3, and the same factor turns that back into
  // 768 on reading. FACTOR must not be zero.
  long rc = queue_setting_write(access, controller, code, data.get_number() / factor);
  if (rc == 0) raise(mode, lock, NPmdDeviceResetMode::RESET_BY_DEVICE, true);
  return rc;
}

// Records a code the caller already has, without looking into a reply.
long add_result(SetResults* results, unsigned long id, long result) {
  IPmdObject::CSetPropertyResult r;
  r.id = id;
  r.result = result;
  return results->add_tail(&r);
}

// MAP runs only after a successful read, and its code then becomes that of the entry. An entry is
// added in either case, so a failed read or mapping shows up as an error under ID instead of a
// missing property.
long add_mapped_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                               CPropertyCommon::EDataType type, const std::string& controller, const char* code,
                               const std::function<long(long, long*)>& map) {
  long value = 0, mapped = 0;
  long rc = setting_value(reply, controller, code, &value);
  if (rc == 0) rc = map(value, &mapped);
  return add_number_result(results, id, type, mapped, rc);
}

long add_plain_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                              CPropertyCommon::EDataType type, const std::string& controller, const char* code) {
  return add_mapped_setting_result(results, reply, id, type, controller, code, [](long v, long* out) {
    *out = v;
    return 0L;
  });
}

long add_switch_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                               const std::string& controller, const char* code, long on) {
  // Every value other than ON reads as false with success, even one that is neither the on nor the
  // off value.
  return add_mapped_setting_result(results, reply, id, CPropertyCommon::TYPE_BOOL, controller, code,
                                   [on](long v, long* out) {
                                     *out = v == on ? 1 : 0;
                                     return 0L;
                                   });
}

long queue_area(IPmaDataAccess* access, const char* area) {
  return add_read_once(access, K::OPTION_VALUE, area_at(area).c_str());
}

long add_area_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id, const char* area,
                     long factor) {
  long value = 0;
  long rc = reply_number(reply, K::OPTION_VALUE, area_at(area).c_str(), &value);
  // The factor turns device units into the reported size: 4 units with a factor of 256 give 1024.
  // When the read failed, RC marks the number as not usable.
  return add_number_result(results, id, CPropertyCommon::TYPE_UNSIGNED, value * factor, rc);
}

long add_state_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id, const std::string& at) {
  long state = 0;
  long rc = reply_number(reply, K::CHANNEL_STATE, at.c_str(), &state);
  // Any state but 3 counts as off and is not treated as an error.
  return add_number_result(results, id, CPropertyCommon::TYPE_BOOL, state == 3 ? 1 : 0, rc);
}

long jcl_result_of(const CPmdKCMIDevice* device, long index, long* value) {
  // Zero is tested first, so it means off even without a device, and also if the device's own
  // index were 0.
  if (index == 0) {
    *value = 0;
    return 0;
  }
  if (device != nullptr && index == device->get_jcl_index()) {
    *value = 1;
    return 0;
  }
  return NPmdResult::NOT_BOUND;
}

long add_jcl_result(GetResults* results, const IPmaDataAccess* reply, const CPmdKCMIDevice* device,
                    const std::string& at) {
  long index = 0, value = 0;
  long rc = reply_number(reply, K::CHANNEL_JCL_INDEX, at.c_str(), &index);
  if (rc == 0) rc = jcl_result_of(device, index, &value);
  return add_number_result(results, NPmdChannelProperty::JCL, CPropertyCommon::TYPE_BOOL, value, rc);
}

long add_pdl_result(GetResults* results, const IPmaDataAccess* reply, const CPmdKCMIDevice* device,
                    const std::string& at, bool zero_is_bad) {
  long index = 0;
  unsigned long language = 0;
  long rc = reply_number(reply, K::CHANNEL_PDL_INDEX, at.c_str(), &index);
  // With ZERO_IS_BAD an index of 0 is refused before the device is asked; otherwise it is looked
  // up like any other index.
  if (rc == 0 && zero_is_bad && index == 0) rc = NPmdResult::BAD_ARGUMENT;
  if (rc == 0) rc = device != nullptr ? device->get_pdl(index, &language) : NPmdResult::NOT_BOUND;
  return add_number_result(results, NPmdChannelProperty::DEFAULT_PDL, CPropertyCommon::TYPE_ENUM,
                           static_cast<long>(language), rc);
}

long queue_pdl_write(IPmaDataAccess* access, const CPmdKCMIDevice* device, const CData& data, const std::string& at) {
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  long index = 0;
  // The caller names a language, but the column holds an interpreter index, so the device
  // translates it. If that fails, its code is returned and nothing is queued.
  long rc = device->get_interpreter_index(static_cast<unsigned long>(data.get_number()), &index);
  if (rc != 0) return rc;
  return access->add_write_number(K::CHANNEL_PDL_INDEX, at.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, index);
}

long queue_jcl_write(IPmaDataAccess* access, const CPmdKCMIDevice* device, const CData& data, const std::string& at) {
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  // Writes one of the two values that jcl_result_of accepts: the device's index for on, 0 for off.
  const long index = data.get_number() != 0 ? device->get_jcl_index() : 0;
  return access->add_write_number(K::CHANNEL_JCL_INDEX, at.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, index);
}

// KIND is written only for the three known device values; 2, for example, is refused and leaves it
// as it was.
long spool_kind_of(long device, long* kind) {
  switch (device) {
    case 1: *kind = 0; return 0;
    case 3: *kind = 1; return 0;
    case 4: *kind = 2; return 0;
    default: return NPmdResult::REFUSED;
  }
}

// Inverse of spool_kind_of: kind 1 goes out as 3 and reads back as 1. An unknown kind comes from
// the caller here, not from the device, hence BAD_ARGUMENT instead of REFUSED.
long device_spool_kind(long kind, long* device) {
  switch (kind) {
    case 0: *device = 1; return 0;
    case 1: *device = 3; return 0;
    case 2: *device = 4; return 0;
    default: return NPmdResult::BAD_ARGUMENT;
  }
}

long add_spool_size_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                           const CPmdKCMIDevice* device, const std::string& controller, const char* kind_code,
                           const char* area) {
  long kind = 0, size = 0;
  long rc = setting_value(reply, controller, kind_code, &kind);
  if (rc == 0) {
    // KIND is the device's own number here, not the one spool_kind_of gives.
    if (kind == 1 || kind == 3) {
      size = 0;
    } else if (kind == 4) {
      long units = 0;
      // Only the kind found in the reply shows whether the area matters, so it is read now, in a
      // separate exchange. An area of 8 units gives a size of 2048.
      rc = read_numbers_now(device, {{K::OPTION_VALUE, area_at(area)}}, &units);
      size = units * 256;
    } else {
      rc = NPmdResult::REFUSED;
    }
  }
  return add_number_result(results, id, CPropertyCommon::TYPE_UNSIGNED, size, rc);
}

namespace {
// Lets a unique_ptr give buffers back through release instead of delete, so that the early returns
// below do not leak them.
struct BufferReleaser {
  void operator()(IPmcStringBuffer<char>* b) const {
    if (b) b->release();
  }
};
using Buffer = std::unique_ptr<IPmcStringBuffer<char>, BufferReleaser>;
}  // namespace

long queue_text_setting(IPmaDataAccess* access, const std::string& controller, const char* code) {
  return add_read_once(access, K::DETAIL_OCTETS, setting_at(controller, code).c_str());
}

long add_text_setting_result(GetResults* results, const IPmaDataAccess* reply, unsigned long id,
                             const std::string& controller, const char* code, const Convert& convert) {
  const IPmcAsnDatum* value = nullptr;
  long rc = reply_value(reply, K::DETAIL_OCTETS, setting_at(controller, code).c_str(), &value);
  // The buffer is made only if the read succeeded. Each later step runs only while RC is 0, so
  // neither VALUE nor TEXT is used after its own step has failed.
  Buffer text(rc == 0 ? new (std::nothrow) CPmcStringBuffer<char> : nullptr);
  if (rc == 0 && !text) rc = NPmdResult::NO_MEMORY;
  if (rc == 0)
    rc = text->assign(reinterpret_cast<const char*>(value->get_bytes()),
                      static_cast<IPmcStringBuffer<char>::size_type>(value->get_length()));
  if (rc == 0) rc = convert(text.get());
  if (rc != 0) return add_text_result(results, id, "", 0, rc);
  // Pointer and length are taken after CONVERT, which may have changed both. A null c_str is
  // replaced by empty text.
  return add_text_result(results, id, text->c_str() ? text->c_str() : "", text->length(), 0);
}

long queue_text_setting_write(IPmaDataAccess* access, const std::string& controller, const char* code,
                              const CData& data, const Convert& convert) {
  // The type is checked first because the text accessors are used below on the strength of it.
  if (data.type != CPropertyCommon::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  Buffer text(new (std::nothrow) CPmcStringBuffer<char>);
  if (!text) return NPmdResult::NO_MEMORY;
  long rc = text->assign(data.text_bytes(), static_cast<IPmcStringBuffer<char>::size_type>(data.text_length()));
  // Converting before queueing means that a text CONVERT rejects never reaches the request.
  if (rc == 0) rc = convert(text.get());
  if (rc != 0) return rc;
  return access->add_write(K::DETAIL_WRITE_OCTETS, setting_at(controller, code).c_str(),
                           NPmcAsnDatum::ASNTYPE_OCTET_STRING, text->c_str() ? text->c_str() : "", text->length());
}

long add_text_write_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id,
                           const std::string& controller, const char* code) {
  return add_set_result(results, reply, id, K::DETAIL_WRITE_OCTETS, setting_at(controller, code).c_str());
}

// Gives null for an object without a device as well as for a device of another class, so callers
// have to test the result. OBJECT itself must not be null.
const CPmdKCMIDevice* kcmi_device(const CPmdObject* object) {
  return dynamic_cast<const CPmdKCMIDevice*>(object->get_device());
}

}  // namespace pmdkcmi
