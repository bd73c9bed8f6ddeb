// The fixed English words in which every XML file of the framework writes
// enumerated values, and the conversions both ways.
//
// Texts compare exactly (case matters, no trimming).  A conversion that
// fails answers false and leaves its output as it was.  The SNMP-mode and
// SNMPv3 conversions trace their entry and exit (level 16) and log an
// unknown text or value (level 1) through GetCommonLogger.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVSNMPContext.h>
#include <rvcommon/IRVServiceTarget.h>
#include <rvcommon/NPmsSnmpPacket.h>

#include <qvstd/CQVString.h>

// Converts between enumerated values and the words that stand for them in XML. The static
// constants hold the vocabulary, and the static functions form reader and writer pairs over it,
// one pair for each enumeration. A caller passes a text or a value in and receives the result
// through the reference parameter, while the return value tells whether the conversion worked. The
// class declares no data of its own besides the constants, so calls need no object and no
// particular order.
class RVCOMMON_EXPORT CRVXMLValueInterpreter {
 public:
  // Creating an object is not needed for any conversion, as all of them are static.
  CRVXMLValueInterpreter();
  // Virtual, so a derived object may be deleted through a pointer to this class; it also gives
  // every object a virtual table pointer, which is part of its binary layout.
  virtual ~CRVXMLValueInterpreter();

  // Attribute types of property maps (1..8) and of display styles (1..20).
  static const qvstd::CQVString m_strAttrTypeString;
  // Comparison is exact, so this plain word and the ten numbered ones after it never match one
  // another, even where one begins with another.
  static const qvstd::CQVString m_strAttrTypeBoolean;
  static const qvstd::CQVString m_strAttrTypeBoolean01;
  static const qvstd::CQVString m_strAttrTypeBoolean02;
  static const qvstd::CQVString m_strAttrTypeBoolean03;
  static const qvstd::CQVString m_strAttrTypeBoolean04;
  static const qvstd::CQVString m_strAttrTypeBoolean05;
  static const qvstd::CQVString m_strAttrTypeBoolean06;
  static const qvstd::CQVString m_strAttrTypeBoolean07;
  static const qvstd::CQVString m_strAttrTypeBoolean08;
  static const qvstd::CQVString m_strAttrTypeBoolean09;
  static const qvstd::CQVString m_strAttrTypeBoolean10;
  static const qvstd::CQVString m_strAttrTypeNumberSigned;
  static const qvstd::CQVString m_strAttrTypeNumberUnsigned;
  static const qvstd::CQVString m_strAttrTypeTime;
  static const qvstd::CQVString m_strAttrTypeBinary;
  static const qvstd::CQVString m_strAttrTypeList;
  static const qvstd::CQVString m_strAttrTypeStructure;
  static const qvstd::CQVString m_strAttrTypeDate;
  static const qvstd::CQVString m_strAttrTypeDateTime;
  // These words carry the value, not the outcome: reading "false" returns true and sets the value
  // to false, whereas "True" or "1" returns false and leaves the value alone.
  static const qvstd::CQVString m_strBoolValueTrue;
  static const qvstd::CQVString m_strBoolValueFalse;
  static const qvstd::CQVString m_strAlignTypeLeft;
  static const qvstd::CQVString m_strAlignTypeRight;
  static const qvstd::CQVString m_strAlignTypeCenter;
  static const qvstd::CQVString m_strSourceTypeOther;
  static const qvstd::CQVString m_strSourceTypeActive;
  static const qvstd::CQVString m_strSourceFileLoaded;
  static const qvstd::CQVString m_strAttributeStateOrigin;
  static const qvstd::CQVString m_strAttributeStateTemporarilyModified;
  static const qvstd::CQVString m_strAttributeStateAdded;
  static const qvstd::CQVString m_strAttributeStateDeleted;
  // The spelling of these member names is part of the exported symbols, so renaming them breaks
  // modules already linked against the library.
  static const qvstd::CQVString m_strPreivilegeReadWrite;
  static const qvstd::CQVString m_strPreivilegeReadOnly;
  static const qvstd::CQVString m_strPreivilegeUnReadable;
  static const qvstd::CQVString m_strPreivilegeInvalid;
  static const qvstd::CQVString m_strPreivilegeReadWriteSecurity;
  static const qvstd::CQVString m_strPreivilegeReadOnlySecurity;
  static const qvstd::CQVString m_strSettingResultTypeOrigin;
  static const qvstd::CQVString m_strSettingResultTypeSuccess;
  static const qvstd::CQVString m_strSettingResultTypeFailed;
  static const qvstd::CQVString m_strRebootModeSoap;
  static const qvstd::CQVString m_strRebootModeSNMP;
  static const qvstd::CQVString m_strSNMPV1;
  static const qvstd::CQVString m_strSNMPV3;
  // Unknown and none have separate words, so a file can tell an undetermined protocol from the
  // absence of authentication.
  static const qvstd::CQVString m_strAuthProtocolUnknown;
  static const qvstd::CQVString m_strAuthNone;
  static const qvstd::CQVString m_strMD5;
  static const qvstd::CQVString m_strSHA1;
  static const qvstd::CQVString m_strPrivProtocolUnknown;
  static const qvstd::CQVString m_strPrivNone;
  static const qvstd::CQVString m_strCBC_DES;
  static const qvstd::CQVString m_strAES128;
  static const qvstd::CQVString m_strSecurityLevelUnknown;
  static const qvstd::CQVString m_strNoAuthNoPriv;
  static const qvstd::CQVString m_strAuthNoPriv;
  static const qvstd::CQVString m_strAuthPriv;

