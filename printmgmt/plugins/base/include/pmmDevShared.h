// Shared lists and SNMP settings of the device plug-ins.
//
// The list creators make the result and input lists of the property engine;
// each list copies what is appended (with the bytes of a text value) and
// frees its records with itself.  CPmdSNMPSetting holds a device's SNMP
// settings: target kind, time-out and retries, community names and the
// SNMPv3 user.  Its interface lookup hands out its parts by the target kind
// identifiers: this is how the plug-in manager gives a device its
// communities and SNMPv3 user (device->query_interface(community kind id)).
// Secrets kept here are never logged and are wiped when the object ends.
#pragma once

#include <pmmdevshared_export.h>

#include "IPmdDevice.h"

#include <string>

extern "C" {
// Ordinal 1: property identifiers.
PMMDEVSHARED_EXPORT IPmcPtrList<unsigned long>* pmd_create_property_id_list();
// Ordinal 3
PMMDEVSHARED_EXPORT IPmcPtrList<IPmdObject::CSupportedProperty>* pmd_create_supported_property_list();
// Ordinal 4
PMMDEVSHARED_EXPORT IPmcPtrList<IPmdObject::CGetPropertyResult>* pmd_create_get_property_result_list();
// Ordinal 5
PMMDEVSHARED_EXPORT IPmcPtrList<IPmdObject::CSetPropertyResult>* pmd_create_set_property_result_list();
// Ordinal 7: records of a multi-object write.
PMMDEVSHARED_EXPORT IPmcPtrList<CPmdObjectPropertyList>* pmd_create_property_list();
// A list of values to write (copies text bytes as the result lists do).
PMMDEVSHARED_EXPORT IPmcPtrList<IPmdObject::CProperty>* pmd_create_set_property_list();
}

namespace NPmdSNMPSetting {
// The identifier of the general settings object (CPmcSNMPSetting).
inline constexpr const char* SETTING_ID = "4f0b8a2e-6c1d-4e57-9a3b-2d8e7c91f046";
// "Not set" for the numbers below.
inline constexpr long UNSET = -1;
}  // namespace NPmdSNMPSetting

// Text settings are either set (possibly empty) or not set.
class PMMDEVSHARED_EXPORT CPmdOptionalText {
 public:
  CPmdOptionalText() = default;
  CPmdOptionalText(const CPmdOptionalText&) = default;
  CPmdOptionalText& operator=(const CPmdOptionalText&) = default;
  ~CPmdOptionalText();
  long set(const char* text);  // -2 for null
  void reset();
  bool is_set() const { return m_set; }
  const char* get() const { return m_set ? m_text.c_str() : nullptr; }

 private:
  std::string m_text;
  bool m_set = false;
};

// The community names of a v1/v2c target (looked up by the community target
// kind identifier).
class PMMDEVSHARED_EXPORT CPmdSNMPCommunitySetting {
 public:
  CPmdOptionalText read_community;
  CPmdOptionalText write_community;
  CPmdOptionalText trap_community;
  long version = NPmdSNMPSetting::UNSET;  // NPmaTarget::EVersion
};

// The SNMPv3 user (looked up by the user-based target kind identifier).
class PMMDEVSHARED_EXPORT CPmdSNMPUserSetting {
 public:
  CPmdOptionalText user_name;
  long security_level = NPmdSNMPSetting::UNSET;  // NPmaTarget::ESecurityLevel
  long auth_protocol = NPmdSNMPSetting::UNSET;   // NPmaTarget::EAuthProtocol
  long priv_protocol = NPmdSNMPSetting::UNSET;   // NPmaTarget::EPrivProtocol
  CPmdOptionalText auth_password;
  CPmdOptionalText priv_password;
};

// The settings a device class fills with its defaults.
class PMMDEVSHARED_EXPORT CPmcSNMPSetting {
 public:
  CPmcSNMPSetting();
  CPmcSNMPSetting(const CPmcSNMPSetting&);
  CPmcSNMPSetting& operator=(const CPmcSNMPSetting&);
  virtual ~CPmcSNMPSetting();

  // The part for IID: the community part for the community target kind, the
  // user part for the user-based kind, this object for SETTING_ID; -2 for
  // null arguments, -4 (out cleared) otherwise.
  virtual long query_interface(const char* iid, void** out);

  long set_read_community(const char* text) { return m_community.read_community.set(text); }
  long set_write_community(const char* text) { return m_community.write_community.set(text); }
  long set_trap_community(const char* text) { return m_community.trap_community.set(text); }
  CPmdSNMPCommunitySetting& community() { return m_community; }
  const CPmdSNMPCommunitySetting& community() const { return m_community; }
  CPmdSNMPUserSetting& user() { return m_user; }
  const CPmdSNMPUserSetting& user() const { return m_user; }

  // Time-out in milliseconds and retry count; UNSET leaves the target's own.
  void set_timeout(long milliseconds) { m_timeout = milliseconds; }
  long get_timeout() const { return m_timeout; }
  void set_retry_times(long count) { m_retries = count; }
  long get_retry_times() const { return m_retries; }

 private:
  CPmdSNMPCommunitySetting m_community;
  CPmdSNMPUserSetting m_user;
  long m_timeout = NPmdSNMPSetting::UNSET;
  long m_retries = NPmdSNMPSetting::UNSET;
};

// A device's settings: the general part plus the target kind.
class PMMDEVSHARED_EXPORT CPmdSNMPSetting : public CPmcSNMPSetting {
 public:
  CPmdSNMPSetting();
  ~CPmdSNMPSetting() override;

  long set_target_kind(const char* kind);  // -2 for null
  const char* get_target_kind() const { return m_kind.c_str(); }
  CPmcSNMPSetting& get_setting() { return *this; }

  // Checks the settings after the class defaults are in: a negative
  // time-out or retry count other than UNSET, or a security level, protocol
  // or version out of range, gives -2.
  long complete() const;

 private:
  std::string m_kind;
};
