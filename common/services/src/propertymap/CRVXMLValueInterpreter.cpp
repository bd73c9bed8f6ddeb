/*
 * Converts between words in text form and the enums, flags and numbers they stand for, in both
 * directions. Many conversions are a search through a small table of value and word rows, so that
 * one table serves both ways and the two cannot drift apart. Each converter returns whether it
 * succeeded and writes its result through a reference parameter. A few have no failing case: they
 * fall back to a fixed choice or to the plain number. The SNMP converters do their work inside a
 * wrapper that logs. Words and tables are constant, so calls share no changing state here.
 */
#include "rvcommon/CRVXMLValueInterpreter.h"

#include "rvcommon/CommonLogger.h"

#include <cstdlib>
#include <string>

using qvstd::CQVString;
using CVI = CRVXMLValueInterpreter;

// The same constant is written out in one direction and compared against in the other, so changing
// a spelling changes both at once; text that still carries the old spelling then no longer
// matches.
const CQVString CVI::m_strAttrTypeString = "String";
const CQVString CVI::m_strAttrTypeBoolean = "Boolean";
// The numbered Boolean words appear only in the display-style table; GetAttrTypeFromString does
// not know them and returns false for "Boolean01".
const CQVString CVI::m_strAttrTypeBoolean01 = "Boolean01";
const CQVString CVI::m_strAttrTypeBoolean02 = "Boolean02";
const CQVString CVI::m_strAttrTypeBoolean03 = "Boolean03";
const CQVString CVI::m_strAttrTypeBoolean04 = "Boolean04";
const CQVString CVI::m_strAttrTypeBoolean05 = "Boolean05";
const CQVString CVI::m_strAttrTypeBoolean06 = "Boolean06";
const CQVString CVI::m_strAttrTypeBoolean07 = "Boolean07";
const CQVString CVI::m_strAttrTypeBoolean08 = "Boolean08";
const CQVString CVI::m_strAttrTypeBoolean09 = "Boolean09";
const CQVString CVI::m_strAttrTypeBoolean10 = "Boolean10";
const CQVString CVI::m_strAttrTypeNumberSigned = "NumberSigned";
const CQVString CVI::m_strAttrTypeNumberUnsigned = "NumberUnsigned";
const CQVString CVI::m_strAttrTypeTime = "Time";
const CQVString CVI::m_strAttrTypeBinary = "Binary";
const CQVString CVI::m_strAttrTypeList = "List";
const CQVString CVI::m_strAttrTypeStructure = "Structure";
const CQVString CVI::m_strAttrTypeDate = "Date";
const CQVString CVI::m_strAttrTypeDateTime = "DateTime";
const CQVString CVI::m_strBoolValueTrue = "true";
const CQVString CVI::m_strBoolValueFalse = "false";
const CQVString CVI::m_strAlignTypeLeft = "Left";
const CQVString CVI::m_strAlignTypeRight = "Right";
const CQVString CVI::m_strAlignTypeCenter = "Center";
const CQVString CVI::m_strSourceTypeOther = "Other";
const CQVString CVI::m_strSourceTypeActive = "Active";
const CQVString CVI::m_strSourceFileLoaded = "FileLoaded";
const CQVString CVI::m_strAttributeStateOrigin = "Origin";
const CQVString CVI::m_strAttributeStateTemporarilyModified = "TemporarilyModified";
const CQVString CVI::m_strAttributeStateAdded = "Added";
const CQVString CVI::m_strAttributeStateDeleted = "Deleted";
const CQVString CVI::m_strPreivilegeReadWrite = "ReadWrite";
const CQVString CVI::m_strPreivilegeReadOnly = "ReadOnly";
const CQVString CVI::m_strPreivilegeUnReadable = "UnReadable";
const CQVString CVI::m_strPreivilegeInvalid = "Invalid";
const CQVString CVI::m_strPreivilegeReadWriteSecurity = "ReadWriteSecurity";
const CQVString CVI::m_strPreivilegeReadOnlySecurity = "ReadOnlySecurity";
const CQVString CVI::m_strSettingResultTypeOrigin = "SettingOrigin";
const CQVString CVI::m_strSettingResultTypeSuccess = "SettingSuccess";
const CQVString CVI::m_strSettingResultTypeFailed = "SettingFailed";
const CQVString CVI::m_strRebootModeSoap = "SoapMode";
const CQVString CVI::m_strRebootModeSNMP = "SNMPMode";
const CQVString CVI::m_strSNMPV1 = "SNMPV1";
const CQVString CVI::m_strSNMPV3 = "SNMPV3";
// The three Unknown words are ordinary entries: reading "AuthProtocolUnknown" succeeds and yields
// that enum value, while text that matches no row makes the conversion return false and does not
// yield Unknown.
const CQVString CVI::m_strAuthProtocolUnknown = "AuthProtocolUnknown";
const CQVString CVI::m_strAuthNone = "AuthNone";
const CQVString CVI::m_strMD5 = "MD5";
const CQVString CVI::m_strSHA1 = "SHA1";
const CQVString CVI::m_strPrivProtocolUnknown = "PrivProtocolUnknown";
const CQVString CVI::m_strPrivNone = "PrivNone";
const CQVString CVI::m_strCBC_DES = "CBC_DES";
const CQVString CVI::m_strAES128 = "AES128";
const CQVString CVI::m_strSecurityLevelUnknown = "SecurityLevelUnknown";
const CQVString CVI::m_strNoAuthNoPriv = "NoAuthNoPriv";
const CQVString CVI::m_strAuthNoPriv = "AuthNoPriv";
const CQVString CVI::m_strAuthPriv = "AuthPriv";

