// The transport library's entry points as a table, so that the linked back
// end and the back end that binds the library at run time share one transfer
// engine.
#pragma once

#include <pmhttp_export.h>

#include <curl/curl.h>

#include <string>
#include <vector>

namespace NHttp::detail {

struct CurlApi {
  CURLcode (*global_init)(long flags) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  void (*easy_reset)(CURL*) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_version_info_data* (*version_info)(CURLversion) = nullptr;
};

// The table of the library this one is linked with.
const CurlApi& linked_curl_api();

// True when the library can carry this client's traffic (HTTP and TLS).
bool curl_supports_platform(const CurlApi& api);

// The process-wide table of the library bound at run time: loaded on first
// use under a lock; null when loading failed (a later call tries again).
const CurlApi* runtime_curl_api();

// Loads the first library of NAMES that can be opened and binds every entry
// point.  0 on success; -5 when none of the files exists, -10 when a library
// cannot be loaded or lacks an entry point.  On failure nothing stays loaded.
PMHTTP_EXPORT long load_curl_library(const std::vector<std::string>& names, CurlApi& api,
                                     void** handle);

// Replaces the library names the process-wide loader tries (tests use this to
// stand for a machine without the library); takes effect on the next load.
PMHTTP_EXPORT void set_runtime_library_names(const std::vector<std::string>& names);

}  // namespace NHttp::detail
