// Result codes of the transport layer (HTTP client and SOAP toolkit) and the
// maps that turn the stacks' error numbers and HTTP status codes into them.
// Callers rely on the numbers exactly.
#pragma once

#include <pmhttp_export.h>

namespace NHttpResult {

enum ECode : long {
  OK = 0,
  XML_FAILED = -1,
  INVALID_ARGUMENT = -2,
  OUT_OF_MEMORY = -3,
  NO_INTERFACE = -4,
  TRANSPORT_NOT_INSTALLED = -5,
  NOT_SENT = -6,
  HANDLE_CLOSED = -7,
  TARGET_CLOSED = -8,
  SYSTEM_ERROR = -10,
  FILE_OPEN_FAILED = -51,
  FILE_WRITE_FAULT = -52,
  FILE_READ_FAULT = -53,
  DISK_FULL = -54,
  FILE_NOT_FOUND = -55,
  ACCESS_DENIED = -56,
  SHARING_VIOLATION = -57,
  LOOP_LIMIT = -700,
  TIMEOUT = -701,
  EXTENDED_ERROR = -702,
  INTERNAL_ERROR = -703,
  INVALID_URL = -704,
  INVALID_OPTION = -705,
  INCORRECT_USER_NAME = -706,
  INCORRECT_PASSWORD = -707,
  INVALID_OPERATION = -708,
  REQUEST_PENDING = -709,
  ITEM_NOT_FOUND = -710,
  CANNOT_CONNECT = -711,
  CONNECTION_ABORTED = -712,
  CERT_DATE_INVALID = -713,
  CERT_NAME_INVALID = -714,
  REDIRECT_TO_HTTPS = -715,
  REDIRECT_TO_HTTP = -716,
  CLIENT_CERT_NEEDED = -717,
  CERT_AUTHORITY_INVALID = -718,
  STACK_ERROR = -719,
  HTTP_STATUS_OTHER = -720,
  HTTP_UNAUTHORIZED = -721,
  HTTP_NOT_FOUND = -722,
  HEADER_NOT_FOUND = -732,
  CONNECTION_RESET = -733,
  SECURE_FAILURE = -748,
  INVALID_HANDLE = -749,
  CANCELLED_BY_CALLBACK = -750,
  SOAP_FAULT = -901,
  XML_ORDER = -930,
  UNEXPECTED = -9999,
};

// Windows-style error number of a file or system operation -> code.
PMHTTP_EXPORT long from_file_error(unsigned long error);
// The same for an errno value of a file operation (reading selects the read
// fault for EIO, else the write fault).
PMHTTP_EXPORT long from_errno(int error, bool reading);
// Error number of the linked (WinINet-style) back end -> code.
PMHTTP_EXPORT long from_wininet_error(unsigned long error);
// Error number of the runtime-bound (WinHTTP-style) back end -> code (before the
// certificate refinement that back end applies to -748).
PMHTTP_EXPORT long from_winhttp_error(unsigned long error);
// HTTP status of a posted SOAP message -> code.
PMHTTP_EXPORT long from_http_status(long status);

}  // namespace NHttpResult
