/*
 * Checks the TLE validation functions against service items of a services document that is loaded
 * anew for each test. A test looks up an item by service type, writes or removes attributes by
 * numeric id, calls a validator and compares the verdict, the attribute id it reports and, in
 * places, the attributes it rewrote. The steps inside one test share the same item and build on
 * each other, so their order matters.
 */
#include "TLEAttributeValidation.h"

#include "TLESession.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>
#include <TLCore/TLServiceItemMeta.h>
#include <TLCore/TLVariant.h>
#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include "cert_fixture.h"

#include <functional>
#include <string>

namespace {

using TLCore::TLOIDs;
using TLCore::TLServiceItem;
using TLCore::TLVariant;
using ST = TLCore::TLServiceItemMeta;

TLOIDs oid(int id) { return static_cast<TLOIDs>(id); }

// The document with every service kind, read fresh for each test.
class Validation : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so tests may use document_ without a
  // null check.
  void SetUp() override {
    std::string text =
        fd::test::read_text(std::string(FD_SOURCE_DIR) + "/TLCore/tests/data/reader/services.xml");
    ASSERT_EQ(TLCore::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &document_), 0);
    TLESetCurrentDocument(document_);
  }
  void TearDown() override { TLESetCurrentDocument(nullptr); }

  // Walks depth first and tests an item before its children, so a parent wins over a nested item
  // of the same type. Returns null when the document has no process or no such item, which is why
  // callers assert on the result.
  TLServiceItem* find(ST::TLServiceType type) {
    TLServiceItem* found = nullptr;
    std::function<void(TLServiceItem*)> walk = [&](TLServiceItem* item) {
      // Once found is set, the remaining recursive calls return at once and cannot replace the
      // first match.
      if (!item || found) return;
      if (item->GetMeta() && item->GetMeta()->GetServiceType() == type) found = item;
      for (int i = 0; i < item->GetNextServiceItemCount(); ++i) walk(item->GetNextServiceItem(i));
    };
    TLCore::TLDocumentProcess* process = document_->GetDocumentProcess();
    for (int i = 0; process && i < process->GetNextServiceItemCount(); ++i)
      walk(process->GetNextServiceItem(i));
    return found;
  }
  static std::string text(TLServiceItem* item, int id) {
    TLVariant v;
    if (item->GetAttributeValue(v, oid(id), 0) != 0 || v.IsUndefined()) return "<none>";
    const char* t = static_cast<const char*>(v);
    return t ? t : "";
  }
  // False covers both a missing attribute and one with another keyword; use text() where the
  // difference matters.
  static bool is(TLServiceItem* item, int id, int keyword) {
    TLVariant v;
    return item->GetAttributeValue(v, oid(id), 0) == 0 && v == oid(keyword);
  }
  // ASSERT_EQ returns only from this helper, so after a refused value the failure is recorded but
  // the calling test goes on.
  static void set(TLServiceItem* item, int id, const char* value) {
    ASSERT_EQ(item->SetAttributeValue(oid(id), TLVariant(value), 0), 0) << id;
  }

  TLCore::TLDirectionsDocument* document_ = nullptr;
};

TEST_F(Validation, FileTransferRepositoryMustNameAPlace) {
  TLServiceItem* item = find(ST::eFileTransfer);
  ASSERT_NE(item, nullptr);
  const struct {
    const char* repository;
    bool valid;
  } cases[] = {{"ftp://", false}, {"smb:", false}, {"ftp://host/in", true}, {"smb://srv/x", true}};
  for (const auto& c : cases) {
    set(item, 72001, c.repository);
    // Reset for each case, so that the 0 expected after a valid address shows that the validator
    // left it alone.
    int attribute = 0;
    EXPECT_EQ(ValidateFileTransfer(item, &attribute), c.valid) << c.repository;
    EXPECT_EQ(attribute, c.valid ? 0 : 72001) << c.repository;
  }
  EXPECT_EQ(text(item, 76001), "");
}

