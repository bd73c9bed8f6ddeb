/*
 * Fills a temporary folder with one subfolder per certificate store and points FLEETDESK_CERTSTORE
 * at them. The constructor has the factory write PEM files into a work folder, then copies each
 * into its store. Text and Pem look names up in the work folder, so they also find a certificate
 * that was issued but placed in no store.
 */
#include "security/SecurityStores.h"

#include <fd/testsupport.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tlui_test {

namespace {

// Expects bare LF line ends; "a\r\n" would come out as "a\r\r\n".
std::string ToCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::string OracleBase64(const std::string& der) {
  fd::test::TempDir dir("b64");
  fd::test::write_text(dir.file("in"), der);
  std::string output;
  // 48 bytes of DER fill one line of 64 characters; a 49th byte starts a second line of 4.
  if (fd::test::run({"/bin/sh", "-c", "base64 -w 64 '" + dir.file("in") + "'"}, &output) != 0)
    throw std::runtime_error("base64 failed");
  return ToCrLf(output);
}

SecurityStores& SecurityStores::Get() {
  // The stores are built and the variable set on the first call, so a test must call Get before
  // code that reads FLEETDESK_CERTSTORE.
  static SecurityStores stores;
  return stores;
}

SecurityStores::SecurityStores() {
  m_dir = m_temp.path();
  std::filesystem::create_directories(m_dir + "/work");
  for (const char* store : {"MY", "AddressBook", "CA", "ROOT"})
    std::filesystem::create_directories(m_dir + "/stores/" + store);
  m_factory = std::make_unique<fd::test::CertFactory>(m_dir + "/work");
  using fd::test::cert_for;
  auto issue = [&](fd::test::CertOptions options, const std::string& name,
                   const std::string& store, bool keepKey = false) {
    std::string dir = m_dir + "/stores/" + store + "/";
    // An empty key path is passed unless keepKey is set, so only "me" gets a key file beside its
    // certificate.
    m_factory->issue(options, m_dir + "/work/" + name + ".pem",
                     keepKey ? dir + name + ".key" : std::string());
    Place(name, store);
  };
  issue(cert_for("/CN=Me/O=Fleet Test", "me@example.com"), "me", "MY", true);
  issue(cert_for("/CN=No Key"), "nokey", "MY");
  issue(cert_for("/CN=Alice/O=Fleet Test", "alice@example.com"), "alice", "AddressBook");
  issue(cert_for("/CN=Bob/emailAddress=bob@example.org"), "bob", "AddressBook");
  auto expired = cert_for("/CN=Expired");
  expired.not_before = -3 * 86400;
  expired.not_after = -86400;
  issue(expired, "expired", "AddressBook");
  auto future = cert_for("/CN=Future");
  future.not_before = 86400;
  issue(future, "future", "AddressBook");
  issue(cert_for("/CN=Carol"), "carol", "CA");
  auto nobc = cert_for("/CN=No Constraints");
  nobc.extensions = "";
  issue(nobc, "nobc", "CA");
  auto oldca = cert_for("/CN=Old CA");
  oldca.extensions = "2.5.29.10=DER:30:04:03:02:07:80";
  issue(oldca, "oldca", "CA");
  // No issue call above makes "ca"; the copy needs the ca.pem that the factory left in the work
  // folder.
  Place("ca", "CA");
  Place("ca", "ROOT");
  setenv("FLEETDESK_CERTSTORE", Root().c_str(), 1);
}

std::string SecurityStores::Root() const { return m_dir + "/stores"; }

std::string SecurityStores::Pem(const std::string& name) const {
  return m_dir + "/work/" + name + ".pem";
}

std::string SecurityStores::Text(const std::string& name) const {
  return OracleBase64(fd::test::pem_file_to_der(Pem(name)));
}

std::string SecurityStores::Issue(const fd::test::CertOptions& options, const std::string& name) {
  m_factory->issue(options, Pem(name));
  return Text(name);
}

void SecurityStores::Place(const std::string& name, const std::string& store) {
  std::filesystem::copy_file(Pem(name), Root() + "/" + store + "/" + name + ".pem",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace tlui_test
