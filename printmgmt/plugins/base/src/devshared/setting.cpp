// SNMP settings of a device.
#include "pmaToolkit.h"
#include "pmmDevShared.h"

#include <cstring>

namespace {

// The volatile writes keep the compiler from dropping the zeroing as dead stores. Only size()
// bytes are covered, so this must run before the string is cleared or assigned.
void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
}

// UNSET passes whatever the limit, and both ends count: with a highest value of 3, 0 and 3 pass
// and 4 fails.
bool in_range(long value, long highest) {
  return value == NPmdSNMPSetting::UNSET || (value >= 0 && value <= highest);
}

}  // namespace

CPmdOptionalText::~CPmdOptionalText() { wipe(m_text); }

long CPmdOptionalText::set(const char* text) {
  if (text == nullptr) return -2;
  // The old text goes first, because the assignment may free its buffer with the text still in it.
  wipe(m_text);
  m_text = text;
  m_set = true;
  return 0;
}

void CPmdOptionalText::reset() {
  wipe(m_text);
  m_text.clear();
  m_set = false;
}

CPmcSNMPSetting::CPmcSNMPSetting() = default;
CPmcSNMPSetting::CPmcSNMPSetting(const CPmcSNMPSetting&) = default;
CPmcSNMPSetting& CPmcSNMPSetting::operator=(const CPmcSNMPSetting&) = default;
CPmcSNMPSetting::~CPmcSNMPSetting() = default;

// The pointer handed out refers to this object or one of its members, so it lives no longer than
// the setting. An unknown id nulls OUT and gives -4.
long CPmcSNMPSetting::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return -2;
  if (std::strcmp(iid, NPmaTarget::COMMUNITY_TARGET_ID) == 0) {
    *out = &m_community;
    return 0;
  }
  if (std::strcmp(iid, NPmaTarget::USM_TARGET_ID) == 0) {
    *out = &m_user;
    return 0;
  }
  if (std::strcmp(iid, NPmdSNMPSetting::SETTING_ID) == 0) {
    *out = this;
    return 0;
  }
  *out = nullptr;
  return -4;
}

CPmdSNMPSetting::CPmdSNMPSetting() = default;
CPmdSNMPSetting::~CPmdSNMPSetting() = default;

long CPmdSNMPSetting::set_target_kind(const char* kind) {
  if (kind == nullptr) return -2;
  m_kind = kind;
  return 0;
}

// Checks ranges only: a value left UNSET passes, so success does not mean that each field was
// given. Timeout and retries have no upper limit here.
long CPmdSNMPSetting::complete() const {
  if (get_timeout() < NPmdSNMPSetting::UNSET || get_retry_times() < NPmdSNMPSetting::UNSET) return -2;
  const CPmdSNMPCommunitySetting& c = community();
  const CPmdSNMPUserSetting& u = user();
  if (!in_range(c.version, NPmaTarget::VERSION_2C)) return -2;
  if (!in_range(u.security_level, NPmaTarget::AUTH_PRIV) || !in_range(u.auth_protocol, NPmaTarget::AUTH_SHA512) ||
      !in_range(u.priv_protocol, NPmaTarget::PRIV_AES256))
    return -2;
  return 0;
}
