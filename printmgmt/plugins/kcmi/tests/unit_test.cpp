// The KCMI pieces that need no device: channel profile, text readings,
// language tables, the model factory.
#include "CPmdChannelProfile.h"
#include "NPmdKCMIText.h"
#include "kcmi_support.h"

#include <cstring>

namespace {

using namespace kcmitest;
using NPmdChannelType::ECode;

// A NONE row is an ordinary entry that can be looked up and does not stop the search. Only END
// stops it, so the row placed behind END must not be found.
TEST(ChannelProfile, WalksToTheEndRowOnly) {
  const CPmdChannelProfile::CCannelTypeIndex table[] = {
      {ECode::LPD_SERVER, "5"}, {ECode::NONE, "4"}, {ECode::NETWARE_PSERVER, "6"}, {ECode::END, nullptr},
      {ECode::NETWARE_RPRINTER, "7"}};
  CPmdChannelProfile profile(table);
  const char* index = nullptr;
  EXPECT_EQ(profile.get_channel_index(ECode::NETWARE_PSERVER, &index), 0);  // past the -1 row
  EXPECT_STREQ(index, "6");
  EXPECT_EQ(profile.get_channel_index(ECode::NONE, &index), 0);
  EXPECT_STREQ(index, "4");
  // A miss must overwrite the "4" left by the call before, not leave a stale index behind.
  EXPECT_EQ(profile.get_channel_index(ECode::NETWARE_RPRINTER, &index), NPmdResult::NOT_SUPPORTED);  // after the end
  EXPECT_STREQ(index, "");
  // Starts with no table at all, so the index found below can only have come through the
  // assignment.
  CPmdChannelProfile copy(nullptr);
  copy = profile;
  EXPECT_EQ(copy.get_channel_index(ECode::LPD_SERVER, &index), 0);
  EXPECT_STREQ(index, "5");
}

// Texts of 9 or 10 characters are all serial number. In the others the model ends at a space or
// after 8 characters, and at most 6 characters of serial follow: "ABCDEFGHIJKL" has 12, so it
// splits into "ABCDEFGH" and "IJKL" with no separator needed.
TEST(KCMIText, ProductInformationSplit) {
  struct Case {
    // A std::string with an explicit length keeps embedded NUL bytes: the second case is 8 + 2 + 1
    // + 9 = 20 bytes, and a plain C string would end after the model.
    std::string text;
    const char* model;
    const char* serial;
  } cases[] = {
      {"AB12CD34 123456", "AB12CD34", "123456"},
      {std::string("AB12CD34\0\0 123456789", 20), "AB12CD34", "123456"},  // serial length 6
      {"LS2035DN9", "", "LS2035DN9"},                                      // 9: all serial
      {"Q9-8765432", "", "Q98765432"},                                     // 10: all serial, alnum only
      {"A1 B2C3", "A1", "B2C3"},                                           // model stops at the space
      {"ABCDEFGHIJKL", "ABCDEFGH", "IJKL"},                                // model stops after 8
      {"", "", ""},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that the empty text proves both outputs are overwritten.
    std::string model = "x", serial = "y";
    NPmdKCMIText::split_product_info(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), 8, 6,
                                     &model, &serial);
    EXPECT_EQ(model, c.model) << c.text;
    EXPECT_EQ(serial, c.serial) << c.text;
  }
}

// The number must follow "meter" directly, though the word may stand later in the text, as in "x
// meter7". A text with no known counter name is still a meter, of type 0, while a number too large
// for the result makes the whole text fail instead of being clipped.
TEST(KCMIText, MeterRowTexts) {
  struct Case {
    const char* text;
    bool meter;
    long number;
    long type;
  } cases[] = {
      {"meter1 totalCount", true, 1, 4},
      {"meter12 fullColorCount blackAndWhiteCount", true, 12, 5},  // first name of the table order
      {"x meter7", true, 7, 0},
      {"meter totalCount", false, 0, 0},
      {"counter 5 totalCount", false, 0, 0},
      {"meter99999999999999999999999 other", false, 0, 0},  // no number fits
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    // No case expects -1, so an output that was left unset shows up.
    long number = -1, type = -1;
    EXPECT_EQ(NPmdKCMIText::parse_meter_text(reinterpret_cast<const unsigned char*>(c.text), std::strlen(c.text),
                                             &number, &type),
              c.meter)
        << c.text;
    // After a refusal the two outputs are not compared, so callers should not count on their
    // values.
    if (c.meter) {
      EXPECT_EQ(number, c.number) << c.text;
      EXPECT_EQ(type, c.type) << c.text;
    }
  }
}

