/*
 * Performs one HTTP exchange at a time on a reusable curl handle and translates the outcome into
 * stack error numbers, certificate flags and redirect decisions. A call to perform() sets every
 * option afresh, and the callbacks then share one context on its stack: they feed the body,
 * collect headers and body, watch the time-outs and count the addresses tried. When the exchange
 * ends, the result is filled from that context and from the handle. Redirects and credential
 * retries are left to the caller, which uses the helpers at the end. A process-wide, locked table
 * supplies fixed host addresses to all transfers.
 */
#include "transfer.h"

#include "fd/paths.h"
#include "pmcJournal.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <map>
#include <mutex>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NHttp::detail {
namespace {

using Clock = std::chrono::steady_clock;

// What the certificate check of one exchange may accept, and what it refused.
struct TlsCheck {
  int32_t ignore = 0;  // security option bits
  // Holds the first refusal only, as one SECURE_FAILURE flag; 0 means the chain check refused
  // nothing.
  uint32_t failed = 0;
  std::string extra_ca_file;
};

// State of one perform() call, handed to the callbacks as their user pointer. It lives on that
// call's stack, so nothing that can run after the call may refer to it.
struct Context {
  const TransferSetup* setup = nullptr;
  TransferResult* result = nullptr;
  // Set by the first header, the first body read or a body handed over whole; from then on the
  // start deadline no longer applies.
  bool started = false;
  bool connected = false;  // the connection is up and the request about to go
  bool body_first = true;
  bool body_done = false;
  // How much of the current chunk has already gone out; back to 0 whenever the source moves on.
  std::size_t chunk_offset = 0;
  Clock::time_point begin;
  Clock::time_point last_activity;
  curl_off_t last_dl = 0, last_ul = 0;
  curl_off_t upload_total = 0;  // bytes of the request body
  int max_attempts = 1;         // addresses tried for one connection
  int* attempts = nullptr;      // addresses tried for the connection being made
  bool skipped_logged = false;
  TlsCheck tls;
};

struct FixedAddresses {
  std::mutex mutex;
  std::map<std::string, std::string> entries;  // "host:port" -> "addr,addr"
};

FixedAddresses& fixed_addresses() {
  // Never deleted, so a transfer still running while the process exits does not meet a destroyed
  // table.
  static FixedAddresses* table = new FixedAddresses();  // lives as long as the process
  return *table;
}

int tls_index() {
  // One slot number for the whole process; the static initialisation runs once even when several
  // threads connect first.
  static int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

void notify_started(Context& c) {
  if (c.started) return;
  c.started = true;
  c.last_activity = Clock::now();
}

// Classifies a refused certificate and lets through only the errors whose
// own bit the caller set: an accepted date error never hides an unknown
// authority, and the other way round.
int verify_certificate(int ok, X509_STORE_CTX* store) {
  if (ok) return 1;
  SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  // The check travels with the SSL_CTX, where setup_tls() put it. Without it there is nothing that
  // could permit an error, so the certificate is refused.
  TlsCheck* check = ssl ? static_cast<TlsCheck*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), tls_index()))
                        : nullptr;
  if (!check) return 0;
  // Errors not listed below keep bit 0, which means no security option can let them through.
  uint32_t flag = SECURE_FAILURE_INVALID_CERT;
  int32_t bit = 0;
  switch (X509_STORE_CTX_get_error(store)) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
      flag = SECURE_FAILURE_CERT_DATE_INVALID;
      bit = SECURITY_IGNORE_CERT_DATE_INVALID;
      break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA:
      flag = SECURE_FAILURE_INVALID_CA;
      bit = SECURITY_IGNORE_UNKNOWN_CA;
      break;
    default:
      break;
  }
  // An expired certificate with only the unknown-authority bit set is still refused. OpenSSL calls
  // back for each error it finds, so one that is both expired and self-signed needs both bits.
  if (bit && (check->ignore & bit)) {
    // The stored error must be cleared too, or the verify result read after the handshake would
    // still report the accepted error.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
  }
  // Later refusals do not overwrite the first one, so the caller gets a single flag.
  if (!check->failed) check->failed = flag;
  return 0;
}