namespace {

// One row of a conversion table: a value and its word (looked up when used,
// so that no table depends on the order in which constants are built).
template <class E>
struct Row {
  E value;
  const CQVString* text;
};

// Finds the row whose word equals the given text and hands back its value. The array is taken by
// reference so that N is deduced from the table, and a row added there is searched without
// changing a count. Rows are tried from the top and the first match wins.
template <class E, size_t N>
bool from_text(const Row<E> (&rows)[N], const CQVString& text, E& out) {
  for (const auto& r : rows)
    if (*r.text == text) {
      // The output is written only on a match, so a caller can preset a default and keep it when
      // the search returns false.
      out = r.value;
      return true;
    }
  return false;
}

// The reverse search, by value. It can fail too: an enum value that has no row, such as one cast
// from a number, returns false and leaves the text as it was.
template <class E, size_t N>
bool to_text(const Row<E> (&rows)[N], E value, CQVString& out) {
  for (const auto& r : rows)
    if (r.value == value) {
      out = *r.text;
      return true;
    }
  return false;
}

using PM = CRVPropertyMap;
using ADS = CRVAttributeDisplayStyle;

// Type words for property-map nodes. Date, DateTime and the numbered Booleans have no row here, so
// "Date" fails in GetAttrTypeFromString yet succeeds in GetADSAttrTypeFromString.
const Row<PM::EAttributeType> kAttrTypes[] = {
    {PM::String, &CVI::m_strAttrTypeString},       {PM::Boolean, &CVI::m_strAttrTypeBoolean},
    {PM::NumberSigned, &CVI::m_strAttrTypeNumberSigned}, {PM::NumberUnsigned, &CVI::m_strAttrTypeNumberUnsigned},
    {PM::Time, &CVI::m_strAttrTypeTime},           {PM::Binary, &CVI::m_strAttrTypeBinary},
    {PM::List, &CVI::m_strAttrTypeList},           {PM::Structure, &CVI::m_strAttrTypeStructure},
};

// Covers every word of kAttrTypes and more, but maps to a separate enum. "Time" thus gives
// PM::Time through one table and ADS::ADSTime through the other, and a new type shared by both
// needs a row in each.
const Row<ADS::EAttributeType> kADSTypes[] = {
    {ADS::ADSString, &CVI::m_strAttrTypeString},
    {ADS::ADSBoolean, &CVI::m_strAttrTypeBoolean},
    {ADS::ADSBoolean01, &CVI::m_strAttrTypeBoolean01},
    {ADS::ADSBoolean02, &CVI::m_strAttrTypeBoolean02},
    {ADS::ADSBoolean03, &CVI::m_strAttrTypeBoolean03},
    {ADS::ADSBoolean04, &CVI::m_strAttrTypeBoolean04},
    {ADS::ADSBoolean05, &CVI::m_strAttrTypeBoolean05},
    {ADS::ADSBoolean06, &CVI::m_strAttrTypeBoolean06},
    {ADS::ADSBoolean07, &CVI::m_strAttrTypeBoolean07},
    {ADS::ADSBoolean08, &CVI::m_strAttrTypeBoolean08},
    {ADS::ADSBoolean09, &CVI::m_strAttrTypeBoolean09},
    {ADS::ADSBoolean10, &CVI::m_strAttrTypeBoolean10},
    {ADS::ADSNumberSigned, &CVI::m_strAttrTypeNumberSigned},
    {ADS::ADSNumberUnsigned, &CVI::m_strAttrTypeNumberUnsigned},
    {ADS::ADSBinary, &CVI::m_strAttrTypeBinary},
    {ADS::ADSList, &CVI::m_strAttrTypeList},
    {ADS::ADSStructure, &CVI::m_strAttrTypeStructure},
    {ADS::ADSDate, &CVI::m_strAttrTypeDate},
    {ADS::ADSTime, &CVI::m_strAttrTypeTime},
    {ADS::ADSDateTime, &CVI::m_strAttrTypeDateTime},
};

// Used for reading only; GetAlignStringFromType picks the word itself, so a new alignment has to
// be added in both places.
const Row<EAlignmentType> kAlignments[] = {
    {kAlignLeft, &CVI::m_strAlignTypeLeft},
    {kAlignRight, &CVI::m_strAlignTypeRight},
    {kAlignCenter, &CVI::m_strAlignTypeCenter},
};

const Row<IRVServiceTarget::ESourceType> kSources[] = {
    {IRVServiceTarget::Other, &CVI::m_strSourceTypeOther},
    {IRVServiceTarget::Active, &CVI::m_strSourceTypeActive},
    {IRVServiceTarget::FileLoaded, &CVI::m_strSourceFileLoaded},
};

const Row<PM::EStateType> kStates[] = {
    {PM::Origin, &CVI::m_strAttributeStateOrigin},
    {PM::TemporarilyModified, &CVI::m_strAttributeStateTemporarilyModified},
    {PM::Added, &CVI::m_strAttributeStateAdded},
    {PM::Deleted, &CVI::m_strAttributeStateDeleted},
};

const Row<PM::EPrivilegeType> kPrivileges[] = {
    {PM::ReadWrite, &CVI::m_strPreivilegeReadWrite},
    {PM::ReadOnly, &CVI::m_strPreivilegeReadOnly},
    {PM::UnReadable, &CVI::m_strPreivilegeUnReadable},
    {PM::Invalid, &CVI::m_strPreivilegeInvalid},
    {PM::ReadWriteSecurity, &CVI::m_strPreivilegeReadWriteSecurity},
    {PM::ReadOnlySecurity, &CVI::m_strPreivilegeReadOnlySecurity},
};

const Row<PM::ESettingResultType> kSettingResults[] = {
    {PM::SettingOrigin, &CVI::m_strSettingResultTypeOrigin},
    {PM::SettingSuccess, &CVI::m_strSettingResultTypeSuccess},
    {PM::SettingFailed, &CVI::m_strSettingResultTypeFailed},
};

const Row<CRVDeviceType::ERebootMode> kRebootModes[] = {
    {CRVDeviceType::SoapMode, &CVI::m_strRebootModeSoap},
    {CRVDeviceType::SNMPMode, &CVI::m_strRebootModeSNMP},
};

const Row<NPmsSnmpPacket::EAuthProtocol> kAuthProtocols[] = {
    {NPmsSnmpPacket::AuthProtocolUnknown, &CVI::m_strAuthProtocolUnknown},
    {NPmsSnmpPacket::AuthNone, &CVI::m_strAuthNone},
    {NPmsSnmpPacket::MD5, &CVI::m_strMD5},
    {NPmsSnmpPacket::SHA1, &CVI::m_strSHA1},
};

const Row<NPmsSnmpPacket::EPrivProtocol> kPrivProtocols[] = {
    {NPmsSnmpPacket::PrivProtocolUnknown, &CVI::m_strPrivProtocolUnknown},
    {NPmsSnmpPacket::PrivNone, &CVI::m_strPrivNone},
    {NPmsSnmpPacket::CBC_DES, &CVI::m_strCBC_DES},
    {NPmsSnmpPacket::AES128, &CVI::m_strAES128},
};

const Row<NPmsSnmpPacket::ESecurityLevel> kSecurityLevels[] = {
    {NPmsSnmpPacket::SecurityLevelUnknown, &CVI::m_strSecurityLevelUnknown},
    {NPmsSnmpPacket::NoAuthNoPriv, &CVI::m_strNoAuthNoPriv},
    {NPmsSnmpPacket::AuthNoPriv, &CVI::m_strAuthNoPriv},
    {NPmsSnmpPacket::AuthPriv, &CVI::m_strAuthPriv},
};

// The SNMP conversions trace their entry and successful exit and log a
// failure, each line naming the operation.
template <class F>
bool traced(const char* name, bool can_fail, F&& convert) {
  BlLogging* log = GetCommonLogger();
  log->LogWrite(16, "CRVXMLValueInterpreter::%s() In.", name);
  // The conversion runs exactly once, between the two trace lines. When it returns false and
  // can_fail is false, nothing more is logged, but the false result is still returned; the callers
  // that pass false use conversions that return true in any case.
  bool ok = convert();
  if (ok) log->LogWrite(16, "CRVXMLValueInterpreter::%s() Out.", name);
  else if (can_fail) log->LogWrite(1, "CRVXMLValueInterpreter::%s() Error.", name);
  return ok;
}

}  // namespace

