// The fixed words of enumerated values, both ways, and the log lines of the
// SNMP conversions.
#include <rvcommon/CRVXMLValueInterpreter.h>

#include "log_tail.h"

#include <gtest/gtest.h>

#include <string>

using qvstd::CQVString;
using CVI = CRVXMLValueInterpreter;
using PM = CRVPropertyMap;

namespace {

// Every word converts to its value and back to the same word; the constant
// holds the word.
template <class E>
struct Word {
  // Which number this is depends on the enumeration, so the conversions are compared by enumerator
  // and not by a literal.
  E value;
  const char* text;
  // Address of the interpreter's own constant, not a copy, so the comparison reads whatever the
  // class holds when the test runs.
  const CQVString* constant;
};

// The array size and both converters are deduced. From and To can therefore be any callables of
// the right shape, but an overloaded function name could not be passed, because its type could not
// be deduced.
template <class E, size_t N, class From, class To>
void round_trips(const Word<E> (&words)[N], From from, To to) {
  for (const auto& w : words) {
    // The same checks run for each row, so a failure message needs the word to tell which row it
    // came from.
    SCOPED_TRACE(w.text);
    EXPECT_STREQ(w.constant->c_str(), w.text);
    // Starts at zero, so a converter that returns true without writing is caught for each word
    // whose value is not zero.
    E value{};
    EXPECT_TRUE(from(CQVString(w.text), value));
    EXPECT_EQ(value, w.value);
    CQVString text;
    // Converts the table's value and not the one just read, so a failure in the first direction
    // does not also upset the second.
    EXPECT_TRUE(to(w.value, text));
    EXPECT_STREQ(text.c_str(), w.text);
  }
}

}  // namespace

// The texts are spelled out beside the constants on purpose: if a constant changes, the test fails
// instead of following it. A new enumerator needs its own row, since nothing here notices one that
// is missing.
TEST(ValueInterpreter, PropertyMapWords) {
  const Word<PM::EAttributeType> types[] = {
      {PM::String, "String", &CVI::m_strAttrTypeString},
      {PM::Boolean, "Boolean", &CVI::m_strAttrTypeBoolean},
      {PM::NumberSigned, "NumberSigned", &CVI::m_strAttrTypeNumberSigned},
      {PM::NumberUnsigned, "NumberUnsigned", &CVI::m_strAttrTypeNumberUnsigned},
      {PM::Time, "Time", &CVI::m_strAttrTypeTime},
      {PM::Binary, "Binary", &CVI::m_strAttrTypeBinary},
      {PM::List, "List", &CVI::m_strAttrTypeList},
      {PM::Structure, "Structure", &CVI::m_strAttrTypeStructure},
  };
  round_trips(types, CVI::GetAttrTypeFromString, CVI::GetAttrStringFromType);
  const Word<PM::EStateType> states[] = {
      {PM::Origin, "Origin", &CVI::m_strAttributeStateOrigin},
      {PM::TemporarilyModified, "TemporarilyModified", &CVI::m_strAttributeStateTemporarilyModified},
      {PM::Added, "Added", &CVI::m_strAttributeStateAdded},
      {PM::Deleted, "Deleted", &CVI::m_strAttributeStateDeleted},
  };
  round_trips(states, CVI::GetAttributeStateTypeFromString, CVI::GetAttributeStateStringFromType);
  const Word<PM::EPrivilegeType> privileges[] = {
      {PM::ReadWrite, "ReadWrite", &CVI::m_strPreivilegeReadWrite},
      {PM::ReadOnly, "ReadOnly", &CVI::m_strPreivilegeReadOnly},
      {PM::UnReadable, "UnReadable", &CVI::m_strPreivilegeUnReadable},
      {PM::Invalid, "Invalid", &CVI::m_strPreivilegeInvalid},
      {PM::ReadWriteSecurity, "ReadWriteSecurity", &CVI::m_strPreivilegeReadWriteSecurity},
      {PM::ReadOnlySecurity, "ReadOnlySecurity", &CVI::m_strPreivilegeReadOnlySecurity},
  };
  round_trips(privileges, CVI::GetPrivilegeTypeFromString, CVI::GetPrivilegeStringFromType);
  const Word<PM::ESettingResultType> results[] = {
      {PM::SettingOrigin, "SettingOrigin", &CVI::m_strSettingResultTypeOrigin},
      {PM::SettingSuccess, "SettingSuccess", &CVI::m_strSettingResultTypeSuccess},
      {PM::SettingFailed, "SettingFailed", &CVI::m_strSettingResultTypeFailed},
  };
  round_trips(results, CVI::GetSettingResultTypeFromString, CVI::GetSettingResultStringFromType);
}

