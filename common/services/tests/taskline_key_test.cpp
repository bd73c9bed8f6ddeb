/*
 * Checks CRVTasklineKey, which carries the times, relation, identifier, name and mailbox flag of a
 * job-template entry, and CRVTasklineKeyList, which holds such keys. The tests build property-map
 * structures with entry() or bare keys with key(), then read, write, compare, search and sort
 * them, checking return values, map contents and log records. Times pass between local text and
 * seconds since 1970, so a test that converts them first pins TZ with a ZoneScope that has to
 * outlive the conversions.
 */
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVTasklineKey.h>

#include "log_tail.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;

namespace {

// Sets TZ for the life of the object.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // getenv returns a pointer into the environment, which the setenv below may invalidate, so the
    // old text is copied first. had_ keeps an unset TZ apart from one set to an empty text, as the
    // destructor restores the two differently.
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // tzset runs again after the variable is restored, since the C library may otherwise keep using
  // the zone it loaded last.
  ~ZoneScope() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// The defaults describe a complete entry, so a test changes just the fields it is about. A mailbox
// of 1 writes a true flag and 0 a false one; missing takes an attribute name such as "JTName".
struct Entry {
  const char* created = "2007/07/24 10:11:12";
  const char* modified = "2007/07/25 08:00:00";
  const char* relation = "REL-1";
  const char* identifier = "12";
  const char* name = "Scan";
  int mailbox = 1;  // -1: no flag attribute
  const char* missing = nullptr;  // a text attribute left out
};

// A job-template entry structure as the property maps carry it.
std::unique_ptr<CRVPropertyMapListOrStruct> entry(const Entry& e = {}) {
  auto node = std::make_unique<CRVPropertyMapListOrStruct>(CRVPropertyMap::Structure, "JobTemplate");
  const std::pair<const CQVString*, const char*> texts[] = {
      {&CRVTasklineKey::m_strJTCreateDateTime, e.created}, {&CRVTasklineKey::m_strJTModifiedDateTime, e.modified},
      {&CRVTasklineKey::m_strJTKeyword, e.relation},       {&CRVTasklineKey::m_strJTIdentifier, e.identifier},
      {&CRVTasklineKey::m_strJTName, e.name},
  };
  // missing is compared with the attribute name, not its value, and covers these five texts alone;
  // the flag is left out through mailbox.
  for (const auto& [name, value] : texts) {
    if (e.missing && *name == e.missing) continue;
    node->append(new CRVPropertyMapString(*name, value));
  }
  if (e.mailbox >= 0) node->append(new CRVPropertyMapBool(CRVTasklineKey::m_streMailboxIn, e.mailbox == 1));
  return node;
}

// Takes the create time directly as seconds, so keys built here do not depend on TZ.
CRVTasklineKey key(long created, const char* relation, const char* identifier = "", const char* name = "") {
  CRVTasklineKey k;
  k.SetCreateDateTime(created);
  k.SetKeyword(relation);
  k.SetIdentifier(identifier);
  k.SetName(name);
  return k;
}

// The attribute has to be present as a text, because both lookup results are used without a null
// test.
CQVString text_of(const CRVPropertyMapListOrStruct& node, const CQVString& name) {
  return node.find(name)->getPropertyMapString()->getValue();
}

}  // namespace

TEST(TasklineKeyTime, RoundTripsInTwoZones) {
  // 10:11:12 in JST is 01:11:12 UTC on day 13718 since 1970: 13718 * 86400 + 4272 = 1185239472.
  // Under EST5EDT the same July text is 14:11:12 UTC, 46800 seconds later. In January the offset
  // is five hours instead of four, so a conversion that ignored daylight saving time would miss
  // one of the two rows.
  const struct {
    const char* zone;
    const char* text;
    long value;
  } cases[] = {
      {"JST-9", "2007/07/24 10:11:12", 1185239472},
      {"EST5EDT,M3.2.0,M11.1.0", "2007/07/24 10:11:12", 1185286272},  // daylight saving time
      {"EST5EDT,M3.2.0,M11.1.0", "2007/01/24 10:11:12", 1169651472},
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(CRVTasklineKey::StringToTime(c.text), c.value) << c.zone << " " << c.text;
    EXPECT_STREQ(CRVTasklineKey::TimeToString(c.value).c_str(), c.text) << c.zone;
  }
}

