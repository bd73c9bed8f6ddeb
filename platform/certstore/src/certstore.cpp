// Stores as folders of certificate files; see fd/certstore.h.
#include <fd/certstore.h>
#include <fd/log.h>
#include <fd/paths.h>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

namespace fd::certstore {

namespace {

constexpr const char* kLog = "certstore.log";

// Both counters serve only the held() functions; they are atomic so that contexts and stores may
// come and go on several threads.
std::atomic<int> g_contexts{0};
std::atomic<int> g_stores{0};

// The DER of a public key, the form in which a key and a certificate are matched.
std::string public_key_der(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  int length = i2d_PUBKEY(key, &der);
  if (length <= 0) return {};
  std::string text(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return text;
}

// Encodes the same structure as the overload for keys, so a certificate and its private key give
// equal strings. A failure gives "", which matches nothing because add_key refuses empty
// encodings.
std::string public_key_der(X509* x509) {
  unsigned char* der = nullptr;
  int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(x509), &der);
  if (length <= 0) return {};
  std::string text(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return text;
}

// Derives the public half and keeps only that; the private key itself is freed at once.
bool add_key(const unsigned char* data, long length, std::set<std::string>& keys) {
  const unsigned char* p = data;
  EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &p, length);
  if (!key) return false;
  std::string der = public_key_der(key);
  EVP_PKEY_free(key);
  if (der.empty()) return false;
  keys.insert(der);
  return true;
}

// What one file holds, appended to CERTIFICATES and KEYS; false when neither.
bool read_file(const std::string& content, std::vector<std::shared_ptr<Certificate>>& certificates,
               std::set<std::string>& keys,
               std::shared_ptr<Certificate> (*make)(const void*, std::size_t)) {
  // One BEGIN marker anywhere makes the whole file PEM. Without it the bytes are tried as a DER
  // certificate and then as a DER private key.
  bool found = false;
  if (content.find("-----BEGIN ") != std::string::npos) {
    // The BIO reads straight from CONTENT without copying, so the string must stay unchanged until
    // BIO_free.
    BIO* bio = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
    if (!bio) return false;
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    // Ends at the end of the text or at the first malformed block; what was read before that still
    // counts. Name, header and data are allocated anew for each block and have to be freed in each
    // round, also for skipped blocks.
    while (PEM_read_bio(bio, &name, &header, &data, &length) == 1) {
      // Encryption shows in two places: older key blocks say so in their header, PKCS #8 ones in
      // the block name, "ENCRYPTED PRIVATE KEY". Neither sets found, so a file with nothing else
      // is logged as skipped.
      bool encrypted = header && std::strstr(header, "ENCRYPTED");
      if (!encrypted) {
        if (std::strcmp(name, "CERTIFICATE") == 0 || std::strcmp(name, "X509 CERTIFICATE") == 0) {
          if (auto certificate = make(data, static_cast<std::size_t>(length))) {
            certificates.push_back(std::move(certificate));
            found = true;
          }
        } else if (std::strstr(name, "PRIVATE KEY") && !std::strstr(name, "ENCRYPTED")) {
          // add_key stands first on purpose: with found in front, a key that follows a certificate
          // in the same file would never be read.
          found = add_key(data, length, keys) || found;
        }
      }
      OPENSSL_free(name);
      OPENSSL_free(header);
      OPENSSL_free(data);
    }
    BIO_free(bio);
  } else if (!content.empty()) {
    if (auto certificate = make(content.data(), content.size())) {
      certificates.push_back(std::move(certificate));
      found = true;
    } else {
      found = add_key(reinterpret_cast<const unsigned char*>(content.data()),
                      static_cast<long>(content.size()), keys);
    }
  }
  ERR_clear_error();
  return found;
}

}  // namespace

std::string store_root() {
  // A variable that is set but empty counts as not set.
  if (const char* root = std::getenv("FLEETDESK_CERTSTORE"); root && *root) return root;
  return paths::config_dir() + "/certificates";
}

std::string store_dir(const std::string& name, const std::string& root) {
  return (root.empty() ? store_root() : root) + "/" + name;
}

Context::Context() { ++g_contexts; }
Context::~Context() { --g_contexts; }
int Context::held() { return g_contexts; }

std::unique_ptr<Context> Context::acquire(unsigned long* error) {
  if (error) *error = 0;
  if (OPENSSL_init_crypto(0, nullptr) != 1) {
    if (error) *error = ERR_peek_last_error();
    ERR_clear_error();
    return nullptr;
  }
  // The constructor is private, so a context exists only after the library was initialised
  // successfully.
  return std::unique_ptr<Context>(new Context());
}

Store::~Store() { --g_stores; }
int Store::held() { return g_stores; }

// The context is not used inside; requiring one makes callers acquire it first. Files are read in
// a first pass and keys matched in a second.
std::unique_ptr<Store> Store::open(const Context&, const std::string& name, int* error,
                                   const std::string& root) {
  if (error) *error = 0;
  std::string folder = store_dir(name, root);
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    // A missing folder leaves the file list empty and goes on to return an empty store; any other
    // error, such as a denied permission, gives null.
    if (errno != ENOENT) {
      if (error) *error = errno;
      return nullptr;
    }
  } else {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      files.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  // readdir promises no order; sorting makes the listing stable.
  std::sort(files.begin(), files.end());

  std::vector<std::shared_ptr<Certificate>> certificates;
  std::set<std::string> keys;
  // from_der hands out a pointer to const, but the object was not created const, so the cast is
  // valid. It is needed to set has_private_key_ later. Having no captures, the lambda converts to
  // the function pointer that read_file takes.
  auto make = [](const void* data, std::size_t size) {
    return std::const_pointer_cast<Certificate>(Certificate::from_der(data, size));
  };
  for (const std::string& file : files) {
    std::string path = folder + "/" + file;
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is read. Subfolders and other kinds
    // of entries are passed over without a log line.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    std::string content;
    if (!paths::read_file(path, content)) {
      log::writef(kLog, log::kWarning, "store %s: %s cannot be read; skipped", name.c_str(),
                  path.c_str());
      continue;
    }
    if (!read_file(content, certificates, keys, make))
      log::writef(kLog, log::kWarning, "store %s: %s holds no certificate; skipped", name.c_str(),
                  path.c_str());
  }

  std::unique_ptr<Store> store(new Store());
  // The destructor counts down, so each Store constructed must be counted up exactly once, here.
  ++g_stores;
  store->name_ = name;
  store->certificates_.reserve(certificates.size());
  for (auto& certificate : certificates) {
    // Runs only after all files are read, because a key may come later than its certificate: one
    // in "z.pem" still marks the certificate in "a.pem".
    if (!keys.empty()) certificate->has_private_key_ = keys.count(public_key_der(certificate->x509_)) > 0;
    store->certificates_.push_back(std::move(certificate));
  }
  return store;
}

// Given another certificate's issuer_der(), this finds the candidates for its issuer. The results
// share ownership and stay valid after the store is gone.
std::vector<CertificatePtr> Store::find_by_subject(const std::string& name_der) const {
  std::vector<CertificatePtr> found;
  for (const auto& certificate : certificates_)
    if (certificate->subject_der() == name_der) found.push_back(certificate);
  return found;
}

// The opposite direction: given a certificate's subject_der(), it finds those that name it as
// issuer, itself included when both its names are equal.
std::vector<CertificatePtr> Store::find_by_issuer(const std::string& name_der) const {
  std::vector<CertificatePtr> found;
  for (const auto& certificate : certificates_)
    if (certificate->issuer_der() == name_der) found.push_back(certificate);
  return found;
}

}  // namespace fd::certstore