TEST(ValueInterpreter, OtherFileWords) {
  using ADS = CRVAttributeDisplayStyle;
  // Several rows use the same constants as the property map table, String and Time among them.
  // Changing such a constant alters both conversions, although the two enumerations are separate
  // types with their own functions.
  const Word<ADS::EAttributeType> ads[] = {
      {ADS::ADSString, "String", &CVI::m_strAttrTypeString},
      {ADS::ADSBoolean, "Boolean", &CVI::m_strAttrTypeBoolean},
      {ADS::ADSBoolean01, "Boolean01", &CVI::m_strAttrTypeBoolean01},
      {ADS::ADSBoolean02, "Boolean02", &CVI::m_strAttrTypeBoolean02},
      {ADS::ADSBoolean03, "Boolean03", &CVI::m_strAttrTypeBoolean03},
      {ADS::ADSBoolean04, "Boolean04", &CVI::m_strAttrTypeBoolean04},
      {ADS::ADSBoolean05, "Boolean05", &CVI::m_strAttrTypeBoolean05},
      {ADS::ADSBoolean06, "Boolean06", &CVI::m_strAttrTypeBoolean06},
      {ADS::ADSBoolean07, "Boolean07", &CVI::m_strAttrTypeBoolean07},
      {ADS::ADSBoolean08, "Boolean08", &CVI::m_strAttrTypeBoolean08},
      {ADS::ADSBoolean09, "Boolean09", &CVI::m_strAttrTypeBoolean09},
      {ADS::ADSBoolean10, "Boolean10", &CVI::m_strAttrTypeBoolean10},
      {ADS::ADSNumberSigned, "NumberSigned", &CVI::m_strAttrTypeNumberSigned},
      {ADS::ADSNumberUnsigned, "NumberUnsigned", &CVI::m_strAttrTypeNumberUnsigned},
      {ADS::ADSBinary, "Binary", &CVI::m_strAttrTypeBinary},
      {ADS::ADSList, "List", &CVI::m_strAttrTypeList},
      {ADS::ADSStructure, "Structure", &CVI::m_strAttrTypeStructure},
      {ADS::ADSDate, "Date", &CVI::m_strAttrTypeDate},
      {ADS::ADSTime, "Time", &CVI::m_strAttrTypeTime},
      {ADS::ADSDateTime, "DateTime", &CVI::m_strAttrTypeDateTime},
  };
  round_trips(ads, CVI::GetADSAttrTypeFromString, CVI::GetADSAttrStringFromType);
  const Word<EAlignmentType> aligns[] = {
      {kAlignLeft, "Left", &CVI::m_strAlignTypeLeft},
      {kAlignRight, "Right", &CVI::m_strAlignTypeRight},
      {kAlignCenter, "Center", &CVI::m_strAlignTypeCenter},
  };
  round_trips(aligns, CVI::GetAlignTypeFromString, CVI::GetAlignStringFromType);
  const Word<IRVServiceTarget::ESourceType> sources[] = {
      {IRVServiceTarget::Other, "Other", &CVI::m_strSourceTypeOther},
      {IRVServiceTarget::Active, "Active", &CVI::m_strSourceTypeActive},
      {IRVServiceTarget::FileLoaded, "FileLoaded", &CVI::m_strSourceFileLoaded},
  };
  round_trips(sources, CVI::GetSourceTypeFromString, CVI::GetSourceStringFromType);
  const Word<CRVDeviceType::ERebootMode> reboots[] = {
      {CRVDeviceType::SoapMode, "SoapMode", &CVI::m_strRebootModeSoap},
      {CRVDeviceType::SNMPMode, "SNMPMode", &CVI::m_strRebootModeSNMP},
  };
  round_trips(reboots, CVI::GetRebootModeFromString, CVI::GetStringFromRebootMode);
  // Only the two real modes are rows here. Other texts and values do not fail but fall back to
  // SNMPV1, which the next test shows.
  const Word<CRVSNMPContext::RVSNMPMode> modes[] = {
      {CRVSNMPContext::SNMPV1, "SNMPV1", &CVI::m_strSNMPV1},
      {CRVSNMPContext::SNMPV3, "SNMPV3", &CVI::m_strSNMPV3},
  };
  round_trips(modes, CVI::GetSNMPModeFromString, CVI::GetStringFromSNMPMode);
  // The unknown protocol is an ordinary word: its text converts with true like the others. A text
  // that is not in the table is reported by false, so callers must look at the result and not
  // compare with AuthProtocolUnknown.
  const Word<NPmsSnmpPacket::EAuthProtocol> auths[] = {
      {NPmsSnmpPacket::AuthProtocolUnknown, "AuthProtocolUnknown", &CVI::m_strAuthProtocolUnknown},
      {NPmsSnmpPacket::AuthNone, "AuthNone", &CVI::m_strAuthNone},
      {NPmsSnmpPacket::MD5, "MD5", &CVI::m_strMD5},
      {NPmsSnmpPacket::SHA1, "SHA1", &CVI::m_strSHA1},
  };
  round_trips(auths, CVI::GetAuthProtocolFromString, CVI::GetStringFromAuthProtocol);
  const Word<NPmsSnmpPacket::EPrivProtocol> privs[] = {
      {NPmsSnmpPacket::PrivProtocolUnknown, "PrivProtocolUnknown", &CVI::m_strPrivProtocolUnknown},
      {NPmsSnmpPacket::PrivNone, "PrivNone", &CVI::m_strPrivNone},
      {NPmsSnmpPacket::CBC_DES, "CBC_DES", &CVI::m_strCBC_DES},
      {NPmsSnmpPacket::AES128, "AES128", &CVI::m_strAES128},
  };
  round_trips(privs, CVI::GetPrivProtocolFromString, CVI::GetStringFromPrivProtocol);
  const Word<NPmsSnmpPacket::ESecurityLevel> levels[] = {
      {NPmsSnmpPacket::SecurityLevelUnknown, "SecurityLevelUnknown", &CVI::m_strSecurityLevelUnknown},
      {NPmsSnmpPacket::NoAuthNoPriv, "NoAuthNoPriv", &CVI::m_strNoAuthNoPriv},
      {NPmsSnmpPacket::AuthNoPriv, "AuthNoPriv", &CVI::m_strAuthNoPriv},
      {NPmsSnmpPacket::AuthPriv, "AuthPriv", &CVI::m_strAuthPriv},
  };
  round_trips(levels, CVI::GetSecurityLevelFromString, CVI::GetStringFromSecurityLevel);
}