TEST(TasklineKeyTime, RefusedTextsGiveZeroAndARecord) {
  ZoneScope zone("JST-9");
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"", "CRVTasklineKey:StringToTime: Invalid Parameter"},
      {"2007/07/24T10:11:12", "CRVTasklineKey:StringToTime:Invalid Time=2007/07/24T10:11:12"},
      {"2007/07 10:11:12", "CRVTasklineKey:StringToTime:Invalid Time=2007/07 10:11:12"},
      {"2007/07/24 10:11", "CRVTasklineKey:StringToTime:Invalid Time=2007/07/24 10:11"},
  };
  for (const auto& c : cases) {
    LogTail log;
    // Zero is also a genuine time, so the return value alone cannot show a refusal; the record
    // does. An empty text has a message of its own, while malformed ones are quoted back.
    EXPECT_EQ(CRVTasklineKey::StringToTime(c.text), 0) << c.text;
    EXPECT_TRUE(log.has(c.logged)) << c.text << "\n" << log.text();
  }
  // Values whose year the broken-down time cannot hold, or whose year the
  // text cannot show (past INT_MAX).
  for (long value : {LONG_MAX, 67767989893063872L}) {
    LogTail log;
    EXPECT_STREQ(CRVTasklineKey::TimeToString(value).c_str(), "") << value;
    EXPECT_TRUE(log.has("CRVTasklineKey:TimeToString: Invalid Time=" + std::to_string(value))) << log.text();
  }
  // Calls keep their own results (no shared buffer).
  const CQVString first = CRVTasklineKey::TimeToString(1185239472);
  // Zero is converted like any other time here and shows the nine-hour offset of the zone.
  const CQVString second = CRVTasklineKey::TimeToString(0);
  EXPECT_STREQ(first.c_str(), "2007/07/24 10:11:12");
  EXPECT_STREQ(second.c_str(), "1970/01/01 09:00:00");
}

TEST(TasklineKey, ReadsAndWritesAnEntry) {
  ZoneScope zone("JST-9");
  auto node = entry();
  CRVTasklineKey k(*node);
  EXPECT_EQ(k.GetCreateDateTime(), 1185239472);
  EXPECT_STREQ(k.GetModifiedDateTimeString().c_str(), "2007/07/25 08:00:00");
  EXPECT_STREQ(k.GetKeyword().c_str(), "REL-1");
  EXPECT_STREQ(k.GetIdentifier().c_str(), "12");
  EXPECT_STREQ(k.GetName().c_str(), "Scan");
  EXPECT_TRUE(k.IsMailboxIn());
  EXPECT_FALSE(k.IsNull());

  k.SetName("Renamed");
  k.SetModifiedDateTime(0);
  k.SetMailboxIn(false);
  ASSERT_TRUE(k.SetValueTo(*node));
  // The literal names tie the test to the values of the CRVTasklineKey constants that entry()
  // builds with.
  EXPECT_STREQ(text_of(*node, "JTName").c_str(), "Renamed");
  // SetValueTo writes a zero time as an empty text, unlike TimeToString, which would give
  // 1970/01/01 09:00:00.
  EXPECT_STREQ(text_of(*node, "JTModifiedDateTime").c_str(), "");
  // The write marks the renamed attribute as modified, while the identifier, whose value did not
  // change, keeps its Origin state.
  EXPECT_EQ(node->find("JTName")->getState(), CRVPropertyMap::TemporarilyModified);
  EXPECT_EQ(node->find("JTIdentifier")->getState(), CRVPropertyMap::Origin);
  EXPECT_FALSE(node->find("eMailboxIn")->getPropertyMapBool()->getValue());

  k.SetItemData(7);
  CRVTasklineKey copy(k);
  EXPECT_EQ(copy.GetItemData(), 7u);
  EXPECT_TRUE(copy.IsEqual(k));
  copy.Reset();
  EXPECT_TRUE(copy.IsNull());
  EXPECT_EQ(copy.GetItemData(), 0u);
  EXPECT_STREQ(copy.GetName().c_str(), "");
  // This setter accepts an empty text, meaning no time, and reports success.
  EXPECT_TRUE(copy.SetCreateDateTime(CQVString("")));
  EXPECT_EQ(copy.GetCreateDateTime(), 0);
}

