/*
 * Drives the openssl program to set up a small certification authority in a work folder and to
 * issue and read certificates. The constructor writes the configuration, the list of issued
 * certificates and the serial file, then makes the self-signed authority. Each issue() builds a
 * key and a request and has "openssl ca" sign it, which updates the list and the serial, so the
 * authority's state lives in those files between calls. A failing command becomes a
 * std::runtime_error carrying openssl's output.
 */
#include "cert_fixture.h"

#include <fd/testsupport.h>

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fd::test {

namespace {

// Runs ARGV, its program looked up in PATH; throws with its output when it fails.
void run_or_throw(std::vector<std::string> argv) {
  std::string program = find_program(argv[0]);
  if (program.empty()) throw std::runtime_error(argv[0] + " is not installed");
  argv[0] = program;
  std::string output;
  if (run(argv, &output) != 0) {
    std::string command;
    for (const auto& arg : argv) command += arg + " ";
    throw std::runtime_error("failed: " + command + "\n" + output);
  }
}

}  // namespace

std::string openssl_time(std::int64_t seconds_from_now) {
  std::time_t when = std::time(nullptr) + seconds_from_now;
  std::tm tm{};
  gmtime_r(&when, &tm);
  // The text takes 15 characters and its terminator, for example 20300102030405Z, so it fits well
  // within 32.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%SZ", &tm);
  return text;
}

CertFactory::CertFactory(std::string work_dir) : dir_(std::move(work_dir)) {
  ca_pem_ = dir_ + "/ca.pem";
  ca_key_ = dir_ + "/ca.key";
  std::filesystem::create_directories(dir_ + "/issued");
  // "openssl ca" needs this file to exist, though it may be empty.
  write_text(dir_ + "/index.txt", "");
  // unique_subject = no allows a subject to be issued twice, and email_in_dn = yes keeps an
  // emailAddress in the subject. All attributes are optional, so a subject with only one of them
  // is accepted.
  write_text(dir_ + "/ca.cnf",
             "[ ca ]\ndefault_ca = fixture\n"
             "[ fixture ]\ndir = " + dir_ + "\ndatabase = $dir/index.txt\n"
             "new_certs_dir = $dir/issued\nserial = $dir/serial\ndefault_md = sha256\n"
             "policy = any\nunique_subject = no\npreserve = yes\nemail_in_dn = yes\n"
             "[ any ]\ncountryName = optional\norganizationName = optional\n"
             "organizationalUnitName = optional\ncommonName = optional\nemailAddress = optional\n");
  write_text(dir_ + "/serial", "1000\n");
  // -nodes leaves the key unencrypted, so no command stops to ask for a passphrase.
  run_or_throw({"openssl", "req", "-x509", "-new", "-newkey", "ec", "-pkeyopt",
                "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", ca_key_, "-out", ca_pem_,
                "-subj", "/CN=Fixture CA/O=Fleet Test", "-days", "3650", "-addext",
                "basicConstraints=critical,CA:TRUE"});
}

std::string CertFactory::issue(const CertOptions& options, const std::string& pem_path,
                               const std::string& key_path) {
  // Numbers the work files only; the certificate's serial comes from the serial file.
  // restart_serial() leaves this counter alone, so later requests don't overwrite earlier ones.
  int n = ++serial_;
  std::string key = key_path.empty() ? dir_ + "/key" + std::to_string(n) + ".pem" : key_path;
  std::string request = dir_ + "/req" + std::to_string(n) + ".pem";
  std::string extfile = dir_ + "/ext" + std::to_string(n) + ".cnf";
  run_or_throw({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-keyout", key, "-out", request, "-subj", options.subject});
  // The section name must match the -extensions argument below.
  std::string section = "[ ext ]\nsubjectKeyIdentifier = hash\n" + options.extensions + "\n";
  if (!options.san_email.empty()) section += "subjectAltName = email:" + options.san_email + "\n";
  write_text(extfile, section);
  // -batch answers the signing questions, and -notext keeps the readable dump out of the output,
  // so the text returned is just the PEM block.
  run_or_throw({"openssl", "ca", "-batch", "-notext", "-config", dir_ + "/ca.cnf", "-cert", ca_pem_,
                "-keyfile", ca_key_, "-in", request, "-out", pem_path, "-extfile", extfile,
                "-extensions", "ext", "-startdate", openssl_time(options.not_before), "-enddate",
                openssl_time(options.not_after)});
  return read_text(pem_path);
}

void CertFactory::restart_serial(const std::string& hex) {
  write_text(dir_ + "/serial", hex + "\n");
  // The list must be emptied with the serial, because "openssl ca" refuses a serial that it
  // already lists.
  write_text(dir_ + "/index.txt", "");
}

std::string openssl_x509(const std::string& pem_path, const std::string& options) {
  std::string output;
  // The shell splits the options into separate arguments. The path stands in single quotes, so it
  // must not contain one.
  if (run({"/bin/sh", "-c", "openssl x509 -noout -in '" + pem_path + "' " + options}, &output) != 0)
    throw std::runtime_error("openssl x509 " + options + " failed: " + output);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

std::string pem_file_to_der(const std::string& pem_path) {
  std::string der_path = pem_path + ".der";
  run_or_throw({"openssl", "x509", "-in", pem_path, "-outform", "DER", "-out", der_path});
  return read_text(der_path);
}

}  // namespace fd::test
