/*
 * Holds what the back ends share: the target with its settings and connection, and the request
 * that queues headers, sends and hands out the response. A send gathers the target's settings into
 * a setup, leaves the transfer to the derived send_request, and finds the whole response in memory
 * afterwards. The readers then take the body from there piece by piece, moving one shared read
 * position, so a part once read is not delivered again. Sends on one target run one at a time
 * under its send lock, while a separate state lock guards its connection and origin.
 */
#include "request_base.h"

#include "NHttpResult.h"
#include "body_file.h"
#include "buffer.h"
#include "oplog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NHttp::detail {
namespace {

// Header names are compared without regard to case, as HTTP requires.
bool same_name(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// An interval and a callback come together or not at all: 0 with null and 4096 with a function
// pass, while 4096 with null is refused.
bool interval_matches(unsigned long interval, HttpProgressCallback callback) {
  return (interval == 0) == (callback == nullptr);
}

}  // namespace

// ---- target ----

TargetBase::TargetBase(const CurlApi& api, const char* host, uint16_t port)
    : api_(api), host_(host), port_(port) {}

// The settings belong to the target and end with it. Requests read the same store, so a change
// made here affects the next send.
long TargetBase::query_interface(const char* id, void** out) {
  if (!is_settings_id(id) || !out) return -4;
  *out = static_cast<IHttpSettings*>(&store_);
  return 0;
}

long TargetBase::query_interface(const char* id, void** out) const {
  if (!is_settings_id(id) || !out) return -4;
  *out = const_cast<IHttpSettings*>(static_cast<const IHttpSettings*>(&store_));
  return 0;
}

// Takes ownership of the target: it comes back open, or it is destroyed and null is returned.
// Without a parameter a temporary one supplies the default settings and is freed once open has
// copied them.
IHttpTarget* TargetBase::open_or_destroy(TargetBase* target, const IHttpParameter* parameter,
                                         bool copy_dialog_settings) {
  if (!target) return nullptr;
  IHttpParameter* fallback = parameter ? nullptr : create_http_parameter();
  const IHttpParameter* use = parameter ? parameter : fallback;
  bool ok = use && target->open(*use, copy_dialog_settings);
  if (fallback) fallback->destroy();
  if (!ok) {
    // Logged before destroy(), because the host name lives in the target.
    pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to open a session for %s",
                  target->host_.c_str());
    target->destroy();
    return nullptr;
  }
  return target;
}

bool TargetBase::open(const IHttpParameter& parameter, bool copy_dialog_settings) {
  copy_connection_settings(parameter, store_);
  // The dialog settings are not part of IHttpParameter itself, so they are fetched through its
  // settings interface.
  if (copy_dialog_settings) {
    void* out = nullptr;
    if (parameter.query_interface(kSettingsIdAlt, &out) == 0 && out) {
      auto* from = static_cast<IHttpSettings*>(out);
      store_.set_error_dialogs(from->get_error_dialogs());
      store_.set_owner_window(from->get_owner_window());
    }
  }
  system_proxy_ = parameter.get_proxy_mode() == 1;
  // Built and checked before the lock is taken, so a failure leaves the target without a transfer,
  // that is, closed.
  auto transfer = std::make_unique<Transfer>(api_);
  if (!transfer->valid()) return false;
  std::lock_guard<std::mutex> lock(state_mutex_);
  transfer_ = std::move(transfer);
  connect_host_ = host_;
  // Port 0 means the default of the scheme: 443 with SSL, 80 without. A given port such as 8443 is
  // used as it is.
  connect_port_ = port_ ? port_ : (store_.get_use_ssl() ? 443 : 80);
  return true;
}

// Dropping the transfer is what marks the target as closed; is_closed tests for nothing else.
void TargetBase::close() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  transfer_.reset();
}

bool TargetBase::is_closed() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return !transfer_;
}

// Scheme, host and port change under one lock, so that origin() never combines the old host with
// the new scheme. The host_ given at creation stays unchanged.
void TargetBase::repoint(bool ssl, const std::string& host, uint16_t port) {
  std::lock_guard<std::mutex> lock(state_mutex_);
  // A new connection: nothing negotiated with the old peer is carried over.
  transfer_ = std::make_unique<Transfer>(api_);
  connect_host_ = host;
  connect_port_ = port;
  store_.set_use_ssl(ssl);
}