// Conversions treat input without a word in different ways. Some return false and leave the output
// alone, some return true with a fallback, and the setting results go through plain numbers. A
// caller has to know which kind it is using.
TEST(ValueInterpreter, UnknownTextsAndValues) {
  PM::EAttributeType type = PM::Binary;
  // The first three are words of the display style enumeration only. The others show that case
  // counts, that a trailing blank is not trimmed and that empty text is refused.
  for (const char* text : {"Boolean01", "Date", "DateTime", "string", "String ", ""})
    EXPECT_FALSE(CVI::GetAttrTypeFromString(text, type)) << text;
  // One check after the loop covers all six refusals, since any write would have replaced Binary.
  EXPECT_EQ(type, PM::Binary);
  CRVAttributeDisplayStyle::EAttributeType ads{};
  EXPECT_TRUE(CVI::GetADSAttrTypeFromString("Time", ads));
  // Fixes the number itself, which a round trip cannot do. It equals the place of Time in the
  // display style table above, counted from one.
  EXPECT_EQ(ads, 19);

  // Starts as true so that a refusal which wrote false would show up in the check after the loop.
  bool flag = true;
  for (const char* text : {"true ", "True", "FALSE", "1", ""}) EXPECT_FALSE(CVI::GetBoolValueFromString(text, flag)) << text;
  EXPECT_TRUE(flag);

  // Shared by the three refused values below, which must all leave it untouched; the single
  // comparison after them covers each one.
  CQVString text = "unchanged";
  EXPECT_FALSE(CVI::GetAttrStringFromType(static_cast<PM::EAttributeType>(0), text));
  EXPECT_FALSE(CVI::GetPrivilegeStringFromType(static_cast<PM::EPrivilegeType>(6), text));
  EXPECT_FALSE(CVI::GetSourceStringFromType(static_cast<IRVServiceTarget::ESourceType>(3), text));
  EXPECT_STREQ(text.c_str(), "unchanged");
  // Alignment is not symmetric: the value 7 has no word yet gives "Right" with true, while an
  // unknown text such as "left" is refused.
  EXPECT_TRUE(CVI::GetAlignStringFromType(static_cast<EAlignmentType>(7), text));
  EXPECT_STREQ(text.c_str(), "Right");
  EAlignmentType align = kAlignCenter;
  EXPECT_FALSE(CVI::GetAlignTypeFromString("left", align));
  EXPECT_TRUE(CVI::GetStringFromInteger(-12, text));
  EXPECT_STREQ(text.c_str(), "-12");

  struct Result {
    const char* text;
    // Expected number, as an int because most rows have no enumerator. A text that is no word is
    // read as a decimal number: leading blanks are skipped and reading stops at the first other
    // character, so "  7x" gives 7 and "abc" gives 0.
    int value;
  } results[] = {{"SettingFailed", 2}, {"-21", -21}, {"", 0}, {"abc", 0}, {"  7x", 7}};
  for (const auto& r : results) {
    // Set anew for each row so that no result can carry over from the row before.
    PM::ESettingResultType v = PM::SettingSuccess;
    EXPECT_TRUE(CVI::GetSettingResultTypeFromString(r.text, v));
    EXPECT_EQ(v, r.value) << r.text;
  }
  // A value without a word is written as its digits, so -21 survives both directions: "-21"
  // becomes -21 and then "-21" again. Text such as "abc" does not, as it has already become 0.
  EXPECT_TRUE(CVI::GetSettingResultStringFromType(static_cast<PM::ESettingResultType>(-21), text));
  EXPECT_STREQ(text.c_str(), "-21");

  // Starts as SNMPV3 so that the fallback is visible: the text differs from the word only in case,
  // yet the result is SNMPV1 with true. The return value cannot tell a caller that the text was
  // unknown.
  CRVSNMPContext::RVSNMPMode mode = CRVSNMPContext::SNMPV3;
  EXPECT_TRUE(CVI::GetSNMPModeFromString("snmpv3", mode));
  EXPECT_EQ(mode, CRVSNMPContext::SNMPV1);
  EXPECT_TRUE(CVI::GetStringFromSNMPMode(static_cast<CRVSNMPContext::RVSNMPMode>(5), text));
  EXPECT_STREQ(text.c_str(), "SNMPV1");
}

