// The bare-library side of the management-client benchmarks: libcurl posts
// the bytes the client sent, as the client posted them, and collects the
// answer for libxml2 to read.
#pragma once

#include <curl/curl.h>

#include <string>

namespace bench_mgmt {

inline size_t append_answer(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Posts BODY to URL with the client's SOAPAction (SOAP_ACTION, the header's
// value), as text/xml without waiting for "100 Continue", with basic
// credentials ("user:password") when CREDENTIALS is not empty.  False when the
// transfer fails.
inline bool post_like_client(const std::string& url, const std::string& soap_action, const std::string& body,
                             std::string& answer, const std::string& credentials = {}) {
  CURL* h = curl_easy_init();
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("SOAPAction: " + soap_action).c_str());
  headers = curl_slist_append(headers, "Content-Type: text/xml; charset=\"UTF-8\"");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (!credentials.empty()) {
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(h, CURLOPT_USERPWD, credentials.c_str());
  }
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &append_answer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
  const bool ok = curl_easy_perform(h) == CURLE_OK;
  curl_slist_free_all(headers);
  curl_easy_cleanup(h);
  return ok;
}

}  // namespace bench_mgmt
