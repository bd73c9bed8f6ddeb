// The add-on manager: "<name>.xao" files beside the device plug-in.
#include "CPmdAddOnManager.h"
#include "pmcCore.h"

#include "fd/dynlib.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

// Loads the add-on libraries that lie in the plug-in's folder and passes interface requests on to
// them. A successful initialize comes first: it sorts the matching file names, loads them in that
// order and keeps in m_entries the modules that export both functions and accept the device.
// create_interface then asks the entries from front to back. m_cs guards the entries and stays
// held while an add-on is being called.
CPmdAddOnManager::CPmdAddOnManager() = default;

CPmdAddOnManager::~CPmdAddOnManager() {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  clear();
}

// Takes no lock itself; the callers here already hold m_cs.
void CPmdAddOnManager::clear() {
  for (CEntry& e : m_entries) pmc_free_library(e.module, 0);
  m_entries.clear();
}

long CPmdAddOnManager::initialize(IPmdDevice* device, const char* plugin_path) {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_initialized) return NPmdResult::ALREADY_INITIALIZED;
  if (plugin_path == nullptr) return NPmdResult::MODULE_UNREADABLE;
  // Only the plug-in's own folder, as an absolute path.
  std::error_code ec;
  // The folder comes from the path as given, so "/opt/p/x.so" gives "/opt/p". Symbolic links are
  // not resolved here; CPmdDevice::get_plugin_path does that before it calls.
  const fs::path folder = fs::absolute(fs::path(plugin_path), ec).parent_path();
  if (ec) return NPmdResult::MODULE_UNREADABLE;
  std::vector<std::string> names;
  fs::directory_iterator it(folder, ec);
  if (ec) return NPmdResult::MODULE_UNREADABLE;
  try {
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // Exactly ".xao": a longer extension starting with it does not count.
      const auto dot = name.rfind('.');
      if (dot == std::string::npos || name.compare(dot, std::string::npos, ".xao") != 0) continue;
      if (!it->is_regular_file(ec)) continue;
      names.push_back(name);
    }
    // A failed increment turns the iterator into the end iterator, so the loop ends as if finished
    // and only ec tells the difference.
    if (ec) return NPmdResult::MODULE_UNREADABLE;
    // The order of asking is the order of the names.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = (folder / name).string();
      void* module = pmc_load_library(path.c_str(), 2);
      if (module == nullptr) continue;
      auto is_supported = fd::dynlib::function<PFN_pmd_is_supported_device>(module, "pmd_is_supported_device");
      auto create = fd::dynlib::function<PFN_pmd_create_interface>(module, "pmd_create_interface");
      if (is_supported != nullptr && create != nullptr && is_supported(device)) {
        m_entries.push_back(CEntry{device, module, is_supported, create});
      } else {
        pmc_free_library(module, 0);
      }
    }
  } catch (const std::bad_alloc&) {
    clear();
    return NPmdResult::NO_MEMORY;
  }
  // Set last, so a failed call can be repeated.
  m_initialized = true;
  return 0;
}

long CPmdAddOnManager::create_interface(const char* iid, void** out) const {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (!m_initialized) return NPmdResult::NOT_READY;
  for (const CEntry& e : m_entries) {
    long rc = e.create(iid, e.device, out);
    // Another error also ends the search, not just success.
    if (rc != NPmdResult::UNKNOWN_INTERFACE) return rc;
  }
  return NPmdResult::UNKNOWN_INTERFACE;
}

unsigned long CPmdAddOnManager::get_count() const {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  return static_cast<unsigned long>(m_entries.size());
}
