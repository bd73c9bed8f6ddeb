#include <fd/xml/error.h>

#include <cerrno>
#include <cstdio>

namespace fd::xml {

HResult hresult_from_errno(int error) {
  // The Windows error numbers the callers look for in the low 16 bits.
  unsigned win = 0;
  switch (error) {
    case 0: return kOk;
    case ENOENT: win = 3; break;         // path not found
    case ENOTDIR: win = 3; break;
    case EACCES: case EPERM: case EROFS: win = 5; break;  // access denied
    case ENOMEM: win = 14; break;        // out of memory
    case ENOSPC: case EDQUOT: win = 112; break;  // disk full
    case EEXIST: win = 80; break;        // file exists
    case ENAMETOOLONG: win = 206; break;  // file name too long
    case EISDIR: win = 5; break;
    case EBUSY: win = 32; break;         // sharing violation
    case EINVAL: win = 87; break;        // invalid parameter
    default: win = 31; break;            // device not functioning (general failure)
  }
  return hr(0x80070000u | win);
}

std::string ComError::message_for(HResult code) {
  switch (code) {
    case kOk: return "The operation completed successfully.";
    case kFail: return "Unspecified error";
    case kNotImplemented: return "Not implemented";
    case kNoInterface: return "No such interface supported";
    case kPointer: return "Invalid pointer";
    case kUnexpected: return "Catastrophic failure";
    case kInvalidArg: return "The parameter is incorrect.";
    case kOutOfMemory: return "Not enough memory resources are available to complete this operation.";
    case kAccessDenied: return "Access is denied.";
    case kFileNotFound: return "The system cannot find the file specified.";
    case kPathNotFound: return "The system cannot find the path specified.";
    case kDiskFull: return "There is not enough space on the disk.";
    case kClassNotRegistered: return "Class not registered";
    case kParseError: return "The document is not well-formed XML.";
    default: {
      char buf[64];
      snprintf(buf, sizeof buf, "Unknown error 0x%08X", static_cast<unsigned>(code));
      return buf;
    }
  }
}

ComError::ComError(HResult code, std::string text)
    : code_(code), text_(text.empty() ? message_for(code) : std::move(text)) {}

}  // namespace fd::xml
