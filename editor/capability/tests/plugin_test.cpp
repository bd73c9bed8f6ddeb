// The two per-model capability plug-ins, loaded the way the adapter loads
// them: their published tables and their availability rules.
#include "tldevbase.h"

#include <fd/dynlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Owns one loaded plug-in and the entry points looked up in it. The row pointers handed out point
// at the module's data and are valid only while this object lives. Pass it by pointer or
// reference, because a copy would close the same module a second time.
struct Plugin {
  explicit Plugin(const char* name) : name(name) {
    module = fd::dynlib::open_in(FD_BUILD_LIBDIR, name);
    // After a failed load the function pointers keep their null defaults, which SetUp turns into a
    // test failure.
    if (module == nullptr) return;
    supported_value = fd::dynlib::function<int (*)(const char*)>(module, "GetSupportedValue");
    services = fd::dynlib::function<int (*)(std::intptr_t)>(module, "GetSupportedService");
    self = fd::dynlib::function<int (*)(int, TLE_item_t, int, const char*)>(
        module, "IsAvailableAct4SelfItem");
    next = fd::dynlib::function<int (*)(TLE_item_t, int, TLE_item_t, int, const char*)>(
        module, "IsAvailableAct4NextItem");
    func = fd::dynlib::function<int (*)(int, std::intptr_t)>(module, "IsSupportedFunc");
    // Called once here, so that the tables and rules are used only after the plug-in has been
    // asked for its supported value, whichever test runs.
    if (supported_value != nullptr) supported_value("");
  }
  ~Plugin() { fd::dynlib::close(module); }

  // Row count of a published table, or -1 when the plug-in has no such table.
  int Count(const std::string& table) const {
    // The symbol is the address of a count variable, so it is read through a pointer: "RETRY"
    // looks up PLG_SIZEOF_RETRY. A missing symbol gives -1, which also makes loops over the table
    // run zero times.
    auto* count = static_cast<std::int32_t*>(
        fd::dynlib::symbol(module, ("PLG_SIZEOF_" + table).c_str()));
    return count != nullptr ? *count : -1;
  }
  template <typename Row>
  const Row* Rows(const std::string& table) const {
    // The exported symbol is a pointer variable that refers to the first row, not the row array
    // itself, hence the extra level of indirection. The caller has to name the right Row type;
    // nothing here checks it.
    auto* rows = static_cast<const Row**>(fd::dynlib::symbol(module, ("PLG_" + table).c_str()));
    return rows != nullptr ? *rows : nullptr;
  }
  // Returns the first row with the attribute, or null both when the table is not published and
  // when no row has it.
  const TLEAttsInfo* Find(const std::string& table, TLEOid attribute) const {
    const TLEAttsInfo* rows = Rows<TLEAttsInfo>(table);
    for (int i = 0; rows != nullptr && i < Count(table); ++i) {
      if (rows[i].attribute == attribute) return &rows[i];
    }
    return nullptr;
  }

  std::string name;
  void* module = nullptr;
  int (*supported_value)(const char*) = nullptr;
  int (*services)(std::intptr_t) = nullptr;
  int (*self)(int, TLE_item_t, int, const char*) = nullptr;
  int (*next)(TLE_item_t, int, TLE_item_t, int, const char*) = nullptr;
  int (*func)(int, std::intptr_t) = nullptr;
};

// Copies the list without its end mark. A row with no list gives an empty vector, but the row
// itself must not be null.
std::vector<std::int32_t> Values(const TLEAttsInfo* row) {
  std::vector<std::int32_t> values;
  for (const std::int32_t* v = row->values; v != nullptr && *v != TLE_VALUES_END; ++v) {
    values.push_back(*v);
  }
  return values;
}

// The test framework builds a new fixture for each test, so both plug-ins are opened and closed
// around every one and each starts with a fresh pair of Plugin objects.
class PluginTest : public ::testing::Test {
 protected:
  Plugin z2210{"tldevz2210"};
  Plugin z3340{"tldevz3340"};
  // A fatal failure in SetUp keeps the test body from running, so the tests can call the function
  // pointers without checking them again.
  void SetUp() override {
    ASSERT_NE(z2210.module, nullptr);
    ASSERT_NE(z3340.module, nullptr);
    ASSERT_TRUE(z2210.supported_value && z2210.services && z2210.self && z2210.next && z2210.func);
    ASSERT_TRUE(z3340.supported_value && z3340.services && z3340.self && z3340.next && z3340.func);
  }
};

