// The settings store shared by parameters and targets: one record guarded by
// its own lock; each accessor copies the value in or out under that lock.
#pragma once

#include "NHttp.h"

#include <memory>
#include <mutex>
#include <string>

namespace NHttp::detail {

// Each accessor is one step under the lock, but no lock spans two calls: a user name and password
// set one after the other can be seen half updated by another thread. The mutex also makes the
// store impossible to copy as a whole, so settings move between stores field by field through the
// accessors.
class SettingsStore final : public IHttpSettings {
 public:
  SettingsStore() = default;

  void set_security_option(int32_t v) override { put(security_option_, v); }
  int32_t get_security_option() const override { return take(security_option_); }
  void set_user_name(const char* v) override { put_text(user_name_, v); }
  const char* get_user_name() const override { return take_text(user_name_); }
  void set_password(const char* v) override { put_text(password_, v); }
  const char* get_password() const override { return take_text(password_); }
  void set_use_ssl(bool v) override { put(use_ssl_, v); }
  bool get_use_ssl() const override { return take(use_ssl_); }
  void set_connect_timeout(int32_t v) override { put(connect_timeout_, v); }
  int32_t get_connect_timeout() const override { return take(connect_timeout_); }
  void set_connect_retries(int32_t v) override { put(connect_retries_, v); }
  int32_t get_connect_retries() const override { return take(connect_retries_); }
  void set_receive_timeout(int32_t v) override { put(receive_timeout_, v); }
  int32_t get_receive_timeout() const override { return take(receive_timeout_); }
  void set_send_timeout(int32_t v) override { put(send_timeout_, v); }
  int32_t get_send_timeout() const override { return take(send_timeout_); }
  void set_user_agent(const char* v) override { put_text(user_agent_, v); }
  const char* get_user_agent() const override { return take_text(user_agent_); }
  void set_reload(bool v) override { put(reload_, v); }
  bool get_reload() const override { return take(reload_); }
  void set_proxy_server(const char* v) override { put_text(proxy_server_, v); }
  const char* get_proxy_server() const override { return take_text(proxy_server_); }
  // Keeps the low 16 bits: 8080 stays 8080, 65537 becomes 1 and -1 becomes 65535. The cast is
  // needed because put() deduces one type from both arguments.
  void set_proxy_port(int32_t v) override { put(proxy_port_, static_cast<uint16_t>(v & 0xffff)); }
  uint16_t get_proxy_port() const override { return take(proxy_port_); }
  void set_proxy_user_name(const char* v) override { put_text(proxy_user_name_, v); }
  const char* get_proxy_user_name() const override { return take_text(proxy_user_name_); }
  void set_proxy_password(const char* v) override { put_text(proxy_password_, v); }
  const char* get_proxy_password() const override { return take_text(proxy_password_); }
  void set_error_dialogs(int32_t v) override { put(error_dialogs_, v); }
  int32_t get_error_dialogs() const override { return take(error_dialogs_); }
  void set_owner_window(uint32_t v) override { put(owner_window_, v); }
  uint32_t get_owner_window() const override { return take(owner_window_); }

  // Owned copies of the texts, for callers that keep them across a send.
  std::string user_name() const { return copy_text(user_name_); }
  std::string password() const { return copy_text(password_); }
  std::string user_agent() const { return copy_text(user_agent_); }
  std::string proxy_server() const { return copy_text(proxy_server_); }
  std::string proxy_user_name() const { return copy_text(proxy_user_name_); }
  std::string proxy_password() const { return copy_text(proxy_password_); }

 private:
  // A text getter hands out a pointer into the current value; setting the
  // value again replaces (and frees) it.
  struct Text {
    // Starts as an empty string and is replaced only by another string, so the readers below may
    // dereference it without a null check.
    std::shared_ptr<const std::string> value = std::make_shared<const std::string>();
  };

  template <typename T>
  void put(T& field, T v) {
    std::lock_guard<std::mutex> lock(mutex_);
    field = v;
  }
  // The return value is copied while the lock is still held, so a field cannot change halfway
  // through the read.
  template <typename T>
  T take(const T& field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }
  void put_text(Text& field, const char* v) {
    // Null is stored as an empty text. The new string is built before the lock is taken, so other
    // threads do not wait for the allocation, and V may even point into the value being replaced,
    // since it is copied first.
    auto next = std::make_shared<const std::string>(v ? v : "");
    std::lock_guard<std::mutex> lock(mutex_);
    field.value = std::move(next);
  }
  // The lock covers only fetching the pointer, not its later use; code that may overlap with a
  // setter should take an owned copy through copy_text().
  const char* take_text(const Text& field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return field.value->c_str();
  }
  std::string copy_text(const Text& field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return *field.value;
  }

  // Mutable so that the const getters can lock it. It is not recursive: no accessor may call
  // another one while holding it.
  mutable std::mutex mutex_;
  int32_t security_option_ = 0;
  Text user_name_, password_;
  bool use_ssl_ = false;
  int32_t connect_timeout_ = 30000;
  // These defaults apply until a setter or copy_connection_settings() replaces them.
  int32_t connect_retries_ = 3;
  int32_t receive_timeout_ = 30000;
  int32_t send_timeout_ = 30000;
  // The only text with a default of its own; setting null clears it to an empty text rather than
  // bringing this one back.
  Text user_agent_{std::make_shared<const std::string>("Harrow Http Library")};
  bool reload_ = false;
  Text proxy_server_;
  uint16_t proxy_port_ = 0;
  Text proxy_user_name_, proxy_password_;
  int32_t error_dialogs_ = 0;
  uint32_t owner_window_ = 0;
};

// Copies the 14 connection settings (security option up to proxy password)
// from a parameter into a store.
void copy_connection_settings(const IHttpParameter& from, IHttpSettings& to);

// True when ID names the settings store.
bool is_settings_id(const char* id);

}  // namespace NHttp::detail
