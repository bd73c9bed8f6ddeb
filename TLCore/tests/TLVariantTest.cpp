#include <TLCore/TLVariant.h>

#include "TLAttributeMetaImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace TLCore {
namespace {

TEST(Variant, DefaultIsUndefinedZeroAndEmpty) {
  TLVariant v;
  EXPECT_TRUE(v.IsUndefined());
  EXPECT_EQ(v.GetType(), eVtInt);
  EXPECT_EQ(static_cast<int>(v), 0);
  EXPECT_STREQ(static_cast<const char*>(v), "");
  EXPECT_TRUE(v == 0);
  EXPECT_TRUE(v == "");
}

TEST(Variant, TextConstruction) {
  TLVariant empty("");
  EXPECT_FALSE(empty.IsUndefined());
  EXPECT_EQ(empty.GetType(), eVtString);
  TLVariant null(static_cast<const char*>(nullptr));
  EXPECT_TRUE(null.IsUndefined());
  EXPECT_EQ(null.GetType(), eVtInt);
  TLVariant kept("abc");
  kept = static_cast<const char*>(nullptr);  // assigning null leaves the value
  EXPECT_STREQ(kept, "abc");
  kept = static_cast<const char*>(kept);     // its own text: no change, no dangling copy
  EXPECT_STREQ(kept, "abc");
  kept = static_cast<const char*>(kept) + 1;  // a text inside its own copy
  EXPECT_STREQ(kept, "bc");
}

TEST(Variant, TagsOfEachKind) {
  struct Case {
    TLVariant value;
    TLVariantType type;
    const char* text;
  } cases[] = {
      {TLVariant(-3), eVtInt, "-3"},
      {TLVariant(7u), eVtUnsigned, "7"},
      {TLVariant(-5000000000LL), eVtInt64, "-5000000000"},
      {TLVariant(9223372036854775808ULL), eVtUInt64, "-9223372036854775808"},
      {TLVariant(0.1), eVtDouble, "0.1"},
      {TLVariant(1.0 / 3.0), eVtDouble, "0.33333333"},
      {TLVariant("x"), eVtString, "x"},
      {TLVariant(2, 3), eVtDimension, "2 3"},
      {TLVariant(tagDIMENSION{-1, 4}), eVtDimension, "-1 4"},
      {TLVariant(static_cast<TLOIDs>(42)), eVtOID, "42"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.GetType(), c.type) << c.text;
    EXPECT_FALSE(c.value.IsUndefined());
    EXPECT_STREQ(static_cast<const char*>(c.value), c.text);
  }
}

TEST(Variant, CrossKindEquality) {
  EXPECT_TRUE(TLVariant(5) == "5");
  EXPECT_TRUE(TLVariant("5") == 5);
  EXPECT_TRUE(TLVariant(5.7) == 5);  // truncation toward zero
  EXPECT_TRUE(TLVariant(-5.7) == -5);
  EXPECT_TRUE(TLVariant("5x") == 5);  // reading stops at the letter
  EXPECT_TRUE(TLVariant(" -12") == -12);
  EXPECT_TRUE(TLVariant("abc") == 0);
  EXPECT_TRUE(TLVariant(5) == 5.0);
  EXPECT_TRUE(TLVariant("2.5") == 2.5);
  EXPECT_FALSE(TLVariant(5) == "05");
  EXPECT_TRUE(TLVariant(5) != 6);
  // Unsigned 32-bit arguments widen without sign.
  EXPECT_FALSE(TLVariant(-1) == 4294967295u);
  EXPECT_TRUE(TLVariant(4294967295u) == 4294967295u);
  EXPECT_TRUE(TLVariant(-1) == TLVariant(-1LL));
  EXPECT_TRUE(TLVariant("7") == TLVariant(7));
  EXPECT_TRUE(TLVariant(7) == TLVariant("7"));
}

TEST(Variant, Dimensions) {
  TLVariant a(2, 3), b(tagDIMENSION{2, 3});
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == (3LL << 32) + 2);
  EXPECT_FALSE(TLVariant((3LL << 32) + 2) == (tagDIMENSION{2, 3}));  // needs the dimension tag
  tagDIMENSION d = a;
  EXPECT_EQ(d.first, 2);
  EXPECT_EQ(d.second, 3);
  EXPECT_FALSE(TLVariant(2, 4) == b);
}

