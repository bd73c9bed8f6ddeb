// Web peers of the tests on loopback: certificates made with openssl, nginx
// serving plain HTTP or HTTPS (or fronting another peer), tinyproxy with or
// without Basic authentication.  Each lives in a folder the test owns and is
// stopped with its object.
#pragma once

#include "fd/testsupport.h"

#include <string>
#include <vector>

namespace fd::test {

// Runs ARGV (its program looked up with find_program) and answers its
// output; throws with that output when the program is missing or fails.
std::string must_run(std::vector<std::string> argv);

// A test authority and certificates, as FOLDER/<name>.pem and <name>.key
// (EC P-256 keys).
class TestCertificates {
 public:
  // Makes the authority ca.pem / ca.key named AUTHORITY.
  TestCertificates(const std::string& folder, const std::string& authority);
  std::string ca_file() const { return folder_ + "/ca.pem"; }
  std::string cert(const std::string& name) const { return folder_ + "/" + name + ".pem"; }
  std::string key(const std::string& name) const { return folder_ + "/" + name + ".key"; }
  // A certificate signed by the authority for the subject CN with the
  // subjectAltName SAN ("IP:127.0.0.1,DNS:localhost"), valid for DAYS
  // (a negative number gives one that has expired).
  void issue(const std::string& name, const std::string& cn, const std::string& san, int days = 2);
  // A self-signed certificate.
  void self_signed(const std::string& name, const std::string& cn, const std::string& san);

 private:
  std::vector<std::string> request(const std::string& name, const std::string& cn) const;
  std::string folder_;
};

// nginx in FOLDER, running SERVERS (server blocks of its http block); the
// constructor waits until every port of PORTS accepts connections and
// throws with nginx's error log when one does not.
class Nginx {
 public:
  Nginx(const std::string& folder, const std::string& servers, const std::vector<int>& ports);
  // "listen 127.0.0.1:PORT ssl;" and the certificate lines of a TLS server block.
  static std::string tls_listen(int port, const std::string& cert, const std::string& key);

 private:
  Process process_;
};

// tinyproxy on 127.0.0.1:PORT, its configuration and output in FOLDER;
// asks for Basic authentication when USER is not empty.
class Tinyproxy {
 public:
  Tinyproxy(const std::string& folder, int port, const std::string& user = {}, const std::string& password = {});

 private:
  Process process_;
};

}  // namespace fd::test
