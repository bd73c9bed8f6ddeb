// The owner checks of job-template entries against a device's owner limits,
// and the statuses of the connection's results.
#include "support.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <gtest/gtest.h>

namespace K = NRVJobTemplateKey;
using rvfn_test::make_entry;
using rvfn_test::make_limitation;
using rvfn_test::text;

namespace {

// The result is null for a key that is not in the map. The tests below dereference it at once, so
// they may ask only for keys their entry has.
CRVPropertyMap* node(CRVPropertyMapListOrStruct& map, const char* key) { return map.find(key); }

}  // namespace

// With mode 0 the owner is compared with the device's lists; with mode 1 or 2 a new entry without
// an owner gets the administrator. For example, user "Alice" is refused with -56, its owner node
// marked 29 and the entry 19, while a mailbox not in the list marks the owner 30. An unknown type
// such as "Group" is refused without any mark.
TEST(OwnerChecks, OwnersAgainstTheLimits) {
  const struct {
    unsigned long tallyon;
    const char* type;
    const char* owner;
    CRVPropertyMap::EStateType state;
    int result;
    int owner_setting, entry_setting;  // setting results afterwards
    const char* owner_after;
  } cases[] = {
      {0, "UserId", "", CRVPropertyMap::Origin, 0, 0, 0, ""},
      {0, "UserId", "alice", CRVPropertyMap::Origin, 0, 0, 0, "alice"},
      {0, "UserId", "Alice", CRVPropertyMap::Origin, -56, 29, 19, "Alice"},  // exact comparison
      {0, "UserId", "7", CRVPropertyMap::Origin, -56, 29, 19, "7"},
      {0, "MailBox", "7", CRVPropertyMap::Origin, 0, 0, 0, "7"},
      {0, "MailBox", "alice", CRVPropertyMap::Origin, -56, 30, 19, "alice"},
      {0, "Group", "alice", CRVPropertyMap::Origin, -56, 0, 0, "alice"},
      {1, "UserId", "", CRVPropertyMap::Origin, -56, 0, 0, ""},
      {2, "UserId", "", CRVPropertyMap::Added, 0, 0, 0, "admin"},
      {1, "MailBox", "", CRVPropertyMap::Added, 0, 0, 0, "admin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.owner + "/" + std::to_string(c.tallyon));
    auto limitation = make_limitation(c.tallyon);
    auto entry = make_entry("jt1", c.type, c.owner);
    entry->setState(c.state);
    // Both results are put back to their starting value, so a mark found afterwards was set by the
    // check.
    entry->setSettingResult(CRVPropertyMap::SettingOrigin);
    node(*entry, K::kOwner)->setSettingResult(CRVPropertyMap::SettingOrigin);
    CRVDSJTFunctionTarget target;
    EXPECT_EQ(target.CheckPropertyMapValue(limitation.get(), entry.get()), c.result);
    EXPECT_EQ(node(*entry, K::kOwner)->getSettingResult(), c.owner_setting);
    EXPECT_EQ(entry->getSettingResult(), c.entry_setting);
    EXPECT_STREQ(text(entry.get(), K::kOwner).c_str(), c.owner_after);
    // The administrator is a user, so the type has to change along with the owner. The last row
    // starts as "MailBox" and would otherwise name a mailbox called "admin".
    if (std::string(c.owner_after) == "admin") {
      EXPECT_STREQ(text(entry.get(), K::kOwnerType).c_str(), "UserId");
    }
  }
}

TEST(OwnerChecks, AdministratorAndNewEntries) {
  auto limitation = make_limitation(0);
  auto entry = make_entry("jt1", "MailBox", "7");
  // With either map null the call does nothing, and the owner is still "7" afterwards.
  CRVDSJTFunctionTarget::set_admin_owner(nullptr, entry.get());
  CRVDSJTFunctionTarget::set_admin_owner(limitation.get(), nullptr);
  EXPECT_STREQ(text(entry.get(), K::kOwner).c_str(), "7");

  CRVDSJTFunctionTarget::set_admin_owner(limitation.get(), entry.get());
  EXPECT_STREQ(text(entry.get(), K::kOwnerType).c_str(), "UserId");
  EXPECT_STREQ(text(entry.get(), K::kOwner).c_str(), "admin");
  // The owner node records that its value was replaced, so the change can be told from an original
  // value.
  EXPECT_EQ(node(*entry, K::kOwner)->getState(), CRVPropertyMap::TemporarilyModified);

  CRVDSJTFunctionTarget target;
  auto other = make_entry("jt2", "MailBox", "7");
  // Adjusting empties the identifier and keeps the owner and its type.
  EXPECT_EQ(target.AdjustPropertyMapValue(limitation.get(), other.get(), nullptr), 0);
  EXPECT_STREQ(text(other.get(), K::kIdentifier).c_str(), "");
  EXPECT_STREQ(text(other.get(), K::kOwner).c_str(), "7");
  EXPECT_STREQ(text(other.get(), K::kOwnerType).c_str(), "MailBox");
}

TEST(OwnerChecks, MissingKeysAreRefusedNotDereferenced) {
  CRVDSJTFunctionTarget target;
  // With complete limits this entry would be accepted: mode 1, a new entry and an empty owner lead
  // to the administrator. The refusals below therefore come from the missing keys.
  auto limitation = make_limitation(1);
  auto entry = make_entry("jt1", "UserId", "");
  entry->setState(CRVPropertyMap::Added);
  CRVPropertyMapListOrStruct bare(CRVPropertyMap::Structure, "Limitation");
  // No accounting mode, no owner keys, no maps at all.
  EXPECT_EQ(target.CheckPropertyMapValue(&bare, entry.get()), -56);
  CRVPropertyMapListOrStruct empty_entry(CRVPropertyMap::Structure, "JobTemplate");
  EXPECT_EQ(target.CheckPropertyMapValue(limitation.get(), &empty_entry), -56);
  EXPECT_EQ(target.CheckPropertyMapValue(nullptr, nullptr), -56);
  // An administrator that is not there changes nothing.
  CRVDSJTFunctionTarget::set_admin_owner(&bare, entry.get());
  EXPECT_STREQ(text(entry.get(), K::kOwner).c_str(), "");
  EXPECT_EQ(target.AdjustPropertyMapValue(nullptr, &empty_entry, nullptr), 0);
  // A user owner with no user list is not in it.
  auto no_list = make_limitation(0);
  // findAndRemove takes the node out of the map and hands it back, so it has to be deleted here.
  delete no_list->findAndRemove(K::kUserIDList);
  auto alice = make_entry("jt1", "UserId", "alice");
  EXPECT_EQ(target.CheckPropertyMapValue(no_list.get(), alice.get()), -56);
}

// Most results have a status of their own. The last three, -1, -52 and -56, share 4, so a refused
// owner cannot be told from a general failure by the status alone.
TEST(OwnerChecks, StatusesOfResults) {
  const struct {
    int code, status;
  } cases[] = {{0, 0},    {-12, 1},  {-62, 6},  {-61, 7},  {-64, 8},  {-65, 9}, {-66, 10}, {-63, 11},
               {-67, 12}, {-68, 13}, {-71, 17}, {-73, 18}, {-84, 25}, {-1, 4},  {-52, 4},  {-56, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(rvfn_test::TestTarget::FormatErrorCode(static_cast<NRVResult::ECode>(c.code)), c.status) << c.code;
  }
}