// The library calls this after applying its own TLS options, so the verify callback set here
// replaces the one it chose.
CURLcode setup_tls(CURL*, void* ssl_ctx, void* user) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  auto* check = static_cast<TlsCheck*>(user);
  SSL_CTX_set_ex_data(ctx, tls_index(), check);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verify_certificate);
  return CURLE_OK;
}

// Gets one header line per call, including those of interim and tunnel answers. The data has no
// terminating zero, hence the explicit length.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& c = *static_cast<Context*>(user);
  std::size_t n = size * count;
  notify_started(c);
  c.last_activity = Clock::now();
  std::string line(data, n);
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response (after an interim answer or a proxy's tunnel answer).
    c.result->headers.clear();
    c.result->body.clear();
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the text is "Not Found"; without
    // a second space the status text is empty.
    auto first = text.find(' ');
    auto second = first == std::string::npos ? first : text.find(' ', first + 1);
    c.result->status_text = second == std::string::npos ? std::string() : text.substr(second + 1);
  }
  c.result->headers += line;
  return n;
}

// Collects the whole body in memory. Returning fewer bytes than were offered would make the
// library abort; activity is noted by on_progress() when the byte count moves.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& c = *static_cast<Context*>(user);
  std::size_t n = size * count;
  c.result->body.append(data, n);
  return n;
}

// Hands out the source's chunks in pieces that fit the library's buffer and reports progress per
// finished chunk, not per piece. With a 16384-byte buffer a chunk of 40000 goes out as 16384,
// 16384 and 7232 bytes, and report(40000) comes with the third piece.
size_t on_read(char* buffer, size_t size, size_t count, void* user) {
  auto& c = *static_cast<Context*>(user);
  notify_started(c);
  BodySource& body = *c.setup->body;
  ProgressReporter& progress = *c.setup->progress;
  if (c.body_first) {
    c.body_first = false;
    // The source has to be advanced by 0 once before its first chunk is looked at; a nonzero
    // answer is the code the caller of the transfer gets back.
    if (long r = body.advance(0)) {
      c.result->callback_result = r;
      return CURL_READFUNC_ABORT;
    }
  }
  const char* chunk = body.current_data();
  // No chunk means the end of the body, which is also how a body without data finishes; body_done
  // keeps the closing report(0) from coming twice.
  if (!chunk) {
    if (!c.body_done) {
      c.body_done = true;
      progress.report(0);
    }
    return 0;
  }
  std::size_t chunk_length = body.current_length();
  std::size_t take = std::min(chunk_length - c.chunk_offset, size * count);
  std::memcpy(buffer, chunk + c.chunk_offset, take);
  c.chunk_offset += take;
  if (c.chunk_offset == chunk_length) {
    c.chunk_offset = 0;
    long r = progress.report(static_cast<unsigned long>(chunk_length));
    // The source moves on only if the progress callback did not ask to stop. The piece is already
    // copied out by now, so replacing the chunk does no harm.
    if (!r) r = body.advance(chunk_length);
    if (r) {
      c.result->callback_result = r;
      return CURL_READFUNC_ABORT;
    }
    // The body length was announced, so the library need not ask again after the last byte; the
    // end is therefore reported along with it.
    if (!body.current_data() && !c.body_done) {
      c.body_done = true;
      progress.report(0);
    }
  }
  return take;
}

// The library rewinds the body when it has to send it again (authentication).
int on_seek(void* user, curl_off_t offset, int origin) {
  auto& c = *static_cast<Context*>(user);
  // The source can only go back to its start, so any other position is declined. After a reset the
  // flags return to their first values and on_read() begins with advance(0) again.
  if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
  if (c.setup->body->reset() != 0) return CURL_SEEKFUNC_FAIL;
  c.body_first = true;
  c.body_done = false;
  c.chunk_offset = 0;
  return CURL_SEEKFUNC_OK;
}