TEST(Variant, KeywordIdentifiers) {
  const TLOIDs overwrite = static_cast<TLOIDs>(70011);
  TLVariant id(overwrite);
  const char* display = TLAttributeMetaImpl::OIDToDisplayString(overwrite);
  EXPECT_STREQ(id.GetName(), "Overwrite");
  EXPECT_STREQ(static_cast<const char*>(id), display);
  // A variant holding the identifier equals a text only when it is the
  // display text; one holding the keyword text equals the identifier.
  EXPECT_TRUE(id == display);
  TLVariant keyword("Overwrite");
  EXPECT_TRUE(keyword == overwrite);
  EXPECT_EQ(static_cast<TLOIDs>(keyword), overwrite);
  EXPECT_EQ(static_cast<TLOIDs>(TLVariant("Auto")), 70901);
  EXPECT_EQ(static_cast<TLOIDs>(TLVariant("-60")), -60);
  EXPECT_EQ(static_cast<TLOIDs>(TLVariant(100)), 100);
  EXPECT_EQ(static_cast<TLOIDs>(TLVariant(70011)), eOIDNone);
  EXPECT_EQ(static_cast<TLOIDs>(TLVariant()), eOIDNone);
  EXPECT_EQ(static_cast<int>(TLVariant(static_cast<TLOIDs>(-7))), -7);
  EXPECT_EQ(static_cast<double>(TLVariant(overwrite)), 70011.0);
}

TEST(Variant, CopiesOwnTheirText) {
  TLVariant a("first");
  TLVariant b("second");
  b = a;
  a = "changed";
  EXPECT_STREQ(b, "first");
  TLVariant c(b);
  EXPECT_STREQ(c, "first");
  EXPECT_FALSE(c.IsUndefined());
  c = c;
  EXPECT_STREQ(c, "first");
  TLVariant undefined;
  c = undefined;
  EXPECT_TRUE(c.IsUndefined());
  EXPECT_EQ(c.GetType(), eVtInt);
  c = 4;
  EXPECT_EQ(c.GetType(), eVtInt);
  EXPECT_FALSE(c.IsUndefined());
}

TEST(Variant, MovesHandOverTheValueAndLeaveTheSourceUndefined) {
  const TLVariant kinds[] = {TLVariant("text"), TLVariant(2.5), TLVariant(2, 3),
                             TLVariant(static_cast<TLOIDs>(42)), TLVariant(-7), TLVariant()};
  for (const TLVariant& kind : kinds) {
    std::string shown = static_cast<const char*>(kind);
    TLVariant source(kind);
    const char* ownText = source;  // a conversion text stays with its variant
    TLVariant moved(std::move(source));
    EXPECT_EQ(moved.GetType(), kind.GetType()) << shown;
    EXPECT_EQ(moved.IsUndefined(), kind.IsUndefined()) << shown;
    EXPECT_STREQ(moved, shown.c_str());
    EXPECT_TRUE(source.IsUndefined()) << shown;
    EXPECT_EQ(source.GetType(), eVtInt);
    if (kind.GetType() != eVtString) {
      EXPECT_STREQ(ownText, shown.c_str());
    }

    TLVariant target("old text");
    target = std::move(moved);
    EXPECT_TRUE(target == kind) << shown;
    EXPECT_EQ(target.IsUndefined(), kind.IsUndefined()) << shown;
    EXPECT_TRUE(moved.IsUndefined()) << shown;
    TLVariant& self = target;
    target = std::move(self);
    EXPECT_STREQ(target, shown.c_str());
  }
  // A list grows by moving its texts: each keeps its text at its place.
  std::vector<TLVariant> list;
  for (int i = 0; i < 100; ++i) list.emplace_back(std::to_string(i).c_str());
  for (int i = 0; i < 100; ++i) EXPECT_STREQ(list[i], std::to_string(i).c_str());
}

TEST(Variant, NumericConversions) {
  TLVariant big(9223372036854775808ULL);
  EXPECT_LT(static_cast<long long>(big), 0);
  TLVariant wide(0x1'0000'0005LL);
  EXPECT_EQ(static_cast<int>(wide), 5);  // the low 32 bits
  EXPECT_EQ(static_cast<unsigned int>(TLVariant(-1)), 4294967295u);
  EXPECT_EQ(static_cast<long long>(TLVariant(1e30)), INT64_MAX);
  EXPECT_DOUBLE_EQ(static_cast<double>(TLVariant("1.5e2")), 150.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(TLVariant(-4)), -4.0);
}

}  // namespace
}  // namespace TLCore
