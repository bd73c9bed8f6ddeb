/*
 * Asks a device for a block of system data over SOAP and hands it to the caller in memory or in a
 * file. The memory form of get_system_data sends the request, decodes the base64 Data blocks of
 * the answer and joins them in one buffer. The file form calls the memory form first and touches
 * the disk only once the data is complete. Both run under the object's lock(), and failed file
 * steps become the client's negative codes through file_error_code.
 */
#include "system_data.h"

#include "base64.h"
#include "frame_types.h"
#include "namespaces.h"
#include "string_buffer.h"

#include <fd/paths.h>
#include <pmcJournal.h>

#include <cerrno>
#include <new>
#include <string>

namespace NVxmi::detail {
namespace {

const std::string& data_namespace() {
  static const std::string ns = fd::product::maker_namespace("/2005/12/vxm/management/systemData");
  return ns;
}

// Logs the failed file step FORMAT for PATH with the errno ERROR and answers
// its code.
long report_file_error(const char* format, const char* path, int error) {
  pmc_log_write(kCategory, NPmcJournal::LOG_ERROR, format, path, error);
  // This is 0 when ERROR is 0, so a caller must pick its own code for a failure that left no
  // errno.
  return file_error_code(error);
}

}  // namespace

long file_error_code(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return -55;
    case EMFILE:
    case ENFILE:
      return -51;
    case EACCES:
    case EPERM:
    case EROFS:
      return -56;
    case ENOMEM:
      return -3;
    case EIO:
      return -52;
    case ENOSPC:
    case EDQUOT:
      return -54;
    case EBUSY:
    case ETXTBSY:
      return -57;
    default:
      return -10;
  }
}

ISystemDataManagement* CSystemDataManagement::create(const ISoapParameter* parameter, long* result) {
  return create_management(parameter, kServiceName, false, result,
                           [] { return new (std::nothrow) CSystemDataManagement(); });
}

long CSystemDataManagement::get_system_data(const char* data_type, long response_type, IPmcStringBuffer<char>** data,
                                            IFault** fault) {
  CLogScope log("get_system_data(memory)");
  CCriticalSectionLock held(lock());
  if (!data_type || !fault) return -2;
  // MIME content is refused here, before any request is sent; the code below reads only data
  // carried in the SOAP body.
  if (response_type == kMimeContent) return -5;
  CSoapCall call;
  call.operation = "GetSystemData";
  call.ns = data_namespace();
  call.prefix = "sdt";
  call.write_body = [&](CLoggedSerializer& out) {
    out.StartElement("DataType", call.ns.c_str(), "NONE", "sdt");
    out.WriteString(data_type);
    out.EndElement();
    out.StartElement("ResponseType", call.ns.c_str(), "NONE", "sdt");
    out.WriteString(response_type == kSoapBody ? "SOAPBody" : "MIMEContent");
    out.EndElement();
  };
  IPmcStringBuffer<char>* read = nullptr;
  long result = run_call(call, fault, response_selection(data_namespace()), [&](fd::xml::Document& document) {
    if (!data) return -2L;
    CAutoRelease<IPmcStringBuffer<char>> answer(create_string_buffer());
    CAutoRelease<IPmcStringBuffer<char>> work(create_string_buffer());
    if (!answer || !work) return -3L;
    fd::xml::NodeList blocks = document.selectNodes("//vxm:GetSystemDataResponse/vxm:Data");
    // An answer without a Data block, a block without text and a block that decodes to nothing all
    // give -671, so success means at least one byte.
    if (blocks.length() == 0) return -671L;
    // Each block is decoded on its own and then joined in document order: "QUJD" and "REVG" give
    // "ABC" and then "ABCDEF".
    for (long i = 0; i < blocks.length(); ++i) {
      std::string text = blocks.item(i).text();
      if (text.empty()) return -671L;
      // The first block is decoded straight into the answer: one copy less
      // of what may be a large block.
      IPmcStringBuffer<char>* into = i == 0 ? answer.get() : work.get();
      if (long r = decode_base64(into, text.data(), text.size()); r != 0) return r;
      if (into->length() == 0) return -671L;
      if (i == 0) continue;
      if (answer->append(work.get()) != 0) return -3L;
      work->assign(nullptr, 0);
    }
    // Until this detach the early returns above free both buffers, so a bad later block never
    // leaves half an answer behind.
    read = answer.detach();
    return 0L;
  });
  if (result == 0) *data = read;
  return result;
}

long CSystemDataManagement::get_system_data(const char* data_type, long response_type, const char* path,
                                            IFault** fault) {
  if (!path || !*path) return -2;
  CLogScope log("get_system_data(file)");
  // The memory form takes the same lock() again on this thread, so this relies on a lock its
  // holder can enter twice.
  CCriticalSectionLock held(lock());
  IPmcStringBuffer<char>* raw = nullptr;
  if (long r = get_system_data(data_type, response_type, &raw, fault); r != 0) return r;
  CAutoRelease<IPmcStringBuffer<char>> data(raw);
  // The whole block is written to a new file beside PATH that replaces it
  // only when complete: a failed write leaves an earlier file as it was.
  std::string content(data->c_str() ? data->c_str() : "", data->length());
  std::string error;
  // Cleared so that a value left by an earlier call is not taken for the cause of this failure.
  errno = 0;
  if (fd::paths::write_file_atomic(path, content, 0644, &error)) return 0;
  int saved = errno;
  // The start of the error text tells a file that could not be opened from one that failed later;
  // this picks the log line and the fallback code.
  bool created = !(error.rfind("cannot create", 0) == 0 || error.rfind("cannot open", 0) == 0);
  long code = report_file_error(created ? "failed to ::WriteFile[%s](GetLastError = %d)"
                                        : "failed to ::CreateFile[%s](GetLastError = %d)",
                                path, saved);
  if (code != 0) return code;
  // Reached only with errno 0. With EACCES, for example, -56 has already been returned above.
  return created ? -52 : -7;
}

}  // namespace NVxmi::detail