// Returning 1 aborts the transfer, and the flag set beforehand tells which limit ran out. Checks
// happen only when the library calls, so a limit is overrun by up to one call interval: with 30000
// msec and the last byte at second 5, the first call after second 35 aborts.
int on_progress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto& c = *static_cast<Context*>(user);
  Clock::time_point now = Clock::now();
  if (!c.started && c.setup->start_deadline_ms > 0 &&
      now - c.begin > std::chrono::milliseconds(c.setup->start_deadline_ms)) {
    c.result->start_timeout = true;
    return 1;
  }
  // Any change in either direction counts as activity and restarts the idle time.
  if (dlnow != c.last_dl || ulnow != c.last_ul) {
    c.last_dl = dlnow;
    c.last_ul = ulnow;
    c.last_activity = now;
    return 0;
  }
  // Until the connection is up only the connect time-out applies.
  if (!c.connected || (c.setup->idle_after_start && !c.started)) return 0;
  // While the body goes out the send time-out applies, afterwards the
  // receive time-out.
  bool sending = c.setup->body && ulnow < c.upload_total;
  int32_t limit = sending ? c.setup->send_timeout_ms : c.setup->receive_timeout_ms;
  // A limit of 0 or less switches that time-out off.
  if (limit > 0 && now - c.last_activity > std::chrono::milliseconds(limit)) {
    (sending ? c.result->send_timeout : c.result->receive_timeout) = true;
    return 1;
  }
  return 0;
}

// Called once the connection (and its TLS session) is up, before the request
// is sent: idle time counts from here, and a further connection of this
// exchange (after a server closed the one that asked for authentication)
// may again try as many addresses.
int on_connected(void* user, char*, char*, int, int) {
  auto& c = *static_cast<Context*>(user);
  c.connected = true;
  *c.attempts = 0;
  c.last_activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Serves the log lines only. An address family other than IPv4 or IPv6 gives "?" and port 0.
std::string address_text(const curl_sockaddr& a, unsigned& port) {
  char text[INET6_ADDRSTRLEN] = "?";
  port = 0;
  if (a.family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&a.addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (a.family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&a.addr);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  return text;
}

// Each socket the library opens while it makes a connection goes to the next
// of the host's addresses; the connect retries bound how many of them are
// tried for that connection, each once.
curl_socket_t on_open_socket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto& c = *static_cast<Context*>(user);
  if (purpose == CURLSOCKTYPE_IPCXN) {
    unsigned port = 0;
    std::string text = address_text(*address, port);
    // With a limit of 2 and three addresses, the first two raise the count to 1 and 2 and the
    // third gets no socket, which the library treats as a failed address. The refusal is logged
    // once per exchange.
    if (*c.attempts >= c.max_attempts) {
      if (!c.skipped_logged) {
        c.skipped_logged = true;
        pmc_log_write("http", NPmcJournal::LOG_INFO,
                      "not connecting to %s port %u: %d address(es) tried, as many as the connect retries allow",
                      text.c_str(), port, *c.attempts);
      }
      return CURL_SOCKET_BAD;
    }
    ++*c.attempts;
    pmc_log_write("http", NPmcJournal::LOG_DEBUG, "connecting to %s port %u (address %d of at most %d)",
                  text.c_str(), port, *c.attempts, c.max_attempts);
  }
  // Close-on-exec keeps child processes from inheriting the connection.
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// A socket that was connected ends a connection that was up, although no
// request may have gone over it (a proxy that closes with its answer to the
// tunnel request): the next connection may again try as many addresses.  The
// library keeps the callback with each connection it keeps, past the end of
// the exchange, so its data is the transfer's own count.
int on_close_socket(void* user, curl_socket_t socket) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  // getpeername() succeeds only for a connected socket, so closing one whose connect failed leaves
  // the count alone and the limit still works.
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) *static_cast<int*>(user) = 0;
  return ::close(socket);
}

