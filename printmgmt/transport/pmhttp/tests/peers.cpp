/*
 * Sets up loopback servers for HTTP client tests: real nginx and proxy processes for ordinary
 * behaviour, plus hand-written sockets for behaviour such servers do not produce on demand. The
 * shared fixture is built on the first call to peers(), and its constructor picks ports, then
 * writes certificates, then starts the processes, because the configuration text contains both
 * ports and certificate paths. A scripted peer instead runs one poll loop on its own thread,
 * splits incoming bytes into requests and answers by mode. Its tunnels run on further threads, and
 * one byte in the stop pipe ends the loop and the tunnels together.
 */
#include "peers.h"

#include "fd/paths.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace pmhttp_test {
namespace {

// Builds one nginx server block. An empty CERT gives a plain HTTP listener and KEY is then unused;
// EXTRA is pasted in before the closing brace, so it must hold complete location lines.
std::string server_block(int port, const std::string& cert, const std::string& key, const std::string& root,
                         const std::string& extra) {
  std::string listen = cert.empty() ? "    listen 127.0.0.1:" + std::to_string(port) + ";\n"
                                    : fd::test::Nginx::tls_listen(port, cert, key);
  // The password file sits one level above ROOT: with root d/www it resolves to d/htpasswd, which
  // start_nginx() writes outside the served tree. The alias maps /auth/x to ROOT/private/x.
  return "  server {\n" + listen + "    root " + root + ";\n" +
         "    location = /ok { return 200 \"hello\"; }\n"
         "    location = /post { return 200 \"posted\"; }\n"
         "    location = /echo { return 200 \"$http_user_agent|$http_x_test|$http_accept|$request_method\"; }\n"
         "    location = /error500 { return 500; }\n"
         "    location = /error504 { return 504; }\n"
         "    location = /loop { return 302 /loop; }\n"
         "    location = /redirect-same { return 302 /ok; }\n"
         "    location /auth/ { auth_basic \"test\"; auth_basic_user_file " + root + "/../htpasswd; "
         "alias " + root + "/private/; }\n" + extra + "  }\n";
}

}  // namespace