CRVXMLValueInterpreter::CRVXMLValueInterpreter() = default;
CRVXMLValueInterpreter::~CRVXMLValueInterpreter() = default;

bool CVI::GetAttrTypeFromString(const CQVString& text, CRVPropertyMap::EAttributeType& type) {
  return from_text(kAttrTypes, text, type);
}
bool CVI::GetAttrStringFromType(CRVPropertyMap::EAttributeType type, CQVString& text) {
  return to_text(kAttrTypes, type, text);
}
bool CVI::GetADSAttrTypeFromString(const CQVString& text, CRVAttributeDisplayStyle::EAttributeType& type) {
  return from_text(kADSTypes, text, type);
}
bool CVI::GetADSAttrStringFromType(CRVAttributeDisplayStyle::EAttributeType type, CQVString& text) {
  return to_text(kADSTypes, type, text);
}

// Returns false for any text other than the two words and then leaves value alone, so a caller
// must test the result before relying on value.
bool CVI::GetBoolValueFromString(const CQVString& text, bool& value) {
  if (text == m_strBoolValueTrue) {
    value = true;
    return true;
  }
  if (text == m_strBoolValueFalse) {
    value = false;
    return true;
  }
  return false;
}

bool CVI::GetBoolStringFromValue(bool value, CQVString& text) {
  text = value ? m_strBoolValueTrue : m_strBoolValueFalse;
  return true;
}

