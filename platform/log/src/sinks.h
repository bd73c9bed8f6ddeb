// The process-wide table of log files.
#pragma once

#include "sink.h"

#include <functional>
#include <memory>
#include <string>

namespace fd::log::detail {

using SourceFactory = std::function<std::shared_ptr<SettingsSource>()>;

// The sink of the log file FILE, created on first use with the source that
// MAKE_SOURCE gives (the default settings key when it is empty).  Never null.
Sink* sink_for(const std::string& file, const SourceFactory& make_source = {});

// Formats and appends one record to SINK (the caller checked the level).
void write_record(Sink& sink, unsigned level, std::string_view text);
void vwrite_record(Sink& sink, unsigned level, const char* format, va_list args);

}  // namespace fd::log::detail
