// Keys through a scripted connector: the requests as written (in canonical
// form), the answers read (value sets, usages, key data, per-key faults),
// arguments refused before anything is sent, and key material kept out of
// the message log.
#include "NVxmiCommon.h"
#include "fake_connector.h"
#include "golden.h"
#include "key.h"
#include "message_log.h"
#include "namespaces.h"
#include "ptr_list.h"

#include <fd/testsupport.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qvvxmi_test;
using namespace NVxmi;
using NVxmi::detail::CKeyManagement;
using NVxmi::detail::CKeyManagementLocal;

// These objects are given back through their own release() and not with delete. unique_ptr doesn't
// call this for a null pointer, so an output that was never written can be held too.
template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;
using Faults = IPmcPtrList<IFaultDetail>;

std::string ns() { return detail::key_namespace(); }
std::string local_ns() { return detail::local_key_namespace(); }
std::string mgt() { return detail::management_namespace(); }

// The expected text of a request. The GetKey tests pass with_mgt as true even where no filter is
// sent, the other operations leave it false.
std::string request(const std::string& operation, const std::string& content, bool with_mgt = false) {
  return golden_request("key", ns(), operation, content, with_mgt, mgt());
}

// The answer uses the prefix "a" where requests use "key", so reading it has to go by namespace
// and not by prefix.
std::string answer(const std::string& operation, const std::string& content, const std::string& space = ns()) {
  return soap_response("<a:" + operation + "Response xmlns:a=\"" + space + "\" xmlns:m=\"" + mgt() + "\">" + content +
                       "</a:" + operation + "Response>");
}

// The Fault element lies in the key namespace while its children lie in the management one, so
// this text works only inside answer(), which declares both prefixes.
std::string key_fault(const std::string& id) {
  return "<a:Fault><m:Identifier>" + id + "</m:Identifier><m:Code>Client</m:Code><m:Subcode>m:NotFound</m:Subcode>"
         "<m:Reason xml:lang=\"en\">no</m:Reason></a:Fault>";
}

// Flattens a list for checks by index. The records stay owned by the list, so the vector must not
// outlive it.
template <class T>
std::vector<T*> items(IPmcPtrList<T>* list) {
  std::vector<T*> out;
  EXPECT_EQ(detail::list_items(list, out), 0);
  return out;
}

// Builds the string from pointer and length, so zero bytes in the key data survive the comparison.
std::string bytes_of(const IKeyInfo& info) {
  const unsigned char* data = nullptr;
  unsigned long length = 0;
  EXPECT_EQ(info.get_key_data(&data, &length), 0);
  return data ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
}

// Runs the real key management class over a script: answers are queued beforehand, and what the
// object sends is recorded for comparison.
class Key : public ::testing::Test {
 protected:
  Key() : parameter_(NCommon::create_soap_parameter(nullptr)) {
    parameter_->set_host("127.0.0.1", 80, false);
    object_.reset(new Scripted<CKeyManagement>(*parameter_, script_));
  }
  // Answers are used up in order, so a test queues one for each call that gets as far as sending.
  void answer_with(const std::string& body) { script_.answers.push_back(Answer{0, 200, body, false}); }
  // at() throws if nothing was sent, so a request that never left fails the test instead of
  // reading past the end.
  std::string sent(std::size_t i = 0) const { return script_.sent.at(i).body; }
  // The list takes ownership at once; the returned pointer is for setting members while the list
  // lives.
  IAddKeyRequest* add_request(IPmcPtrList<IAddKeyRequest>* list) {
    IAddKeyRequest* r = object_->create_add_key_request(nullptr);
    list->add_tail(r);
    return r;
  }

  // The object is built on the script and the parameter, so it is declared after both and is
  // destroyed before them.
  Script script_;
  Owned<ISoapParameter> parameter_;
  Owned<IKeyManagement> object_;
};

