#include "rvcommon/CRVSecretText.h"

#include "Base64.h"

#include <fd/secret.h>

#include <cstring>
#include <string>

using qvstd::CQVString;

const char* const CRVSecretText::kMark = "{fdsecret}";

bool CRVSecretText::IsProtected(const CQVString& stored) {
  return std::strncmp(stored.c_str(), kMark, std::strlen(kMark)) == 0;
}

bool CRVSecretText::Protect(const CQVString& plain, CQVString& stored) {
  if (plain.empty()) {
    stored = "";
    return true;
  }
  std::string sealed;
  // The framework's files live in the installation's data folder, which its
  // administrators share: their texts are the installation's.
  if (!fd::secret::protect(std::string_view(plain.c_str(), plain.length()), sealed, fd::secret::Scope::Installation))
    return false;
  stored = (std::string(kMark) + sealed).c_str();
  return true;
}

bool CRVSecretText::Reveal(const CQVString& stored, CQVString& plain) {
  if (!IsProtected(stored)) {
    plain = rvcommon::detail::base64_decode(std::string_view(stored.c_str(), stored.length())).c_str();
    return true;
  }
  std::string opened;
  if (!fd::secret::unprotect(std::string_view(stored.c_str() + std::strlen(kMark)), opened)) {
    plain = "";
    return false;
  }
  plain = opened.c_str();
  return true;
}
