// The library's own texts (resource module "rvcommonuires", loaded beside
// the library) and its log "RV_CommonUI".
#pragma once

#include <rvcommonui_export.h>

#include <BlLogging.h>

#include <cstdarg>
#include <string>

namespace rvcommonui {

// String ID of the library; empty when the module or the string is missing.
// String 6015 is the product's registry key.
RVCOMMONUI_EXPORT std::string LoadUiString(unsigned id);

// The library's log, started with the name "RV_CommonUI" on first use.
RVCOMMONUI_EXPORT BlLogging* UiLogger();

// printf-style formatting into a text of any length.
RVCOMMONUI_EXPORT std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
RVCOMMONUI_EXPORT std::string FormatTextV(const char* format, va_list args);

}  // namespace rvcommonui
