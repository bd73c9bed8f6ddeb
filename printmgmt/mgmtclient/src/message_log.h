// The SOAP message log: every request the client posts and every response
// it goes on to parse (a fault answer is not logged) appended as one record
// to an XML file whose root is "KORRINiLog".  The file is a complete XML
// document between writes: each record is written over the root's end tag
// and followed by it again.  Secrets never reach the file: the text of
// password elements and settings, and job-template documents, are "****".
//
// One settings object per process, made on first use and guarded, like
// every record, by one process-wide re-entrant lock.
#pragma once

#include "NVxmiLog.h"
#include "frame_types.h"
#include "logged_serializer.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace NVxmi::detail {

inline constexpr unsigned long kDefaultLogLimit = 256 * 1024;

// TEXT (one XML element, or a document) with every secret text replaced by
// "****", as the markup of its root element; false when TEXT is not
// well-formed.
bool mask_log_secrets(std::string_view text, std::string& masked);

// Appends records to one log file.  The file is opened and closed for each
// record; it is created readable by its owner only.
class CMessageLogFile {
 public:
  void set_file_name(const std::string& path) { file_name_ = path; }
  // 1 a request record, anything else a response record.
  void set_kind(long kind) { kind_ = kind; }
  void set_max_size(unsigned long bytes) { max_size_ = bytes; }
  // Where the user of a record is read ("AuthUser"); not counted.
  void set_connector(NSoapToolKit::ISoapConnector* connector) { connector_ = connector; }

  // Appends TEXT (LENGTH bytes) as one record; false when nothing was
  // written (no file name, the file cannot be opened or written, or it
  // exists and is not a log this writer can append to).
  bool append_record(const char* text, std::size_t length);

 private:
  std::string user() const;
  // Copies the file to its twin with the extension "old"; failures ignored.
  void copy_to_old() const;

  std::string file_name_;
  long kind_ = 1;
  unsigned long max_size_ = 0;
  NSoapToolKit::ISoapConnector* connector_ = nullptr;
};

class CLogSetting final : public ILogSetting {
 public:
  void set_enabled(bool enabled) override;
  void set_file_name(const char* path) override;
  void set_max_size(unsigned long kilobytes) override;
  ~CLogSetting() override = default;
  void release() override { delete this; }

  bool enabled() const { return enabled_.load(); }
  unsigned long max_size() const { return max_size_; }
  // The request record from the serializer's log copy; CONNECTOR becomes
  // the connection whose user the following records carry.
  void log_request_copy(const CLoggedSerializer& serializer, ConnectorPtr connector);
  // The response record from the reader's envelope.
  void log_response_xml(ReaderPtr reader);
  // Writes TEXT as a record of KIND, with its secrets masked.
  void write_record(const char* text, std::size_t length, long kind);

 private:
  ConnectorPtr connector_;
  std::atomic<bool> enabled_{false};
  CDualString file_name_;
  CMessageLogFile writer_;
  unsigned long max_size_ = kDefaultLogLimit;
};

// The process-wide log lock.
std::recursive_mutex& log_lock();
// The process-wide settings, made on first use; RESULT (may be null) gets 0,
// or -3 with null when it cannot be made (or the process is ending).
CLogSetting* get_log_setting(long* result);

// The three hooks of the road of one request.  While logging is off they
// cost one flag test and no request copy is made.
void begin_request_log(CLoggedSerializer& serializer);
void log_request(CLoggedSerializer& serializer, ConnectorPtr connector);
void log_response(ReaderPtr reader);

}  // namespace NVxmi::detail
