// User-information requests through a scripted connector, compared in
// canonical form: the ClientIdentifier header, the Respond children in
// their fixed order, and what of a record SetUserInformation leaves out.
#include "NVxmiCommon.h"
#include "fake_connector.h"
#include "golden.h"
#include "namespaces.h"
#include "user_information.h"

#include <fd/product.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qvvxmi_test;
using namespace NVxmi;
namespace UI = NVxmi::NUserInformation;

// Objects from the library's create functions are ended by their own release(), so this deleter
// calls it where unique_ptr would use delete. unique_ptr skips the deleter for a null pointer, so
// an Owned built from a result that stayed null is harmless.
template <class T>
struct Releaser {
  void operator()(T* p) const { p->release(); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser<T>>;
using Users = IPmcPtrList<IUserInformation>;

std::string ns() { return detail::user_information_namespace(); }
std::string aug() { return fd::product::maker_namespace("/2005/02/solvane/authenticationagent/1.00"); }

// Builds the expected text for a call. The content must already carry the "usi" prefix, and
// with_mgt says whether the management namespace's part belongs in it: the Get test passes true,
// the Set test false.
std::string request(const std::string& operation, const std::string& content, bool with_mgt,
                    const std::string& header = "") {
  return golden_request("usi", ns(), operation, content, with_mgt, detail::management_namespace(), header);
}

// Wraps the content in the operation's Response element under the prefix "a", not the "usi" of the
// requests. Without content the answer is a Response element that holds nothing.
std::string answer(const std::string& operation, const std::string& content = "") {
  return soap_response("<a:" + operation + "Response xmlns:a=\"" + ns() + "\">" + content + "</a:" + operation +
                       "Response>");
}

// The object under test and the test body share script_: a test queues an answer there, makes the
// call, then reads the request back from the same place.
class UserInformation : public ::testing::Test {
 protected:
  UserInformation() : parameter_(NCommon::create_soap_parameter(nullptr)) {
    parameter_->set_host("127.0.0.1", 80, false);
    object_.reset(new Scripted<detail::CUserInformationManagement>(*parameter_, script_));
  }
  void answer_with(const std::string& body) { script_.answers.push_back(Answer{0, 200, body, false}); }
  // back() needs at least one recorded request, so call this only after a call that has sent
  // something.
  std::string sent() const { return script_.sent.back().body; }

  // Members are destroyed in reverse order of declaration, so object_ is released first, then
  // parameter_, and script_ goes last. Keep this order, as object_ is built from the other two.
  Script script_;
  Owned<ISoapParameter> parameter_;
  Owned<IUserInformationManagement> object_;
};

// Each row pairs a bit mask and an optional client with the exact text expected. Bits select the
// members but do not order them: 128 | 16 | 4 | 1 gives three elements, because 16 has no member,
// and they start with the one for bit 1.
TEST_F(UserInformation, GetWritesTheHeaderAndRespondInTableOrder) {
  const std::string all = "<usi:Respond><usi:AuthorizedRightForInternal/><usi:AuthorizedRightForExternal/>"
                          "<usi:AccountRecord/><usi:UserNameForPoolService/><usi:MailAddress/>"
                          "<usi:AuthorizedRight/><usi:EncryptedPasswordForPoolService/></usi:Respond>";
  // A client with neither text set still produces its header element, only an empty one. Passing
  // no client at all leaves the header out.
  const std::string empty_client = "<aug:ClientIdentifier xmlns:aug=\"" + aug() + "\"/>";
  struct Case {
    const char* name;
    // 0 and 16 both select no member, and then the Respond element itself is missing rather than
    // empty.
    long respond;
    bool client;
    const char* version;  // the client's Version and Address (null: unset)
    const char* address;
    std::string header;
    std::string respond_element;
  } cases[] = {
      {"no client, nothing asked for", 0, false, nullptr, nullptr, "", ""},
      {"bit 16 alone has no member", 16, false, nullptr, nullptr, "", ""},
      {"every bit", 0xFF, false, nullptr, nullptr, "", all},
      {"bits given high to low", 128 | 16 | 4 | 1, true, nullptr, nullptr, empty_client,
       "<usi:Respond><usi:AuthorizedRightForInternal/><usi:AccountRecord/>"
       "<usi:EncryptedPasswordForPoolService/></usi:Respond>"},
      {"client with two texts", 64 | 32, true, "1.0", "10.0.0.1",
       "<aug:ClientIdentifier xmlns:aug=\"" + aug() + "\"><aug:Version>1.0</aug:Version>"
       "<aug:Address>10.0.0.1</aug:Address></aug:ClientIdentifier>",
       "<usi:Respond><usi:MailAddress/><usi:AuthorizedRight/></usi:Respond>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer_with(answer("GetUserInformation"));
    // A row that sets version or address must also set client, since the two setters below go
    // through this pointer.
    Owned<IClientIdentifier> client(c.client ? object_->create_client_identifier(nullptr) : nullptr);
    if (c.version) client->set_version(c.version);
    if (c.address) client->set_address(c.address);
    Owned<IPmcPtrList<const char>> ids(NCommon::create_const_char_list(nullptr));
    ids->add_tail("u1");
    Users* read = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(object_->get_user_information(ids.get(), nullptr, nullptr, nullptr, c.respond, &read, &fault,
                                            client.get()),
              0);
    // Takes over the returned list so that it is released at the end of this pass, before the next
    // row's call.
    Owned<Users> held(read);
    EXPECT_EQ(c14n(sent()),
              request("GetUserInformation", "<usi:UserID>u1</usi:UserID>" + c.respond_element, true, c.header));
  }
}

// Builds three records, of which two are sent. The test releases only the outer list; records,
// entries and inner lists are handed on through add_tail and the setters.
TEST_F(UserInformation, SetLeavesOutWhatHoldsNothing) {
  IUserInformationManagement& m = *object_;
  Owned<Users> users(m.create_user_information_list(nullptr));
  // u1: finishing counts with unset entries between set ones; a scan record
  // whose first entry holds only its post-processing.
  IUserInformation* u1 = m.create_user_information(nullptr);
  // The key is written as a UserID element because the key kind says so, hence both are set.
  u1->set_key("u1");
  u1->set_key_kind(UI::kUserId);
  IAccountRecord* account = m.create_account_record(nullptr);
  IScanRecord* scan = m.create_scan_record(nullptr);
  IImpressions* only_post = m.create_impressions(nullptr);
  // Post-processing alone does not make an entry worth sending: the expected ScanRecord has one
  // Impressions element, the one from counted.
  only_post->set_post_processing(UI::kServer);
  scan->get_impressions()->add_tail(only_post);
  IImpressions* counted = m.create_impressions(nullptr);
  counted->set_color_mode(UI::kColorMode);
  counted->set_count(3);
  scan->get_impressions()->add_tail(counted);
  account->set_scan_record(scan);
  // Four entries go in and two Counts come out. The two untouched ones vanish, the 4 is written
  // without a finishingType, and the punch entry keeps its attribute with an empty text. Having
  // either a count or a type is enough to be written.
  IPmcPtrList<ICountsItem>* counts = m.create_counts_list(nullptr);
  counts->add_tail(m.create_counts(nullptr));
  ICountsItem* four = m.create_counts(nullptr);
  four->set_count(4);
  counts->add_tail(four);
  counts->add_tail(m.create_counts(nullptr));
  ICountsItem* punch = m.create_counts(nullptr);
  punch->set_finishing_type(UI::kPunch);
  counts->add_tail(punch);
  account->set_finishing_counts(counts);
  u1->set_account_record(account);
  users->add_tail(u1);
  // u2: a scan record with only post-processing is no account record at all.
  IUserInformation* u2 = m.create_user_information(nullptr);
  u2->set_key("u2");
  u2->set_key_kind(UI::kUserId);
  u2->set_mail_address("u2@example.test");
  // The emptiness works upwards: the only Impressions entry is dropped, which empties the scan
  // record, which empties the account record. What is left of u2 is its UserID and MailAddress.
  IAccountRecord* empty_account = m.create_account_record(nullptr);
  IScanRecord* post_only = m.create_scan_record(nullptr);
  IImpressions* post = m.create_impressions(nullptr);
  post->set_post_processing(UI::kEMail);
  post_only->get_impressions()->add_tail(post);
  empty_account->set_scan_record(post_only);
  u2->set_account_record(empty_account);
  users->add_tail(u2);
  // A record holding nothing: not sent.
  users->add_tail(m.create_user_information(nullptr));

  answer_with(answer("SetUserInformation"));
  Users* answered = nullptr;
  IFault* fault = nullptr;
  IPmcPtrList<IFaultDetail>* faults = nullptr;
  ASSERT_EQ(m.set_user_information(users.get(), &answered, &fault, &faults), 0);
  Owned<Users> held(answered);
  Owned<IPmcPtrList<IFaultDetail>> held_faults(faults);
  EXPECT_EQ(c14n(sent()),
            request("SetUserInformation",
                    "<usi:UserInformation><usi:UserID>u1</usi:UserID><usi:AccountRecord><usi:ScanRecord>"
                    "<usi:Impressions colorMode=\"color\">3</usi:Impressions></usi:ScanRecord>"
                    "<usi:FinishingRecord><usi:Counts>4</usi:Counts><usi:Counts finishingType=\"punch\"></usi:Counts>"
                    "</usi:FinishingRecord></usi:AccountRecord></usi:UserInformation>"
                    "<usi:UserInformation><usi:UserID>u2</usi:UserID>"
                    "<usi:MailAddress>u2@example.test</usi:MailAddress></usi:UserInformation>",
                    false));
}

}  // namespace