Peers::Peers() {
  // This program's own machine settings folder, for the trusted authority.
  ::setenv("FLEETDESK_ETC", (dir_.path() + "/etc").c_str(), 1);
  // Ports come first because the redirect targets and server blocks below embed their numbers.
  // Nothing in this fixture is started on refused_port.
  http_port = fd::test::free_port();
  tls_port = fd::test::free_port();
  self_signed_port = fd::test::free_port();
  expired_port = fd::test::free_port();
  wrong_name_port = fd::test::free_port();
  proxy_port = fd::test::free_port();
  auth_proxy_port = fd::test::free_port();
  refused_port = fd::test::free_port();
  make_certificates();
  start_nginx();
  start_proxies();

  // This socket listens but is never accepted from. The kernel still completes the handshake from
  // the backlog, so a client connects and then waits for an answer that does not come.
  silent_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(silent_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(silent_fd_, 16) != 0 ||
      ::getsockname(silent_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("silent socket");
  // The bind above asked for port 0, so the number the kernel chose is known only after
  // getsockname().
  silent_port = ntohs(addr.sin_port);
}

Peers::~Peers() {
  if (silent_fd_ >= 0) ::close(silent_fd_);
}

void Peers::make_certificates() {
  fd::test::TestCertificates certs(dir_.path(), "pmhttp test authority");
  // Signed by itself and not by the test authority, so trusting that authority does not cover it.
  certs.self_signed("self", "127.0.0.1", "IP:127.0.0.1");
  certs.issue("good", "127.0.0.1", "IP:127.0.0.1,DNS:localhost", 2);
  certs.issue("expired", "127.0.0.1", "IP:127.0.0.1,DNS:localhost", -1);
  certs.issue("other", "device.invalid", "DNS:device.invalid", 2);
  // The client trusts the test authority through the machine settings folder.
  fd::paths::ensure_dir(fd::paths::machine_dir());
  fd::test::write_text(fd::paths::machine_dir() + "/trusted-ca.pem", fd::test::read_text(certs.ca_file()));
}

void Peers::start_nginx() {
  const std::string d = dir_.path();
  std::filesystem::create_directories(d + "/www/private");
  fd::test::write_text(d + "/www/private/x", "secret");
  large_body.resize(kLargeSize);
  // Since 7 and 26 share no factor, the pattern runs through all 26 letters before repeating: a,
  // h, o, v, c and so on. Neighbouring bytes differ, so lost or shifted data shows up in a
  // comparison.
  for (std::size_t i = 0; i < large_body.size(); ++i) large_body[i] = static_cast<char>('a' + (i * 7) % 26);
  fd::test::write_text(d + "/www/large.bin", large_body);
  fd::test::write_text(d + "/www/static.txt", "static");
  std::string hash = fd::test::must_run({"openssl", "passwd", "-apr1", kPassword});
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  // The line break printed by openssl is stripped first, as the entry must be a single "user:hash"
  // line.
  fd::test::write_text(d + "/htpasswd", std::string(kUser) + ":" + hash + "\n");

  const std::string www = d + "/www";
  // These exist on the plain server only. The second one reaches the same server under another
  // host name, and the 307 obliges the client to repeat the method and body, which a 302 does not.
  std::string http_extra =
      "    location = /redirect-https { return 302 https://127.0.0.1:" + std::to_string(tls_port) + "/ok; }\n"
      "    location = /redirect-other { return 302 http://localhost:" + std::to_string(http_port) + "/ok; }\n"
      "    location = /post-redirect { return 307 /post; }\n";
  std::string tls_extra =
      "    location = /redirect-http { return 302 http://127.0.0.1:" + std::to_string(http_port) + "/ok; }\n";
  std::string servers = server_block(http_port, "", "", www, http_extra) +
                        server_block(tls_port, d + "/good.pem", d + "/good.key", www, tls_extra) +
                        server_block(self_signed_port, d + "/self.pem", d + "/self.key", www, "") +
                        server_block(expired_port, d + "/expired.pem", d + "/expired.key", www, "") +
                        server_block(wrong_name_port, d + "/other.pem", d + "/other.key", www, "");
  // The port list must match the server blocks above, one entry for each.
  nginx_ = std::make_unique<fd::test::Nginx>(d, servers, std::vector<int>{http_port, tls_port, self_signed_port,
                                                                           expired_port, wrong_name_port});
}

void Peers::start_proxies() {
  proxy_ = std::make_unique<fd::test::Tinyproxy>(dir_.path(), proxy_port);
  auth_proxy_ = std::make_unique<fd::test::Tinyproxy>(dir_.path(), auth_proxy_port, kProxyUser, kProxyPassword);
}

namespace {

// The header line NAME a client sends for USER and PASSWORD with Basic.
std::string basic_authorization(const char* name, const char* user, const char* password) {
  const std::string pair = std::string(user) + ":" + password;
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock adds a
  // terminating NUL, hence the extra byte. A pair of 4 bytes needs 4 * (6 / 3) + 1 = 9; the call
  // returns 8 and the resize drops the NUL.
  std::string encoded(4 * ((pair.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                          reinterpret_cast<const unsigned char*>(pair.data()), static_cast<int>(pair.size()));
  encoded.resize(static_cast<std::size_t>(n));
  // The line breaks on both sides make a search match the whole header line: "Authorization" is
  // not found inside "Proxy-Authorization", nor a credential that merely begins with this one.
  return std::string("\r\n") + name + ": Basic " + encoded + "\r\n";
}

// Carries the bytes of one tunnel both ways until either side closes or the
// peer stops.
void relay(int a, int b, int stop) {
  // Takes ownership of A and B and closes both at the end. STOP is only polled, never read, so its
  // byte stays visible to the other threads waiting on it.
  for (bool open = true; open;) {
    pollfd fds[3] = {{stop, POLLIN, 0}, {a, POLLIN, 0}, {b, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) continue;
    if (fds[0].revents) break;
    for (int i = 1; i < 3 && open; ++i) {
      if (!fds[i].revents) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      // Index 3 - i is the opposite side: 1 sends to 2 and 2 to 1. End of file, an error or a
      // short send ends the tunnel in both directions. MSG_NOSIGNAL turns a vanished receiver into
      // an error instead of a SIGPIPE that would kill the test program.
      open = n > 0 && ::send(fds[3 - i].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) == n;
    }
  }
  ::close(a);
  ::close(b);
}

}  // namespace

Peers& peers() {
  // Built on first use and shared by later callers; if the constructor throws, the next call tries
  // again.
  static Peers instance;
  return instance;
}

ScriptedPeer::ScriptedPeer(Mode mode) : mode_(mode) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A small receive buffer (taken over by accepted sockets): a peer that
  // stops reading stalls the sender soon.
  int small = 4096;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || ::pipe2(stop_pipe_, O_CLOEXEC) != 0)
    throw std::runtime_error("scripted peer");
  port_ = ntohs(addr.sin_port);
  // Started last, as serve() uses the listening socket and the stop pipe at once.
  thread_ = std::thread([this] { serve(); });
}

ScriptedPeer::~ScriptedPeer() {
  char stop = 1;
  (void)!::write(stop_pipe_[1], &stop, 1);
  // The descriptors may be closed only after this join, since serve() and its relays poll them
  // until they end.
  thread_.join();
  ::close(listen_fd_);
  ::close(stop_pipe_[0]);
  ::close(stop_pipe_[1]);
}

void ScriptedPeer::serve() {
  struct Connection {
    int fd;
    std::string input;
    bool reading = true;
    bool counted = false;
  };
  std::vector<Connection> connections;
  for (;;) {
    // Two fixed entries come first, so connection i is at fds[i + 2]. That holds only while no
    // connection is removed during the pass.
    std::vector<pollfd> fds = {{stop_pipe_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    // A connection no longer read is left out (a negative descriptor is skipped).
    for (const Connection& c : connections) fds.push_back({c.reading ? c.fd : -1, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents) break;
    // Only the connections polled above have an entry in FDS; one accepted
    // now is read from the next pass on.
    const std::size_t polled = connections.size();
    if (fds[1].revents & POLLIN) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        ++connections_;
        connections.push_back({fd, {}, true, false});
      }
    }
    for (std::size_t i = 0; i < polled; ++i) {
      Connection& c = connections[i];
      if (!c.reading || !(fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(c.fd);
        // Only marks the entry; the erase at the end of the pass removes it, which keeps the
        // indexes aligned with fds.
        c.fd = -1;
        continue;
      }
      c.input.append(buffer, static_cast<std::size_t>(n));
      if (mode_ == Mode::NeverAnswer) {
        // Reads on, so that the whole request goes out, and answers nothing.
        if (!c.counted && c.input.find("\r\n\r\n") != std::string::npos) {
          c.counted = true;
          ++requests_;
        }
        continue;
      }
      // One read can bring part of a request or several requests, so the loop takes complete ones
      // off the front and leaves the rest in input.
      for (;;) {
        std::size_t end = c.input.find("\r\n\r\n");
        if (end == std::string::npos) break;
        std::string head = c.input.substr(0, end + 4);
        if (mode_ == Mode::StopReading) {
          ++requests_;
          // The connection stays open but is no longer polled, so unread data fills the receive
          // buffer and the sender stalls.
          c.reading = false;
          break;
        }
        // The search text is 17 characters long, so the number is parsed right after the colon;
        // strtoul skips the space. Without the header the body counts as empty.
        std::size_t body = 0;
        if (const char* length = ::strcasestr(head.c_str(), "\r\ncontent-length:"))
          body = std::strtoul(length + 17, nullptr, 10);
        // A head of 60 bytes announcing 5 more needs 65 bytes in input; until then the request is
        // neither counted nor answered.
        if (c.input.size() < head.size() + body) break;
        ++requests_;
        c.input.erase(0, head.size() + body);
        // Takes the text between the first two spaces: "GET /loop HTTP/1.1" gives "/loop".
        std::string path = head.substr(head.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        std::string answer;
        bool close_after = false;
        if (mode_ == Mode::Unauthorized) {
          answer = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n";
        } else if (mode_ == Mode::CloseOnUnauthorizedBasic || mode_ == Mode::CloseOnUnauthorizedDigest) {
          // For Digest only the user name is compared, and it must be the first parameter; the
          // response value is not computed here.
          const bool digest = mode_ == Mode::CloseOnUnauthorizedDigest;
          const std::string credentials =
              digest ? "\r\nAuthorization: Digest username=\"" + std::string(kUser) + "\""
                     : basic_authorization("Authorization", kUser, kPassword);
          if (head.find(credentials) != std::string::npos) {
            answer = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nwelcome";
          } else {
            answer = std::string("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: ") +
                     (digest ? "Digest realm=\"test\", nonce=\"5f2b8c0e9d\"" : "Basic realm=\"test\"") +
                     "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
            // The refusal ends the connection, so the client has to send its credentials on a new
            // one.
            close_after = true;
          }
        } else if (mode_ == Mode::TunnelCloseOnUnauthorized) {
          if (head.find(basic_authorization("Proxy-Authorization", kProxyUser, kProxyPassword)) !=
              std::string::npos) {
            open_tunnel(c.fd, head);
            // The relay thread now owns the descriptor. Clearing it here keeps this loop from
            // polling or closing it as well.
            c.fd = -1;
            break;
          }
          answer = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                   "Connection: close\r\nContent-Length: 0\r\n\r\n";
          close_after = true;
        } else {
          // The remaining mode redirects each path to itself, so a client that follows goes round
          // until its own limit stops it.
          answer = "HTTP/1.1 302 Found\r\nLocation: " + path + "\r\nContent-Length: 0\r\n\r\n";
        }
        (void)!::write(c.fd, answer.data(), answer.size());
        if (close_after) {
          ::close(c.fd);
          c.fd = -1;
          break;
        }
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
  }
  for (Connection& c : connections) ::close(c.fd);
  // The stop byte that ended this loop also wakes the relays, so these joins do not wait for the
  // tunnel ends to close.
  for (std::thread& t : tunnels_) t.join();
}

// Connects to the loopback port of the CONNECT line in HEAD and relays
// between CLIENT and it on a thread of its own.
void ScriptedPeer::open_tunnel(int client, const std::string& head) {
  const std::string where = head.substr(8, head.find(' ', 8) - 8);  // "host:port"
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(std::strtoul(where.substr(where.rfind(':') + 1).c_str(), nullptr, 10)));
  int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const std::string answer = ::connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
                                 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                 : "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
  (void)!::write(client, answer.data(), answer.size());
  // Started after a failed connect too, so that the relay closes both descriptors in either case.
  tunnels_.emplace_back(relay, client, upstream, stop_pipe_[0]);
}

}  // namespace pmhttp_test