TEST(TasklineKey, MissingAttributes) {
  ZoneScope zone("JST-9");
  {
    // A missing text stops the read; what was read before stays.
    Entry e;
    e.missing = "JTIdentifier";
    auto node = entry(e);
    CRVTasklineKey k;
    // The relation is read before the identifier and the name after it, so the key ends up with
    // "REL-1" and an empty name.
    EXPECT_FALSE(k.Initialize(*node));
    EXPECT_STREQ(k.GetKeyword().c_str(), "REL-1");
    EXPECT_STREQ(k.GetName().c_str(), "");
    // Gives the key a name that differs from the node's, so that "Scan" below shows the failed
    // write never reached JTName.
    k.SetName("n");
    EXPECT_FALSE(k.SetValueTo(*node));
    EXPECT_STREQ(text_of(*node, "JTRelationID").c_str(), "REL-1");
    EXPECT_STREQ(text_of(*node, "JTName").c_str(), "Scan");
  }
  {
    // A missing flag reads as false and is skipped on write, each with a record.
    Entry e;
    e.mailbox = -1;
    auto node = entry(e);
    CRVTasklineKey k;
    // Starts from true so that the false seen below must come from Initialize and not from a
    // default.
    k.SetMailboxIn(true);
    LogTail log;
    EXPECT_TRUE(k.Initialize(*node));
    EXPECT_FALSE(k.IsMailboxIn());
    EXPECT_TRUE(k.SetValueTo(*node));
    EXPECT_TRUE(log.has("CRVTasklineKey:Initialize: MailboxIn not found. Default = false")) << log.text();
    EXPECT_TRUE(log.has("CRVTasklineKey:SetValueTo: MailboxIn not found. Value is not set")) << log.text();
  }
  {
    // An attribute of the wrong type counts as missing.
    auto node = entry();
    // findAndRemove detaches the node and leaves it to the caller to delete; the Bool then takes
    // over the same name.
    delete node->findAndRemove("JTName");
    node->append(new CRVPropertyMapBool("JTName", true));
    EXPECT_FALSE(CRVTasklineKey().Initialize(*node));
  }
}

