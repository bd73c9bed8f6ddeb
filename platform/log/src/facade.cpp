// The two logging interfaces the product's modules call: sessions with a
// manager on the application line, category records on the
// printer-management line.  Both write through the one back end.
#include "BlLogging.h"
#include "fd/log.h"
#include "fd/log/settings.h"
#include "pmcJournal.h"
#include "sinks.h"

#include <mutex>

namespace {

// Settings that BlLogMgr::Init() stores and LogStart() reads, both under the mutex. While
// initialised is false, sessions leave the choice of settings to the back end's default key.
struct ManagerState {
  std::mutex mutex;
  bool initialised = false;
  HKEY root = HKEY_CURRENT_USER;
  std::string settings_key;
  std::string file;
};

ManagerState& manager_state() {
  static ManagerState* s = new ManagerState;  // outlives every session
  return *s;
}

}  // namespace

BlLogging::BlLogging() = default;
BlLogging::~BlLogging() { LogStop(); }

void BlLogging::LogStart(const char* log_name) {
  try {
    ManagerState& m = manager_state();
    fd::log::detail::SourceFactory source;
    {
      std::lock_guard<std::mutex> lock(m.mutex);
      // The manager's file name wins over the session's. Without one, "abc" gives "abc.log", and a
      // null or empty name gives "fleetdesk.log".
      file_ = !m.file.empty() ? m.file : std::string(log_name && *log_name ? log_name : "fleetdesk") + ".log";
      if (m.initialised) {
        // Root and key are captured by value, since the factory runs after the lock is released.
        source = [root = m.root, key = m.settings_key] { return fd::log::registry_settings(root, key); };
      }
    }
    // The factory is used only if the file has no sink yet; an existing sink keeps the settings it
    // has.
    fd::log::detail::sink_for(file_, source);
    started_ = true;
  } catch (...) {
    started_ = false;
  }
}

// Only closes the gate that LogWrite() checks; the sink stays in the table for other sessions.
void BlLogging::LogStop() { started_ = false; }

void BlLogging::LogWrite(unsigned long level, const char* format, ...) {
  if (!started_) return;
  va_list args;
  va_start(args, format);
  try {
    fd::log::detail::Sink* sink = fd::log::detail::sink_for(file_);
    // The filter comes before formatting, so a rejected record costs no formatting.
    if (sink->enabled(static_cast<unsigned>(level)))
      fd::log::detail::vwrite_record(*sink, static_cast<unsigned>(level), format, args);
  } catch (...) {
    // Logging never fails its caller.
  }
  va_end(args);
}

BlLogMgr& BlLogMgr::GetInstance() {
  static BlLogMgr mgr;
  return mgr;
}

bool BlLogMgr::Init(HKEY root, const char* settings_key, const char* log_file_name) {
  try {
    ManagerState& m = manager_state();
    std::string key = settings_key ? settings_key : "";
    std::string file;
    {
      std::lock_guard<std::mutex> lock(m.mutex);
      // An empty key still lets the file name below take effect.
      m.initialised = !key.empty();
      m.root = root;
      m.settings_key = key;
      m.file = log_file_name ? log_file_name : "";
      file = m.file;
    }
    // Rebinds a sink that may already exist, which the factory in LogStart() would not do. It runs
    // outside the lock, on local copies.
    if (!file.empty() && !key.empty()) fd::log::bind_settings(file, fd::log::registry_settings(root, key));
    return true;
  } catch (...) {
    return false;
  }
}

std::string BlLogMgr::file_name() const {
  ManagerState& m = manager_state();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.file;
}

long pmc_log_write(const char* category, NPmcJournal::ELogLevel level, const char* format, ...) {
  try {
    std::string cat = category && *category ? category : "general";
    std::string file = "pm_" + cat + ".log";
    fd::log::detail::Sink* sink = fd::log::detail::sink_for(file, [&cat] {
      // The category picks both the file and the level override: "spool" writes to "pm_spool.log"
      // and reads the level value "spool". Capturing by reference works because sink_for() calls
      // the factory before it returns.
      return fd::log::registry_settings(HKEY_CURRENT_USER, fd::log::default_settings_key(), cat);
    });
    if (!sink->enabled(static_cast<unsigned>(level))) return 0;
    va_list args;
    va_start(args, format);
    // The inner try lets va_end run even when writing throws.
    try {
      fd::log::detail::vwrite_record(*sink, static_cast<unsigned>(level), format, args);
    } catch (...) {
    }
    va_end(args);
  } catch (...) {
    // The journal never changes the caller's result.
  }
  return 0;
}
