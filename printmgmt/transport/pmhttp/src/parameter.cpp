// The parameter object and the settings helpers.
#include "parameter.h"

#include <cstring>
#include <new>

namespace NHttp::detail {

// Compares the text of the id, not its address, and accepts either of two spellings; null matches
// neither.
bool is_settings_id(const char* id) {
  return id && (std::strcmp(id, kSettingsId) == 0 || std::strcmp(id, kSettingsIdAlt) == 0);
}

// Leaves out the error dialogs, the owner window, the proxy mode and the application type.
// TargetBase::open takes over the first three itself, the dialog settings only on request.
void copy_connection_settings(const IHttpParameter& from, IHttpSettings& to) {
  to.set_security_option(from.get_security_option());
  to.set_user_name(from.get_user_name());
  to.set_password(from.get_password());
  to.set_use_ssl(from.get_use_ssl());
  to.set_connect_timeout(from.get_connect_timeout());
  to.set_connect_retries(from.get_connect_retries());
  to.set_receive_timeout(from.get_receive_timeout());
  to.set_send_timeout(from.get_send_timeout());
  to.set_user_agent(from.get_user_agent());
  to.set_reload(from.get_reload());
  to.set_proxy_server(from.get_proxy_server());
  to.set_proxy_port(from.get_proxy_port());
  to.set_proxy_user_name(from.get_proxy_user_name());
  to.set_proxy_password(from.get_proxy_password());
}

// The pointer handed out refers to the store inside this object, so it must not be used after
// destroy().
long HttpParameter::query_interface(const char* id, void** out) {
  if (!is_settings_id(id) || !out) return -4;
  *out = static_cast<IHttpSettings*>(&store_);
  return 0;
}

// The settings come back writable even from a const parameter, and changes made through them show
// in its getters.
long HttpParameter::query_interface(const char* id, void** out) const {
  if (!is_settings_id(id) || !out) return -4;
  *out = const_cast<IHttpSettings*>(static_cast<const IHttpSettings*>(&store_));
  return 0;
}

}  // namespace NHttp::detail

namespace NHttp {

// Null when out of memory. The caller owns the object and ends it with destroy().
IHttpParameter* create_http_parameter() { return new (std::nothrow) detail::HttpParameter(); }

}  // namespace NHttp
