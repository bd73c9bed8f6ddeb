// Certificate values: the e-mail address and Base64 text of a recipient's
// certificate, from a certificate file (DER, or PEM through its markers) or
// from a Base64 text.  Built on the certificate layer (tlui/pki); nothing is
// thrown.
#pragma once

#include <tlui_export.h>

#include <cstddef>
#include <string>

class TLUI_EXPORT TLECertificateFileValue {
 public:
  enum Status { eUsable = 0, eNotUsable = 1, eOutsideValidity = 2 };
  // NOW_UTC: seconds since 1970 (UTC) to compare the validity with; -1 for now.
  TLECertificateFileValue(const unsigned char* bytes, std::size_t length, long long now_utc = -1);

  std::string mailAddress;
  std::string base64;  // CR LF line ends
  bool usable = false;
  int status = eNotUsable;
};

class TLUI_EXPORT TLECertificateTextValue {
 public:
  enum Status { eUsable = 0, eNotUsable = 1 };
  explicit TLECertificateTextValue(const std::string& text);

  std::string mailAddress;
  std::string text;
  bool usable = false;
  int status = eNotUsable;
};
