// The default back end, over the linked transport library.  Every send gets
// at most the connect time-out to get going (the request handed over and, for
// a send without body, the answer begun); a peer that accepts and never
// answers is cut off and the request closed.  The deadline is kept by the
// transfer itself rather than by a watching thread: on loopback a thread per
// send costs ten times the send.  Certificate errors can be accepted per error,
// silently (security option) or by asking the user; an HTTP to HTTPS
// redirect re-points the target.
#pragma once

#include "request_base.h"

namespace NHttp::detail {

class CHttpTarget final : public TargetBase {
 public:
  static IHttpTarget* create(const char* host, uint16_t port, const IHttpParameter* parameter);
  IHttpRequest* create_request(const char* verb, const char* object_name, const char** accept_types) override;
  // Points the target's connection at URL's scheme, host and port.
  long reinitialize(const std::string& url);

 private:
  CHttpTarget(const CurlApi& api, const char* host, uint16_t port) : TargetBase(api, host, port) {}
};

class CHttpRequest final : public RequestBase {
 public:
  CHttpRequest(CHttpTarget& target, const char* verb, const char* object_name, const char** accept_types)
      : RequestBase(target, verb, object_name, accept_types), http_target_(target) {}

 protected:
  long send_request(BodySource* body, ProgressReporter* progress, long* status) override;
  bool strict_interval_end() const override { return true; }
  long convert_error(unsigned long error) override;
  unsigned long no_response_error() const override { return STACK_HEADER_NOT_FOUND; }
  const char* class_name() const override { return "CHttpRequest"; }

 private:
  enum class Attempt { Done, TimedOut };
  Attempt timed_attempt(Transfer& transfer, TransferSetup& setup, TransferResult& result);
  // Whether to send again after error E (0 after a response) and STATUS.
  bool decide_resend(unsigned long error, long status);

  CHttpTarget& http_target_;
};

}  // namespace NHttp::detail
