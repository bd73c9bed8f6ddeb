// The engine against a real snmpd.
#include "common.h"

#include "pmcNetKit.h"

#include <algorithm>
#include <filesystem>

namespace {

enum class Auth { V1, V2c, V3 };

// Runs an agent on the loopback address and an engine loaded with that agent's catalogue, both new
// for each test. Tests build a target and a request with the helpers, pass them to the engine and
// read the reply.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns from SetUp when there is no peer. GoogleTest then leaves out the test body, so the
    // null agent_ and engine_ are not used.
    SKIP_WITHOUT_SNMP_PEER();
    agent_ = std::make_unique<fd::test::SnmpAgent>("127.0.0.1", 5);
    long rc = 1;
    engine_.reset(pma_create_mib_access_from(agent_->catalogue().c_str(), &rc));
    ASSERT_EQ(rc, 0);
    for (long m : {1213L, 1514L, 1759L, 7L, 9000L}) ASSERT_EQ(engine_->register_module(m), 0);
  }

  // Port 0 stands for the running agent's port; another value points the target elsewhere, as the
  // time-out test does. The result is held by its base interface, so a test that needs the setters
  // of one kind has to cast it down.
  Own<IPmaTargetBase> target(Auth auth, unsigned short port = 0) {
    long rc;
    unsigned short p = port ? port : static_cast<unsigned short>(agent_->port());
    if (auth == Auth::V3) {
      IPmaUSMTarget* t = pma_create_usm_target(&rc);
      t->set_user_name(fd::test::kV3User);
      t->set_security_level(NPmaTarget::AUTH_PRIV);
      t->set_auth_protocol(NPmaTarget::AUTH_SHA);
      t->set_priv_protocol(NPmaTarget::PRIV_AES);
      t->set_auth_password(fd::test::kV3AuthPass);
      t->set_priv_password(fd::test::kV3PrivPass);
      t->set_address("127.0.0.1", 1, p);
      t->set_timeout(1000);
      return Own<IPmaTargetBase>(t);
    }
    IPmaCommunityTarget* t = pma_create_community_target(&rc);
    t->set_version(auth == Auth::V1 ? NPmaTarget::VERSION_1 : NPmaTarget::VERSION_2C);
    t->set_read_community("public");
    t->set_write_community("private");
    t->set_address("127.0.0.1", 1, p);
    t->set_timeout(1000);
    return Own<IPmaTargetBase>(t);
  }

  Own<IPmaDataAccess> access() { return Own<IPmaDataAccess>(pma_create_data_access(nullptr)); }

  // Declared before engine_ and therefore destroyed after it: the engine is released while the
  // agent still exists.
  std::unique_ptr<fd::test::SnmpAgent> agent_;
  Own<IPmaMibCatalog> engine_;
};

const Auth kAll[] = {Auth::V1, Auth::V2c, Auth::V3};

TEST_F(Engine, GetReadsScalarsOverEveryVersion) {
  for (Auth auth : kAll) {
    auto t = target(auth);
    auto req = access();
    req->add_read(1701, nullptr);
    req->add_read(1704, nullptr);
    req->add_read(9003, nullptr);
    IPmaDataAccess* raw = nullptr;
    // The engine hands the reply out through a raw pointer that the caller must release, hence the
    // Own right after the check. The number printed on failure is the Auth value: 0 for V1, 1 for
    // V2c, 2 for V3.
    ASSERT_EQ(engine_->get(t.get(), req.get(), NPmaAccess::REQUEST_GET, &raw), 0) << int(auth);
    Own<IPmaDataAccess> reply(raw);
    // Points to a value the test does not release; it is read only while reply is alive.
    const IPmcAsnDatum* v = nullptr;
    ASSERT_EQ(reply->find_value(1701, nullptr, &v), 0);
    EXPECT_EQ(v->get_type(), NPmcAsnDatum::ASNTYPE_OBJECT_ID);
    EXPECT_EQ(text_of(v), fd::test::kSysObjectId);
    ASSERT_EQ(reply->find_value(1704, nullptr, &v), 0);
    EXPECT_EQ(text_of(v), "test-device");
    long n = 0;
    EXPECT_EQ(reply->find_number(9003, nullptr, &n), 0);
    EXPECT_EQ(n, 7);
  }
}