std::string TargetBase::origin() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  return origin_of(store_.get_use_ssl(), connect_host_, connect_port_);
}

// ---- request ----

RequestBase::RequestBase(TargetBase& target, const char* verb, const char* object_name,
                         const char** accept_types)
    : target_(target), settings_(target.settings()), verb_(verb), path_(object_name) {
  // An object name without a leading slash gets one, so "jobs/1" becomes "/jobs/1"; an empty one
  // stays empty.
  if (!path_.empty() && path_.front() != '/') path_.insert(path_.begin(), '/');
  // The list ends at its first null entry, and a null list means no accept types.
  for (const char** a = accept_types; a && *a; ++a) accept_.emplace_back(*a);
}

// Reads the settings afresh on each call, so a change made between two passes, such as an accepted
// certificate error, takes effect in the next one. The body and progress pointers are only
// borrowed and must outlive the transfer.
TransferSetup RequestBase::make_setup(const std::string& url, const std::string& verb, BodySource* body,
                                    ProgressReporter* progress, bool send_credentials) {
  TransferSetup setup;
  setup.url = url;
  setup.verb = verb;
  setup.headers = queued_;
  setup.accept_types = accept_;
  setup.reload = settings_.get_reload();
  setup.user_agent = settings_.user_agent();
  setup.security_option = settings_.get_security_option();
  setup.connect_timeout_ms = settings_.get_connect_timeout();
  setup.send_timeout_ms = settings_.get_send_timeout();
  setup.receive_timeout_ms = settings_.get_receive_timeout();
  // Retries 0 and 1 both mean the first address only.
  setup.connect_attempts = std::max<int32_t>(1, settings_.get_connect_retries());
  std::string proxy = settings_.proxy_server();
  if (!proxy.empty()) {
    // A bare IPv6 address needs brackets to keep its colons apart from the port: "::1" with port
    // 8080 becomes "[::1]:8080". One already in brackets is left alone.
    bool v6 = proxy.find(':') != std::string::npos && proxy.front() != '[';
    setup.proxy = (v6 ? "[" + proxy + "]" : proxy) + ":" + std::to_string(settings_.get_proxy_port());
  }
  setup.use_system_proxy = target_.use_system_proxy();
  if (send_credentials) {
    setup.user = settings_.user_name();
    setup.password = settings_.password();
  }
  // The proxy's credentials are passed on even when the server's are held back by
  // send_credentials.
  setup.proxy_user = settings_.proxy_user_name();
  setup.proxy_password = settings_.proxy_password();
  setup.body = body;
  setup.progress = progress;
  return setup;
}

// Reading starts again at the beginning of the new body.
void RequestBase::keep_response(TransferResult&& result) {
  response_ = std::move(result);
  have_response_ = true;
  read_pos_ = 0;
}

void RequestBase::forget_response() {
  response_ = TransferResult{};
  have_response_ = false;
  read_pos_ = 0;
}

// The public send methods all come through here. The lock is held for the whole send, including
// redirects and questions to the user, so other requests of the same target wait.
long RequestBase::guarded_send(BodySource* body, ProgressReporter* progress, long* status) {
  std::lock_guard<std::mutex> lock(target_.send_mutex());
  // The previous response never stands in for this one.
  forget_response();
  long r = send_request(body, progress, status);
  // Queued headers serve one successful send. After a failure they stay, so the caller can send
  // again without setting them anew.
  if (r == 0) queued_.clear();
  return r;
}

long RequestBase::send(long* status) {
  std::string name = op_name("send");
  OpLog log(name.c_str());
  if (!status) return -2;
  return guarded_send(nullptr, nullptr, status);
}

long RequestBase::send(const void* data, unsigned long size, long* status, unsigned long interval,
                       HttpProgressCallback callback, long user) {
  std::string name = op_name("send");
  OpLog log(name.c_str());
  // An empty body is refused here; a request without one goes through send(status).
  if (!data || size == 0 || !status || !interval_matches(interval, callback)) return -2;
  MemoryBody body(data, size, chunk_size(interval, callback));
  PerChunkProgress progress(callback, user, size);
  return guarded_send(&body, &progress, status);
}