// Texts shorter than 21 characters are refused instead of reporting
// characters past the text.
TEST(KCMIText, IpxAddressAndFaultTime) {
  // The 21 characters are 8 for the network, a separator and 12 for the node. The dash between
  // them becomes a colon and anything beyond is dropped, as with "-99"; the third case has only 20
  // and is refused.
  struct Case {
    std::string text;
    long result;
    const char* shown;
  } cases[] = {
      {"0000000A-0080910A0B0C", 0, "0000000A:0080910A0B0C"},
      {"0000000A-0080910A0B0C-99", 0, "0000000A:0080910A0B0C"},
      {"0000000A-0080910A0B0", NPmdResult::NOT_BOUND, ""},
      {"0000000A", NPmdResult::NOT_BOUND, ""},
      {"", NPmdResult::NOT_BOUND, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(NPmdKCMIText::ipx_address_text(reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(),
                                             &out),
              c.result)
        << c.text;
    if (c.result == 0) {
      EXPECT_EQ(out, c.shown);
    }
  }
  // The year is two bytes with the high one first: 0x07EA = 7 * 256 + 234 = 2026. The other fields
  // take one byte each, which makes seven; the eighth byte only keeps the call with length 8
  // inside the array.
  const unsigned char time[8] = {0x07, 0xEA, 12, 17, 8, 30, 5, 0};
  NPmdTypes::CTime t{};
  ASSERT_EQ(NPmdKCMIText::fault_time(time, 7, &t), 0);
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 17);
  EXPECT_EQ(t.hour, 8);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 5);
  // The length must be exactly seven: a longer value is refused too, not cut.
  EXPECT_EQ(NPmdKCMIText::fault_time(time, 8, &t), NPmdResult::NOT_BOUND);
  EXPECT_EQ(NPmdKCMIText::fault_time(time, 6, &t), NPmdResult::NOT_BOUND);
}

