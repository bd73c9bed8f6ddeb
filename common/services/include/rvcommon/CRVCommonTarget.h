// CRVCommonTarget: the record of one managed target (device, host or
// service) with everything needed to reach it: ID, address, device type,
// management-service account, SNMP settings and ports.  A value type: the
// target manager owns the stored records and hands out copies.
// CRVCommonTargetList: an owning list of such copies in insertion order.
//
// The default credentials of a new target are product settings, not texts of
// the code: CRVConfiguredText reads each from the installed defaults or the
// user's protected override (fd::secret_setting) on first use.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVDMPVersion.h>
#include <rvcommon/CRVSNMPContext.h>

#include <qvstd/CQVString.h>

#include <utility>
#include <vector>

// A credential setting by name.  The value is read once per process and
// kept; Reload makes the next use read the settings again.  A setting that
// has no value (none installed, or an override that does not unprotect)
// reads as the empty text.  Never log the value.  The value is handed out
// as a copy: after a Reload the next use on any thread replaces the kept
// value, which a reference held on another thread would see change.
class RVCOMMON_EXPORT CRVConfiguredText {
 public:
  explicit constexpr CRVConfiguredText(const char* name) : m_lpszName(name) {}
  qvstd::CQVString Get() const;
  operator qvstd::CQVString() const { return Get(); }  // NOLINT: stands where a text constant stood
  const char* GetSettingName() const { return m_lpszName; }
  static void Reload();

 private:
  const char* m_lpszName;
};

class RVCOMMON_EXPORT CRVCommonTarget {
 public:
  enum ETargetType : int {
    kDevice = 0,
    kHost = 1,
    kService = 2,
  };
  enum EUpgradeState : int {
    kUpgradeNone = 0,
    kUpgraded = 1,         // the device type was replaced by a newer one on loading
    kUpgradeCancelled = 2,  // to be released by the manager's ReleaseCancelledTargets
  };

  // Account and password of a new target, and of one whose device type
  // supports the management service.
  static const CRVConfiguredText CST_BLSACCOUNT_NAME;
  static const CRVConfiguredText CST_BLSPASSWORD;
  static const CRVConfiguredText CST_ACCOUNT_NAME;
  static const CRVConfiguredText CST_PASSWORD;
  // The default SNMPv3 user and pass phrases of a new target.
  static const CRVConfiguredText CST_SNMPV3_SECURITY_NAME;
  static const CRVConfiguredText CST_SNMPV3_AUTH_PASSWORD;
  static const CRVConfiguredText CST_SNMPV3_PRIV_PASSWORD;
  static constexpr int CST_HTTP_PORT = 80;
  static constexpr int CST_SNMP_PORT = 161;
  static constexpr int CST_KORRIN_PORT = 80;

  // Every field at its default; the plain account and password.
  CRVCommonTarget();
  // The four fields, then the credentials of the device type
  // (SetDeviceTypeRelated).
  CRVCommonTarget(const qvstd::CQVString& id, ETargetType type, const qvstd::CQVString& device_type,
                  const qvstd::CQVString& address);
  CRVCommonTarget(const CRVCommonTarget&) = default;
  CRVCommonTarget& operator=(const CRVCommonTarget&) = default;
  virtual ~CRVCommonTarget();

  const qvstd::CQVString& GetTargetID() const { return m_strTargetID; }
  void SetTargetID(const qvstd::CQVString& id) { m_strTargetID = id; }
  // IP address or host name; may be empty.
  const qvstd::CQVString& GetAddress() const { return m_strAddress; }
  void SetAddress(const qvstd::CQVString& address) { m_strAddress = address; }
  // The device-type OID, the key of the device-type list.
  const qvstd::CQVString& GetDeviceType() const { return m_strDeviceType; }
  void SetDeviceType(const qvstd::CQVString& oid) { m_strDeviceType = oid; }
  ETargetType GetTargetType() const { return m_eTargetType; }
  void SetTargetType(ETargetType type) { m_eTargetType = type; }
  const qvstd::CQVString& GetAccountName() const { return m_strAccountName; }
  void SetAccountName(const qvstd::CQVString& name) { m_strAccountName = name; }
  // Held in clear in memory only; never log it.
  const qvstd::CQVString& GetPassword() const { return m_strPassword; }
  void SetPassword(const qvstd::CQVString& password) {
    Changing(kPasswordCredential, m_strPassword, password);
    m_strPassword = password;
  }
  unsigned int GetKorrinPort() const { return m_nKorrinPort; }
  void SetKorrinPort(unsigned int port) { m_nKorrinPort = port; }
  unsigned int GetSNMPPort() const { return m_nSNMPPort; }
  void SetSNMPPort(unsigned int port) { m_nSNMPPort = port; }
  unsigned int GetHTTPPort() const { return m_nHTTPPort; }
  void SetHTTPPort(unsigned int port) { m_nHTTPPort = port; }
  bool IsShowDeviceType() const { return m_bShowDeviceType; }
  bool IsShowAddress() const { return m_bShowAddress; }
  // Both false: ignored, so that a name always shows one of the two.
  void SetNameStyle(bool show_device_type, bool show_address);
  bool GetJTIdInit() const { return m_bJTIdInit; }
  void SetJTIdInit(bool on) { m_bJTIdInit = on; }
  EUpgradeState GetUpgradeState() const { return m_eUpgradeState; }
  void SetUpgradeState(EUpgradeState state) { m_eUpgradeState = state; }

