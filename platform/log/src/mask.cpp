// Masking of secrets before they reach a record.
#include "fd/log.h"

namespace fd::log {

// Fixed width, so that the mask tells nothing about the secret's length.
std::string mask(const std::string& secret) { return secret.empty() ? secret : "********"; }

std::string mask_url(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  std::size_t start = scheme + 3;
  // The user info ends at the last '@' before the query.  By the book it
  // ends before the first '/', but a password with an unescaped '/' or '@'
  // would then leak; masking too much is the safe side.
  std::size_t limit = url.find_first_of("?#", start);
  if (limit == std::string::npos) limit = url.size();
  if (limit == start) return url;
  std::size_t at = url.rfind('@', limit - 1);
  if (at == std::string::npos || at < start) return url;
  std::size_t colon = url.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  // "host:port/path@x" holds no user info.
  std::size_t slash = url.find('/', start);
  if (slash != std::string::npos && slash < at && colon < slash) {
    bool port = colon + 1 < slash;
    for (std::size_t i = colon + 1; i < slash; ++i) port = port && url[i] >= '0' && url[i] <= '9';
    if (port) return url;
  }
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace fd::log