// The sizes are compared first because std::equal reads as many characters from B as A has. The
// casts are needed since tolower() is undefined for negative values.
bool iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Also removes the carriage return left at the end of a header line; a text of blanks only becomes
// empty.
std::string trim(std::string s) {
  auto not_space = [](unsigned char ch) { return !std::isspace(ch); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
  s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
  return s;
}

}  // namespace

// The extra authority file is looked up once, so one that is added later counts only for transfers
// created afterwards. A failed easy_init() shows up in perform(), not here.
Transfer::Transfer(const CurlApi& api) : api_(api), trust_file_(extra_trust_file()) {
  handle_ = api_.easy_init();
}

Transfer::~Transfer() {
  if (handle_) api_.easy_cleanup(handle_);
}

// Runs one exchange and fills RESULT, whose former content is dropped first. The handle and
// attempts_ are shared by successive calls, so two calls on one transfer must not overlap.
void Transfer::perform(const TransferSetup& setup, TransferResult& result) {
  result = TransferResult{};
  if (!handle_) {
    result.code = CURLE_FAILED_INIT;
    return;
  }
  Context c;
  c.setup = &setup;
  c.result = &result;
  c.begin = c.last_activity = Clock::now();
  c.upload_total = setup.body ? static_cast<curl_off_t>(setup.body->total_length()) : 0;
  // At least one address is tried, even when the setting is 0 or negative.
  c.max_attempts = std::max(1, static_cast<int>(setup.connect_attempts));
  // The count is a member, not part of the context, because a kept connection may be closed after
  // this call has returned.
  attempts_ = 0;
  c.attempts = &attempts_;
  c.tls.ignore = setup.security_option;
  c.tls.extra_ca_file = trust_file_;
  NoProgress no_progress;
  TransferSetup local;  // only used to supply a reporter when none was given
  if (setup.body && !setup.progress) {
    local = setup;
    local.progress = &no_progress;
    c.setup = &local;
  }

  CURL* h = handle_;
  auto opt_long = [&](CURLoption o, long v) { api_.easy_setopt(h, o, v); };
  auto opt_ptr = [&](CURLoption o, const void* v) { api_.easy_setopt(h, o, v); };
  auto opt_text = [&](CURLoption o, const std::string& v) { api_.easy_setopt(h, o, v.c_str()); };

  // Clears the options of the previous exchange but keeps open connections for reuse. Whatever an
  // exchange needs must therefore be set again below.
  api_.easy_reset(h);
  char error_text[CURL_ERROR_SIZE] = {};
  opt_ptr(CURLOPT_ERRORBUFFER, error_text);
  opt_text(CURLOPT_URL, setup.url);
  opt_text(CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps the library from using signals for time-outs, which would not suit a process with
  // several threads.
  opt_long(CURLOPT_NOSIGNAL, 1L);
  // The caller follows redirects itself, so that classify_redirect() can decide before any
  // credentials go to another place.
  opt_long(CURLOPT_FOLLOWLOCATION, 0L);
  opt_long(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  opt_text(CURLOPT_USERAGENT, setup.user_agent);
  if (setup.connect_timeout_ms > 0) opt_long(CURLOPT_CONNECTTIMEOUT_MS, setup.connect_timeout_ms);
  opt_ptr(CURLOPT_OPENSOCKETFUNCTION, reinterpret_cast<const void*>(&on_open_socket));
  opt_ptr(CURLOPT_OPENSOCKETDATA, &c);
  opt_ptr(CURLOPT_CLOSESOCKETFUNCTION, reinterpret_cast<const void*>(&on_close_socket));
  opt_ptr(CURLOPT_CLOSESOCKETDATA, &attempts_);
  // A library too old to report the connection counts idle time from the start.
  if (api_.easy_setopt(h, CURLOPT_PREREQFUNCTION, &on_connected) != CURLE_OK) c.connected = true;
  opt_ptr(CURLOPT_PREREQDATA, &c);
  curl_slist* fixed = nullptr;
  {
    FixedAddresses& table = fixed_addresses();
    // The list holds copies of the strings, so the lock is needed only while it is built and not
    // during the transfer.
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& [where, addresses] : table.entries)
      fixed = api_.slist_append(fixed, (where + ":" + addresses).c_str());
  }
  if (fixed) opt_ptr(CURLOPT_RESOLVE, fixed);

  // Three cases: an explicit proxy, no proxy at all, or, when neither branch runs, the proxy
  // settings the library finds in the environment.
  if (!setup.proxy.empty()) {
    opt_text(CURLOPT_PROXY, "http://" + setup.proxy);
    opt_text(CURLOPT_NOPROXY, "");  // an explicit proxy carries every host
  } else if (!setup.use_system_proxy) {
    opt_text(CURLOPT_PROXY, "");  // ignore the environment's proxy settings
  }
  // A scheme of 0 means that no credentials are set, even if the setup carries a user name; the
  // same holds for the server below.
  if (setup.proxy_auth) {
    opt_text(CURLOPT_PROXYUSERNAME, setup.proxy_user);
    opt_text(CURLOPT_PROXYPASSWORD, setup.proxy_password);
    opt_long(CURLOPT_PROXYAUTH, static_cast<long>(setup.proxy_auth));
  }
  if (setup.auth) {
    opt_text(CURLOPT_USERNAME, setup.user);
    opt_text(CURLOPT_PASSWORD, setup.password);
    opt_long(CURLOPT_HTTPAUTH, static_cast<long>(setup.auth));
  }

  opt_long(CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands a matching host name and 0 skips that check. The chain is checked by
  // verify_certificate() either way.
  opt_long(CURLOPT_SSL_VERIFYHOST, (setup.security_option & SECURITY_IGNORE_CERT_CN_INVALID) ? 0L : 2L);
  api_.easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &setup_tls);
  opt_ptr(CURLOPT_SSL_CTX_DATA, &c.tls);
  if (!c.tls.extra_ca_file.empty()) {
    // The product's own authorities as the file, the system's as the folder.
    opt_text(CURLOPT_CAINFO, c.tls.extra_ca_file);
    opt_text(CURLOPT_CAPATH, "/etc/ssl/certs");
  }

  curl_slist* headers = nullptr;
  // A header without a value removes the library's own one, so larger bodies are sent without
  // first waiting for an interim 100 answer.
  headers = api_.slist_append(headers, "Expect:");
  if (setup.reload) {
    headers = api_.slist_append(headers, "Cache-Control: no-cache");
    headers = api_.slist_append(headers, "Pragma: no-cache");
  }
  if (!setup.accept_types.empty()) {
    std::string accept = "Accept: ";
    for (std::size_t i = 0; i < setup.accept_types.size(); ++i)
      accept += (i ? ", " : "") + setup.accept_types[i];
    headers = api_.slist_append(headers, accept.c_str());
  }
  for (const auto& [name, value] : setup.headers)
    headers = api_.slist_append(headers, (name + ": " + value).c_str());
  opt_ptr(CURLOPT_HTTPHEADER, headers);

  opt_ptr(CURLOPT_HEADERFUNCTION, reinterpret_cast<const void*>(&on_header));
  opt_ptr(CURLOPT_HEADERDATA, &c);
  opt_ptr(CURLOPT_WRITEFUNCTION, reinterpret_cast<const void*>(&on_body));
  opt_ptr(CURLOPT_WRITEDATA, &c);
  opt_long(CURLOPT_NOPROGRESS, 0L);
  opt_ptr(CURLOPT_XFERINFOFUNCTION, reinterpret_cast<const void*>(&on_progress));
  opt_ptr(CURLOPT_XFERINFODATA, &c);

  // The short path needs both a reporter that does not care about chunks and a source that can
  // show its data in one piece; otherwise on_read() fetches the body bit by bit.
  const char* whole = setup.body && c.setup->progress->silent() ? setup.body->whole_data() : nullptr;
  if (whole) {
    // Nobody watches the chunks: the library sends the body with the headers.
    notify_started(c);
    opt_long(CURLOPT_POST, 1L);
    // The size is given explicitly because the library would otherwise measure the data up to its
    // first zero byte.
    api_.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body->total_length()));
    // The library does not copy this data, so the source must keep it unchanged until
    // easy_perform() returns.
    opt_ptr(CURLOPT_POSTFIELDS, whole);
    if (setup.verb != "POST") opt_text(CURLOPT_CUSTOMREQUEST, setup.verb);
  } else if (setup.body) {
    opt_long(CURLOPT_POST, 1L);
    api_.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.body->total_length()));
    opt_ptr(CURLOPT_READFUNCTION, reinterpret_cast<const void*>(&on_read));
    opt_ptr(CURLOPT_READDATA, &c);
    opt_ptr(CURLOPT_SEEKFUNCTION, reinterpret_cast<const void*>(&on_seek));
    opt_ptr(CURLOPT_SEEKDATA, &c);
    // Changes only the word in the request line; the body still goes out the way a POST body does.
    if (setup.verb != "POST") opt_text(CURLOPT_CUSTOMREQUEST, setup.verb);
  } else if (setup.verb == "HEAD") {
    // Tells the library that no body follows the answer; a custom verb alone would leave it
    // waiting for one.
    opt_long(CURLOPT_NOBODY, 1L);
  } else if (setup.verb == "GET") {
    opt_long(CURLOPT_HTTPGET, 1L);
  } else {
    opt_text(CURLOPT_CUSTOMREQUEST, setup.verb);
  }

  // The same source may serve several passes, so it is rewound each time. If that fails nothing is
  // sent, and its code is reported like a stop by a callback.
  long rewind = setup.body ? setup.body->reset() : 0;
  if (rewind != 0) {
    result.callback_result = rewind;
    result.code = CURLE_ABORTED_BY_CALLBACK;
  } else {
    result.code = api_.easy_perform(h);
  }
  // The lists may be freed only now, since the library reads them during the transfer without
  // copying them.
  api_.slist_free_all(headers);
  if (fixed) api_.slist_free_all(fixed);

  long status = 0;
  // Stays 0 when no server answered; the answer of a proxy to a tunnel request is reported
  // separately as the connect status.
  api_.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  result.status = status;
  long connect_status = 0;
  api_.easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connect_status);
  result.connect_status = connect_status;
  char* location = nullptr;
  // The text belongs to the handle, so it is copied at once. It is the absolute URL the library
  // would have gone to.
  if (api_.easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
    result.redirect_url = location;
  long os_errno = 0;
  api_.easy_getinfo(h, CURLINFO_OS_ERRNO, &os_errno);
  result.os_errno = static_cast<int>(os_errno);
  result.secure_failure = c.tls.failed;
  if (result.send_timeout) {
    pmc_log_write("http", NPmcJournal::LOG_ERROR, "the request body made no progress for %d msec (send time-out)",
                  static_cast<int>(setup.send_timeout_ms));
  } else if (result.receive_timeout) {
    pmc_log_write("http", NPmcJournal::LOG_ERROR, "the exchange made no progress for %d msec (receive time-out)",
                  static_cast<int>(setup.receive_timeout_ms));
  }
  if (result.code != CURLE_OK && result.code != CURLE_ABORTED_BY_CALLBACK) {
    pmc_log_write("http", NPmcJournal::LOG_DEBUG, "transfer failed (%d): %s", static_cast<int>(result.code),
                  error_text[0] ? error_text : api_.easy_strerror(result.code));
  }
  // The buffer is on this call's stack and the handle outlives it, so the handle must let go of it
  // here.
  api_.easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
}

