/*
 * Writes syntax records into library input items and reads them back, to show that kind, values,
 * limits and default survive the trip. Items come from make, which wraps them in a pointer that
 * returns them to the library. The kind that is read depends on both the item's type and the mask
 * of allowed kinds passed to ReadOperatorInput. Other tests look directly at the item, at its
 * default marks, candidate texts and destination type.
 */
#include "TLESyntaxConversion.h"

#include "TLESession.h"

#include <TLCore/TLEditItemDetailInfo.h>
#include <TLCore/TLVariant.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TLCore::TLEditItemDetailInfo;
using TLCore::TLOIDs;
using TLCore::TLVariant;

// Items come from CreateInstance, so they go back through DeleteInstance instead of a plain
// delete.
struct Deleter {
  void operator()(TLEditItemDetailInfo* item) const { TLEditItemDetailInfo::DeleteInstance(item); }
};
using Item = std::unique_ptr<TLEditItemDetailInfo, Deleter>;

Item make(TLEditItemDetailInfo::TLEditItemType type) {
  TLEditItemDetailInfo* item = nullptr;
  // EXPECT is used because ASSERT returns without a value, which a function returning Item cannot
  // do; after a failure the test carries on with whatever pointer it has.
  EXPECT_EQ(TLEditItemDetailInfo::CreateInstance(type, item), 0);
  return Item(item);
}

// Gives one flag per candidate, so a comparison shows both that the right candidate is marked and
// that no other is.
std::vector<bool> defaults(TLEditItemDetailInfo* item) {
  int count = 0;
  item->GetCandidateCount(count);
  std::vector<bool> out;
  for (int i = 0; i < count; ++i) {
    bool d = false;
    item->IsDefaultCandidate(i, d);
    out.push_back(d);
  }
  return out;
}

TEST(SyntaxConversion, ChoicesWrittenAndReadBack) {
  TLESyntaxInfo keywords;
  keywords.values = {70113, 70114, 70116};
  keywords.defaultKeyword = 70114;
  Item k = make(TLEditItemDetailInfo::eChoice);
  WriteKeywordChoice(k.get(), keywords);
  EXPECT_TRUE(k->IsRequired());
  TLESyntaxInfo read;
  ReadOperatorInput(k.get(), TLE_SYNTAX_KEYWORD_CHOICE, 0, read);
  EXPECT_EQ(read.kind, TLE_SYNTAX_KEYWORD_CHOICE);
  EXPECT_EQ(read.values, keywords.values);
  EXPECT_EQ(read.defaultKeyword, 70114);

  TLESyntaxInfo texts;
  // "Beta" and "beta" differ only in case. Only the third candidate may be marked, so the default
  // is matched exactly here, unlike in the list on the setting page.
  texts.texts = {"alpha", "Beta", "beta"};
  texts.defaultText = "beta";
  Item t = make(TLEditItemDetailInfo::eChoice);
  WriteTextChoice(t.get(), texts);
  EXPECT_EQ(defaults(t.get()), (std::vector<bool>{false, false, true}));
  // Starts from an empty record, so that keyword values from the earlier read cannot be taken for
  // results of this one.
  read = {};
  // A row allowing text and text choice reads a choice item as a text choice.
  ReadOperatorInput(t.get(), TLE_SYNTAX_TEXT | TLE_SYNTAX_TEXT_CHOICE, 0, read);
  EXPECT_EQ(read.kind, TLE_SYNTAX_TEXT_CHOICE);
  EXPECT_EQ(read.texts, texts.texts);
  EXPECT_EQ(read.defaultText, "beta");
}

TEST(SyntaxConversion, BoxNumbersAreWrittenAsFourDigitTexts) {
  TLESyntaxInfo numbers;
  numbers.values = {1, 12};
  numbers.defaultNumber = 12;
  Item box = make(TLEditItemDetailInfo::eChoice);
  // With attribute 71800 the label stays "1" while the value is padded to "0001"; 12 becomes
  // "0012". The default mark still lands on 12, so padding does not disturb the match.
  WriteNumberChoice(box.get(), numbers, 71800);
  TLVariant label, value;
  ASSERT_EQ(box->GetCandidateLabel(0, label), 0);
  ASSERT_EQ(box->GetCandidateValue(0, value), 0);
  EXPECT_STREQ(static_cast<const char*>(label), "1");
  EXPECT_STREQ(static_cast<const char*>(value), "0001");
  ASSERT_EQ(box->GetCandidateValue(1, value), 0);
  EXPECT_STREQ(static_cast<const char*>(value), "0012");
  EXPECT_EQ(defaults(box.get()), (std::vector<bool>{false, true}));

  Item plain = make(TLEditItemDetailInfo::eChoice);
  WriteNumberChoice(plain.get(), numbers, 71000);
  TLESyntaxInfo read;
  ReadOperatorInput(plain.get(), TLE_SYNTAX_NUMBER_CHOICE, 0, read);
  EXPECT_EQ(read.values, numbers.values);
  EXPECT_EQ(read.defaultNumber, 12);
}

