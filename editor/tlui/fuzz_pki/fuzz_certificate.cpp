// pki::Certificate from Base64 text (first byte even) or from DER bytes (odd),
// then every question the editor asks of it.  Bad input must end in a
// pki::CertificateException, never in a crash or a leak; a decoded
// certificate must survive its own text form.
#include <tlui/pki/PkiBase64.h>
#include <tlui/pki/PkiCertificate.h>
#include <tlui/pki/PkiCertificateDB.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  bool fromText = (data[0] & 1) == 0;
  const std::uint8_t* body = data + 1;
  std::size_t length = size - 1;
  try {
    pki::Certificate certificate =
        fromText ? pki::Certificate(reinterpret_cast<const char*>(body), length)
                 : pki::Certificate(body, length);
    (void)certificate.getIssuerCN();
    (void)certificate.getSubjectCN();
    (void)certificate.getEMailAddress();
    pki::FileTime notBefore = 0, notAfter = 0;
    certificate.getValidity(notBefore, notAfter);
    pki::CertificateDB db;
    int constraints = db.checkbasicConstraints(certificate.getContext());
    if (constraints < 0 || constraints > 2) std::abort();
    for (int mode = 1; mode <= 5; ++mode) (void)db.checkCertificate(certificate.getContext(), mode);
    std::string text = certificate.getBase64();
    pki::Certificate again(text.data(), text.size());
    if (!(again == certificate)) std::abort();
    auto encoded = certificate.getEncoded();
    if (encoded->GetLength() != certificate.getContext()->der().size()) std::abort();
  } catch (const pki::CertificateException&) {
  } catch (const pki::CertificateDBException&) {
  }
  std::string decoded = pki::Base64Decode(reinterpret_cast<const char*>(body), length);
  std::string encoded = pki::Base64Encode(body, length);
  if (length > 0 && pki::Base64Decode(encoded.data(), encoded.size()) !=
                        std::string(reinterpret_cast<const char*>(body), length))
    std::abort();
  return 0;
}
