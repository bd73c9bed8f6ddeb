// The address book and mailboxes against the device simulator through the
// exported functions: entries read page by page (also over HTTPS), devices
// that ignore where a window starts, leave out identifiers, fail or answer
// without the response element; a mailbox password encrypted by the test
// and decrypted by the device; and a message log without passwords.
#include "golden.h"
#include "jobtemplate_peer.h"

#include <fd/testsupport.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qvvxmi_test;
using NVxmi::IAddressBookManagement;
using NVxmi::IAddressEntry;
using NVxmi::IFault;
using NVxmi::IMailBoxManagement;
using NVxmi::IMailBoxRecord;
using Entries = IPmcPtrList<IAddressEntry>;
using Boxes = IPmcPtrList<IMailBoxRecord>;

// Pads the number to four digits, so 7 becomes "ab0007" and the order of the texts matches the
// order of the numbers up to 9999.
std::string entry_id(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "ab%04d", i);
  return text;
}

// Seeds the device with n mail entries. The text in extra lands behind the closing bracket of the
// entries array but inside the AddressBook object, so it has to begin with a comma, as in `,
// "ignores_from": true`.
void seed_entries(int n, const std::string& extra = "") {
  std::string json = R"({"AddressBook": {"entries": [)";
  for (int i = 0; i < n; ++i)
    json += std::string(i ? "," : "") + R"({"id": ")" + entry_id(i) + R"(", "type": "mail", "name": "n)" +
            std::to_string(i) + R"(", "details": [["MailAddress", "m)" + std::to_string(i) + R"(@example.test", {}]]})";
  device().seed(json + "]" + extra + "}}");
}

class BoxPeer : public DevicePeer {
 protected:
  static Owned<IAddressBookManagement> book(const NVxmi::ISoapParameter& p, unsigned long chunk) {
    long result = 1;
    Owned<IAddressBookManagement> o(NVxmi::NCommon::create_addressbook_management_split(&p, &result, chunk));
    EXPECT_EQ(result, 1);
    return o;
  }
};

TEST_F(BoxPeer, AddressBookPagedInWindowsEachEntryOnce) {
  seed_entries(250);
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    // The entries stay seeded for both passes, but the recorded requests are cleared so that the
    // second pass counts only its own three.
    device().clear_requests();
    auto p = parameter(tls);
    auto o = book(*p, 100);
    Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
    // With 250 entries wanted and windows of 100, the first request brings entries 0 to 99. The
    // second starts again at 99 and ends at 198, which adds 99 new ones. That leaves 51, and with
    // the repeated entry 198 the last window asks for 52.
    scope->set_count(250);
    Entries* entries = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(o->get_address(scope.get(), nullptr, nullptr, &entries, &fault), 0);
    Owned<Entries> held(entries);
    auto got = items(entries);
    ASSERT_EQ(got.size(), 250u);
    // Comparing each position with its own identifier shows that the repeated first entry of a
    // later window was dropped and that the order survived the joining of the windows.
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_STREQ(got[i]->get_identifier(), entry_id(int(i)).c_str());
    EXPECT_EQ(got[249]->get_address_type(nullptr), IAddressEntry::kMail);
    ASSERT_EQ(items<NVxmi::IValue>(got[249]).size(), 1u);
    EXPECT_STREQ(items<NVxmi::IValue>(got[249])[0]->get_value(), "m249@example.test");
    auto sent = served();
    // Must stop the test on a mismatch, because the loop below indexes three requests.
    ASSERT_EQ(sent.size(), 3u);
    // Windows of 100, 100 and 52 (the first of a later window repeats).
    for (std::size_t i = 0; i < 3; ++i) {
      Body body(sent[i].body, {{"a", device().service_namespace("/2003/12/vxm/management/addressBook")}});
      EXPECT_EQ(body.node("//a:Scope").getAttribute("count").value_or(""), i < 2 ? "100" : "52");
    }
  }
}

