// The legacy classes' data access over the SNMP layer's.
#include "access.h"

#include "NPmdMIBUtility.h"

namespace pmdold {

// Requests are built by queuing read and write entries on a data access, and replies are read back
// by MIB id and instance. The getters turn a positive code of the layer into SNMP_REFUSED, pass
// other failures on unchanged and answer NOT_BOUND for a null reply. The result adders append an
// entry for a failed read too, so its code reaches the caller through the list.
Owned<IPmaDataAccess> create_data_access(const CPmdDevice* device, long* rc) {
  long made = 0;
  Owned<IPmaDataAccess> access(device ? device->create_data_access(&made) : pma_create_data_access(&made));
  if (rc) *rc = access ? 0 : (made != 0 ? made : NPmdResult::NO_MEMORY);
  return access;
}

long add_get_entry(IPmaDataAccess* access, long mib, const char* instance) { return access->add_read(mib, instance); }

long add_get_entries(IPmaDataAccess* access, const long* mibs) {
  // The first refusal ends the loop; entries added before it stay in ACCESS.
  for (; *mibs != 0; ++mibs) {
    long rc = access->add_read(*mibs, nullptr);
    if (rc != 0) return rc;
  }
  return 0;
}

long add_set_integer(IPmaDataAccess* access, long mib, const char* instance, long asn_type, long value) {
  return access->add_write_number(mib, instance, asn_type, value);
}

long add_set_octets(IPmaDataAccess* access, long mib, const char* instance, long asn_type, const void* bytes,
                    unsigned long length) {
  return access->add_write(mib, instance, asn_type, bytes, length);
}

long get_value(const IPmaDataAccess* reply, long mib, const char* instance, std::string* out) {
  if (reply == nullptr) return NPmdResult::NOT_BOUND;
  const IPmcAsnDatum* value = nullptr;
  long rc = reply->find_value(mib, instance, &value);
  if (rc > 0) return NPmdResult::SNMP_REFUSED;
  if (rc != 0) return rc;
  // The length comes from the datum, so zero bytes inside the value are kept. OUT is untouched on
  // each failing path above.
  out->assign(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  return 0;
}

long get_integer(const IPmaDataAccess* reply, long mib, const char* instance, long* out) {
  if (reply == nullptr) return NPmdResult::NOT_BOUND;
  long rc = reply->find_number(mib, instance, out);
  return rc > 0 ? NPmdResult::SNMP_REFUSED : rc;
}

long get_unsigned(const IPmaDataAccess* reply, long mib, const char* instance, unsigned long* out) {
  long n = 0;
  long rc = get_integer(reply, mib, instance, &n);
  if (rc == 0) *out = static_cast<unsigned long>(n);
  return rc;
}

bool has_entry(const IPmaDataAccess* access, long mib) {
  if (access == nullptr) return false;
  for (long i = 0; i < access->get_count(); ++i) {
    long id = 0;
    // An entry whose id cannot be read is passed over, not taken as a match.
    if (access->get_mib_id(i, &id) == 0 && id == mib) return true;
  }
  return false;
}

const IPmaDataAccess* get_column(const IPmaDataAccessListList* reply, long mib) {
  const IPmaDataAccess* rows = nullptr;
  if (reply == nullptr || reply->find_list(mib, &rows) != 0) return nullptr;
  return rows;
}

long add_number_result(GetResults* results, unsigned long id, EDataType type, long rc, long value) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  // The type is set before the code is looked at, so a failed property still tells its type; VALUE
  // is then ignored.
  r.data.type = type;
  r.result = rc;
  if (rc == 0) r.data = CData::number(type, value);
  return results->add_tail(&r);
}

long add_text_result(GetResults* results, unsigned long id, long rc, const std::string& text) {
  IPmdObject::CGetPropertyResult r;
  r.id = id;
  r.data.type = IPmdObject::CPropertyCommon::TYPE_TEXT;
  r.result = rc;
  if (rc == 0) r.data = CData::text(text.data(), static_cast<unsigned long>(text.size()));
  return results->add_tail(&r);
}

long add_set_result(SetResults* results, const IPmaDataAccess* reply, unsigned long id, long mib,
                    const char* instance) {
  IPmdObject::CSetPropertyResult r;
  CPmdSetPropertyResult(reply).get_result(id, mib, instance, &r);
  return results->add_tail(&r);
}

void demand(CPmdDeviceResetMode* mode, bool* lock, NPmdDeviceResetMode::EResetMode level, bool wish) {
  // The level only rises, so a property that needs no reset cannot cancel a stronger demand made
  // earlier. The lock wish is overwritten by each call instead. Either pointer may be null.
  if (mode != nullptr && mode->level < level) mode->level = level;
  if (lock != nullptr) *lock = wish;
}

}  // namespace pmdold
