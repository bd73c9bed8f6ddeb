/*
 * Looks up the library's strings by number, formats printf-style text and hands out the shared
 * log. The resource module and the log are function-local statics, set up on first use and once
 * only, even when several threads arrive together. FormatText is a thin wrapper that passes its
 * arguments to FormatTextV.
 */
#include "UiResources.h"

#include <OemKit.h>
#include <fd/resource.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace rvcommonui {

namespace {

constexpr unsigned kProductKeyString = 6015;

fd::resource::Handle module() {
  // Loaded once and kept for the process's life.
  static fd::resource::Handle handle =
      fd::resource::load_beside(reinterpret_cast<const void*>(&LoadUiString), "rvcommonuires");
  return handle;
}

}  // namespace

std::string LoadUiString(unsigned id) {
  if (id == kProductKeyString) return NOemKit::c_lpszProductRegKey;
  std::string text;
  fd::resource::load_string(module(), id, text);
  return text;
}

BlLogging* UiLogger() {
  // Never destroyed: records written while other statics unload still land.
  static BlLogging* logger = [] {
    auto* l = new BlLogging;
    l->LogStart("RV_CommonUI");
    return l;
  }();
  return logger;
}

std::string FormatTextV(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  // The measuring pass uses up args, so the writing pass needs the copy. Zero or a negative error
  // leaves the result empty.
  const int needed = std::vsnprintf(nullptr, 0, format, args);
  std::string out;
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    out.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(again);
  return out;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatTextV(format, args);
  va_end(args);
  return out;
}

}  // namespace rvcommonui
