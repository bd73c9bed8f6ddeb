/*
 * Keeps a SOAP endpoint, an action and HTTP settings, and posts one message at a time with them.
 * PutProperty stores the values and cuts the endpoint URL into host, port and path at once, so a
 * bad URL fails there and not at sending. The request buffer must be filled before EndMessage,
 * which builds a fresh HTTP target and request, sends the buffer and leaves the answer in the
 * response buffer. Both message calls need an action and an endpoint with a path. Errors leave
 * through fail(), which logs and throws CSoapError.
 */
#include "connector.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <strings.h>
#include <vector>

namespace NSoapToolKit::detail {
namespace {

// Longest host and path an endpoint may have; longer ones are refused.
constexpr std::size_t kMaxHost = 255;
constexpr std::size_t kMaxPath = 2048;

// Ignores case, so "endpointurl" finds EndPointURL. Neither argument may be null; the property
// methods check the name first.
bool is(const char* name, const char* wanted) { return strcasecmp(name, wanted) == 0; }

// Null becomes an empty text, because a std::string cannot be assigned from a null pointer. A
// known but unset property therefore stays VT_BSTR and differs from the VT_EMPTY of an unknown
// name.
CSoapVariant text(const char* v) {
  CSoapVariant r;
  r.vt = CSoapVariant::VT_BSTR;
  r.bstrVal = v ? v : "";
  return r;
}

CSoapVariant number(long v) {
  CSoapVariant r;
  r.vt = CSoapVariant::VT_I4;
  r.lVal = v;
  return r;
}

}  // namespace

// The message is cut to 1023 characters plus the closing zero. The arguments are released before
// the throw, since nothing after it runs.
void fail(long code, long status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "%s", text);
  throw CSoapError(code, status);
}

bool split_endpoint(const std::string& url, Endpoint& out) {
  out = Endpoint{};
  // scheme (at most 5 characters) "://" authority path
  auto sep = url.find("://");
  if (sep == std::string::npos || sep == 0 || sep > 5) return false;
  std::string scheme = url.substr(0, sep);
  if (scheme.find_first_of(":\n") != std::string::npos) return false;
  std::string rest = url.substr(sep + 3);
  auto newline = rest.find('\n');
  // Text from the first line break on is dropped before splitting, so it reaches neither host nor
  // path.
  if (newline != std::string::npos) rest.resize(newline);
  auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  std::string path = slash == std::string::npos ? std::string() : rest.substr(slash);
  if (authority.empty()) return false;
  auto at = authority.find('@');
  // User information in the URL is not used for the login; that comes from AuthUser and
  // AuthPassword.
  if (at != std::string::npos) authority = authority.substr(at + 1);
  auto colon = authority.rfind(':');
  auto bracket = authority.rfind(']');
  std::string port_text;
  // A colon starts a port only after the closing bracket, otherwise "[::1]" would lose its last
  // part.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    port_text = authority.substr(colon + 1);
    authority.resize(colon);
  }
  // Checked after user information and port are cut off, so the limit applies to the bare host,
  // and ":80" alone is refused as empty.
  if (authority.empty() || authority.size() > kMaxHost || path.size() > kMaxPath) return false;
  unsigned long port = 0;
  if (port_text.empty()) {
    port = scheme == "http" ? 80 : 443;
  } else {
    // Stops at six digits, which is enough to exceed 65535 yet too short to overflow std::stoul.
    // Without a leading digit the port becomes 0.
    std::size_t digits = 0;
    while (digits < port_text.size() && digits < 6 && port_text[digits] >= '0' && port_text[digits] <= '9') ++digits;
    port = digits ? std::stoul(port_text.substr(0, digits)) : 0;
    // Also keeps the narrowing to 16 bits below from changing the value.
    if (port > 65535) return false;
  }
  out.host = authority;
  out.port = static_cast<uint16_t>(port);
  out.path = path;
  return true;
}

