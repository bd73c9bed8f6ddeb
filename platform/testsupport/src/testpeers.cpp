/*
 * Runs openssl, nginx and tinyproxy as real peers for tests, each found through find_program, with
 * a missing one reported by an exception. Certificates come from short openssl runs that must
 * succeed, all kept in one folder and signed by an authority made in the constructor. The two
 * servers get a configuration written to disk, are started as a Process held in process_, and are
 * waited for until their ports accept connections, so a constructed server can be used at once.
 */
#include "fd/testpeers.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace fd::test {

// An empty argv throws from at(0). Any status but 0 throws with the program, its first argument
// and the output.
std::string must_run(std::vector<std::string> argv) {
  std::string program = find_program(argv.at(0));
  if (program.empty()) throw std::runtime_error(argv[0] + " is not installed");
  argv[0] = program;
  std::string out;
  if (run(argv, &out) != 0)
    throw std::runtime_error("failed: " + argv[0] + (argv.size() > 1 ? " " + argv[1] : "") + "\n" + out);
  return out;
}

// The authority's key goes under the name "ca", which issue() signs with; a later certificate of
// that name would overwrite it.
TestCertificates::TestCertificates(const std::string& folder, const std::string& authority) : folder_(folder) {
  std::filesystem::create_directories(folder_);
  std::vector<std::string> argv = request("ca", authority);
  argv.insert(argv.end(), {"-x509", "-days", "2", "-out", ca_file()});
  must_run(argv);
}

std::vector<std::string> TestCertificates::request(const std::string& name, const std::string& cn) const {
  return {"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
          "-keyout", key(name), "-subj", "/CN=" + cn};
}

// Two steps: a new key with its request, then the authority's signature. The request carries no
// alternative names, so they are added at signing from a file: san "DNS:localhost" gives the line
// "subjectAltName=DNS:localhost".
void TestCertificates::issue(const std::string& name, const std::string& cn, const std::string& san, int days) {
  const std::string csr = folder_ + "/" + name + ".csr";
  const std::string ext = folder_ + "/" + name + ".ext";
  std::vector<std::string> argv = request(name, cn);
  argv.insert(argv.end(), {"-out", csr});
  must_run(argv);
  write_text(ext, "subjectAltName=" + san + "\n");
  must_run({"openssl", "x509", "-req", "-in", csr, "-CA", ca_file(), "-CAkey", key("ca"), "-CAcreateserial",
            "-days", std::to_string(days), "-extfile", ext, "-out", cert(name)});
}

void TestCertificates::self_signed(const std::string& name, const std::string& cn, const std::string& san) {
  std::vector<std::string> argv = request(name, cn);
  argv.insert(argv.end(), {"-x509", "-days", "2", "-addext", "subjectAltName=" + san, "-out", cert(name)});
  must_run(argv);
}

Nginx::Nginx(const std::string& folder, const std::string& servers, const std::vector<int>& ports) {
  const std::string& d = folder;
  // nginx creates the folders below tmp itself, but not their parent; logs must exist before its
  // error log is opened.
  for (const char* sub : {"/tmp", "/logs"}) std::filesystem::create_directories(d + sub);
  // Started by root, nginx hands its temporary folders to the user nobody,
  // whom the mapped root of a namespace of the test's own cannot give them
  // to: they stay root's, whose peer this is.
  const std::string user = ::geteuid() == 0 ? "user root root;\n" : "";
  std::string conf =
      "daemon off;\nmaster_process off;\nworker_processes 1;\n" + user + "pid " + d + "/nginx.pid;\n"
      "error_log " + d + "/logs/error.log;\n"
      "events { worker_connections 256; }\n"
      "http {\n  access_log off;\n  default_type application/octet-stream;\n"
      "  client_body_temp_path " + d + "/tmp/body;\n  proxy_temp_path " + d + "/tmp/proxy;\n"
      "  fastcgi_temp_path " + d + "/tmp/fastcgi;\n  uwsgi_temp_path " + d + "/tmp/uwsgi;\n"
      "  scgi_temp_path " + d + "/tmp/scgi;\n  keepalive_requests 100000;\n" + servers + "}\n";
  write_text(d + "/nginx.conf", conf);
  std::string nginx = find_program("nginx");
  if (nginx.empty()) throw std::runtime_error("nginx is not installed");
  // With "daemon off" nginx stays the process started here, so stopping process_ ends it.
  process_ = Process({nginx, "-p", d, "-e", d + "/logs/error.log", "-c", d + "/nginx.conf"}, d + "/logs/nginx.out");
  for (int port : ports)
    if (!wait_for_tcp(port)) throw std::runtime_error("nginx did not start: " + read_text(d + "/logs/error.log"));
}

// Lines for a server block passed in servers; the port is waited for only if it is also in ports.
std::string Nginx::tls_listen(int port, const std::string& cert, const std::string& key) {
  return "    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n    ssl_certificate " + cert +
         ";\n    ssl_certificate_key " + key + ";\n";
}

Tinyproxy::Tinyproxy(const std::string& folder, int port, const std::string& user, const std::string& password) {
  std::string tinyproxy = find_program("tinyproxy");
  if (tinyproxy.empty()) throw std::runtime_error("tinyproxy is not installed");
  std::string text = "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                     "Allow 127.0.0.1\nLogLevel Error\nDisableViaHeader Yes\n";
  if (!user.empty()) text += "BasicAuth " + user + " " + password + "\n";
  std::filesystem::create_directories(folder + "/logs");
  // The port in the names lets several proxies share one folder.
  std::string conf = folder + "/tinyproxy-" + std::to_string(port) + ".conf";
  write_text(conf, text);
  process_ = Process({tinyproxy, "-d", "-c", conf}, folder + "/logs/tinyproxy-" + std::to_string(port) + ".out");
  if (!wait_for_tcp(port)) throw std::runtime_error("tinyproxy did not start");
}

}  // namespace fd::test
