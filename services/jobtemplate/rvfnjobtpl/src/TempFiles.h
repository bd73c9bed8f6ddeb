// The temporary job-template files of the module: "JT" + local time
// "%Y%m%d%H%M%S" + ".xml", or with one letter "A".."Z" before ".xml" when
// that name is taken, in the user's private temporary folder.  Each file is
// created exclusively (the name is taken by creating it, so two callers never
// share a file and nothing planted there is reused).
#pragma once

#include <rvfnjobtpl_export.h>

#include <ctime>
#include <string>

namespace rvfnjobtpl::detail {

enum class TempResult { kCreated, kAllTaken, kFailed };

// Creates in FOLDER (ending in "/") the first free name of the time NOW with
// CONTENT; PATH receives it.  kAllTaken when the plain name and all 26
// letters exist; kFailed when a name is free but cannot be created.
RVFNJOBTPL_EXPORT TempResult CreateJTFileAt(const std::string& folder, std::time_t now, const std::string& content,
                                            std::string& path);

// The same in the module's temporary folder at the current time; when every
// name of this second is taken it tries the next seconds, a few times, then
// gives up.  False (PATH empty) on failure.
RVFNJOBTPL_EXPORT bool CreateTempJTFile(const std::string& content, std::string& path);

// A new empty file of a name unique to the caller in the module's temporary
// folder, which a device answer is written to ("~JT_temp" + random + ".xml");
// empty on failure.
RVFNJOBTPL_EXPORT std::string MakeAnswerFile();

// Appends the lines of the file PATH to OUT without their line ends (LF or
// CR LF), each followed by SEPARATOR, then deletes the file.  False when the
// file cannot be opened or read; the file then stays.
RVFNJOBTPL_EXPORT bool ReadLines(const std::string& path, const char* separator, std::string& out);

// For tests: the next COUNT calls of ReadLines fail as a read error does
// (the file stays), which no test can otherwise bring about for a file the
// module has just written.
RVFNJOBTPL_EXPORT void FailNextLineReads(int count);

}  // namespace rvfnjobtpl::detail
