// The trap receiver (library pmtrap): device plug-ins describe the traps
// they want in a trap target and register an observer with one of the two
// process-wide trap managers; each received trap that matches is handed to
// the observer's update on the receiver's listener thread.
//
// The two factories are also reachable by ordinal through kPmtrapOrdinals
// (fd::dynlib::symbol_by_ordinal).
#pragma once

#include <pmtrap_export.h>

#include "fd/dynlib.h"
#include "pmaToolkit.h"

namespace NPmtTrap {
inline constexpr long ERR_BUSY = -7;
inline constexpr long ERR_CANNOT_REGISTER = -300;
inline constexpr long ERR_NOT_FOUND = -302;
inline constexpr long ERR_CLIENT_KIND = -304;
inline constexpr long ERR_SNMP_STATUS = -109;
inline constexpr long DEFAULT_CLIENT_KIND = 3;
inline constexpr long DEFAULT_KICK_INTERVAL = 30;
inline constexpr unsigned short IP_TRAP_PORT = 162;
inline constexpr unsigned short IPX_TRAP_SOCKET = 0x9010;
}  // namespace NPmtTrap

class IPmtTarget {
 public:
  virtual void destroy() = 0;
  // Takes TARGET over (destroyed with this object); null gives -2.
  virtual long set_target(IPmaTargetBase* target) = 0;
  virtual IPmaTargetBase* get_target() = 0;
  virtual long set_port(unsigned short port) = 0;
  virtual unsigned short get_port() = 0;
  virtual long set_trap_id(long mib_id) = 0;
  virtual long get_trap_id() = 0;
  // Arcs appended to the trap's OID ("" for none); null gives -2.
  virtual long set_filter(const char* filter) = 0;
  virtual const char* get_filter() = 0;
  virtual long set_client_kind(long kind) = 0;
  virtual long get_client_kind() = 0;
  virtual long clone(IPmtTarget** out) = 0;
  virtual bool is_valid() = 0;
  virtual long set_kick_interval(long seconds) = 0;
  virtual long get_kick_interval() = 0;

 protected:
  virtual ~IPmtTarget() = default;
};

class IPmtObserver {
 public:
  // Receives its own copy of the decoded trap and releases it.
  virtual void update(IPmaDataAccess* trap) = 0;

 protected:
  virtual ~IPmtObserver() = default;
};

class IPmtTrapManager {
 public:
  virtual void release() = 0;  // the managers live until the library unloads
  virtual long register_observer(IPmtObserver* observer, IPmtTarget* target) = 0;
  virtual long unregister_observer(IPmtObserver* observer) = 0;

 protected:
  virtual ~IPmtTrapManager() = default;
};

extern "C" {
PMTRAP_EXPORT IPmtTarget* pmt_create_trap_target(long* result);
PMTRAP_EXPORT IPmtTrapManager* pmt_create_trap_manager(bool register_on_device, long* result);
}

inline constexpr fd::dynlib::OrdinalEntry kPmtrapOrdinals[] = {
    {1, "pmt_create_trap_target"},
    {2, "pmt_create_trap_manager"},
};