TEST(KCMIFactory, ModelTableAndSapLookup) {
  IPmdDeviceFactory& f = factory();
  // The list ends with a null pointer, so callers can walk it without a count.
  const char* const* ids = f.get_supported_product_ids();
  ASSERT_STREQ(ids[0], kModelProduct);
  EXPECT_STREQ(ids[1], kModelProductAlias);
  EXPECT_EQ(ids[2], nullptr);
  const char* name = nullptr;
  EXPECT_EQ(f.get_model_name(kModelProductAlias, nullptr, &name), 0);  // the second product id of the model
  EXPECT_STREQ(name, kModel);
  EXPECT_NE(f.get_model_name("1.3.6.1.4.1.8072.9999.9999.1.50", nullptr, &name), 0);
  // A failed lookup clears the name that the successful call before had set.
  EXPECT_EQ(name, nullptr);

  void* sap = nullptr;
  ASSERT_EQ(f.query_interface("23f62267-7d32-49d2-9095-e4a988d9adfa", &sap), 0);
  auto* lookup = static_cast<IPmdSAPDeviceFactory*>(sap);
  bool primary = false;
  EXPECT_STREQ(lookup->get_product_id("Q500", &primary), kModelProduct);
  EXPECT_TRUE(primary);
  // Reset so that the two misses below can show that they leave the flag alone.
  primary = false;
  EXPECT_EQ(lookup->get_product_id("q500", &primary), nullptr);  // exact
  EXPECT_EQ(lookup->get_product_id("Z999", &primary), nullptr);
  EXPECT_FALSE(primary);
  EXPECT_STREQ(lookup->get_supported_sap_product_ids()[0], "Q500");
  const unsigned char* types = reinterpret_cast<const unsigned char*>(lookup->get_supported_server_types());
  const unsigned char expected[] = {0x07, 0x6C, 0x05, 0x09, 0, 0};
  EXPECT_EQ(std::memcmp(types, expected, sizeof expected), 0);
  void* other = nullptr;
  EXPECT_EQ(f.query_interface("e5547cf6-12bd-49c2-9145-81987ac81b7b", &other), 0);
  EXPECT_EQ(f.query_interface(nullptr, &other), NPmdResult::BAD_ARGUMENT);

  // Creation: the alias makes the model's device; a product that differs in
  // letter case is not served.
  auto at = address("127.0.0.139", 1);
  IPmdDevice* d = nullptr;
  ASSERT_EQ(f.create_device_object(at.get(), kModelProductAlias, &d), 0);
  // Takes ownership at once, so a failing check further down still releases the device; d remains
  // usable as a plain pointer.
  Device device(d);
  EXPECT_NE(dynamic_cast<TestKCMIDevice*>(d), nullptr);
  EXPECT_STREQ(d->get_model_name(), kModel);
  IPmdDevice* none = nullptr;
  auto other_at = address("127.0.0.139", 2);
  EXPECT_NE(f.create_device_object(other_at.get(), "1.3.6.1.4.1.8072.9999.9999.1.500.A", &none), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(KCMIDevice, TablesAndDefaults) {
  TestKCMIDevice* k = nullptr;
  Device d = make_device("127.0.0.139", 3, &k);
  ASSERT_TRUE(d && k);
  std::string index;
  EXPECT_EQ(k->get_device_index(NPmdHrDeviceType::strKHrDeviceFax, &index), 0);
  EXPECT_EQ(index, "104");
  EXPECT_EQ(k->get_device_index("1.3.6.1.2.1.25.3.1.1", &index), NPmdResult::NOT_SUPPORTED);
  EXPECT_STREQ(k->printer_index(), "1");
  EXPECT_STREQ(k->controller_index(), "10");
  // An uninitialised device answers NOT_BOUND, which differs from the NOT_SUPPORTED that an
  // initialised one gives for an unknown type.
  TestKCMIDevice fresh(kModelProduct, kModel);  // never initialised
  EXPECT_EQ(fresh.get_device_index(NPmdHrDeviceType::strHrDevicePrinter, &index), NPmdResult::NOT_BOUND);

  unsigned long language = 0;
  long interpreter = 0;
  EXPECT_EQ(k->get_pdl(10, &language), 0);
  EXPECT_EQ(language, 2u);
  EXPECT_EQ(k->get_pdl(12, &language), 0);
  EXPECT_EQ(language, 40u);
  // The two directions are not mirror images: interpreter 10 reads as language 2, yet language 2
  // leads back to no interpreter. Language 40 and interpreter 12 do map both ways.
  EXPECT_EQ(k->get_interpreter_index(2, &interpreter), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(k->get_interpreter_index(40, &interpreter), 0);
  EXPECT_EQ(interpreter, 12);
  const char* channel = nullptr;
  EXPECT_EQ(k->get_channel_index(ECode::PORT9100, &channel), 0);
  EXPECT_STREQ(channel, "14");
  // As in the profile test, NONE has an index of its own and is not a failure.
  EXPECT_EQ(k->get_channel_index(ECode::NONE, &channel), 0);
  EXPECT_STREQ(channel, "4");

  // Host systems, copiers and faxes come from derived devices only.
  ObjectList none(d.get(), IPmd::CLASS_COPIER);
  EXPECT_EQ(none.result(), NPmdResult::NOT_SUPPORTED);

  // Target limit by address kind.
  struct DestroyTarget {
    // The clone belongs to the caller and must be given back through release(), hence a deleter of
    // its own in place of plain delete.
    void operator()(IPmaTargetBase* t) const { t->release(); }
  };
  IPmaTargetBase* raw = nullptr;
  ASSERT_EQ(as_device(d.get())->clone_target(&raw), 0);
  std::unique_ptr<IPmaTargetBase, DestroyTarget> target(raw);
  // This is the limit for an IPv4 address, the only kind tried here.
  EXPECT_EQ(target->get_limit(), 1000u);
}

}  // namespace
