// One HTTP exchange over the transport library: the engine both back ends
// drive.  It sets the connection settings, feeds the body from a BodySource,
// keeps the response (status, headers, body) and records why a certificate
// was refused, so that each back end can apply its own send loop and
// result-code map on top.
#pragma once

#include "body.h"
#include "curl_api.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NHttp::detail {

// Why the peer's certificate was refused (the flags of the check that failed).
enum SecureFailure : uint32_t {
  SECURE_FAILURE_INVALID_CERT = 0x02,
  SECURE_FAILURE_INVALID_CA = 0x08,
  SECURE_FAILURE_CERT_CN_INVALID = 0x10,
  SECURE_FAILURE_CERT_DATE_INVALID = 0x20,
};

// Stack error numbers the back ends map (the numbering of the result-code maps).
enum StackError : unsigned long {
  STACK_OK = 0,
  STACK_TIMEOUT = 12002,
  STACK_INTERNAL = 12004,
  STACK_INVALID_URL = 12005,
  STACK_UNRECOGNIZED_SCHEME = 12006,
  STACK_NAME_NOT_RESOLVED = 12007,
  STACK_CANNOT_CONNECT = 12029,
  STACK_CONNECTION_ABORTED = 12030,
  STACK_CONNECTION_RESET = 12031,
  STACK_CERT_DATE_INVALID = 12037,
  STACK_CERT_CN_INVALID = 12038,
  STACK_CLIENT_CERT_NEEDED = 12044,
  STACK_INVALID_CA = 12045,
  STACK_HEADER_NOT_FOUND = 12150,
  STACK_INVALID_SERVER_RESPONSE = 12152,
  STACK_SECURE_CHANNEL_ERROR = 12157,
  STACK_SECURE_FAILURE = 12175,
};

struct TransferSetup {
  std::string url;
  std::string verb;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> accept_types;
  bool reload = false;
  std::string user_agent;
  int32_t security_option = 0;
  int32_t connect_timeout_ms = 30000;
  // How many of the host's addresses are tried, each once, for each
  // connection the exchange makes (at least one).
  int32_t connect_attempts = 3;
  // No byte of the request body moved for this long while it goes out: time-out.
  int32_t send_timeout_ms = 30000;
  // No byte moved for this long once the request is out: time-out.
  int32_t receive_timeout_ms = 30000;
  bool idle_after_start = false;    // count idle time only once the request got going
  int32_t start_deadline_ms = 0;    // not 0: cut off when not going after this long
  std::string proxy;                // "host:port"; empty: see use_system_proxy
  bool use_system_proxy = false;
  // Server credentials: sent only when auth is not 0 (CURLAUTH_* bits).
  std::string user, password;
  unsigned long auth = 0;
  std::string proxy_user, proxy_password;
  unsigned long proxy_auth = 0;
  BodySource* body = nullptr;  // null: no body
  ProgressReporter* progress = nullptr;
};

struct TransferResult {
  CURLcode code = CURLE_OK;
  long status = 0;
  long connect_status = 0;  // answer of a proxy to a tunnel request
  std::string headers;      // of the last response, lines ended by CR LF
  std::string status_text;
  std::string body;
  std::string redirect_url;  // absolute Location of a redirect, if any
  uint32_t secure_failure = 0;
  long callback_result = 0;  // a body or progress failure (-750, file codes)
  bool send_timeout = false;     // the body stalled for send_timeout_ms
  bool receive_timeout = false;  // the exchange stalled for receive_timeout_ms after the body
  bool start_timeout = false;    // not going within start_deadline_ms
  int os_errno = 0;
};

class Transfer {
 public:
  explicit Transfer(const CurlApi& api);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  bool valid() const { return handle_ != nullptr; }

  // Runs one exchange; keeps the connection for the next one.
  void perform(const TransferSetup& setup, TransferResult& result);

 private:
  const CurlApi& api_;
  CURL* handle_ = nullptr;
  std::string trust_file_;  // looked up once per connection
  int attempts_ = 0;        // addresses tried for the connection being made
};

// The stack error number of a failed transfer (STACK_OK for success);
// LINKED picks the numbering of the linked back end for the few errors the
// two stacks tell apart.
unsigned long stack_error(const TransferResult& r, bool linked);

// Why the certificate of a failed transfer was refused (0: it was not).
uint32_t secure_failure_of(const TransferResult& r);

// The value of header NAME (case-insensitive) in RAW headers; false when absent.
bool find_header(const std::string& raw, const std::string& name, std::string& value);

// "http://host:port" for a host name or address (IPv6 addresses bracketed).
std::string origin_of(bool ssl, const std::string& host, uint16_t port);

// The parts of an absolute http(s) URL; false when it is not one.
struct UrlParts {
  bool ssl = false;
  std::string host;
  uint16_t port = 0;
  std::string path;
};
bool split_url(const std::string& url, UrlParts& parts);

// CURLAUTH_* bits for the scheme a 401/407 answer offers in HEADER.
unsigned long auth_scheme_from(const std::string& raw_headers, const char* header);

// Extra certificate authorities trusted beside the system's: a PEM file in
// the machine settings folder.
std::string extra_trust_file();

// Fixed addresses for HOST:PORT in this process, tried in the order given
// instead of asking the system's resolver (tests use it for a name with
// several addresses); an empty list removes the entry for targets made later.
PMHTTP_EXPORT void set_fixed_addresses(const std::string& host, uint16_t port,
                                       const std::vector<std::string>& addresses);

}  // namespace NHttp::detail

namespace NHttp::detail {

// How a redirect answer may be followed.
enum class RedirectKind {
  None,         // not a redirect (or no usable Location)
  SameScheme,   // may be followed
  ToHttps,      // from HTTP to HTTPS
  ToHttp,       // from HTTPS to HTTP: never followed
  Refused,      // another host while credentials are set: never followed
};

struct Redirect {
  RedirectKind kind = RedirectKind::None;
  UrlParts target;
  std::string url;
};

// Classifies the redirect of RESULT for a request sent to FROM_URL.  Stored
// credentials never travel to another host.
Redirect classify_redirect(const TransferResult& result, const std::string& from_url, bool has_credentials);

}  // namespace NHttp::detail
