// CRVSNMPContext: the SNMP settings of a managed target: the SNMP mode, the
// SNMPv1 communities and the SNMPv3 credentials.  A value type.
//
// The default SNMPv3 user and pass phrases are product settings (see
// CRVConfiguredText in CRVCommonTarget.h); the default level and protocols
// are authPriv, CBC-DES and MD5.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/NPmsSnmpPacket.h>

#include <qvstd/CQVString.h>

// Keeps the SNMPv1 and the SNMPv3 values side by side and hands them out through plain getters and
// setters. No setter checks its argument or touches another field, so the calls can come in any
// order, and the caller has to keep mode, level, protocols and pass phrases consistent. Both sets
// stay held whatever the mode is: going from SNMPV1 to SNMPV3 and back loses no community.
class RVCOMMON_EXPORT CRVSNMPContext {
 public:
  enum RVSNMPMode : int {
    SNMPV1 = 0,
    SNMPV3 = 1,
  };

  CRVSNMPContext();
  // With the copies and the destructor declared there is no implicit move: std::move on a context
  // copies the fields and leaves the source as it was.
  CRVSNMPContext(const CRVSNMPContext&) = default;
  CRVSNMPContext& operator=(const CRVSNMPContext&) = default;
  virtual ~CRVSNMPContext();

  RVSNMPMode GetSNMPMode() const { return m_eSNMPMode; }
  void SetSNMPMode(RVSNMPMode mode) { m_eSNMPMode = mode; }
  // Like the other text getters, returns a reference to the member: it shows later Set calls and
  // ends with the object, so take a copy to keep a value longer.
  const qvstd::CQVString& GetCommunity() const { return m_strCommunity; }
  void SetCommunity(const qvstd::CQVString& community) { m_strCommunity = community; }
  const qvstd::CQVString& GetWriteCommunity() const { return m_strWriteCommunity; }
  void SetWriteCommunity(const qvstd::CQVString& community) { m_strWriteCommunity = community; }
  const qvstd::CQVString& GetAuthPassword() const { return m_strAuthPassword; }
  void SetAuthPassword(const qvstd::CQVString& password) { m_strAuthPassword = password; }
  const qvstd::CQVString& GetPrivPassword() const { return m_strPrivPassword; }
  void SetPrivPassword(const qvstd::CQVString& password) { m_strPrivPassword = password; }
  const qvstd::CQVString& GetSecurityName() const { return m_strSecurityName; }
  void SetSecurityName(const qvstd::CQVString& name) { m_strSecurityName = name; }
  NPmsSnmpPacket::ESecurityLevel GetSecurityLevel() const { return m_eSecurityLevel; }
  void SetSecurityLevel(NPmsSnmpPacket::ESecurityLevel level) { m_eSecurityLevel = level; }
  NPmsSnmpPacket::EPrivProtocol GetPrivProtocol() const { return m_ePrivProtocol; }
  void SetPrivProtocol(NPmsSnmpPacket::EPrivProtocol protocol) { m_ePrivProtocol = protocol; }
  NPmsSnmpPacket::EAuthProtocol GetAuthProtocol() const { return m_eAuthProtocol; }
  void SetAuthProtocol(NPmsSnmpPacket::EAuthProtocol protocol) { m_eAuthProtocol = protocol; }

 private:
  // The initialisers here and on the level and protocols hold where a constructor does not set the
  // field itself; a copy takes the source's values instead.
  RVSNMPMode m_eSNMPMode = SNMPV1;
  qvstd::CQVString m_strCommunity;
  qvstd::CQVString m_strWriteCommunity;
  qvstd::CQVString m_strAuthPassword;
  qvstd::CQVString m_strPrivPassword;
  qvstd::CQVString m_strSecurityName;
  NPmsSnmpPacket::ESecurityLevel m_eSecurityLevel = NPmsSnmpPacket::AuthPriv;
  NPmsSnmpPacket::EPrivProtocol m_ePrivProtocol = NPmsSnmpPacket::CBC_DES;
  NPmsSnmpPacket::EAuthProtocol m_eAuthProtocol = NPmsSnmpPacket::MD5;
};