// Asks for the address book without a scope from a device with 150 entries, more than one window
// of 100. Each kind of wrong answer has its own result code, no partial list is handed out, and
// reading ends after at most two requests.
TEST_F(BoxPeer, DevicesThatMisbehave) {
  struct Case {
    const char* switches;
    long result;
  };
  // The first three cases change the device through seeded switches. The last has no switches and
  // is told apart by its expected result, -601, for which a fault answer is queued instead.
  for (const Case& c : {Case{R"(, "ignores_from": true)", -600}, Case{R"(, "omit_identifier": true)", -671},
                        Case{R"(, "drop_response": true)", -9999}, Case{"", -601}}) {
    SCOPED_TRACE(c.result);
    // Starts each case from a reset device, before the new entries, switches and queued answer are
    // put in place.
    device().reset();
    seed_entries(150, c.switches);
    if (c.result == -601) device().answer_next(fd::test::DeviceAnswer::fault12("Receiver", "mgt:ResourceLocked", "busy"));
    auto p = parameter();
    auto o = book(*p, 100);
    Entries* entries = nullptr;
    IFault* fault = nullptr;
    EXPECT_EQ(o->get_address(nullptr, nullptr, nullptr, &entries, &fault), c.result);
    EXPECT_EQ(entries, nullptr);
    EXPECT_LE(served().size(), 2u);
    // A fault object is handed out only when the device itself answered with a fault, and the
    // caller then has to release it. The other cases report their code alone and leave the pointer
    // null.
    if (c.result == -601) {
      ASSERT_NE(fault, nullptr);
      EXPECT_EQ(fault->get_subcode(), IFault::kResourceLocked);
      fault->release();
    } else {
      EXPECT_EQ(fault, nullptr);
    }
  }
}

// A key pair for the device and the Base64 text of PASSWORD encrypted for it
// by xmlsec1, as a caller holds an encrypted value.
class Encryption {
 public:
  // Makes a key pair with a self-signed certificate, then lets xmlsec1 fill the two empty
  // CipherValue elements of the template: one with the session key encrypted for the certificate,
  // the other with the password encrypted under that session key. The files live in dir_, so the
  // object has to stay alive while the device uses the private key.
  explicit Encryption(const std::string& password) : dir_("qvvxmi-xenc") {
    EXPECT_EQ(fd::test::run({fd::test::find_program("openssl"), "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                             dir_.file("key.pem"), "-out", dir_.file("cert.pem"), "-days", "2", "-subj",
                             "/CN=device"}),
              0);
    fd::test::write_text(dir_.file("password"), password);
    fd::test::write_text(
        dir_.file("template.xml"),
        "<xenc:EncryptedData xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\"><xenc:EncryptionMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/><ds:KeyInfo "
        "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><xenc:EncryptedKey><xenc:EncryptionMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmlenc#rsa-oaep-mgf1p\"/><xenc:CipherData><xenc:CipherValue/>"
        "</xenc:CipherData></xenc:EncryptedKey></ds:KeyInfo><xenc:CipherData><xenc:CipherValue/>"
        "</xenc:CipherData></xenc:EncryptedData>");
    EXPECT_EQ(fd::test::run({fd::test::find_program("xmlsec1"), "--encrypt", "--pubkey-cert-pem", dir_.file("cert.pem"), "--session-key",
                             "aes-128", "--binary-data", dir_.file("password"), "--output", dir_.file("enc.xml"),
                             dir_.file("template.xml")}),
              0);
    element_ = fd::test::read_text(dir_.file("enc.xml"));
    // rfind with position 0 only tests whether the text starts with an XML declaration. The
    // declaration is cut off through its "?>", as it may stand only at the very start of a
    // document and this element is placed inside another one.
    if (element_.rfind("<?xml", 0) == 0) element_.erase(0, element_.find("?>") + 2);
    while (!element_.empty() && element_.front() == '\n') element_.erase(0, 1);
    while (!element_.empty() && element_.back() == '\n') element_.pop_back();
    fd::test::write_text(dir_.file("element.xml"), element_);
    // The -w0 option turns off line wrapping, so the value is a single line without a trailing
    // line break.
    EXPECT_EQ(fd::test::run({fd::test::find_program("base64"), "-w0", dir_.file("element.xml")}, &base64_), 0);
  }
  std::string key_file() const { return dir_.file("key.pem"); }
  const std::string& element() const { return element_; }
  const std::string& base64() const { return base64_; }

 private:
  fd::test::TempDir dir_;
  std::string element_;
  std::string base64_;
};

