// Certificate stores for the editor's certificate tests, made once per test
// program by openssl in a temporary folder that FLEETDESK_CERTSTORE points to.
//
//   MY           me (with its key), nokey (key stored elsewhere)
//   AddressBook  alice (e-mail in subjectAltName), bob (e-mail in the subject),
//                expired (ended a day ago), future (not valid for a day yet)
//   CA           the fixture authority, carol (end entity), nobc (no basic
//                constraints), oldca (the older 2.5.29.10 extension, authority)
//   ROOT         the fixture authority (self-issued)
#pragma once

#include "cert_fixture.h"

#include <fd/testsupport.h>

#include <memory>

#include <string>

namespace tlui_test {

struct SecurityStores {
  // The shared instance; built on first use.
  static SecurityStores& Get();

  // Base64 text (CR LF lines) and PEM file of a certificate by its name above.
  std::string Text(const std::string& name) const;
  std::string Pem(const std::string& name) const;
  std::string Root() const;
  // Issues another certificate into the work folder (not into a store) and
  // returns its text.
  std::string Issue(const fd::test::CertOptions& options, const std::string& name);
  // Puts the certificate NAME (made by Issue) into STORE.
  void Place(const std::string& name, const std::string& store);

  fd::test::CertFactory& Factory() { return *m_factory; }

 private:
  SecurityStores();
  fd::test::TempDir m_temp{"tluipki"};  // removed when the program ends
  std::string m_dir;
  std::unique_ptr<fd::test::CertFactory> m_factory;
};

// Base64 of DER in the form `base64 -w 64` gives it, with CR LF line ends.
std::string OracleBase64(const std::string& der);

}  // namespace tlui_test