TEST(TasklineKey, Equality) {
  // equal is the expected result of operator==, which compares the create time and the relation
  // without regard to case. same is that of IsEqual, which also looks at the identifier:
  // 5/"ABC"/"1" and 5/"abc"/"2" are equal but not the same.
  const struct {
    CRVTasklineKey a, b;
    bool equal, same;
  } cases[] = {
      {key(5, "ABC", "1"), key(5, "abc", "1"), true, true},
      {key(5, "ABC", "1"), key(5, "abc", "2"), true, false},
      {key(5, "ABC"), key(6, "ABC"), false, false},
      {key(5, ""), key(5, "ABC"), false, false},
      {key(5, ""), key(5, ""), true, true},
      {key(5, "AB"), key(5, "ABC"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.GetKeyword().c_str() << "/" << c.b.GetKeyword().c_str();
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a.IsEqual(c.b), c.same) << c.a.GetKeyword().c_str() << "/" << c.b.GetKeyword().c_str();
  }

  ZoneScope zone("JST-9");
  auto node = entry();
  const CRVTasklineKey from_entry(*node);
  // Has no identifier or name and a relation in other case, yet equals the entry, since operator==
  // looks at none of these differences.
  CRVTasklineKey other = key(from_entry.GetCreateDateTime(), "rel-1");
  EXPECT_TRUE(other == *node);
  EXPECT_TRUE(*node == other);
  Entry broken;
  broken.missing = "JTName";
  auto bad = entry(broken);
  // The name plays no part in the comparison, but an entry that cannot be read completely equals
  // no key, even with matching time and relation.
  EXPECT_FALSE(other == *bad);
}

TEST(TasklineKeyList, InitializeAndEditing) {
  ZoneScope zone("JST-9");
  CRVPropertyMapListOrStruct list(CRVPropertyMap::List, "JobTemplates");
  Entry second;
  second.identifier = "13";
  second.missing = "JTName";
  list.append(entry().release());
  list.append(entry(second).release());

  CRVTasklineKeyList keys;
  CRVPropertyMapListOrStruct empty(CRVPropertyMap::List, "None");
  EXPECT_TRUE(keys.Initialize(empty));
  LogTail log;
  EXPECT_FALSE(keys.Initialize(list));
  EXPECT_TRUE(log.has("CRVTasklineKeyList:CRVTasklineKey Initialize Failed")) << log.text();
  ASSERT_EQ(keys.GetItemCount(), 1u);  // the key before the failure stays

  CRVPropertyMapListOrStruct mixed(CRVPropertyMap::List, "Mixed");
  mixed.append(new CRVPropertyMapString("Text", "x"));
  // An item that is not a structure fails the call, and the key from the earlier call is still
  // there.
  EXPECT_FALSE(keys.Initialize(mixed));
  EXPECT_EQ(keys.GetItemCount(), 1u);

  CRVTasklineKey* stored = nullptr;
  // The out pointer refers to the list's own element, not to the key passed in.
  EXPECT_TRUE(keys.InsertAt(0, key(1, "first"), &stored));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(keys.GetItem(0), stored);
  // With two keys held, index 3 would leave a gap and is refused, whereas index 2, equal to the
  // count, adds at the end.
  EXPECT_FALSE(keys.InsertAt(3, key(1, "far")));
  EXPECT_TRUE(keys.InsertAt(2, key(1, "last")));
  // list[1] lacks its name, so it cannot become a key and nothing is inserted.
  EXPECT_FALSE(keys.InsertAt(0, *list[1]->getPropertyMapListOrStruct()));
  EXPECT_TRUE(keys.Append(*list[0]->getPropertyMapListOrStruct(), &stored));
  EXPECT_EQ(keys.GetItem(3), stored);
  ASSERT_EQ(keys.GetItemCount(), 4u);

  CRVTasklineKey copy;
  EXPECT_TRUE(keys.GetItem(2, copy));
  EXPECT_STREQ(copy.GetKeyword().c_str(), "last");
  EXPECT_FALSE(keys.GetItem(4, copy));
  EXPECT_EQ(keys.GetItem(4), nullptr);
  EXPECT_FALSE(keys.RemoveAt(4));
  EXPECT_TRUE(keys.RemoveAt(0));
  EXPECT_STREQ(keys.GetItem(0)->GetKeyword().c_str(), "REL-1");
  keys.RemoveAll();
  EXPECT_EQ(keys.GetItemCount(), 0u);
}

TEST(TasklineKeyList, FindByKey) {
  CRVTasklineKeyList keys;
  keys.Append(key(1, "A", "", "no id 1"));
  keys.Append(key(1, "a", "", "no id 2"));
  keys.Append(key(2, "B", "7", "seven"));
  keys.Append(key(2, "b", "8", "eight"));
  keys.Append(key(3, "C", "9", "nine"));
  keys.Append(key(4, "D", "4", "four"));

  // FindByKey first gathers the keys equal by operator==. A single match is returned whatever its
  // identifier, so "40" still finds "four"; several matches need the probe's identifier to choose
  // one, and an empty identifier chooses none.
  const struct {
    CRVTasklineKey probe;
    const char* found;  // name of the key found; null: none
  } cases[] = {
      {key(1, "A"), nullptr},          // two equal keys without identifier
      {key(3, "c"), "nine"},           // exactly one equal key
      {key(9, "C"), nullptr},          // none
      {key(2, "B", "8"), "eight"},     // the one with the identifier among two
      {key(2, "B", "5"), nullptr},     // two equal, neither with the identifier
      {key(4, "D", "40"), "four"},     // one equal with another identifier
      {key(1, "A", "1"), nullptr},
  };
  for (const auto& c : cases) {
    const CRVTasklineKey* found = keys.FindByKey(c.probe);
    if (c.found) {
      ASSERT_NE(found, nullptr) << c.found;
      EXPECT_STREQ(found->GetName().c_str(), c.found);
    } else {
      EXPECT_EQ(found, nullptr) << c.probe.GetKeyword().c_str() << c.probe.GetIdentifier().c_str();
    }
  }
  ASSERT_NE(keys.FindByIdentifier("9"), nullptr);
  EXPECT_STREQ(keys.FindByIdentifier("9")->GetName().c_str(), "nine");
  // Identifiers are matched as text here, so "09" is not "9".
  EXPECT_EQ(keys.FindByIdentifier("09"), nullptr);
}

TEST(TasklineKeyList, SortOrder) {
  // Create time and relation are the same throughout, leaving identifier and name to decide. Empty
  // identifiers come first, then numeric order puts 9 before 10, where text order would not, and
  // the name settles ties. The last identifier exceeds 64 bits and must still sort as the largest.
  CRVTasklineKeyList keys;
  keys.Append(key(1, "", "10", "b"));
  keys.Append(key(1, "", "9", "z"));
  keys.Append(key(1, "", "", "y"));
  keys.Append(key(1, "", "10", "a"));
  keys.Append(key(1, "", "", "B"));
  keys.Append(key(1, "", "99999999999999999999999", "huge"));
  keys.Sort();
  std::vector<std::string> order;
  for (unsigned i = 0; i < keys.GetItemCount(); ++i) {
    order.push_back(std::string(keys.GetItem(i)->GetIdentifier().c_str()) + ":" + keys.GetItem(i)->GetName().c_str());
  }
  EXPECT_EQ(order, (std::vector<std::string>{":B", ":y", "9:z", "10:a", "10:b", "99999999999999999999999:huge"}));
}