uint32_t secure_failure_of(const TransferResult& r) {
  // The chain passed, so the library's own host-name check refused it.
  if (!r.secure_failure && r.code == CURLE_PEER_FAILED_VERIFICATION) return SECURE_FAILURE_CERT_CN_INVALID;
  return r.secure_failure;
}

// Translates a failed transfer to a stack number. With LINKED each certificate fault gets its own
// number; without it they share one, and the caller refines that with secure_failure_of().
unsigned long stack_error(const TransferResult& r, bool linked) {
  if (r.code == CURLE_OK) return STACK_OK;
  // Must come before the switch: a time-out ends the transfer through the progress callback, and
  // that code would otherwise fall to the default.
  if (r.send_timeout || r.receive_timeout || r.start_timeout) return STACK_TIMEOUT;
  switch (r.code) {
    case CURLE_OPERATION_TIMEDOUT: return STACK_TIMEOUT;
    case CURLE_COULDNT_CONNECT: return STACK_CANNOT_CONNECT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return STACK_NAME_NOT_RESOLVED;
    case CURLE_URL_MALFORMAT: return STACK_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: return STACK_UNRECOGNIZED_SCHEME;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR: {
      uint32_t flag = secure_failure_of(r);
      if (!flag) return STACK_SECURE_CHANNEL_ERROR;
      if (!linked) return STACK_SECURE_FAILURE;
      switch (flag) {
        case SECURE_FAILURE_INVALID_CA: return STACK_INVALID_CA;
        case SECURE_FAILURE_CERT_DATE_INVALID: return STACK_CERT_DATE_INVALID;
        case SECURE_FAILURE_CERT_CN_INVALID: return STACK_CERT_CN_INVALID;
        default: return 12169;  // invalid certificate
      }
    }
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CLIENTCERT: return STACK_CLIENT_CERT_NEEDED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return linked ? STACK_CONNECTION_RESET : STACK_CONNECTION_ABORTED;
    case CURLE_OUT_OF_MEMORY: return 8;
    default: return STACK_INVALID_SERVER_RESPONSE;
  }
}

