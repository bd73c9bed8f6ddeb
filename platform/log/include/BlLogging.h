// Application-line logging: a session object per module and the process-wide
// manager that points it at its settings and file.
#pragma once

#include <fd_log_export.h>

#include "fd/hive.h"

#include <string>

class FD_LOG_EXPORT BlLogging {
 public:
  BlLogging();
  virtual ~BlLogging();
  BlLogging(const BlLogging&) = delete;
  BlLogging& operator=(const BlLogging&) = delete;

  // Starts the session; records go to "<log name>.log" unless the manager
  // was given a file name.
  void LogStart(const char* log_name);
  void LogStop();
  // printf-style; levels 1 error, 2 warning, 4 information, 8 debug, 16 trace.
  void LogWrite(unsigned long level, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  std::string file_;
  bool started_ = false;
};

class FD_LOG_EXPORT BlLogMgr {
 public:
  static BlLogMgr& GetInstance();
  // Points the manager at the settings key (log size and level) under ROOT
  // and the log file name that sessions of this process write to.
  bool Init(HKEY root, const char* settings_key, const char* log_file_name);

  std::string file_name() const;

 private:
  BlLogMgr() = default;
};
