// The back end whose transport library is bound at run time: one send loop
// that resends when the server asks for credentials (once each for server
// and proxy) and follows redirects as further passes.
#pragma once

#include "request_base.h"

namespace NHttp::detail {

class CWinHttpTarget final : public TargetBase {
 public:
  // Null when the library is missing or the target cannot be opened.
  static IHttpTarget* create(const char* host, uint16_t port, const IHttpParameter* parameter);
  IHttpRequest* create_request(const char* verb, const char* object_name, const char** accept_types) override;

 private:
  CWinHttpTarget(const CurlApi& api, const char* host, uint16_t port) : TargetBase(api, host, port) {}
  friend class CWinHttpRequest;
};

class CWinHttpRequest final : public RequestBase {
 public:
  CWinHttpRequest(CWinHttpTarget& target, const char* verb, const char* object_name, const char** accept_types)
      : RequestBase(target, verb, object_name, accept_types) {}

  static constexpr int kMaxPasses = 256;

 protected:
  long send_request(BodySource* body, ProgressReporter* progress, long* status) override;
  bool strict_interval_end() const override { return false; }
  long convert_error(unsigned long error) override;
  unsigned long no_response_error() const override { return 12019; }  // wrong handle state
  const char* class_name() const override { return "CWinHttpRequest"; }

 private:
  uint32_t secure_failure_ = 0;
};

}  // namespace NHttp::detail
