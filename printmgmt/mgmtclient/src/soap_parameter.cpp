/*
 * Keeps the settings of a connection: credentials, timeouts, target, proxy and flags. Text setters
 * answer -2 for null and -3 when the text cannot be stored, and text getters answer null for an
 * empty field. The target is either a whole URL or a host: setting one clears the other. The
 * scheme of a stored URL and the SSL flag are kept in step, whichever of them is set. clone()
 * replays the settings through the setters, so their side effects and refusals shape its order.
 */
#include "soap_parameter.h"

#include "frame_types.h"

#include <new>

namespace NVxmi::detail {
namespace {

constexpr const char kHttp[] = "http://";
constexpr const char kHttps[] = "https://";
constexpr const char kEncryption[] = "/Encryption";

// rfind from position 0 tests the start alone and does not search the rest of the text.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

CSoapParameter* create_parameter_object() { return new (std::nothrow) CSoapParameter(); }

// An empty TEXT is accepted and clears the field, which get_text then reports as null. When memory
// runs out the old text stays.
long CSoapParameter::set_text(std::string& field, const char* text) {
  if (!text) return -2;
  CCriticalSectionLock lock(lock_);
  try {
    field = text;
  } catch (const std::bad_alloc&) {
    return -3;
  }
  return 0;
}

// The pointer leads into FIELD itself, so it is good until that field is next changed or the
// object is released.
const char* CSoapParameter::get_text(const std::string& field) const {
  CCriticalSectionLock lock(lock_);
  return field.empty() ? nullptr : field.c_str();
}

long CSoapParameter::set_use_ssl(bool use_ssl) {
  CCriticalSectionLock lock(lock_);
  use_ssl_ = use_ssl;
  // The scheme follows the flag; the rest of the URL stays.
  if (use_ssl && starts_with(end_point_url_, kHttp)) {
    end_point_url_.replace(0, sizeof kHttp - 1, kHttps);
  } else if (!use_ssl && starts_with(end_point_url_, kHttps)) {
    end_point_url_.replace(0, sizeof kHttps - 1, kHttp);
  }
  return 0;
}

long CSoapParameter::set_auth_user(const char* user) { return set_text(auth_user_, user); }
long CSoapParameter::set_auth_password(const char* password) { return set_text(auth_password_, password); }

long CSoapParameter::set_connect_timeout(long milliseconds) {
  // Negative values are refused, so the default of -1 cannot be set again; clone() reads -1 as
  // "not set".
  if (milliseconds < 0) return -2;
  CCriticalSectionLock lock(lock_);
  connect_timeout_ = milliseconds;
  return 0;
}

long CSoapParameter::set_timeout(long milliseconds) {
  if (milliseconds < 0) return -2;
  CCriticalSectionLock lock(lock_);
  timeout_ = milliseconds;
  return 0;
}

void CSoapParameter::set_security_option(long option) {
  CCriticalSectionLock lock(lock_);
  security_option_ = option;
}

bool CSoapParameter::get_use_ssl() const {
  CCriticalSectionLock lock(lock_);
  return use_ssl_;
}
const char* CSoapParameter::get_auth_user() const { return get_text(auth_user_); }
const char* CSoapParameter::get_auth_password() const { return get_text(auth_password_); }
long CSoapParameter::get_connect_timeout() const {
  CCriticalSectionLock lock(lock_);
  return connect_timeout_;
}
long CSoapParameter::get_timeout() const {
  CCriticalSectionLock lock(lock_);
  return timeout_;
}
long CSoapParameter::get_security_option() const {
  CCriticalSectionLock lock(lock_);
  return security_option_;
}

long CSoapParameter::set_encryption(bool on) {
  CCriticalSectionLock lock(lock_);
  encryption_ = on;
  return 0;
}
bool CSoapParameter::get_encryption() const {
  CCriticalSectionLock lock(lock_);
  return encryption_;
}

long CSoapParameter::set_end_point_url(const char* url) {
  if (!url) return -2;
  // Copied and checked before the lock is taken, so a refused URL changes nothing.
  std::string text;
  try {
    text = url;
  } catch (const std::bad_alloc&) {
    return -3;
  }
  const bool https = starts_with(text, kHttps);
  if (!https && !starts_with(text, kHttp)) return -2;
  CCriticalSectionLock lock(lock_);
  std::size_t marker = text.find(kEncryption);
  encryption_ = marker != std::string::npos && marker + sizeof kEncryption - 1 == text.size();
  use_ssl_ = https;
  end_point_url_.swap(text);
  host_.clear();
  return 0;
}

long CSoapParameter::set_host(const char* host) {
  if (!host) return -2;
  CCriticalSectionLock lock(lock_);
  // set_text takes the lock a second time, so the lock must be re-entrant. The URL is cleared
  // after the host is stored, so a failure keeps the old target.
  long r = set_text(host_, host);
  if (r == 0) end_point_url_.clear();
  return r;
}

long CSoapParameter::set_host(const char* host, unsigned short port, bool use_ssl) {
  if (!host) return -2;
  CCriticalSectionLock lock(lock_);
  long r = set_text(host_, host);
  if (r != 0) return r;
  port_ = port;
  use_ssl_ = use_ssl;
  end_point_url_.clear();
  return 0;
}

long CSoapParameter::set_port(unsigned short port) {
  CCriticalSectionLock lock(lock_);
  port_ = port;
  return 0;
}

long CSoapParameter::set_proxy_server(const char* server) { return set_text(proxy_server_, server); }
long CSoapParameter::set_proxy_port(unsigned short port) {
  CCriticalSectionLock lock(lock_);
  proxy_port_ = port;
  return 0;
}
long CSoapParameter::set_proxy_user(const char* user) { return set_text(proxy_user_, user); }
long CSoapParameter::set_proxy_password(const char* password) { return set_text(proxy_password_, password); }

const char* CSoapParameter::get_end_point_url() const { return get_text(end_point_url_); }
const char* CSoapParameter::get_host() const { return get_text(host_); }
unsigned short CSoapParameter::get_port() const {
  CCriticalSectionLock lock(lock_);
  return static_cast<unsigned short>(port_);
}
const char* CSoapParameter::get_proxy_server() const { return get_text(proxy_server_); }
unsigned short CSoapParameter::get_proxy_port() const {
  CCriticalSectionLock lock(lock_);
  return static_cast<unsigned short>(proxy_port_);
}
const char* CSoapParameter::get_proxy_user() const { return get_text(proxy_user_); }
const char* CSoapParameter::get_proxy_password() const { return get_text(proxy_password_); }

// RESULT may be null. The caller owns the copy and ends it with release().
ISoapParameter* CSoapParameter::clone(long* result) const {
  long local = 0;
  long& r = result ? *result : local;
  CSoapParameter* copy = create_parameter_object();
  if (!copy) {
    r = -3;
    return nullptr;
  }
  CCriticalSectionLock lock(lock_);
  // Copied through the new object's own setters, in a fixed order; the first
  // refusal ends the copy.
  auto step = [&r](long code) {
    r = code;
    return code == 0;
  };
  // set_end_point_url derives the SSL and encryption flags from the URL, so set_encryption must
  // follow it to restore a flag that was set separately. Timeouts of -1 are skipped because their
  // setters would answer -2 and end the copy.
  bool ok = step(copy->set_use_ssl(use_ssl_)) &&
            (auth_user_.empty() || step(copy->set_auth_user(auth_user_.c_str()))) &&
            (auth_password_.empty() || step(copy->set_auth_password(auth_password_.c_str()))) &&
            (connect_timeout_ == -1 || step(copy->set_connect_timeout(connect_timeout_))) &&
            (timeout_ == -1 || step(copy->set_timeout(timeout_))) &&
            (end_point_url_.empty() || step(copy->set_end_point_url(end_point_url_.c_str()))) &&
            (host_.empty() || step(copy->set_host(host_.c_str()))) &&
            step(copy->set_port(static_cast<unsigned short>(port_))) &&
            step(copy->set_encryption(encryption_)) &&
            (proxy_server_.empty() || step(copy->set_proxy_server(proxy_server_.c_str()))) &&
            step(copy->set_proxy_port(static_cast<unsigned short>(proxy_port_))) &&
            (proxy_user_.empty() || step(copy->set_proxy_user(proxy_user_.c_str()))) &&
            (proxy_password_.empty() || step(copy->set_proxy_password(proxy_password_.c_str())));
  if (!ok) {
    copy->release();
    return nullptr;
  }
  // These two setters answer no code, so they stand outside the chain.
  copy->set_security_option(security_option_);
  copy->set_report_unauthorized(report_unauthorized_);
  r = 0;
  return copy;
}

// Ends the object's life; neither it nor a text pointer got from it may be used afterwards.
void CSoapParameter::release() { delete this; }

}  // namespace NVxmi::detail
