// The user interface against the device simulator: users added, read,
// changed and deleted over HTTP and HTTPS, the requests' shapes, refusals
// before sending, encrypted passwords, and paging by UserID and by Index.
#include "jobtemplate_peer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qvvxmi_test;
using namespace NVxmi;
using Users = IPmcPtrList<IUserRecord>;
using Texts = IPmcPtrList<const char>;

// Bound to the prefix "xenc" where a test looks for the EncryptedData element in a request.
const std::string kXenc = "http://www.w3.org/2001/04/xmlenc#";

// Reads the file in binary mode so that its bytes stay as they are, then drops line ends at the
// tail, leaving the text to end with the element itself. A file that cannot be opened yields an
// empty string.
std::string encrypted_fixture() {
  std::ifstream in(std::string(FD_TEST_SOURCE_DIR) + "/data/encrypted_data.xml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string xml = text.str();
  while (!xml.empty() && (xml.back() == '\n' || xml.back() == '\r')) xml.pop_back();
  return xml;
}

// Turns three bytes into four characters of six bits each and pads the rest with '='. For "<a/>"
// the bytes 3C 61 2F give the indexes 15, 6, 4 and 47, so "PGEv"; the lone 3E gives 15 and 32 plus
// two pads, so "Pg==".
std::string base64(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size() because size() - 2 would wrap round to a huge number for inputs
  // shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts matter where char is signed: a byte of 0x80 or more would otherwise be extended
    // with ones and spoil the bits of its neighbours.
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += abc[(v >> s) & 63];
  }
  // One or two bytes are left over. Two give three characters and one '=', one gives two
  // characters and "==".
  if (i < bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] << 8 : 0);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// An empty initializer gives an empty list, not a null one, and the user tests rely on that
// difference. Where the result is used as texts(...).get() inside a call, the list is released at
// the end of that statement.
Owned<Texts> texts(std::initializer_list<const char*> items) {
  Owned<Texts> list(NCommon::create_const_char_list(nullptr));
  for (const char* t : items) list->add_tail(t);
  return list;
}

class UserPeer : public DevicePeer {
 protected:
  static Owned<IUserManagement> make(const ISoapParameter& p) {
    // Starts at -1 so that the check for 0 passes only if the create function has written its
    // result.
    long result = -1;
    Owned<IUserManagement> m(NCommon::create_user_management(&p, &result));
    EXPECT_EQ(result, 0);
    return m;
  }
  // User elements live in this namespace, while the Role elements inside Roles live in the later
  // one from role_ns().
  static std::string ns() { return device().service_namespace("/2003/12/vxm/management/user"); }
  static std::string role_ns() { return device().service_namespace("/2007/02/vxm/management/user"); }
  // N users "u001" ... with indexes 1 ... N.
  static void seed_users(int n) {
    std::string users;
    for (int i = 1; i <= n; ++i) {
      // The zero padding makes text order agree with number order, "u009" before "u010". An id of
      // up to three digits fits in the buffer with its terminator.
      char id[8];
      std::snprintf(id, sizeof id, "u%03d", i);
      users += std::string(i > 1 ? "," : "") + R"({"id": ")" + id + R"(", "index": ")" + std::to_string(i) + R"("})";
    }
    device().seed(R"({"User": {"users": [)" + users + "]}}");
  }
};

