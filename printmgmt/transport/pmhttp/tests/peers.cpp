#include "peers.h"

#include "fd/paths.h"

#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace pmhttp_test {
namespace {

// Runs a program found on the search path; throws with its output on failure.
std::string must_run(std::vector<std::string> argv) {
  std::string program = fd::test::find_program(argv[0]);
  if (program.empty()) throw std::runtime_error(argv[0] + " is not installed");
  argv[0] = program;
  std::string out;
  if (fd::test::run(argv, &out) != 0) throw std::runtime_error("failed: " + argv[0] + " " + argv[1] + "\n" + out);
  return out;
}

std::string server_block(int port, const std::string& cert, const std::string& key, const std::string& root,
                         const std::string& extra) {
  std::string listen = "listen 127.0.0.1:" + std::to_string(port);
  std::string tls;
  if (!cert.empty()) {
    listen += " ssl";
    tls = "    ssl_certificate " + cert + ";\n    ssl_certificate_key " + key + ";\n";
  }
  return "  server {\n    " + listen + ";\n" + tls + "    root " + root + ";\n" +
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

  silent_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(silent_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(silent_fd_, 16) != 0 ||
      ::getsockname(silent_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("silent socket");
  silent_port = ntohs(addr.sin_port);
}

Peers::~Peers() {
  if (silent_fd_ >= 0) ::close(silent_fd_);
}

void Peers::make_certificates() {
  const std::string d = dir_.path() + "/";
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto req = [&](const std::string& name, const std::string& cn, std::vector<std::string> tail) {
    std::vector<std::string> argv = {"openssl", "req"};
    argv.insert(argv.end(), ec.begin(), ec.end());
    argv.insert(argv.end(), {"-keyout", d + name + ".key", "-subj", "/CN=" + cn});
    argv.insert(argv.end(), tail.begin(), tail.end());
    must_run(argv);
  };
  req("ca", "pmhttp test authority", {"-x509", "-days", "2", "-out", d + "ca.pem"});
  req("self", "127.0.0.1", {"-x509", "-days", "2", "-addext", "subjectAltName=IP:127.0.0.1", "-out", d + "self.pem"});
  fd::test::write_text(d + "ip.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
  fd::test::write_text(d + "other.ext", "subjectAltName=DNS:device.invalid\n");
  auto signed_cert = [&](const std::string& name, const std::string& cn, const std::string& ext, const char* days) {
    req(name, cn, {"-out", d + name + ".csr"});
    must_run({"openssl", "x509", "-req", "-in", d + name + ".csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
              "-CAcreateserial", "-days", days, "-extfile", d + ext, "-out", d + name + ".pem"});
  };
  signed_cert("good", "127.0.0.1", "ip.ext", "2");
  signed_cert("expired", "127.0.0.1", "ip.ext", "-1");
  signed_cert("other", "device.invalid", "other.ext", "2");
  // The client trusts the test authority through the machine settings folder.
  fd::paths::ensure_dir(fd::paths::machine_dir());
  fd::test::write_text(fd::paths::machine_dir() + "/trusted-ca.pem", fd::test::read_text(d + "ca.pem"));
}

void Peers::start_nginx() {
  const std::string d = dir_.path();
  for (const char* sub : {"/www/private", "/tmp", "/logs"}) std::filesystem::create_directories(d + sub);
  fd::test::write_text(d + "/www/private/x", "secret");
  large_body.resize(kLargeSize);
  for (std::size_t i = 0; i < large_body.size(); ++i) large_body[i] = static_cast<char>('a' + (i * 7) % 26);
  fd::test::write_text(d + "/www/large.bin", large_body);
  fd::test::write_text(d + "/www/static.txt", "static");
  std::string hash = must_run({"openssl", "passwd", "-apr1", kPassword});
  while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r')) hash.pop_back();
  fd::test::write_text(d + "/htpasswd", std::string(kUser) + ":" + hash + "\n");

  const std::string www = d + "/www";
  std::string http_extra =
      "    location = /redirect-https { return 302 https://127.0.0.1:" + std::to_string(tls_port) + "/ok; }\n"
      "    location = /redirect-other { return 302 http://localhost:" + std::to_string(http_port) + "/ok; }\n"
      "    location = /post-redirect { return 307 /post; }\n";
  std::string tls_extra =
      "    location = /redirect-http { return 302 http://127.0.0.1:" + std::to_string(http_port) + "/ok; }\n";
  std::string conf =
      "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + d + "/nginx.pid;\n"
      "error_log " + d + "/logs/error.log;\n"
      "events { worker_connections 256; }\n"
      "http {\n  access_log off;\n  default_type application/octet-stream;\n"
      "  client_body_temp_path " + d + "/tmp/body;\n  proxy_temp_path " + d + "/tmp/proxy;\n"
      "  fastcgi_temp_path " + d + "/tmp/fastcgi;\n  uwsgi_temp_path " + d + "/tmp/uwsgi;\n"
      "  scgi_temp_path " + d + "/tmp/scgi;\n  keepalive_requests 100000;\n" +
      server_block(http_port, "", "", www, http_extra) +
      server_block(tls_port, d + "/good.pem", d + "/good.key", www, tls_extra) +
      server_block(self_signed_port, d + "/self.pem", d + "/self.key", www, "") +
      server_block(expired_port, d + "/expired.pem", d + "/expired.key", www, "") +
      server_block(wrong_name_port, d + "/other.pem", d + "/other.key", www, "") + "}\n";
  fd::test::write_text(d + "/nginx.conf", conf);
  std::string nginx = fd::test::find_program("nginx");
  if (nginx.empty()) throw std::runtime_error("nginx is not installed");
  nginx_ = fd::test::Process({nginx, "-p", d, "-e", d + "/logs/error.log", "-c", d + "/nginx.conf"},
                             d + "/logs/nginx.out");
  for (int port : {http_port, tls_port, self_signed_port, expired_port, wrong_name_port})
    if (!fd::test::wait_for_tcp(port)) throw std::runtime_error("nginx did not start: " + fd::test::read_text(d + "/logs/error.log"));
}

void Peers::start_proxies() {
  const std::string d = dir_.path();
  std::string tinyproxy = fd::test::find_program("tinyproxy");
  if (tinyproxy.empty()) throw std::runtime_error("tinyproxy is not installed");
  auto conf = [&](int port, bool auth) {
    std::string text = "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                       "Allow 127.0.0.1\nLogLevel Error\nDisableViaHeader Yes\n";
    if (auth) text += std::string("BasicAuth ") + kProxyUser + " " + kProxyPassword + "\n";
    std::string path = d + "/tinyproxy-" + std::to_string(port) + ".conf";
    fd::test::write_text(path, text);
    return path;
  };
  proxy_ = fd::test::Process({tinyproxy, "-d", "-c", conf(proxy_port, false)}, d + "/logs/proxy.out");
  auth_proxy_ = fd::test::Process({tinyproxy, "-d", "-c", conf(auth_proxy_port, true)}, d + "/logs/auth-proxy.out");
  for (int port : {proxy_port, auth_proxy_port})
    if (!fd::test::wait_for_tcp(port)) throw std::runtime_error("tinyproxy did not start");
}

Peers& peers() {
  static Peers instance;
  return instance;
}

}  // namespace pmhttp_test
