// The connector: endpoint and connection settings, and the post of one message.
#pragma once

#include "common.h"

#include <string>

namespace NSoapToolKit::detail {

// The parts of an endpoint URL; false when it has no host or a part is too long.
struct Endpoint {
  std::string host;
  uint16_t port = 0;
  std::string path;
};
PMSOAP_EXPORT bool split_endpoint(const std::string& url, Endpoint& out);

class CSoapConnector final : public ISoapConnector {
 public:
  static CSoapConnector* create_instance();
  void destroy() override;
  long Connect() override;
  CSoapVariant GetProperty(const char* name) override;
  long PutProperty(const char* name, long value) override;
  long PutProperty(const char* name, const char* value) override;
  long BeginMessage() override;
  long EndMessage(long* status) override;
  NHttp::IHttpBuffer* GetRequestBuffer() override { return request_; }
  const char* GetResponseBuffer() override { return response_->data(); }
  long AddRef() override { return ++count_; }
  long Release() override;
  ~CSoapConnector() override;

 private:
  CSoapConnector() = default;
  [[noreturn]] void bad_property();

  std::string action_;
  Endpoint endpoint_;
  std::string url_;
  NHttp::IHttpParameter* parameter_ = nullptr;
  NHttp::IHttpBuffer* request_ = nullptr;
  NHttp::IHttpBuffer* response_ = nullptr;
  long count_ = 0;
};

}  // namespace NSoapToolKit::detail