CSoapConnector* CSoapConnector::create_instance() {
  OpLog log("CSoapConnector::create_instance()");
  auto* c = new (std::nothrow) CSoapConnector();
  if (!c) return nullptr;
  c->parameter_ = NHttp::create_http_parameter();
  c->request_ = NHttp::create_http_buffer(false);
  c->response_ = NHttp::create_http_buffer(false);
  // Any part may have failed on its own; deleting the connector frees those that were made, as the
  // destructor skips null ones.
  if (!c->parameter_ || !c->request_ || !c->response_) {
    delete c;
    return nullptr;
  }
  return c;
}

CSoapConnector::~CSoapConnector() {
  if (request_) request_->destroy();
  if (response_) response_->destroy();
  if (parameter_) parameter_->destroy();
}

void CSoapConnector::destroy() {
  OpLog log("CSoapConnector::destroy()");
  // Normally reached from release() when the count falls to 0; a direct call leaves other holders
  // with a dangling pointer. The log object is a local that touches no member, so it can still
  // finish afterwards.
  delete this;
}

long CSoapConnector::Release() {
  // The object may be gone when this returns, so no member may be used after it; the result comes
  // from a local copy of the count.
  return release(this, count_, "failed to CSoapConnector::Release - Reference minus");
}

// Opens nothing: each EndMessage creates its own target.
long CSoapConnector::Connect() {
  OpLog log("CSoapConnector::Connect()");
  return 0;
}

CSoapVariant CSoapConnector::GetProperty(const char* name) {
  OpLog log("CSoapConnector::GetProperty()");
  if (!name) return {};
  if (is(name, "EndPointURL")) return text(url_.c_str());
  if (is(name, "SoapAction")) {
    // Gives only the part after the first '#', so "urn:x#Print" reads back as "Print", while
    // EndMessage sends the whole text.
    auto hash = action_.find('#');
    return text(hash == std::string::npos ? action_.c_str() : action_.c_str() + hash + 1);
  }
  if (is(name, "AuthUser")) return text(parameter_->get_user_name());
  if (is(name, "AuthPassword")) return text(parameter_->get_password());
  if (is(name, "WinHTTPAuthScheme")) return text("basic");
  if (is(name, "ProxyServer")) return text(parameter_->get_proxy_server());
  if (is(name, "ProxyUser")) return text(parameter_->get_proxy_user_name());
  if (is(name, "ProxyPassword")) return text(parameter_->get_proxy_password());
  if (is(name, "ProxyPort")) return number(parameter_->get_proxy_port());
  if (is(name, "ConnectTimeout")) return number(parameter_->get_connect_timeout());
  if (is(name, "Timeout")) return number(parameter_->get_receive_timeout());
  if (is(name, "SecurityOption")) return number(parameter_->get_security_option());
  if (is(name, "ApplicationType")) return number(parameter_->get_application_type());
  if (is(name, "UseSSL")) {
    CSoapVariant r;
    r.vt = CSoapVariant::VT_BOOL;
    r.boolVal = parameter_->get_use_ssl() ? -1 : 0;
    return r;
  }
  return {};
}

// Does not return, so the callers need no exit of their own after it.
void CSoapConnector::bad_property() { fail(-2, 200, "failed to PutProperty(ErrorCode = %d)", -2); }

long CSoapConnector::PutProperty(const char* name, long value) {
  OpLog log("CSoapConnector::PutProperty()");
  if (!name) bad_property();
  int32_t v = static_cast<int32_t>(value);
  if (is(name, "ConnectTimeout")) {
    parameter_->set_connect_timeout(v);
  } else if (is(name, "Timeout")) {
    parameter_->set_receive_timeout(v);
    // One property drives both directions; GetProperty reads back the receive value.
    parameter_->set_send_timeout(v);
  } else if (is(name, "UseSSL")) {
    parameter_->set_use_ssl(value > 0);
    // Resets the security option, so SecurityOption has to be put after UseSSL to last.
    parameter_->set_security_option(0);
  } else if (is(name, "ProxyPort")) {
    parameter_->set_proxy_port(v);
  } else if (is(name, "SecurityOption")) {
    parameter_->set_security_option(v);
  } else if (is(name, "ApplicationType")) {
    parameter_->set_application_type(v);
  } else {
    bad_property();
  }
  return 0;
}