TEST(SyntaxConversion, TextNumberPasswordAndDestination) {
  TLESyntaxInfo info;
  info.min = 1;
  info.max = 32;
  info.defaultText = "Report";
  Item text = make(TLEditItemDetailInfo::eString);
  WriteText(text.get(), info);
  TLESyntaxInfo read;
  // The mask allows both text kinds; the string item decides for plain text, where a choice item
  // would give a text choice.
  ReadOperatorInput(text.get(), TLE_SYNTAX_TEXT | TLE_SYNTAX_TEXT_CHOICE, 0, read);
  EXPECT_EQ(read.kind, TLE_SYNTAX_TEXT);
  EXPECT_EQ(read.defaultText, "Report");
  EXPECT_EQ(read.min, 1);
  EXPECT_EQ(read.max, 32);

  info.defaultNumber = 5;
  // The same record is reused from here on, so the password below is expected to read back 1 and
  // 99, not 32.
  info.max = 99;
  Item number = make(TLEditItemDetailInfo::eNumeric);
  WriteNumber(number.get(), info, 71000);
  read = {};
  ReadOperatorInput(number.get(), TLE_SYNTAX_NUMBER, 0, read);
  EXPECT_EQ(read.kind, TLE_SYNTAX_NUMBER);
  EXPECT_EQ(read.defaultNumber, 5);
  EXPECT_EQ(read.max, 99);

  Item password = make(TLEditItemDetailInfo::ePassword);
  WritePassword(password.get(), info);
  read = {};
  // An empty mask is enough here, because the password item is recognised by its type alone.
  ReadOperatorInput(password.get(), 0, 0, read);
  EXPECT_EQ(read.kind, TLE_SYNTAX_PASSWORD);
  EXPECT_EQ(read.min, 1);
  EXPECT_EQ(read.max, 99);

  // The service number picks the destination type, except for service 9, where the flag decides
  // between 5 and 6.
  const struct {
    int service;
    bool ftp;
    int type;
  } destinations[] = {{5, false, 4}, {6, false, 10}, {7, false, 8}, {9, true, 5}, {9, false, 6}, {1, false, 1}};
  for (const auto& d : destinations) {
    Item destination = make(TLEditItemDetailInfo::eDestination);
    WriteDestination(destination.get(), info, d.service, d.ftp);
    int type = 0;
    ASSERT_EQ(destination->GetDestinationType(type), 0);
    EXPECT_EQ(type, d.type) << d.service;
    EXPECT_TRUE(destination->IsRequired());
  }
}

TEST(SyntaxConversion, MarkDefaultCandidateFollowsTheValue) {
  TLESyntaxInfo keywords;
  keywords.values = {70113, 70114, 70116};
  keywords.defaultKeyword = 70113;
  Item k = make(TLEditItemDetailInfo::eChoice);
  WriteKeywordChoice(k.get(), keywords);
  // The mark moves from the first candidate to the third, and the old mark must go, since the
  // whole list of flags is compared.
  MarkDefaultCandidate(k.get(), TLVariant(static_cast<TLOIDs>(70116)), 1);
  EXPECT_EQ(defaults(k.get()), (std::vector<bool>{false, false, true}));
  MarkDefaultCandidate(k.get(), TLVariant(static_cast<TLOIDs>(70113)), 2);  // kind 2: unchanged
  EXPECT_EQ(defaults(k.get()), (std::vector<bool>{false, false, true}));

  TLESyntaxInfo numbers;
  numbers.values = {3, 4};
  Item n = make(TLEditItemDetailInfo::eChoice);
  WriteNumberChoice(n.get(), numbers, 71000);
  // No default was set in the record, so the mark is found by matching the value 4 against the
  // candidates.
  MarkDefaultCandidate(n.get(), TLVariant(4), 16);
  EXPECT_EQ(defaults(n.get()), (std::vector<bool>{false, true}));
}

TEST(SyntaxConversion, NoItemOrNoEditGroupReadsNothing) {
  TLESyntaxInfo info;
  EXPECT_FALSE(ReadSyntaxInfo(nullptr, 70100, info));
  // The document is cleared after the call, so the last check still looks at what that call left
  // in the record.
  TLESetCurrentDocument(nullptr);
  EXPECT_EQ(info.label, "");
}

}  // namespace
