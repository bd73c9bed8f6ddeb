// Decoding one certificate and answering what the stores and the editor ask of it.
#include <fd/certstore.h>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstring>

namespace fd::certstore {

namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that January and February belong to the year before and the leap
  // day comes last. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: y = -1
  // gives era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11. (153 * month + 2) / 5 gives the days before that
  // month: 0 for March, 31 for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Computes in UTC without the C library's local-time functions, so the time zone of the machine
// has no influence. A missing or undecodable time gives 0, the same value as 1970-01-01 itself.
std::int64_t to_seconds(const ASN1_TIME* time) {
  struct tm tm {};
  if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return 0;
  std::int64_t days = days_from_civil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1),
                                      static_cast<unsigned>(tm.tm_mday));
  return days * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// The ok flag separates a failed conversion from a text that is really empty. OpenSSL allocates
// the buffer, which is freed once copied.
std::string utf8(const ASN1_STRING* value, bool& ok) {
  unsigned char* out = nullptr;
  int length = ASN1_STRING_to_UTF8(&out, value);
  ok = length >= 0;
  if (!ok) return {};
  std::string text(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
  OPENSSL_free(out);
  return text;
}

// Takes the first attribute of that kind. One that is present but empty still returns true, so it
// ends the search in display_name with "".
bool name_attribute(const X509_NAME* name, int nid, std::string& text) {
  if (!name) return false;
  int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return false;
  X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
  bool ok = false;
  text = utf8(X509_NAME_ENTRY_get_data(entry), ok);
  return ok;
}

// The first rfc822Name of the alternative-name extension NID.
bool alt_email(X509* x509, int nid, std::string& text) {
  // The result is null when the extension is absent, cannot be decoded or occurs more than once;
  // all three count as no address.
  auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x509, nid, nullptr, nullptr));
  if (!names) return false;
  bool found = false;
  for (int i = 0; i < sk_GENERAL_NAME_num(names) && !found; ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
    if (name->type != GEN_EMAIL) continue;
    const ASN1_STRING* value = name->d.rfc822Name;
    text.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)),
                static_cast<std::size_t>(ASN1_STRING_length(value)));
    found = true;
  }
  GENERAL_NAMES_free(names);
  return found;
}

// ALT_NID has to belong to the same side as NAME, subject or issuer, or the fallback would show
// the other party's address.
std::string display_name(X509* x509, const X509_NAME* name, int alt_nid) {
  std::string text;
  for (int nid : {NID_commonName, NID_organizationalUnitName, NID_organizationName,
                  NID_pkcs9_emailAddress}) {
    if (name_attribute(name, nid, text)) return text;
  }
  if (alt_email(x509, alt_nid, text)) return text;
  return {};
}

// The encoding still belongs to the name object, hence the copy. Empty when there is no name or it
// cannot be encoded.
std::string name_der(const X509_NAME* name) {
  const unsigned char* der = nullptr;
  size_t length = 0;
  if (!name || X509_NAME_get0_der(const_cast<X509_NAME*>(name), &der, &length) != 1) return {};
  return std::string(reinterpret_cast<const char*>(der), length);
}

// Reads one tag-length header inside [*p, end); false when it does not fit.
bool read_header(const unsigned char*& p, const unsigned char* end, int& tag, long& length) {
  // On success P stands at the first content byte, and the caller has to add LENGTH to reach the
  // next element.
  if (p >= end) return false;
  int xclass = 0;
  const unsigned char* start = p;
  int flags = ASN1_get_object(&p, &length, &tag, &xclass, end - start);
  if (flags & 0x80) return false;  // error
  if (flags & 0x01) return false;  // indefinite length is not DER
  // Tag numbers repeat across classes: a context-specific tag 16 would otherwise pass for a
  // SEQUENCE, whose universal number is 16 as well.
  if (xclass != V_ASN1_UNIVERSAL) tag = -1;
  return length >= 0 && length <= end - p;
}

// The older basic-constraints extension (2.5.29.10): SEQUENCE { subjectType
// BIT STRING, pathLenConstraint INTEGER OPTIONAL, subtreesConstraint
// SEQUENCE OPTIONAL }.  The top bit of the subject type's first byte marks a
// certification authority.
Constraints decode_old_constraints(const ASN1_OCTET_STRING* data) {
  const unsigned char* p = ASN1_STRING_get0_data(data);
  const unsigned char* end = p + ASN1_STRING_length(data);
  int tag = 0;
  long length = 0;
  if (!read_header(p, end, tag, length) || tag != V_ASN1_SEQUENCE) return Constraints::kUnknown;
  const unsigned char* seq_end = p + length;
  // The content of a BIT STRING starts with a byte that counts the unused bits, so at least one
  // byte must be there.
  if (!read_header(p, seq_end, tag, length) || tag != V_ASN1_BIT_STRING || length < 1)
    return Constraints::kUnknown;
  const unsigned char* bits = p;
  long bits_length = length;
  p += length;
  // The optional members must be well formed too.
  while (p < seq_end) {
    // Checks only that each remaining element fits into the sequence; its type and content are not
    // looked at.
    if (!read_header(p, seq_end, tag, length)) return Constraints::kUnknown;
    p += length;
  }
  // The unused-bit count runs from 0 to 7, and a length of 1 means no bits follow. Content 07 80
  // has its top bit set and gives kAuthority; 06 40 gives kEndEntity.
  if (bits[0] > 7 || bits_length == 1) return Constraints::kUnknown;
  return (bits[1] & 0x80) ? Constraints::kAuthority : Constraints::kEndEntity;
}

}  // namespace

