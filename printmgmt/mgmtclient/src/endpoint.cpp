/*
 * Builds the URL a request goes to and takes URLs apart into their parts. An explicit URL is kept
 * as it is and split; otherwise the parts are composed from host, port, service name and the SSL,
 * encryption and anonymous settings, and the full text is left for rebuild_full(). Reads and
 * writes of the service name and the anonymous rule go through the parameter lock, so a URL is
 * composed from one consistent state.
 */
#include "endpoint.h"

#include "frame_types.h"

#include <new>

namespace NVxmi::detail {

void CEndpointUrl::rebuild_full() {
  full = scheme + "://";
  if (!user_info.empty()) full += user_info + "@";
  full += host;
  if (!port.empty()) full += ":" + port;
  full += path;
  rebuild = false;
}

void split_endpoint_url(const std::string& text, CEndpointUrl& out) {
  out.scheme.clear();
  out.user_info.clear();
  out.host.clear();
  out.port.clear();
  out.path.clear();
  // Scheme: one to five characters, none of them a line break or ":".
  std::size_t scheme_end = text.find_first_of(":\n");
  if (scheme_end == std::string::npos || scheme_end == 0 || scheme_end > 5) return;
  // Also turns away text in which a line break came before any colon, because the comparison
  // starts at the character that was found.
  if (text.compare(scheme_end, 3, "://") != 0) return;
  // Authority: at least one character up to "/" or a line break.
  std::size_t start = scheme_end + 3;
  std::size_t authority_end = text.find_first_of("/\n", start);
  if (authority_end == std::string::npos) authority_end = text.size();
  if (authority_end == start) return;
  std::string authority = text.substr(start, authority_end - start);
  std::string path;
  if (authority_end < text.size() && text[authority_end] == '/') {
    // Without a line break find() gives npos; the difference is then still far larger than the
    // text, and substr() stops at the end.
    path = text.substr(authority_end, text.find('\n', authority_end) - authority_end);
  }
  std::string host = authority;
  std::size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    out.user_info = authority.substr(0, at);
    host = authority.substr(at + 1);
  }
  std::size_t colon = host.rfind(':');
  std::size_t bracket = host.rfind(']');
  // A colon inside brackets belongs to the address: "[::1]:8080" gives host "[::1]" and port
  // "8080", while "[::1]" keeps its colons and has no port.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    out.port = host.substr(colon + 1);
    host.resize(colon);
  }
  out.scheme = text.substr(0, scheme_end);
  out.host = std::move(host);
  out.path = std::move(path);
}

long CEndpointParameter::set_service_name(const char* name) {
  if (!name) return -2;
  CCriticalSectionLock lock(parameter_lock());
  service_name_ = name;
  return 0;
}

void CEndpointParameter::set_allow_anonymous(bool allow) {
  CCriticalSectionLock lock(parameter_lock());
  allow_anonymous_ = allow;
}

std::string CEndpointParameter::get_service_name() const {
  CCriticalSectionLock lock(parameter_lock());
  return service_name_;
}

long CEndpointParameter::build_endpoint_url(CEndpointUrl* out) const {
  if (!out) return -2;
  CCriticalSectionLock lock(parameter_lock());
  // An explicit URL wins over host, port and service name. Splitting out->full into the same
  // record works because the split does not touch `full`.
  if (const char* url = get_end_point_url()) {
    out->full = url;
    out->rebuild = false;
    split_endpoint_url(out->full, *out);
    return 0;
  }
  const char* host = get_host();
  // Neither URL nor host: there is nowhere to send to.
  if (!host) return -2;
  // The record may be reused from an earlier request, so user information left in it must not
  // reach the new URL.
  out->user_info.clear();
  out->path = "/vxm/Management/";
  // The segment appears only without an authentication user and while anonymous use is allowed.
  // With service "Job" and encryption on, the path becomes
  // "/vxm/Management/Anonymous/Job/Encryption".
  if (!get_auth_user() && allow_anonymous_) out->path += "Anonymous/";
  out->path += service_name_;
  if (get_encryption()) out->path += "/Encryption";
  out->scheme = get_use_ssl() ? "https" : "http";
  out->host = host;
  if (out->host.find(':') != std::string::npos) out->host = "[" + out->host + "]";
  unsigned short port = get_port();
  // Port 0 stands for no port; the empty string makes rebuild_full() leave out the colon, so the
  // scheme's default applies.
  out->port = port ? std::to_string(port) : std::string();
  // From here `full` is stale; whoever needs the text must call rebuild_full() first.
  out->rebuild = true;
  return 0;
}

}  // namespace NVxmi::detail
