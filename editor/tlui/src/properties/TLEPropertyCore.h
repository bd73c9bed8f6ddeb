// Small conversions the property panes share when they read and write the
// document's attribute values.
#pragma once

#include <TLCore/TLVariant.h>

#include <cstdio>
#include <string>

namespace tle_property_core {

inline TLCore::TLOIDs oid(int id) { return static_cast<TLCore::TLOIDs>(id); }

// The value's text; empty for an undefined value or one without text.
inline std::string text_of(const TLCore::TLVariant& v) {
  if (v.IsUndefined()) return {};
  const char* t = static_cast<const char*>(v);
  return t ? t : "";
}

inline std::string number_text(long n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld", n);
  return buffer;
}

}  // namespace tle_property_core
