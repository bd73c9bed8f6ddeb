// Minimal back end; the settings-driven filter and roll-over live in the
// writer that replaces this file.
#include "fd/log.h"

#include "BlLogging.h"
#include "fd/paths.h"
#include "pmcJournal.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace fd::log {
namespace {
std::mutex g_mutex;
}

bool enabled(const std::string&, unsigned level) { return (level & (kError | kWarning | kInfo)) != 0; }

void write(const std::string& file, unsigned level, const std::string& text) {
  if (!enabled(file, level)) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string dir = fd::paths::log_dir();
  if (!fd::paths::ensure_dir(dir)) return;
  FILE* f = std::fopen((dir + "/" + file).c_str(), "a");
  if (!f) return;
  std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
  std::fprintf(f, "%s %u %s\n", stamp, level, text.c_str());
  std::fclose(f);
}

void vwritef(const std::string& file, unsigned level, const char* format, va_list args) {
  if (!enabled(file, level) || !format) return;
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return;
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, args);
  write(file, level, buf.data());
}

void writef(const std::string& file, unsigned level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vwritef(file, level, format, args);
  va_end(args);
}

std::string mask(const std::string& secret) { return secret.empty() ? secret : "********"; }

std::string mask_url(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  auto at = url.find('@', scheme + 3);
  auto slash = url.find('/', scheme + 3);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return url;
  auto colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace fd::log

namespace {
std::mutex g_mgr_mutex;
std::string g_mgr_file;
}  // namespace

BlLogging::BlLogging() = default;
BlLogging::~BlLogging() { LogStop(); }

void BlLogging::LogStart(const char* log_name) {
  std::string mgr = BlLogMgr::GetInstance().file_name();
  file_ = !mgr.empty() ? mgr : std::string(log_name ? log_name : "fleetdesk") + ".log";
  started_ = true;
}

void BlLogging::LogStop() { started_ = false; }

void BlLogging::LogWrite(unsigned long level, const char* format, ...) {
  if (!started_) return;
  va_list args;
  va_start(args, format);
  fd::log::vwritef(file_, static_cast<unsigned>(level), format, args);
  va_end(args);
}

BlLogMgr& BlLogMgr::GetInstance() {
  static BlLogMgr mgr;
  return mgr;
}

bool BlLogMgr::Init(HKEY, const char*, const char* log_file_name) {
  std::lock_guard<std::mutex> lock(g_mgr_mutex);
  g_mgr_file = log_file_name ? log_file_name : "";
  return true;
}

std::string BlLogMgr::file_name() const {
  std::lock_guard<std::mutex> lock(g_mgr_mutex);
  return g_mgr_file;
}

long pmc_log_write(const char* category, NPmcJournal::ELogLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string file = std::string("pm_") + (category ? category : "general") + ".log";
  fd::log::vwritef(file, static_cast<unsigned>(level), format, args);
  va_end(args);
  return 0;
}
