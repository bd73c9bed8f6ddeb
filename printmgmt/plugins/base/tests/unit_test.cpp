// Parts of the plug-in base that need no device on the wire.
#include "support.h"

#include <cstring>

namespace {

using namespace pmdtest;
using IPmd = IPmdObject;

// Drives free-standing pieces of the plug-in base directly in memory: class id masks, result
// lists, an object without a device, dotted object ids, text conversion, SNMP settings and the
// mapping of a reply to a result code. Each test builds its own objects and shares no state with
// the others, so their order does not matter. Within a test the steps often build on each other,
// because one object is changed and checked again.
TEST(ClassIds, GenerationMasks) {
  struct Case {
    std::uint32_t id;
    IPmd::EClassGeneration generation;
    std::uint32_t expect;
  };
  // Generation 1 keeps the bits 0x3F00 and generation 2 the bits 0xFFF00, so 0x4200 becomes 0x0200
  // in the first and stays whole in the second. The 0xFFFFFFFF rows expose the mask itself, and
  // the low eight bits are dropped in all four generations.
  const Case cases[] = {
      {0x4200, IPmd::GENERATION_1, 0x0200},   {0x4200, IPmd::GENERATION_2, 0x4200},
      {0xFFFFFFFF, IPmd::GENERATION_1, 0x3F00}, {0xFFFFFFFF, IPmd::GENERATION_2, 0xFFF00},
      {0xFFFFFFFF, IPmd::GENERATION_3, 0x3FFFF00}, {0xFFFFFFFF, IPmd::GENERATION_4, 0xFFFFFF00},
      {0x100, IPmd::GENERATION_1, 0x100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CPmdObject::get_generation_class_id(static_cast<IPmd::EClassId>(c.id), c.generation), c.expect)
        << std::hex << c.id << " " << c.generation;
}

TEST(SetResults, ConfirmedByTheirCodes) {
  struct Case {
    std::vector<long> codes;
    long expect;
  };
  // One failed entry is enough for -1006, whatever its own code: -109 between two zeros and a lone
  // -1005 both give it. An empty list counts as success, while a null list is refused below.
  const Case cases[] = {{{}, 0}, {{0, 0}, 0}, {{0, -109, 0}, -1006}, {{-1005}, -1006}};
  for (const Case& c : cases) {
    Own<IPmcPtrList<IPmd::CSetPropertyResult>> list(pmd_create_set_property_result_list());
    for (long code : c.codes) {
      IPmd::CSetPropertyResult r{1, code};
      list->add_tail(&r);
    }
    EXPECT_EQ(CPmdObject::confirm_successful_for_set_property(list.get()), c.expect);
  }
  EXPECT_EQ(CPmdObject::confirm_successful_for_set_property(nullptr), NPmdResult::BAD_ARGUMENT);
}

// A step may free its text right after the append: the list keeps a copy.
TEST(Lists, AppendCopiesTextBytes) {
  Own<IPmcPtrList<IPmd::CGetPropertyResult>> list(pmd_create_get_property_result_list());
  {
    std::string temporary = "copied text";
    IPmd::CGetPropertyResult r;
    r.id = 0x101;
    r.data = IPmd::CPropertyCommon::CData::text(temporary.data(), static_cast<unsigned long>(temporary.size()));
    ASSERT_EQ(list->add_tail(&r), 0);
    // Overwrites the source in place, so a list that had kept only the pointer would not give back
    // the original text. The block then ends and frees the string before the list is read.
    temporary.assign(temporary.size(), 'x');
  }
  auto all = items(list.get());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(text_of(all[0]), "copied text");
  // The seconds stand third and the year last in this initializer, and both must survive the trip
  // through the property data.
  NPmdTypes::CTime t{23, 59, 58, 31, 12, 2026};
  auto d = IPmd::CPropertyCommon::CData::time(t);
  EXPECT_EQ(d.get_time().year, 2026);
  EXPECT_EQ(d.get_time().second, 58);
}

// An object of another class that no device owns cannot read or write.
class CLooseObject final : public CPmdObject {
 public:
  CLooseObject() : CPmdObject(nullptr) {}
  EClassId get_class_id() const override { return static_cast<EClassId>(0x4200); }

 protected:
  // This and the other three conversion steps answer 0, so an error seen by the test below comes
  // from the base class and not from a step.
  long convert_property_to_mib_for_set(IPmcPtrList<CProperty>*, IPmaDataAccess*, CPmdDeviceResetMode*,
                                       bool*) const override { return 0; }
  long convert_mib_to_property_for_set(IPmcPtrList<CProperty>*, const IPmaDataAccess*,
                                       IPmcPtrList<CSetPropertyResult>*) const override { return 0; }
  long convert_property_to_mib_for_get(IPmcPtrList<unsigned long>*, IPmaDataAccess*,
                                       IPmaDataAccess*) const override { return 0; }
  long convert_mib_to_property_for_get(IPmcPtrList<unsigned long>*, const IPmaDataAccess*,
                                       const IPmaDataAccessListList*,
                                       IPmcPtrList<CGetPropertyResult>*) const override { return 0; }
};

TEST(Objects, UnboundObjectAndBaseAnswers) {
  auto* o = new CLooseObject();
  IPmcPtrList<IPmd::CGetPropertyResult>* got = nullptr;
  EXPECT_EQ(o->get_property_list(ids({0x4200}).get(), &got), NPmdResult::NOT_BOUND);
  // The empty id list is refused before the missing device is noticed, which is why the code
  // differs from the call above.
  EXPECT_EQ(o->get_property_list(ids({}).get(), &got), NPmdResult::BAD_ARGUMENT);
  IPmcPtrList<IPmd::CSetPropertyResult>* set = nullptr;
  EXPECT_EQ(o->set_property_list(Values().number(0x4200, 1).get(), &set), NPmdResult::NOT_BOUND);
  IPmcPtrList<IPmd::CSupportedProperty>* supported = nullptr;
  EXPECT_EQ(o->create_supported_property_list(&supported), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(supported, nullptr);
  IPmcPtrList<IPmdObject>* children = nullptr;
  EXPECT_EQ(o->create_object_list(IPmd::CLASS_SUBDEVICE, &children), NPmdResult::NOT_SUPPORTED);
  void* p = nullptr;
  // The static_cast in each comparison matters: the bases may lie at different addresses within
  // the object, and a void pointer must hold the address of exactly the interface asked for.
  EXPECT_EQ(o->query_interface(NPmdInterfaceId::ROOT, &p), 0);
  EXPECT_EQ(p, static_cast<IPmdObject*>(o));
  EXPECT_EQ(o->query_interface(NPmdInterfaceId::CONVERTER_FOR_SET_PROPERTY, &p), 0);
  EXPECT_EQ(p, static_cast<IPmdConverterForSetProperty*>(o));
  // Here p still holds the converter from the last query, so the null check that follows proves
  // that a failed query clears the output.
  EXPECT_EQ(o->query_interface("other", &p), NPmdResult::UNKNOWN_INTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(o->create_interface("other", &p), NPmdResult::UNKNOWN_INTERFACE);
  // The object was made with a plain new and has no owner, so this call must come after its last
  // use.
  o->destroy();
}

TEST(OidString, AppendingRules) {
  CPmdAsnOidString s;
  s.append(1UL).append(3UL).append(6UL);
  EXPECT_STREQ(s.c_str(), "1.3.6");
  // None of these adds an arc: a character that is not a digit, a null pointer and a text cut to
  // length 0 leave neither a digit nor a stray dot.
  s.append('x').append("").append(static_cast<const char*>(nullptr)).append("abc", 0);
  EXPECT_STREQ(s.c_str(), "1.3.6");
  s += '1';
  s += "4.1";
  s += CPmcString("2");
  s += CPmdAsnOidString(7UL);
  EXPECT_STREQ(s.c_str(), "1.3.6.1.4.1.2.7");
  CPmdAsnOidString t;
  // Assignment takes the character that append refused above, and replaces the whole content
  // without a leading dot.
  t = 'x';
  EXPECT_STREQ(t.c_str(), "x");
  t = 25UL;
  EXPECT_STREQ(t.c_str(), "25");
  // Only the first two characters of the text are used, so 10 joins 25 as 25.10.
  t.append("10.1", 2);
  EXPECT_STREQ(t.c_str(), "25.10");
  EXPECT_STREQ(CPmdAsnOidString("1.2").append('9').c_str(), "1.2.9");
}

TEST(TextForms, ConvertOnDemandAndByCharacterSet) {
  CPmdUtf8AnsiString s;
  // The special strings are compared by address, not by content, so callers can tell "no text" and
  // "cannot be converted" from real text.
  EXPECT_EQ(s.get_ansi_string(), CPmdUtf8AnsiString::NullString);
  s.set_utf8_string("日本");
  const char* first = s.get_ansi_string();
  ASSERT_NE(first, nullptr);
  // The expected bytes equal the UTF-8 ones, three for each of the two characters, so this test
  // relies on an ANSI form that is UTF-8 where it runs.
  EXPECT_STREQ(first, "日本");
  EXPECT_EQ(s.get_ansi_string(), first);  // converted once
  EXPECT_EQ(s.get_ansi_length(), 6u);
  // The device's Shift_JIS bytes in and out.
  const std::string sjis = "\x93\xfa\x96\x7b";
  // 17 is the IANA number of Shift_JIS, with two bytes for each of these characters, and 106 is
  // UTF-8, with three.
  EXPECT_STREQ(s.get_string(17), sjis.c_str());
  EXPECT_EQ(s.get_length(17), 4u);
  EXPECT_EQ(s.get_length(106), 6u);
  CPmdUtf8AnsiString d;
  d.set_string(sjis.c_str(), 17);
  EXPECT_STREQ(d.get_utf8_string(), "日本");
  EXPECT_EQ(d.get_string(3), CPmdUtf8AnsiString::ErrorString);  // no ASCII form
  EXPECT_EQ(d.get_length(3), 0u);
  // Bytes the device's set cannot hold, and text that is not UTF-8.
  CPmdUtf8AnsiString bad;
  // 0x81 only starts a two-byte Shift_JIS character, and its second byte is missing. The bad input
  // shows up when the text is read in another form, as the error string with length 0.
  bad.set_string("\x81", 1, 17);
  EXPECT_EQ(bad.get_ansi_string(), CPmdUtf8AnsiString::ErrorString);
  bad.set_utf8_string("a\xff");
  EXPECT_EQ(bad.get_ansi_string(), CPmdUtf8AnsiString::ErrorString);
  EXPECT_EQ(bad.get_ansi_length(), 0u);
  // Latin-1 by its IANA number; bytes after a zero are not converted.
  CPmdUtf8AnsiString latin;
  // Nine bytes are passed, but the zero after the fourth ends the text. The single byte 0xE9
  // becomes two bytes in UTF-8.
  latin.set_string("caf\xe9\0tail", 9, 4);
  EXPECT_STREQ(latin.get_ansi_string(), "café");
  latin.set_ansi_string(nullptr);
  EXPECT_EQ(latin.get_utf8_string(), CPmdUtf8AnsiString::NullString);
  EXPECT_EQ(latin.get_utf8_length(), 0u);
}

TEST(Settings, CheckedAndWipedParts) {
  CPmdSNMPSetting s;
  EXPECT_EQ(s.complete(), 0);
  s.community().version = 5;
  EXPECT_EQ(s.complete(), NPmdResult::BAD_ARGUMENT);
  // Takes back the refused version, so the next failure can only come from the values set after
  // it.
  s.community().version = NPmdSNMPSetting::UNSET;
  s.user().security_level = 2;
  s.set_timeout(-7);
  EXPECT_EQ(s.complete(), NPmdResult::BAD_ARGUMENT);
  s.set_timeout(100);
  // Only the time-out changed since the refusal, so -7 was the cause and the security level of 2
  // is accepted.
  EXPECT_EQ(s.complete(), 0);
  EXPECT_EQ(s.set_target_kind(nullptr), NPmdResult::BAD_ARGUMENT);
  CPmdOptionalText t;
  EXPECT_FALSE(t.is_set());
  EXPECT_EQ(t.get(), nullptr);
  EXPECT_EQ(t.set(""), 0);
  EXPECT_TRUE(t.is_set());
  EXPECT_EQ(t.set(nullptr), NPmdResult::BAD_ARGUMENT);
  void* p = nullptr;
  EXPECT_EQ(s.query_interface(NPmdSNMPSetting::SETTING_ID, &p), 0);
  EXPECT_EQ(p, static_cast<CPmcSNMPSetting*>(&s));
}

TEST(ErrorStatus, WithoutReply) {
  CPmdSNMPErrorStatusToCommonResult mapper(nullptr);
  // With no reply attached, both the overall question and the one about a single variable report
  // NOT_BOUND.
  EXPECT_EQ(mapper.get_result(), NPmdResult::NOT_BOUND);
  EXPECT_EQ(mapper.get_result(9002, nullptr), NPmdResult::NOT_BOUND);
  Own<IPmaDataAccess> reply(pma_create_data_access(nullptr));
  reply->add_write(9002, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, "a", 1);
  mapper.set_data_access(reply.get());
  EXPECT_EQ(mapper.get_result(), 0);
  EXPECT_EQ(mapper.get_result(9002, nullptr), 0);
  // The reply as a whole is good, yet a variable it does not hold is still reported as not bound.
  EXPECT_EQ(mapper.get_result(9003, nullptr), NPmdResult::NOT_BOUND);
}

}  // namespace
