// MIB helpers and the mapping of SNMP error states to set results.
#include "CPmdDevice.h"
#include "NPmdMIBUtility.h"
#include "internal.h"
#include "pmaToolkit.h"

using pmdbase::Owned;

namespace NPmdMIBUtility {

// Gathers the whole list into one read request. The list ends at the first entry whose mib is 0,
// so a list without that entry would be read past its end. A refused entry stops the call before
// anything is sent.
long get_mibs(const CPmdDevice* device, const CMIB* list, IPmaDataAccess** out) {
  if (device == nullptr || list == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  Owned<IPmaDataAccess> access(device->create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  for (const CMIB* m = list; m->mib != 0; ++m) {
    long rc = access->add_read(m->mib, m->instance);
    if (rc != 0) return rc;
  }
  return device->get_mib_instance(access.get(), out, NPmaAccess::REQUEST_GET);
}

// An item whose status cannot be read is passed over, and a null reply counts as having no such
// item.
bool has_NoSuchName_item(const IPmaDataAccess* access) {
  if (access == nullptr) return false;
  for (long i = 0; i < access->get_count(); ++i) {
    long status = 0;
    if (access->get_error_status(i, &status) == 0 && status == NPmaAccess::STATUS_NO_SUCH_NAME) return true;
  }
  return false;
}

// One missing item makes the answer false for the whole list. A failed request returns its code
// and leaves the output unwritten, so false always means that the device replied.
long exist_mibs(const CPmdDevice* device, const CMIB* list, bool* out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaDataAccess* raw = nullptr;
  long rc = get_mibs(device, list, &raw);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> reply(raw);
  *out = !has_NoSuchName_item(reply.get());
  return 0;
}

// True only when each listed item exists and holds 1. Values 1, 1, 1 give true; 1, 2, 1 stops at
// the second with false.
long is_effective_rows(const CPmdDevice* device, const CMIB* list, bool* out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaDataAccess* raw = nullptr;
  long rc = get_mibs(device, list, &raw);
  if (rc != 0) return rc;
  Owned<IPmaDataAccess> reply(raw);
  // Missing items are settled first, so an absent row gives a plain false instead of an error from
  // find_number.
  if (has_NoSuchName_item(reply.get())) {
    *out = false;
    return 0;
  }
  // The list can be walked without a null test, since get_mibs has already refused a null one.
  for (const CMIB* m = list; m->mib != 0; ++m) {
    long value = 0;
    if ((rc = reply->find_number(m->mib, m->instance, &value)) != 0) return rc;
    if (value != 1) {
      *out = false;
      return 0;
    }
  }
  *out = true;
  return 0;
}

}  // namespace NPmdMIBUtility

// Looks for the first reply item with this mib and instance. A null instance is treated as an
// empty one on both sides. Any nonzero status becomes SNMP_REFUSED, and an item that is not in the
// reply gives NOT_BOUND.
long CPmdSNMPErrorStatusToCommonResult::get_result(long mib, const char* instance) const {
  if (m_reply == nullptr) return NPmdResult::NOT_BOUND;
  for (long i = 0; i < m_reply->get_count(); ++i) {
    long id = 0;
    const char* at = nullptr;
    if (m_reply->get_mib_id(i, &id) != 0 || id != mib) continue;
    m_reply->get_instance(i, &at);
    const std::string wanted = instance ? instance : "";
    if (wanted != (at ? at : "")) continue;
    long status = 0;
    m_reply->get_error_status(i, &status);
    return status != 0 ? NPmdResult::SNMP_REFUSED : 0;
  }
  return NPmdResult::NOT_BOUND;
}

// Judges the reply as a whole: one failed item is enough for SNMP_REFUSED. A reply without items
// counts as success here, unlike in the search for a single item.
long CPmdSNMPErrorStatusToCommonResult::get_result() const {
  if (m_reply == nullptr) return NPmdResult::NOT_BOUND;
  for (long i = 0; i < m_reply->get_count(); ++i) {
    long status = 0;
    if (m_reply->get_error_status(i, &status) == 0 && status != 0) return NPmdResult::SNMP_REFUSED;
  }
  return 0;
}

// The verdict goes into the record, not into the return value: a refused write still returns 0,
// with SNMP_REFUSED in the result field.
long CPmdSetPropertyResult::get_result(unsigned long property, long mib, const char* instance,
                                       IPmdObject::CSetPropertyResult* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  out->id = property;
  out->result = m_mapper.get_result(mib, instance);
  return 0;
}
