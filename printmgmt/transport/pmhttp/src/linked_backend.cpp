/*
 * Sends requests over the linked library and decides what a refused certificate, a 401 or a
 * redirect leads to. A target creates requests, and each request's send runs a loop of passes over
 * the target's current transfer. A pass ends in a kept response, an error code, or another pass
 * with a changed URL or changed settings. The loop runs with the target's send lock held by the
 * base class, and the answers to user questions are written to the target's settings, so they hold
 * for its later requests too.
 */
#include "linked_backend.h"

#include "NHttpResult.h"
#include "dialog.h"
#include "oplog.h"

#include <new>

namespace NHttp::detail {
namespace {

// The switch of the security option and of the error dialogs for a
// certificate error.
int32_t certificate_bit(unsigned long error) {
  // Other errors give 0, which send_request takes as "not a certificate error" and so never offers
  // to the user.
  switch (error) {
    case STACK_CERT_DATE_INVALID: return SECURITY_IGNORE_CERT_DATE_INVALID;
    case STACK_CERT_CN_INVALID: return SECURITY_IGNORE_CERT_CN_INVALID;
    case STACK_INVALID_CA: return SECURITY_IGNORE_UNKNOWN_CA;
    default: return 0;
  }
}

constexpr int kMaxRedirects = 30;
// Counts every pass, whether caused by a redirect or by an answer from the user; redirects have
// their own lower limit as well.
constexpr int kMaxPasses = 256;
constexpr unsigned long kRedirectFailed = 12156;
constexpr long kDialogCancelled = 1223;

}  // namespace

IHttpTarget* CHttpTarget::create(const char* host, uint16_t port, const IHttpParameter* parameter) {
  OpLog log("CHttpTarget::create()");
  if (!host) return nullptr;
  // A failed allocation is passed on as null, which open_or_destroy accepts.
  auto* target = new (std::nothrow) CHttpTarget(linked_curl_api(), host, port);
  return open_or_destroy(target, parameter, true);
}

IHttpRequest* CHttpTarget::create_request(const char* verb, const char* object_name, const char** accept_types) {
  OpLog log("CHttpTarget::create_request()");
  if (!verb || !*verb || !object_name || !*object_name) return nullptr;
  // A closed target has no transfer to send with, so it gives out no new requests.
  if (is_closed()) return nullptr;
  return new (std::nothrow) CHttpRequest(*this, verb, object_name, accept_types);
}

// Called by send_request on a redirect to HTTPS. The URL is split before anything changes, so an
// invalid one leaves the target as it was.
long CHttpTarget::reinitialize(const std::string& url) {
  OpLog log("CHttpTarget::reinitialize()");
  if (is_closed()) return NHttpResult::TARGET_CLOSED;
  UrlParts parts;
  if (!split_url(url, parts)) return NHttpResult::from_wininet_error(STACK_INVALID_URL);
  repoint(parts.ssl, parts.host, parts.port);
  return 0;
}

long CHttpRequest::convert_error(unsigned long error) { return NHttpResult::from_wininet_error(error); }

CHttpRequest::Attempt CHttpRequest::timed_attempt(Transfer& transfer, TransferSetup& setup, TransferResult& result) {
  int32_t timeout = settings_.get_connect_timeout();
  // The deadline is kept at 1 msec or more: a connect time-out of 0 or below becomes 1, while
  // 30000 stays 30000.
  setup.start_deadline_ms = timeout > 0 ? timeout : 1;
  transfer.perform(setup, result);
  return result.start_timeout ? Attempt::TimedOut : Attempt::Done;
}

// Asks only when there is an owner window and the dialog for this error is switched on. An error
// of 0 means that a response came, and then only status 401 is worth a question.
bool CHttpRequest::decide_resend(unsigned long error, long status) {
  if (settings_.get_owner_window() == 0) return false;
  if (error == 0 && status != 401) return false;
  int32_t dialog_bit = error == 0 ? DIALOG_AUTHENTICATION : certificate_bit(error);
  if (!(settings_.get_error_dialogs() & dialog_bit)) return false;
  long answer = ask_user(settings_.get_owner_window(), &settings_, static_cast<long>(error), status);
  if (answer == kDialogCancelled) {
    settings_.set_owner_window(0);  // never ask again for this target
    return false;
  }
  // After a 401 a non-zero answer other than cancel sends again, and 0 leaves the 401 to the
  // caller.
  if (status == 401 && error == 0) return answer != 0;
  // For a certificate a non-zero answer tries again with the checks unchanged; only 0 counts as
  // acceptance.
  if (answer != 0) return true;
  // Accepted: this one check is off for this target from now on.
  settings_.set_error_dialogs(settings_.get_error_dialogs() & ~dialog_bit);
  // The next pass reads the security option afresh in make_setup, so the accepted check is already
  // off when the request is resent.
  settings_.set_security_option(settings_.get_security_option() | certificate_bit(error));
  return true;
}

long CHttpRequest::send_request(BodySource* body, ProgressReporter* progress, long* status) {
  *status = 0;
  status_ = 0;
  std::string url = url_of(path_);
  std::string verb = verb_;
  BodySource* pass_body = body;
  int redirects = 0;
  for (int resend = 0; resend < kMaxPasses; ++resend) {
    // Fetched anew on every pass, because the target can be closed or re-pointed between passes.
    Transfer* transfer = target_.transfer();
    if (!transfer || closed_) return NHttpResult::HANDLE_CLOSED;
    TransferSetup setup = make_setup(url, verb, pass_body, progress, true);
    // The start deadline covers the time until the request gets going.
    setup.idle_after_start = true;
    // With CURLAUTH_ANY the library picks a method from those the server offers, instead of
    // sending Basic credentials unasked.
    if (!setup.user.empty()) setup.auth = CURLAUTH_ANY;
    if (!setup.proxy.empty() && !setup.proxy_user.empty()) setup.proxy_auth = CURLAUTH_ANY;
    TransferResult result;
    Attempt attempt = timed_attempt(*transfer, setup, result);
    if (attempt == Attempt::TimedOut) {
      pmc_log_write("http", NPmcJournal::LOG_ERROR, "the send did not start within %d msec",
                    settings_.get_connect_timeout());
      // A request that timed out cannot be used again: later sends return HANDLE_CLOSED and reads
      // of the response fail.
      closed_ = true;
      return NHttpResult::TIMEOUT;
    }
    // A proxy that refuses the tunnel with 407 makes the transfer fail before the server has given
    // any status. It is turned into an ordinary 407 response, so the caller sees the status rather
    // than a connection error.
    if (result.code != CURLE_OK && result.connect_status == 407 && result.status == 0) {
      result.status = 407;
      result.code = CURLE_OK;
    }
    if (result.code != CURLE_OK) {
      // A non-zero result from the progress callback goes back to the caller unconverted, ahead of
      // any transport error it caused.
      if (result.callback_result) return result.callback_result;
      if (result.code == CURLE_OUT_OF_MEMORY) return NHttpResult::OUT_OF_MEMORY;
      unsigned long e = stack_error(result, true);
      if (certificate_bit(e) && decide_resend(e, 0)) continue;
      pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to send the request(error = %lu)", e);
      return convert_error(e);
    }
    *status = status_ = result.status;
    bool has_credentials = !settings_.user_name().empty();
    Redirect redirect = classify_redirect(result, url, has_credentials);
    switch (redirect.kind) {
      case RedirectKind::SameScheme:
        // Thirty redirects are followed; the thirty-first ends the send with an error.
        if (++redirects > kMaxRedirects) {
          pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to send the request(error = %lu)", kRedirectFailed);
          return convert_error(kRedirectFailed);
        }
        url = redirect.url;
        // A 303, or a 301 or 302 after a POST, goes on as GET without the body. Other redirects,
        // such as 307, keep verb and body.
        if (result.status == 303 || (verb == "POST" && (result.status == 301 || result.status == 302))) {
          verb = "GET";
          pass_body = nullptr;
        }
        continue;
      case RedirectKind::ToHttps: {
        // The target now talks HTTPS to the new place; the caller sends again.
        long r = http_target_.reinitialize(redirect.url);
        if (r != 0) return r;
        // This request ends here although its target lives on: the caller creates a new one, which
        // uses the HTTPS origin.
        closed_ = true;
        pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to send the request(error = %d)", 12039);
        return convert_error(12039);
      }
      case RedirectKind::ToHttp:
        // Never followed: the target stays on HTTPS.
        pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to send the request(error = %d)", 12040);
        // The response is kept although the send fails, so the caller can still read the headers
        // of the refused redirect.
        keep_response(std::move(result));
        return convert_error(12040);
      case RedirectKind::Refused:
      case RedirectKind::None:
        break;
    }
    // When the user is not asked, or declines, the 401 is returned as a normal response with
    // result 0.
    if (result.status == 401 && decide_resend(0, 401)) continue;
    keep_response(std::move(result));
    return 0;
  }
  // Resent as often as this (a password question answered every time): give up.
  pmc_log_write("http", NPmcJournal::LOG_ERROR, "The loop count exceeded the upper limit(%d) in send_request().",
                kMaxPasses);
  return NHttpResult::LOOP_LIMIT;
}

}  // namespace NHttp::detail
