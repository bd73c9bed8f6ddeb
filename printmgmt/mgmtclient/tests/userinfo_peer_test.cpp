// The user-information interface against the device simulator: records set
// and read back, the request's header and Respond order, paging with its
// observer.
#include "jobtemplate_peer.h"

#include <fd/testsupport.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qvvxmi_test;
using namespace NVxmi;
namespace UI = NVxmi::NUserInformation;
using Users = IPmcPtrList<IUserInformation>;

// Gives the tests a management object made from their parameter, the service's namespace and a way
// to fill the device's store directly, without going through the interface.
class UserInfoPeer : public DevicePeer {
 protected:
  static Owned<IUserInformationManagement> make(const ISoapParameter& p) {
    // A start value other than 0 makes the check below fail if the create function leaves the
    // result untouched.
    long result = -1;
    Owned<IUserInformationManagement> m(NCommon::create_user_information_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }
  static std::string ns() { return device().service_namespace("/2003/12/vxm/management/user/information"); }
  // N plain users "u01" ... in the store.
  static void seed_users(int n) {
    std::string users;
    for (int i = 1; i <= n; ++i) {
      // Two digits with zero padding keep text order and number order the same up to 99 users; the
      // paging test relies on "u25" being the 25th.
      char key[16];
      std::snprintf(key, sizeof key, "u%02d", i);
      // The record's XML sits inside a JSON string. It holds no quotes or backslashes, so it needs
      // no escaping.
      users += std::string(i > 1 ? "," : "") + R"({"key": ")" + key +
               R"(", "special": false, "xml": "<UserInformation><UserID>)" + key +
               R"(</UserID><MailAddress>m</MailAddress></UserInformation>"})";
    }
    device().seed(R"({"UserInformation": {"users": [)" + users + "]}}");
  }
};

// A record holding one of every kind, made through the interface.
IUserInformation* full_record(IUserInformationManagement& m) {
  // Returned as a plain pointer: the caller has to hand it on, as the tests do by adding it to a
  // list they own.
  IUserInformation* user = m.create_user_information(nullptr);
  user->set_key("alice");
  user->set_key_kind(UI::kUserId);
  // One internal right for copying with a limit of 100 in colour. The limits list is already there
  // in the right, while the list of rights is created separately and set on the user.
  IAuthorizedRight* right = m.create_authorized_right_internal(nullptr);
  right->set_service(UI::kCopy);
  ICounterItem* limit = m.create_counter_item(nullptr);
  limit->set_color_mode(UI::kColorMode);
  limit->set_count(100);
  right->get_limits()->add_tail(limit);
  IPmcPtrList<IAuthorizedRight>* rights = m.create_authorized_right_internal_list(nullptr);
  rights->add_tail(right);
  user->set_internal_rights(rights);
  // The account record nests deepest on the fax side: fax record, receive record, print record,
  // sheets entry. Each level is attached to its parent here, so the read-back can follow the same
  // path down to the count of 9.
  IAccountRecord* account = m.create_account_record(nullptr);
  IFaxRecord* fax = m.create_fax_record(nullptr);
  IReceiveRecord* receive = m.create_receive_record(nullptr);
  receive->set_type(UI::kPolling);
  IPrintRecord* print = m.create_print_record(nullptr);
  ISheetsItem* sheets = m.create_counter_item_second(nullptr);
  sheets->set_count_type(UI::kReverse);
  sheets->set_count(9);
  print->get_sheets()->add_tail(sheets);
  receive->set_print_record(print);
  fax->get_receive_records()->add_tail(receive);
  account->set_fax_record(fax);
  IScanRecord* scan = m.create_scan_record(nullptr);
  IImpressions* impressions = m.create_impressions(nullptr);
  impressions->set_color_mode(UI::kMonochromeMode);
  // Unlike a record with post-processing alone, this entry has a count, so the scan record is sent
  // and can be read back.
  impressions->set_count(7);
  scan->get_impressions()->add_tail(impressions);
  account->set_scan_record(scan);
  IPmcPtrList<ICountsItem>* counts = m.create_counts_list(nullptr);
  ICountsItem* booklet = m.create_counts(nullptr);
  booklet->set_finishing_type(UI::kBooklet);
  booklet->set_count(2);
  counts->add_tail(booklet);
  account->set_finishing_counts(counts);
  user->set_account_record(account);
  user->set_mail_address("alice@example.test");
  // The name and password differ clearly from other values, because the log test searches the
  // whole log text for them.
  user->set_pool_service_user_name("pool-alice");
  user->set_pool_service_password("p00l-secret");
  return user;
}