// An SNMPv1 agent refuses a whole GET for one missing variable; every other
// variable must still get its value.
TEST_F(Engine, MissingVariableGetsStatusTwoAndOthersTheirValues) {
  for (Auth auth : kAll) {
    auto t = target(auth);
    auto req = access();
    req->add_read(1704, nullptr);
    req->add_read(9001, "99");  // no such row
    req->add_read(1705, nullptr);
    IPmaDataAccess* raw = nullptr;
    // The call as a whole succeeds although one variable is missing. The failure shows only in
    // that variable's own status.
    ASSERT_EQ(engine_->get(t.get(), req.get(), NPmaAccess::REQUEST_GET, &raw), 0);
    Own<IPmaDataAccess> reply(raw);
    // The reply keeps the places of the request, so status[1] belongs to the missing row. The
    // count is asserted first because the loop below reads exactly three entries.
    ASSERT_EQ(reply->get_count(), 3);
    long status[3];
    for (long i = 0; i < 3; ++i) reply->get_error_status(i, &status[i]);
    EXPECT_EQ(status[0], 0) << int(auth);
    EXPECT_EQ(status[1], NPmaAccess::STATUS_NO_SUCH_NAME) << int(auth);
    EXPECT_EQ(status[2], 0) << int(auth);
    const IPmcAsnDatum* v = nullptr;
    EXPECT_EQ(reply->find_value(1705, nullptr, &v), 0);
    EXPECT_EQ(text_of(v), "test-lab");
    // find_value returns the variable's status as its own result when the variable has no value.
    EXPECT_EQ(reply->find_value(9001, "99", &v), NPmaAccess::STATUS_NO_SUCH_NAME);
  }
}

TEST_F(Engine, GetNextReadsTheFirstRowOfAColumn) {
  auto t = target(Auth::V1);
  auto req = access();
  // Without an instance the search starts at the column itself, so the next object is row 1. From
  // "4" it is row 5.
  req->add_read(9001, nullptr);
  req->add_read(9001, "4");
  req->add_read(9001, "5");  // last row: the next object is outside the column
  IPmaDataAccess* raw = nullptr;
  ASSERT_EQ(engine_->get(t.get(), req.get(), NPmaAccess::REQUEST_GET_NEXT, &raw), 0);
  Own<IPmaDataAccess> reply(raw);
  const char* instance = nullptr;
  reply->get_instance(0, &instance);
  EXPECT_STREQ(instance, "1");
  reply->get_instance(1, &instance);
  EXPECT_STREQ(instance, "5");
  long n = 0;
  // The value is found under the instance that came back, "5", not under the "4" that was asked
  // for.
  EXPECT_EQ(reply->find_number(9001, "5", &n), 0);
  EXPECT_EQ(n, 5);
  long status = 0;
  reply->get_error_status(2, &status);
  EXPECT_EQ(status, NPmaAccess::STATUS_NO_SUCH_NAME);
}

TEST_F(Engine, WalkGivesEveryRowOfEachColumnInOrder) {
  for (Auth auth : kAll) {
    auto t = target(auth);
    auto req = access();
    req->add_read(9001, nullptr);
    req->add_read(1708, nullptr);  // ifIndex: at least the loopback interface
    IPmaDataAccessListList* raw = nullptr;
    ASSERT_EQ(engine_->walk(t.get(), req.get(), &raw), 0);
    Own<IPmaDataAccessListList> reply(raw);
    const IPmaDataAccess* rows = nullptr;
    ASSERT_EQ(reply->find_list(9001, &rows), 0);
    // Asserted rather than expected, because the loop below reads rows 0 to 4. Row i must carry
    // instance i + 1, which checks the order as well as the number.
    ASSERT_EQ(rows->get_count(), 5) << int(auth);
    for (long i = 0; i < 5; ++i) {
      const char* instance = nullptr;
      rows->get_instance(i, &instance);
      EXPECT_EQ(std::string(instance), std::to_string(i + 1));
    }
    ASSERT_EQ(reply->find_list(1708, &rows), 0);
    EXPECT_GE(rows->get_count(), 1);
    // A column that was not in the request has no list at all, unlike a requested column without
    // rows, which has an empty one.
    EXPECT_EQ(reply->find_list(1709, &rows), NPmaError::ERR_MISSING);
  }
}

