/*
 * Takes service items through setting, reading, binding and removing values, and checks the result
 * code of each refusal. An item is expected to refuse identifiers and metas that do not belong to
 * its kind, so some tests hand it those of another item. Operator inputs bound to an attribute
 * also live in an edit group or its pool, so removing the value or the item must clear them there
 * too. The last test empties the schema singleton, since items cannot be created without it, and
 * builds it again.
 */
#include "ModelFixture.h"

#include "TLEditItemDetailInfoImpl.h"

namespace TLCore {
namespace {

using ServiceItemTest = ModelTest;
using Kind = TLServiceItemMeta;

TEST_F(ServiceItemTest, ValuesByIdentifier) {
  TLServiceItemImpl* scan = Item(Kind::eScan, nullptr, true);
  TLVariant value;
  // The medium-size alias reads whichever size the item holds.
  EXPECT_EQ(scan->GetAttributeValue(value, OID(70900), 0), eInvalidArgument);
  // With neither size set, reading the alias 70900 failed. Once 70941 holds the pair 100 and 200,
  // the same read finds it.
  ASSERT_EQ(scan->SetAttributeValue(OID(70941), TLVariant(100, 200), 0), eSuccess);
  EXPECT_EQ(scan->GetAttributeValue(value, OID(70900), 0), eSuccess);
  EXPECT_TRUE(value == TLVariant(100, 200));

  // Setting a value that has no value object yet stores it as value 0.
  ASSERT_EQ(scan->SetAttributeValue(OID(71200), TLVariant("Auto"), 3), eSuccess);
  // The index 3 asked for above is not kept: there is one value, not four with gaps before it.
  EXPECT_EQ(scan->GetAttributeCount(OID(71200)), 1);
  ASSERT_EQ(scan->GetAttributeValue(value, OID(71200), 0), eSuccess);
  // "Auto" is the keyword of several identifiers: the candidate one is taken.
  EXPECT_EQ(value.GetType(), eVtOID);
  EXPECT_EQ(static_cast<int>(static_cast<TLOIDs>(value)), 71201);

  // 71200 is an attribute of the scan item but has no value 4, hence eNotFound. 70000 in the next
  // line is no attribute of it at all, hence eInvalidArgument.
  EXPECT_EQ(scan->GetAttributeValue(value, OID(71200), 4), eNotFound);
  EXPECT_EQ(scan->SetAttributeValue(OID(70000), TLVariant(1), 0), eInvalidArgument);
  EXPECT_EQ(scan->RemoveAttributeValue(OID(71420)), eSuccess);  // holds no value: still 0
  EXPECT_EQ(scan->RemoveAttributeValue(OID(71200)), eSuccess);
  EXPECT_EQ(scan->GetAttributeValue(value, OID(71200), 0), eNotFound);

  TLServiceItemImpl* mail = Item(Kind::eMail, nullptr, true);
  TLAttributeMeta* mailMeta = Meta(mail, 70150);
  // A meta is accepted by its owner only. Adding and removing report the foreign one as an error,
  // while counting just gives 0.
  EXPECT_EQ(scan->AddAttributeValue(mailMeta, TLVariant("a@b")), eInvalidArgument);
  EXPECT_EQ(scan->RemoveAttributeValue(mailMeta), eInvalidArgument);
  EXPECT_EQ(scan->GetAttributeCount(mailMeta), 0);
}

TEST_F(ServiceItemTest, RepositoryIsStoredEncoded) {
  TLServiceItemImpl* transfer = Item(Kind::eFileTransfer, nullptr, true);
  struct Case {
    const char* given;
    const char* stored;
  } cases[] = {
      {"smb://server/share/my folder", "smb://server/share/my%20folder"},
      {"ftp://host/a b", "ftp://host/a%20b"},
      {"smb://", "smb://"},
      {"", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(transfer->SetAttributeValue(OID(72001), TLVariant(c.given), 0), eSuccess) << c.given;
    // Goes to the attribute object itself to see the stored text. GetAttributeValue on the item
    // decodes it, so it could not show the encoding.
    TLAttribute* attribute = transfer->FindAttributeObject(Meta(transfer, 72001));
    EXPECT_STREQ(static_cast<const char*>(attribute->GetValue(0)), c.stored);
    TLVariant back;
    if (*c.given) {
      ASSERT_EQ(transfer->GetAttributeValue(back, OID(72001), 0), eSuccess);
      EXPECT_STREQ(static_cast<const char*>(back), c.given);
    }
  }
}

TEST_F(ServiceItemTest, StructuredAttributes) {
  TLServiceItemImpl* mail = Item(Kind::eMail, nullptr, true);
  // A structure that has not been added yields the shared null object, not a null pointer.
  EXPECT_EQ(mail->GetComplexAttribute(OID(70112)), &TLComplexAttributeImpl::Null());
  EXPECT_EQ(mail->AddComplexAttribute(OID(70112)), eSuccess);
  // The item holds a structure at most once, so a second add is refused.
  EXPECT_EQ(mail->AddComplexAttribute(OID(70112)), eAlreadyExists);
  EXPECT_NE(mail->GetComplexAttribute(OID(70112)), &TLComplexAttributeImpl::Null());
  EXPECT_EQ(mail->RemoveComplexAttribute(OID(70112)), eSuccess);
  EXPECT_EQ(mail->RemoveComplexAttribute(OID(70112)), eNotFound);
  // 70052 is no structure of this kind, which is eInvalidArgument. The known but absent one above
  // gave eNotFound.
  EXPECT_EQ(mail->RemoveComplexAttribute(OID(70052)), eInvalidArgument);
  TLServiceItemImpl* transfer = Item(Kind::eFileTransfer, nullptr, true);
  TLComplexAttributeMeta* foreign = transfer->GetMeta()->GetComplexAttribute(0);
  EXPECT_EQ(mail->AddComplexAttribute(foreign), eInvalidArgument);
}

TEST_F(ServiceItemTest, OperatorInputsAreBoundAndReleased) {
  TLServiceItemImpl* mail = Item(Kind::eMail, nullptr, true);
  TLAttributeMeta* address = Meta(mail, 70150);
  TLEditItemDetailInfo* input = Input("to", TLEditItemDetailInfo::eDestination);
  EXPECT_EQ(mail->GetEditItemDetailInfo(address).GetType(), TLEditItemDetailInfo::eUnknownItem);
  // Binding needs a group to put the input into. The failed attempt leaves the input usable, and
  // it is bound further down once the group exists.
  EXPECT_EQ(mail->SetEditItemDetailInfo(input, address), eNotFound);  // no group yet
  TLEditGroupImpl* group = Group("g");
  // The relation manager is shared, so the check compares with the count before binding and does
  // not assume that it starts at 0.
  int relations = TLRelationManager::Instance().GetRelationCount();
  ASSERT_EQ(mail->SetEditItemDetailInfo(input, address), eSuccess);
  EXPECT_EQ(&mail->GetEditItemDetailInfo(address), input);
  // The ID is the address of the bound input as a number, and goes back to 0 once nothing is
  // bound.
  EXPECT_EQ(mail->GetAttributeID(address), reinterpret_cast<std::intptr_t>(input));
  ASSERT_EQ(group->GetEditItemDetailInfoCount(), 1);
  TLAttribute* attribute = mail->FindAttributeObject(address);
  EXPECT_EQ(group->GetInputItem(0)->GetAttribute(), attribute);
  EXPECT_EQ(TLRelationManager::Instance().GetRelationCount(), relations + 1);
  TLEditItemDetailInfo* refused = Input("again");
  // The attribute already has an input, so a second one is turned down and the first stays bound.
  EXPECT_EQ(mail->SetEditItemDetailInfo(refused, address), eNotPermitted);
  TLEditItemDetailInfo::DeleteInstance(refused);  // a refused item stays the caller's
  EXPECT_TRUE(mail->HasEditItemDetailInfo(OID(70150)));

  // Removing the value takes the operator input out of its group.
  EXPECT_EQ(mail->RemoveAttributeValue(address), eSuccess);
  EXPECT_EQ(group->GetEditItemDetailInfoCount(), 0);
  EXPECT_EQ(mail->GetAttributeID(address), 0);
}

TEST_F(ServiceItemTest, ExtractedInputGoesWithItsAttribute) {
  TLServiceItemImpl* mail = Item(Kind::eMail);
  TLEditGroupImpl* group = Group("g");
  ASSERT_EQ(mail->SetEditItemDetailInfo(Input("to", TLEditItemDetailInfo::eDestination),
                                        Meta(mail, 70150)),
            eSuccess);
  // Extracting moves the input out of the group into the pool, where it still belongs to the mail
  // attribute.
  group->ExtractEditItemDetailInfo(0);
  EXPECT_EQ(TLEditGroupImpl::GetPoolSize(), 1);
  TLServiceItem* gone = mail;
  // The test deletes the item itself, because the pool must be checked afterwards. The extracted
  // input has to go with it, or it would be left in the pool.
  TLServiceItemMeta::DeleteInstance(gone);
  EXPECT_EQ(TLEditGroupImpl::GetPoolSize(), 0);
}

TEST_F(ServiceItemTest, FunctionsAndNames) {
  TLServiceItemImpl* scan = Item(Kind::eScan, "//jt:DocumentProcess/jt:Sequence[1]/jt:Acquire[1]/jt:Scanner", true);
  EXPECT_TRUE(scan->IsNeedFunction(7));
  EXPECT_TRUE(scan->IsNeedFunction(eScanColor));  // no colour mode: colour may be needed
  // Once a colour mode is chosen, the answer follows from the value: 71204 does not need colour.
  scan->SetAttributeValue(OID(71200), TLVariant(OID(71204)), 0);
  EXPECT_FALSE(scan->IsNeedFunction(eScanColor));
  EXPECT_FALSE(scan->IsNeedFunction(eScanMultiLayers));
  EXPECT_FALSE(scan->IsInvokeItem());

  TLServiceItemImpl* fax = Item(Kind::eFax, nullptr, true);
  // Here a missing value means not needed, the reverse of the scan colour above. Setting 70201 to
  // 70204 turns the answer to true.
  EXPECT_FALSE(fax->IsNeedFunction(eFaxG4));
  fax->SetAttributeValue(OID(70201), TLVariant(OID(70204)), 0);
  EXPECT_TRUE(fax->IsNeedFunction(eFaxG4));

  TLServiceItemImpl* invoke = Item(Kind::eExternalService,
                                   "//jt:DocumentProcess/jt:Sequence[1]/jt:Invoke[1]", true);
  EXPECT_TRUE(invoke->IsInvokeItem());
  EXPECT_FALSE(invoke->IsNeedFunction(eWebServiceAttachment));

  TLServiceItemImpl* notification = Item(Kind::eMailNotification, nullptr, true);
  // This is the fallback text for an item without a known display name. The scan item must not end
  // up with it.
  EXPECT_STREQ(notification->GetDisplayName(), "不明");
  EXPECT_STRNE(scan->GetDisplayName(), "不明");
  std::string text = scan->ToString();
  EXPECT_EQ(text.rfind("TLServiceItem::ToString()\nm_strName : \nm_pMeta : ServiceItemType = 1\n", 0),
            0u);
}

TEST_F(ServiceItemTest, FactoryNeedsTheSchema) {
  TLDirectionsDocumentSchemaImpl::Instance().Clear();
  // Starts as a non-null dummy, so that the null check below proves the factory resets the pointer
  // even when it fails. It must not be dereferenced.
  TLServiceItem* item = reinterpret_cast<TLServiceItem*>(1);
  EXPECT_EQ(TLServiceItemMeta::CreateInstance(Kind::eScan, item), eNotFound);
  EXPECT_EQ(item, nullptr);
  // Rebuilt first, so that the failure that follows comes from the unknown kind 42 and not from
  // the empty schema.
  TLDirectionsDocumentSchemaImpl::Instance().Build();
  EXPECT_EQ(TLServiceItemMeta::CreateInstance(static_cast<TLServiceType>(42), item), eNotFound);
}

}  // namespace
}  // namespace TLCore
