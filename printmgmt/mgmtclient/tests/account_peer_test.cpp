// Account IDs against the device simulator through the exported functions:
// registered, read and removed over HTTP and HTTPS, read page by page, and a
// device that ignores where a window starts.
#include "jobtemplate_peer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace qvvxmi_test;
using NVxmi::IAccountIDManagement;
using NVxmi::IFault;
using NVxmi::IFaultDetail;
using Texts = IPmcPtrList<const char>;

// Four digits with leading zeros, so text order and number order agree: 7 gives "acc0007" and 249
// gives "acc0249". The paging tests count on that when they compare position i with account_id(i).
std::string account_id(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "acc%04d", i);
  return text;
}

// Seeds the device with n consecutive IDs starting at acc0000. extra is spliced in behind the ids
// array but still inside the Account object, so it has to begin with its own comma, as the
// ignores_from caller does.
void seed_ids(int n, const std::string& extra = "") {
  std::string json = R"({"Account": {"ids": [)";
  for (int i = 0; i < n; ++i) json += (i ? ",\"" : "\"") + account_id(i) + "\"";
  device().seed(json + "]" + extra + "}}");
}

// Copies the strings out, so the result compares by content and does not depend on the list
// staying alive.
std::vector<std::string> texts(Texts* list) {
  std::vector<std::string> out;
  for (const char* t : items(list)) out.emplace_back(t);
  return out;
}

class AccountPeer : public DevicePeer {
 protected:
  // A chunk of 0 takes the plain factory, any other value the splitting one with that window size.
  // result starts at 1 so that the plain factory has to write its 0 to pass.
  static Owned<IAccountIDManagement> accounts(const NVxmi::ISoapParameter& p, unsigned long chunk = 0) {
    long result = 1;
    Owned<IAccountIDManagement> o(chunk ? NVxmi::NCommon::create_account_id_management_split(&p, &result, chunk)
                                        : NVxmi::NCommon::create_account_id_management(&p, &result));
    // Successful creation is reported differently by the two factories: 0 for the plain one, 1 for
    // the splitting one.
    EXPECT_EQ(result, chunk ? 1 : 0);
    return o;
  }
};

TEST_F(AccountPeer, RegisterReadAndRemoveOverHttpAndHttps) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    // The HTTP pass ends with b2 still registered, so the device starts over before the HTTPS
    // pass. User and refused list are therefore set up again inside the loop.
    device().reset();
    device().add_user(kUser, kPassword);
    device().seed(R"({"Account": {"refused": ["bad"]}})");
    auto p = parameter(tls);
    auto o = accounts(*p);

    Owned<Texts> input(NVxmi::NCommon::create_const_char_list(nullptr));
    for (const char* id : {"b2", "a1", "bad"}) input->add_tail(id);
    Texts* answered = nullptr;
    IFault* fault = nullptr;
    IPmcPtrList<IFaultDetail>* details = nullptr;
    // One refused ID does not fail the call: it still returns 0, the accepted IDs come back in
    // answered and the refused one in details.
    ASSERT_EQ(o->set_accountid(input.get(), &answered, &fault, &details), 0);
    Owned<Texts> held(answered);
    Owned<IPmcPtrList<IFaultDetail>> held_details(details);
    // The answer keeps the order of the request, b2 before a1, while the read further down returns
    // them sorted.
    EXPECT_EQ(texts(answered), (std::vector<std::string>{"b2", "a1"}));
    ASSERT_EQ(items(details).size(), 1u);
    EXPECT_STREQ(items(details)[0]->get_identifier(), "bad");
    EXPECT_EQ(items(details)[0]->get_subcode(), IFault::kInvalidOperation);

    Owned<IPmcStringBuffer<char>> context(NVxmi::NCommon::create_context(nullptr));
    Texts* read = nullptr;
    ASSERT_EQ(o->get_accountid(nullptr, context.get(), &read, &fault), 0);
    Owned<Texts> held_read(read);
    EXPECT_EQ(texts(read), (std::vector<std::string>{"a1", "b2"}));
    // The context went in empty and comes back naming the last ID that was read.
    EXPECT_STREQ(context->c_str(), "after:b2");

    Owned<Texts> gone(NVxmi::NCommon::create_const_char_list(nullptr));
    gone->add_tail("a1");
    Texts* deleted = nullptr;
    // The fault detail output is optional; passing null for it still gives 0.
    ASSERT_EQ(o->delete_accountid(gone.get(), &deleted, &fault, nullptr), 0);
    Owned<Texts> held_deleted(deleted);
    EXPECT_EQ(texts(deleted), std::vector<std::string>{"a1"});
    // Looks at the device's own store, so a delete that merely answers with the ID but leaves it
    // registered would fail here.
    EXPECT_EQ(device().value("Account.ids"), R"(["b2"])");
    // The transport decides the path: plain HTTP goes to the Anonymous one. The loop below checks
    // the register, read and delete requests of this pass alike.
    const std::string path = tls ? "/vxm/Management/Account" : "/vxm/Management/Anonymous/Account";
    for (const auto& r : served()) EXPECT_EQ(r.path, path);
  }
}

