// The address book through a scripted connector: entries as written (in
// canonical form) with their typed detail values and encrypted values, the
// answers read back, and what is refused unsent.
#include "addressbook.h"
#include "box_fixture.h"

namespace {

using namespace qvvxmi_test;
using NVxmi::IAddressBookManagement;
using NVxmi::IAddressEntry;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using NVxmi::IValue;
using Entries = IPmcPtrList<IAddressEntry>;

// Runs the address book on the scripted connector without encryption unless a derived fixture asks
// for it.
class AddressBook : public ScriptedBox<NVxmi::detail::CAddressBookManagement, IAddressBookManagement> {
 protected:
  explicit AddressBook(bool encryption = false) : ScriptedBox("addressBook", encryption) {}

  // Returns the entry after it has joined the list. Callers fill it in afterwards and the changes
  // are sent, so the list holds this very object and not a copy.
  IAddressEntry* add_entry(Entries* list) {
    IAddressEntry* e = object_->create_address_entry(nullptr);
    list->add_tail(e);
    return e;
  }
  // An entry is itself a list of its values. Name and value may both be null here, which the add
  // test uses.
  static void add_value(IAddressEntry* e, const char* name, const char* value) {
    IValue* v = NVxmi::NCommon::create_value(nullptr);
    v->set_name(name);
    v->set_value(value);
    e->add_tail(v);
  }
};

// TEST_F builds its fixture without arguments, so the encryption setting needs a class of its own.
class EncryptedAddressBook : public AddressBook {
 protected:
  EncryptedAddressBook() : AddressBook(true) {}
};

TEST_F(AddressBook, AddWritesTypedEntriesAndSkipsEmptyOnes) {
  answer_with("AddAddress", "");
  Held<Entries> list(object_->create_address_entry_list(nullptr));
  // Four entries go in but three Address elements come out, because this untouched one is left out
  // entirely.
  add_entry(list.get());  // nothing set: skipped
  IAddressEntry* mail = add_entry(list.get());
  mail->set_identifier("ab1");
  mail->set_address_type(IAddressEntry::kMail);
  mail->set_name_wide(L"Pat \u00e9");
  mail->set_key("p");
  mail->set_virtual_identifier("v1");
  add_value(mail, "MailAddress", "pat@example.test");
  // A value without a name has no element to be written as and is dropped. A name without a value,
  // as on the next line, still gives an empty element.
  add_value(mail, nullptr, "skipped");
  add_value(mail, "Note", nullptr);
  // Setting a type, even an unknown one, is enough to count as filled in. These two are therefore
  // written as empty Address elements, where the untouched entry above is not written at all.
  for (long type : {0L, 9L}) {  // no type text: neither AddressType nor details
    IAddressEntry* e = add_entry(list.get());
    e->set_address_type(type);
    add_value(e, "FaxNumber", "1");
  }
  Entries* added = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(object_->add_address(list.get(), &added, &fault, nullptr), 0);
  Held<Entries> held(added);
  EXPECT_EQ(sent(), request("adrs", "AddAddress",
                            "<adrs:Address><adrs:Identifier>ab1</adrs:Identifier><adrs:AddressType>mail"
                            "</adrs:AddressType><adrs:Name>Pat \xc3\xa9</adrs:Name><adrs:Key>p</adrs:Key>"
                            "<adrs:VirtualIdentifier>v1</adrs:VirtualIdentifier><adrs:Mail><adrs:MailAddress>"
                            "pat@example.test</adrs:MailAddress><adrs:Note></adrs:Note></adrs:Mail></adrs:Address>"
                            "<adrs:Address></adrs:Address><adrs:Address></adrs:Address>",
                            false));
}

TEST_F(AddressBook, EncryptedValueNeedsEncryption) {
  Held<Entries> list(object_->create_address_entry_list(nullptr));
  IAddressEntry* e = add_entry(list.get());
  e->set_address_type(IAddressEntry::kServer);
  // The value itself is well formed and is accepted when encryption is on, so the missing
  // encryption is the sole reason for the refusal. It has its own result, -7, where a malformed
  // value gives -2.
  add_value(e, "EncryptedPassword", base64_of(encrypted_data()).c_str());
  Entries* added = nullptr;
  IFault* fault = nullptr;
  EXPECT_EQ(object_->set_address(list.get(), &added, &fault, nullptr), -7);
  EXPECT_TRUE(script_.sent.empty());
}

TEST_F(EncryptedAddressBook, EncryptedValuesAreOneEncryptedDataElementWrittenAsXml) {
  struct Case {
    std::string text;
    long result;
  };
  // The refused values are, in turn, empty, not Base64, Base64 of some other element, and Base64
  // of the right element followed by a second one. The last matters because the decoded text is
  // placed in the request as markup, where extra elements would become part of the message.
  for (const Case& c : {Case{"", -2}, Case{"not base64!", -2}, Case{base64_of("<a>injected</a>"), -2},
                        Case{base64_of(encrypted_data() + "<more/>"), -2}, Case{base64_of(encrypted_data()), 0}}) {
    SCOPED_TRACE(c.text);
    script_.sent.clear();
    // Refused cases never reach the connector, so an answer queued for them would be left over for
    // a later case.
    if (c.result == 0) answer_with("AddAddress", "");
    Held<Entries> list(object_->create_address_entry_list(nullptr));
    IAddressEntry* e = add_entry(list.get());
    e->set_address_type(IAddressEntry::kServer);
    add_value(e, "EncryptedPassword", c.text.c_str());
    Entries* added = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(object_->add_address(list.get(), &added, &fault, nullptr), c.result);
    Held<Entries> held(added);
    if (c.result != 0) {
      EXPECT_TRUE(script_.sent.empty());
      continue;
    }
    // The decoded element appears as a child of EncryptedPassword, neither as Base64 nor as
    // escaped text.
    EXPECT_EQ(sent(), request("adrs", "AddAddress",
                              "<adrs:Address><adrs:AddressType>server</adrs:AddressType><adrs:Server>"
                              "<adrs:EncryptedPassword>" + encrypted_data() +
                                  "</adrs:EncryptedPassword></adrs:Server></adrs:Address>",
                              false));
  }
}

TEST_F(AddressBook, GetSelectorsAndContext) {
  Held<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  Entries* entries = nullptr;
  IFault* fault = nullptr;
  // Scope and identifier exclude each other; giving both is refused even though each is accepted
  // alone below.
  EXPECT_EQ(object_->get_address(scope.get(), "ab1", nullptr, &entries, &fault), -2);
  EXPECT_EQ(object_->get_address(nullptr, nullptr, nullptr, nullptr, &fault), -2);
  EXPECT_TRUE(script_.sent.empty());
  // A scope with nothing set writes no element, so the first two cases expect the same content.
  // Context is written empty in all three, because an empty context object is passed; passing one
  // at all is what puts the element there.
  struct Case {
    NVxmi::IScope* scope;
    const char* identifier;
    std::string content;
  };
  for (const Case& c : {Case{scope.get(), nullptr, "<adrs:Context></adrs:Context>"},
                        Case{nullptr, nullptr, "<adrs:Context></adrs:Context>"},
                        Case{nullptr, "ab1", "<adrs:Identifier>ab1</adrs:Identifier><adrs:Context></adrs:Context>"}}) {
    script_.sent.clear();
    answer_with("GetAddress", "<r:Context>c</r:Context>");
    Held<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
    ASSERT_EQ(object_->get_address(c.scope, c.identifier, context.get(), &entries, &fault), 0);
    Held<Entries> held(entries);
    EXPECT_EQ(entries->get_count(), 0u);
    // The context of the answer is handed out even when no entries came with it.
    EXPECT_STREQ(context->c_str(), "c");
    EXPECT_EQ(sent(), request("adrs", "GetAddress", c.content, true));
  }
}

TEST_F(AddressBook, AnswerEntriesWithDetailValues) {
  // The detail values sit in an element named Anything, so they are found by their place in the
  // entry and not by the name of a known type. The trailing Context and Fault have no output in
  // this call and must not add entries.
  answer_with("GetAddress",
              "<r:Address><r:Identifier>ab1</r:Identifier><r:AddressType>FAX</r:AddressType><r:Name>N</r:Name>"
              "<r:Key>K</r:Key><r:VirtualIdentifier>V</r:VirtualIdentifier><r:Anything>"
              "<r:CertificateIdentifier status=\"invalid\">c1</r:CertificateIdentifier>"
              "<r:CertificateIdentifier>c2</r:CertificateIdentifier>"
              "<r:EncryptedPassword>no element here</r:EncryptedPassword>"
              "<r:EncryptedKey>" + encrypted_data("QUJD") + "</r:EncryptedKey></r:Anything></r:Address>"
              "<r:Address><r:AddressType>ifax</r:AddressType></r:Address><r:Context>ignored</r:Context>" +
              "<r:Fault>" + fault_parts() + "</r:Fault>");
  Entries* entries = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(object_->get_address(nullptr, nullptr, nullptr, &entries, &fault), 0);
  Held<Entries> held(entries);
  auto got = all_of(entries);
  ASSERT_EQ(got.size(), 2u);
  bool present = false;
  // The comparison is case sensitive: "FAX" matches no type. present tells this apart from a
  // missing AddressType, since the element was there but its text was not recognised.
  EXPECT_EQ(got[0]->get_address_type(&present), IAddressEntry::kNone);
  EXPECT_TRUE(present);
  EXPECT_EQ(got[1]->get_address_type(nullptr), IAddressEntry::kInternetFax);
  EXPECT_STREQ(got[0]->get_identifier(), "ab1");
  EXPECT_STREQ(got[0]->get_name(), "N");
  EXPECT_STREQ(got[0]->get_key(), "K");
  EXPECT_STREQ(got[0]->get_virtual_identifier(), "V");
  // The entry is read as a list of its values, which keep the order of the answer: two
  // certificates, the password, then the key.
  auto values = all_of<IValue>(got[0]);
  ASSERT_EQ(values.size(), 4u);
  // status="invalid" clears the flag; a certificate without a status, like c2, counts as valid.
  EXPECT_FALSE(values[0]->get_flag());
  EXPECT_STREQ(values[0]->get_value(), "c1");
  EXPECT_TRUE(values[1]->get_flag());
  EXPECT_STREQ(values[2]->get_name(), "EncryptedPassword");
  // Plain text where an encrypted element is expected keeps the value's name but gives no value,
  // so the caller can see that something was there.
  EXPECT_EQ(values[2]->get_value(), nullptr);
  // Handed out as the Base64 of the element, which goes back as it came.
  Held<IPmcStringBuffer<char>> xml(NVxmi::detail::create_string_buffer());
  ASSERT_EQ(NVxmi::detail::decode_base64_text(values[3]->get_value(), xml.get()), 0);
  // Compared in canonical form, since the same element may be written with differences that carry
  // no meaning.
  EXPECT_EQ(c14n(xml->c_str()), c14n(encrypted_data("QUJD")));
}

TEST_F(AddressBook, DeleteRefusesAMissingOutputAndReadsIdentifiersAndFaults) {
  Held<IPmcPtrList<const char>> ids(NVxmi::NCommon::create_const_char_list(nullptr));
  ids->add_tail("ab1");
  ids->add_tail("ab2");
  IPmcPtrList<const char>* deleted = nullptr;
  IFault* fault = nullptr;
  // The list of deleted identifiers is a required output, as is the input list on the next call.
  // The fault detail list may be null.
  EXPECT_EQ(object_->delete_address(ids.get(), nullptr, &fault, nullptr), -2);
  EXPECT_EQ(object_->delete_address(nullptr, &deleted, &fault, nullptr), -2);
  EXPECT_TRUE(script_.sent.empty());
  answer_with("DeleteAddress", "<r:Identifier>ab1</r:Identifier><r:Fault>" + std::string(fault_parts()) + "</r:Fault>");
  IPmcPtrList<IFaultDetail>* faults = nullptr;
  // The fault for one address does not fail the call: ab1 is reported as deleted and the fault
  // arrives in the detail list.
  ASSERT_EQ(object_->delete_address(ids.get(), &deleted, &fault, &faults), 0);
  Held<IPmcPtrList<const char>> held(deleted);
  Held<IPmcPtrList<IFaultDetail>> held_faults(faults);
  ASSERT_EQ(deleted->get_count(), 1u);
  EXPECT_STREQ(all_of(deleted)[0], "ab1");
  EXPECT_EQ(faults->get_count(), 1u);
  EXPECT_EQ(sent(), request("adrs", "DeleteAddress",
                            "<adrs:Identifier>ab1</adrs:Identifier><adrs:Identifier>ab2</adrs:Identifier>", false));
}

TEST_F(AddressBook, AnswerWithoutTheResponseElementIsAnError) {
  // Well-formed SOAP in the right namespace, but with another element where GetAddressResponse
  // belongs. That is an error, whereas a response element without entries gives an empty list and
  // 0.
  answer_raw(soap_response("<r:Other xmlns:r=\"" + ns_ + "\"/>"));
  Entries* entries = nullptr;
  IFault* fault = nullptr;
  EXPECT_EQ(object_->get_address(nullptr, nullptr, nullptr, &entries, &fault), -9999);
  EXPECT_EQ(entries, nullptr);
}

}  // namespace
