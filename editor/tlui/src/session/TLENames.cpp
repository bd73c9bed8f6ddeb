// Unique, time-stamp and temporary file names.
#include "TLESession.h"

#include <fd/paths.h>
#include <fd/uuid.h>

#include <sys/time.h>

#include <cstdio>
#include <ctime>

// Falls back to the time stamp when no GUID can be made, so OUT gets a name either way.
void TLEMakeUniqueName(std::string& out) {
  GUID g{};
  if (CoCreateGuid(&g) != 0) {
    TLEMakeTimeStampName(out);
    return;
  }
  // 8 + 4 + 4 + 8 * 2 hexadecimal digits make 32 characters, plus the terminator.
  char text[33];
  std::snprintf(text, sizeof text, "%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                g.Data1 & 0xFFFFFFFFul, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  out = text;
}

void TLEMakeTimeStampName(std::string& out) {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char text[64];
  // The milliseconds take four digits, so 14:07:09.042 ends in 1407090042; two calls within one
  // millisecond give the same name.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%04d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_usec / 1000));
  out = text;
}

void TLEMakeTempFileName(std::string& out) {
  std::string folder = fd::paths::private_temp_dir();
  // An empty OUT tells the caller that there is no private folder.
  out = folder.empty() ? std::string() : fd::paths::make_temp_file(folder, "~ex", ".tmp");
}
