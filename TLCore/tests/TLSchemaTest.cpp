/*
 * Pins down the schema singleton: which attributes and structured attributes the service kinds 1
 * to 11 have, how they are found by index, identifier or element pair, and what a failed lookup
 * gives back. The fixture rebuilds the singleton before a test, so a test may clear it without
 * upsetting the next one. Meta() leads from a kind number to its concrete meta, and the tests go
 * on from there to single attributes. The medium-size test at the end needs no fixture, because it
 * calls static functions on a fake item whose values are keyed by identifier.
 */
#include "TLAttributeMetaImpl.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLServiceItemMetaImpl.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace TLCore {
namespace {

class SchemaTest : public ::testing::Test {
 protected:
  // The singleton outlives a test, and one test below leaves it cleared, so the content is thrown
  // away and built anew here.
  void SetUp() override {
    schema().Clear();
    schema().Build();
  }
  static TLDirectionsDocumentSchemaImpl& schema() { return TLDirectionsDocumentSchemaImpl::Instance(); }
  // Takes a plain int so that loops can run over kinds. The cast is unchecked: 0 or 12 reaches the
  // schema as it is and comes back as null.
  static TLServiceItemMetaImpl* Meta(int kind) {
    return static_cast<TLServiceItemMetaImpl*>(
        schema().GetServiceItemMeta(static_cast<TLServiceType>(kind)));
  }
};

TEST_F(SchemaTest, EveryKindHasItsAttributes) {
  // Both tables are indexed by kind - 1. Kind 4, for example, reads entry 3: 21 attributes and 2
  // structured ones.
  const int attributes[] = {36, 23, 21, 21, 30, 18, 28, 12, 8, 12, 3};
  const int structures[] = {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0};
  for (int kind = 1; kind <= 11; ++kind) {
    TLServiceItemMetaImpl* meta = Meta(kind);
    // Must stop the test on null, since the lines after it dereference the meta.
    ASSERT_NE(meta, nullptr) << kind;
    EXPECT_EQ(meta->GetServiceType(), kind);
    EXPECT_EQ(meta->GetAttributeCount(), attributes[kind - 1]) << kind;
    EXPECT_EQ(meta->GetComplexAttributeCount(), structures[kind - 1]) << kind;
    // No two attributes of a kind share element and parent.
    std::set<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < meta->GetAttributeCount(); ++i) {
      TLAttributeMeta* attribute = meta->GetAttribute(i);
      std::string parent;
      for (const char* p : {"jt:InputMediumSize", "jt:OutputMediumSize", "jt:MediumSize",
                            "jt:Encryption", "jt:Signature", "jt:Serialization"}) {
        // GetTagName answers with an empty text when the given parent does not fit. An attribute
        // that answers even to the made-up parent is not tied to one, so its parent stays empty
        // here.
        if (*meta->GetTagName(attribute, p) && !*meta->GetTagName(attribute, "jt:NoSuchParent"))
          parent = p;
      }
      // emplace reports false for a pair already seen. The element alone would not do as a key:
      // kind 4 has jt:Method under jt:Encryption and again under jt:Signature.
      EXPECT_TRUE(pairs.emplace(meta->GetTagName(attribute, nullptr), parent).second)
          << kind << " " << meta->GetTagName(attribute, nullptr);
    }
  }
  TLServiceItemMetaImpl* workspace = Meta(11);
  std::set<std::string> names;
  // Collected in a set because only the names matter here, not the index at which an attribute
  // stands.
  for (int i = 0; i < 3; ++i) names.insert(workspace->GetTagName(workspace->GetAttribute(i), nullptr));
  EXPECT_EQ(names, (std::set<std::string>{"jt:associationName", "jt:associatedBy", "jt:label"}));
  std::string text = workspace->ToString();
  std::size_t blocks = 0;
  // Counts the occurrences by restarting one character after the last hit. Kind 11 has 3
  // attributes, so 3 blocks are expected.
  for (std::size_t at = text.find("m_mapAttributeMeta"); at != std::string::npos;
       at = text.find("m_mapAttributeMeta", at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 3u);
  // rfind with position 0 can match only at the very start, so this checks the prefix of the text.
  EXPECT_EQ(text.rfind("TLServiceItemMeta::ToString()\nTLServiceType = 11\n", 0), 0u);
}

// Kinds 12 and 0 lie just outside the valid range at either end. After Clear() even the valid kind
// eScan gives null.
TEST_F(SchemaTest, UnknownKindsAndAClearedSchemaHaveNoMeta) {
  std::string path = tltest::TempFolder() + "/schema.csv";
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  EXPECT_EQ(schema().GetServiceItemMeta(static_cast<TLServiceType>(12)), nullptr);
  EXPECT_EQ(schema().GetServiceItemMeta(static_cast<TLServiceType>(0)), nullptr);
  schema().Clear();
  EXPECT_EQ(schema().GetServiceItemMeta(TLServiceItemMeta::eScan), nullptr);
  // The log is closed before it is read back, so the search runs over the finished file.
  TLCoreDebug::CloseLogFile();
  EXPECT_NE(tltest::ReadAll(path).find("ServiceMetaが取得できない(定義されていない) [type=12]"),
            std::string::npos);
}

TEST_F(SchemaTest, ElementTables) {
  using S = TLDirectionsDocumentSchemaImpl;
  // The element name alone does not settle the kind: jt:Mailbox gives 3 with first argument 2, but
  // 2 with first argument 1. A pair that is not in the table, such as 2 with jt:Print, gives 0.
  EXPECT_EQ(S::GetServiceTypeOfElement(2, "jt:Mailbox"), 3);
  EXPECT_EQ(S::GetServiceTypeOfElement(1, "jt:Mailbox"), 2);
  EXPECT_EQ(S::GetServiceTypeOfElement(3, "jt:Print"), 8);
  EXPECT_EQ(S::GetServiceTypeOfElement(2, "jt:Print"), 0);
  EXPECT_STREQ(S::GetServiceElementName(10), "jt:Message");
  // An unknown number gives an empty text and not null, so the result can be used as a string
  // without a check.
  EXPECT_STREQ(S::GetServiceElementName(12), "");
  EXPECT_EQ(S::GetOperationKind("jt:Assign"), 5);
  EXPECT_EQ(S::GetOperationKind("jt:Sequence"), 0);
  EXPECT_TRUE(S::IsServiceElementName("jt:Smtp"));
  EXPECT_FALSE(S::IsServiceElementName("jt:Acquire"));
}

TEST_F(SchemaTest, AttributeMetasCarryTheirTableRows) {
  TLServiceItemMetaImpl* scan = Meta(1);
  // GetAttribute is overloaded, and the cast to TLOIDs selects the lookup by identifier. A plain
  // int 71230 would be taken as an index, which is far out of range.
  auto* resolution = static_cast<TLAttributeMetaImpl*>(scan->GetAttribute(static_cast<TLOIDs>(71230)));
  EXPECT_EQ(resolution->GetType(), eEnumerated);
  EXPECT_STREQ(resolution->GetDisplayName(), "Resolution");
  // The keyword is resolved within this attribute's own candidates. "Auto" is 71240 here, while
  // other attributes have another identifier for the same keyword.
  EXPECT_EQ(resolution->GetCandidateOID("Auto"), 71240);
  EXPECT_EQ(static_cast<TLOIDs>(resolution->GetDefaultValue()), 71235);
  auto* darkness = static_cast<TLAttributeMetaImpl*>(scan->GetAttribute(static_cast<TLOIDs>(71211)));
  // Kept as a variant so that its type can be checked apart from its number: 65536 is held as an
  // identifier, not as an integer.
  TLVariant marker = darkness->GetDefaultValue();
  EXPECT_EQ(marker.GetType(), eVtOID);
  EXPECT_EQ(static_cast<int>(marker), 65536);
  EXPECT_EQ(darkness->GetCandidates().size(), 7u);
  auto* brightness = static_cast<TLAttributeMetaImpl*>(scan->GetAttribute(static_cast<TLOIDs>(71214)));
  // Comparing whole vectors fixes the order as well as the content. Candidates may be negative
  // numbers cast to TLOIDs, not just identifiers from the tables.
  EXPECT_EQ(brightness->GetCandidates(),
            (std::vector<TLOIDs>{static_cast<TLOIDs>(-100), static_cast<TLOIDs>(-60),
                                 static_cast<TLOIDs>(-30), static_cast<TLOIDs>(0),
                                 static_cast<TLOIDs>(30), static_cast<TLOIDs>(60),
                                 static_cast<TLOIDs>(100), static_cast<TLOIDs>(65536),
                                 static_cast<TLOIDs>(65537)}));
  auto* orientation = static_cast<TLAttributeMetaImpl*>(Meta(8)->GetAttribute(static_cast<TLOIDs>(75052)));
  ASSERT_EQ(orientation->GetCandidates().size(), 5u);
  // An attribute's identifier can also be one of its own candidates: 75052 names the attribute and
  // is its first candidate.
  EXPECT_EQ(orientation->GetCandidates()[0], 75052);
  auto* inputSize = static_cast<TLAttributeMetaImpl*>(scan->GetAttribute(static_cast<TLOIDs>(70940)));
  EXPECT_EQ(inputSize->GetCandidates().size(), 36u);
  EXPECT_EQ(inputSize->GetCandidates()[28], 70936);
  EXPECT_EQ(Meta(3)->GetAttribute(static_cast<TLOIDs>(70010))->GetType(), eEnumerated);
  // Variant attributes default to an empty text value.
  TLVariant address = Meta(4)->GetAttribute(static_cast<TLOIDs>(70150))->GetDefaultValue();
  EXPECT_EQ(address.GetType(), eVtString);
  EXPECT_STREQ(address, "");
}

TEST_F(SchemaTest, LookupsFallBackToTheNullObjects) {
  std::string path = tltest::TempFolder() + "/meta.csv";
  TLServiceItemMetaImpl* scan = Meta(1);
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  // The null object is a single shared instance, so comparing addresses is enough to recognise a
  // failed lookup.
  TLAttributeMeta* unknown = &TLAttributeUnknownMeta::Instance();
  EXPECT_EQ(scan->GetAttribute(-1), unknown);
  // Valid indexes run from 0 to count - 1, so the count itself, 36 for this kind, is the first one
  // refused.
  EXPECT_EQ(scan->GetAttribute(scan->GetAttributeCount()), unknown);
  EXPECT_EQ(scan->GetAttribute(eOIDNone), unknown);
  TLCoreDebug::CloseLogFile();
  std::string log = tltest::ReadAll(path);
  EXPECT_NE(log.find("不正なインデックス [-1]"), std::string::npos);
  EXPECT_NE(log.find("不正なインデックス [36]"), std::string::npos);
  // Three lookups failed but only the two bad indexes left a record. Asking for eOIDNone gives the
  // null object silently.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);  // header and two records

  // 70052 is not a structured attribute of this kind. The null object returned can still be asked:
  // it has no members, and its own meta is of type eUnknown.
  TLComplexAttributeMeta* none = Meta(7)->GetComplexAttribute(static_cast<TLOIDs>(70052));
  EXPECT_EQ(none, &TLComplexAttributeUnknownMeta::Instance());
  EXPECT_EQ(none->GetAttributeCount(), 0);
  EXPECT_EQ(none->GetAttributeMeta()->GetType(), eUnknown);
  EXPECT_EQ(Meta(7)->GetComplexAttribute(-1), none);
}

TEST_F(SchemaTest, StructuredAttributes) {
  // These are the two kinds with structured attributes, 2 each, and both are expected to have the
  // same layout.
  for (int kind : {4, 7}) {
    TLServiceItemMetaImpl* meta = Meta(kind);
    TLComplexAttributeMeta* signature = meta->GetComplexAttribute(static_cast<TLOIDs>(70112));
    TLComplexAttributeMeta* protection = meta->GetComplexAttribute(static_cast<TLOIDs>(70123));
    ASSERT_NE(signature, &TLComplexAttributeUnknownMeta::Instance());
    // The meta of a structure is the same object that stands in the kind's plain attribute list.
    // The next check goes the other way, from that object back to the structure.
    EXPECT_EQ(signature->GetAttributeMeta(), meta->GetAttribute(static_cast<TLOIDs>(70112)));
    EXPECT_EQ(meta->GetComplexAttribute(signature->GetAttributeMeta()), signature);
    EXPECT_EQ(signature->GetAttributeCount(), 1);
    EXPECT_EQ(protection->GetAttributeCount(), 9);
    EXPECT_EQ(protection->GetAttribute(static_cast<TLOIDs>(70132))->GetType(), eText);
    EXPECT_STREQ(protection->GetAttribute(static_cast<TLOIDs>(70136))->GetDisplayName(), "");
  }
}

TEST_F(SchemaTest, ElementPairs) {
  TLServiceItemMetaImpl* scan = Meta(1);
  TLAttributeMeta* outputX = scan->FindAttribute("jt:x", "jt:OutputMediumSize");
  ASSERT_NE(outputX, nullptr);
  EXPECT_EQ(outputX->GetOID(), 71508);
  // Without a parent both jt:x attributes match. Which one is returned depends on the order of
  // their addresses, so either is accepted.
  TLAttributeMeta* anyX = scan->FindAttribute("jt:x", nullptr);
  ASSERT_NE(anyX, nullptr);
  EXPECT_TRUE(anyX->GetOID() == 71504 || anyX->GetOID() == 71508);
  // The element exists but not under this parent. FindAttribute then gives null, unlike
  // GetAttribute with its null object.
  EXPECT_EQ(scan->FindAttribute("jt:x", "jt:Elsewhere"), nullptr);
  TLServiceItemMetaImpl* mail = Meta(4);
  TLAttributeMeta* encryption = mail->GetAttribute(static_cast<TLOIDs>(74003));
  EXPECT_STREQ(mail->GetTagName(encryption, "jt:Encryption"), "jt:Method");
  EXPECT_STREQ(mail->GetTagName(encryption, "jt:Signature"), "");
  EXPECT_STREQ(mail->GetTagName(encryption, nullptr), "jt:Method");
  EXPECT_STREQ(mail->GetTagName(&TLAttributeUnknownMeta::Instance(), nullptr), "");
  EXPECT_EQ(mail->FindAttribute("jt:Method", "jt:Signature")->GetOID(), 74004);
  EXPECT_EQ(Meta(6)->FindAttribute("jt:Method", "jt:Encryption")->GetOID(), 74003);

  // Every kind's lookup by (element, parent) answers as a walk over its
  // pairs in their order: element equal, and the parents equal where both
  // are given.
  const char* parents[] = {nullptr, "", "jt:InputMediumSize", "jt:OutputMediumSize", "jt:MediumSize",
                           "jt:Encryption", "jt:Signature", "jt:Serialization", "jt:NoSuchParent"};
  for (int kind = 1; kind <= 11; ++kind) {
    TLServiceItemMetaImpl* meta = Meta(kind);
    for (int i = 0; i < meta->GetAttributeCount(); ++i) {
      std::string tag = meta->GetTagName(meta->GetAttribute(i), nullptr);
      for (const char* parent : parents) {
        TLAttributeMeta* walked = nullptr;
        // A linear search that stops at the first match serves as the reference for FindAttribute.
        for (int j = 0; j < meta->GetAttributeCount() && !walked; ++j) {
          TLAttributeMeta* candidate = meta->GetAttribute(j);
          if (tag != meta->GetTagName(candidate, nullptr)) continue;
          // A null or empty parent accepts the first equal element. Otherwise GetTagName gives the
          // element back only if the parent fits, so comparing with the tag tests the parent too.
          if (!parent || !*parent || tag == meta->GetTagName(candidate, parent)) walked = candidate;
        }
        EXPECT_EQ(meta->FindAttribute(tag.c_str(), parent), walked)
            << kind << " " << tag << " " << (parent ? parent : "(none)");
      }
    }
    EXPECT_EQ(meta->FindAttribute("jt:NoSuchElement", nullptr), nullptr);
  }

  // Built by hand to show the rule for duplicates: a null parent overlaps with every parent, so
  // "same" collides with "first", while "other" has a distinct parent and is accepted.
  TLServiceItemMetaImpl fresh;
  auto* first = new TLTextAttributeMeta("a", static_cast<TLOIDs>(1), "");
  auto* same = new TLTextAttributeMeta("b", static_cast<TLOIDs>(2), "");
  auto* other = new TLTextAttributeMeta("c", static_cast<TLOIDs>(3), "");
  EXPECT_TRUE(fresh.AddAttribute(first, "jt:Method", "jt:Encryption"));
  EXPECT_FALSE(fresh.AddAttribute(same, "jt:Method", nullptr));  // matches any parent
  EXPECT_TRUE(fresh.AddAttribute(other, "jt:Method", "jt:Signature"));
  EXPECT_EQ(fresh.GetAttributeCount(), 2);
  EXPECT_EQ(fresh.FindAttribute("jt:Method", "jt:Encryption"), first);
  EXPECT_EQ(fresh.FindAttribute("jt:Method", "jt:Signature"), other);
  // With two matches the one at the lower address wins, whichever was added first. std::less gives
  // a total order for unrelated pointers, which a plain < does not promise.
  EXPECT_EQ(fresh.FindAttribute("jt:Method", nullptr), std::min(first, other, std::less<>()));
  // A refused meta is not taken over, so it has to be deleted here. The two accepted ones must not
  // be.
  delete same;
}

}  // namespace
}  // namespace TLCore