TEST_F(PluginTest, PublishesTheRowCountsOfEachModel) {
  struct Case { const char* table; int z2210; int z3340; };  // -1: not published
  const Case cases[] = {
      {"NON_STANDARD_INPUT_MEDIUM_SIZE_ATTS", 5, 5}, {"NON_STANDARD_OUTPUT_MEDIUM_SIZE_ATTS", 5, 5},
      {"BACKGROUNDELIMANATION", 2, 2}, {"DARKNESS_MODE_VALUES", 7, 7},
      {"MAGNIFICATION_VALUES", -1, -1}, {"MAGNIFICATION_VALUES_WJ", 14, 14},
      {"NEXT_ORIGINAL", 2, 2}, {"REMOTE_PRINT", 2, 2}, {"COLLATION", 2, 2}, {"RETRY", 2, 2},
      {"SCAN_ATTS_INFO", 13, 13}, {"BOXIN_ATTS_INFO", 1, 1}, {"BOXOUT_ATTS_INFO", 5, 5},
      {"FILE_TRASE_ATTS_INFO", 13, 13}, {"FAX_ATTS_INFO", -1, 11}, {"IFAX_ATTS_INFO", -1, 10},
      {"MAIL_ATTS_INFO", 12, 12}, {"PRINT_ATTS_INFO", 4, 4}, {"EXTERNAL_SVC_ATTS_INFO", 2, 2},
      {"HEADER_INFO", 6, 6}, {"SCALE_INFO", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(z2210.Count(c.table), c.z2210) << c.table;
    EXPECT_EQ(z3340.Count(c.table), c.z3340) << c.table;
    // Count and row pointer must agree: a table has either a positive count and a pointer or
    // neither. FAX_ATTS_INFO, for example, gives -1 and null for z2210 but 11 and a pointer for
    // z3340. Rows<void> is enough because only the pointer is tested, which lets one loop cover
    // tables with different row types.
    EXPECT_EQ(z2210.Rows<void>(c.table) != nullptr, c.z2210 > 0) << c.table;
    EXPECT_EQ(z3340.Rows<void>(c.table) != nullptr, c.z3340 > 0) << c.table;
  }
}

TEST_F(PluginTest, SmallTablesHoldTheirRowsInOrder) {
  const auto* darkness = z3340.Rows<TLELevelValue>("DARKNESS_MODE_VALUES");
  EXPECT_EQ(darkness[0].level, -100);
  // Index 3 is the middle of seven rows, so level 0 has three rows on either side.
  EXPECT_EQ(darkness[3].level, 0);
  EXPECT_EQ(darkness[3].keyword, 71521);
  const auto* magnification = z2210.Rows<TLELevelValue>("MAGNIFICATION_VALUES_WJ");
  // The order is part of the table and does not follow the level: 100 stands first, ahead of 25.
  EXPECT_EQ(magnification[0].level, 100);
  EXPECT_EQ(magnification[1].level, 25);
  EXPECT_EQ(magnification[13].keyword, 71314);
  for (const char* table : {"BACKGROUNDELIMANATION", "NEXT_ORIGINAL", "REMOTE_PRINT", "COLLATION",
                            "RETRY"}) {
    // In these two-row tables the row for state 1 comes before the row for state 0.
    const auto* rows = z2210.Rows<TLESwitchValue>(table);
    EXPECT_EQ(rows[0].state, 1) << table;
    EXPECT_EQ(rows[1].state, 0) << table;
  }
  EXPECT_EQ(z2210.Rows<TLESwitchValue>("RETRY")[0].keyword, 70024);
  const auto* scale = z3340.Rows<TLEUnitInfo>("SCALE_INFO");
  EXPECT_EQ(scale[1].attribute, 71420);
  EXPECT_EQ(scale[1].unitText, 2077);
  EXPECT_EQ(z3340.Rows<TLEAttributeId>("NON_STANDARD_OUTPUT_MEDIUM_SIZE_ATTS")[4], 71514);
}

TEST_F(PluginTest, AttributeRowsCarryTheirLimitsAndValues) {
  const TLEAttsInfo* darkness = z2210.Find("SCAN_ATTS_INFO", 71211);
  ASSERT_NE(darkness, nullptr);
  EXPECT_EQ(darkness->minimum, -100);
  EXPECT_EQ(darkness->maximum, 100);
  // The limits are levels but the default is a keyword: 71521 is the keyword that
  // DARKNESS_MODE_VALUES pairs with level 0. A default outside -100 to 100 is therefore correct
  // here.
  EXPECT_EQ(darkness->defaultValue, 71521);
  EXPECT_EQ(Values(darkness).size(), 7u);
  const TLEAttsInfo* output_size = z2210.Find("SCAN_ATTS_INFO", 70942);
  ASSERT_NE(output_size, nullptr);
  EXPECT_EQ(output_size->flags, 3);
  EXPECT_EQ(Values(output_size).size(), 19u);
  // Index 12 is the last of the 13 rows, so this fails if a row is added at the end or the order
  // changes.
  EXPECT_EQ(z2210.Rows<TLEAttsInfo>("SCAN_ATTS_INFO")[12].attribute, 71600);
  // Looked up in z3340 because z2210 publishes no fax table.
  const TLEAttsInfo* box = z3340.Find("FAX_ATTS_INFO", 73153);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->type, 32);
  EXPECT_EQ(box->minimum, 4);
  EXPECT_EQ(box->maximum, 4);
  EXPECT_EQ(z3340.Rows<TLEAttsInfo>("HEADER_INFO")[5].attribute, 76009);
}

