/*
 * Wraps a decoded certificate and gives out its names, validity, encoding and identity.
 * Constructors take DER bytes, Base64 text, which is decoded to DER first, or an existing context;
 * copies share the decoded object. Failures are thrown as CertificateException, with 1 for data
 * that can't be decoded, 2 for an empty certificate and 3 for lack of memory, plus a code and step
 * naming the place.
 */
#include <tlui/pki/PkiBase64.h>
#include <tlui/pki/PkiCertificate.h>

namespace pki {

namespace {

// Asks NAME of the certificate under the throwing new-handler; memory
// errors become CODE with the size asked for.
template <typename Query>
std::string NameQuery(const CertContext& context, const char* emptyCode, const char* emptyStep,
                      const char* memoryCode, const char* memoryStep, Query query) {
  if (!context) throw CertificateException(2, emptyCode, emptyStep, 0);
  NewHandlerScope scope;
  // The name's length (with its terminating zero) is asked first, then the
  // text is copied into a buffer of that size.
  std::size_t requested = 0;
  try {
    std::string name = query(*context);
    // Counted only once the query has returned, so a memory error inside the query itself reports
    // a size of 0.
    requested = name.size() + 1;
    std::string text;
    text.reserve(requested);
    text = name;
    return text;
  } catch (const std::bad_alloc&) {
    throw CertificateException(3, memoryCode, memoryStep, requested);
  }
}

}  // namespace

// Converts seconds since 1970 to units of 100 nanoseconds since 1601: Unix time 0 becomes
// 116444736000000000. Times before 1601 become 0.
FileTime ToFileTime(std::int64_t unixSeconds) {
  constexpr std::int64_t kEpochDifference = 11644473600;  // 1601-01-01 to 1970-01-01
  std::int64_t seconds = unixSeconds + kEpochDifference;
  if (seconds < 0) return 0;
  return static_cast<FileTime>(seconds) * 10000000u;
}

void Certificate::CreateFromDer(const unsigned char* der, std::size_t length, const char* code,
                                const char* step) {
  unsigned long error = 0;
  CertContext context = fd::certstore::Certificate::from_der(der, length, &error);
  if (!context) throw CertificateException(1, code, step, error);
  // Set only after successful decoding; on failure the exception leaves before the member is
  // touched.
  m_context = std::move(context);
}

// A decoded certificate never changes, so an own copy of it is the same
// decoded object, shared; nothing is decoded again.
Certificate::Certificate(const CertContext& in_pccert_context) {
  // An empty context is refused here, so the new object holds a certificate.
  if (!in_pccert_context)
    throw CertificateException(2, "CERT-0201", "constructor:if(in_pccert_context == NULL)", 0);
  m_context = in_pccert_context;
}

Certificate::Certificate(const char* text, std::size_t length) {
  std::string der;
  {
    NewHandlerScope scope;
    try {
      // Null text counts as empty, whatever length is given, and goes on to the DER step as zero
      // bytes.
      der = Base64Decode(text ? text : "", text ? length : 0);
    } catch (const std::bad_alloc&) {
      throw CertificateException(3, "CERT-0302", "constructor:new", length);
    }
  }
  CreateFromDer(reinterpret_cast<const unsigned char*>(der.data()), der.size(), "CERT-0301",
                "constructor:CertCreateCertificateContext");
}

Certificate::Certificate(const unsigned char* der, std::size_t length) {
  CreateFromDer(der, length, "CERT-0401", "constructor:CertCreateCertificateContext");
}

Certificate::Certificate(const Certificate& in_certificate) {
  // Copying an empty certificate throws, whereas assigning one is allowed.
  if (in_certificate.isEmpty())
    throw CertificateException(2, "CERT-0601",
                               "copyConstructor:if(in_certificate.isEmpty() == TRUE)", 0);
  m_context = in_certificate.m_context;
}

Certificate& Certificate::operator=(const Certificate& in_certificate) {
  if (this == &in_certificate) return *this;
  m_context = in_certificate.m_context;  // an empty source leaves this one empty
  return *this;
}

Certificate::~Certificate() = default;

std::string Certificate::getIssuerCN() const {
  return NameQuery(m_context, "CERT-1101", "getIssuerCN:if(isEmpty() == TRUE)", "CERT-1102",
                   "getIssuerCN:new",
                   [](const fd::certstore::Certificate& c) { return c.issuer_display_name(); });
}

std::string Certificate::getSubjectCN() const {
  return NameQuery(m_context, "CERT-1601", "getSubjectCN:if(isEmpty() == TRUE)", "CERT-1602",
                   "getSubjectCN:new",
                   [](const fd::certstore::Certificate& c) { return c.subject_display_name(); });
}

std::string Certificate::getEMailAddress() const {
  return NameQuery(m_context, "CERT-17001", "getEMailAddress:if(isEmpty() == TRUE)", "CERT-17002",
                   "getEMailAddress:new",
                   [](const fd::certstore::Certificate& c) { return c.email(); });
}

void Certificate::getValidity(FileTime& notBefore, FileTime& notAfter) const {
  // Thrown before either output is written.
  if (!m_context) throw CertificateException(2, "CERT-1701", "getValidity:if(isEmpty() == TRUE)", 0);
  notBefore = ToFileTime(m_context->not_before());
  notAfter = ToFileTime(m_context->not_after());
}

// The caller owns the buffer and gets one even from an empty certificate, just without data
// assigned.
std::unique_ptr<ByteBuffer> Certificate::getEncoded() const {
  auto buffer = std::make_unique<ByteBuffer>();
  if (m_context) buffer->Assign(m_context->der().data(), m_context->der().size());
  return buffer;
}

std::string Certificate::getBase64() const {
  // Returned early, because encoding zero bytes would give a line break instead of an empty
  // string.
  if (!m_context) return {};
  const std::string& der = m_context->der();
  return Base64Encode(reinterpret_cast<const unsigned char*>(der.data()), der.size());
}

// Two certificates are equal when issuer and serial number match; their bytes are not compared.
// Two empty ones are equal, an empty and a filled one are not.
bool Certificate::operator==(const Certificate& other) const {
  if (isEmpty() && other.isEmpty()) return true;
  if (isEmpty() || other.isEmpty()) return false;
  return m_context->same_issuer_and_serial(*other.m_context);
}

}  // namespace pki
