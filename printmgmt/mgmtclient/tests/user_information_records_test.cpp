// User-information records: ownership, set-checks and the wire form both
// ways.
#include "base64.h"
#include "ptr_list.h"
#include "request_writer.h"
#include "string_buffer.h"
#include "user_information_records.h"

#include <fd/xml.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace NVxmi;
using namespace NVxmi::detail;
namespace UI = NVxmi::NUserInformation;

namespace {

// Builds user-information records in memory, writes them as request XML, reads XML back into
// records, and checks both the text and who owns what. The helpers make small records whose
// pointers pass to the list or record they are put into, so only the outermost record is released,
// through UserPtr. write, user_element and read form the round trip: the record goes into a
// request, its UserInformation element is cut out and parsed into a new record. The last tests
// replace owned members and count on the address sanitizer to show a missed or doubled release.
const std::string kNs = "urn:test:user:information";

std::string encrypted_fixture() {
  // A file that cannot be opened gives an empty string here; the test using it asserts that
  // "EncryptedData" occurs, and so stops early.
  std::ifstream in(std::string(FD_TEST_SOURCE_DIR) + "/data/encrypted_data.xml", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string base64(const std::string& bytes) {
  // The sink is released when the function returns; the returned string has copied the text by
  // then.
  CAutoRelease<IPmcStringBuffer<char>> sink(create_string_buffer());
  encode_base64(sink.get(), bytes.data(), bytes.size());
  return sink->c_str();
}

template <class T>
IPmcPtrList<T>* list_of(std::initializer_list<T*> items) {
  // The items belong to the list from add_tail on and go when it is released, so callers pass
  // fresh objects and keep no ownership.
  IPmcPtrList<T>* list = create_release_list<T>();
  for (T* item : items) list->add_tail(item);
  return list;
}

// The caller owns the result until it is put into a list. The mode is not checked, which lets a
// test pass a number without a name, such as 3.
ICounterItem* counter(long mode, long count) {
  auto* c = new CCounterItem;
  c->set_color_mode(mode);
  c->set_count(count);
  return c;
}

IPrintRecord* print_record(long sheets, long impressions) {
  // make() supplies the sheets and impressions lists, so both can be filled straight away.
  // print_record(3, 4) gives 3 duplex sheets and 4 monochrome impressions.
  CPrintRecord* p = CPrintRecord::make();
  auto* s = new CSheetsItem;
  s->set_count_type(UI::kDuplex);
  s->set_count(sheets);
  p->get_sheets()->add_tail(s);
  p->get_impressions()->add_tail(counter(UI::kMonochromeMode, impressions));
  return p;
}

// A record with every member and every counter kind set.
IUserInformation* full_record() {
  auto* user = new CUserInformation;
  user->set_key("alice");
  user->set_key_kind(UI::kUserId);
  // Records that hold lists come from make(), which puts the empty lists in; those without are
  // created with new.
  CAuthorizedRight* internal = CAuthorizedRight::make();
  internal->set_service(UI::kCopy);
  internal->set_color_mode_restriction(UI::kLimitedColorAndMonochrome);
  internal->get_limits()->add_tail(counter(UI::kColorMode, 100));
  internal->get_limits()->add_tail(counter(UI::kLimitedColorMode, 20));
  user->set_internal_rights(list_of<IAuthorizedRight>({internal}));
  auto* external = new CAuthorizedRightExternal;
  external->set_service(UI::kFax);
  auto* authority = new CAuthority;
  // Set to false explicitly: a false that was set must be written, unlike a flag never touched.
  authority->set_color(false);
  authority->set_monochrome(true);
  authority->set_limited_color(true);
  external->set_authority(authority);
  user->set_external_rights(list_of<IAuthorizedRightExternal>({external}));

  auto* account = new CAccountRecord;
  account->set_copy_record(print_record(3, 4));
  account->set_print_record(print_record(5, 6));
  CScanRecord* scan = CScanRecord::make();
  auto* scanned = new CImpressions;
  scanned->set_color_mode(UI::kColorMode);
  scanned->set_post_processing(UI::kEMail);
  scanned->set_count(7);
  scan->get_impressions()->add_tail(scanned);
  account->set_scan_record(scan);
  CFaxRecord* fax = CFaxRecord::make();
  auto* send = new CSendRecord;
  // Neighbouring counts differ from here on (1, 2, 3 for sending, 8, 9, 10 for receiving, then 11
  // and 12), so two members swapped by the writer or the reader would show in the text.
  send->set_type(UI::kIFax);
  send->set_count(1);
  send->set_impressions(2);
  send->set_call_rate(3);
  fax->get_send_records()->add_tail(send);
  auto* receive = new CReceiveRecord;
  receive->set_type(UI::kPolling);
  receive->set_count(8);
  receive->set_print_record(print_record(9, 10));
  fax->get_receive_records()->add_tail(receive);
  fax->set_call_rate(11);
  account->set_fax_record(fax);
  auto* staple = new CCountsItem;
  staple->set_finishing_type(UI::kStaple);
  staple->set_count(12);
  account->set_finishing_counts(list_of<ICountsItem>({staple}));
  // From here the user owns the account and the records below it; releasing the user frees the
  // whole tree.
  user->set_account_record(account);

  user->set_pool_service_user_name("pool-alice");
  user->set_mail_address("alice@example.test");
  user->set_pool_service_password("s3cret");
  return user;
}

// What write_user_information writes for USER inside the operation element,
// and its result.
std::string write(const IUserInformation& user, bool encryption = true, long* result = nullptr) {
  // The code is carried out of the callback by reference, as written() returns only the XML. It
  // starts at -1, so a callback that never ran counts as a failure.
  long code = -1;
  std::string xml = qvvxmi_test::written(kNs, "usi", [&](CLoggedSerializer& out) {
    code = write_user_information(out, kNs, "usi", user, encryption);
  });
  // A caller that passes no result expects success, and it is checked here; one that passes a
  // pointer judges the code itself.
  if (result) {
    *result = code;
  } else {
    EXPECT_EQ(code, 0);
  }
  return xml;
}

// The XML of the written UserInformation element ("" when none).
std::string user_element(const std::string& request) {
  fd::xml::Document doc;
  EXPECT_TRUE(doc.loadXML(request)) << request;
  // The query needs a prefix of its own bound to kNs; the prefix used in the request does not
  // count for it.
  doc.setProperty("SelectionNamespaces", "xmlns:u='" + kNs + "'");
  fd::xml::Node node = doc.selectSingleNode("//u:UserInformation");
  return node ? node.xml() : std::string();
}

// ANSWER's UserInformation element (in any namespace) read back.
IUserInformation* read(const std::string& answer) {
  fd::xml::Document doc;
  EXPECT_TRUE(doc.loadXML(answer)) << answer;
  // Stays null when nothing is read, and otherwise belongs to the caller, who wraps it in a
  // UserPtr.
  IUserInformation* user = nullptr;
  EXPECT_EQ(read_user_information(doc.documentElement(), &user), 0);
  return user;
}

struct Released {
  void operator()(IUserInformation* u) const { u->release(); }
};
using UserPtr = std::unique_ptr<IUserInformation, Released>;

}  // namespace

// Writes the record, reads the element back and writes the result again; the two texts must match
// character by character, so a member lost or reordered on the way shows without a getter check
// for each one.
TEST(UserInformationRecords, FullRecordWrittenReadAndWrittenAgainIsEqual) {
  UserPtr user(full_record());
  std::string first = user_element(write(*user));
  ASSERT_FALSE(first.empty());
  // A few of the wire's names and orders.
  for (const char* part : {"<usi:UserID>alice</usi:UserID><usi:AuthorizedRightForInternal><usi:Service>copy",
                           "<usi:ColorModeRestriction>limitedColorAndMonochrome</usi:ColorModeRestriction>"
                           "<usi:ImpressionsLimit colorMode=\"color\">100</usi:ImpressionsLimit>",
                           "<usi:Authority colorMode=\"color\">false</usi:Authority>",
                           "<usi:Sheets countType=\"duplex\">3</usi:Sheets>",
                           "<usi:Impressions colorMode=\"color\" postProcessing=\"e-mail\">7</usi:Impressions>",
                           "<usi:SendRecord sendType=\"iFAX\"><usi:Count>1</usi:Count><usi:Impressions>2"
                           "</usi:Impressions><usi:CallRate>3</usi:CallRate></usi:SendRecord>",
                           "<usi:ReceiveRecord receiveType=\"polling\"><usi:Count>8</usi:Count><usi:PrintRecord>",
                           "</usi:ReceiveRecord><usi:CallRate>11</usi:CallRate></usi:FAXRecord><usi:FinishingRecord>"
                           "<usi:Counts finishingType=\"staple\">12</usi:Counts></usi:FinishingRecord>",
                           "<usi:MailAddress>alice@example.test</usi:MailAddress>"
                           "<usi:PasswordForPoolService>s3cret</usi:PasswordForPoolService></usi:UserInformation>"})
    EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;

  UserPtr back(read(first));
  ASSERT_TRUE(back);
  bool present = false;
  EXPECT_EQ(back->get_key_kind(&present), UI::kUserId);
  EXPECT_TRUE(present);
  // The password is never read back; everything else is the same.
  EXPECT_EQ(back->get_pool_service_password(), nullptr);
  // Put back by hand, as the second text would otherwise lack PasswordForPoolService and differ
  // from the first.
  back->set_pool_service_password("s3cret");
  EXPECT_EQ(user_element(write(*back)), first);
}

TEST(UserInformationRecords, WhatIsLeftOutOfARequest) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to plain function pointers.
    void (*shape)(CUserInformation&);
    const char* present;  // in the element; null: no element at all
    // Null when there is nothing to look for.
    const char* absent;
  } cases[] = {
      {"key without kind", [](CUserInformation& u) { u.set_key("bob"); u.set_mail_address("m"); },
       "<usi:MailAddress>m</usi:MailAddress>", "bob"},
      {"nothing set", [](CUserInformation&) {}, nullptr, nullptr},
      {"unnamed colour mode",
       [](CUserInformation& u) {
         CAuthorizedRight* r = CAuthorizedRight::make();
         // Mode 3 has no name on the wire: the limit of 50 is still written, without a colorMode
         // attribute.
         r->get_limits()->add_tail(counter(3, 50));
         u.set_internal_rights(list_of<IAuthorizedRight>({r}));
       },
       "<usi:ImpressionsLimit>50</usi:ImpressionsLimit>", "colorMode"},
      {"finishing entries unset and scan with post-processing only",
       [](CUserInformation& u) {
         auto* account = new CAccountRecord;
         // An entry with nothing set and a scan with neither count nor colour mode are not worth
         // writing, so the AccountRecord around them goes too. The mail address keeps the
         // UserInformation element itself alive.
         account->set_finishing_counts(list_of<ICountsItem>({new CCountsItem}));
         CScanRecord* scan = CScanRecord::make();
         auto* only = new CImpressions;
         only->set_post_processing(UI::kServer);
         scan->get_impressions()->add_tail(only);
         account->set_scan_record(scan);
         u.set_account_record(account);
         u.set_mail_address("m");
       },
       "<usi:MailAddress>m</usi:MailAddress>", "AccountRecord"},
      {"finishing record around the set entries only",
       [](CUserInformation& u) {
         auto* account = new CAccountRecord;
         auto* set = new CCountsItem;
         set->set_count(4);
         auto* punch = new CCountsItem;
         punch->set_finishing_type(UI::kPunch);
         // Two of the four entries are untouched and leave no trace. The one with a count of 4 is
         // written without a type, and the punch entry without a count becomes an empty element;
         // the order stays.
         account->set_finishing_counts(list_of<ICountsItem>({new CCountsItem, set, new CCountsItem, punch}));
         u.set_account_record(account);
       },
       "<usi:FinishingRecord><usi:Counts>4</usi:Counts><usi:Counts finishingType=\"punch\"/>"
       "</usi:FinishingRecord></usi:AccountRecord>",
       nullptr},
      {"received fax with counts but no print part",
       [](CUserInformation& u) {
         auto* account = new CAccountRecord;
         CFaxRecord* fax = CFaxRecord::make();
         auto* receive = new CReceiveRecord;
         // Only the count is set, so the receive record is written without a PrintRecord inside
         // it.
         receive->set_count(2);
         fax->get_receive_records()->add_tail(receive);
         account->set_fax_record(fax);
         u.set_account_record(account);
       },
       "<usi:FAXRecord><usi:ReceiveRecord><usi:Count>2</usi:Count></usi:ReceiveRecord></usi:FAXRecord>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserPtr user(new CUserInformation);
    // The holder keeps the interface while the shaping functions take the class; the cast is valid
    // because the object was created as CUserInformation just above.
    c.shape(static_cast<CUserInformation&>(*user));
    std::string element = user_element(write(*user));
    if (!c.present) {
      EXPECT_EQ(element, "");
      // has_value has to agree with the writer: a record that yields no element has no value.
      EXPECT_FALSE(has_value(*user));
      continue;
    }
    EXPECT_NE(element.find(c.present), std::string::npos) << element;
    if (c.absent) {
      EXPECT_EQ(element.find(c.absent), std::string::npos) << element;
    }
  }
}

TEST(UserInformationRecords, EncryptedPoolServicePassword) {
  const std::string fixture = encrypted_fixture();
  ASSERT_NE(fixture.find("EncryptedData"), std::string::npos);
  UserPtr user(new CUserInformation);
  user->set_key("carol");
  user->set_key_kind(UI::kSpecialUserId);
  user->set_pool_service_password("plain");
  // Setting the encrypted password drops the plain one, so a record holds one of the two at a time
  // and a request cannot carry both.
  user->set_encrypted_pool_service_password(base64(fixture).c_str());
  EXPECT_EQ(user->get_pool_service_password(), nullptr);  // the later one wins

  std::string element = user_element(write(*user));
  EXPECT_EQ(element.find("PasswordForPoolService>plain"), std::string::npos);
  fd::xml::Document doc;
  ASSERT_TRUE(doc.loadXML(element));
  doc.setProperty("SelectionNamespaces",
                  "xmlns:u='" + kNs + "' xmlns:xenc='http://www.w3.org/2001/04/xmlenc#'");
  // The key kind chooses the element name: kSpecialUserId gives SpecialUserID where kUserId gives
  // UserID.
  EXPECT_TRUE(doc.selectSingleNode("/u:UserInformation/u:SpecialUserID"));
  // The element goes in as XML and comes back as the same Base64 text.
  ASSERT_TRUE(doc.selectSingleNode("//u:EncryptedPasswordForPoolService/xenc:EncryptedData"));
  UserPtr back(read(element));
  ASSERT_NE(back->get_encrypted_pool_service_password(), nullptr);
  UserPtr again(read(element));
  // Two separate readings of one element, each written out again, must give the same text.
  EXPECT_EQ(user_element(write(*back)), user_element(write(*again)));

  // Encryption switched off is refused with -7, a bad text with -2. An empty text counts as set
  // and is refused too. The last row decodes to markup that would close the surrounding element
  // early, so the writer has to insist on exactly one EncryptedData element.
  struct Case {
    const char* name;
    std::string text;
    bool encryption;
    long want;
  } cases[] = {
      {"encryption off", base64(fixture), false, -7},
      {"empty", "", true, -2},
      {"not Base64", "***", true, -2},
      {"not one EncryptedData element", base64(fixture + "<x/>"), true, -2},
      {"plain text", base64("</usi:EncryptedPasswordForPoolService><usi:X>"), true, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserPtr refused(new CUserInformation);
    // The mail address alone would be enough for an element, so its absence below shows that a
    // refusal drops the whole record and does not just skip the password.
    refused->set_mail_address("m");
    refused->set_encrypted_pool_service_password(c.text.c_str());
    long result = 0;
    std::string request = write(*refused, c.encryption, &result);
    EXPECT_EQ(result, c.want);
    EXPECT_EQ(request.find("UserInformation"), std::string::npos) << request;
  }
}

TEST(UserInformationRecords, ReadingAnswers) {
  // The namespace is an arbitrary one: elements are matched by their local names.
  UserPtr user(read(
      "<UserInformation xmlns='urn:any'><SpecialUserID>guest</SpecialUserID>"
      "<AuthorizedRightForInternal><Service>scanner</Service><ColorModeRestriction>prohibit</ColorModeRestriction>"
      "<ImpressionsLimit colorMode='sepia'> 12abc</ImpressionsLimit><ImpressionsLimit>x</ImpressionsLimit>"
      "</AuthorizedRightForInternal>"
      "<AuthorizedRightForExternal><Authority colorMode='color'>TRUE</Authority>"
      "<Authority colorMode='monochrome'>true</Authority><Authority>true</Authority></AuthorizedRightForExternal>"
      "<AuthorizedRight>first</AuthorizedRight><AuthorizedRight><a>second</a></AuthorizedRight>"
      "<KerberosUserNameForScanService>k</KerberosUserNameForScanService>"
      "<EncryptedPasswordForPoolService>no element here</EncryptedPasswordForPoolService>"
      "<MailAddress>g@example.test</MailAddress></UserInformation>"));
  ASSERT_TRUE(user);
  bool present = false;
  EXPECT_STREQ(user->get_key(), "guest");
  EXPECT_EQ(user->get_key_kind(&present), UI::kSpecialUserId);
  EXPECT_STREQ(user->get_mail_address(), "g@example.test");
  // The element is there but holds plain text and no XML element, so it is treated as not given.
  EXPECT_EQ(user->get_encrypted_pool_service_password(), nullptr);
  ASSERT_NE(user->get_authorized_right(), nullptr);
  // The element occurs twice and the last one wins, kept as its own XML with the namespace
  // declaration added.
  EXPECT_STREQ(user->get_authorized_right()->get_text(),
               "<AuthorizedRight xmlns=\"urn:any\"><a>second</a></AuthorizedRight>");

  std::vector<IAuthorizedRight*> internal;
  // The vector receives borrowed pointers; the items still belong to the list and must not be
  // released here.
  ASSERT_EQ(list_items(user->get_internal_rights(), internal), 0);
  ASSERT_EQ(internal.size(), 1u);
  // A name outside its set leaves the member unset rather than 0 ("print").
  internal[0]->get_service(&present);
  EXPECT_FALSE(present);
  EXPECT_EQ(internal[0]->get_color_mode_restriction(&present), UI::kProhibit);
  std::vector<ICounterItem*> limits;
  ASSERT_EQ(list_items(internal[0]->get_limits(), limits), 0);
  ASSERT_EQ(limits.size(), 2u);
  // Leading blanks are skipped and reading stops at the first character that is not a digit, so "
  // 12abc" gives 12.
  EXPECT_EQ(limits[0]->get_count(nullptr), 12);
  limits[0]->get_color_mode(&present);
  EXPECT_FALSE(present);
  // The text "x" reads as 0 but the count is present, because the element was there; an unknown
  // name, in contrast, leaves its member unset.
  EXPECT_EQ(limits[1]->get_count(&present), 0);
  EXPECT_TRUE(present);

  std::vector<IAuthorizedRightExternal*> external;
  ASSERT_EQ(list_items(user->get_external_rights(), external), 0);
  ASSERT_EQ(external.size(), 1u);
  IAuthority* authority = external[0]->get_authority();
  ASSERT_NE(authority, nullptr);
  EXPECT_FALSE(authority->get_color(&present));  // "TRUE" is not "true"
  EXPECT_TRUE(present);
  EXPECT_TRUE(authority->get_monochrome(&present));
  // The third Authority has no colorMode, so it belongs to none of the three flags and is ignored.
  authority->get_limited_color(&present);
  EXPECT_FALSE(present);

  // Atol's reading of numbers, held to 32 bits.
  struct Number {
    const char* text;
    long want;
  } numbers[] = {{"42", 42}, {"  -7", -7}, {"+3x", 3}, {"x3", 0}, {"", 0}, {"99999999999", 2147483647}};
  // "+3x" gives 3 and "x3" gives 0. "99999999999" is held at 2147483647, the largest signed 32-bit
  // value, so the result does not depend on how wide long is.
  for (const Number& n : numbers) EXPECT_EQ(read_number(n.text), n.want) << n.text;
}

TEST(UserInformationRecords, OwnedMembersAreReleasedOnceWhenReplaced) {
  UserPtr user(new CUserInformation);
  auto* account = new CAccountRecord;
  user->set_account_record(account);
  // The setter has to compare before it releases; otherwise it would free the very record it is
  // about to keep, and the getter below would return a dead pointer.
  user->set_account_record(account);  // the same record: kept
  EXPECT_EQ(user->get_account_record(), account);
  user->set_account_record(new CAccountRecord);  // the old one released (checked under ASan)
  CAuthorizedRight* right = CAuthorizedRight::make();
  IPmcPtrList<ICounterItem>* limits = right->get_limits();
  // A null list is refused so that get_limits() keeps returning a list that callers can add to
  // without a check.
  right->set_limits(nullptr);  // ignored
  EXPECT_EQ(right->get_limits(), limits);
  user->set_internal_rights(list_of<IAuthorizedRight>({right}));
  // Releases the first list and with it right and its limits; neither pointer may be used after
  // this line.
  user->set_internal_rights(create_release_list<IAuthorizedRight>());
  EXPECT_EQ(user->get_internal_rights()->get_count(), 0u);
}

namespace {

// Sets A twice (the one held is kept), then B (A released); the owner's end
// releases B.  A release missed or done twice shows under the address
// sanitizer; the getters show which one is held.
template <class Owner, class Member>
void replace(Owner& owner, Member* (Owner::*get)() const, void (Owner::*set)(Member*), Member* a, Member* b) {
  (owner.*set)(a);
  (owner.*set)(a);
  EXPECT_EQ((owner.*get)(), a);
  (owner.*set)(b);
  EXPECT_EQ((owner.*get)(), b);
}

IPmcPtrList<ICounterItem>* counters() { return list_of<ICounterItem>({counter(UI::kColorMode, 1)}); }

template <class T>
std::vector<T*> items_of(IPmcPtrList<T>* list) {
  std::vector<T*> items;
  // Fills in borrowed pointers. The callers use at(0), which throws on an empty list instead of
  // reading past its end.
  list_items(list, items);
  return items;
}

}  // namespace

TEST(UserInformationRecords, EveryOwnedMemberIsReleasedOnceWhenReplaced) {
  // Each kind of record is made, held and released here at least once.
  UserPtr user(new CUserInformation);
  // A factory and not a shared object, because replace() hands two different objects to the owner
  // and each is released on its own.
  auto right = [] {
    CAuthorizedRight* r = CAuthorizedRight::make();
    r->set_limits(counters());
    return r;
  };
  // The template arguments are spelled out because concrete pointers, such as the CStringItem ones
  // below, would otherwise be deduced as a different type from the interface in the getter and
  // setter.
  replace<IUserInformation, IPmcPtrList<IAuthorizedRight>>(
      *user, &IUserInformation::get_internal_rights, &IUserInformation::set_internal_rights,
      list_of<IAuthorizedRight>({right()}), list_of<IAuthorizedRight>({right()}));
  auto external = [] {
    auto* r = new CAuthorizedRightExternal;
    r->set_authority(new CAuthority);
    return r;
  };
  replace<IUserInformation, IPmcPtrList<IAuthorizedRightExternal>>(
      *user, &IUserInformation::get_external_rights, &IUserInformation::set_external_rights,
      list_of<IAuthorizedRightExternal>({external()}), list_of<IAuthorizedRightExternal>({external()}));
  auto text = [](const char* t) {
    auto* s = new CStringItem;
    s->set_text(t);
    return s;
  };
  replace<IUserInformation, IStringItem>(*user, &IUserInformation::get_authorized_right,
                                         &IUserInformation::set_authorized_right, text("a"), text("b"));

  auto* account = new CAccountRecord;
  // The user owns the account from here; the local pointer stays usable because the account is not
  // replaced again in this test.
  user->set_account_record(account);
  replace<IAccountRecord, IPrintRecord>(*account, &IAccountRecord::get_copy_record, &IAccountRecord::set_copy_record,
                                        print_record(1, 2), print_record(3, 4));
  replace<IAccountRecord, IPrintRecord>(*account, &IAccountRecord::get_print_record,
                                        &IAccountRecord::set_print_record, print_record(1, 2), print_record(3, 4));
  replace<IAccountRecord, IScanRecord>(*account, &IAccountRecord::get_scan_record, &IAccountRecord::set_scan_record,
                                       CScanRecord::make(), CScanRecord::make());
  replace<IAccountRecord, IFaxRecord>(*account, &IAccountRecord::get_fax_record, &IAccountRecord::set_fax_record,
                                      CFaxRecord::make(), CFaxRecord::make());
  replace<IAccountRecord, IPmcPtrList<ICountsItem>>(
      *account, &IAccountRecord::get_finishing_counts, &IAccountRecord::set_finishing_counts,
      list_of<ICountsItem>({new CCountsItem}), list_of<ICountsItem>({new CCountsItem}));

  // Fetched anew after the replacement above: the first print record is already released and the
  // second is now the one held.
  IPrintRecord* print = account->get_print_record();
  replace<IPrintRecord, IPmcPtrList<ISheetsItem>>(*print, &IPrintRecord::get_sheets, &IPrintRecord::set_sheets,
                                                  list_of<ISheetsItem>({new CSheetsItem}),
                                                  list_of<ISheetsItem>({new CSheetsItem}));
  replace<IPrintRecord, IPmcPtrList<ICounterItem>>(*print, &IPrintRecord::get_impressions,
                                                   &IPrintRecord::set_impressions, counters(), counters());
  IScanRecord* scan = account->get_scan_record();
  replace<IScanRecord, IPmcPtrList<IImpressions>>(*scan, &IScanRecord::get_impressions, &IScanRecord::set_impressions,
                                                  list_of<IImpressions>({new CImpressions}),
                                                  list_of<IImpressions>({new CImpressions}));
  // The same holds for the fax record: the getter gives the one set last, and its two lists are
  // then replaced in turn.
  IFaxRecord* fax = account->get_fax_record();
  replace<IFaxRecord, IPmcPtrList<ISendRecord>>(*fax, &IFaxRecord::get_send_records, &IFaxRecord::set_send_records,
                                                list_of<ISendRecord>({new CSendRecord}),
                                                list_of<ISendRecord>({new CSendRecord}));
  auto receive = [] {
    auto* r = new CReceiveRecord;
    r->set_print_record(print_record(5, 6));
    return r;
  };
  replace<IFaxRecord, IPmcPtrList<IReceiveRecord>>(*fax, &IFaxRecord::get_receive_records,
                                                   &IFaxRecord::set_receive_records,
                                                   list_of<IReceiveRecord>({receive()}),
                                                   list_of<IReceiveRecord>({receive()}));
  // Borrowed from the second receive list, the one still held. Replacing its print record also
  // releases the one that receive() put in.
  IReceiveRecord* received = items_of(fax->get_receive_records()).at(0);
  replace<IReceiveRecord, IPrintRecord>(*received, &IReceiveRecord::get_print_record,
                                        &IReceiveRecord::set_print_record, print_record(7, 8), print_record(9, 10));
  // Goes back to the rights set at the start of the test, whose second lists are still held by the
  // user, to replace members one level deeper.
  IAuthorizedRightExternal* held = items_of(user->get_external_rights()).at(0);
  replace<IAuthorizedRightExternal, IAuthority>(*held, &IAuthorizedRightExternal::get_authority,
                                                &IAuthorizedRightExternal::set_authority, new CAuthority,
                                                new CAuthority);
  IAuthorizedRight* limited = items_of(user->get_internal_rights()).at(0);
  replace<IAuthorizedRight, IPmcPtrList<ICounterItem>>(*limited, &IAuthorizedRight::get_limits,
                                                       &IAuthorizedRight::set_limits, counters(), counters());
  // Belongs to no record, so it is released by hand at the end.
  auto* client = new CClientIdentifier;
  client->set_version("1");
  client->set_version("2");  // the text held before is freed
  EXPECT_STREQ(client->get_version(), "2");
  client->release();
}
