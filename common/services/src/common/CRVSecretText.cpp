#include "rvcommon/CRVSecretText.h"

#include "Base64.h"

#include "rvcommon/CommonLogger.h"

#include <fd/secret.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

using qvstd::CQVString;

const char* const CRVSecretText::kMark = "{fdsecret}";

namespace {

// The secret library keeps no log: what it reports of the installation key
// is logged here, once per run for each kind, since every protected text
// would report it again.
void LogOnce(std::atomic<bool>& done, const char* what, const std::string& why) {
  if (why.empty() || done.exchange(true)) return;
  GetCommonLogger()->LogWrite(1, "CRVSecretText:%s:%s", what, why.c_str());
}

std::atomic<bool> g_fallback_logged{false};
std::atomic<bool> g_refusal_logged{false};

// What this run's reads could not open, for Unopened.
std::mutex g_unopened_mutex;
CRVSecretText::Unopened g_unopened;

void NoteUnopened(const std::string& refused) {
  std::lock_guard<std::mutex> guard(g_unopened_mutex);
  g_unopened.any = true;
  if (g_unopened.refused.empty()) g_unopened.refused = refused;
}

}  // namespace

CRVSecretText::Unopened CRVSecretText::TakeUnopened() {
  std::lock_guard<std::mutex> guard(g_unopened_mutex);
  Unopened taken;
  std::swap(taken, g_unopened);
  return taken;
}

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
  std::string fallback;
  if (!fd::secret::protect(std::string_view(plain.c_str(), plain.length()), sealed, fd::secret::Scope::Installation,
                           &fallback))
    return false;
  // The other administrators cannot open what is now stored: say so where
  // an administrator looks, and what to do.
  LogOnce(g_fallback_logged, "Installation key not used, protected under the user's own key", fallback);
  stored = (std::string(kMark) + sealed).c_str();
  return true;
}

bool CRVSecretText::Reveal(const CQVString& stored, CQVString& plain) {
  if (!IsProtected(stored)) {
    plain = rvcommon::detail::base64_decode(std::string_view(stored.c_str(), stored.length())).c_str();
    return true;
  }
  std::string opened;
  std::string refused;
  const bool opens = fd::secret::unprotect(std::string_view(stored.c_str() + std::strlen(kMark)), opened, &refused);
  LogOnce(g_refusal_logged, "Key refused", refused);
  if (!opens) {
    NoteUnopened(refused);
    plain = "";
    return false;
  }
  plain = opened.c_str();
  return true;
}