// Returns the first header with this name, ignoring case, and leaves VALUE untouched when there is
// none. Status lines are skipped although they may contain a colon.
bool find_header(const std::string& raw, const std::string& name, std::string& value) {
  std::size_t pos = 0;
  while (pos < raw.size()) {
    std::size_t end = raw.find('\n', pos);
    // A last line without a newline runs to the end of the text; POS then lies beyond it and the
    // loop stops.
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(pos, end - pos);
    pos = end + 1;
    auto colon = line.find(':');
    if (colon == std::string::npos || line.rfind("HTTP/", 0) == 0) continue;
    if (iequals(trim(line.substr(0, colon)), name)) {
      value = trim(line.substr(colon + 1));
      return true;
    }
  }
  return false;
}

std::string origin_of(bool ssl, const std::string& host, uint16_t port) {
  // A host containing colons is an IPv6 literal and needs brackets, or its colons would be taken
  // for the port separator. The port is written out even when it is the scheme's default.
  std::string h = host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
  return std::string(ssl ? "https://" : "http://") + h + ":" + std::to_string(port);
}

// Splits an absolute http or https URL; "host:8443/a?b" after the scheme gives host, port 8443 and
// path "/a?b". When it returns false, PARTS may already be partly filled and should not be used.
bool split_url(const std::string& url, UrlParts& parts) {
  std::string rest;
  if (url.rfind("https://", 0) == 0) {
    parts.ssl = true;
    rest = url.substr(8);
  } else if (url.rfind("http://", 0) == 0) {
    parts.ssl = false;
    rest = url.substr(7);
  } else {
    return false;
  }
  auto slash = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, slash);
  parts.path = slash == std::string::npos ? "/" : rest.substr(slash);
  // Drops a user part. The last @ is the one that counts, so an earlier one inside that part does
  // not end up in the host.
  auto at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  std::string port;
  if (!authority.empty() && authority.front() == '[') {
    auto close = authority.find(']');
    if (close == std::string::npos) return false;
    // The host is stored without brackets; origin_of() adds them again.
    parts.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') port = authority.substr(close + 2);
  } else {
    auto colon = authority.find(':');
    parts.host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  if (parts.host.empty()) return false;
  if (port.empty()) {
    parts.port = parts.ssl ? 443 : 80;
  } else {
    // At most five digits are let through, so stoul() can neither throw nor overflow; 70000 passes
    // this test and is refused by the range check.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long p = std::stoul(port);
    if (p == 0 || p > 65535) return false;
    parts.port = static_cast<uint16_t>(p);
  }
  return true;
}