TEST_F(Key, AddKeyWritesEachRequestWithValueAndReadsKeysAndFaults) {
  fd::test::TempDir dir("keyreq");
  // The explicit length of 10 keeps the zero byte in the middle; without it the text would end
  // after "file".
  fd::test::write_text(dir.file("key.bin"), std::string("file\0bytes", 10));
  fd::test::write_text(dir.file("empty.bin"), "");
  Owned<IPmcPtrList<IAddKeyRequest>> list(object_->create_add_key_request_list(nullptr));
  const unsigned char data[] = {0x01, 0x02, 0xFF};
  IAddKeyRequest* full = add_request(list.get());
  // The three bytes 01 02 FF encode to "AQL/" with no padding, and the "<" in the password must
  // come out escaped.
  full->set_key_data(data, sizeof data);
  full->set_format_type(NKey::kPkcs7);
  full->set_password_type(NKey::kAdministrator);
  full->set_password_wide(L"p\u00e4ss<");
  add_request(list.get());  // nothing set: left out
  add_request(list.get())->set_password_type(3);  // no text: an empty element
  IAddKeyRequest* unknown_format = add_request(list.get());
  // Format 3 has no text, so the formatType attribute is left out while the data is still sent:
  // the single byte 01 becomes "AQ==".
  unknown_format->set_key_data(data, 1);
  unknown_format->set_format_type(3);
  IAddKeyRequest* file = add_request(list.get());
  file->set_key_data(data, sizeof data);  // the file wins
  file->set_key_file(dir.file("key.bin").c_str());
  file->set_format_type(NKey::kX509);
  // A file name counts as a value even when the file is empty, so the request is written, as an
  // element without content.
  add_request(list.get())->set_key_file(dir.file("empty.bin").c_str());
  add_request(list.get())->set_password("only");

  // Keys and faults are mixed on purpose, to show that each goes to its own list. The unknown
  // child is skipped, and the empty Key at the end still makes a record.
  answer_with(answer("AddKey", "<a:Key><a:Identifier>k1</a:Identifier><a:Subject>CN=a</a:Subject>"
                               "<a:Issuer>CN=b</a:Issuer><a:Other>x</a:Other></a:Key>"
                               "<a:Key><a:Identifier>k2</a:Identifier></a:Key>" + key_fault("k9") +
                               "<a:Key/>"));
  IPmcPtrList<IAddedKey>* added = nullptr;
  IFault* fault = nullptr;
  Faults* faults = nullptr;
  ASSERT_EQ(object_->add_key(list.get(), &added, &fault, &faults), 0);
  Owned<IPmcPtrList<IAddedKey>> added_held(added);
  Owned<Faults> faults_held(faults);

  // Canonical form removes differences in spelling, such as attribute order and short empty
  // elements. Seven requests were added and six are written, since the one with nothing set is
  // dropped.
  EXPECT_EQ(c14n(sent()),
            request("AddKey",
                    "<key:Key><key:Key formatType=\"PKCS7\">AQL/</key:Key><key:PasswordType>Administrator"
                    "</key:PasswordType><key:Password>p\xC3\xA4ss&lt;</key:Password></key:Key>"
                    "<key:Key><key:PasswordType></key:PasswordType></key:Key>"
                    "<key:Key><key:Key>AQ==</key:Key></key:Key>"
                    "<key:Key><key:Key formatType=\"X.509\">ZmlsZQBieXRlcw==</key:Key></key:Key>"
                    "<key:Key></key:Key>"
                    "<key:Key><key:Password>only</key:Password></key:Key>"));
  // The action is the namespace, a '#' and the operation name.
  EXPECT_EQ(script_.sent[0].property("SoapAction"), ns() + "#AddKey");
  auto keys = items(added);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_STREQ(keys[0]->get_identifier(), "k1");
  EXPECT_STREQ(keys[0]->get_subject_wide(), L"CN=a");
  EXPECT_STREQ(keys[0]->get_issuer(), "CN=b");
  EXPECT_STREQ(keys[1]->get_identifier(), "k2");
  EXPECT_EQ(keys[1]->get_subject(), nullptr);
  // A record without children has null members and not empty texts.
  EXPECT_EQ(keys[2]->get_identifier(), nullptr);
  ASSERT_EQ(faults->get_count(), 1u);
  EXPECT_STREQ(items(faults)[0]->get_identifier(), "k9");
}

