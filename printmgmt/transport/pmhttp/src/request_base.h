// What the two back ends share: a target that owns its settings copy and its
// connection, and a request that queues headers, keeps the last response and
// hands it out.  Each back end adds its own send loop and error numbering.
#pragma once

#include "parameter.h"
#include "transfer.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace NHttp::detail {

class TargetBase : public IHttpTarget {
 public:
  long query_interface(const char* id, void** out) override;
  long query_interface(const char* id, void** out) const override;
  long create_interface(const char*, void**) override { return -4; }
  void destroy() override { delete this; }
  const char* get_host_name() const override { return host_.c_str(); }
  uint16_t get_port() const override { return port_; }

  SettingsStore& settings() { return store_; }
  std::mutex& send_mutex() { return send_mutex_; }
  Transfer* transfer() { return transfer_.get(); }
  bool use_system_proxy() const { return system_proxy_; }
  // Scheme, host and port the requests of this target go to.
  std::string origin();
  bool is_closed();

 protected:
  TargetBase(const CurlApi& api, const char* host, uint16_t port);
  // Copies the settings, opens the connection; false on failure.
  bool open(const IHttpParameter& parameter, bool copy_dialog_settings);
  // The last step of both back ends' create(): opens TARGET with PARAMETER
  // (the defaults when null) and hands it out, or logs, destroys it and
  // answers null.
  static IHttpTarget* open_or_destroy(TargetBase* target, const IHttpParameter* parameter,
                                      bool copy_dialog_settings);
  void close();
  void repoint(bool ssl, const std::string& host, uint16_t port);

  const CurlApi& api_;
  SettingsStore store_;
  std::string host_;
  uint16_t port_;

 private:
  std::mutex send_mutex_;
  std::mutex state_mutex_;
  std::unique_ptr<Transfer> transfer_;
  bool system_proxy_ = false;
  std::string connect_host_;
  uint16_t connect_port_ = 0;
};

class RequestBase : public IHttpRequest {
 public:
  long get_all_response_headers(IHttpBuffer** out) override;
  long get_response_header(const char* name, IHttpBuffer** out) override;
  long send(const void* data, unsigned long size, long* status, unsigned long interval,
            HttpProgressCallback callback, long user) override;
  long send(long* status) override;
  long send_file(const char* file_name, long* status, unsigned long interval,
                 HttpProgressCallback callback, long user) override;
  long set_request_header(const char* name, const char* value) override;
  long get_response_body(IHttpBuffer** out) override;
  long get_response_body(void* buffer, unsigned long size, HttpProgressCallback callback,
                         long user) override;
  long get_response_body_file(const char* file_name, unsigned long interval,
                              HttpProgressCallback callback, long user) override;
  void destroy() override { delete this; }
  long get_status_code() override { return status_; }
  long get_status_text(IHttpBuffer** out) override;
  bool is_secure() const override { return settings_.get_use_ssl(); }
  const char* get_host_name() const override { return target_.get_host_name(); }
  uint16_t get_port() const override { return target_.get_port(); }

 protected:
  RequestBase(TargetBase& target, const char* verb, const char* object_name, const char** accept_types);

  // The back end's send of one request; called under the target's send lock.
  virtual long send_request(BodySource* body, ProgressReporter* progress, long* status) = 0;
  // Reporters for an upload from a file and for downloads.
  virtual bool strict_interval_end() const = 0;
  // Maps one of the back end's stack error numbers to a result code.
  virtual long convert_error(unsigned long error) = 0;
  // The stack error of asking for headers before any response arrived.
  virtual unsigned long no_response_error() const = 0;
  virtual const char* class_name() const = 0;

  // A setup for one pass, built from the target's settings as they are now.
  TransferSetup make_setup(const std::string& url, const std::string& verb, BodySource* body,
                         ProgressReporter* progress, bool send_credentials);
  // Keeps RESULT as the current response.
  void keep_response(TransferResult&& result);
  void forget_response();
  std::string url_of(const std::string& path) { return target_.origin() + path; }

  TargetBase& target_;
  SettingsStore& settings_;
  std::string verb_;
  std::string path_;
  std::vector<std::string> accept_;
  std::vector<std::pair<std::string, std::string>> queued_;
  TransferResult response_;
  bool have_response_ = false;
  bool closed_ = false;  // the request can no longer be sent or read
  std::size_t read_pos_ = 0;
  long status_ = 0;

 private:
  long guarded_send(BodySource* body, ProgressReporter* progress, long* status);
  long read_body(std::string& out, std::size_t max);
  std::string op_name(const char* op) const { return std::string(class_name()) + "::" + op + "()"; }
};

}  // namespace NHttp::detail
