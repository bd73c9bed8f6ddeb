// Finds, loads and asks the add-ons of one device.
//
// Add-ons are the files "<name>.xao" in the folder of the device plug-in
// file; each exports pmd_is_supported_device and pmd_create_interface (see
// IPmdDevice.h).  They are loaded by absolute path (folder and file name),
// never through the loader's search order, in the order of their names, and
// stay loaded until the manager ends with its device.
#pragma once

#include <pmdbase_export.h>

#include "CPmcCriticalSection.h"
#include "IPmdDevice.h"

#include <vector>

class PMDBASE_EXPORT CPmdAddOnManager {
 public:
  CPmdAddOnManager();
  ~CPmdAddOnManager();
  CPmdAddOnManager(const CPmdAddOnManager&) = delete;
  CPmdAddOnManager& operator=(const CPmdAddOnManager&) = delete;

  // Loads the add-ons beside PLUGIN_PATH that serve DEVICE.  0; -9 when
  // already initialised; -10 when the folder cannot be read (the manager
  // stays uninitialised); -3 out of memory (every add-on is unloaded again).
  long initialize(IPmdDevice* device, const char* plugin_path);
  // Asks the add-ons in order: the first 0 or error other than -4 is the
  // answer; -4 when none offers IID; -8 before a successful initialize.
  long create_interface(const char* iid, void** out) const;
  // The number of loaded add-ons.
  unsigned long get_count() const;

 private:
  struct CEntry {
    IPmdDevice* device;
    void* module;
    PFN_pmd_is_supported_device is_supported;
    PFN_pmd_create_interface create;
  };
  void clear();

  mutable CPmcCriticalSection m_cs;
  bool m_initialized = false;
  std::vector<CEntry> m_entries;
};