TEST_F(Validation, BoxOutMethodFollowsPasswordAndOperatorName) {
  TLServiceItem* item = find(ST::eBoxOut);
  ASSERT_NE(item, nullptr);
  int attribute = 0;
  item->RemoveAttributeValue(oid(71800));
  EXPECT_FALSE(ValidateServiceItem(4, item, &attribute, nullptr));
  EXPECT_EQ(attribute, 71800);

  set(item, 71800, "12");
  set(item, 70003, "secret");
  item->RemoveAttributeValue(oid(70002));
  // Clears the 71800 left by the refusal above. The three calls below all succeed and must leave
  // it at 0, which the last line checks.
  attribute = 0;
  EXPECT_TRUE(ValidateBoxOut(item, &attribute));
  // The validator derives 70001 from the other two attributes: a password alone gives 70501, a
  // password with an operator name gives 70500, and neither removes the attribute.
  EXPECT_TRUE(is(item, 70001, 70501));
  set(item, 70002, "operator");
  EXPECT_TRUE(ValidateBoxOut(item, &attribute));
  EXPECT_TRUE(is(item, 70001, 70500));
  item->RemoveAttributeValue(oid(70002));
  item->RemoveAttributeValue(oid(70003));
  EXPECT_TRUE(ValidateBoxOut(item, &attribute));
  EXPECT_EQ(text(item, 70001), "<none>");
  EXPECT_EQ(attribute, 0);
}

TEST_F(Validation, FaxRelayNeedsARemoteIdentifier) {
  TLServiceItem* item = find(ST::eFax);
  ASSERT_NE(item, nullptr);
  set(item, 70200, "0312345678");
  // 70200 is filled in and 73104 is missing while 73105 is on, so the refusal has to come from
  // 73104.
  item->RemoveAttributeValue(oid(73104));
  set(item, 73105, "true");
  int attribute = 0;
  EXPECT_FALSE(ValidateFax(item, &attribute));
  EXPECT_EQ(attribute, 73104);

  set(item, 73105, "false");
  attribute = 0;
  EXPECT_TRUE(ValidateFax(item, &attribute));
  // Validation also tidies up: the "false" written just before is gone afterwards, not merely left
  // as false.
  EXPECT_EQ(text(item, 73105), "<none>");
  EXPECT_EQ(text(item, 73104), "<none>");

  item->RemoveAttributeValue(oid(70200));
  EXPECT_FALSE(ValidateFax(item, &attribute));
  EXPECT_EQ(attribute, 70200);
}

TEST_F(Validation, SecureMailCertificateMustNameTheAddress) {
  TLServiceItem* item = find(ST::eMail);
  ASSERT_NE(item, nullptr);
  fd::test::TempDir dir("tlui_valid");
  fd::test::CertFactory factory(dir.path());
  std::string pem = factory.issue(fd::test::cert_for("/CN=A", "Alice@Example.com"),
                                  dir.file("a.pem"));
  // Cuts the PEM armour off: the first line goes, then everything from "-----END", which leaves
  // the base64 body with its line breaks.
  std::string base64 = pem.substr(pem.find('\n') + 1);
  base64 = base64.substr(0, base64.find("-----END"));
  // A fixture item that refuses either attribute makes the test skip instead of fail, since
  // nothing below could be checked then.
  if (item->SetAttributeValue(oid(74003), TLVariant(oid(70419)), 0) != 0 ||
      item->SetAttributeValue(oid(74002), TLVariant(base64.c_str()), 0) != 0)
    GTEST_SKIP() << "the mail item of the fixture takes no encryption";
  EXPECT_TRUE(IsSecureMail(item));

  set(item, 70150, "alice@example.COM");
  int attribute = 0, message = 0;
  EXPECT_TRUE(ValidateMail(item, &attribute, &message));
  EXPECT_EQ(message, 0);

  set(item, 70150, "bob@example.com");
  EXPECT_FALSE(ValidateMail(item, &attribute, &message));
  EXPECT_EQ(attribute, 74002);
  EXPECT_EQ(message, 1032);

  set(item, 74002, "garbage");
  // Clears the 1032 of the mismatch: a certificate that cannot be decoded is refused too, but
  // without a message number.
  message = 0;
  EXPECT_FALSE(CheckSecureMailCertificate(item, "alice@example.com", &message));
  EXPECT_EQ(message, 0);
}

TEST_F(Validation, NullItemsAndExternalService) {
  int attribute = 0;
  EXPECT_FALSE(ValidateScan(nullptr, &attribute));
  EXPECT_FALSE(ValidateExternalService(nullptr, &attribute, nullptr));
  EXPECT_FALSE(IsSecureMail(nullptr));
  // The fixture has no box-reading item; any item shows what the check sets.
  TLServiceItem* box_in = find(ST::eBoxOut);
  ASSERT_NE(box_in, nullptr);
  // With 3 the check succeeds and leaves 71800 present but empty, whereas the box-out test above
  // shows 4 refusing an item without it.
  EXPECT_TRUE(ValidateServiceItem(3, box_in, &attribute, nullptr));
  EXPECT_EQ(text(box_in, 71800), "");
}

}  // namespace
