#include "TLAttribute.h"
#include "TLAttributeMetaImpl.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TLServiceItemMetaImpl.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace TLCore {
namespace {

const TLOIDs kCopies = static_cast<TLOIDs>(75030);

TEST(Attribute, SetValueAppendsBeyondTheEndAndRefusesNegativeIndexes) {
  TLIntegerAttributeMeta meta("Copies", kCopies, 1);
  std::unique_ptr<TLAttribute> attribute(meta.CreateAttribute());
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->GetMeta(), &meta);
  EXPECT_TRUE(attribute->AddValue(TLVariant(1)));
  EXPECT_TRUE(attribute->AddValue(TLVariant("two")));  // any type for any attribute
  EXPECT_TRUE(attribute->SetValue(TLVariant(3), 5));
  ASSERT_EQ(attribute->GetCount(), 3);
  EXPECT_EQ(attribute->GetValue(2), 3);
  EXPECT_STREQ(attribute->GetValue(1), "two");
  EXPECT_TRUE(attribute->SetValue(TLVariant(9), 0));
  EXPECT_EQ(attribute->GetValue(0), 9);
  EXPECT_FALSE(attribute->SetValue(TLVariant(4), -1));
  EXPECT_EQ(attribute->GetCount(), 3);
  EXPECT_TRUE(attribute->GetValue(7).IsUndefined());
  EXPECT_TRUE(attribute->GetValue(-1).IsUndefined());
  attribute->RemoveAllValues();
  EXPECT_EQ(attribute->GetCount(), 0);
  EXPECT_TRUE(meta.IsValidType(*attribute));
  EXPECT_FALSE(TLAttributeUnknownMeta::Instance().IsValidType(*attribute));
}

TEST(Attribute, XmlTextAttributesKeepDocumentTextsAsText) {
  TLTextOrFileAttributeMeta meta("Message", static_cast<TLOIDs>(70410), "");
  std::unique_ptr<TLAttribute> attribute(meta.CreateAttribute());
  std::string folder = tltest::TempFolder();
  std::string path = folder + "/message.xml";
  tltest::WriteAll(path, "<?xml version=\"1.0\"?>\n<m:Body xmlns:m=\"urn:x\"><m:a>1</m:a></m:Body>\n");
  // A text from a document that names a readable file is still just text.
  EXPECT_TRUE(attribute->SetValue(TLVariant(path.c_str()), 0));
  EXPECT_STREQ(attribute->GetValue(0), path.c_str());
  EXPECT_TRUE(attribute->SetValue(TLVariant("<x/>"), 1));  // always value 0
  EXPECT_EQ(attribute->GetCount(), 2);
  EXPECT_STREQ(attribute->GetValue(0), "<x/>");
  EXPECT_TRUE(attribute->GetValue(1).IsUndefined());
  // The editor's explicit file choice loads the file's document element.
  EXPECT_TRUE(attribute->SetFileValue(path.c_str()));
  EXPECT_STREQ(attribute->GetValue(0), "<m:Body xmlns:m=\"urn:x\"><m:a>1</m:a></m:Body>");
  EXPECT_FALSE(attribute->SetFileValue((folder + "/missing.xml").c_str()));
  EXPECT_STREQ(attribute->GetValue(0), "<m:Body xmlns:m=\"urn:x\"><m:a>1</m:a></m:Body>");
  tltest::WriteAll(folder + "/dtd.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>");
  EXPECT_FALSE(attribute->SetFileValue((folder + "/dtd.xml").c_str()));
}