std::shared_ptr<const Certificate> Certificate::from_der(const void* data, std::size_t size,
                                                         unsigned long* error) {
  if (error) *error = 0;
  // Empties the thread's error queue first, so that the code reported below can only come from
  // this decoding.
  ERR_clear_error();
  const auto* start = static_cast<const unsigned char*>(data);
  const unsigned char* p = start;
  // d2i_X509 moves p past the certificate, so p - start is its true length: from 905 bytes holding
  // a 900-byte certificate, der_ keeps 900. The size limit keeps the cast to long in range.
  X509* x509 = (data && size > 0 && size <= 0x7fffffff)
                   ? d2i_X509(nullptr, &p, static_cast<long>(size))
                   : nullptr;
  if (!x509) {
    if (error) *error = ERR_peek_last_error();
    ERR_clear_error();
    return nullptr;
  }
  // The constructor is private, so std::make_shared cannot be used. From the next line on the
  // object owns x509 and frees it in its destructor.
  std::shared_ptr<Certificate> certificate(new Certificate());
  certificate->x509_ = x509;
  certificate->der_.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
  certificate->not_before_ = to_seconds(X509_get0_notBefore(x509));
  certificate->not_after_ = to_seconds(X509_get0_notAfter(x509));
  return certificate;
}

Certificate::~Certificate() { X509_free(x509_); }

std::string Certificate::subject_display_name() const {
  return display_name(x509_, X509_get_subject_name(x509_), NID_subject_alt_name);
}

std::string Certificate::issuer_display_name() const {
  return display_name(x509_, X509_get_issuer_name(x509_), NID_issuer_alt_name);
}

// Asks in the opposite order to display_name: the alternative name comes before the subject's
// e-mail attribute.
std::string Certificate::email() const {
  std::string text;
  if (alt_email(x509_, NID_subject_alt_name, text)) return text;
  if (name_attribute(X509_get_subject_name(x509_), NID_pkcs9_emailAddress, text)) return text;
  return {};
}

std::string Certificate::subject_der() const { return name_der(X509_get_subject_name(x509_)); }

std::string Certificate::issuer_der() const { return name_der(X509_get_issuer_name(x509_)); }

// Names are compared byte by byte in encoded form, so the same text stored as another string type
// counts as a different issuer.
bool Certificate::same_issuer_and_serial(const Certificate& other) const {
  return issuer_der() == other.issuer_der() &&
         ASN1_INTEGER_cmp(X509_get0_serialNumber(x509_), X509_get0_serialNumber(other.x509_)) == 0;
}

// Looks at the names alone; the signature is not checked.
bool Certificate::issuer_equals_subject() const { return issuer_der() == subject_der(); }

Constraints Certificate::basic_constraints() const {
  int count = X509_get_ext_count(x509_);
  for (int i = 0; i < count; ++i) {
    X509_EXTENSION* extension = X509_get_ext(x509_, i);
    char oid[80];
    // The last argument asks for the dotted number instead of a name, which the comparisons below
    // depend on.
    if (OBJ_obj2txt(oid, sizeof oid, X509_EXTENSION_get_object(extension), 1) <= 0) continue;
    const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(extension);
    if (std::strcmp(oid, "2.5.29.19") == 0) {
      const unsigned char* p = ASN1_STRING_get0_data(data);
      BASIC_CONSTRAINTS* constraints = d2i_BASIC_CONSTRAINTS(nullptr, &p, ASN1_STRING_length(data));
      ERR_clear_error();
      if (!constraints) return Constraints::kUnknown;
      bool authority = constraints->ca != 0;
      BASIC_CONSTRAINTS_free(constraints);
      // An empty sequence decodes with ca unset and so means kEndEntity, not kUnknown.
      return authority ? Constraints::kAuthority : Constraints::kEndEntity;
    }
    if (std::strcmp(oid, "2.5.29.10") == 0) return decode_old_constraints(data);
  }
  return Constraints::kUnknown;
}

}  // namespace fd::certstore
