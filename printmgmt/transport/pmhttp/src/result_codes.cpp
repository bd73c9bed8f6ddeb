/*
 * Turns file, errno, HTTP stack and HTTP status numbers into the result codes that callers see.
 * The file and stack mappings are constant tables searched by one helper, and each has its own
 * fallback for a number it does not list. An errno value takes a detour through the file table, so
 * both kinds of file failure end in the same codes. Nothing here keeps changing state, so the
 * functions can be called in any order and from several threads at once.
 */
#include "NHttpResult.h"

#include <cerrno>

namespace NHttpResult {
namespace {

struct Entry {
  unsigned long error;
  long code;
};

// N is deduced from the table, so a new row needs no count to be kept. The first match wins; row
// order does not matter as long as a number stands in one row only.
template <std::size_t N>
long look_up(const Entry (&table)[N], unsigned long error, long fallback) {
  for (const Entry& e : table)
    if (e.error == error) return e.code;
  return fallback;
}

constexpr Entry kFileErrors[] = {
    {0, OK},
    {2, FILE_NOT_FOUND},      {3, FILE_NOT_FOUND},      {15, FILE_NOT_FOUND},
    {20, FILE_NOT_FOUND},     {21, FILE_NOT_FOUND},     {51, FILE_NOT_FOUND},
    {53, FILE_NOT_FOUND},     {55, FILE_NOT_FOUND},     {64, FILE_NOT_FOUND},
    {67, FILE_NOT_FOUND},     {123, FILE_NOT_FOUND},
    {4, FILE_OPEN_FAILED},    {82, FILE_OPEN_FAILED},   {110, FILE_OPEN_FAILED},
    {5, ACCESS_DENIED},       {19, ACCESS_DENIED},      {26, ACCESS_DENIED},
    {65, ACCESS_DENIED},
    {14, OUT_OF_MEMORY},      {84, OUT_OF_MEMORY},
    {29, FILE_WRITE_FAULT},   {88, FILE_WRITE_FAULT},
    {30, FILE_READ_FAULT},
    {32, SHARING_VIOLATION},  {33, SHARING_VIOLATION},  {108, SHARING_VIOLATION},
    {39, DISK_FULL},          {112, DISK_FULL},
};

constexpr Entry kWinInetErrors[] = {
    {0, OK},
    {6, INVALID_HANDLE},
    {12002, TIMEOUT},
    {12003, EXTENDED_ERROR},
    {12004, INTERNAL_ERROR},
    {12005, INVALID_URL},
    {12009, INVALID_OPTION},
    {12013, INCORRECT_USER_NAME},
    {12014, INCORRECT_PASSWORD},
    {12016, INVALID_OPERATION},
    {12026, REQUEST_PENDING},
    {12028, ITEM_NOT_FOUND},
    {12029, CANNOT_CONNECT},
    {12030, CONNECTION_ABORTED},
    {12031, CONNECTION_RESET},
    {12037, CERT_DATE_INVALID},
    {12038, CERT_NAME_INVALID},
    {12039, REDIRECT_TO_HTTPS},
    {12040, REDIRECT_TO_HTTP},
    {12044, CLIENT_CERT_NEEDED},
    {12045, CERT_AUTHORITY_INVALID},
    {12150, HEADER_NOT_FOUND},
    {12157, SECURE_FAILURE},
    {12169, SECURE_FAILURE},
};

// The two stacks need separate tables because the same number can end differently: 12019 gives
// HANDLE_CLOSED here but STACK_ERROR through the WinInet table, while 12031 gives CONNECTION_RESET
// there and STACK_ERROR here.
constexpr Entry kWinHttpErrors[] = {
    {0, OK},
    {6, INVALID_HANDLE},
    {12002, TIMEOUT},
    {12004, INTERNAL_ERROR},
    {12005, INVALID_URL},
    {12006, INVALID_ARGUMENT},
    {12009, INVALID_OPTION},  {12011, INVALID_OPTION},
    {12018, HANDLE_CLOSED},   {12019, HANDLE_CLOSED},   {12100, HANDLE_CLOSED},
    {12101, HANDLE_CLOSED},   {12102, HANDLE_CLOSED},   {12103, HANDLE_CLOSED},
    {12154, HANDLE_CLOSED},   {12155, HANDLE_CLOSED},   {12172, HANDLE_CLOSED},
    {12029, CANNOT_CONNECT},
    {12030, CONNECTION_ABORTED},
    {12037, CERT_DATE_INVALID},
    {12038, CERT_NAME_INVALID},
    {12044, CLIENT_CERT_NEEDED},
    {12045, CERT_AUTHORITY_INVALID},
    {12057, SECURE_FAILURE},  {12157, SECURE_FAILURE},  {12169, SECURE_FAILURE},
    {12170, SECURE_FAILURE},  {12175, SECURE_FAILURE},  {12179, SECURE_FAILURE},
    {12150, HEADER_NOT_FOUND},
};

}  // namespace

long from_file_error(unsigned long error) { return look_up(kFileErrors, error, SYSTEM_ERROR); }

long from_errno(int error, bool reading) {
  // The errno values of file operations, named by the Windows-style numbers
  // the file map is keyed on.
  switch (error) {
    case 0: return from_file_error(0);
    case ENOENT: return from_file_error(2);
    case ENOTDIR: return from_file_error(3);
    case ENAMETOOLONG: return from_file_error(123);
    case ENXIO: case ENODEV: return from_file_error(21);
    case EMFILE: case ENFILE: return from_file_error(4);
    case EACCES: case EPERM: case EISDIR: return from_file_error(5);
    case EROFS: return from_file_error(19);
    case ENOMEM: return from_file_error(14);
    // EIO does not tell the direction, so the caller's flag picks it: 30 becomes FILE_READ_FAULT,
    // 29 becomes FILE_WRITE_FAULT.
    case EIO: return from_file_error(reading ? 30 : 29);
    case EBUSY: case ETXTBSY: case EWOULDBLOCK: return from_file_error(32);
    // A quota or file size limit counts as a full disk: EDQUOT goes to 112 and from there to
    // DISK_FULL.
    case ENOSPC: case EDQUOT: case EFBIG: return from_file_error(112);
    default: return SYSTEM_ERROR;
  }
}

long from_wininet_error(unsigned long error) { return look_up(kWinInetErrors, error, STACK_ERROR); }

long from_winhttp_error(unsigned long error) { return look_up(kWinHttpErrors, error, STACK_ERROR); }

long from_http_status(long status) {
  // Checked before the switch: 204 and 207 are OK, while 208 or a redirect such as 302 ends as
  // HTTP_STATUS_OTHER.
  if (status >= 200 && status <= 207) return OK;
  switch (status) {
    case 401: return HTTP_UNAUTHORIZED;
    case 404: return HTTP_NOT_FOUND;
    case 405: return INVALID_OPERATION;
    case 408: case 504: return TIMEOUT;
    case 500: return SOAP_FAULT;
    default: return HTTP_STATUS_OTHER;
  }
}

}  // namespace NHttpResult