TEST(ValueInterpreter, SnmpConversionsLogInOutAndErrors) {
  // Each step gets a new LogTail, because the counts must cover only what is written after it is
  // made. The last one expects empty text although earlier calls have logged.
  LogTail ok;
  NPmsSnmpPacket::EAuthProtocol auth{};
  EXPECT_TRUE(CVI::GetAuthProtocolFromString("SHA1", auth));
  EXPECT_EQ(ok.count("CRVXMLValueInterpreter::GetAuthProtocolFromString() In."), 1);
  EXPECT_EQ(ok.count("CRVXMLValueInterpreter::GetAuthProtocolFromString() Out."), 1);
  EXPECT_TRUE(ok.has("TRACE"));
  EXPECT_FALSE(ok.has("Error."));

  LogTail bad;
  CQVString text = "kept";
  EXPECT_FALSE(CVI::GetStringFromAuthProtocol(static_cast<NPmsSnmpPacket::EAuthProtocol>(3), text));
  EXPECT_STREQ(text.c_str(), "kept");
  // On failure the "Error." line, at level ERROR, takes the place of the "Out." line, so "In."
  // without "Out." marks a refused conversion.
  EXPECT_EQ(bad.count("ERROR CRVXMLValueInterpreter::GetStringFromAuthProtocol() Error."), 1) << bad.text();
  EXPECT_FALSE(bad.has("GetStringFromAuthProtocol() Out."));

  LogTail others;
  NPmsSnmpPacket::ESecurityLevel level{};
  EXPECT_FALSE(CVI::GetSecurityLevelFromString("authPriv", level));
  NPmsSnmpPacket::EPrivProtocol priv{};
  // A beginning of the word AES128 is not enough; the whole word has to match.
  EXPECT_FALSE(CVI::GetPrivProtocolFromString("AES", priv));
  CRVSNMPContext::RVSNMPMode mode{};
  CVI::GetSNMPModeFromString("x", mode);
  EXPECT_EQ(others.count("GetSecurityLevelFromString() Error."), 1);
  EXPECT_EQ(others.count("GetPrivProtocolFromString() Error."), 1);
  // An unknown mode is no error, since it falls back to SNMPV1, and so it ends with "Out." like a
  // success.
  EXPECT_EQ(others.count("GetSNMPModeFromString() Out."), 1);

  // The other conversions write nothing.
  LogTail quiet;
  // Neither this nor the type below is read afterwards. Both calls are given texts without a
  // value, so the check covers the refusals, where a log line would be most likely.
  bool flag;
  CVI::GetBoolValueFromString("maybe", flag);
  PM::EAttributeType type;
  CVI::GetAttrTypeFromString("x", type);
  EXPECT_EQ(quiet.text(), "");
}