bool CVI::GetAlignTypeFromString(const CQVString& text, EAlignmentType& type) {
  return from_text(kAlignments, text, type);
}

// Does not search the table: a value that is neither left nor center, including one outside the
// enum, is written as "Right". The call therefore returns true in every case, unlike
// GetAlignTypeFromString, which rejects unknown words.
bool CVI::GetAlignStringFromType(EAlignmentType type, CQVString& text) {
  if (type == kAlignLeft) text = m_strAlignTypeLeft;
  else if (type == kAlignCenter) text = m_strAlignTypeCenter;
  else text = m_strAlignTypeRight;
  return true;
}

bool CVI::GetStringFromInteger(int value, CQVString& text) {
  // The temporary std::string lives until the end of this statement, so the pointer from c_str()
  // stays valid while the assignment uses it.
  text = std::to_string(value).c_str();
  return true;
}

bool CVI::GetSourceTypeFromString(const CQVString& text, IRVServiceTarget::ESourceType& type) {
  return from_text(kSources, text, type);
}
bool CVI::GetSourceStringFromType(IRVServiceTarget::ESourceType type, CQVString& text) {
  return to_text(kSources, type, text);
}
bool CVI::GetAttributeStateTypeFromString(const CQVString& text, CRVPropertyMap::EStateType& state) {
  return from_text(kStates, text, state);
}
bool CVI::GetAttributeStateStringFromType(CRVPropertyMap::EStateType state, CQVString& text) {
  return to_text(kStates, state, text);
}
bool CVI::GetPrivilegeTypeFromString(const CQVString& text, CRVPropertyMap::EPrivilegeType& privilege) {
  return from_text(kPrivileges, text, privilege);
}
bool CVI::GetPrivilegeStringFromType(CRVPropertyMap::EPrivilegeType privilege, CQVString& text) {
  return to_text(kPrivileges, privilege, text);
}

