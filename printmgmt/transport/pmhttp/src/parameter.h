// The exported parameter: one settings store plus the proxy mode and the
// application type.
#pragma once

#include "settings.h"

#include <atomic>

namespace NHttp::detail {

// The connection settings have no copy here: the setters and getters pass straight to store_, so a
// value set through this class and one set through the pointer from query_interface are the same
// value. Only the proxy mode and the application type are held beside the store.
class HttpParameter final : public IHttpParameter {
 public:
  // Gives access to settings that this class has no methods for, such as the error dialogs and the
  // owner window, which TargetBase::open reads this way.
  long query_interface(const char* id, void** out) override;
  long query_interface(const char* id, void** out) const override;
  // No interface can be created from a parameter; the answer is -4 whatever the id, and the out
  // pointer is not touched.
  long create_interface(const char*, void**) override { return -4; }
  // The object frees itself, so it must have come from new, as in create_http_parameter, and no
  // pointer to it or its settings may be used afterwards.
  void destroy() override { delete this; }

  void set_security_option(int32_t v) override { store_.set_security_option(v); }
  int32_t get_security_option() const override { return store_.get_security_option(); }
  void set_user_name(const char* v) override { store_.set_user_name(v); }
  const char* get_user_name() const override { return store_.get_user_name(); }
  void set_password(const char* v) override { store_.set_password(v); }
  const char* get_password() const override { return store_.get_password(); }
  void set_use_ssl(bool v) override { store_.set_use_ssl(v); }
  bool get_use_ssl() const override { return store_.get_use_ssl(); }
  void set_connect_timeout(int32_t v) override { store_.set_connect_timeout(v); }
  int32_t get_connect_timeout() const override { return store_.get_connect_timeout(); }
  void set_connect_retries(int32_t v) override { store_.set_connect_retries(v); }
  int32_t get_connect_retries() const override { return store_.get_connect_retries(); }
  void set_receive_timeout(int32_t v) override { store_.set_receive_timeout(v); }
  int32_t get_receive_timeout() const override { return store_.get_receive_timeout(); }
  void set_send_timeout(int32_t v) override { store_.set_send_timeout(v); }
  int32_t get_send_timeout() const override { return store_.get_send_timeout(); }
  void set_user_agent(const char* v) override { store_.set_user_agent(v); }
  const char* get_user_agent() const override { return store_.get_user_agent(); }
  void set_reload(bool v) override { store_.set_reload(v); }
  bool get_reload() const override { return store_.get_reload(); }
  void set_proxy_server(const char* v) override { store_.set_proxy_server(v); }
  const char* get_proxy_server() const override { return store_.get_proxy_server(); }
  // Set as a 32-bit number but read back as 16 bits.
  void set_proxy_port(int32_t v) override { store_.set_proxy_port(v); }
  uint16_t get_proxy_port() const override { return store_.get_proxy_port(); }
  void set_proxy_user_name(const char* v) override { store_.set_proxy_user_name(v); }
  const char* get_proxy_user_name() const override { return store_.get_proxy_user_name(); }
  void set_proxy_password(const char* v) override { store_.set_proxy_password(v); }
  const char* get_proxy_password() const override { return store_.get_proxy_password(); }
  // Stored as given, without a range check. TargetBase::open takes 1 to mean the system proxy and
  // any other value as not using it.
  void set_proxy_mode(int32_t v) override { proxy_mode_ = v; }
  int32_t get_proxy_mode() const override { return proxy_mode_; }
  void set_application_type(int32_t v) override { application_type_ = v; }
  int32_t get_application_type() const override { return application_type_; }

 private:
  // Lives and dies with the parameter. Targets copy the values when they open, so a later change
  // here does not reach an existing target.
  SettingsStore store_;
  std::atomic<int32_t> proxy_mode_{0};
  // The linked back end is the default, so the run-time library is tried only after
  // set_application_type asks for something else.
  std::atomic<int32_t> application_type_{APPLICATION_TYPE_LINKED};
};

}  // namespace NHttp::detail
