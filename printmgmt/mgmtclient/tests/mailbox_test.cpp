// Mailboxes through a scripted connector: records, keys and the password
// modes as written (in canonical form), the answers read back, and what is
// refused unsent.
#include "box_fixture.h"
#include "mailbox.h"

namespace {

using namespace qvvxmi_test;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::IMailBoxKey;
using NVxmi::IMailBoxManagement;
using NVxmi::IMailBoxRecord;
using Boxes = IPmcPtrList<IMailBoxRecord>;

// Runs the mailbox object against scripted answers and checks both sides of the exchange. A test
// queues an answer with answer_with, builds records or keys through object_, makes the call and
// compares sent() with the request it expects. For a call that must be refused, it checks the
// negative result, and mostly also that script_.sent stayed empty. The two helpers cover what the
// add tests share: a record is put in the list first and filled in afterwards, then the whole list
// goes out in one call.
class MailBox : public ScriptedBox<NVxmi::detail::CMailBoxManagement, IMailBoxManagement> {
 protected:
  explicit MailBox(bool encryption = false) : ScriptedBox("mailbox", encryption) {}
  // The returned pointer is the record in the list, not a copy, so fields set on it after this
  // call still reach the request. Callers use it only while the list lives and do not release it.
  IMailBoxRecord* add_box(Boxes* list) {
    IMailBoxRecord* r = object_->create_mailbox(nullptr);
    list->add_tail(r);
    return r;
  }
  // Hands back only the result code. The list of added records is released here when there is one,
  // so tests that use this helper look at the request and not at the records returned.
  long add(Boxes* list) {
    Boxes* added = nullptr;
    IFault* fault = nullptr;
    long r = object_->add_mailbox(list, &added, &fault, nullptr);
    if (added) added->release();
    return r;
  }
};

// The same fixture with encryption switched on. EncryptedNewPassword is refused without it, so
// tests that expect the element to be written have to start from here.
class EncryptedMailBox : public MailBox {
 protected:
  EncryptedMailBox() : MailBox(true) {}
};

TEST_F(MailBox, AddWritesFieldsInOrderAndModeNoneClearsThePassword) {
  answer_with("AddMailBox", "");
  Held<Boxes> list(object_->create_mailbox_list(nullptr));
  add_box(list.get());  // nothing set: skipped
  IMailBoxRecord* full = add_box(list.get());
  full->set_identifier("12");
  full->set_name("Box");
  // With a mode other than None both passwords go out as they were set; compare the next record,
  // where the mode decides.
  full->set_password_mode(IMailBoxRecord::kAlways);
  full->set_document_auto_delete(true);
  full->set_document_time_limit_delete(false);
  full->set_owner("pat");
  full->set_job_template_id("jt1");
  full->set_job_template_auto_run(true);
  full->set_password("old");
  full->set_new_password("new");
  full->set_number_of_document(4);  // never sent
  IMailBoxRecord* none = add_box(list.get());
  // Mode None overrides the new password: the element is still written, but empty, and the text
  // set on the next line never reaches the request.
  none->set_password_mode(IMailBoxRecord::kNone);
  none->set_new_password("ignored");
  IMailBoxRecord* outside = add_box(list.get());
  outside->set_password_mode(7);  // no element, and not "None"
  outside->set_new_password("kept");
  add_box(list.get())->set_permissions(1);  // only never-sent fields: an empty MailBox
  ASSERT_EQ(add(list.get()), 0);
  // Five records give four MailBox elements: the record with nothing set leaves no trace, while
  // the one with only permissions still leaves an empty element. Within a record the elements have
  // a fixed order, from Identifier to NewPassword.
  EXPECT_EQ(sent(), request("mb", "AddMailBox",
                            "<mb:MailBox><mb:Identifier>12</mb:Identifier><mb:Name>Box</mb:Name>"
                            "<mb:PasswordMode>Always</mb:PasswordMode><mb:DocumentAutoDelete>true"
                            "</mb:DocumentAutoDelete><mb:DocumentTimeLimitDelete>false</mb:DocumentTimeLimitDelete>"
                            "<mb:Owner>pat</mb:Owner><mb:JobTemplateID>jt1</mb:JobTemplateID><mb:JobTemplateAutoRun>"
                            "true</mb:JobTemplateAutoRun><mb:Password>old</mb:Password><mb:NewPassword>new"
                            "</mb:NewPassword></mb:MailBox>"
                            "<mb:MailBox><mb:PasswordMode>None</mb:PasswordMode><mb:NewPassword></mb:NewPassword>"
                            "</mb:MailBox><mb:MailBox><mb:NewPassword>kept</mb:NewPassword></mb:MailBox>"
                            "<mb:MailBox></mb:MailBox>",
                            false));
}

TEST_F(MailBox, PasswordFormsExcludeEachOther) {
  Held<IMailBoxRecord> r(object_->create_mailbox(nullptr));
  r->set_new_password("plain");
  // The form set last wins. Setting the encrypted text drops the plain one, and setting the plain
  // text again drops the encrypted one, so a record never holds both.
  r->set_encrypted_new_password("ZW5j");
  EXPECT_EQ(r->get_new_password(), nullptr);
  EXPECT_STREQ(r->get_encrypted_new_password(), "ZW5j");
  r->set_new_password("plain");
  EXPECT_EQ(r->get_encrypted_new_password(), nullptr);
  r->set_new_password(nullptr);  // null changes neither
  EXPECT_STREQ(r->get_new_password(), "plain");
}

TEST_F(MailBox, EncryptedNewPasswordNeedsEncryption) {
  Held<Boxes> list(object_->create_mailbox_list(nullptr));
  // This is the same text that the encrypted fixture accepts with result 0, so the -7 comes from
  // the missing encryption and not from the content.
  add_box(list.get())->set_encrypted_new_password(base64_of(encrypted_data()).c_str());
  EXPECT_EQ(add(list.get()), -7);
  EXPECT_TRUE(script_.sent.empty());
}

TEST_F(EncryptedMailBox, EncryptedNewPasswordIsWrittenAsXmlOrRefused) {
  struct Case {
    std::string text;
    long result;
  };
  // The empty text and the base64 of well-formed XML that is not encrypted data are both refused
  // with -2. Being decodable is therefore not enough; the decoded XML must be the right element.
  for (const Case& c : {Case{"", -2}, Case{base64_of("<mb:Forced>true</mb:Forced>"), -2},
                        Case{base64_of(encrypted_data()), 0}}) {
    SCOPED_TRACE(c.text);
    // script_ outlives one round of the loop, so the requests are cleared to let each case judge
    // only its own.
    script_.sent.clear();
    // An answer is queued only for the case that gets as far as sending. A refused case would
    // leave it unused for a later round.
    if (c.result == 0) answer_with("SetMailBox", "");
    Held<Boxes> list(object_->create_mailbox_list(nullptr));
    IMailBoxRecord* r = add_box(list.get());
    r->set_identifier("1");
    r->set_encrypted_new_password(c.text.c_str());
    Boxes* updated = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(object_->set_mailbox(list.get(), &updated, &fault, nullptr), c.result);
    // Taken over before the early continue, so a list handed out by the call is released on either
    // path.
    Held<Boxes> held(updated);
    if (c.result != 0) {
      EXPECT_TRUE(script_.sent.empty());
      continue;
    }
    // The record takes base64, but the request carries the decoded XML itself as the content of
    // EncryptedNewPassword.
    EXPECT_EQ(sent(), request("mb", "SetMailBox",
                              "<mb:MailBox><mb:Identifier>1</mb:Identifier><mb:EncryptedNewPassword>" +
                                  encrypted_data() + "</mb:EncryptedNewPassword></mb:MailBox>",
                              false));
  }
}

TEST_F(MailBox, DeleteAlwaysEndsWithForced) {
  // The answer names a deleted box and carries a fault at once. The call still returns 0 and the
  // list holds just the one identifier, so such a fault does not turn the whole call into a
  // failure.
  answer_with("DeleteMailBox", "<r:Identifier>1</r:Identifier><r:Fault>" + std::string(fault_parts()) + "</r:Fault>");
  Held<IPmcPtrList<IMailBoxKey>> keys(object_->create_mailbox_key_list(nullptr));
  IMailBoxKey* k = object_->create_mailbox_key(nullptr);
  k->set_identifier("1");
  k->set_password("pw");
  keys->add_tail(k);
  keys->add_tail(object_->create_mailbox_key(nullptr));  // no value: skipped
  IPmcPtrList<const char>* deleted = nullptr;
  IFault* fault = nullptr;
  // A null pointer for the list of deleted identifiers is refused with -2. The scripted answer is
  // not used up by this, and the next call still gets it.
  EXPECT_EQ(object_->delete_mailbox(keys.get(), nullptr, &fault, false, nullptr), -2);
  ASSERT_EQ(object_->delete_mailbox(keys.get(), &deleted, &fault, false, nullptr), 0);
  Held<IPmcPtrList<const char>> held(deleted);
  ASSERT_EQ(deleted->get_count(), 1u);
  // Forced comes once, after the last MailBox, and is written even when it is false. The key
  // without values adds no element.
  EXPECT_EQ(sent(), request("mb", "DeleteMailBox",
                            "<mb:MailBox><mb:Identifier>1</mb:Identifier><mb:Password>pw</mb:Password></mb:MailBox>"
                            "<mb:Forced>false</mb:Forced>",
                            false));
}

TEST_F(MailBox, GetSelectors) {
  Held<IMailBoxKey> key(object_->create_mailbox_key(nullptr));
  Held<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  Boxes* boxes = nullptr;
  IFault* fault = nullptr;
  // A key and a scope exclude each other. The call is refused even though neither has a value set,
  // so it is the two pointers that count, not their content.
  EXPECT_EQ(object_->get_mailbox(key.get(), scope.get(), nullptr, &boxes, &fault), -2);
  EXPECT_TRUE(script_.sent.empty());
  answer_with("GetMailBox", "");
  ASSERT_EQ(object_->get_mailbox(key.get(), nullptr, nullptr, &boxes, &fault), 0);  // an empty key writes nothing
  Held<Boxes> held(boxes);
  EXPECT_EQ(sent(), request("mb", "GetMailBox", "", true));
}

TEST_F(MailBox, AnswerRecords) {
  // The values probe the edges of reading: a boolean in capitals, a boolean given as 1, a number
  // with a leading space and trailing letters, and a plain Password. The second record has an
  // unknown mode, empty permissions and an EncryptedPassword without any XML in it.
  answer_with("GetMailBox",
              "<r:MailBox><r:Identifier>1</r:Identifier><r:Name>B</r:Name><r:PasswordMode>Write</r:PasswordMode>"
              "<r:DocumentAutoDelete>TRUE</r:DocumentAutoDelete><r:DocumentTimeLimitDelete>true"
              "</r:DocumentTimeLimitDelete><r:JobTemplateAutoRun>1</r:JobTemplateAutoRun><r:Owner>o</r:Owner>"
              "<r:JobTemplateID>j</r:JobTemplateID><r:NumberOfDocument> 12abc</r:NumberOfDocument>"
              "<r:Permissions><r:Read>true</r:Read><r:Write>false</r:Write></r:Permissions>"
              "<r:Password>never read</r:Password>"
              "<r:EncryptedPassword>" + encrypted_data("QUJD") + "</r:EncryptedPassword></r:MailBox>"
              "<r:MailBox><r:Identifier>2</r:Identifier><r:PasswordMode>Sometimes</r:PasswordMode>"
              "<r:Permissions/><r:EncryptedPassword>plain</r:EncryptedPassword></r:MailBox>");
  Boxes* boxes = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(object_->get_mailbox(nullptr, nullptr, nullptr, &boxes, &fault), 0);
  Held<Boxes> held(boxes);
  auto got = all_of(boxes);
  ASSERT_EQ(got.size(), 2u);
  bool present = false;
  EXPECT_EQ(got[0]->get_password_mode(&present), IMailBoxRecord::kWrite);
  // Only lower-case "true" counts as true. "TRUE" reads as false but is still reported as present,
  // and the "1" of JobTemplateAutoRun reads as false in the same way.
  EXPECT_FALSE(got[0]->get_document_auto_delete(&present));
  EXPECT_TRUE(present);
  EXPECT_TRUE(got[0]->get_document_time_limit_delete(nullptr));
  EXPECT_FALSE(got[0]->get_job_template_auto_run(nullptr));
  // Leading space is skipped and reading stops at the first character that is not a digit, so "
  // 12abc" gives 12.
  EXPECT_EQ(got[0]->get_number_of_document(nullptr), 12);
  EXPECT_EQ(got[0]->get_permissions(nullptr), IMailBoxRecord::kPermissionRead);
  // A plain Password in an answer is not taken into the record, although the same field is written
  // in requests.
  EXPECT_EQ(got[0]->get_password(), nullptr);
  EXPECT_STREQ(got[0]->get_owner(), "o");
  EXPECT_STREQ(got[0]->get_job_template_id(), "j");
  EXPECT_STREQ(got[0]->get_name(), "B");
  // The getter gives base64 text, so the test decodes it before comparing. Both sides are then put
  // in canonical form, because the same XML may be written out in different ways.
  ASSERT_NE(got[0]->get_encrypted_password(), nullptr);
  Held<IPmcStringBuffer<char>> xml(NVxmi::detail::create_string_buffer());
  ASSERT_EQ(NVxmi::detail::decode_base64_text(got[0]->get_encrypted_password(), xml.get()), 0);
  EXPECT_EQ(c14n(xml->c_str()), c14n(encrypted_data("QUJD")));
  // An unknown mode stays absent, so the record written back keeps the
  // box's password.
  got[1]->get_password_mode(&present);
  EXPECT_FALSE(present);
  // An empty Permissions element is present with value 0, which differs from a missing element.
  EXPECT_EQ(got[1]->get_permissions(&present), 0);
  EXPECT_TRUE(present);
  // Text where the encrypted XML should be gives no password at all, not the raw text.
  EXPECT_EQ(got[1]->get_encrypted_password(), nullptr);
}

}  // namespace
