// Result codes of the document library's factories and model operations.
#pragma once

namespace TLCore {

enum TLResult {
  eSuccess = 0,
  eOutOfMemory = 2,      // not enough memory
  eWriteFailed = 3,      // the file could not be opened or written
  eNotPermitted = 5,     // access denied, or the operation is not allowed here
  eDiskFull = 6,         // no space left on the disk
  eInvalidArgument = 9,  // null argument, unknown attribute or member, value refused
  eReadFailed = 11,      // the document could not be read
  eNotFound = 12,        // nothing there
  eAlreadyExists = 13,   // already present
};

}  // namespace TLCore
