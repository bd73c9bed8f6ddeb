// Random GUIDs (version 4, RFC 4122 variant) from the kernel's random source.
#pragma once

#include <fd_uuid_export.h>

#include <string>

// The GUID record as callers know it: the field types are those callers
// print with "%08lX%04X%04X%02X...".
struct GUID {
  unsigned long Data1;
  unsigned short Data2;
  unsigned short Data3;
  unsigned char Data4[8];
};

namespace fd::uuid {

// Fills OUT with a new random GUID; false (OUT untouched) when the random
// source fails.
FD_UUID_EXPORT bool create(GUID& out);

FD_UUID_EXPORT bool is_null(const GUID& g);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower case.
FD_UUID_EXPORT std::string to_string(const GUID& g);

}  // namespace fd::uuid

// 0 (S_OK) with a new GUID in *OUT; a negative code when OUT is null or no
// GUID can be made.
FD_UUID_EXPORT long CoCreateGuid(GUID* out);
