// The key records: the value sets both ways, the creators' result codes,
// key data, validity copies and the lists that own their records.
#include "key_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace NVxmi;
using namespace NVxmi::detail;

// Each row with a text is looked up from value to text and back, and a row without one must give
// null. A usage of 0x3 has none because the lookup matches one table entry and doesn't split a
// value into bits.
TEST(KeyRecords, ValueSetsBothWays) {
  struct Case {
    const char* name;
    std::span<const CKeyText> table;
    long value;
    const char* text;  // null: the value has no text
  } cases[] = {
      {"type", kKeyTypeTexts, NKey::kIntermediateCertificate, "IntermediateCertificate"},
      {"type outside", kKeyTypeTexts, -1, nullptr},
      {"usage", kKeyUsageTexts, NKey::kSMime, "s/mime"},
      {"usage of two bits", kKeyUsageTexts, 0x3, nullptr},
      {"status", kKeyStatusTexts, NKey::kUnconfirmedByExpiredCrl, "unconfirmedByExpiredCRL"},
      {"format", kKeyFormatTexts, NKey::kX509, "X.509"},
      {"format 3", kKeyFormatTexts, 3, nullptr},
      {"password type", kKeyPasswordTypeTexts, NKey::kPrivate, "Private"},
      {"password type 3", kKeyPasswordTypeTexts, 3, nullptr},
      {"password type 0", kKeyPasswordTypeTexts, 0, nullptr},
      {"respond", kKeyRespondTexts, NKey::kRespondAssignedKeyUsage, "AssignedKeyUsage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* text = key_text(c.table, c.value);
    if (!c.text) {
      EXPECT_EQ(text, nullptr);
      continue;
    }
    EXPECT_STREQ(text, c.text);
    // A value no table row here uses, so that a lookup which wrote nothing would show.
    long value = -99;
    EXPECT_TRUE(key_value(c.table, c.text, &value));
    EXPECT_EQ(value, c.value);
  }
  // Texts match exactly: another letter case, a missing dot, an empty text and null are all
  // refused, and the caller's value stays as it was.
  struct Unknown {
    std::span<const CKeyText> table;
    const char* text;
  } unknown[] = {{kKeyStatusTexts, "Valid"},  {kKeyStatusTexts, "revoked"}, {kKeyStatusTexts, nullptr},
                 {kKeyFormatTexts, "pkcs12"}, {kKeyFormatTexts, "X509"},    {kKeyUsageTexts, "SSL-server"},
                 {kKeyUsageTexts, ""}};
  for (const Unknown& u : unknown) {
    long value = -99;
    EXPECT_FALSE(key_value(u.table, u.text, &value)) << (u.text ? u.text : "null");
    EXPECT_EQ(value, -99);
  }
  // The bit sets list their bits in the order requests write them.
  std::string order;
  // Requests walk these tables from the front, so a reordered entry would change the XML that
  // key_test.cpp expects. Entry 9 of the respond table belongs to bit 0x200.
  for (const CKeyText& entry : kKeyUsageTexts) order += std::string(entry.text) + " ";
  EXPECT_EQ(order, "ssl-server ssl-client s/mime scanfile ");
  EXPECT_EQ(kKeyRespondTexts.size(), 11u);
  EXPECT_STREQ(kKeyRespondTexts[9].text, "Key");
}

TEST(KeyRecords, CreatorsAndRequestValues) {
  long result = 77;
  IAddKeyRequest* request = create_add_key_request(&result);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(result, 77);  // written only on failure
  EXPECT_FALSE(has_value(*request));
  // Both outputs start with something in them, which proves that reading a request without data
  // clears them and still returns 0.
  const unsigned char* data = reinterpret_cast<const unsigned char*>("x");
  unsigned long length = 9;
  EXPECT_EQ(request->get_key_data(&data, &length), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(request->get_key_data(nullptr, &length), -2);
  // The leading zero byte shows that the length decides how much is kept, not a terminator.
  const unsigned char bytes[] = {0, 1, 2};
  EXPECT_EQ(request->set_key_data(bytes, 3), 0);
  EXPECT_TRUE(has_value(*request));
  EXPECT_EQ(request->get_key_data(&data, &length), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), std::string("\0\1\2", 3));
  // A length of 0 drops the stored data even though the pointer is valid, and the request again
  // counts as having no value.
  EXPECT_EQ(request->set_key_data(bytes, 0), 0);
  EXPECT_EQ(request->get_key_data(&data, &length), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(has_value(*request));
  request->set_password_type(NKey::kAdministrator);  // enough to be sent
  EXPECT_TRUE(has_value(*request));
  bool present = false;
  EXPECT_EQ(request->get_password_type(&present), NKey::kAdministrator);
  EXPECT_TRUE(present);
  // The returned number is ignored: whether a member was set is told by the flag alone.
  request->get_format_type(&present);
  EXPECT_FALSE(present);
  // Wide text is stored as UTF-8, so the one character U+00E4 becomes the two bytes C3 A4.
  request->set_password_wide(L"p\u00e4");
  EXPECT_STREQ(request->get_password(), "p\xC3\xA4");
  request->release();

  result = 77;
  IKeyAssign* assign = create_key_assign(&result);
  // Unlike the creator of add requests above, this one writes 0 on success too.
  EXPECT_EQ(result, 0);
  assign->get_key_usage(&present);
  EXPECT_FALSE(present);
  assign->release();
  result = 77;
  create_added_key(&result)->release();
  EXPECT_EQ(result, 0);
}

TEST(KeyRecords, ValidityIsCopiedAndOwnedByTheKey) {
  long result = 77;
  IKeyInfo* info = create_key_info(&result);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(result, 0);
  // The key makes this record itself and keeps it: set_validity copies the texts into it, so the
  // pointer stays good while the key lives.
  IValidity* own = info->get_validity();
  ASSERT_NE(own, nullptr);
  IValidity* other = create_validity(nullptr);
  other->set_not_before("a");
  other->set_not_after("b");
  info->set_validity(other);
  EXPECT_STREQ(own->get_not_before(), "a");
  EXPECT_STREQ(own->get_not_after(), "b");
  // A null text is copied as well and clears the old one; passing a null record, further down,
  // changes nothing.
  other->set_not_after(nullptr);
  info->set_validity(other);
  EXPECT_STREQ(own->get_not_before(), "a");
  EXPECT_EQ(own->get_not_after(), nullptr);
  info->set_validity(nullptr);
  EXPECT_STREQ(own->get_not_before(), "a");
  EXPECT_EQ(info->get_validity(), own);
  // The key took copies, so the test still owns this record and must release it.
  other->release();

  // A list owns what is appended and releases it (with each record's
  // validity) when removed or released; the address sanitizer build
  // reports anything left.
  IPmcPtrList<IKeyInfo>* list = create_key_info_list(&result);
  ASSERT_NE(list, nullptr);
  // From here the list owns the key. remove_head releases it, so neither info nor own may be used
  // after that.
  list->add_tail(info);
  list->add_tail(create_key_info(nullptr));
  list->remove_head();
  EXPECT_EQ(list->get_count(), 1u);
  list->release();
  IPmcPtrList<IAddedKey>* added = create_added_key_list(nullptr);
  added->add_tail(create_added_key(nullptr));
  added->release();
  IPmcPtrList<IAddKeyRequest>* requests = create_add_key_request_list(nullptr);
  requests->add_tail(create_add_key_request(nullptr));
  IPmcPosition* at = requests->create_head_position(nullptr);
  // Fetched before the removal, because remove_at gives the record back to the caller, who then
  // has to release it. The position is a separate object that the list must destroy.
  IAddKeyRequest* taken = requests->get_data(at);
  requests->remove_at(at);  // handed back, not released
  requests->destroy_position(at);
  requests->release();
  taken->set_key_file("still mine");
  EXPECT_STREQ(taken->get_key_file(), "still mine");
  taken->release();
}

}  // namespace
