// One certificate of the editor's certificate layer, over the platform's
// certificate stores.  An object holds a decoded certificate (its "context")
// or none; then it is empty.  A decoded certificate never changes, so copies
// share it rather than decode the bytes again.  Errors are CertificateException with
// the codes and steps named at each operation.
#pragma once

#include <tlui/pki/PkiByteBuffer.h>
#include <tlui/pki/PkiError.h>

#include <fd/certstore.h>

#include <cstdint>
#include <memory>
#include <string>

namespace pki {

// A decoded certificate as the stores hand it out.
using CertContext = std::shared_ptr<const fd::certstore::Certificate>;

// A point in time in 100-nanosecond intervals since 1601-01-01 UTC.
using FileTime = std::uint64_t;
FileTime ToFileTime(std::int64_t unixSeconds);

class Certificate {
 public:
  Certificate() = default;
  // Holds the given certificate.
  explicit Certificate(const CertContext& in_pccert_context);
  // From the Base64 text form (see PkiBase64.h).
  Certificate(const char* text, std::size_t length);
  // From DER bytes.
  Certificate(const unsigned char* der, std::size_t length);
  Certificate(const Certificate& in_certificate);
  Certificate& operator=(const Certificate& in_certificate);
  // Moving hands the certificate over; the source becomes empty.
  Certificate(Certificate&& other) noexcept = default;
  Certificate& operator=(Certificate&& other) noexcept = default;
  ~Certificate();

  bool isEmpty() const { return !m_context; }
  // Display names of the issuer and the subject (common name first).
  std::string getIssuerCN() const;
  std::string getSubjectCN() const;
  void getValidity(FileTime& notBefore, FileTime& notAfter) const;
  std::string getEMailAddress() const;
  // A new buffer with the DER bytes (empty for an empty certificate).
  std::unique_ptr<ByteBuffer> getEncoded() const;
  // The Base64 text form ("" for an empty certificate).
  std::string getBase64() const;
  // Both empty: equal; one empty: different; else same issuer and serial number.
  bool operator==(const Certificate& other) const;
  bool operator!=(const Certificate& other) const { return !(*this == other); }
  const CertContext& getContext() const { return m_context; }

 private:
  void CreateFromDer(const unsigned char* der, std::size_t length, const char* code,
                     const char* step);
  CertContext m_context;
};

}  // namespace pki