// Runs one life cycle twice, once per transport: add, read everything, rename, then delete by
// index. Each step depends on what the step before left in the device.
TEST_F(UserPeer, AddReadChangeAndDeleteOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "HTTPS" : "HTTP");
    // The HTTP pass leaves alice2 in the store, and the HTTPS pass again expects exactly two users
    // after adding, so each pass starts from a reset device. The account is added after the reset.
    device().reset();
    device().add_user(kUser, kPassword);
    auto p = parameter(tls);
    auto m = make(*p);
    Owned<Users> users(m->create_user_list_for_add(nullptr));
    IUserRecord* alice = m->create_user_for_add(nullptr);
    alice->set_user_id("alice");
    // U+00C4 has to arrive as UTF-8, the two bytes C3 84 compared below.
    alice->set_display_name_wide(L"\u00c4li");
    alice->set_card_id("C-1");
    alice->set_index("1");
    alice->set_password("pw-alice");
    // A new user ID has no place in AddUser; the request is checked to hold no NewUserID element.
    alice->set_new_user_id("not-sent");
    ASSERT_EQ(alice->set_roles(texts({"admin", "print"}).get()), 0);
    IUserRecord* bob = m->create_user_for_add(nullptr);
    bob->set_user_id("bob");
    bob->set_index("2");
    // An empty list is not the same as no list: it is sent as an empty Roles element and read back
    // as a list with a count of 0.
    ASSERT_EQ(bob->set_roles(texts({}).get()), 0);
    // A record with roles but no other field is not sent, so three records go in and two User
    // elements come out.
    IUserRecord* roles_only = m->create_user_for_add(nullptr);
    ASSERT_EQ(roles_only->set_roles(texts({"x"}).get()), 0);
    users->add_tail(alice);
    users->add_tail(bob);
    users->add_tail(roles_only);
    Users* added = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(m->add_user(users.get(), &added, &fault, nullptr), 0);
    Owned<Users> added_held(added);
    EXPECT_EQ(items(added).size(), 2u);
    {
      Body request(served().back().body, {{"usr", ns()}, {"usr2", role_ns()}});
      EXPECT_EQ(request.count("//usr:AddUser/usr:User"), 2);
      EXPECT_EQ(request.text("//usr:User[usr:UserID='alice']/usr:DisplayName"), "\xC3\x84li");
      EXPECT_EQ(request.text("//usr:User[usr:UserID='alice']/usr:Password"), "pw-alice");
      EXPECT_EQ(request.count("//usr:NewUserID"), 0);
      EXPECT_EQ(request.count("//usr:User[usr:UserID='alice']/usr:Roles/usr2:Role"), 2);
      EXPECT_EQ(request.count("//usr:User[usr:UserID='bob']/usr:Roles[not(node())]"), 1);
      // "usr2" is declared once for the Roles that hold roles, not for an empty one.
      const std::string body = served().back().body;
      // find and rfind return the same position when the text occurs once, so a second declaration
      // of the prefix would make them differ.
      EXPECT_NE(body.find("<usr:Roles/>"), std::string::npos) << body;
      EXPECT_EQ(body.find("xmlns:usr2"), body.rfind("xmlns:usr2")) << body;
    }

    Users* got = nullptr;
    // With neither IDs nor a scope given, the call reads every user. 0x3F sets the six lowest bits
    // of the respond mask.
    ASSERT_EQ(m->get_user(nullptr, nullptr, nullptr, nullptr, 0x3F, &got, &fault), 0);
    Owned<Users> all(got);
    auto list = items(all.get());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_STREQ(list[0]->get_user_id(), "alice");
    EXPECT_STREQ(list[0]->get_display_name_wide(), L"\u00c4li");
    EXPECT_STREQ(list[0]->get_card_id(), "C-1");
    EXPECT_EQ(list[0]->get_password(), nullptr);  // never read back
    auto roles = items(list[0]->get_roles());
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_STREQ(roles[1], "print");
    // Must not be null: Bob's empty Roles element comes back as an empty list.
    ASSERT_NE(list[1]->get_roles(), nullptr);
    EXPECT_EQ(list[1]->get_roles()->get_count(), 0u);

    // SetUser sends NewUserID as the last child of User.
    Owned<Users> change(m->create_user_list_for_set(nullptr));
    IUserRecord* rename = m->create_user_for_set(nullptr);
    rename->set_user_id("alice");
    rename->set_new_user_id("alice2");
    change->add_tail(rename);
    Users* updated = nullptr;
    IPmcPtrList<IFaultDetail>* user_faults = nullptr;
    ASSERT_EQ(m->set_user(change.get(), &updated, &fault, &user_faults), 0);
    Owned<Users> updated_held(updated);
    Owned<IPmcPtrList<IFaultDetail>> faults_held(user_faults);
    ASSERT_EQ(items(updated).size(), 1u);
    // The answer names the user by the new ID, not by the one the request was addressed to.
    EXPECT_STREQ(items(updated)[0]->get_user_id(), "alice2");
    EXPECT_EQ(Body(served().back().body, {{"usr", ns()}}).text("//usr:User/*[last()]"), "alice2");

    Owned<IPmcPtrList<IUserReference>> refs(m->create_user_reference_list(nullptr));
    IUserReference* by_index = m->create_user_reference(nullptr);
    // Index 2 is Bob, so the deletion is asked for by index and answered with his user ID.
    by_index->set_index("2");
    refs->add_tail(by_index);
    refs->add_tail(m->create_user_reference(nullptr));  // names nobody: left out
    Texts* deleted = nullptr;
    ASSERT_EQ(m->delete_user(refs.get(), &deleted, &fault, nullptr), 0);
    Owned<Texts> deleted_held(deleted);
    ASSERT_EQ(items(deleted).size(), 1u);
    EXPECT_STREQ(items(deleted)[0], "bob");
    EXPECT_EQ(Body(served().back().body, {{"usr", ns()}}).count("//usr:DeleteUser/usr:User"), 1);
    // Over HTTP the path contains Anonymous, over HTTPS it does not.
    EXPECT_EQ(served().back().path, tls ? "/vxm/Management/User" : "/vxm/Management/Anonymous/User");
  }
}