TEST(Attribute, MovedStoresTakeTheTextUnlessRefusedOrKeptAsXmlText) {
  TLIntegerAttributeMeta meta("Copies", kCopies, 1);
  TLAttribute plain(&meta);
  TLVariant first("one");
  const TLVariant* stored = plain.AddValueMoved(first);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(*stored, "one");
  EXPECT_TRUE(first.IsUndefined());
  TLVariant third(3);
  stored = plain.SetValueMoved(third, 2);  // beyond the end: appended
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, 3);
  TLVariant refused("kept");
  EXPECT_EQ(plain.SetValueMoved(refused, -1), nullptr);
  EXPECT_STREQ(refused, "kept");
  ASSERT_EQ(plain.GetCount(), 2);
  EXPECT_STREQ(plain.GetValue(0), "one");
  EXPECT_EQ(plain.GetValue(1), 3);

  TLTextOrFileAttributeMeta textMeta("Message", static_cast<TLOIDs>(70410), "");
  TLAttribute text(&textMeta);
  TLVariant number(12);
  stored = text.SetValueMoved(number, 1);  // always value 0, as text
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetType(), eVtString);
  EXPECT_STREQ(*stored, "12");
  EXPECT_EQ(number.GetType(), eVtInt);
  EXPECT_EQ(number, 12);
}

TEST(Attribute, XmlAttributeModes) {
  TLTextAttributeMeta meta("Subject", static_cast<TLOIDs>(70050), "");
  TLAttribute attribute(&meta);
  attribute.AddXMLAttribute("jt:lang", "en", TLAttribute::eAddOrReplace);
  attribute.AddXMLAttribute("jt:lang", "ja", TLAttribute::eKeep);
  std::string name, value;
  ASSERT_TRUE(attribute.GetXMLAttribute(0, name, value));
  EXPECT_EQ(value, "en");
  attribute.AddXMLAttribute("jt:lang", "de", TLAttribute::eReplace);
  attribute.GetXMLAttribute(0, name, value);
  EXPECT_EQ(value, "de");
  attribute.AddXMLAttribute("jt:lang", "fr", TLAttribute::eAddOrReplace);
  attribute.AddXMLAttribute("jt:encoding", "UTF-8", TLAttribute::eKeep);
  attribute.AddXMLAttribute("", "x", 0);
  attribute.AddXMLAttribute(nullptr, "x", 0);
  ASSERT_EQ(attribute.GetXMLAttributeCount(), 2);
  ASSERT_TRUE(attribute.GetXMLAttribute(0, name, value));  // name order
  EXPECT_EQ(name, "jt:encoding");
  attribute.GetXMLAttribute(1, name, value);
  EXPECT_EQ(value, "fr");
  name = "kept";
  EXPECT_FALSE(attribute.GetXMLAttribute(2, name, value));
  EXPECT_EQ(name, "kept");
}

TEST(Attribute, OperatorInputItem) {
  TLEnumeratedAttributeMeta meta("Plex", static_cast<TLOIDs>(75100), static_cast<TLOIDs>(75101));
  TLAttribute attribute(&meta);
  TLEditItemDetailInfo* first = nullptr;
  TLEditItemDetailInfo* second = nullptr;
  TLEditItemDetailInfo::CreateInstance(TLEditItemDetailInfo::eChoice, first);
  TLEditItemDetailInfo::CreateInstance(TLEditItemDetailInfo::eChoice, second);
  EXPECT_FALSE(attribute.RequestRemove(first));
  EXPECT_TRUE(attribute.SetEditItemDetailInfo(first));
  EXPECT_EQ(static_cast<TLEditItemDetailInfoImpl*>(first)->GetAttributeMeta(), &meta);
  EXPECT_FALSE(attribute.SetEditItemDetailInfo(second));
  EXPECT_EQ(attribute.GetEditItemDetailInfo(), first);
  EXPECT_FALSE(attribute.RequestRemove(second));
  EXPECT_TRUE(attribute.RequestRemove(first));  // deletes it
  EXPECT_EQ(attribute.GetEditItemDetailInfo(), nullptr);
  TLEditItemDetailInfo::DeleteInstance(second);
  EXPECT_NE(std::string(attribute.ToString()).find("m_pEditItemInfo : NULL"), std::string::npos);
}

