// The SOAP message log of the management-service client: one object per
// process switches it on and off, names the file and limits its size.  The
// object belongs to the library (callers never release it); the library
// ends it when the process ends.
//
// The virtual operations are declared in the order callers rely on; do not
// reorder them.
#pragma once

namespace NVxmi {

class ILogSetting {
 public:
  virtual void set_enabled(bool enabled) = 0;
  // Full path of the log file; null clears it (nothing is written then).
  virtual void set_file_name(const char* path) = 0;
  // The size limit in kilobytes; 0 leaves the limit as it is.
  virtual void set_max_size(unsigned long kilobytes) = 0;
  virtual ~ILogSetting() = default;
  virtual void release() = 0;
};

}  // namespace NVxmi