// Writes one full record and reads it back through the same object, so a value has to survive
// writing, the device's store and reading. This is done once per transport.
TEST_F(UserInfoPeer, SetAndReadBackOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
    // The device is emptied before each pass so that the HTTPS pass cannot read the record stored
    // over HTTP; the account is added after that.
    device().reset();
    device().add_user(kUser, kPassword);
    auto p = parameter(tls);
    auto m = make(*p);
    Owned<Users> users(m->create_user_information_list(nullptr));
    users->add_tail(full_record(*m));
    users->add_tail(m->create_user_information(nullptr));  // holds nothing: left out
    Users* answered = nullptr;
    IFault* fault = nullptr;
    IPmcPtrList<IFaultDetail>* item_faults = nullptr;
    ASSERT_EQ(m->set_user_information(users.get(), &answered, &fault, &item_faults), 0);
    Owned<Users> set(answered);
    Owned<IPmcPtrList<IFaultDetail>> faults(item_faults);
    // Two records were in the list but one was sent, so one is answered.
    EXPECT_EQ(items(set.get()).size(), 1u);
    EXPECT_EQ(items(faults.get()).size(), 0u);
    Body request(served().back().body, {{"usi", ns()}});
    EXPECT_EQ(request.count("//usi:SetUserInformation/usi:UserInformation"), 1);
    EXPECT_EQ(request.text("//usi:PasswordForPoolService"), "p00l-secret");

    Owned<IPmcPtrList<const char>> ids(NCommon::create_const_char_list(nullptr));
    ids->add_tail("alice");
    Users* got = nullptr;
    // 0xFF asks for all members at once; bit 16 is among them but stands for none.
    ASSERT_EQ(m->get_user_information(ids.get(), nullptr, nullptr, nullptr, 0xFF, &got, &fault, nullptr), 0);
    Owned<Users> read(got);
    auto list = items(read.get());
    ASSERT_EQ(list.size(), 1u);
    IUserInformation* alice = list[0];
    EXPECT_STREQ(alice->get_key(), "alice");
    EXPECT_STREQ(alice->get_mail_address(), "alice@example.test");
    EXPECT_STREQ(alice->get_pool_service_user_name(), "pool-alice");
    auto rights = items(alice->get_internal_rights());
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_EQ(rights[0]->get_service(nullptr), UI::kCopy);
    // The sizes are asserted, not just expected, before an entry is taken by position. A failure
    // then ends the test instead of reading past the end of an empty list.
    ASSERT_EQ(items(rights[0]->get_limits()).size(), 1u);
    EXPECT_EQ(items(rights[0]->get_limits())[0]->get_count(nullptr), 100);
    IAccountRecord* account = alice->get_account_record();
    // From here each nested record is first asserted to be present, since the next line goes
    // through its pointer.
    ASSERT_NE(account, nullptr);
    ASSERT_NE(account->get_fax_record(), nullptr);
    auto receives = items(account->get_fax_record()->get_receive_records());
    ASSERT_EQ(receives.size(), 1u);
    EXPECT_EQ(receives[0]->get_type(nullptr), UI::kPolling);
    ASSERT_NE(receives[0]->get_print_record(), nullptr);
    auto sheets = items(receives[0]->get_print_record()->get_sheets());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->get_count_type(nullptr), UI::kReverse);
    EXPECT_EQ(sheets[0]->get_count(nullptr), 9);
    ASSERT_NE(account->get_scan_record(), nullptr);
    EXPECT_EQ(items(account->get_scan_record()->get_impressions())[0]->get_count(nullptr), 7);
    auto counts = items(account->get_finishing_counts());
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0]->get_finishing_type(nullptr), UI::kBooklet);
    // As with the user service, the HTTP path has an Anonymous part that the HTTPS path lacks.
    EXPECT_EQ(served().back().path, tls ? "/vxm/Management/UserInformation" : "/vxm/Management/Anonymous/UserInformation");
  }
}