// Looks only at the first word of the first matching header: "Digest realm=..." gives
// CURLAUTH_DIGEST. A missing header or unknown scheme leaves the choice to the library. The answer
// is never 0, so perform() will send credentials with it.
unsigned long auth_scheme_from(const std::string& raw_headers, const char* header) {
  std::string value;
  if (!find_header(raw_headers, header, value)) return CURLAUTH_ANY;
  std::string word = value.substr(0, value.find(' '));
  if (iequals(word, "Basic")) return CURLAUTH_BASIC;
  if (iequals(word, "Digest")) return CURLAUTH_DIGEST;
  if (iequals(word, "NTLM")) return CURLAUTH_NTLM;
  if (iequals(word, "Negotiate")) return CURLAUTH_NEGOTIATE;
  return CURLAUTH_ANY;
}

void set_fixed_addresses(const std::string& host, uint16_t port, const std::vector<std::string>& addresses) {
  std::string where = host + ":" + std::to_string(port);
  std::string list;
  for (const std::string& a : addresses) list += (list.empty() ? "" : ",") + a;
  FixedAddresses& table = fixed_addresses();
  std::lock_guard<std::mutex> lock(table.mutex);
  // An empty list removes the entry, so the host is no longer passed as fixed from the next
  // exchange on.
  if (list.empty())
    table.entries.erase(where);
  else
    table.entries[where] = list;
}