TEST(Attribute, SecretValuesAreMaskedInTheLog) {
  std::string path = tltest::TempFolder() + "/attr.csv";
  TLTextAttributeMeta password("Password", static_cast<TLOIDs>(70003), "");
  TLVariantAttributeMeta repository("Repository", static_cast<TLOIDs>(72001), TLVariant(""));
  TLAttribute secret(&password);
  TLAttribute url(&repository);
  ASSERT_TRUE(TLCoreDebug::OpenLogFile(path.c_str()));
  TLCoreDebug::SetOutputType(0xFFFFFFFFUL);
  secret.AddValue(TLVariant("opensesame"));
  secret.GetValue(0);
  url.AddValue(TLVariant("ftp://bob:opensesame@host/in"));
  url.GetValue(0);
  std::string dump = std::string(secret.ToString()) + url.ToString();
  TLCoreDebug::CloseLogFile();
  TLCoreDebug::SetOutputType(0xFFFFFFF7UL);
  std::string log = tltest::ReadAll(path);
  EXPECT_EQ(log.find("opensesame"), std::string::npos) << log;
  EXPECT_EQ(dump.find("opensesame"), std::string::npos) << dump;
  EXPECT_NE(log.find("追加 [Meta=Password  Value=********]"), std::string::npos) << log;
}

class ComplexAttributeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TLDirectionsDocumentSchemaImpl::Instance().Clear();
    TLDirectionsDocumentSchemaImpl::Instance().Build();
  }
};

TEST_F(ComplexAttributeTest, MembersByMetaAndIdentifier) {
  TLServiceItemMeta* mail =
      TLDirectionsDocumentSchemaImpl::Instance().GetServiceItemMeta(TLServiceItemMeta::eMail);
  TLComplexAttributeMeta* protection = mail->GetComplexAttribute(static_cast<TLOIDs>(70123));
  TLComplexAttributeImpl complex(protection);
  const TLOIDs edit = static_cast<TLOIDs>(70134);
  EXPECT_EQ(complex.GetMeta(), protection);
  EXPECT_EQ(complex.GetCount(edit), 0);
  TLVariant value("untouched");
  EXPECT_EQ(complex.GetValue(value, static_cast<TLOIDs>(70052), 0), eInvalidArgument);
  EXPECT_STREQ(value, "untouched");
  EXPECT_EQ(complex.GetValue(value, edit, 0), eNotFound);
  EXPECT_EQ(complex.AddValue(edit, TLVariant(static_cast<TLOIDs>(70138))), eSuccess);
  EXPECT_EQ(complex.GetValue(value, protection->GetAttribute(edit), 0), eSuccess);
  EXPECT_EQ(static_cast<TLOIDs>(value), 70138);
  EXPECT_EQ(complex.SetValue(edit, TLVariant(static_cast<TLOIDs>(70137)), 0), eSuccess);
  EXPECT_EQ(complex.SetValue(edit, TLVariant(1), -1), eInvalidArgument);
  EXPECT_EQ(complex.GetCount(protection->GetAttribute(edit)), 1);
  EXPECT_EQ(complex.RemoveAllValues(edit), eSuccess);
  EXPECT_EQ(complex.GetCount(edit), 0);
  EXPECT_EQ(complex.RemoveAllValues(static_cast<TLOIDs>(1)), eInvalidArgument);
}

TEST_F(ComplexAttributeTest, NullStructuredAttribute) {
  TLComplexAttributeImpl& none = TLComplexAttributeImpl::Null();
  TLAttributeMeta* someMeta = &TLAttributeUnknownMeta::Instance();
  TLVariant value;
  EXPECT_EQ(none.GetMeta(), &TLComplexAttributeUnknownMeta::Instance());
  EXPECT_EQ(none.GetCount(static_cast<TLOIDs>(70134)), -1);
  EXPECT_EQ(none.GetCount(someMeta), -1);
  EXPECT_EQ(none.GetValue(value, static_cast<TLOIDs>(70134), 0), eInvalidArgument);
  EXPECT_EQ(none.SetValue(someMeta, TLVariant(1), 0), eInvalidArgument);
  EXPECT_EQ(none.AddValue(static_cast<TLOIDs>(70134), TLVariant(1)), eInvalidArgument);
  EXPECT_EQ(none.RemoveAllValues(someMeta), eInvalidArgument);
}

}  // namespace
}  // namespace TLCore