long RequestBase::send_file(const char* file_name, long* status, unsigned long interval,
                            HttpProgressCallback callback, long user) {
  std::string name = op_name("send_file");
  OpLog log(name.c_str());
  if (!file_name || !*file_name || !status || !interval_matches(interval, callback)) return -2;
  std::FILE* file = std::fopen(file_name, "rb");
  struct stat st {};
  // Opening a directory for reading can succeed on Linux, so the type is checked as well and
  // reported as EISDIR.
  if (!file || ::fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
    // The error number is saved first, since fclose and the logging may change errno.
    int e = file ? (S_ISDIR(st.st_mode) ? EISDIR : errno) : errno;
    if (file) std::fclose(file);
    pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to open[%s](errno = %d)", file_name, e);
    return NHttpResult::from_errno(e, true);
  }
  FileBody body(file, file_name, chunk_size(interval, callback), static_cast<uint64_t>(st.st_size));
  IntervalProgress progress(callback, user, static_cast<unsigned long>(st.st_size), interval,
                            strict_interval_end());
  // The body reads from the open file during the send, so the file is closed only afterwards.
  long r = guarded_send(&body, &progress, status);
  std::fclose(file);
  return r;
}

// Setting a name again replaces its value and keeps its place: "Accept" followed by "accept"
// leaves one entry, with the first spelling and the second value.
long RequestBase::set_request_header(const char* name, const char* value) {
  std::string op = op_name("set_request_header");
  OpLog log(op.c_str());
  if (!name || !value) return -2;
  for (auto& pair : queued_) {
    if (same_name(pair.first, name)) {
      pair.second = value;
      return 0;
    }
  }
  queued_.emplace_back(name, value);
  return 0;
}

// Hands out the next piece of the stored body, at most MAX bytes. An empty piece with result 0
// marks the end, which is also what a request without a response gives.
long RequestBase::read_body(std::string& out, std::size_t max) {
  if (closed_) return convert_error(6);  // the handle is gone
  // The inner min keeps the subtraction from wrapping below zero should the position lie past the
  // end.
  std::size_t left = response_.body.size() - std::min(read_pos_, response_.body.size());
  std::size_t n = std::min(left, max);
  out.assign(response_.body, read_pos_, n);
  read_pos_ += n;
  return 0;
}

long RequestBase::get_response_body(IHttpBuffer** out) {
  std::string op = op_name("get_response_body");
  OpLog log(op.c_str());
  if (!out) return -2;
  HttpBuffer* buffer = HttpBuffer::create(HttpBuffer::Kind::Data);
  if (!buffer) return -3;
  std::string chunk;
  for (;;) {
    // A body of 25000 bytes arrives as 10240, 10240 and 4520 bytes, and the empty piece after them
    // ends the loop. If part was read before, the buffer holds only the rest.
    if (long r = read_body(chunk, 10240)) {
      buffer->destroy();
      return r;
    }
    if (chunk.empty()) break;
    if (buffer->append(chunk.data(), static_cast<uint32_t>(chunk.size())) != 0) {
      buffer->destroy();
      return -3;
    }
  }
  *out = buffer;
  return 0;
}

// Delivers the body through one caller buffer of SIZE bytes. Each piece overwrites the one before,
// so the callback has to use the buffer's contents before it returns.
long RequestBase::get_response_body(void* buffer, unsigned long size, HttpProgressCallback callback, long user) {
  std::string op = op_name("get_response_body");
  OpLog log(op.c_str());
  if (!buffer || size == 0) return -2;
  PerChunkProgress per_chunk(callback, user, 0);
  IntervalProgress interval(callback, user, 0, size, true);
  // Both reporters are built, but the back end's strict_interval_end() picks the one that is used.
  ProgressReporter& progress = strict_interval_end() ? static_cast<ProgressReporter&>(interval) : per_chunk;
  std::string chunk;
  for (;;) {
    if (long r = read_body(chunk, size)) return r;
    if (chunk.empty()) break;
    std::memcpy(buffer, chunk.data(), chunk.size());
    // A non-zero result from the callback stops the reading and becomes the result of this call.
    // The piece just reported counts as read.
    if (long r = progress.report(static_cast<unsigned long>(chunk.size()))) return r;
  }
  // The report of 0 bytes tells the reporter that the body is complete.
  return progress.report(0);
}

