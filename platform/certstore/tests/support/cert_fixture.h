// Test certificates made by the openssl program: a certification authority in a
// work folder and certificates it issues with chosen names, validity and
// extensions.  Shared by the tests and benchmarks of every module that reads
// certificates.
#pragma once

#include <cstdint>
#include <string>

namespace fd::test {

struct CertOptions {
  std::string subject = "/CN=Alice";  // as openssl's -subj takes it
  std::string san_email;              // rfc822Name of subjectAltName, none when empty
  // Lines of the extension section besides subjectAltName.
  std::string extensions = "basicConstraints=CA:FALSE";
  std::int64_t not_before = -86400;     // seconds from now
  std::int64_t not_after = 365 * 86400;  // seconds from now
};

// Options with SUBJECT and, when given, the subjectAltName e-mail.
inline CertOptions cert_for(const std::string& subject, const std::string& san_email = {}) {
  CertOptions options;
  options.subject = subject;
  options.san_email = san_email;
  return options;
}

class CertFactory {
 public:
  // Makes the authority "/CN=Fixture CA/O=Fleet Test" in WORK_DIR (which must exist).
  explicit CertFactory(std::string work_dir);

  // Issues a certificate and writes it as PEM to PEM_PATH; its private key
  // goes to KEY_PATH when given.  Returns the PEM text.  Throws on failure.
  std::string issue(const CertOptions& options, const std::string& pem_path,
                    const std::string& key_path = {});
  const std::string& ca_pem_path() const { return ca_pem_; }
  // The next certificate gets serial HEX again (the issued list is forgotten).
  void restart_serial(const std::string& hex);

 private:
  std::string dir_;
  std::string ca_pem_;
  std::string ca_key_;
  int serial_ = 0;
};

// The output of `openssl x509 -noout <option>` on the PEM file (one line,
// without the line end), e.g. option "-subject -nameopt multiline".
std::string openssl_x509(const std::string& pem_path, const std::string& options);

// The DER bytes of a PEM certificate file, through `openssl x509 -outform DER`.
std::string pem_file_to_der(const std::string& pem_path);

// An openssl time text (YYYYMMDDHHMMSSZ) SECONDS from now.
std::string openssl_time(std::int64_t seconds_from_now);

}  // namespace fd::test
