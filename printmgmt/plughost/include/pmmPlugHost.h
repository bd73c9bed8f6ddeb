// The device plug-in manager.
//
// A manager loads every device plug-in module of the plug-in folder
// ($FLEETDESK_PLUGINDIR, else "devices" beside the product's libraries): a
// module is a device plug-in when it exports pmd_create_factory; modules are
// taken in name order.  It then hands out the product identifiers the
// factories serve and their interfaces.  Managers are ended by destroy(),
// which destroys the factories and unloads the modules.
#pragma once

#include <pmmplughost_export.h>

#include <IPmcPtrList.h>
#include <IPmdDevice.h>
#include <pmmDeviceCreator.h>

#include <fd/dynlib.h>

#include <string>

class IPmmPluginManager {
 public:
  // 1: destroys the factories, unloads the modules and the manager.
  virtual void destroy() = 0;
  // 2: loads the device plug-ins of the plug-in folder (again: the earlier
  // ones are dropped first).  0, also for an empty or missing folder; -3
  // when out of memory.
  virtual long load() = 0;
  // 3: a new list (the caller releases it) of the product identifiers of
  // every loaded factory, in load order, each once.  0; -2 for a null OUT;
  // -3 when no list can be made.
  virtual long get_supported_product_ids(IPmcPtrList<char>** out) = 0;
  // 4: the interface IID of the factory that serves PRODUCT_ID.  0; -2 for
  // null arguments; -4 when no factory serves it; else the factory's code.
  virtual long query_interface(const char* product_id, const char* iid, void** out) = 0;
  // 5: the number of loaded factories.
  virtual unsigned long get_factory_count() const = 0;
  // 6: the device creators (pmmDeviceCreator.h) for their identifiers; they
  // live as long as the manager.  0; -2 for null arguments; -4 (OUT
  // cleared) for any other identifier.
  virtual long query_interface(const char* iid, void** out) = 0;

 protected:
  virtual ~IPmmPluginManager() = default;
};

extern "C" {
// A new manager with nothing loaded; RESULT (when given) gets 0, or -3 and
// null is returned when out of memory.
PMMPLUGHOST_EXPORT IPmmPluginManager* pmd_create_plugin_manager(long* result);
using PFN_pmd_create_plugin_manager = IPmmPluginManager* (*)(long* result);
}

inline constexpr fd::dynlib::OrdinalEntry kPlugHostOrdinals[] = {
    {1, "pmd_create_plugin_manager"},
};

namespace pmm {
// The folder the managers load device plug-ins from.
PMMPLUGHOST_EXPORT std::string plugin_folder();
}  // namespace pmm
