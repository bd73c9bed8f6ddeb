/*
 * Provides the table of transport library functions that the transfers call through, either from
 * the library linked in or from one opened at run time. The linked table is built once on first
 * use. The run-time path takes the configured names, opens the first that loads, looks up every
 * entry point and keeps the finished table for the rest of the process. A lock guards the names
 * and the kept table, and global set-up runs before either table is handed out.
 */
#include "curl_api.h"

#include "fd/dynlib.h"
#include "pmcJournal.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace NHttp::detail {
namespace {

// The library's global set-up is thread-safe and counts its callers; each
// table calls it once.
void init_once(const CurlApi& api) { api.global_init(CURL_GLOBAL_DEFAULT); }

// The mutex covers the names, the table and the handle. A table in api means that loading is
// finished and the names are not read again.
struct RuntimeLoader {
  std::mutex mutex;
  std::vector<std::string> names{"libcurl.so.4", "libcurl.so"};
  std::unique_ptr<CurlApi> api;  // set once loaded; stays until the process ends
  void* handle = nullptr;
};

// The instance is never destroyed, so the table pointers handed out stay valid during process exit
// too.
RuntimeLoader& loader() {
  static RuntimeLoader* instance = new RuntimeLoader();  // lives as long as the process
  return *instance;
}

// Judges by the loader's message text, since open_path reports its reason only as a string. The
// answer decides between -5 and -10 in load_curl_library.
bool is_missing_file(const std::string& why) {
  return why.find("No such file") != std::string::npos ||
         why.find("cannot open shared object") != std::string::npos;
}

}  // namespace

// The static is initialised once even when several threads arrive together, and global set-up is
// part of that initialisation, so no caller can get a handle from the table before it.
const CurlApi& linked_curl_api() {
  static const CurlApi api = [] {
    CurlApi a;
    a.global_init = &curl_global_init;
    a.easy_init = &curl_easy_init;
    a.easy_setopt = &curl_easy_setopt;
    a.easy_perform = &curl_easy_perform;
    a.easy_getinfo = &curl_easy_getinfo;
    a.easy_cleanup = &curl_easy_cleanup;
    a.easy_reset = &curl_easy_reset;
    a.slist_append = &curl_slist_append;
    a.slist_free_all = &curl_slist_free_all;
    a.easy_strerror = &curl_easy_strerror;
    a.version_info = &curl_version_info;
    init_once(a);
    return a;
  }();
  return api;
}

// The TLS bit in the feature mask decides; a null info counts as no support.
bool curl_supports_platform(const CurlApi& api) {
  const curl_version_info_data* info = api.version_info(CURLVERSION_NOW);
  return info && (info->features & CURL_VERSION_SSL) != 0;
}

long load_curl_library(const std::vector<std::string>& names, CurlApi& api, void** handle) {
  *handle = nullptr;
  api = CurlApi{};
  // Remembers whether some name failed for a reason other than absence. With the first name
  // missing and the second present but unloadable, the result is -10; with both missing, or an
  // empty list, it is -5.
  bool any_present = false;
  std::string loaded_name;
  for (const std::string& name : names) {
    std::string why;
    void* h = fd::dynlib::open_path(name, &why);
    if (h) {
      pmc_log_write("http", NPmcJournal::LOG_INFO, "%s was loaded.", name.c_str());
      *handle = h;
      loaded_name = name;
      // The first library that opens is final: if it lacks an entry point, the later names are not
      // tried.
      break;
    }
    bool missing = is_missing_file(why);
    any_present = any_present || !missing;
    pmc_log_write("http", missing ? NPmcJournal::LOG_INFO : NPmcJournal::LOG_ERROR,
                  "failed to load(\"%s\"), %s", name.c_str(), why.c_str());
  }
  if (!*handle) return any_present ? -10 : -5;

  struct Entry {
    const char* name;
    void** slot;
  };
  const Entry entries[] = {
      {"curl_global_init", reinterpret_cast<void**>(&api.global_init)},
      {"curl_easy_init", reinterpret_cast<void**>(&api.easy_init)},
      {"curl_easy_setopt", reinterpret_cast<void**>(&api.easy_setopt)},
      {"curl_easy_perform", reinterpret_cast<void**>(&api.easy_perform)},
      {"curl_easy_getinfo", reinterpret_cast<void**>(&api.easy_getinfo)},
      {"curl_easy_cleanup", reinterpret_cast<void**>(&api.easy_cleanup)},
      {"curl_easy_reset", reinterpret_cast<void**>(&api.easy_reset)},
      {"curl_slist_append", reinterpret_cast<void**>(&api.slist_append)},
      {"curl_slist_free_all", reinterpret_cast<void**>(&api.slist_free_all)},
      {"curl_easy_strerror", reinterpret_cast<void**>(&api.easy_strerror)},
      {"curl_version_info", reinterpret_cast<void**>(&api.version_info)},
  };
  for (const Entry& e : entries) {
    void* fn = fd::dynlib::symbol(*handle, e.name);
    if (!fn) {
      pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to look up %s in %s", e.name,
                    loaded_name.c_str());
      fd::dynlib::close(*handle);
      *handle = nullptr;
      // Slots filled before the failed lookup point into the library just closed, so the whole
      // table is emptied.
      api = CurlApi{};
      return -10;
    }
    *e.slot = fn;
  }
  init_once(api);
  return 0;
}

void set_runtime_library_names(const std::vector<std::string>& names) {
  RuntimeLoader& l = loader();
  std::lock_guard<std::mutex> lock(l.mutex);
  l.names = names;
}

// The lock is held during the load, so callers arriving together wait for one load and then share
// its table. A failed load stores nothing in the loader.
const CurlApi* runtime_curl_api() {
  RuntimeLoader& l = loader();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (l.api) return l.api.get();
  auto api = std::make_unique<CurlApi>();
  void* handle = nullptr;
  if (load_curl_library(l.names, *api, &handle) != 0) return nullptr;
  l.handle = handle;
  l.api = std::move(api);
  return l.api.get();
}

}  // namespace NHttp::detail
