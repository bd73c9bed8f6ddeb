/*
 * Creates targets and requests for the transport bound at run time and sends a request in passes.
 * Each pass builds a fresh setup, performs it on the target's transfer and then decides whether
 * the answer is final, needs credentials or leads to another URL. The certificate flags of a
 * failed pass are kept in the request, where the error conversion reads them.
 */
#include "runtime_backend.h"

#include "NHttpResult.h"
#include "oplog.h"

#include <new>

namespace NHttp::detail {

IHttpTarget* CWinHttpTarget::create(const char* host, uint16_t port, const IHttpParameter* parameter) {
  OpLog log("CWinHttpTarget::create()");
  const CurlApi* api = runtime_curl_api();
  if (!api || !curl_supports_platform(*api)) return nullptr;
  if (!host) return nullptr;
  auto* target = new (std::nothrow) CWinHttpTarget(*api, host, port);
  return open_or_destroy(target, parameter, false);
}

IHttpRequest* CWinHttpTarget::create_request(const char* verb, const char* object_name, const char** accept_types) {
  OpLog log("CWinHttpTarget::create_request()");
  if (!verb || !*verb || !object_name || !*object_name) return nullptr;
  if (is_closed()) return nullptr;
  pmc_log_write("http", NPmcJournal::LOG_INFO, "Create HTTP Request: %s %s %s", host_.c_str(), verb, object_name);
  return new (std::nothrow) CWinHttpRequest(*this, verb, object_name, accept_types);
}

long CWinHttpRequest::convert_error(unsigned long error) {
  long code = NHttpResult::from_winhttp_error(error);
  // Only the general code is refined, so secure_failure_ must be set before this is called; with
  // no flag set the general code stands.
  if (code != NHttpResult::SECURE_FAILURE) return code;
  // Refine a refused certificate by what the check reported.
  if (secure_failure_ & SECURE_FAILURE_INVALID_CA) return NHttpResult::CERT_AUTHORITY_INVALID;
  if (secure_failure_ & SECURE_FAILURE_CERT_DATE_INVALID) return NHttpResult::CERT_DATE_INVALID;
  if (secure_failure_ & SECURE_FAILURE_CERT_CN_INVALID) return NHttpResult::CERT_NAME_INVALID;
  return code;
}

long CWinHttpRequest::send_request(BodySource* body, ProgressReporter* progress, long* status) {
  *status = 0;
  status_ = 0;
  Transfer* transfer = target_.transfer();
  if (!transfer || closed_) return NHttpResult::HANDLE_CLOSED;
  secure_failure_ = 0;

  // One credential attempt each for server and proxy. The schemes start at 0, so the first pass
  // goes out without credentials.
  bool server_try = true, proxy_try = true;
  unsigned long server_auth = 0, proxy_auth = 0;
  std::string url = url_of(path_);
  std::string verb = verb_;
  BodySource* pass_body = body;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    TransferSetup setup = make_setup(url, verb, pass_body, progress, true);
    setup.auth = server_auth;
    setup.proxy_auth = proxy_auth;
    TransferResult result;
    transfer->perform(setup, result);
    // A proxy that refuses a tunnel answers like a server.
    if (result.code != CURLE_OK && result.connect_status == 407 && result.status == 0) {
      result.status = 407;
      result.code = CURLE_OK;
    }
    if (result.code != CURLE_OK) {
      // A stop asked for by the body source or the progress callback goes back unchanged, ahead of
      // any mapping of the transfer error.
      if (result.callback_result) return result.callback_result;
      if (result.code == CURLE_OUT_OF_MEMORY) return NHttpResult::OUT_OF_MEMORY;
      unsigned long e = stack_error(result, false);
      secure_failure_ = secure_failure_of(result);
      pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to send the request(error = %lu)", e);
      return convert_error(e);
    }
    *status = status_ = result.status;
    pmc_log_write("http", NPmcJournal::LOG_INFO, "HTTP Status Code  = %ld", result.status);
    bool resend = false;
    if (result.status == 401) {
      if (!settings_.user_name().empty() && server_try) {
        server_try = false;
        server_auth = auth_scheme_from(result.headers, "WWW-Authenticate");
        resend = true;
      }
    } else if (result.status == 407) {
      if (!settings_.proxy_user_name().empty() && proxy_try) {
        proxy_try = false;
        proxy_auth = auth_scheme_from(result.headers, "Proxy-Authenticate");
        resend = true;
      }
    } else {
      bool has_credentials = !settings_.user_name().empty();
      // A step down to plain HTTP or a refused redirect is not followed; the redirect answer
      // itself becomes the response.
      Redirect redirect = classify_redirect(result, url, has_credentials);
      if (redirect.kind == RedirectKind::SameScheme || redirect.kind == RedirectKind::ToHttps) {
        url = redirect.url;
        // The answer to a POST by 301, 302 or 303 is fetched with GET.
        if (result.status == 303 || (verb == "POST" && (result.status == 301 || result.status == 302))) {
          verb = "GET";
          pass_body = nullptr;
        }
        // The new URL gets its own credential attempts, but the schemes already found stay in use
        // for it.
        server_try = proxy_try = true;
        resend = true;
      }
    }
    // Any HTTP status ends in 0 here, even a second 401; the caller learns of it through the
    // status.
    if (!resend) {
      keep_response(std::move(result));
      return 0;
    }
  }
  pmc_log_write("http", NPmcJournal::LOG_ERROR, "The loop count exceeded the upper limit(%d) in send_request().",
                kMaxPasses);
  return NHttpResult::LOOP_LIMIT;
}

}  // namespace NHttp::detail
