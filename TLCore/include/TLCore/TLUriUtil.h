// Percent-encoding of texts for URLs, and a checking splitter of URIs
// (generic syntax with IPv6 literals) with a few deliberate leniencies and
// strictnesses that stored job templates and devices rely on.  Texts are
// UTF-8.  All functions are free of state.
#pragma once

#include <tlxmlapi_export.h>

#include <string>

class TLXMLAPI_EXPORT TLUriUtil {
 public:
  // Percent-encodes every byte that is neither reserved nor unreserved.  With
  // ENCODE_ALL false, "#", "[" and "]" are kept so that the result can still
  // be split into its parts.
  static std::string Encode(const std::string& text, bool encodeAll);
  // Decodes percent escapes.  Empty input gives "".  A malformed escape or an
  // escape that decodes to the byte 0 leaves the text as it was.
  static std::string Decode(const std::string& text);
  // Splits and checks URI.  True when it is well formed; the parts are then
  // filled, unchanged in case and escaping.  On false the parts are unusable.
  static bool CanonicalizeUri(const std::string& uri, std::string& scheme,
                              std::string& authority, std::string& user,
                              std::string& password, std::string& host, std::string& port,
                              std::string& path, std::string& query, std::string& fragment);
  // BASE, then "?" QUERY unless empty, then "#" FRAGMENT unless empty.
  static std::string CreateUrl(const std::string& base, const std::string& query,
                               const std::string& fragment);
};