// Two groups of refusals come first, and a single check that the device has served nothing covers
// them both. Only then is a valid encrypted password sent.
TEST_F(UserPeer, RefusedBeforeSendingAndEncryptedPasswords) {
  auto p = parameter(false);
  auto m = make(*p);
  IFault* fault = nullptr;
  Users* got = nullptr;
  Owned<IScope> scope(NCommon::create_scope(nullptr));
  scope->set_from("a");
  auto ids = texts({"a"});
  // IDs, a user ID scope and an index scope exclude one another, so any two of them are refused
  // with -2. So are a missing place for the result and a missing user list.
  EXPECT_EQ(m->get_user(ids.get(), scope.get(), nullptr, nullptr, 0, &got, &fault), -2);
  EXPECT_EQ(m->get_user(nullptr, scope.get(), scope.get(), nullptr, 0, &got, &fault), -2);
  EXPECT_EQ(m->get_user(nullptr, nullptr, nullptr, nullptr, 0, nullptr, &fault), -2);
  EXPECT_EQ(m->add_user(nullptr, &got, &fault, nullptr), -2);

  const std::string fixture = encrypted_fixture();
  // With encryption off even a valid text fails, with -7. With it on, the decoded text must by
  // itself be one EncryptedData element. The last row would leave the request well-formed but
  // split its User element in two, so well-formedness of the whole request is not enough.
  struct Case {
    const char* name;
    std::string text;
    bool encryption;
    long want;
  } cases[] = {{"encryption off", base64(fixture), false, -7},
               {"empty", "", true, -2},
               {"not one EncryptedData element", base64("<a/>"), true, -2},
               {"closes the request's elements", base64("</usr:User><usr:User>"), true, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is set first and a new management object is made for each row, so that every object
    // is created under the setting it is tested with.
    p->set_encryption(c.encryption);
    auto sending = make(*p);
    Owned<Users> users(sending->create_user_list_for_add(nullptr));
    IUserRecord* user = sending->create_user_for_add(nullptr);
    user->set_user_id("enc");
    user->set_encrypted_password(c.text.c_str());
    users->add_tail(user);
    EXPECT_EQ(sending->add_user(users.get(), &got, &fault, nullptr), c.want);
  }
  EXPECT_TRUE(served().empty());

  // With encryption on the element goes in as XML and comes back as Base64.
  p->set_encryption(true);
  // The account is set before m2 is made. The request is expected at the Encryption path, which
  // has no Anonymous part.
  p->set_auth_user(kUser);
  p->set_auth_password(kPassword);
  auto m2 = make(*p);
  Owned<Users> users(m2->create_user_list_for_add(nullptr));
  IUserRecord* user = m2->create_user_for_add(nullptr);
  user->set_user_id("enc");
  user->set_password("plain");
  user->set_encrypted_password(base64(fixture).c_str());  // drops the plain one
  users->add_tail(user);
  ASSERT_EQ(m2->add_user(users.get(), &got, &fault, nullptr), 0);
  Owned<Users> added(got);
  Body request(served().back().body, {{"usr", ns()}, {"xenc", kXenc}});
  // The password must arrive as a real child element, not as Base64 text, and the plain password
  // set before it must be gone.
  EXPECT_EQ(request.count("//usr:User/usr:EncryptedPassword/xenc:EncryptedData"), 1);
  EXPECT_EQ(request.count("//usr:Password"), 0);
  EXPECT_EQ(served().back().path, "/vxm/Management/User/Encryption");
  auto answered = items(added.get());
  ASSERT_EQ(answered.size(), 1u);
  ASSERT_NE(answered[0]->get_encrypted_password(), nullptr);
  EXPECT_NE(std::string(answered[0]->get_encrypted_password()), "");
}

// Records each count it is told and can cancel a run. A return of 0 lets the run go on, 1 stops
// it.
class Observer : public ISplitProgressObserver {
 public:
  explicit Observer(int stop_after = -1) : stop_after_(stop_after) {}
  long on_progress(unsigned long count) override {
    heard.push_back(count);
    // The size is taken after the push, so it is the number of this call: with stop_after 1 the
    // first call already cancels. The default of -1 never matches, since the size is at least 1.
    return static_cast<int>(heard.size()) == stop_after_ ? 1 : 0;
  }
  std::vector<unsigned long> heard;

 private:
  int stop_after_;
};

// Reads 250 of 260 users in windows of 100, first by UserID, then by Index, and expects the same
// windows for both. Then come a cancelled run, a run that lacks its key, and an unpaged one.
TEST_F(UserPeer, PagingByUserIdAndByIndex) {
  seed_users(260);
  auto p = parameter(false);
  long result = 0;
  Owned<IUserManagement> m(NCommon::create_user_management_split(p.get(), &result, 100));
  ASSERT_TRUE(m);
  ISplitProgress* progress = nullptr;
  ASSERT_EQ(m->query_interface(kSplitProgressId, reinterpret_cast<void**>(&progress)), 0);
  IFault* fault = nullptr;
  for (bool by_index : {false, true}) {
    SCOPED_TRACE(by_index ? "Index" : "UserID");
    // Forgets the requests of the pass before, so that the counts collected below belong to this
    // key alone.
    device().clear_requests();
    Observer observer;
    // The observer lives for one pass only. The next pass, and after the loop the stopping one,
    // replaces it before another run begins.
    progress->set_observer(&observer);
    Owned<IScope> scope(NCommon::create_scope(nullptr));
    scope->set_count(250);
    Users* got = nullptr;
    ASSERT_EQ(m->get_user(nullptr, by_index ? nullptr : scope.get(), by_index ? scope.get() : nullptr, nullptr, 0, &got,
                          &fault),
              0);
    Owned<Users> all(got);
    auto list = items(all.get());
    ASSERT_EQ(list.size(), 250u);
    EXPECT_STREQ(list[249]->get_user_id(), "u250");
    // Each later window repeats the last user of the one before, so it brings one new user fewer
    // than it asks for. 100 + 99 makes 199, and the missing 51 are asked for as 52. The closing 0
    // marks the end of the run.
    EXPECT_EQ(observer.heard, (std::vector<unsigned long>{100, 99, 51, 0}));
    std::vector<std::string> counts;
    const std::string element = by_index ? "IndexScope" : "UserIDScope";
    for (const auto& r : served()) counts.push_back(Body(r.body, {{"usr", ns()}}).text("//usr:" + element + "/@count"));
    EXPECT_EQ(counts, (std::vector<std::string>{"100", "100", "52"}));
  }

  // Cancelled after the first window: nothing handed out.
  Observer stopping(1);
  progress->set_observer(&stopping);
  Users* got = nullptr;
  // The observer's 1 turns into -670, and the users of the first window are not returned, so there
  // is no list to release.
  EXPECT_EQ(m->get_user(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault), -670);
  EXPECT_EQ(got, nullptr);
  // A Respond without the key field: the first window's users lack it.
  progress->set_observer(nullptr);
  // Only the card ID is asked for, so the users carry no UserID from which a next window could
  // start. The run ends with -671 instead of returning part of the list.
  EXPECT_EQ(m->get_user(nullptr, nullptr, nullptr, nullptr, IUserManagement::kRespondCardId, &got, &fault), -671);
  EXPECT_EQ(got, nullptr);

  // A chunk of 0 is accepted; get_user then goes once, unpaged.
  Owned<IUserManagement> whole(NCommon::create_user_management_split(p.get(), &result, 0));
  ASSERT_TRUE(whole);
  device().clear_requests();
  ASSERT_EQ(whole->get_user(nullptr, nullptr, nullptr, nullptr, 0, &got, &fault), 0);
  Owned<Users> everyone(got);
  EXPECT_EQ(items(everyone.get()).size(), 260u);
  // All 260 users arrive in one answer, so a single request must have been served.
  EXPECT_EQ(served().size(), 1u);
}

}  // namespace