// Whole vectors are compared, so order counts as well as content. The larger model has 70146
// appended to the first list, whereas 70147 sits in the middle of the second, between 70115 and
// 70116.
TEST_F(PluginTest, LargerModelOffersMoreFormatAndSignatureValues) {
  for (const char* table : {"FILE_TRASE_ATTS_INFO", "MAIL_ATTS_INFO"}) {
    EXPECT_EQ(Values(z2210.Find(table, 70100)), (std::vector<std::int32_t>{70101, 70104, 70103, 70106}))
        << table;
    EXPECT_EQ(Values(z3340.Find(table, 70100)),
              (std::vector<std::int32_t>{70101, 70104, 70103, 70106, 70146}))
        << table;
    EXPECT_EQ(Values(z2210.Find(table, 70112)),
              (std::vector<std::int32_t>{70113, 70114, 70115, 70116, 70117}))
        << table;
    EXPECT_EQ(Values(z3340.Find(table, 70112)),
              (std::vector<std::int32_t>{70113, 70114, 70115, 70147, 70116, 70117}))
        << table;
  }
}

TEST_F(PluginTest, EveryRowIsWellFormed) {
  const char* tables[] = {"SCAN_ATTS_INFO", "BOXIN_ATTS_INFO", "BOXOUT_ATTS_INFO",
                          "FILE_TRASE_ATTS_INFO", "FAX_ATTS_INFO", "IFAX_ATTS_INFO",
                          "MAIL_ATTS_INFO", "PRINT_ATTS_INFO", "EXTERNAL_SVC_ATTS_INFO",
                          "HEADER_INFO"};
  for (const Plugin* plugin : {&z2210, &z3340}) {
    for (const char* table : tables) {
      const auto* rows = plugin->Rows<TLEAttsInfo>(table);
      // For a table that the plug-in does not publish, rows is null and the count is -1, so the
      // body never touches the null pointer.
      for (int i = 0; i < plugin->Count(table); ++i) {
        const TLEAttsInfo& row = rows[i];
        // The bits of type must all be contained in types: a type of 32 passes with types 36 but
        // fails with types 4.
        EXPECT_EQ(row.types & row.type, row.type) << plugin->name << " " << table << " " << i;
        // A list is never empty: an attribute without values has none at all.
        if (row.values != nullptr) {
          EXPECT_NE(row.values[0], TLE_VALUES_END);
        }
        // Only the two lowest bits may be set, so flags of 3 pass and flags of 4 fail.
        EXPECT_EQ(row.flags & ~3, 0);
      }
    }
  }
}

TEST_F(PluginTest, ServicesAndFunctions) {
  // The two answers differ by 24, that is by the bits 8 and 16, which are set in 511 but not in
  // 487.
  EXPECT_EQ(z2210.services(0), 487);
  EXPECT_EQ(z3340.services(0), 511);
  for (const Plugin* plugin : {&z2210, &z3340}) {
    EXPECT_EQ(plugin->func(1, 0), 1);
    EXPECT_EQ(plugin->func(3, 0), 1);
    EXPECT_EQ(plugin->func(2, 0), 0);
    EXPECT_EQ(plugin->func(0x10002, 0), 0);
    // The low 16 bits of 0x10001 equal the supported number 1, yet the answer is 0: the whole
    // argument is compared, with no masking.
    EXPECT_EQ(plugin->func(0x10001, 0), 0);
  }
}

