// The MIB access engine: turns catalogue numbers into OIDs and runs GET,
// GET-NEXT, column walks and SET of a data access on a target.
//
// The catalogue (number -> OID) is the installed data file
// share/fleetdesk/mibcatalog.txt; a module must be registered before its
// numbers can be used.  Requests run over one SNMP session per device and
// credentials, kept by the engine.
#pragma once

#include <fd_snmp_export.h>

#include "pmaToolkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NPmaError {
inline constexpr long ERR_BAD_ARGUMENT = -2;
inline constexpr long ERR_NO_MEMORY = -3;
inline constexpr long ERR_MISSING = -9999;
inline constexpr long ERR_UNKNOWN_MODULE = -201;
inline constexpr long ERR_UNKNOWN_MIB = -202;
inline constexpr long ERR_TIMEOUT = -203;
inline constexpr long ERR_CATALOGUE = -204;   // the data file is missing or malformed
inline constexpr long ERR_SESSION = -205;     // no session could be opened to the target
inline constexpr long ERR_BAD_VALUE = -206;   // a value or instance that cannot be encoded
inline constexpr long ERR_TOO_BIG = -208;     // the device answered a SET "tooBig": nothing was written
}  // namespace NPmaError

class FD_SNMP_EXPORT IPmaMibCatalog {
 public:
  virtual void release() = 0;
  virtual long register_module(long module) = 0;
  // GET (request type 1) or GET-NEXT (2): the reply holds the request's
  // variables in order with their values or error status.  A request the
  // device answers "tooBig" is asked again in parts (down to single
  // variables), and later requests to that device are cut to the size that
  // worked.
  virtual long get(IPmaTargetBase* target, const IPmaDataAccess* request, long request_type,
                   IPmaDataAccess** reply) = 0;
  // Walks each variable of REQUEST as a column; with an instance, only the
  // rows under that instance (a table of one printer, say).
  virtual long walk(IPmaTargetBase* target, const IPmaDataAccess* request,
                    IPmaDataAccessListList** reply) = 0;
  // One SET of all variables of REQUEST, never split; -208 when the device
  // answers it "tooBig".
  virtual long set(IPmaTargetBase* target, const IPmaDataAccess* request,
                   IPmaDataAccess** reply) = 0;
  // The OID of MIB_ID at INSTANCE (a scalar without instance gets ".0").
  virtual long resolve(long mib_id, const char* instance, std::vector<std::uint32_t>* oid) const = 0;
  // The registered object that holds OID, and the arcs after it as instance.
  virtual long lookup(const std::vector<std::uint32_t>& oid, long* mib_id,
                      std::string* instance) const = 0;

 protected:
  virtual ~IPmaMibCatalog() = default;
};

// Creates an engine (ARGUMENT is reserved, 0); null when the catalogue file
// cannot be read (-204) or without memory (-3).
FD_SNMP_EXPORT IPmaMibCatalog* pma_create_mib_access(long argument, long* result);
// The same with the catalogue read from PATH.
FD_SNMP_EXPORT IPmaMibCatalog* pma_create_mib_access_from(const char* path, long* result);