  const qvstd::CQVString& GetCommunity() const { return m_SNMPContext.GetCommunity(); }
  void SetCommunity(const qvstd::CQVString& c) {
    Changing(kCommunityCredential, GetCommunity(), c);
    m_SNMPContext.SetCommunity(c);
  }
  const qvstd::CQVString& GetWriteCommunity() const { return m_SNMPContext.GetWriteCommunity(); }
  void SetWriteCommunity(const qvstd::CQVString& c) {
    Changing(kWriteCommunityCredential, GetWriteCommunity(), c);
    m_SNMPContext.SetWriteCommunity(c);
  }
  CRVSNMPContext::RVSNMPMode GetSNMPMode() const { return m_SNMPContext.GetSNMPMode(); }
  void SetSNMPMode(CRVSNMPContext::RVSNMPMode mode) { m_SNMPContext.SetSNMPMode(mode); }
  const qvstd::CQVString& GetSecurityName() const { return m_SNMPContext.GetSecurityName(); }
  void SetSecurityName(const qvstd::CQVString& name) { m_SNMPContext.SetSecurityName(name); }
  NPmsSnmpPacket::ESecurityLevel GetSecurityLevel() const { return m_SNMPContext.GetSecurityLevel(); }
  void SetSecurityLevel(NPmsSnmpPacket::ESecurityLevel level) { m_SNMPContext.SetSecurityLevel(level); }
  NPmsSnmpPacket::EAuthProtocol GetAuthProtocol() const { return m_SNMPContext.GetAuthProtocol(); }
  void SetAuthProtocol(NPmsSnmpPacket::EAuthProtocol p) { m_SNMPContext.SetAuthProtocol(p); }
  const qvstd::CQVString& GetAuthPassword() const { return m_SNMPContext.GetAuthPassword(); }
  void SetAuthPassword(const qvstd::CQVString& p) {
    Changing(kAuthPasswordCredential, GetAuthPassword(), p);
    m_SNMPContext.SetAuthPassword(p);
  }
  NPmsSnmpPacket::EPrivProtocol GetPrivProtocol() const { return m_SNMPContext.GetPrivProtocol(); }
  void SetPrivProtocol(NPmsSnmpPacket::EPrivProtocol p) { m_SNMPContext.SetPrivProtocol(p); }
  const qvstd::CQVString& GetPrivPassword() const { return m_SNMPContext.GetPrivPassword(); }
  void SetPrivPassword(const qvstd::CQVString& p) {
    Changing(kPrivPasswordCredential, GetPrivPassword(), p);
    m_SNMPContext.SetPrivPassword(p);
  }

  // The credentials the target file stores protected.
  enum ECredential : int {
    kPasswordCredential,
    kCommunityCredential,
    kWriteCommunityCredential,
    kAuthPasswordCredential,
    kPrivPasswordCredential,
  };
  // A credential that the target file holds protected under a key this user
  // cannot read (another administrator's own) reads as empty; its stored
  // text is kept here, so that a save writes it back as it was, for whoever
  // can read it, as long as the credential stays empty.  Setting the
  // credential to another value lets the kept text go.
  void KeepUnreadable(ECredential which, const qvstd::CQVString& stored);
  // The kept text of WHICH; empty when there is none.
  const qvstd::CQVString& GetUnreadable(ECredential which) const;

  // CRVCommonUtility::IsValidIPAddress of TEXT.
  bool IsIPAddress(const qvstd::CQVString& text) const;
  // False when both addresses are empty; else CRVCommonUtility::IsSameAddress.
  bool IsSameAddress(const qvstd::CQVString& address) const;
  bool IsSameAddress(const CRVCommonTarget& other) const { return IsSameAddress(other.m_strAddress); }
  // The CIV of the device type, "0" when the type or the device-type manager
  // is unknown.
  CRVDMPVersion GetCIV() const;
  bool Is62Device() const { return GetCIV() >= "6.2"; }

 protected:
  CRVSNMPContext GetSNMPContext() const { return m_SNMPContext; }
  // The plain account and password, or those of the management service
  // when the known device type supports it.
  void SetDeviceTypeRelated();

 private:
  qvstd::CQVString m_strTargetID;
  qvstd::CQVString m_strAddress;
  qvstd::CQVString m_strDeviceType;
  ETargetType m_eTargetType = kDevice;
  qvstd::CQVString m_strAccountName;
  qvstd::CQVString m_strPassword;
  unsigned int m_nKorrinPort = CST_KORRIN_PORT;
  unsigned int m_nSNMPPort = CST_SNMP_PORT;
  unsigned int m_nHTTPPort = CST_HTTP_PORT;
  bool m_bShowDeviceType = true;
  bool m_bShowAddress = false;
  bool m_bJTIdInit = false;
  EUpgradeState m_eUpgradeState = kUpgradeNone;
  CRVSNMPContext m_SNMPContext;
  // The kept texts (KeepUnreadable); empty for nearly every target.
  std::vector<std::pair<ECredential, qvstd::CQVString>> m_unreadable;

  void Changing(ECredential which, const qvstd::CQVString& now, const qvstd::CQVString& next) {
    if (!m_unreadable.empty() && next != now) Forget(which);
  }
  void Forget(ECredential which);
};

class RVCOMMON_EXPORT CRVCommonTargetList {
 public:
  CRVCommonTargetList() = default;
  CRVCommonTargetList(const CRVCommonTargetList&) = default;
  CRVCommonTargetList& operator=(const CRVCommonTargetList&) = default;
  virtual ~CRVCommonTargetList();

  unsigned int GetItemCount() const { return static_cast<unsigned int>(m_items.size()); }
  // False (OUT untouched) when INDEX is not below the count.
  bool GetItem(unsigned int index, CRVCommonTarget& out) const;
  bool Append(const CRVCommonTarget& target);
  // The count itself appends; false above it.
  bool InsertAt(unsigned int index, const CRVCommonTarget& target);
  bool RemoveAt(unsigned int index);
  void RemoveAll() { m_items.clear(); }

 private:
  std::vector<CRVCommonTarget> m_items;
};
