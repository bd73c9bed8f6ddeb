// Certificate stores of the user.
//
// A store is a folder of certificate files below the user settings folder:
//   <root>/<store name>/        root: $FLEETDESK_CERTSTORE, else <config dir>/certificates
// The stores the product uses are "MY" (the user's own certificates), "AddressBook"
// (other people's), "CA" and "ROOT".  A file may hold PEM blocks (certificates and
// private keys, any number, any order) or one DER certificate.  A certificate of a
// store has a private key when a key whose public half matches it is stored in the
// same folder; an encrypted key is not read.  A file that holds neither a certificate
// nor a key is skipped and logged ("certstore.log"); the listing goes on.
//
// Listing order is stable: files by name (byte order), certificates in file order.
//
// Names shown to the user (display_name): the first of the name's common name,
// organisational unit, organisation and e-mail attribute that is present, else the
// first rfc822Name of the subject's (issuer's) alternative name, else "".  Texts are
// UTF-8.  E-mail (email): the first rfc822Name of subjectAltName, else the subject's
// e-mail attribute, else "".
#pragma once

#include <fd_certstore_export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct x509_st X509;

namespace fd::certstore {

// What a certificate's basic constraints say: kUnknown when neither the
// extension "2.5.29.19" nor the older "2.5.29.10" decides (absent or not
// decodable), else whether the subject is a certification authority.
enum class Constraints { kUnknown = 0, kAuthority = 1, kEndEntity = 2 };

// One decoded certificate; immutable.
class FD_CERTSTORE_EXPORT Certificate {
 public:
  // Decodes the DER bytes (bytes after the certificate's end are ignored).
  // Null when they hold no certificate; *error then gets the OpenSSL error
  // code (0 when OpenSSL gave none).
  static std::shared_ptr<const Certificate> from_der(const void* data, std::size_t size,
                                                     unsigned long* error = nullptr);
  ~Certificate();
  Certificate(const Certificate&) = delete;
  Certificate& operator=(const Certificate&) = delete;

  // The certificate's own DER encoding.
  const std::string& der() const { return der_; }
  std::string subject_display_name() const;
  std::string issuer_display_name() const;
  std::string email() const;
  // Validity in seconds since 1970-01-01 UTC.
  std::int64_t not_before() const { return not_before_; }
  std::int64_t not_after() const { return not_after_; }
  // Same issuer (encoded name) and serial number.
  bool same_issuer_and_serial(const Certificate& other) const;
  // The encoded issuer name equals the encoded subject name.
  bool issuer_equals_subject() const;
  // The first extension "2.5.29.19" or "2.5.29.10" decides.
  Constraints basic_constraints() const;
  // DER of the subject and issuer names, as they stand in the certificate.
  std::string subject_der() const;
  std::string issuer_der() const;
  // Set by the store that listed the certificate.
  bool has_private_key() const { return has_private_key_; }
  X509* x509() const { return x509_; }

 private:
  friend class Store;
  Certificate() = default;
  X509* x509_ = nullptr;
  std::string der_;
  std::int64_t not_before_ = 0;
  std::int64_t not_after_ = 0;
  bool has_private_key_ = false;
};

using CertificatePtr = std::shared_ptr<const Certificate>;

// The folder that holds the stores, and the folder of one store.
FD_CERTSTORE_EXPORT std::string store_root();
FD_CERTSTORE_EXPORT std::string store_dir(const std::string& name, const std::string& root = {});

// A verify-only crypto context: what a store is opened with.  Acquiring
// initialises the crypto library.
class FD_CERTSTORE_EXPORT Context {
 public:
  // Null when the crypto library cannot be initialised (*error: its code).
  static std::unique_ptr<Context> acquire(unsigned long* error = nullptr);
  ~Context();
  // How many contexts are held right now (for checks of clean-up paths).
  static int held();

 private:
  Context();
};

// One store as read when it was opened.
class FD_CERTSTORE_EXPORT Store {
 public:
  // Reads the store NAME below ROOT (store_root() when empty).  A store whose
  // folder does not exist yet is empty.  Null when the folder cannot be read
  // (*error: the errno value).
  static std::unique_ptr<Store> open(const Context& context, const std::string& name,
                                     int* error = nullptr, const std::string& root = {});
  ~Store();
  // How many stores are open right now.
  static int held();

  const std::string& name() const { return name_; }
  const std::vector<CertificatePtr>& certificates() const { return certificates_; }
  // The certificates whose encoded subject (issuer) name equals NAME_DER.
  std::vector<CertificatePtr> find_by_subject(const std::string& name_der) const;
  std::vector<CertificatePtr> find_by_issuer(const std::string& name_der) const;

 private:
  Store() = default;
  std::string name_;
  std::vector<CertificatePtr> certificates_;
};

}  // namespace fd::certstore
