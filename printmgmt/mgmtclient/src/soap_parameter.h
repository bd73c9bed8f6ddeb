// The connection parameter (NVxmi::ISoapParameter).  Operations 1 to 31 run
// under the object's own lock; the report-unauthorized flag and the
// application type are single words read and written without it.
#pragma once

#include "NVxmiParameter.h"

#include <CPmcCriticalSection.h>

#include <atomic>
#include <string>

namespace NVxmi::detail {

// Holds the connection settings behind one lock, except for the two atomics. The lock is mutable
// so that const getters can take it. Copying is deleted; clone() makes a second object. An empty
// string stands for a text that is not set.
class CSoapParameter : public ISoapParameter {
 public:
  CSoapParameter() = default;
  CSoapParameter(const CSoapParameter&) = delete;
  CSoapParameter& operator=(const CSoapParameter&) = delete;

  long set_use_ssl(bool use_ssl) override;
  long set_auth_user(const char* user) override;
  long set_auth_password(const char* password) override;
  long set_connect_timeout(long milliseconds) override;
  long set_timeout(long milliseconds) override;
  void set_security_option(long option) override;
  bool get_use_ssl() const override;
  const char* get_auth_user() const override;
  const char* get_auth_password() const override;
  long get_connect_timeout() const override;
  long get_timeout() const override;
  long get_security_option() const override;
  long set_encryption(bool on) override;
  bool get_encryption() const override;
  long set_end_point_url(const char* url) override;
  // Clears the URL but keeps the port and the SSL flag.
  long set_host(const char* host) override;
  // Changes the port, the flag and the URL only after the host has been stored.
  long set_host(const char* host, unsigned short port, bool use_ssl) override;
  long set_port(unsigned short port) override;
  long set_proxy_server(const char* server) override;
  long set_proxy_port(unsigned short port) override;
  long set_proxy_user(const char* user) override;
  long set_proxy_password(const char* password) override;
  const char* get_end_point_url() const override;
  const char* get_host() const override;
  unsigned short get_port() const override;
  const char* get_proxy_server() const override;
  unsigned short get_proxy_port() const override;
  const char* get_proxy_user() const override;
  const char* get_proxy_password() const override;
  // Null on failure, with the code in *RESULT; otherwise the caller owns the copy.
  ISoapParameter* clone(long* result) const override;
  void release() override;
  bool get_report_unauthorized() const override { return report_unauthorized_; }
  void set_report_unauthorized(bool on) override { report_unauthorized_ = on; }
  void set_application_type(long type) override { application_type_ = type; }
  long get_application_type() const override { return application_type_; }
  ~CSoapParameter() override = default;

 protected:
  // The parameter's own lock (re-entrant), for derived operations.
  CPmcCriticalSection& parameter_lock() const { return lock_; }

 private:
  long set_text(std::string& field, const char* text);
  const char* get_text(const std::string& field) const;

  // Re-entrant, since set_host holds it while set_text takes it again.
  mutable CPmcCriticalSection lock_;
  bool use_ssl_ = false;
  std::string auth_user_;
  std::string auth_password_;
  // -1 means not set; the setter refuses negative values.
  long connect_timeout_ = -1;
  long timeout_ = -1;
  // Not filled together with host_; while it is set, its scheme agrees with use_ssl_.
  std::string end_point_url_;
  std::string host_;
  // Wider than the unsigned short its setters take, so the getter's cast loses nothing.
  unsigned long port_ = 0;
  std::string proxy_server_;
  unsigned long proxy_port_ = 0;
  std::string proxy_user_;
  std::string proxy_password_;
  long security_option_ = 0;
  std::atomic<bool> report_unauthorized_{false};
  std::atomic<long> application_type_{2};
  // Set directly or derived from the end of the URL; the later call wins.
  bool encryption_ = false;
};

// A new parameter with the defaults; null when out of memory.
CSoapParameter* create_parameter_object();

}  // namespace NVxmi::detail
