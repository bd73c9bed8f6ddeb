// MIB helpers of the device classes: reading a list of objects, testing
// that they exist or that rows are active, and mapping a device's SNMP error
// status to set results.
#pragma once

#include <pmdbase_export.h>

#include "IPmdObject.h"

class CPmdDevice;

namespace NPmdMIBUtility {
// A MIB number and an instance text (may be null).  Lists end with an
// element whose MIB number is 0.
struct CMIB {
  long mib;
  const char* instance;
};

// GET of the listed objects through the device (read lock); the reply goes
// to OUT (the caller releases it).
PMDBASE_EXPORT long get_mibs(const CPmdDevice* device, const CMIB* list, IPmaDataAccess** out);
// True when no listed object is noSuchName.
PMDBASE_EXPORT long exist_mibs(const CPmdDevice* device, const CMIB* list, bool* out);
// True when every listed row-status object exists and is 1 (active).
PMDBASE_EXPORT long is_effective_rows(const CPmdDevice* device, const CMIB* list, bool* out);
// True when any variable of ACCESS has the error status noSuchName.
PMDBASE_EXPORT bool has_NoSuchName_item(const IPmaDataAccess* access);
}  // namespace NPmdMIBUtility

// Maps the error status of a SET reply to a result: -109 for a refused
// variable, 0 otherwise, -9999 without a reply.
class PMDBASE_EXPORT CPmdSNMPErrorStatusToCommonResult {
 public:
  explicit CPmdSNMPErrorStatusToCommonResult(const IPmaDataAccess* reply) : m_reply(reply) {}
  const IPmaDataAccess* get_data_access() const { return m_reply; }
  void set_data_access(const IPmaDataAccess* reply) { m_reply = reply; }
  // The variable MIB at INSTANCE (the lookup's error when it is absent).
  long get_result(long mib, const char* instance) const;
  // -109 when any variable was refused.
  long get_result() const;

 private:
  const IPmaDataAccess* m_reply;
};

// Builds the set result of one property from a SET reply.
class PMDBASE_EXPORT CPmdSetPropertyResult {
 public:
  explicit CPmdSetPropertyResult(const IPmaDataAccess* reply) : m_mapper(reply) {}
  const IPmaDataAccess* get_data_access() const { return m_mapper.get_data_access(); }
  void set_data_access(const IPmaDataAccess* reply) { m_mapper.set_data_access(reply); }
  // Fills OUT with the property and the result of its variable.
  long get_result(unsigned long property, long mib, const char* instance,
                  IPmdObject::CSetPropertyResult* out) const;

 private:
  CPmdSNMPErrorStatusToCommonResult m_mapper;
};
