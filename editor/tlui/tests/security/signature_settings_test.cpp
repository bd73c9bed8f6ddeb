// The signature models, editors and handler on real service items.
#include <tlui/security/TLESignatureSettings.h>

#include "security/SecurityTestItems.h"

#include <gtest/gtest.h>

namespace {

using namespace TLUI::NLogic;
using tlui_test::FakeSecurityDialogs;
using tlui_test::TestItem;

// All three formats can be signed, unlike protection, which the security handler refuses for kXps.
constexpr int kPdf = 70106, kPaperlyn = 70107, kXps = 70146;

// Values are written as kind, then position. A stored kind that the format does not know gives
// that format's defaults and drops the stored position too: a PDF item with 70115 and 70120 loads
// as {0, 2}, although 70120 alone would mean position 3.
TEST(TLESignatureSetting, LoadByFormatWithFallbackToDefaults) {
  struct Case {
    int format;
    int stored;  // jt:Signature, 0: none
    int stamp;   // jt:stampLocation, 0: none
    TLESignatureValues values;
  };
  const Case cases[] = {
      {kPdf, 0, 0, {2, 1}},            // no signature: none, no position stored
      {kPdf, 70116, 70121, {3, 4}},    // visible, lower right
      {kPdf, 70117, 70122, {4, 5}},
      {kPdf, 70115, 70120, {0, 2}},    // a Paperlyn kind: the PDF defaults
      {kPaperlyn, 70116, 70120, {0, 2}},
      {kPaperlyn, 70115, 70119, {3, 2}},
      {kXps, 70116, 0, {0, 1}},
      {kXps, 70147, 0, {3, 1}},
      {kXps, 70113, 0, {0, 1}},
      {kPdf, 70113, 70110, {0, 0}},    // an unknown stamp value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.stored));
    TestItem item(c.format);
    // Zero means the value is not written at all, which differs from storing one: a PDF item
    // without a signature loads as kind 2, while a stored kind it does not know loads as 0.
    if (c.stored) item.Set(70112, c.stored);
    if (c.stamp) item.SetMember(70112, 70118, c.stamp);
    TLESignatureFormat format = c.format == kPdf        ? TLESignatureFormat::ePdf
                                : c.format == kPaperlyn ? TLESignatureFormat::ePaperlyn
                                                        : TLESignatureFormat::eXps;
    auto model = TLEMakeSignatureSetting(format, item.get());
    model->Load();
    EXPECT_EQ(model->GetValues(), c.values);
  }
  // A model without an item keeps its defaults.
  EXPECT_EQ(TLEXpsSignatureSetting(nullptr).GetValues(), (TLESignatureValues{0, 1}));
  // A plain TLESignatureValues is not ready for use: the PDF model refuses kind 1 as well as
  // position 0. Start from a model's GetValues() instead.
  EXPECT_EQ(TLESignatureValues(), (TLESignatureValues{1, 0}));
}

// Every item here is a PDF, so the keyword depends on the model's format and not on the item's:
// kind 3 is written as 70116 for PDF, 70115 for Paperlyn and 70147 for XPS. Positions 2 to 5
// become 70119 to 70122.
TEST(TLESignatureSetting, SaveByFormatAndNoneRemovesTheStructure) {
  struct Case {
    TLESignatureFormat format;
    TLESignatureValues values;
    int stored;
    int stamp;  // 0: no stamp member written
  };
  const Case cases[] = {
      {TLESignatureFormat::ePdf, {3, 3}, 70116, 70120},
      {TLESignatureFormat::ePdf, {4, 2}, 70117, 70119},
      {TLESignatureFormat::ePdf, {0, 5}, 70113, 70122},
      {TLESignatureFormat::ePaperlyn, {3, 4}, 70115, 70121},
      {TLESignatureFormat::eXps, {3, 1}, 70147, 0},
  };
  for (const Case& c : cases) {
    TestItem item(kPdf);
    auto model = TLEMakeSignatureSetting(c.format, item.get());
    model->SetValues(c.values);
    model->Save();
    EXPECT_EQ(item.Get(70112), c.stored);
    // The structure is there even for XPS, which has no stamp member to put in it.
    ASSERT_TRUE(item.Structure(70112));
    auto stamp = item.Member(70112, 70118);
    EXPECT_EQ(stamp, c.stamp ? std::vector<std::string>{std::to_string(c.stamp)}
                             : std::vector<std::string>{});
    // Kind 2 means no signature. Position 3 is accepted along with it but never reaches the item,
    // since the structure that would hold it is removed.
    model->SetValues({2, 3});
    model->Save();
    EXPECT_EQ(item.Get(70112), 70114);
    EXPECT_FALSE(item.Structure(70112)) << "stamp location removed with it";
  }
}

// Kind and position are converted in that order, with no way back. A bad kind leaves {0, 2} as it
// was; {3, 6} stores kind 3 first and then fails, which leaves {3, 2}.
TEST(TLESignatureSetting, OutOfRangeDialogValuesThrow) {
  TLEPdfSignatureSetting pdf(nullptr);
  EXPECT_THROW(pdf.SetValues({5, 2}), TLESignatureUnknownValueException);
  EXPECT_THROW(pdf.SetValues({1, 2}), TLESignatureUnknownValueException);
  EXPECT_EQ(pdf.GetValues(), (TLESignatureValues{0, 2})) << "a bad kind changes nothing";
  EXPECT_THROW(pdf.SetValues({3, 6}), TLESignatureException);
  EXPECT_THROW(pdf.SetValues({3, 0}), TLESignatureException);
  EXPECT_EQ(pdf.GetValues(), (TLESignatureValues{3, 2})) << "the kind is converted first";
  // Kind 4 exists for PDF only, so the other two formats refuse the number that PDF accepts.
  EXPECT_THROW(TLEPaperlynSignatureSetting(nullptr).SetValues({4, 2}),
               TLESignatureUnknownValueException);
  EXPECT_THROW(TLEXpsSignatureSetting(nullptr).SetValues({4, 2}),
               TLESignatureUnknownValueException);
}

// The dialog gets position 2 when a signature has no stamp stored. For XPS this differs from the
// model, whose own default is {0, 1}, so model and dialog values must not be compared directly.
TEST(TLESignatureEditor, DefaultWithoutStampShowsPositionTwoInEveryFormat) {
  for (int format : {kPdf, kPaperlyn, kXps}) {
    SCOPED_TRACE(format);
    TestItem item(format);
    item.Set(70112, 70113);
    FakeSecurityDialogs dialogs;
    TLESignatureValues shown;
    // Copies what the dialog would show and then cancels. Since shown starts as {1, 0}, a dialog
    // that never ran would fail the comparison.
    dialogs.signature = [&](TLESignatureFormat, TLESignatureValues& values) {
      shown = values;
      return false;
    };
    TLESignatureHandler handler(item.get());
    EXPECT_TRUE(handler.IsSupported());
    EXPECT_FALSE(handler.Edit());
    EXPECT_EQ(shown, (TLESignatureValues{0, 2}));
  }
  // With no signature at all the position stays 1; the change to 2 does not apply to kind 2.
  TestItem none(kPdf);
  EXPECT_EQ(TLEPdfSignatureEditor(none.get()).GetValues(), (TLESignatureValues{2, 1}));
}

TEST(TLESignatureHandler, RemembersTheKindAndWritesOnOk) {
  TestItem item(kPdf);
  TLESignatureHandler handler(item.get());
  // The handler answers 70113 for an item without a signature, whereas a model loads the same item
  // as kind 2.
  EXPECT_EQ(handler.GetSignature(), 70113);
  FakeSecurityDialogs dialogs;
  dialogs.signature = [](TLESignatureFormat format, TLESignatureValues& values) {
    EXPECT_EQ(format, TLESignatureFormat::ePdf);
    // Position 5 is asked for, but PDF kind 4 is held at position 2, so Save writes 70119 and not
    // 70122.
    SetSignatureValues(format, values, 4, 5);
    return true;
  };
  EXPECT_TRUE(handler.Edit());
  EXPECT_EQ(handler.GetSignature(), 70117);
  EXPECT_EQ(item.Member(70112, 70118), (std::vector<std::string>{"70119"}));

  for (int format : {70102, 0}) {
    TestItem other(format);
    TLESignatureHandler unsupported(other.get());
    EXPECT_FALSE(unsupported.IsSupported());
    EXPECT_THROW(unsupported.Edit(), TLESignatureMemoryException);
  }
}

// The switch is 1 for kind 2 (no signature), 2 for a kind the format can sign with and 0 for a
// kind it lacks. The nonzero entries are the kinds SetValues accepts, so a new kind has to be
// added in both places.
TEST(TLESignatureHelpers, SwitchAndStoredValues) {
  struct Case {
    TLESignatureFormat format;
    int kinds[6];  // GetSignatureSwitch for kinds 0 to 5
  };
  const Case cases[] = {
      {TLESignatureFormat::ePdf, {2, 0, 1, 2, 2, 0}},
      {TLESignatureFormat::ePaperlyn, {2, 0, 1, 2, 0, 0}},
      {TLESignatureFormat::eXps, {2, 0, 1, 2, 0, 0}},
  };
  for (const Case& c : cases)
    for (int kind = 0; kind < 6; ++kind)
      EXPECT_EQ(GetSignatureSwitch(c.format, kind), c.kinds[kind]) << kind;
  TLESignatureValues data;
  // Only PDF kind 4 forces position 2. Kind 3 keeps the 5, and so does kind 4 under Paperlyn: this
  // helper does not check the kind, which is left to SetValues.
  SetSignatureValues(TLESignatureFormat::ePdf, data, 4, 5);
  EXPECT_EQ(data, (TLESignatureValues{4, 2}));
  SetSignatureValues(TLESignatureFormat::ePdf, data, 3, 5);
  EXPECT_EQ(data, (TLESignatureValues{3, 5}));
  SetSignatureValues(TLESignatureFormat::ePaperlyn, data, 4, 5);
  EXPECT_EQ(data, (TLESignatureValues{4, 5}));
}

}  // namespace
