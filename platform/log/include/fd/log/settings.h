// Where a log file takes its level filter and its maximum size from.
//
// Each log file is bound to one settings source.  The writer asks the source
// for a cheap change token at most once per check interval (1 s by default)
// and re-reads the settings only when the token changed, so a running writer
// follows a change without a restart and a filtered-out record costs no more
// than a clock read and an atomic load.
//
// Stored form (written by rvlogtool, read by registry_settings()):
//   <key>            "FileMaxSize"  DWORD   maximum size of one file in KB (missing: 1024)
//   <key>\LogLevel   "All"          string  Error|Warning|Info|Debug|Trace (missing: Trace)
//   <key>\LogLevel   <category>     string  same texts; overrides "All" for that category
// A level lets its own records and all more severe ones through.  A maximum
// size of 0 keeps no log at all.
#pragma once

#include <fd_log_export.h>

#include "fd/hive.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fd::log {

struct Settings {
  unsigned levels = 1 | 2 | 4 | 8 | 16;    // mask of the levels written
  std::uint64_t max_bytes = 1024 * 1024;  // roll over beyond this; 0: write nothing
  bool operator==(const Settings&) const = default;
};

class FD_LOG_EXPORT SettingsSource {
 public:
  virtual ~SettingsSource() = default;
  // A token that changes whenever the settings may have changed.
  virtual std::uint64_t version() = 0;
  // The current settings; values that are missing or unreadable give defaults.
  virtual Settings read() = 0;
};

// A source whose settings never change.
FD_LOG_EXPORT std::shared_ptr<SettingsSource> fixed_settings(Settings settings);

// The settings stored below ROOT\KEY in the form above (the defaults when
// KEY is empty).  CATEGORY names the per-category level value that
// overrides "All" (none when empty).
FD_LOG_EXPORT std::shared_ptr<SettingsSource> registry_settings(HKEY root, const std::string& key,
                                                                const std::string& category = {});

// The key every log file uses unless bound otherwise: the product key
// followed by "\Logging" in the user hive (empty when the product's
// identity is unknown; the files then keep the defaults).
FD_LOG_EXPORT std::string default_settings_key();

// "Error" .. "Trace" (any letter case) to the mask of levels written.
FD_LOG_EXPORT std::optional<unsigned> levels_from_text(std::string_view text);

// Binds the log file FILE to SOURCE; its next record uses the new settings.
FD_LOG_EXPORT void bind_settings(const std::string& file, std::shared_ptr<SettingsSource> source);

// How often a log file asks its source for changes (0: on every record).
FD_LOG_EXPORT void set_check_interval(std::chrono::milliseconds interval);

// How long records collected in a batch (fd::log::Batch) may wait before the
// background writer appends them (100 ms unless set).
FD_LOG_EXPORT void set_flush_delay(std::chrono::milliseconds delay);

}  // namespace fd::log
