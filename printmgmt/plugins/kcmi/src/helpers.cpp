// Helpers of the KCMI steps: reply lookups and result entries.
#include "internal.h"

#include "CPmdAsnOidString.h"
#include "CPmdDevice.h"
#include "NPmdMIBUtility.h"

#include <cstring>

namespace pmdkcmi {

// Compares both the variable and the instance with what is already queued, taking a null instance
// as equal to "". The product code and serial number steps rely on this to share one read.
long add_read_once(IPmaDataAccess* access, long mib, const char* instance) {
  const std::string wanted = instance ? instance : "";
  for (long i = 0; i < access->get_count(); ++i) {
    long id = 0;
    const char* at = nullptr;
    if (access->get_mib_id(i, &id) == 0 && id == mib && access->get_instance(i, &at) == 0 &&
        wanted == (at ? at : ""))
      return 0;
  }
  return access->add_read(mib, instance);
}

// A positive code from the lookup becomes PROPERTY_NOT_SUPPORTED, while 0 and negative codes pass
// through unchanged. A null reply gives NOT_BOUND, so callers can hand over a reply they never
// received.
long reply_value(const IPmaDataAccess* reply, long mib, const char* instance, const IPmcAsnDatum** out) {
  if (reply == nullptr) return NPmdResult::NOT_BOUND;
  long rc = reply->find_value(mib, instance, out);
  return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
}

long reply_number(const IPmaDataAccess* reply, long mib, const char* instance, long* out) {
  if (reply == nullptr) return NPmdResult::NOT_BOUND;
  long rc = reply->find_number(mib, instance, out);
  return rc > 0 ? NPmdResult::PROPERTY_NOT_SUPPORTED : rc;
}

// The level only ever goes up, so several properties set together end with the strongest reset any
// of them asked for. Either pointer may be null.
void raise(CPmdDeviceResetMode* mode, bool* lock, NPmdDeviceResetMode::EResetMode level, bool wish) {
  if (mode != nullptr && mode->level < level) mode->level = level;
  if (lock != nullptr) *lock = wish;
}

long add_number_result(IPmcPtrList<IPmdObject::CGetPropertyResult>* results, unsigned long id,
                       IPmdObject::CPropertyCommon::EDataType type, long value, long result) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data = IPmdObject::CPropertyCommon::CData::number(type, result == 0 ? value : 0);
  r.result = result;
  return results->add_tail(&r);
}

// bytes is read only when result is 0. A failed entry keeps the text type but carries no text.
long add_text_result(IPmcPtrList<IPmdObject::CGetPropertyResult>* results, unsigned long id, const char* bytes,
                     unsigned long length, long result) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data.type = IPmdObject::CPropertyCommon::TYPE_TEXT;
  if (result == 0) r.data = IPmdObject::CPropertyCommon::CData::text(bytes, length);
  r.result = result;
  return results->add_tail(&r);
}

long add_set_result(IPmcPtrList<IPmdObject::CSetPropertyResult>* results, const IPmaDataAccess* reply,
                    unsigned long id, long mib, const char* instance) {
  IPmdObject::CSetPropertyResult r;
  CPmdSetPropertyResult(reply).get_result(id, mib, instance, &r);
  return results->add_tail(&r);
}

// Uses the same evaluation as add_set_result for callers that have no result list. The id 0 goes
// only into the local entry, which is dropped.
long variable_result(const IPmaDataAccess* reply, long mib, const char* instance) {
  IPmdObject::CSetPropertyResult r;
  CPmdSetPropertyResult(reply).get_result(0, mib, instance, &r);
  return r.result;
}

std::string join(const std::string& a, const std::string& b) {
  CPmdAsnOidString text(a.c_str());
  text.append(b.c_str());
  return text.c_str();
}

// out needs room for one long per variable. If a lookup fails midway, the entries before it are
// already written, so out is complete only when 0 is returned.
long read_numbers_now(const CPmdDevice* device, std::initializer_list<CVariable> variables, long* out) {
  if (device == nullptr) return NPmdResult::NOT_BOUND;
  long rc = 0;
  Owned<IPmaDataAccess> access(device->create_data_access(&rc));
  // Prefers the error code given by the device and falls back to NO_MEMORY when there is none.
  if (!access) return rc != 0 ? rc : NPmdResult::NO_MEMORY;
  for (const CVariable& v : variables)
    if ((rc = access->add_read(v.mib, v.at.c_str())) != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = device->get_mib_instance(access.get(), &raw, NPmaAccess::REQUEST_GET);
  // Owned before the check of rc, so the reply is released on the error path too.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  long i = 0;
  for (const CVariable& v : variables)
    if ((rc = reply_number(reply.get(), v.mib, v.at.c_str(), &out[i++])) != 0) return rc;
  return 0;
}

}  // namespace pmdkcmi
