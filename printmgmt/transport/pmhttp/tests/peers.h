// Real peers for the HTTP client tests, all on loopback in a private folder:
// nginx serving plain HTTP and HTTPS with certificates made here (trusted by
// a test authority, self-signed, expired, for another name), tinyproxy with
// and without Basic authentication, and a socket that never answers.
#pragma once

#include "fd/testpeers.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pmhttp_test {

inline const char kUser[] = "alice";
inline const char kPassword[] = "s3cret-Pa55";
inline const char kProxyUser[] = "proxy-bob";
inline const char kProxyPassword[] = "pr0xy-Pa55";
inline constexpr std::size_t kLargeSize = 300 * 1024 + 17;

class Peers {
 public:
  // Starts everything; throws when a peer cannot be started.
  Peers();
  ~Peers();

  int http_port = 0;       // plain HTTP
  int tls_port = 0;        // certificate of the trusted test authority
  int self_signed_port = 0;
  int expired_port = 0;
  int wrong_name_port = 0;
  int proxy_port = 0;       // tinyproxy, open
  int auth_proxy_port = 0;  // tinyproxy with Basic authentication
  int silent_port = 0;      // accepts connections, never answers
  int refused_port = 0;     // nothing listens
  std::string large_body;   // served at /large.bin
  std::string folder() const { return dir_.path(); }

 private:
  void make_certificates();
  void start_nginx();
  void start_proxies();
  fd::test::TempDir dir_{"pmhttp"};
  std::unique_ptr<fd::test::Nginx> nginx_;
  std::unique_ptr<fd::test::Tinyproxy> proxy_;
  std::unique_ptr<fd::test::Tinyproxy> auth_proxy_;
  int silent_fd_ = -1;
};

// One set of peers per test program.
Peers& peers();

// A peer on loopback that the test scripts itself: it counts the
// connections it accepted and the request heads it read, and treats every
// request the same way.  One thread serves all connections until the peer is
// destroyed.
class ScriptedPeer {
 public:
  enum class Mode {
    StopReading,   // reads the first request head, then never reads again
    NeverAnswer,   // reads everything, answers nothing
    Unauthorized,  // answers every request 401 (Basic), keeping the connection
    RedirectSelf,  // answers every request 302 to the same path
    // Answers a request without the credentials of kUser 401 with
    // "Connection: close" and closes that connection; a request with them
    // gets 200 "welcome".  The 401 asks for Basic, or for Digest, whose
    // answer the peer takes from the user name alone.
    CloseOnUnauthorizedBasic,
    CloseOnUnauthorizedDigest,
    // A proxy: answers a CONNECT without the credentials of kProxyUser 407
    // (Basic) with "Connection: close" and closes that connection; with them
    // it opens the tunnel to the loopback port asked for.
    TunnelCloseOnUnauthorized,
  };
  explicit ScriptedPeer(Mode mode);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  int port() const { return port_; }
  int requests() const { return requests_.load(); }
  int connections() const { return connections_.load(); }

 private:
  void serve();
  void open_tunnel(int client, const std::string& head);
  Mode mode_;
  int listen_fd_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> connections_{0};
  std::thread thread_;
  std::vector<std::thread> tunnels_;  // of the serving thread
};

}  // namespace pmhttp_test