// Uses one client object for two requests, first empty and then with both texts, and ends with
// calls that must be refused.
TEST_F(UserInfoPeer, RequestHeaderRespondAndRefusals) {
  seed_users(3);
  auto p = parameter(false);
  auto m = make(*p);
  IFault* fault = nullptr;
  Users* got = nullptr;
  Owned<IClientIdentifier> client(m->create_client_identifier(nullptr));
  Owned<IPmcPtrList<const char>> special(NCommon::create_const_char_list(nullptr));
  special->add_tail("guest");
  Owned<IPmcStringBuffer<char>> context(NCommon::create_context(nullptr));
  // 5 is the length of "ctx-1" without its terminator.
  context->assign("ctx-1", 5);
  // Bits 128, 1, 16 (no member) and 4: written in table order.
  ASSERT_EQ(m->get_user_information(nullptr, nullptr, special.get(), context.get(), 128 | 1 | 16 | 4, &got, &fault,
                                    client.get()),
            0);
  Owned<Users> read(got);
  // The call receives the buffer itself, so this checks that the text is still the same
  // afterwards.
  EXPECT_STREQ(context->c_str(), "ctx-1");
  const std::string aug = device().service_namespace("/2005/02/solvane/authenticationagent/1.00");
  Body request(served().back().body, {{"usi", ns()}, {"aug", aug}});
  EXPECT_EQ(request.count("//aug:ClientIdentifier[not(node())]"), 1);
  EXPECT_EQ(request.text("//usi:GetUserInformation/usi:SpecialUserID"), "guest");
  EXPECT_EQ(request.text("//usi:GetUserInformation/usi:Context"), "ctx-1");
  // Joins the names of the children in document order, each followed by a space, so one comparison
  // covers both which elements are there and their order. This is why the expected text ends with
  // a space.
  std::string respond;
  for (fd::xml::Node n = request.node("//usi:Respond").firstChild(); n; n = n.nextSibling())
    respond += n.baseName() + " ";
  EXPECT_EQ(respond, "AuthorizedRightForInternal AccountRecord EncryptedPasswordForPoolService ");

  client->set_version("1.0");
  client->set_address("10.0.0.1");
  // Bit 16 alone selects no member, so the request must have no Respond element. Without IDs or a
  // scope all three seeded users are returned.
  ASSERT_EQ(m->get_user_information(nullptr, nullptr, nullptr, nullptr, 16, &got, &fault, client.get()), 0);
  Owned<Users> all(got);
  EXPECT_EQ(items(all.get()).size(), 3u);
  Body second(served().back().body, {{"usi", ns()}, {"aug", aug}});
  EXPECT_EQ(second.text("//aug:ClientIdentifier/aug:Version"), "1.0");
  EXPECT_EQ(second.text("//aug:ClientIdentifier/aug:Address"), "10.0.0.1");
  EXPECT_EQ(second.count("//aug:ClientIdentifier/*"), 2);
  EXPECT_EQ(second.count("//usi:Respond"), 0);

  // Refused before anything is sent.
  device().clear_requests();
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  scope->set_from("u01");
  Owned<IPmcPtrList<const char>> ids(NCommon::create_const_char_list(nullptr));
  ids->add_tail("u01");
  // IDs and a scope exclude each other, and a place for the result and a list to send are
  // required. Each breach gives -2, and the device must have seen no request.
  EXPECT_EQ(m->get_user_information(ids.get(), scope.get(), nullptr, nullptr, 0, &got, &fault, nullptr), -2);
  EXPECT_EQ(m->get_user_information(ids.get(), nullptr, nullptr, nullptr, 0, nullptr, &fault, nullptr), -2);
  EXPECT_EQ(m->set_user_information(nullptr, &got, &fault, nullptr), -2);
  EXPECT_TRUE(served().empty());
}

// Keeps the counts in the order they were reported, which lets a test compare the whole course of
// a run. Its return value decides whether the run continues.
class Observer : public ISplitProgressObserver {
 public:
  explicit Observer(int stop_after = -1) : stop_after_(stop_after) {}
  long on_progress(unsigned long count) override {
    heard.push_back(count);
    // Compares the number of calls so far, this one included, with the limit: 1 cancels at the
    // first window, and the default of -1 is never reached.
    return static_cast<int>(heard.size()) == stop_after_ ? 1 : 0;
  }
  std::vector<unsigned long> heard;

 private:
  int stop_after_;
};