// Text without a row is read as a decimal number, so "7" yields the value 7 cast to the enum.
// std::atoi gives 0 for text that does not start with a number, so the call returns true even
// then.
bool CVI::GetSettingResultTypeFromString(const CQVString& text, CRVPropertyMap::ESettingResultType& result) {
  if (!from_text(kSettingResults, text, result))
    result = static_cast<CRVPropertyMap::ESettingResultType>(std::atoi(text.c_str()));
  return true;
}

// Counterpart of the fallback above: a result without a row is written as its number. A value of
// 7, if it has no row, becomes "7", which GetSettingResultTypeFromString turns back into 7, so
// such values survive a round trip.
bool CVI::GetSettingResultStringFromType(CRVPropertyMap::ESettingResultType result, CQVString& text) {
  if (!to_text(kSettingResults, result, text)) text = std::to_string(static_cast<int>(result)).c_str();
  return true;
}

bool CVI::GetRebootModeFromString(const CQVString& text, CRVDeviceType::ERebootMode& mode) {
  return from_text(kRebootModes, text, mode);
}
bool CVI::GetStringFromRebootMode(CRVDeviceType::ERebootMode mode, CQVString& text) {
  return to_text(kRebootModes, mode, text);
}

// Only the word "SNMPV3" selects V3; any other text, unknown words included, gives V1. There is no
// failure to report, hence the false passed for can_fail.
bool CVI::GetSNMPModeFromString(const CQVString& text, CRVSNMPContext::RVSNMPMode& mode) {
  return traced("GetSNMPModeFromString", false, [&] {
    mode = text == m_strSNMPV3 ? CRVSNMPContext::SNMPV3 : CRVSNMPContext::SNMPV1;
    return true;
  });
}

// Mirrors the reading side: any mode other than SNMPV3 is written as "SNMPV1".
bool CVI::GetStringFromSNMPMode(CRVSNMPContext::RVSNMPMode mode, CQVString& text) {
  return traced("GetStringFromSNMPMode", false, [&] {
    text = mode == CRVSNMPContext::SNMPV3 ? m_strSNMPV3 : m_strSNMPV1;
    return true;
  });
}

// Unlike the mode conversion, an unknown word is a failure here: it is logged, false is returned
// and protocol keeps its earlier value.
bool CVI::GetAuthProtocolFromString(const CQVString& text, NPmsSnmpPacket::EAuthProtocol& protocol) {
  return traced("GetAuthProtocolFromString", true, [&] { return from_text(kAuthProtocols, text, protocol); });
}
bool CVI::GetStringFromAuthProtocol(NPmsSnmpPacket::EAuthProtocol protocol, CQVString& text) {
  return traced("GetStringFromAuthProtocol", true, [&] { return to_text(kAuthProtocols, protocol, text); });
}
bool CVI::GetPrivProtocolFromString(CQVString text, NPmsSnmpPacket::EPrivProtocol& protocol) {
  return traced("GetPrivProtocolFromString", true, [&] { return from_text(kPrivProtocols, text, protocol); });
}
bool CVI::GetStringFromPrivProtocol(NPmsSnmpPacket::EPrivProtocol protocol, CQVString& text) {
  return traced("GetStringFromPrivProtocol", true, [&] { return to_text(kPrivProtocols, protocol, text); });
}
bool CVI::GetSecurityLevelFromString(CQVString text, NPmsSnmpPacket::ESecurityLevel& level) {
  return traced("GetSecurityLevelFromString", true, [&] { return from_text(kSecurityLevels, text, level); });
}
bool CVI::GetStringFromSecurityLevel(NPmsSnmpPacket::ESecurityLevel level, CQVString& text) {
  return traced("GetStringFromSecurityLevel", true, [&] { return to_text(kSecurityLevels, level, text); });
}