TEST_F(BoxPeer, MailboxPasswordEncryptedByTheCallerIsDecryptedByTheDevice) {
  Encryption encrypted("box-Pa55");
  // The device gets the path of the private key, which lets it decrypt what was encrypted for the
  // matching certificate.
  device().seed(R"({"MailBox": {"private_key": )" + fd::test::json_string(encrypted.key_file()) + "}}");
  auto p = parameter();
  p->set_encryption(true);
  long result = 1;
  Owned<IMailBoxManagement> o(NVxmi::NCommon::create_mailbox_management(p.get(), &result));
  ASSERT_EQ(result, 0);
  Owned<Boxes> list(o->create_mailbox_list(nullptr));
  IMailBoxRecord* r = o->create_mailbox(nullptr);
  r->set_identifier("7");
  r->set_password_mode(IMailBoxRecord::kAlways);
  r->set_encrypted_new_password(encrypted.base64().c_str());
  list->add_tail(r);
  Boxes* added = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(o->add_mailbox(list.get(), &added, &fault, nullptr), 0);
  Owned<Boxes> held(added);
  // The simulator returns its state as JSON text, so the expected value includes the quotation
  // marks. The stored password is the plain one, which shows that the device decrypted the
  // element.
  EXPECT_EQ(device().value("MailBox.boxes.0.password"), R"("box-Pa55")");
  // Turning encryption on in the parameter shows in the request path, which ends in "Encryption".
  EXPECT_EQ(served().back().path, "/vxm/Management/Anonymous/MailBox/Encryption");

  // The box's password comes back as the element it was sent in.
  Owned<NVxmi::IMailBoxKey> key(o->create_mailbox_key(nullptr));
  key->set_identifier("7");
  key->set_password("box-Pa55");
  Boxes* boxes = nullptr;
  ASSERT_EQ(o->get_mailbox(key.get(), nullptr, nullptr, &boxes, &fault), 0);
  Owned<Boxes> held_boxes(boxes);
  // Has to stop the test on a mismatch, since the next line takes the first item.
  ASSERT_EQ(items(boxes).size(), 1u);
  const char* back = items(boxes)[0]->get_encrypted_password();
  ASSERT_NE(back, nullptr);
  fd::test::TempDir dir("qvvxmi-back");
  fd::test::write_text(dir.file("b64"), back);
  std::string xml;
  ASSERT_EQ(fd::test::run({fd::test::find_program("base64"), "-d", dir.file("b64")}, &xml), 0);
  // Both sides are brought into canonical form first, so differences in how the same element is
  // written out do not count.
  EXPECT_EQ(c14n(xml, true), c14n(encrypted.element(), true));
}

TEST_F(BoxPeer, MessageLogHoldsNoPassword) {
  fd::test::TempDir dir("qvvxmi-log");
  NVxmi::ILogSetting* log = NVxmi::NCommon::create_log_interface(nullptr);
  ASSERT_NE(log, nullptr);
  log->set_file_name(dir.file("soap.xml").c_str());
  log->set_enabled(true);
  auto p = parameter();
  Owned<IMailBoxManagement> o(NVxmi::NCommon::create_mailbox_management_split(p.get(), nullptr, 100));
  Owned<Boxes> list(o->create_mailbox_list(nullptr));
  IMailBoxRecord* r = o->create_mailbox(nullptr);
  r->set_identifier("1");
  // Both passwords contain the word "Secret", so the single search at the end of the test covers
  // them both.
  r->set_password("Old-Secret-1");
  r->set_new_password("New-Secret-2");
  list->add_tail(r);
  Boxes* added = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(o->add_mailbox(list.get(), &added, &fault, nullptr), 0);
  Owned<Boxes> held(added);
  Owned<NVxmi::IMailBoxKey> key(o->create_mailbox_key(nullptr));
  key->set_identifier("1");
  // The box was added with a new password, so this is the one that opens it now. It also sends the
  // password a second time, in a request of another kind.
  key->set_password("New-Secret-2");
  Boxes* boxes = nullptr;
  ASSERT_EQ(o->get_mailbox(key.get(), nullptr, nullptr, &boxes, &fault), 0);
  Owned<Boxes> held_boxes(boxes);
  EXPECT_EQ(items(boxes).size(), 1u);
  // The log setting was made apart from any management object, so it is switched off and its file
  // name cleared before the file is read. Later tests then do not write to this file.
  log->set_enabled(false);
  log->set_file_name(nullptr);
  std::string text = fd::test::read_text(dir.file("soap.xml"));
  // Finding both operation names proves that the two exchanges were logged. Without that, an empty
  // log would pass the search for the passwords.
  EXPECT_NE(text.find("AddMailBox"), std::string::npos);
  EXPECT_NE(text.find("GetMailBox"), std::string::npos);
  EXPECT_EQ(text.find("Secret"), std::string::npos);
}

}  // namespace