TEST_F(AccountPeer, PagingTakesEachIdOnce) {
  seed_ids(250);
  auto p = parameter();
  auto o = accounts(*p, 100);
  // Each window after the first starts at the last ID already held, so it adds one less than it
  // asks for. For a count of 250: 100, then 99 more make 199, and the missing 51 plus the repeated
  // one make 52. For 120 the second window asks for 21. Without a count the third window reaches
  // acc0249 and a fourth is needed to see the end.
  struct Case {
    long count;  // -1: no scope
    std::size_t requests;
    std::size_t ids;
  };
  // Without a count the run ends on the window that brings only its first
  // ID again; with 250 the windows ask for 100, 100 and 52.
  for (const Case& c : {Case{-1, 4, 250}, Case{250, 3, 250}, Case{120, 2, 120}}) {
    SCOPED_TRACE(c.count);
    // The device and the management object are shared by the cases, so the request log is emptied
    // to count this case alone.
    device().clear_requests();
    Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
    if (c.count >= 0) scope->set_count(c.count);
    Texts* ids = nullptr;
    IFault* fault = nullptr;
    ASSERT_EQ(o->get_accountid(c.count >= 0 ? scope.get() : nullptr, nullptr, &ids, &fault), 0);
    Owned<Texts> held(ids);
    std::vector<std::string> got = texts(ids);
    ASSERT_EQ(got.size(), c.ids);
    // Checks order and uniqueness together: if the ID shared by two windows were kept twice,
    // acc0099 would also stand at index 100 and the comparison would stop there.
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], account_id(static_cast<int>(i)));
    EXPECT_EQ(served().size(), c.requests);
  }
}

TEST_F(AccountPeer, DeviceIgnoringFromEndsWithAnError) {
  // With this switch the second window begins at acc0000 again instead of at acc0099, which is how
  // the run can tell that its start was ignored.
  seed_ids(250, R"(, "ignores_from": true)");
  auto p = parameter();
  auto o = accounts(*p, 100);
  Texts* ids = nullptr;
  IFault* fault = nullptr;
  EXPECT_EQ(o->get_accountid(nullptr, nullptr, &ids, &fault), -600);
  // The IDs of the first window are not handed out as a partial result.
  EXPECT_EQ(ids, nullptr);
  // Bounds the run: without the check on the repeated ID it could go on asking for the same
  // window.
  EXPECT_LE(served().size(), 2u);
}

TEST_F(AccountPeer, RelationsAddedReadPageByPageAndRemoved) {
  std::string pairs;
  // Pairs are account ID first, user second, and all 250 share the user u1.
  for (int i = 0; i < 250; ++i) pairs += (i ? ",[\"" : "[\"") + account_id(i) + "\", \"u1\"]";
  device().seed(R"({"AccountingRelation": {"pairs": [)" + pairs + "]}}");
  auto p = parameter();
  long result = 1;
  Owned<NVxmi::IAccountingRelationManagement> o(
      NVxmi::NCommon::create_accounting_relation_management_split(p.get(), &result, 100));
  ASSERT_TRUE(o);
  EXPECT_EQ(result, 1);

  // u1 is related to 250 account IDs: three windows, each ID once, no key.
  Owned<NVxmi::IScope> scope(NVxmi::NCommon::create_scope(nullptr));
  scope->set_count(250);
  NVxmi::IRelation* relation = nullptr;
  IFault* fault = nullptr;
  // The 1 makes the key a user, so the relation lists account IDs. The delete below passes 0 and
  // keys its relations by account ID instead.
  ASSERT_EQ(o->get_relation(1, "u1", scope.get(), nullptr, &relation, &fault), 0);
  Owned<NVxmi::IRelation> held(relation);
  EXPECT_EQ(relation->key(), nullptr);
  std::vector<std::string> got = texts(relation);
  ASSERT_EQ(got.size(), 250u);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], account_id(static_cast<int>(i)));
  EXPECT_EQ(served().size(), 3u);

  // acc0000 loses u1; a key the device has no relation of is a relation fault.
  Owned<IPmcPtrList<NVxmi::IRelation>> input(o->create_relation_list(nullptr));
  for (const char* key : {"acc0000", "nobody"}) {
    NVxmi::IRelation* r = o->create_relation(nullptr);
    r->set_key(key);
    r->add_tail("u1");
    input->add_tail(r);
  }
  IPmcPtrList<NVxmi::IRelation>* answered = nullptr;
  IPmcPtrList<NVxmi::IRelationFault>* faults = nullptr;
  // As with plain IDs, an unknown key leaves the return value at 0; it is reported through the
  // last output, separate from the item details, which are not asked for here.
  ASSERT_EQ(o->delete_relation(0, input.get(), &answered, &fault, nullptr, &faults), 0);
  Owned<IPmcPtrList<NVxmi::IRelation>> held_answered(answered);
  Owned<IPmcPtrList<NVxmi::IRelationFault>> held_faults(faults);
  ASSERT_EQ(items(answered).size(), 1u);
  EXPECT_STREQ(items(answered)[0]->key(), "acc0000");
  ASSERT_EQ(items(faults).size(), 1u);
  EXPECT_STREQ(items(faults)[0]->key(), "nobody");
  // The pair of acc0000 was the first one, so its removal moves acc0001 up to index 0.
  EXPECT_EQ(device().value("AccountingRelation.pairs.0"), R"(["acc0001", "u1"])");
}

}  // namespace