TEST_F(Key, RefusedBeforeSending) {
  fd::test::TempDir dir("keyfile");
  struct Case {
    const char* name;
    std::string file;
    long want;
  } cases[] = {{"missing file", dir.file("missing.p12"), -2}, {"unreadable (a folder)", dir.path(), -10}};
  IPmcPtrList<IAddedKey>* added = nullptr;
  IFault* fault = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<IPmcPtrList<IAddKeyRequest>> list(object_->create_add_key_request_list(nullptr));
    add_request(list.get())->set_key_file(c.file.c_str());
    // The list of per-key faults may be null; the codes come from the files alone.
    EXPECT_EQ(object_->add_key(list.get(), &added, &fault, nullptr), c.want);
  }
  Owned<IPmcPtrList<IAddKeyRequest>> list(object_->create_add_key_request_list(nullptr));
  // From here one required argument at a time is null, so each -2 can be traced to that argument.
  EXPECT_EQ(object_->add_key(list.get(), nullptr, &fault, nullptr), -2);
  EXPECT_EQ(object_->add_key(nullptr, &added, &fault, nullptr), -2);
  EXPECT_EQ(object_->add_key(list.get(), &added, nullptr, nullptr), -2);
  IPmcPtrList<const wchar_t>* deleted = nullptr;
  EXPECT_EQ(object_->delete_key(nullptr, &deleted, &fault, nullptr), -2);
  IPmcPtrList<IKeyAssign>* assigned = nullptr;
  EXPECT_EQ(object_->assign_key(nullptr, &assigned, &fault, nullptr), -2);
  IPmcPtrList<IKeyInfo>* keys = nullptr;
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  scope->set_count(3);
  // A named key and a scope can't be combined, as both say which keys to return.
  EXPECT_EQ(object_->get_key(0, scope.get(), L"k1", nullptr, 0, &keys, &fault, nullptr), -2);
  EXPECT_EQ(object_->get_key(0, nullptr, nullptr, nullptr, 0, nullptr, &fault, nullptr), -2);
  Owned<IPmcPtrList<IFilter>> filters(NCommon::create_filters(nullptr));
  filters->add_tail(NCommon::create_filter(nullptr));  // no path: cannot be written
  EXPECT_EQ(object_->get_key(0, nullptr, nullptr, nullptr, 0, &keys, &fault, filters.get()), -2);
  // None of the refusals above reached the connector, and the outputs were left untouched.
  EXPECT_TRUE(script_.sent.empty());
  EXPECT_EQ(added, nullptr);
  EXPECT_EQ(keys, nullptr);
}

