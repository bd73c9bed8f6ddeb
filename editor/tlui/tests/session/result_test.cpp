/*
 * Pins the session's result table and its conversions of document library results and service
 * types, so that a changed row or number shows up here.
 */
#include "TLEResult.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SessionResult, TableKeepsNamesAndOrder) {
  int count = 0;
  const TLEResultName* rows = TLEResultTable(&count);
  ASSERT_EQ(count, 18);
  EXPECT_EQ(rows[0].number, 0);
  EXPECT_STREQ(rows[1].name, "Invalida Arg");
  EXPECT_STREQ(rows[2].name, "Canceld");
  EXPECT_EQ(rows[9].number, 111);
  EXPECT_EQ(rows[17].number, 1503);
  EXPECT_STREQ(rows[17].name, "move temp file fail");
}

TEST(SessionResult, ConvertsDocumentLibraryResults) {
  // Results without a meaning of their own become 1008, and so do values outside the range such as
  // 99 and -1.
  const struct { int core, session; } cases[] = {
      {0, 0}, {2, 111}, {4, 30}, {7, 30}, {11, 30}, {5, 1005}, {8, 1005}, {6, 1006},
      {9, 1007}, {10, 1007}, {12, 1000}, {1, 1008}, {3, 1008}, {13, 1008}, {99, 1008}, {-1, 1008},
  };
  for (const auto& c : cases) EXPECT_EQ(TLEConvertCoreResult(c.core), c.session) << c.core;
}

TEST(SessionResult, ConvertsServiceTypesBothWays) {
  // The index is the document's type and the entry the editor's: 4 becomes 7, and the table below
  // turns 7 back into 4. Types without a counterpart become 0.
  const int editor_of_document[] = {0, 1, 3, 4, 7, 5, 6, 9, 8, 10, 0, 0};
  for (int doc = 0; doc < 12; ++doc)
    EXPECT_EQ(TLEToEditorServiceType(doc), editor_of_document[doc]) << doc;
  const int document_of_editor[] = {0, 1, 0, 2, 3, 5, 6, 4, 8, 7, 9, 0};
  for (int ed = 0; ed < 12; ++ed)
    EXPECT_EQ(TLEToDocumentServiceType(ed), document_of_editor[ed]) << ed;
  EXPECT_EQ(TLEServiceTypeNameId(0), 2108u);
  EXPECT_EQ(TLEServiceTypeNameId(3), 2101u);
  EXPECT_EQ(TLEServiceTypeNameId(10), 2107u);
  EXPECT_EQ(TLEServiceTypeNameId(11), 0u);
}

}  // namespace
