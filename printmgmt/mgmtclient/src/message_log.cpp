#include "message_log.h"

#include <fd/paths.h>
#include <fd/xml/dom.h>
#include <fd/xml/text.h>
#include <pmcJournal.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

namespace NVxmi::detail {

namespace {

constexpr std::string_view kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><KORRINiLog>";
constexpr std::string_view kRootEnd = "</KORRINiLog>";
constexpr const char kMask[] = "****";

bool contains_password(std::string_view name) { return name.find("Password") != std::string_view::npos; }

// Secrets of one element: a password element or setting, a job-template
// document (the inner "JobTemplate" element, Base64 that can carry the
// passwords of destinations), or the material of a key being added (the
// inner "Key" of an AddKey's "Key", which can hold a private key).
bool is_secret(const fd::xml::Node& element) {
  std::string name = element.baseName();
  if (contains_password(name)) return true;
  if (name == "Attribute") {
    std::optional<std::string> setting = element.getAttribute("name");
    return setting && contains_password(*setting);
  }
  if (name == "JobTemplate") {
    fd::xml::Node parent = element.parentNode();
    return parent && parent.nodeType() == fd::xml::NODE_ELEMENT && parent.baseName() == "JobTemplate";
  }
  if (name == "Key") {
    fd::xml::Node parent = element.parentNode();
    if (!parent || parent.nodeType() != fd::xml::NODE_ELEMENT || parent.baseName() != "Key") return false;
    fd::xml::Node operation = parent.parentNode();
    return operation && operation.nodeType() == fd::xml::NODE_ELEMENT && operation.baseName() == "AddKey";
  }
  return false;
}

void mask_element(const fd::xml::Node& element) {
  if (is_secret(element)) {
    if (element.hasChildNodes()) element.setText(kMask);
    return;
  }
  for (fd::xml::Node child = element.firstChild(); child; child = child.nextSibling())
    if (child.nodeType() == fd::xml::NODE_ELEMENT) mask_element(child);
}

// TEXT as an attribute value: what XML cannot carry (a control byte, a byte
// that is not UTF-8) becomes U+FFFD, so that the log stays loadable.
std::string escaped_attribute(const std::string& given) {
  std::string buffer;
  const std::string_view text = fd::xml::carriable(given, buffer);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return std::string(text, n);
}

bool write_all(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return true;
}

// Closes the descriptor it holds when the scope ends.
class FileHolder {
 public:
  explicit FileHolder(int fd) : fd_(fd) {}
  ~FileHolder() { close(); }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    close();
    fd_ = fd;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// True when the file ends with the root's end tag, the mark of a log this
// writer made and left complete.
bool ends_with_root_end(int fd, off_t size) {
  if (size < static_cast<off_t>(kRootEnd.size())) return false;
  char tail[kRootEnd.size()];
  if (::pread(fd, tail, sizeof tail, size - static_cast<off_t>(sizeof tail)) != static_cast<ssize_t>(sizeof tail))
    return false;
  return std::string_view(tail, sizeof tail) == kRootEnd;
}

}  // namespace

bool mask_log_secrets(std::string_view text, std::string& masked) {
  try {
    fd::xml::Document document;
    if (!document.loadXML(text)) return false;
    fd::xml::Node root = document.documentElement();
    if (!root) return false;
    mask_element(root);
    masked = root.xml();
    return true;
  } catch (...) {
    return false;
  }
}

// ------------------------------------------------------------------ writer

std::string CMessageLogFile::user() const {
  if (!connector_) return {};
  NSoapToolKit::CSoapVariant value = connector_->GetProperty("AuthUser");
  switch (value.vt) {
    case NSoapToolKit::CSoapVariant::VT_BSTR: return value.bstrVal;
    case NSoapToolKit::CSoapVariant::VT_I4: return std::to_string(value.lVal);
    case NSoapToolKit::CSoapVariant::VT_BOOL: return value.boolVal ? "-1" : "0";
    default: return {};
  }
}

void CMessageLogFile::copy_to_old() const {
  std::string old = file_name_;
  std::size_t slash = old.rfind('/');
  std::size_t dot = old.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) old.erase(dot);
  old += ".old";
  std::string content;
  if (!fd::paths::read_file(file_name_, content)) return;
  fd::paths::write_file_atomic(old, content, 0600);
}

namespace {

// Puts the root's end tag back at AT after a write that failed part-way
// (a full disk), dropping what that write left after AT: the log stays a
// complete document and later records can be appended.  Cutting the file
// first gives back the room the failed write took.
void restore_root_end(int fd, off_t at) {
  if (::ftruncate(fd, at) == 0) write_all(fd, kRootEnd, at);
}

// Starts a log in the empty file FD: the header and the root's end tag.  A
// file the header cannot be written to is removed, so that the next record
// starts it again instead of finding a log that is not complete.
bool start_log(int fd, const char* path) {
  std::string start(kHeader);
  start += kRootEnd;
  if (write_all(fd, start, 0)) return true;
  ::unlink(path);
  return false;
}

}  // namespace

bool CMessageLogFile::append_record(const char* text, std::size_t length) {
  if (file_name_.empty() || (!text && length)) return false;
  const char* path = file_name_.c_str();
  FileHolder file(::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  off_t at = 0;
  if (file.get() >= 0) {
    if (!start_log(file.get(), path)) return false;
    at = static_cast<off_t>(kHeader.size());
  } else {
    if (errno != EEXIST) return false;
    file.reset(::open(path, O_RDWR | O_CLOEXEC));
    if (file.get() < 0) return false;
    off_t size = ::lseek(file.get(), 0, SEEK_END);
    if (size < 0) return false;
    // Anything else in the place of the log is left as it is.
    if (!ends_with_root_end(file.get(), size)) {
      pmc_log_write(kCategory, NPmcJournal::LOG_ERROR,
                    "[message log] %s is not a complete message log; no record written", path);
      return false;
    }
    at = size - static_cast<off_t>(kRootEnd.size());
  }

  const char* name = kind_ == 1 ? "SoapRequest" : "SoapResponse";
  std::string record;
  record.reserve(length + 160);
  record.append("<").append(name);
  record.append(" time=\"").append(local_time());
  record.append("\" ProcessID=\"").append(std::to_string(::getpid()));
  record.append("\" ThreadID=\"").append(std::to_string(::gettid()));
  record.append("\" UserID=\"").append(escaped_attribute(user())).append("\">");
  record.append(text ? text : "", length);
  record.append("</").append(name).append(">");
  record.append(kRootEnd);

  // Past the limit the log starts again; a file that holds no record yet
  // is not copied over the last full one.
  off_t current = at + static_cast<off_t>(kRootEnd.size());
  if (record.size() + static_cast<unsigned long>(current) >= max_size_ &&
      at > static_cast<off_t>(kHeader.size())) {
    file.close();
    copy_to_old();
    file.reset(::open(path, O_RDWR | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0) return false;
    if (!start_log(file.get(), path)) return false;
    at = static_cast<off_t>(kHeader.size());
  }
  if (write_all(file.get(), record, at)) return true;
  restore_root_end(file.get(), at);
  return false;
}

// ---------------------------------------------------------------- settings

void CLogSetting::set_enabled(bool enabled) {
  std::lock_guard<std::recursive_mutex> held(log_lock());
  enabled_ = enabled;
}

void CLogSetting::set_file_name(const char* path) {
  std::lock_guard<std::recursive_mutex> held(log_lock());
  file_name_.assign(path);
}

void CLogSetting::set_max_size(unsigned long kilobytes) {
  std::lock_guard<std::recursive_mutex> held(log_lock());
  if (kilobytes != 0) max_size_ = kilobytes * 1024;
}

void CLogSetting::write_record(const char* text, std::size_t length, long kind) {
  if (!enabled() || !text) return;
  std::lock_guard<std::recursive_mutex> held(log_lock());
  std::string masked;
  // A text that is not well-formed would break the file: it is not logged.
  if (!mask_log_secrets(std::string_view(text, length), masked)) return;
  const char* name = file_name_.narrow();
  writer_.set_file_name(name ? name : "");
  writer_.set_kind(kind);
  writer_.set_max_size(max_size_);
  writer_.set_connector(connector_ ? connector_.get() : nullptr);
  writer_.append_record(masked.data(), masked.size());
}

void CLogSetting::log_request_copy(const CLoggedSerializer& serializer, ConnectorPtr connector) {
  std::lock_guard<std::recursive_mutex> held(log_lock());
  std::string text;
  if (!serializer.get_log_text(text)) return;
  connector_ = std::move(connector);
  write_record(text.data(), text.size(), 1);
}

void CLogSetting::log_response_xml(ReaderPtr reader) {
  std::lock_guard<std::recursive_mutex> held(log_lock());
  try {
    if (!reader) return;
    fd::xml::Node envelope;
    reader->GetEnvelope(&envelope);
    if (!envelope) return;
    std::string text = envelope.xml();
    write_record(text.data(), text.size(), 2);
  } catch (...) {
    // A response whose text cannot be taken is not logged; the operation
    // goes on.
  }
}

// ------------------------------------------------------------ process-wide

namespace {

// The settings of the process, ended once when the process ends; after
// that no hook writes anything.
struct LogSettingHolder {
  CLogSetting* setting = nullptr;
  bool ended = false;
  ~LogSettingHolder() {
    std::lock_guard<std::recursive_mutex> held(log_lock());
    if (setting) setting->release();
    setting = nullptr;
    ended = true;
  }
};

LogSettingHolder& holder() {
  static LogSettingHolder instance;
  return instance;
}

}  // namespace

std::recursive_mutex& log_lock() {
  // Never destroyed: hooks of threads still running at process end may take it.
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

CLogSetting* get_log_setting(long* result) {
  std::recursive_mutex& lock = log_lock();
  std::lock_guard<std::recursive_mutex> held(lock);
  LogSettingHolder& h = holder();
  if (!h.setting && !h.ended) h.setting = new (std::nothrow) CLogSetting;
  if (result) *result = h.setting ? 0 : -3;
  return h.setting;
}

void begin_request_log(CLoggedSerializer& serializer) {
  CLogSetting* setting = get_log_setting(nullptr);
  if (setting && setting->enabled()) serializer.start_log_copy();
}

void log_request(CLoggedSerializer& serializer, ConnectorPtr connector) {
  CLogSetting* setting = get_log_setting(nullptr);
  if (setting && setting->enabled()) setting->log_request_copy(serializer, std::move(connector));
}

void log_response(ReaderPtr reader) {
  CLogSetting* setting = get_log_setting(nullptr);
  if (setting && setting->enabled()) setting->log_response_xml(std::move(reader));
}

}  // namespace NVxmi::detail