// A walk from an instance keeps to the rows under it: the rows after it
// in the column (3, 4, 5 after "2") are not under "2".
TEST_F(Engine, WalkFromAnInstanceStaysUnderIt) {
  auto t = target(Auth::V2c);
  auto req = access();
  // Two columns in one walk: the first ends at once with no rows, and that must not stop the
  // second from being read.
  req->add_read(9001, "2");
  req->add_read(1713, nullptr);
  IPmaDataAccessListList* raw = nullptr;
  ASSERT_EQ(engine_->walk(t.get(), req.get(), &raw), 0);
  Own<IPmaDataAccessListList> reply(raw);
  const IPmaDataAccess* rows = nullptr;
  ASSERT_EQ(reply->find_list(9001, &rows), 0);
  EXPECT_EQ(rows->get_count(), 0);
  ASSERT_EQ(reply->find_list(1713, &rows), 0);
  EXPECT_GE(rows->get_count(), 1);
}

TEST_F(Engine, SetWritesAndMarksTheRefusedVariable) {
  for (Auth auth : kAll) {
    auto t = target(auth);
    auto req = access();
    // The text differs for each version, "written-0" to "written-2". The agent's log covers all
    // three passes, so a fixed text could be matched by an entry from an earlier pass.
    const std::string text = "written-" + std::to_string(int(auth));
    req->add_write(9002, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, text.data(), text.size());
    IPmaDataAccess* raw = nullptr;
    ASSERT_EQ(engine_->set(t.get(), req.get(), &raw), 0);
    Own<IPmaDataAccess> reply(raw);
    long status = -1;
    reply->get_error_status(0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(agent_->set_log().find("SET .7001.0 " + text), std::string::npos);

    // A read-only object after a writable one: the second is refused.
    auto bad = access();
    // Both variables go in one request, and set still returns 0. The refusal must be marked on the
    // second variable alone, with the first keeping status 0.
    bad->add_write(9002, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, "ok", 2);
    bad->add_write(1701, nullptr, NPmcAsnDatum::ASNTYPE_OBJECT_ID, "1.3.6", 5);
    ASSERT_EQ(engine_->set(t.get(), bad.get(), &raw), 0);
    Own<IPmaDataAccess> refused(raw);
    long first = -1, second = -1;
    refused->get_error_status(0, &first);
    refused->get_error_status(1, &second);
    EXPECT_EQ(first, 0) << int(auth);
    // The expected codes differ because SNMPv1 defines error codes only up to 5; the finer ones,
    // such as 17 here and 7 below, came with SNMPv2.
    EXPECT_EQ(second, auth == Auth::V1 ? 2 /* noSuchName */ : 17 /* notWritable */) << int(auth);

    // A text where an integer belongs.
    auto wrong = access();
    wrong->add_write(9003, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, "x", 1);
    ASSERT_EQ(engine_->set(t.get(), wrong.get(), &raw), 0);
    Own<IPmaDataAccess> wrong_reply(raw);
    wrong_reply->get_error_status(0, &first);
    EXPECT_EQ(first, auth == Auth::V1 ? 3 /* badValue */ : 7 /* wrongType */) << int(auth);
  }
}

TEST_F(Engine, SilentAgentGivesTheTimeOutCode) {
  // A port on which nothing answers. The short time-out and the missing retries keep the wait
  // brief.
  auto t = target(Auth::V2c, static_cast<unsigned short>(fd::test::free_port(false)));
  t->set_timeout(200);
  t->set_retry_count(0);
  auto req = access();
  req->add_read(1701, nullptr);
  IPmaDataAccess* raw = nullptr;
  EXPECT_EQ(engine_->get(t.get(), req.get(), NPmaAccess::REQUEST_GET, &raw), NPmaError::ERR_TIMEOUT);
  // Unknown numbers fail before anything is sent.
  auto unknown = access();
  // Uses the same silent target on purpose: had the request been sent, the result would be the
  // time-out code instead.
  unknown->add_read(12345, nullptr);
  EXPECT_EQ(engine_->get(t.get(), unknown.get(), NPmaAccess::REQUEST_GET, &raw), NPmaError::ERR_UNKNOWN_MIB);
}

// Failures of the SNMP library other than the time-out keep their own code.
TEST_F(Engine, WrongPassPhraseGivesTheLibrarysCode) {
  auto t = target(Auth::V3);
  auto* usm = dynamic_cast<IPmaUSMTarget*>(t.get());
  // Only the authentication password is replaced; the user name and the privacy settings stay as
  // the agent knows them, so the failure comes from authentication.
  usm->set_auth_password("not-the-pass-phrase");
  auto req = access();
  req->add_read(1704, nullptr);
  IPmaDataAccess* raw = nullptr;
  long rc = engine_->get(t.get(), req.get(), NPmaAccess::REQUEST_GET, &raw);
  EXPECT_EQ(rc, -35);  // net-snmp's authentication failure
  // A failed call leaves no reply behind, so there is nothing to release.
  EXPECT_EQ(raw, nullptr);
}

// Counts the entries of /proc/self/fd. The descriptor opened for reading the directory is counted
// too, but it is there in every reading and cancels out in a difference.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Each open session holds a socket: walking a thousand targets (each its own
// time-out, so each its own session) keeps only a bounded number open, and
// every walk still gets its rows.
TEST_F(Engine, ManyTargetsKeepTheOpenDescriptorsBounded) {
  const int before = OpenDescriptors();
  int peak = before;
  for (int i = 0; i < 1000; ++i) {
    auto t = target(Auth::V2c);
    // Gives the time-outs 1000 to 1999, no two alike, so that no target can reuse the session of
    // an earlier one.
    t->set_timeout(1000 + static_cast<unsigned long>(i));
    auto req = access();
    req->add_read(9001, nullptr);
    IPmaDataAccessListList* raw = nullptr;
    ASSERT_EQ(engine_->walk(t.get(), req.get(), &raw), 0) << i;
    Own<IPmaDataAccessListList> reply(raw);
    const IPmaDataAccess* rows = nullptr;
    ASSERT_EQ(reply->find_list(9001, &rows), 0);
    ASSERT_EQ(rows->get_count(), 5) << i;
    // Measured after every walk, not once at the end, so sessions that pile up and are closed
    // later still show.
    peak = std::max(peak, OpenDescriptors());
  }
  // One socket kept for each target would make this difference about 1000.
  EXPECT_LE(peak - before, 64);
}

TEST_F(Engine, TargetsCloneEveryField) {
  auto community = target(Auth::V1);
  auto* c = dynamic_cast<IPmaCommunityTarget*>(community.get());
  // The defaults are checked first. The fields then get other values, since a clone that dropped a
  // field would otherwise look the same as a complete one.
  EXPECT_STREQ(c->get_trap_community(), "");
  EXPECT_EQ(c->get_limit(), 0u);
  EXPECT_EQ(c->set_trap_community(nullptr), -2);
  ASSERT_EQ(c->set_trap_community("trap-words"), 0);
  c->set_limit(400);
  IPmaTargetBase* raw = nullptr;
  ASSERT_EQ(c->clone(&raw), 0);
  // Takes the first clone over before raw is used again for the second.
  Own<IPmaTargetBase> community_copy(raw);
  EXPECT_STREQ(dynamic_cast<IPmaCommunityTarget*>(community_copy.get())->get_trap_community(), "trap-words");
  EXPECT_EQ(community_copy->get_limit(), 400u);

  auto t = target(Auth::V3);
  t->set_retry_count(4);
  t->set_limit(1000);
  ASSERT_EQ(t->clone(&raw), 0);
  Own<IPmaTargetBase> copy(raw);
  EXPECT_EQ(copy->get_limit(), 1000u);
  EXPECT_EQ(copy->get_kind(), NPmaTarget::KIND_USM);
  // The kind and the type id must survive a clone made through the base interface, as must the
  // concrete type, which the cast below relies on.
  EXPECT_STREQ(copy->get_target_type_id(), NPmaTarget::USM_TARGET_ID);
  EXPECT_EQ(copy->get_retry_count(), 4u);
  EXPECT_EQ(copy->get_port(), agent_->port());
  auto* usm = dynamic_cast<IPmaUSMTarget*>(copy.get());
  ASSERT_NE(usm, nullptr);
  EXPECT_STREQ(usm->get_user_name(), fd::test::kV3User);
  // The clone works on its own (credentials copied too).
  auto req = access();
  req->add_read(1704, nullptr);
  IPmaDataAccess* reply = nullptr;
  ASSERT_EQ(engine_->get(copy.get(), req.get(), NPmaAccess::REQUEST_GET, &reply), 0);
  // Released by hand, as is the address below: the caller owns both, and neither is put in an Own.
  reply->release();
  IPmcNetworkAddress* address = nullptr;
  ASSERT_EQ(copy->get_network_address(&address), 0);
  EXPECT_STREQ(address->get_address_text(), "127.0.0.1");
  address->release();
}

}  // namespace
