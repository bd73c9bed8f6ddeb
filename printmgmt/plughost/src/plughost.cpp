/*
 * Finds the device plug-ins in a folder, loads them and tells which one serves a product. load()
 * has to run first, as it fills the list of modules and factories that the product lookups walk.
 * The manager also holds the two SNMP device creators and is itself the lookup through which they
 * find a factory, so a creator obtained from query_interface is usable only while the manager
 * lives.
 */
#include "pmmPlugHost.h"

#include "creators.h"

#include <fd/dynlib.h>
#include <fd/paths.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Identifier texts are stored as copies and freed with the list.
class TextPolicy final : public IPmcElementPolicy<char> {
 public:
  // The copy comes from strdup and must go back through free, not delete.
  char* duplicate(char* element) const override { return ::strdup(element); }
  void dispose(char* element) const override { std::free(element); }
};

const TextPolicy kTextPolicy;

struct Loaded {
  fd::dynlib::Handle module = nullptr;
  IPmdDeviceFactory* factory = nullptr;
};

class PluginManager final : public IPmmPluginManager, private pmm::detail::FactoryLookup {
 public:
  void destroy() override { delete this; }

  long load() override {
    unload();
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::directory_iterator it(pmm::plugin_folder(), ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".so") files.push_back(it->path().string());
    }
    // A directory is read in no defined order. Sorting fixes the load order, and with it which
    // factory wins when two list the same product, since serving() takes the first match.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      fd::dynlib::Handle module = fd::dynlib::open_path(file);
      if (!module) continue;
      // A plug-in once loaded stays mapped for the life of the process:
      // managers are made for each connection to a device, and mapping a
      // plug-in and its libraries anew each time costs more than the
      // connection itself.
      if (void* pinned = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ::dlclose(pinned);
      auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
      IPmdDeviceFactory* factory = create ? create(nullptr) : nullptr;
      // A library without the entry point, or one that gives no factory, is closed and skipped,
      // and loading goes on with the next.
      if (!factory) {
        fd::dynlib::close(module);
        continue;
      }
      try {
        m_loaded.push_back({module, factory});
      } catch (const std::bad_alloc&) {
        // The entry was not stored, so unload() would not find it and it is undone here. Plug-ins
        // stored earlier stay loaded.
        factory->destroy();
        fd::dynlib::close(module);
        return -3;
      }
    }
    return 0;
  }

  long get_supported_product_ids(IPmcPtrList<char>** out) override {
    if (!out) return -2;
    IPmcPtrList<char>* list = pmc_create_ptr_list<char>(kTextPolicy);
    if (!list) return -3;
    std::set<std::string> seen;
    for (const Loaded& entry : m_loaded) {
      const char* const* ids = entry.factory->get_supported_product_ids();
      for (; ids && *ids; ++ids) {
        // An id listed by several factories is reported once, at its first place in load order.
        if (!seen.insert(*ids).second) continue;
        if (list->add_tail(const_cast<char*>(*ids)) != 0) {
          list->release();
          return -3;
        }
      }
    }
    *out = list;
    return 0;
  }

  long query_interface(const char* product_id, const char* iid, void** out) override {
    if (!product_id || !iid || !out) return -2;
    IPmdDeviceFactory* factory = serving(product_id);
    return factory ? factory->query_interface(iid, out) : -4;
  }

  unsigned long get_factory_count() const override { return m_loaded.size(); }

  long query_interface(const char* iid, void** out) override {
    if (!iid || !out) return -2;
    if (std::strcmp(iid, NPmmDeviceCreator::SNMP_DEVICE_CREATOR) == 0) {
      *out = static_cast<IPmmSnmpDeviceCreator*>(&m_snmp_creator);
      return 0;
    }
    if (std::strcmp(iid, NPmmDeviceCreator::SNMP_USER_DEVICE_CREATOR) == 0) {
      *out = static_cast<IPmmSnmpUserDeviceCreator*>(&m_user_creator);
      return 0;
    }
    *out = nullptr;
    return -4;
  }

 protected:
  ~PluginManager() override { unload(); }

 private:
  IPmdDeviceFactory* serving(const char* product_id) const override {
    for (const Loaded& entry : m_loaded) {
      // The id array ends with a null pointer, and a null array counts as empty.
      for (const char* const* ids = entry.factory->get_supported_product_ids(); ids && *ids; ++ids)
        if (std::strcmp(*ids, product_id) == 0) return entry.factory;
    }
    return nullptr;
  }

  void unload() {
    for (auto it = m_loaded.rbegin(); it != m_loaded.rend(); ++it) {
      // The factory goes before its module is closed, because its code lies in that module. The
      // walk runs backwards, so the plug-in loaded last goes first.
      it->factory->destroy();
      fd::dynlib::close(it->module);
    }
    m_loaded.clear();
  }

  std::vector<Loaded> m_loaded;
  // The creators merely store the reference during construction; they use it when a device is
  // asked for.
  pmm::detail::SnmpDeviceCreator m_snmp_creator{*this};
  pmm::detail::SnmpUserDeviceCreator m_user_creator{*this};
};

}  // namespace

std::string pmm::plugin_folder() {
  // A variable that is set but empty counts as not set. It is read anew at each call.
  if (const char* folder = std::getenv("FLEETDESK_PLUGINDIR"); folder && *folder) return folder;
  return fd::paths::lib_dir() + "/devices";
}

IPmmPluginManager* pmd_create_plugin_manager(long* result) {
  auto* manager = new (std::nothrow) PluginManager();
  if (result) *result = manager ? 0 : -3;
  return manager;
}