TEST_F(Key, GetKeyRequests) {
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  // Both become attributes of the one Scope element, which canonical form puts in alphabetical
  // order: count, then from.
  scope->set_from("k5");
  scope->set_count(20);
  Owned<IPmcStringBuffer<char>> context(NCommon::create_context(nullptr));
  context->assign("c1");
  Owned<IPmcPtrList<IFilter>> filters(NCommon::create_filters(nullptr));
  IFilter* filter = NCommon::create_filter(nullptr);
  filter->set_path("Subject");
  // The operator is written as the extent attribute of an Inclusion element, and the path becomes
  // the name of the element holding the value.
  filter->set_operator(IFilter::kLike);
  IStringValue* value = NCommon::create_string_value(nullptr);
  value->set_value("CN=*");
  filter->add_tail(value);
  filters->add_tail(filter);
  Owned<IPmcPtrList<IFilter>> no_filters(NCommon::create_filters(nullptr));
  // The pointers are borrowed from the owners above, which therefore have to outlive the loop.
  struct Case {
    const char* name;
    long type;
    IScope* scope;
    const wchar_t* identifier;
    IPmcStringBuffer<char>* context;
    unsigned long respond;
    const IPmcPtrList<IFilter>* filters;
    std::string want;
  } cases[] = {
      {"everything", NKey::kRootCertificate, scope.get(), nullptr, context.get(), 0xFFFF, filters.get(),
       "<key:KeyType>RootCertificate</key:KeyType><key:Scope count=\"20\" from=\"k5\"></key:Scope>"
       "<key:Context>c1</key:Context><key:Respond><key:Identifier></key:Identifier><key:Issuer></key:Issuer>"
       "<key:IssuerIdentifier></key:IssuerIdentifier><key:Subject></key:Subject><key:SerialNumber>"
       "</key:SerialNumber><key:Validity></key:Validity><key:Status></key:Status><key:KeyLength></key:KeyLength>"
       "<key:KeyUsage></key:KeyUsage><key:Key></key:Key><key:AssignedKeyUsage></key:AssignedKeyUsage>"
       "</key:Respond><key:Filters><mgt:Inclusion extent=\"Like\"><key:Subject>CN=*</key:Subject>"
       "</mgt:Inclusion></key:Filters>"},
      {"named key, unknown type, no Respond, empty filter list", -1, nullptr, L"k\u00e9", nullptr, 0x800,
       no_filters.get(), "<key:Identifier>k\xC3\xA9</key:Identifier>"},
      {"some fields in table order", 7, nullptr, nullptr, nullptr, 0x208, nullptr,
       "<key:Respond><key:Subject></key:Subject><key:Key></key:Key></key:Respond>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // sent() reads the first recorded request, so the one from the case before must go.
    script_.sent.clear();
    answer_with(answer("GetKey", ""));
    IPmcPtrList<IKeyInfo>* keys = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(object_->get_key(c.type, c.scope, c.identifier, c.context, c.respond, &keys, &fault, c.filters), 0);
    Owned<IPmcPtrList<IKeyInfo>> held(keys);
    // A response without keys still gives a list, an empty one.
    EXPECT_EQ(keys->get_count(), 0u);
    EXPECT_EQ(c14n(sent()), request("GetKey", c.want, true));
  }
}

// Three keys cover the ways an answer can go: each field filled properly, fields with texts
// outside the value sets, and fields missing altogether.
TEST_F(Key, GetKeyReadsEachField) {
  answer_with(answer(
      "GetKey",
      "<a:Key imported=\"true\"><a:Identifier>k1</a:Identifier><a:Issuer>CN=i</a:Issuer>"
      "<a:IssuerIdentifier>ii</a:IssuerIdentifier><a:Subject>CN=s</a:Subject><a:SerialNumber>0A</a:SerialNumber>"
      "<a:Validity notBefore=\"Jan  1 00:00:00 2026 GMT\" notAfter=\"Dec 31 23:59:59 2027 GMT\"/>"
      "<a:Status>unconfirmedByNoCRL</a:Status><a:KeyLength>2048</a:KeyLength>"
      "<a:KeyUsage>ssl-server</a:KeyUsage><a:KeyUsage>s/mime</a:KeyUsage><a:KeyUsage>bogus</a:KeyUsage>"
      "<a:AssignedKeyUsage>scanfile</a:AssignedKeyUsage><a:Key formatType=\"X.509\">AAEC/w==</a:Key></a:Key>"
      // Texts outside the value sets (letter case included) leave the member absent.
      "<a:Key imported=\"TRUE\"><a:Identifier>k2</a:Identifier><a:Status>revoked</a:Status>"
      "<a:KeyLength>70000x</a:KeyLength><a:KeyUsage>SSL-Server</a:KeyUsage>"
      "<a:AssignedKeyUsage>other</a:AssignedKeyUsage><a:Key formatType=\"pkcs12\"></a:Key></a:Key>"
      "<a:Key><a:Status>Valid</a:Status><a:KeyLength>none</a:KeyLength><a:Key formatType=\"PKCS8\">AA==</a:Key>"
      "</a:Key>"
      "<a:Other/><a:Context>next</a:Context>"));
  Owned<IPmcStringBuffer<char>> context(NCommon::create_context(nullptr));
  IPmcPtrList<IKeyInfo>* keys = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(object_->get_key(0, nullptr, nullptr, context.get(), 0x7FF, &keys, &fault, nullptr), 0);
  Owned<IPmcPtrList<IKeyInfo>> held(keys);
  // The context buffer is also an output: the answer's Context replaces what it held, ready to be
  // passed to the next call.
  EXPECT_STREQ(context->c_str(), "next");
  auto list = items(keys);
  ASSERT_EQ(list.size(), 3u);
  bool present = false;
  const IKeyInfo& k1 = *list[0];
  EXPECT_STREQ(k1.get_identifier_wide(), L"k1");
  EXPECT_STREQ(k1.get_issuer(), "CN=i");
  EXPECT_STREQ(k1.get_issuer_identifier(), "ii");
  EXPECT_STREQ(k1.get_subject(), "CN=s");
  EXPECT_STREQ(k1.get_serial_number(), "0A");
  EXPECT_STREQ(k1.get_validity()->get_not_before(), "Jan  1 00:00:00 2026 GMT");
  EXPECT_STREQ(k1.get_validity()->get_not_after(), "Dec 31 23:59:59 2027 GMT");
  EXPECT_EQ(k1.get_status(&present), NKey::kUnconfirmedByNoCrl);
  EXPECT_TRUE(present);
  EXPECT_EQ(k1.get_key_length(&present), 2048);
  // Several KeyUsage elements are joined into one set: ssl-server is 0x1, s/mime 0x4, and the
  // unknown text adds nothing, which makes 0x5.
  EXPECT_EQ(k1.get_key_usage(&present), 0x5u);
  EXPECT_TRUE(present);
  EXPECT_EQ(k1.get_assigned_key_usage(&present), 0x8u);
  EXPECT_TRUE(k1.get_imported(&present));
  EXPECT_TRUE(present);
  EXPECT_EQ(k1.get_format_type(&present), NKey::kX509);
  EXPECT_TRUE(present);
  // "AAEC/w==" decodes to these four bytes. The length is given because the first one is zero.
  EXPECT_EQ(bytes_of(k1), std::string("\x00\x01\x02\xFF", 4));

  const IKeyInfo& k2 = *list[1];
  k2.get_status(&present);
  EXPECT_FALSE(present);
  // Reading stops at the first character that isn't a digit, and the member holds 16 bits: 70000 -
  // 65536 leaves 4464.
  EXPECT_EQ(k2.get_key_length(&present), 70000 & 0xFFFF);
  k2.get_key_usage(&present);
  EXPECT_FALSE(present);
  k2.get_assigned_key_usage(&present);
  EXPECT_FALSE(present);
  // Only the exact text "true" means true. The attribute was there, though, so the member counts
  // as present with the value false.
  EXPECT_FALSE(k2.get_imported(&present));
  EXPECT_TRUE(present);
  k2.get_format_type(&present);
  EXPECT_FALSE(present);
  // A Key element without content gives no data, and its absent format doesn't make the reading
  // fail.
  EXPECT_EQ(bytes_of(k2), "");

  const IKeyInfo& k3 = *list[2];
  EXPECT_EQ(k3.get_identifier(), nullptr);
  k3.get_status(&present);
  EXPECT_FALSE(present);
  // A KeyLength without digits reads as 0 and still counts as present, unlike Status, where an
  // unknown text leaves the member absent.
  EXPECT_EQ(k3.get_key_length(&present), 0);
  EXPECT_TRUE(present);
  k3.get_imported(&present);
  EXPECT_FALSE(present);
  k3.get_format_type(&present);
  EXPECT_FALSE(present);
  // An unknown format costs only the format: the data is decoded all the same, here to a single
  // zero byte.
  EXPECT_EQ(bytes_of(k3), std::string(1, '\0'));
  // The validity record exists even when the answer had none; just its dates are null.
  EXPECT_EQ(k3.get_validity()->get_not_before(), nullptr);
}

TEST_F(Key, DeleteKeyAndAnswersWithoutTheResponseElement) {
  Owned<IPmcPtrList<const wchar_t>> ids(NCommon::create_const_wchar_list(nullptr));
  ids->add_tail(L"k1");
  ids->add_tail(L"\u00e9");
  // Three answers for the three calls below, in this order: a mixed one, an empty response, and a
  // body without the DeleteKeyResponse element.
  answer_with(answer("DeleteKey", "<a:Identifier>k1</a:Identifier>" + key_fault("\xC3\xA9") + "<a:Other/>"));
  answer_with(answer("DeleteKey", ""));
  answer_with(soap_response("<a:Other xmlns:a=\"" + ns() + "\"/>"));
  IPmcPtrList<const wchar_t>* deleted = nullptr;
  IFault* fault = nullptr;
  Faults* faults = nullptr;
  ASSERT_EQ(object_->delete_key(ids.get(), &deleted, &fault, &faults), 0);
  {
    Owned<IPmcPtrList<const wchar_t>> held(deleted);
    Owned<Faults> faults_held(faults);
    ASSERT_EQ(items(deleted).size(), 1u);
    EXPECT_STREQ(items(deleted)[0], L"k1");
    ASSERT_EQ(faults->get_count(), 1u);
    EXPECT_STREQ(items(faults)[0]->get_identifier(), "\xC3\xA9");
    EXPECT_EQ(c14n(sent()),
              request("DeleteKey", "<key:Identifier>k1</key:Identifier><key:Identifier>\xC3\xA9</key:Identifier>"));
  }
  // An empty response is a success with two empty lists, so a caller may read both without a null
  // check.
  ASSERT_EQ(object_->delete_key(ids.get(), &deleted, &fault, &faults), 0);
  {
    Owned<IPmcPtrList<const wchar_t>> held(deleted);
    Owned<Faults> faults_held(faults);
    EXPECT_EQ(deleted->get_count(), 0u);
    EXPECT_EQ(faults->get_count(), 0u);
  }
  // The block above released the list, so the pointer is cleared to show that the failing call
  // leaves it unwritten.
  deleted = nullptr;
  // A body whose first element isn't the expected response gives -9999, which keeps it apart from
  // an empty response.
  EXPECT_EQ(object_->delete_key(ids.get(), &deleted, &fault, nullptr), -9999);
  EXPECT_EQ(deleted, nullptr);
}

TEST_F(Key, AssignKeyWritesEveryRecordAndOrsTheAnsweredUses) {
  Owned<IPmcPtrList<IKeyAssign>> list(object_->create_key_assign_list(nullptr));
  IKeyAssign* both = object_->create_key_assign(nullptr);
  both->set_identifier_wide(L"k1");
  // The uses are written in table order, ssl-server (0x1) before scanfile (0x8), whatever the
  // order here. 0x100 matches no table entry and is dropped.
  both->set_key_usage(NKey::kScanFile | NKey::kSslServer | 0x100);
  list->add_tail(both);
  // Unlike add_key, which leaves out a request without values, assign_key writes one element for
  // each record.
  list->add_tail(object_->create_key_assign(nullptr));  // written empty
  answer_with(answer("AssignKey", "<a:KeyAssign><a:Identifier>k1</a:Identifier><a:KeyUsage>ssl-server</a:KeyUsage>"
                                  "<a:KeyUsage>scanfile</a:KeyUsage></a:KeyAssign>"
                                  "<a:KeyAssign><a:KeyUsage>nothing</a:KeyUsage></a:KeyAssign>" + key_fault("k2")));
  IPmcPtrList<IKeyAssign>* assigned = nullptr;
  IFault* fault = nullptr;
  Faults* faults = nullptr;
  ASSERT_EQ(object_->assign_key(list.get(), &assigned, &fault, &faults), 0);
  Owned<IPmcPtrList<IKeyAssign>> held(assigned);
  Owned<Faults> faults_held(faults);
  EXPECT_EQ(c14n(sent()), request("AssignKey",
                                  "<key:KeyAssign><key:Identifier>k1</key:Identifier><key:KeyUsage>ssl-server"
                                  "</key:KeyUsage><key:KeyUsage>scanfile</key:KeyUsage></key:KeyAssign>"
                                  "<key:KeyAssign></key:KeyAssign>"));
  auto records = items(assigned);
  ASSERT_EQ(records.size(), 2u);
  bool present = false;
  EXPECT_STREQ(records[0]->get_identifier(), "k1");
  // The answered uses are joined by or: 0x1 for ssl-server and 0x8 for scanfile give 0x9.
  EXPECT_EQ(records[0]->get_key_usage(&present), 0x9u);
  EXPECT_TRUE(present);
  // The one unknown use leaves the member absent, but the record itself is kept.
  records[1]->get_key_usage(&present);
  EXPECT_FALSE(present);
  EXPECT_EQ(faults->get_count(), 1u);
}

TEST_F(Key, AddKeyMaterialAndPasswordsStayOutOfTheMessageLog) {
  fd::test::TempDir dir("keylog");
  const std::string path = dir.file("soap.xml");
  ILogSetting* setting = NCommon::create_log_interface(nullptr);
  setting->set_file_name(path.c_str());
  setting->set_enabled(true);
  Owned<IPmcPtrList<IAddKeyRequest>> list(object_->create_add_key_request_list(nullptr));
  const std::string material = "private key material";
  IAddKeyRequest* r = add_request(list.get());
  r->set_key_data(reinterpret_cast<const unsigned char*>(material.data()), material.size());
  r->set_format_type(NKey::kPkcs12);
  r->set_password_type(NKey::kUserSpecified);
  r->set_password("pw-Secret9");
  answer_with(answer("AddKey", "<a:Key><a:Identifier>k1</a:Identifier></a:Key>"));
  IPmcPtrList<IAddedKey>* added = nullptr;
  IFault* fault = nullptr;
  long code = object_->add_key(list.get(), &added, &fault, nullptr);
  // Logging is turned off before the result is checked, because a failing ASSERT returns at once
  // and would leave it on for the tests that follow.
  setting->set_enabled(false);
  setting->set_file_name(nullptr);
  ASSERT_EQ(code, 0);
  Owned<IPmcPtrList<IAddedKey>> held(added);
  const std::string log = fd::test::read_text(path);
  // These two show that the request was logged at all; with an empty log the search for secrets
  // below would prove nothing.
  EXPECT_NE(log.find("AddKey"), std::string::npos);
  EXPECT_NE(log.find("formatType"), std::string::npos);
  // The key data is looked for in its base64 form, as that is how the request carries it. The
  // password type must stay out as well.
  for (const char* secret : {"cHSyqeW7TTYrQGodsFF1ZBSkUBf=", "pw-Secret9", "UserSpecified"})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  // The request itself carries them.
  EXPECT_NE(sent().find("cHSyqeW7TTYrQGodsFF1ZBSkUBf="), std::string::npos);
}

TEST(KeyLocal, GenerateAsksForTheLengthAndReadsEveryChild) {
  Script script;
  Owned<ISoapParameter> p(NCommon::create_soap_parameter(nullptr));
  p->set_host("127.0.0.1", 80, false);
  Owned<IKeyManagementLocal> local(new Scripted<CKeyManagementLocal>(*p, script));
  // Each child of the response makes a record whatever its name, so Key, Made and Empty give
  // three; unknown elements inside a child are skipped.
  const std::string generated =
      "<a:Key><a:Identifier>g1</a:Identifier><a:Subject>CN=g</a:Subject><a:Issuer>CN=g</a:Issuer></a:Key>"
      "<a:Made><a:Identifier>g2</a:Identifier><a:Other>x</a:Other></a:Made><a:Empty/>";
  // Just 512 and 1024 are written as a KeyLength. With 2048 or 0 the request still goes out,
  // without a Request element, and the call succeeds.
  struct Case {
    unsigned short length;
    std::string content;
  } cases[] = {{512, "<lkey:Request><lkey:KeyLength>512</lkey:KeyLength></lkey:Request>"},
               {1024, "<lkey:Request><lkey:KeyLength>1024</lkey:KeyLength></lkey:Request>"},
               {2048, ""},
               {0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    script.sent.clear();
    script.answers.push_back(Answer{0, 200, answer("Generate", generated, local_ns()), false});
    IPmcPtrList<IAddedKey>* keys = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(local->generate_key(c.length, &keys, &fault), 0);
    Owned<IPmcPtrList<IAddedKey>> held(keys);
    // This service has its own namespace and prefix, and its requests don't declare the management
    // namespace.
    EXPECT_EQ(c14n(script.sent.at(0).body), golden_request("lkey", local_ns(), "Generate", c.content, false, ""));
    EXPECT_EQ(script.sent[0].property("SoapAction"), local_ns() + "#Generate");
    auto list = items(keys);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0]->get_subject(), "CN=g");
    EXPECT_STREQ(list[1]->get_identifier(), "g2");
    EXPECT_EQ(list[2]->get_identifier(), nullptr);
  }
  // The first answer is a proper response without keys, the second has a response element of
  // another name; the two calls below use them in that order.
  script.answers.push_back(Answer{0, 200, answer("Generate", "", local_ns()), false});
  script.answers.push_back(Answer{0, 200, answer("Other", "", local_ns()), false});
  IPmcPtrList<IAddedKey>* keys = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(local->generate_key(512, &keys, &fault), 0);
  EXPECT_EQ(keys->get_count(), 0u);
  // Released by hand because the same pointer is used again for the failing call.
  keys->release();
  keys = nullptr;
  EXPECT_EQ(local->generate_key(512, &keys, &fault), -9999);
  EXPECT_EQ(keys, nullptr);
  // No queued answer is left for these two calls; a missing output is refused with -2.
  EXPECT_EQ(local->generate_key(512, nullptr, &fault), -2);
  EXPECT_EQ(local->generate_key(512, &keys, nullptr), -2);
}

}  // namespace