// Reads 25 of 30 records in windows of 10, then checks two ways in which a paged run ends without
// a result.
TEST_F(UserInfoPeer, PagingInWindows) {
  seed_users(30);
  auto p = parameter(false);
  long result = 0;
  Owned<IUserInformationManagement> m(NCommon::create_user_information_management_split(p.get(), &result, 10));
  ASSERT_TRUE(m);
  ISplitProgress* progress = nullptr;
  ASSERT_EQ(m->query_interface(kSplitProgressId, reinterpret_cast<void**>(&progress)), 0);
  Observer observer;
  progress->set_observer(&observer);
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  scope->set_count(25);
  IFault* fault = nullptr;
  Users* got = nullptr;
  ASSERT_EQ(m->get_user_information(nullptr, scope.get(), nullptr, nullptr, 0, &got, &fault, nullptr), 0);
  Owned<Users> all(got);
  auto list = items(all.get());
  ASSERT_EQ(list.size(), 25u);
  EXPECT_STREQ(list[24]->get_key(), "u25");
  // The second window starts at the last record of the first, so its 10 hold 9 new ones. That
  // makes 19, and the missing 6 need a window of 7. The sum 10 + 9 + 6 is 25, and the final 0
  // reports the end.
  EXPECT_EQ(observer.heard, (std::vector<unsigned long>{10, 9, 6, 0}));
  std::vector<std::string> counts;
  for (const auto& r : served()) counts.push_back(Body(r.body, {{"usi", ns()}}).text("//usi:Scope/@count"));
  EXPECT_EQ(counts, (std::vector<std::string>{"10", "10", "7"}));

  // Cancelled after the first window: nothing handed out.
  Observer stopping(1);
  progress->set_observer(&stopping);
  // got still points to the list that "all" owns. Without this reset, the check for null below
  // could not tell a call that left it alone from one that handed something out.
  got = nullptr;
  EXPECT_EQ(m->get_user_information(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault, nullptr), -670);
  EXPECT_EQ(got, nullptr);
  // Records answered without their key end the run.
  progress->set_observer(nullptr);
  device().seed(R"({"UserInformation": {"omit_key": true}})");
  // The next window would have to start from the last record's key. When there is none the run
  // stops with -671, even though the device has answered.
  EXPECT_EQ(m->get_user_information(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault, nullptr), -671);
  EXPECT_EQ(got, nullptr);
}

// Another thread replacing the observer while a run is under way waits
// for the run: the running observer hears every window and the final 0,
// the new one only the next run.
TEST_F(UserInfoPeer, ObserverReplacedFromAnotherThreadWaitsForTheRun) {
  seed_users(30);
  auto p = parameter(false);
  // The result code is not asked for here; whether creation succeeded is seen from the pointer.
  Owned<IUserInformationManagement> m(NCommon::create_user_information_management_split(p.get(), nullptr, 10));
  ASSERT_TRUE(m);
  ISplitProgress* progress = nullptr;
  ASSERT_EQ(m->query_interface(kSplitProgressId, reinterpret_cast<void**>(&progress)), 0);

  // Calls on_first once, at the first report, because heard is still empty then. The callback runs
  // inside on_progress, so the run cannot go on until it returns.
  struct Running : ISplitProgressObserver {
    std::function<void()> on_first;
    std::vector<unsigned long> heard;
    long on_progress(unsigned long count) override {
      if (heard.empty()) on_first();
      heard.push_back(count);
      return 0;
    }
  } running;
  Observer later;
  // Set by the other thread just before it calls set_observer, so the callback knows that the
  // thread has really started before it begins to wait.
  std::atomic<bool> calling{false};
  std::atomic<bool> replaced{false};
  // Starts as true so that the test also fails if on_first never runs and never writes it.
  bool replaced_during_run = true;
  ISplitProgressObserver* previous = nullptr;
  // Declared outside the callback because the thread must outlive it. Joining inside the callback
  // would lock up: the thread waits for the run to end, and the run waits for the callback.
  std::thread other;
  running.on_first = [&] {
    other = std::thread([&] {
      calling = true;
      previous = progress->set_observer(&later);
      // Becomes true only once set_observer has returned, which is what the test measures.
      replaced = true;
    });
    while (!calling) std::this_thread::yield();
    // Time for a set_observer that does not wait to come back.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Read while the run is still held inside its first report. It has to be false here and true
    // after the join.
    replaced_during_run = replaced;
  };
  progress->set_observer(&running);
  IFault* fault = nullptr;
  Users* got = nullptr;
  ASSERT_EQ(m->get_user_information(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault, nullptr), 0);
  Owned<Users> all(got);
  // The join comes before the checks because previous is a plain pointer written by the other
  // thread; only after the join may it be read here.
  other.join();
  EXPECT_EQ(items(all.get()).size(), 30u);
  EXPECT_FALSE(replaced_during_run);
  EXPECT_TRUE(replaced);
  // The replaced observer is handed back to the caller that replaced it.
  EXPECT_EQ(previous, &running);
  ASSERT_FALSE(running.heard.empty());
  EXPECT_EQ(running.heard.front(), 10u);
  EXPECT_EQ(running.heard.back(), 0u);
  // Nothing of the first run may reach the new observer, not even the final 0.
  EXPECT_TRUE(later.heard.empty());

  ASSERT_EQ(m->get_user_information(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault, nullptr), 0);
  Owned<Users> again(got);
  // The same 30 records are read in the same windows, so the second run must report exactly the
  // counts of the first, now to the new observer.
  EXPECT_EQ(later.heard, running.heard);
}