#include "FakeServiceItem.h"

namespace TLCore {
namespace {

// An alias stands for two attributes, one holding a standard size as an identifier and one holding
// a size in numbers. The resolve functions rewrite the identifier in place: 70900 becomes 70940 or
// 70941.
TEST(MediumSizeAliases, ReadTheFilledMemberAndStoreByValueKind) {
  using S = TLDirectionsDocumentSchemaImpl;
  struct Case {
    int alias, standard, nonStandard;
  } pairs[] = {{70900, 70940, 70941}, {71350, 70942, 70943}, {71805, 70938, 70939}};
  for (const Case& c : pairs) {
    tltest::FakeServiceItem item;
    TLOIDs id = static_cast<TLOIDs>(c.alias);
    S::ResolveMediumSizeForGet(item, id);
    EXPECT_EQ(id, c.alias);  // neither member holds a value
    item.values[c.standard] = TLVariant(static_cast<TLOIDs>(70904));
    S::ResolveMediumSizeForGet(item, id);
    EXPECT_EQ(id, c.standard);
    item.values[c.nonStandard] = TLVariant(5);
    // The previous call replaced the alias with the standard member, so it has to be set again
    // before the next resolve.
    id = static_cast<TLOIDs>(c.alias);
    S::ResolveMediumSizeForGet(item, id);
    EXPECT_EQ(id, c.nonStandard);  // both: the non-standard size wins

    id = static_cast<TLOIDs>(c.alias);
    // For setting, the kind of the new value decides, not what the item holds. Both members are
    // filled by now, yet an identifier goes to the standard one and the number 210 to the other.
    S::ResolveMediumSizeForSet(item, id, TLVariant(static_cast<TLOIDs>(70904)));
    EXPECT_EQ(id, c.standard);
    id = static_cast<TLOIDs>(c.alias);
    S::ResolveMediumSizeForSet(item, id, TLVariant(210));
    EXPECT_EQ(id, c.nonStandard);
  }
  tltest::FakeServiceItem item;
  // An identifier that is not an alias must pass through both functions unchanged.
  TLOIDs plain = static_cast<TLOIDs>(71230);
  S::ResolveMediumSizeForGet(item, plain);
  S::ResolveMediumSizeForSet(item, plain, TLVariant(1));
  EXPECT_EQ(plain, 71230);
}

}  // namespace
}  // namespace TLCore