TEST_F(PluginTest, SelfRuleByKind) {
  // answers[op] for ops 0..8, parent 1 (a scan before the item).
  struct Case { int kind; const char* z2210; const char* z3340; };
  // The position in the string is the op, so "000010110" for kind 1 allows ops 4, 6 and 7. Op 0 is
  // refused in every row. The models part only at kinds 5 and 6, where z2210 refuses all ops and
  // z3340 allows 1 to 8.
  const Case cases[] = {
      {0, "000000000", "000000000"},  {1, "000010110", "000010110"},
      {3, "000010110", "000010110"},  {5, "000000000", "011111111"},
      {6, "000000000", "011111111"},  {7, "011111111", "011111111"},
      {8, "011111111", "011111111"},  {9, "011111111", "011111111"},
      {10, "011000111", "011000111"}, {11, "000000000", "000000000"},
  };
  for (const Case& c : cases) {
    for (int op = 0; op <= 8; ++op) {
      EXPECT_EQ(z2210.self(c.kind, TLE_ITEM_SCAN, op, ""), c.z2210[op] - '0')
          << "kind " << c.kind << " op " << op;
      EXPECT_EQ(z3340.self(c.kind, TLE_ITEM_SCAN, op, ""), c.z3340[op] - '0')
          << "kind " << c.kind << " op " << op;
    }
  }
  // The table uses a scan as parent throughout; this adds a case with a mail item as the parent.
  EXPECT_EQ(z3340.self(TLE_ITEM_FAX, TLE_ITEM_MAIL, TLE_OP_MOVE_UP, ""), 1);
}

TEST_F(PluginTest, NextItemRuleByKind) {
  // answers[other] for other 0..10; the same for both models unless z2210 differs.
  struct Case { int kind; int op; int first; const char* z3340; const char* z2210; };
  // The position in the string is the other item. For kind 8 with op 2 and first 1, "00000111111"
  // refuses 0 to 4 and allows 5 to 10; with first 0 everything is refused. The op matters as well:
  // kind 10 after first 4 accepts all items under op 2, but only 5 to 10 under op 8.
  const Case cases[] = {
      {1, 2, 1, "00111111111", nullptr},  {1, 8, 1, "00111111111", nullptr},
      {1, 6, 1, "11111111111", nullptr},  {2, 2, 1, "00000111111", nullptr},
      {4, 8, 3, "00000111111", nullptr},  {8, 2, 0, "00000000000", nullptr},
      {8, 2, 1, "00000111111", nullptr},  {8, 6, 1, "11111111111", nullptr},
      {5, 2, 1, "00000111111", "00000000000"}, {6, 8, 3, "00000111111", "00000000000"},
      {7, 2, 0, "00000000000", nullptr},  {7, 2, 1, "00000111111", nullptr},
      {9, 2, 3, "00000111111", nullptr},  {10, 2, 4, "11111111111", nullptr},
      {10, 8, 4, "00000111111", nullptr}, {0, 2, 1, "00000000000", nullptr},
      {11, 2, 1, "00000000000", nullptr},
  };
  for (const Case& c : cases) {
    // A null z2210 string means that both models must give the z3340 answers; only kinds 5 and 6
    // have their own.
    const char* z2210_answers = c.z2210 != nullptr ? c.z2210 : c.z3340;
    for (int other = 0; other <= 10; ++other) {
      const auto first = static_cast<TLE_item_t>(c.first);
      const auto item = static_cast<TLE_item_t>(other);
      EXPECT_EQ(z3340.next(first, c.kind, item, c.op, ""), c.z3340[other] - '0')
          << "z3340 kind " << c.kind << " op " << c.op << " first " << c.first << " other " << other;
      EXPECT_EQ(z2210.next(first, c.kind, item, c.op, ""), z2210_answers[other] - '0')
          << "z2210 kind " << c.kind << " op " << c.op << " first " << c.first << " other " << other;
    }
  }
}

}  // namespace
