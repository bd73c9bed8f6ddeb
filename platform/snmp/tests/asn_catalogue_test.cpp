/*
 * Checks typed SNMP values and object ids by building them from text or raw bytes and reading them
 * back, then the catalogue that turns MIB numbers into OIDs. The value tests mostly run tables of
 * cases, each giving an input with the return code and text expected for it. The catalogue tests
 * first register modules with an engine, then go from a number and an instance to an OID, and in
 * one test back again. Objects the tests go on to use are held in Own, which releases them at the
 * end of the scope.
 */
#include "common.h"

#include <fstream>

namespace {

TEST(AsnDatum, ObjectIdTexts) {
  struct Case { const char* in; long rc; const char* out; };
  // One leading dot is dropped and empty text gives an id without arcs, but an empty arc inside or
  // at the end is refused. 99999999999 is refused because an arc is 32 bits wide, at most
  // 4294967295.
  const Case cases[] = {
      {"1.3.6.1.2.1.1.2.0", 0, "1.3.6.1.2.1.1.2.0"},
      {".1.3.6", 0, "1.3.6"},
      {"", 0, ""},
      {"1..3", -2, nullptr},
      {"1.3.", -2, nullptr},
      {"1.x", -2, nullptr},
      {"1.99999999999", -2, nullptr},
  };
  for (const auto& c : cases) {
    // Starts at 1, which no case expects, so a create function that left rc unwritten would fail
    // the comparison.
    long rc = 1;
    Own<IPmcAsnObjectId> id(pmc_create_asn_object_id(c.in, &rc));
    EXPECT_EQ(rc, c.rc) << c.in;
    if (c.rc == 0) {
      EXPECT_EQ(text_of(id.get()), c.out) << c.in;
    }
  }
}

TEST(AsnDatum, TypedValuesGiveTextBytesAndNumbers) {
  struct Case { const char* in; long type; long rc; const char* text; unsigned long length; };
  // The length depends on the type: 4 for a number whatever its size, 4 for an address, the
  // character count for a string. For an object id it is that of the dotted text, so "1.3.6" gives
  // 5 although it has three arcs.
  const Case cases[] = {
      {"-5", NPmcAsnDatum::ASNTYPE_INTEGER, 0, "-5", 4},
      {"4294967295", NPmcAsnDatum::ASNTYPE_GAUGE32, 0, "4294967295", 4},
      {"12x", NPmcAsnDatum::ASNTYPE_INTEGER, -2, nullptr, 0},
      {"hello", NPmcAsnDatum::ASNTYPE_OCTET_STRING, 0, "hello", 5},
      {"10.1.2.3", NPmcAsnDatum::ASNTYPE_IPADDRESS, 0, "10.1.2.3", 4},
      {"10.1.2", NPmcAsnDatum::ASNTYPE_IPADDRESS, -2, nullptr, 0},
      {"1.3.6", NPmcAsnDatum::ASNTYPE_OBJECT_ID, 0, "1.3.6", 5},
  };
  for (const auto& c : cases) {
    long rc = 1;
    Own<IPmcAsnDatum> v(pmc_create_asn_value(c.in, c.type, &rc));
    ASSERT_EQ(rc, c.rc) << c.in;
    // A refused value has nothing more to check, and the lines below would dereference v.
    if (c.rc != 0) continue;
    EXPECT_EQ(v->get_type(), c.type);
    EXPECT_EQ(text_of(v.get()), c.text);
    EXPECT_EQ(v->get_length(), c.length) << c.in;
  }
  long rc;
  // Four different bytes make the order visible: 0x01020304 must come out with 1 first and 4 last,
  // most significant byte first.
  Own<IPmcAsnDatum> n(pmc_create_asn_number(NPmcAsnDatum::ASNTYPE_INTEGER, 0x01020304, &rc));
  ASSERT_EQ(n->get_length(), 4u);
  EXPECT_EQ(n->get_bytes()[0], 1);
  EXPECT_EQ(n->get_bytes()[3], 4);
}

TEST(AsnDatum, ValuesAppendedAsTableIndex) {
  using namespace NPmcAsnDatum;
  struct Case { const char* text; long type; long option; long rc; const char* out; };
  // A string or object id is preceded by its count unless the index is implied: "AB" becomes
  // 2.65.66 or just 65.66. An integer is one arc and an address four, with no count. A negative
  // integer cannot be an arc, and a refused append leaves "1.3" as it was.
  const Case cases[] = {
      {"AB", ASNTYPE_OCTET_STRING, INDEX_WITH_LENGTH, 0, "1.3.2.65.66"},
      {"AB", ASNTYPE_OCTET_STRING, INDEX_IMPLIED, 0, "1.3.65.66"},
      {"", ASNTYPE_OCTET_STRING, INDEX_WITH_LENGTH, 0, "1.3.0"},
      {"7", ASNTYPE_INTEGER, INDEX_WITH_LENGTH, 0, "1.3.7"},
      {"-1", ASNTYPE_INTEGER, INDEX_WITH_LENGTH, -2, "1.3"},
      {"9.8", ASNTYPE_OBJECT_ID, INDEX_WITH_LENGTH, 0, "1.3.2.9.8"},
      {"9.8", ASNTYPE_OBJECT_ID, INDEX_IMPLIED, 0, "1.3.9.8"},
      {"10.0.0.1", ASNTYPE_IPADDRESS, INDEX_WITH_LENGTH, 0, "1.3.10.0.0.1"},
      {"AB", ASNTYPE_OCTET_STRING, 2, -2, "1.3"},
  };
  for (const auto& c : cases) {
    long rc = 1;
    Own<IPmcAsnObjectId> id(pmc_create_asn_object_id("1.3", &rc));
    Own<IPmcAsnDatum> value(pmc_create_asn_value(c.text, c.type, &rc));
    ASSERT_EQ(rc, 0) << c.text;
    EXPECT_EQ(id->append_index(value.get(), c.option), c.rc) << c.text << " " << c.option;
    EXPECT_EQ(text_of(id.get()), c.out) << c.text << " " << c.option;
  }
  // Octets above 127 stay one unsigned arc each.
  long rc = 1;
  const unsigned char high[] = {0x82, 0xa0};
  Own<IPmcAsnDatum> bytes(pmc_create_asn_bytes(ASNTYPE_OCTET_STRING, high, 2, &rc));
  // Null text gives an empty id, so the result below holds nothing but the appended arcs: the
  // count 2, then 0x82 as 130 and 0xa0 as 160.
  Own<IPmcAsnObjectId> id(pmc_create_asn_object_id(nullptr, &rc));
  ASSERT_EQ(id->append_index(bytes.get(), INDEX_WITH_LENGTH), 0);
  EXPECT_EQ(text_of(id.get()), "2.130.160");
  EXPECT_EQ(id->append_index(nullptr, INDEX_WITH_LENGTH), -2);
}

TEST(AsnDatum, IndexPrefixIsTakenOffOnlyWhenPresent) {
  long rc = 1;
  Own<IPmcAsnObjectId> id(pmc_create_asn_object_id("2.65.66.7.1", &rc));
  Own<IPmcAsnObjectId> prefix(pmc_create_asn_object_id("2.65.66", &rc));
  Own<IPmcAsnObjectId> other(pmc_create_asn_object_id("2.65.67", &rc));
  // The two ids differ in their third arc, 66 against 67. The refusal must leave every arc in
  // place, as the next line checks.
  EXPECT_EQ(id->remove_index_prefix(other.get()), NPmcAsnDatum::ERR_NO_INDEX_PREFIX);
  EXPECT_EQ(text_of(id.get()), "2.65.66.7.1");
  EXPECT_EQ(id->remove_index_prefix(nullptr), -2);
  ASSERT_EQ(id->remove_index_prefix(prefix.get()), 0);
  EXPECT_EQ(text_of(id.get()), "7.1");
  // A prefix equal to the whole id is still a prefix; taking it off leaves no arcs.
  Own<IPmcAsnObjectId> same(pmc_create_asn_object_id("7.1", &rc));
  ASSERT_EQ(id->remove_index_prefix(same.get()), 0);
  EXPECT_EQ(id->get_arc_count(), 0u);
  // The first two arcs agree, but a prefix of three arcs cannot be contained in an id of two.
  Own<IPmcAsnObjectId> longer(pmc_create_asn_object_id("7.1.1", &rc));
  EXPECT_EQ(same->remove_index_prefix(longer.get()), NPmcAsnDatum::ERR_NO_INDEX_PREFIX);
}

class Catalogue : public ::testing::Test {
 protected:
  // Every test gets a new engine with no module registered, so registrations made by one test
  // cannot help another.
  void SetUp() override {
    long rc = 1;
    engine_.reset(pma_create_mib_access(0, &rc));
    ASSERT_EQ(rc, 0);
  }
  // Folds the return code and the OID into one string, so that a single comparison covers success
  // and failure alike.
  std::string resolve(long id, const char* instance) {
    std::vector<std::uint32_t> oid;
    long rc = engine_->resolve(id, instance, &oid);
    return rc == 0 ? NPmcAsnDatum::format_oid(oid) : "error " + std::to_string(rc);
  }
  Own<IPmaMibCatalog> engine_;
};

TEST_F(Catalogue, NumbersResolveOnlyAfterTheirModuleIsRegistered) {
  // Has to run before the registrations below, since the same number resolves once its module is
  // known.
  EXPECT_EQ(resolve(1701, nullptr), "error -202");
  EXPECT_EQ(engine_->register_module(4242), NPmaError::ERR_UNKNOWN_MODULE);
  for (long m : {7L, 41L, 279L, 280L, 1514L, 1759L, 1907L, 1213L}) EXPECT_EQ(engine_->register_module(m), 0) << m;
  EXPECT_EQ(resolve(1701, nullptr), "1.3.6.1.2.1.1.2.0");      // scalar: .0
  EXPECT_EQ(resolve(2016, nullptr), "1.3.6.1.2.1.25.3.2.1.2");  // column as it is
  EXPECT_EQ(resolve(1019, "1.1"), "1.3.6.1.2.1.43.7.1.1.4.1.1");
  EXPECT_EQ(resolve(1134, nullptr), "1.3.6.1.2.1.43.18.1.1.1");
  EXPECT_EQ(resolve(3881, "1.6.10.1.2.3.0.162"), "1.3.6.1.4.1.8072.9999.9999.3881.1.6.10.1.2.3.0.162");
  EXPECT_EQ(resolve(1019, "1.x"), "error -206");
  // With the modules registered, a number that is in none of them gives the same code as one whose
  // module is not registered.
  EXPECT_EQ(resolve(99, nullptr), "error -202");

  std::vector<std::uint32_t> oid;
  // The way back: lookup has to find where the column's OID ends, and returns the remaining arc
  // 768 as the instance.
  NPmcAsnDatum::parse_oid("1.3.6.1.2.1.25.3.2.1.2.768", &oid);
  long id = 0;
  std::string instance;
  ASSERT_EQ(engine_->lookup(oid, &id, &instance), 0);
  EXPECT_EQ(id, 2016);
  EXPECT_EQ(instance, "768");
}

TEST(CatalogueFile, MissingOrMalformedFileIsRefused) {
  fd::test::TempDir dir;
  // Starts at 0 here, the success value, so the error code must really have been written.
  long rc = 0;
  EXPECT_EQ(pma_create_mib_access_from(dir.file("none.txt").c_str(), &rc), nullptr);
  EXPECT_EQ(rc, NPmaError::ERR_CATALOGUE);
  // The entry has X in the place where the valid file below has C.
  fd::test::write_text(dir.file("bad.txt"), "module 1\n5 1 X 1.3.6\n");
  EXPECT_EQ(pma_create_mib_access_from(dir.file("bad.txt").c_str(), &rc), nullptr);
  EXPECT_EQ(rc, NPmaError::ERR_CATALOGUE);
  // A site may change a number's OID in the installed file.
  fd::test::write_text(dir.file("site.txt"), "module 7\n3880 7 C 1.3.6.1.4.1.8072.9999.1.5\n");
  Own<IPmaMibCatalog> engine(pma_create_mib_access_from(dir.file("site.txt").c_str(), &rc));
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(engine->register_module(7), 0);
  std::vector<std::uint32_t> oid;
  ASSERT_EQ(engine->resolve(3880, "1", &oid), 0);
  EXPECT_EQ(NPmcAsnDatum::format_oid(oid), "1.3.6.1.4.1.8072.9999.1.5.1");
}

}  // namespace