  // Takes the property map's enumeration, which has the same name as the display style's but is a
  // distinct type with a smaller range.
  static bool GetAttrTypeFromString(const qvstd::CQVString& text, CRVPropertyMap::EAttributeType& type);
  static bool GetAttrStringFromType(CRVPropertyMap::EAttributeType type, qvstd::CQVString& text);
  // Covers the wider display style range, so a number from 9 to 20 obtained here has no
  // counterpart in the property map's enumeration.
  static bool GetADSAttrTypeFromString(const qvstd::CQVString& text, CRVAttributeDisplayStyle::EAttributeType& type);
  static bool GetADSAttrStringFromType(CRVAttributeDisplayStyle::EAttributeType type, qvstd::CQVString& text);
  // "true" and "false" only.
  static bool GetBoolValueFromString(const qvstd::CQVString& text, bool& value);
  static bool GetBoolStringFromValue(bool value, qvstd::CQVString& text);
  // The round trip is lossy for unlisted values: alignment 7 is written as "Right" and reads back
  // as the value of "Right", not as 7.
  static bool GetAlignTypeFromString(const qvstd::CQVString& text, EAlignmentType& type);
  // 0 "Left", 2 "Center", every other value "Right".
  static bool GetAlignStringFromType(EAlignmentType type, qvstd::CQVString& text);
  // One-way helper: the class declares no matching function that turns the text back into an
  // integer.
  static bool GetStringFromInteger(int value, qvstd::CQVString& text);
  static bool GetSourceTypeFromString(const qvstd::CQVString& text, IRVServiceTarget::ESourceType& type);
  static bool GetSourceStringFromType(IRVServiceTarget::ESourceType type, qvstd::CQVString& text);
  static bool GetAttributeStateTypeFromString(const qvstd::CQVString& text, CRVPropertyMap::EStateType& state);
  static bool GetAttributeStateStringFromType(CRVPropertyMap::EStateType state, qvstd::CQVString& text);
  static bool GetPrivilegeTypeFromString(const qvstd::CQVString& text, CRVPropertyMap::EPrivilegeType& privilege);
  static bool GetPrivilegeStringFromType(CRVPropertyMap::EPrivilegeType privilege, qvstd::CQVString& text);
  // Other texts read as decimal numbers (atoi: "-52" is -52, "abc" is 0);
  // other values are written as signed decimal.  Always true.
  static bool GetSettingResultTypeFromString(const qvstd::CQVString& text, CRVPropertyMap::ESettingResultType& result);
  // A number without a word of its own survives a round trip: -52 is written as "-52" and read
  // back as -52.
  static bool GetSettingResultStringFromType(CRVPropertyMap::ESettingResultType result, qvstd::CQVString& text);
  static bool GetRebootModeFromString(const qvstd::CQVString& text, CRVDeviceType::ERebootMode& mode);
  static bool GetStringFromRebootMode(CRVDeviceType::ERebootMode mode, qvstd::CQVString& text);
  // "SNMPV3" is 1, every other text 0; 1 is "SNMPV3", every other value "SNMPV1".
  static bool GetSNMPModeFromString(const qvstd::CQVString& text, CRVSNMPContext::RVSNMPMode& mode);
  // Unlisted modes do not survive a round trip: 5 is written as "SNMPV1" and comes back as 0.
  static bool GetStringFromSNMPMode(CRVSNMPContext::RVSNMPMode mode, qvstd::CQVString& text);
  static bool GetAuthProtocolFromString(const qvstd::CQVString& text, NPmsSnmpPacket::EAuthProtocol& protocol);
  static bool GetStringFromAuthProtocol(NPmsSnmpPacket::EAuthProtocol protocol, qvstd::CQVString& text);
  // The text is taken by value, so the caller's string stays unchanged; switching to a reference
  // would change the exported symbol.
  static bool GetPrivProtocolFromString(qvstd::CQVString text, NPmsSnmpPacket::EPrivProtocol& protocol);
  static bool GetStringFromPrivProtocol(NPmsSnmpPacket::EPrivProtocol protocol, qvstd::CQVString& text);
  static bool GetSecurityLevelFromString(qvstd::CQVString text, NPmsSnmpPacket::ESecurityLevel& level);
  static bool GetStringFromSecurityLevel(NPmsSnmpPacket::ESecurityLevel level, qvstd::CQVString& text);
};
