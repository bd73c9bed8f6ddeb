#include "TLAttributeMetaImpl.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace TLCore {
namespace {

TLEnumeratedAttributeMeta ResolutionMeta() {
  TLEnumeratedAttributeMeta meta("Resolution", static_cast<TLOIDs>(71230),
                                 static_cast<TLOIDs>(71232));
  for (int id = 71231; id <= 71235; ++id) meta.AddCandidate(static_cast<TLOIDs>(id));
  meta.AddCandidate(static_cast<TLOIDs>(71240));
  return meta;
}

TEST(AttributeMeta, CandidateOIDPicksTheSharedKeywordThisAttributeOffers) {
  TLEnumeratedAttributeMeta meta = ResolutionMeta();
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"Auto", 71240},           // 70901 and 71201 come first but are no candidates
      {"300x300/dpi", 71233},
      {"100", 100},              // a plain number whatever the candidates
      {"Overwrite", 70000},      // a keyword, but not offered here
      {"NoSuchThing", 70000},
  };
  for (const Case& c : cases) EXPECT_EQ(meta.GetCandidateOID(c.text), c.expected) << c.text;
}

TEST(AttributeMeta, CandidatesKeepOrderWithoutDuplicates) {
  TLEnumeratedAttributeMeta meta("Plex", static_cast<TLOIDs>(75100), static_cast<TLOIDs>(75101));
  meta.AddCandidate(static_cast<TLOIDs>(75102));
  meta.AddCandidate(static_cast<TLOIDs>(75101));
  meta.AddCandidate(static_cast<TLOIDs>(75102));
  ASSERT_EQ(meta.GetCandidates().size(), 2u);
  EXPECT_EQ(meta.GetCandidates()[0], 75102);
  EXPECT_TRUE(meta.HasCandidate(static_cast<TLOIDs>(75101)));
  EXPECT_FALSE(meta.HasCandidate(static_cast<TLOIDs>(75103)));
}

TEST(AttributeMeta, TypedMetasAndTheirDefaults) {
  TLEnumeratedAttributeMeta enumerated("E", static_cast<TLOIDs>(75100), static_cast<TLOIDs>(75101));
  TLIntegerAttributeMeta integer("I", static_cast<TLOIDs>(71804), 3);
  TLVariantAttributeMeta variant("V", static_cast<TLOIDs>(70150), TLVariant(""));
  TLTextAttributeMeta text("T", static_cast<TLOIDs>(76001), "name");
  TLTextOrFileAttributeMeta textOrFile("F", static_cast<TLOIDs>(70410), "");
  struct Case {
    TLAttributeMeta* meta;
    TLAttributeType type;
    TLVariantType valueType;
  } cases[] = {
      {&enumerated, eEnumerated, eVtOID}, {&integer, eInteger, eVtInt},
      {&variant, eVariant, eVtString},    {&text, eText, eVtString},
      {&textOrFile, eTextOrFile, eVtString},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.meta->GetType(), c.type);
    TLVariant value = c.meta->GetDefaultValue();
    EXPECT_FALSE(value.IsUndefined());
    EXPECT_EQ(value.GetType(), c.valueType);
  }
  EXPECT_EQ(integer.GetDefaultValue(), 3);
  EXPECT_STREQ(text.GetDefaultValue(), "name");
  EXPECT_EQ(enumerated.GetOID(), 75100);
  text.SetDisplayName("Job name");
  EXPECT_STREQ(text.GetDisplayName(), "Job name");
  text.SetDisplayName(nullptr);
  EXPECT_STREQ(text.GetDisplayName(), "");
}

TEST(AttributeMeta, ToStringListsTheMeta) {
  TLEnumeratedAttributeMeta meta("Plex", static_cast<TLOIDs>(75100), static_cast<TLOIDs>(75101));
  meta.AddCandidate(static_cast<TLOIDs>(75101));
  meta.AddCandidate(static_cast<TLOIDs>(75102));
  std::string expected = std::string("TLAttributeMeta::ToString()\nTLAttributeType = 1\n") +
                         "m_defaultValue : " +
                         TLAttributeMetaImpl::OIDToDisplayString(static_cast<TLOIDs>(75101)) +
                         "\nm_strDisplayName : Plex\nm_id : 75100\n"
                         "m_aryCandidates : 75101\nm_aryCandidates : 75102\n\n";
  EXPECT_EQ(meta.ToString(), expected);
}

TEST(AttributeMeta, UnknownMeta) {
  TLAttributeUnknownMeta& unknown = TLAttributeUnknownMeta::Instance();
  EXPECT_EQ(&unknown, &TLAttributeUnknownMeta::Instance());
  EXPECT_EQ(unknown.GetType(), eUnknown);
  EXPECT_EQ(unknown.GetOID(), eOIDNone);
  unknown.SetDisplayName("ignored");
  EXPECT_STREQ(unknown.GetDisplayName(), "");
  TLVariant value = unknown.GetDefaultValue();
  EXPECT_FALSE(value.IsUndefined());
  EXPECT_EQ(value.GetType(), eVtInt);
  EXPECT_EQ(value, 0);
}

TEST(AttributeMeta, SecretDefaultsAreMaskedInTheLog) {
  std::string folder = tltest::TempFolder();
  std::string path = folder + "/meta.csv";
  TLTextAttributeMeta password("Password", static_cast<TLOIDs>(70003), "default-secret");
  TLTextAttributeMeta url("Repository", static_cast<TLOIDs>(72001), "ftp://u:pw@host/x");
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  TLCoreDebug::SetOutputType(0xFFFFFFFFUL);
  EXPECT_STREQ(password.GetDefaultValue(), "default-secret");
  url.GetDefaultValue();
  password.ToString();
  TLCoreDebug::CloseLogFile();
  TLCoreDebug::SetOutputType(0xFFFFFFF7UL);
  std::string log = tltest::ReadAll(path);
  EXPECT_NE(log.find("取得 [********]"), std::string::npos) << log;
  EXPECT_NE(log.find("取得 [ftp://u:********@host/x]"), std::string::npos) << log;
  EXPECT_EQ(log.find("default-secret"), std::string::npos) << log;
  EXPECT_EQ(log.find(":pw@"), std::string::npos) << log;
  EXPECT_EQ(std::string(password.ToString()).find("default-secret"), std::string::npos);
}

}  // namespace
}  // namespace TLCore
