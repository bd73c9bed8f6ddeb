// The engine against an agent that answers "tooBig" to a GET, GET-NEXT or
// SET of more than four variables: reads are split until they fit, writes
// never are.
#include "common.h"

#include "limit_agent.h"

#include <algorithm>

namespace {

constexpr const char* kColumn = "1.3.6.1.4.1.8072.9999.9999.1";
constexpr long kColumnId = 9001;
constexpr std::size_t kLimit = 4;
constexpr int kRows = 30;

class Split : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override {
    std::string rows;
    for (int i = 1; i <= kRows; ++i)
      rows += std::string(kColumn) + "." + std::to_string(i) + "|4|text-" + std::to_string(i) + "\n";
    fd::test::write_text(dir_.file("rows.snmprec"), rows);
    fd::test::write_text(dir_.file("catalogue.txt"),
                         "module 9000\n" + std::to_string(kColumnId) + " 9000 C " + kColumn + " testColumn\n");
    agent_ = std::make_unique<fd::test::LimitAgent>("127.0.0.1", dir_.file("rows.snmprec"), "split", kLimit);
    long rc = 1;
    engine_.reset(pma_create_mib_access_from(dir_.file("catalogue.txt").c_str(), &rc));
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(engine_->register_module(9000), 0);
    IPmaCommunityTarget* t = pma_create_community_target(&rc);
    t->set_version(GetParam());
    t->set_read_community("split");
    t->set_write_community("split");
    t->set_address("127.0.0.1", 1, static_cast<unsigned short>(agent_->port()));
    t->set_timeout(1000);
    target_.reset(t);
  }

  // A GET of rows FIRST..LAST; the reply, or null with the result in RC.
  Own<IPmaDataAccess> get(int first, int last, long request_type, long* rc) {
    Own<IPmaDataAccess> request(pma_create_data_access(nullptr));
    for (int i = first; i <= last; ++i) request->add_read(kColumnId, std::to_string(i).c_str());
    IPmaDataAccess* raw = nullptr;
    *rc = engine_->get(target_.get(), request.get(), request_type, &raw);
    return Own<IPmaDataAccess>(raw);
  }

  // The requests of KIND the agent has answered since FROM, by size, and how
  // many of them were answered tooBig.
  std::pair<std::vector<std::size_t>, std::size_t> since(std::size_t from, int kind) const {
    const auto all = agent_->requests();
    std::vector<std::size_t> sizes;
    std::size_t too_big = 0;
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].pdu != kind) continue;
      if (all[i].too_big) ++too_big;
      else sizes.push_back(all[i].variables);
    }
    return {sizes, too_big};
  }

  fd::test::TempDir dir_{"fdsnmpsplit"};
  std::unique_ptr<fd::test::LimitAgent> agent_;
  Own<IPmaMibCatalog> engine_;
  Own<IPmaTargetBase> target_;
};

// Thirty rows and one the agent lacks, in one GET: every row gets its own
// text, only the missing one is missing; no answered request was larger
// than the agent takes.  The next GET is cut to the learned size at once.
TEST_P(Split, GetIsSplitUntilItFits) {
  long rc = 1;
  Own<IPmaDataAccess> reply = get(1, kRows + 1, NPmaAccess::REQUEST_GET, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(reply->get_count(), kRows + 1);
  for (int i = 1; i <= kRows; ++i) {
    const IPmcAsnDatum* v = nullptr;
    ASSERT_EQ(reply->find_value(kColumnId, std::to_string(i).c_str(), &v), 0) << i;
    EXPECT_EQ(text_of(v), "text-" + std::to_string(i));
  }
  const IPmcAsnDatum* none = nullptr;
  EXPECT_EQ(reply->find_value(kColumnId, std::to_string(kRows + 1).c_str(), &none), NPmaAccess::STATUS_NO_SUCH_NAME);
  auto [sizes, too_big] = since(0, fd::test::LimitAgent::GET);
  EXPECT_GT(too_big, 0u);
  EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), kLimit);

  const std::size_t before = agent_->requests().size();
  reply = get(1, kRows, NPmaAccess::REQUEST_GET, &rc);
  ASSERT_EQ(rc, 0);
  const IPmcAsnDatum* last = nullptr;
  ASSERT_EQ(reply->find_value(kColumnId, std::to_string(kRows).c_str(), &last), 0);
  EXPECT_EQ(text_of(last), "text-" + std::to_string(kRows));
  std::tie(sizes, too_big) = since(before, fd::test::LimitAgent::GET);
  EXPECT_EQ(too_big, 0u);
  EXPECT_EQ(sizes.size(), (kRows + kLimit - 1) / kLimit);
}

TEST_P(Split, GetNextIsSplitUntilItFits) {
  long rc = 1;
  Own<IPmaDataAccess> reply = get(1, 10, NPmaAccess::REQUEST_GET_NEXT, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(reply->get_count(), 10);
  for (long i = 0; i < 10; ++i) {
    const char* instance = nullptr;
    const IPmcAsnDatum* v = nullptr;
    ASSERT_EQ(reply->get_instance(i, &instance), 0);
    ASSERT_EQ(reply->get_value(i, &v), 0) << i;
    EXPECT_EQ(std::string(instance), std::to_string(i + 2));
    EXPECT_EQ(text_of(v), "text-" + std::to_string(i + 2));
  }
  auto [sizes, too_big] = since(0, fd::test::LimitAgent::GET_NEXT);
  EXPECT_GT(too_big, 0u);
  EXPECT_LE(*std::max_element(sizes.begin(), sizes.end()), kLimit);
}

// A SET larger than the agent takes goes out once, whole, and fails; one
// within the limit writes.
TEST_P(Split, SetIsNeverSplit) {
  const auto set = [&](int count) {
    Own<IPmaDataAccess> request(pma_create_data_access(nullptr));
    for (int i = 1; i <= count; ++i)
      request->add_write(kColumnId, std::to_string(i).c_str(), NPmcAsnDatum::ASNTYPE_OCTET_STRING, "new", 3);
    IPmaDataAccess* raw = nullptr;
    long rc = engine_->set(target_.get(), request.get(), &raw);
    Own<IPmaDataAccess> reply(raw);
    return rc;
  };
  const std::string old_value = agent_->value_hex(std::string(kColumn) + ".1");
  EXPECT_EQ(set(static_cast<int>(kLimit) + 1), NPmaError::ERR_TOO_BIG);
  const auto requests = agent_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].pdu, fd::test::LimitAgent::SET);
  EXPECT_EQ(requests[0].variables, kLimit + 1);
  EXPECT_EQ(agent_->value_hex(std::string(kColumn) + ".1"), old_value);

  EXPECT_EQ(set(static_cast<int>(kLimit)), 0);
  EXPECT_EQ(agent_->value_hex(std::string(kColumn) + ".1"), "04036e6577");  // "new"
}

INSTANTIATE_TEST_SUITE_P(Versions, Split, ::testing::Values(long{NPmaTarget::VERSION_1}, long{NPmaTarget::VERSION_2C}));

}  // namespace
