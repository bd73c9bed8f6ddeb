// The endpoint of a management object: its parameter copy with the service
// name and the anonymous rule, and the URL record built from it.
#pragma once

#include "soap_parameter.h"

#include <string>

namespace NVxmi::detail {

// A URL as its parts.  While `rebuild` is set, `full` is out of date and
// rebuild_full() makes it from the parts.
struct CEndpointUrl {
  std::string full;
  std::string scheme;
  std::string user_info;
  std::string host;
  std::string port;
  std::string path;
  bool rebuild = false;

  // scheme "://" [user_info "@"] host [":" port] path; clears `rebuild`.
  void rebuild_full();
};

// Splits TEXT into scheme (1 to 5 characters up to ":"), "://", authority
// (up to the first "/") and path (the rest), each part ending at a line
// break.  The authority gives user information (before its last "@"), host
// and port (after a last ":" that follows any "]").  When the scheme or the
// authority cannot be found, the parts stay empty.  `full` is left alone.
// Any length is accepted.
void split_endpoint_url(const std::string& text, CEndpointUrl& out);

// The parameter copy of a management object.
class CEndpointParameter : public CSoapParameter {
 public:
  CEndpointParameter() = default;

  long set_service_name(const char* name);  // null: -2
  void set_allow_anonymous(bool allow);
  std::string get_service_name() const;
  // The endpoint of the next request: the explicit URL unchanged, or
  // scheme://host[:port]/vxm/Management/[Anonymous/]service[/Encryption]
  // (an IPv6 host in brackets).  -2 when there is neither URL nor host.
  long build_endpoint_url(CEndpointUrl* out) const;

 private:
  std::string service_name_;
  bool allow_anonymous_ = true;
};

}  // namespace NVxmi::detail