std::string extra_trust_file() {
  std::string path = fd::paths::machine_dir() + "/trusted-ca.pem";
  struct stat st {};
  // An empty answer means the file does not exist, and perform() then leaves the library's own
  // authority settings in place.
  return ::stat(path.c_str(), &st) == 0 ? path : std::string();
}

}  // namespace NHttp::detail

namespace NHttp::detail {

Redirect classify_redirect(const TransferResult& result, const std::string& from_url, bool has_credentials) {
  Redirect r;
  long s = result.status;
  if (!(s == 301 || s == 302 || s == 303 || s == 307 || s == 308) || result.redirect_url.empty()) return r;
  UrlParts from;
  if (!split_url(from_url, from) || !split_url(result.redirect_url, r.target)) return r;
  r.url = result.redirect_url;
  // The port belongs to the comparison: the same name on another port counts as a different place.
  bool same_host = strcasecmp(from.host.c_str(), r.target.host.c_str()) == 0 && from.port == r.target.port;
  // Tested first, so a step from https down to http is reported as such whatever credentials there
  // are.
  if (from.ssl && !r.target.ssl) {
    // Users of the kind can thus tell a lost encryption from a redirect to a foreign host.
    r.kind = RedirectKind::ToHttp;
  } else if (has_credentials && !(same_host || (strcasecmp(from.host.c_str(), r.target.host.c_str()) == 0 &&
                                                !from.ssl && r.target.ssl))) {
    // With credentials only the same host and port, or the same host name moving up to https, is
    // accepted. Going from http on port 80 to https on port 443 changes the port but passes
    // through the second condition.
    r.kind = RedirectKind::Refused;
  } else {
    r.kind = from.ssl == r.target.ssl ? RedirectKind::SameScheme : RedirectKind::ToHttps;
  }
  return r;
}

}  // namespace NHttp::detail