long CSoapConnector::PutProperty(const char* name, const char* value) {
  OpLog log("CSoapConnector::PutProperty()");
  if (!name || !value) bad_property();
  if (is(name, "EndPointURL")) {
    url_ = value;
    // On a refused URL the new text stays in url_ but the endpoint is already emptied, so the
    // previous one is gone and BeginMessage throws until a valid URL is put.
    if (!split_endpoint(url_, endpoint_)) bad_property();
  } else if (is(name, "SoapAction")) {
    action_ = value;
  } else if (is(name, "AuthUser")) {
    parameter_->set_user_name(value);
  } else if (is(name, "AuthPassword")) {
    parameter_->set_password(value);
  } else if (is(name, "WinHTTPAuthScheme")) {
    // Accepted for compatibility; the HTTP client picks the scheme the server offers.
  } else if (is(name, "ProxyServer")) {
    parameter_->set_proxy_server(value);
  } else if (is(name, "ProxyUser")) {
    parameter_->set_proxy_user_name(value);
  } else if (is(name, "ProxyPassword")) {
    parameter_->set_proxy_password(value);
  } else {
    bad_property();
  }
  return 0;
}

// Only checks that a message could be sent; it neither connects nor clears the request buffer.
long CSoapConnector::BeginMessage() {
  OpLog log("CSoapConnector::BeginMessage()");
  if (endpoint_.path.empty() || action_.empty()) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed : Member Failed(ConnectPos = %s, SoapAction = %s)",
                  endpoint_.path.c_str(), action_.c_str());
    fail(-2, 200, "failed to BeginMessage(ErrorCode = %d)", -2);
  }
  return 0;
}

// Transport failures are thrown, but an HTTP error status is returned as a code: if the send
// succeeds with status 500, the result is -901 and the body stays readable in the response buffer.
long CSoapConnector::EndMessage(long* status_out) {
  OpLog log("CSoapConnector::EndMessage()");
  long local_status = 0;
  // Lets the code below write the status without null checks when the caller does not want it.
  long& status = status_out ? *status_out : local_status;
  status = 200;
  // Stays in force when the member check fails or no target or request can be made, so those paths
  // reach fail() below.
  long result = -6;
  // The previous answer never stands in for this one.
  response_->assign(nullptr, 0);
  if (endpoint_.path.empty() || action_.empty() || endpoint_.host.empty() || !parameter_) {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed : Member Failed(ConnectPos = %s, SoapAction = %s)",
                  endpoint_.path.c_str(), action_.c_str());
  } else if (NHttp::IHttpTarget* target =
                 NHttp::create_http_target(endpoint_.host.c_str(), endpoint_.port, parameter_)) {
    if (NHttp::IHttpRequest* request = target->create_request("POST", endpoint_.path.c_str(), nullptr)) {
      // SOAP 1.1 wants the action as a quoted string; action_ itself is stored without the quotes.
      std::string quoted = "\"" + action_ + "\"";
      request->set_request_header("SOAPAction", quoted.c_str());
      request->set_request_header("Content-Type", "text/xml; charset=\"UTF-8\"");
      request->set_request_header("User-Agent", "Harrow Soap Library");
      request->set_request_header("Pragma", "no-cache");
      result = request->send(request_->data(), request_->length(), &status, 0, nullptr, 0);
      if (result == 0) {
        NHttp::IHttpBuffer* body = nullptr;
        if (request->get_response_body(&body) == 0 && body) {
          // The body is taken as zero-terminated text, so copying ends at its first zero byte. An
          // empty body leaves the response cleared.
          if (body->length()) response_->assign(body->data());
          body->destroy();
        }
      }
      request->destroy();
    }
    target->destroy();
  } else {
    pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, "failed to NHttp::create_http_target(GetLastError = %d)", 0);
  }
  // Cleared after success and failure alike, so a retry must write the envelope again.
  request_->assign(nullptr, 0);
  // Throws only after body, request and target are destroyed, because no guard object would free
  // them.
  if (result != 0) fail(result, status, "failed to EndMessage(ErrorCode = %d)", static_cast<int>(result));
  return NHttpResult::from_http_status(status);
}

}  // namespace NSoapToolKit::detail
