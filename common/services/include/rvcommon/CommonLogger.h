// The one log session of the common services library.
#pragma once

#include <rvcommon_export.h>

#include <BlLogging.h>

// The library's logging object: made and started with the log name
// "Ravelin_Common" on the first call, kept until the library unloads; never
// null.  Records: level 1 error, 4 information, 8 debug, 16 trace.
RVCOMMON_EXPORT BlLogging* GetCommonLogger();
