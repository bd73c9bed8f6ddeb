// The printer-management line's core services: strings, locks, lists,
// buffers and loading of libraries.
#pragma once

#include <pmccore_export.h>

#include "CPmcCriticalSection.h"
#include "CPmcReadWriteLock.h"
#include "CPmcString.h"
#include "IPmcPtrList.h"
#include "IPmcStringBuffer.h"

extern "C" {

// Loads the library at PATH (ordinal 1).  A product file name ("dir/foo.dll")
// is mapped to the platform's file in the same folder ("dir/libfoo.so"); any
// other file name with a folder (a device add-on "dir/name.xao") is loaded by
// that path as it is; a bare name is looked up in the product's library
// folder only.  FLAGS is
// accepted for compatibility and ignored.  Null when it cannot be loaded.
PMCCORE_EXPORT void* pmc_load_library(const char* path, unsigned long flags);

// Releases a handle of pmc_load_library (ordinal 2); FLAGS must be 0.
// 0 on success, -1 for a null handle or when the loader refuses.
PMCCORE_EXPORT long pmc_free_library(void* handle, unsigned long flags);

}  // extern "C"