// Writes the rest of the body through a BodyFile and commits it only after every write and
// progress report has succeeded.
long RequestBase::get_response_body_file(const char* file_name, unsigned long interval,
                                         HttpProgressCallback callback, long user) {
  std::string op = op_name("get_response_body_file");
  OpLog log(op.c_str());
  if (!file_name || !*file_name || !interval_matches(interval, callback)) return -2;
  BodyFile file;
  if (int e = file.open(file_name)) {
    pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to create[%s](errno = %d)", file_name, e);
    return NHttpResult::from_errno(e, false);
  }
  const int fd = file.fd();
  IntervalProgress progress(callback, user, 0, interval, true);
  std::size_t chunk_bytes = chunk_size(interval, callback);
  std::string chunk;
  long r = 0;
  while (r == 0) {
    r = read_body(chunk, chunk_bytes);
    if (r != 0 || chunk.empty()) break;
    std::size_t done = 0;
    // write() may take fewer bytes than offered, so the remainder is offered again from where it
    // stopped; an interruption by a signal is simply retried.
    while (done < chunk.size()) {
      ssize_t w = ::write(fd, chunk.data() + done, chunk.size() - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        int e = errno;
        pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to write[%s](errno = %d)", file_name, e);
        r = NHttpResult::from_errno(e, false);
        // Leaves only the inner loop; the error in r then skips the progress report and ends the
        // outer loop.
        break;
      }
      done += static_cast<std::size_t>(w);
    }
    if (r == 0) r = progress.report(static_cast<unsigned long>(chunk.size()));
  }
  // The final report comes before the commit, so a callback can still reject the file at this
  // point.
  if (r == 0) r = progress.report(0);
  // On failure the file goes with `file`; what was there before stays.
  if (r == 0) {
    if (int e = file.commit()) {
      pmc_log_write("http", NPmcJournal::LOG_ERROR, "failed to write[%s](errno = %d)", file_name, e);
      r = NHttpResult::from_errno(e, false);
    }
  }
  return r;
}

// Errors are told apart in order: bad argument, closed request, no response with headers, out of
// memory. OUT is written only on success, and the caller then owns the buffer.
long RequestBase::get_all_response_headers(IHttpBuffer** out) {
  std::string op = op_name("get_all_response_headers");
  OpLog log(op.c_str());
  if (!out) return -2;
  if (closed_) return convert_error(6);
  // The code for a missing response is chosen by the back end; the linked one reports it as a
  // header not found.
  if (!have_response_ || response_.headers.empty()) return convert_error(no_response_error());
  IHttpBuffer* b = make_buffer(HttpBuffer::Kind::Text, response_.headers.data(), response_.headers.size());
  if (!b) return -3;
  *out = b;
  return 0;
}

long RequestBase::get_response_header(const char* name, IHttpBuffer** out) {
  std::string op = op_name("get_response_header");
  OpLog log(op.c_str());
  if (!name || !out) return -2;
  if (closed_) return convert_error(6);
  if (!have_response_ || response_.headers.empty()) return convert_error(no_response_error());
  std::string value;
  // A header absent from an existing response gives the same error in each back end before
  // conversion, independent of no_response_error().
  if (!find_header(response_.headers, name, value)) return convert_error(STACK_HEADER_NOT_FOUND);
  IHttpBuffer* b = make_buffer(HttpBuffer::Kind::Text, value.data(), value.size());
  if (!b) return -3;
  *out = b;
  return 0;
}

long RequestBase::get_status_text(IHttpBuffer** out) {
  std::string op = op_name("get_status_text");
  OpLog log(op.c_str());
  if (!out) return -2;
  if (closed_) return convert_error(6);
  // Tests the headers rather than the text, so a response whose status line carries no text still
  // succeeds, with an empty buffer.
  if (!have_response_ || response_.headers.empty()) return convert_error(no_response_error());
  IHttpBuffer* b = make_buffer(HttpBuffer::Kind::Text, response_.status_text.data(), response_.status_text.size());
  if (!b) return -3;
  *out = b;
  return 0;
}

}  // namespace NHttp::detail