// Neither the pool-service password nor a user's password reaches the
// message log; the card ID is logged as sent.
TEST_F(UserInfoPeer, MessageLogHoldsNoPassword) {
  fd::test::TempDir dir("qvvxmi-userlog");
  ILogSetting* log = NCommon::create_log_interface(nullptr);  // the library's own
  ASSERT_NE(log, nullptr);
  // The file name is set before logging is switched on, so the first message already has its file.
  log->set_file_name(dir.file("soap.xml").c_str());
  log->set_enabled(true);
  auto p = parameter(false);
  auto m = make(*p);
  Owned<Users> users(m->create_user_information_list(nullptr));
  users->add_tail(full_record(*m));
  Users* answered = nullptr;
  IFault* fault = nullptr;
  ASSERT_EQ(m->set_user_information(users.get(), &answered, &fault, nullptr), 0);
  Owned<Users> set(answered);
  // The first list is already held by "set", so answered can be used again for the second result.
  ASSERT_EQ(m->get_user_information(nullptr, nullptr, nullptr, nullptr, 0xFF, &answered, &fault, nullptr), 0);
  Owned<Users> read(answered);

  Owned<IUserManagement> u(NCommon::create_user_management(p.get(), nullptr));
  Owned<IPmcPtrList<IUserRecord>> records(u->create_user_list_for_add(nullptr));
  IUserRecord* record = u->create_user_for_add(nullptr);
  record->set_user_id("dave");
  record->set_card_id("card-4711");
  // This and the pool-service password from full_record are the two texts that must not be found
  // in the log. The card ID is there as a counterpart that must be.
  record->set_password("Us3r-Secret");
  records->add_tail(record);
  IPmcPtrList<IUserRecord>* added = nullptr;
  ASSERT_EQ(u->add_user(records.get(), &added, &fault, nullptr), 0);
  Owned<IPmcPtrList<IUserRecord>> held(added);
  IPmcPtrList<IUserRecord>* got = nullptr;
  ASSERT_EQ(u->get_user(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault), 0);
  Owned<IPmcPtrList<IUserRecord>> everyone(got);
  // Logging is switched off and the file name cleared before the file is read, and before the
  // temporary directory goes away. The setting belongs to the library and would otherwise stay on
  // for later tests.
  log->set_enabled(false);
  log->set_file_name(nullptr);

  const std::string text = fd::test::read_text(dir.file("soap.xml"));
  // These checks come first for a reason: a log that was empty or broke off early would also hold
  // no password. Finding the operations, the card ID and the pool user name shows that the
  // messages concerned were written.
  for (const char* operation : {"SetUserInformation", "GetUserInformationResponse", "AddUser", "GetUserResponse"})
    EXPECT_NE(text.find(operation), std::string::npos) << operation;
  EXPECT_NE(text.find("card-4711"), std::string::npos);
  EXPECT_NE(text.find("pool-alice"), std::string::npos);
  // Searches the whole text, requests and answers alike, so it does not matter in which element a
  // password might turn up.
  EXPECT_EQ(text.find("p00l-secret"), std::string::npos);
  EXPECT_EQ(text.find("Us3r-Secret"), std::string::npos);
}

}  // namespace
