// The QVNIC devices of the test plug-in: device types, languages and the
// interpreter table, channel tables by the optional card, withdrawn
// properties, serial number, settings, the international system texts, and
// the card reset written to the scripted peer.
#include "qvnic_support.h"

namespace {

using namespace qvnictest;
namespace DP = NPmdDeviceProperty;

class QVNICDevices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    card_ = new QVNICSim("127.0.2.21", "qvnic_card");
    plain_ = new QVNICSim("127.0.2.22", "qvnic_plain");
    intl_ = new QVNICSim("127.0.2.23", "qvnic_intl");
  }
  static void TearDownTestSuite() {
    delete card_;
    delete plain_;
    delete intl_;
    card_ = plain_ = intl_ = nullptr;
  }
  void SetUp() override {
    if (card_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(card_->up() && plain_->up() && intl_->up());
  }
  static Device card(const char* product) { return make_qvnic(product, "127.0.2.21", card_->port()); }
  static Device plain(const char* product) { return make_qvnic(product, "127.0.2.22", plain_->port()); }
  static Device intl() { return make_qvnic(kQVNICI18N, "127.0.2.23", intl_->port()); }
  static QVNICSim* card_;
  static QVNICSim* plain_;
  static QVNICSim* intl_;
};
QVNICSim* QVNICDevices::card_ = nullptr;
QVNICSim* QVNICDevices::plain_ = nullptr;
QVNICSim* QVNICDevices::intl_ = nullptr;

TEST_F(QVNICDevices, DeviceTypesLanguagesAndFixedAnswers) {
  Device d = card(kQVNIC);
  ASSERT_TRUE(d);
  auto* device = as<CPmdQVNICDevice>(d);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->get_device_type_count(), 2);
  EXPECT_STREQ(device->printer_index(), "1");
  EXPECT_STREQ(device->controller_index(), "2");
  EXPECT_EQ(device->get_kcmGenReconfOptionIndex_minimum_value(), 11000000);
  EXPECT_EQ(device->get_jcl_index(), 2);
  // The card takes requests of up to 300 octets over IP.
  IPmaTargetBase* target = nullptr;
  ASSERT_EQ(device->clone_target(&target), 0);
  EXPECT_EQ(target->get_limit(), 300u);
  target->release();
  // The fixed language table, whatever the device's interpreter table says.
  for (auto [kind, language] : {std::pair{1L, 37UL}, {2L, 5UL}, {3L, 1003UL}, {4L, 2UL}}) {
    unsigned long got = 0;
    EXPECT_EQ(device->get_pdl(kind, &got), 0);
    EXPECT_EQ(got, language) << kind;
  }
  for (auto [language, want] : {std::pair{5UL, 2L}, {37UL, 1L}, {1003UL, 3L}, {54UL, -2L}}) {
    long index = -100;
    const long rc = device->get_interpreter_index(language, &index);
    EXPECT_EQ(want < 0 ? rc : index, want) << language;
  }
  // Withdrawn properties are unsupported.
  auto got = read(d.get(), {DP::DESCRIPTION, DP::PRODUCT_CODE, DP::SERIAL_NUMBER, DP::DATE_TIME,
                            DP::POWER_SAVE_TIME, DP::NAME});
  for (unsigned long id : {DP::DESCRIPTION, DP::PRODUCT_CODE, DP::SERIAL_NUMBER, DP::DATE_TIME, DP::POWER_SAVE_TIME})
    EXPECT_EQ(got[id].result, NPmdResult::PROPERTY_NOT_SUPPORTED) << std::hex << id;
  EXPECT_EQ(got[DP::NAME].text, "qvnic-card");
}

// Power save cannot be written and no request goes out: the device has no
// agent at all.
TEST_F(QVNICDevices, PowerSaveWriteRefusedWithoutARequest) {
  Device d = make_qvnic(kQVNIC, "127.0.2.26", fd::test::free_port(false));
  ASSERT_TRUE(d);
  std::map<unsigned long, long> results;
  const long rc = write(d.get(), Values().number(DP::POWER_SAVE_TIME, 10), &results);
  EXPECT_EQ(rc != 0 ? rc : results[DP::POWER_SAVE_TIME], NPmdResult::PROPERTY_NOT_SUPPORTED);
}

TEST_F(QVNICDevices, ChannelIndexesFollowTheOptionalCard) {
  struct Case { bool with_card; const char* usb; const char* ethertalk; };
  for (const Case& c : {Case{false, "5", nullptr}, Case{true, "9", "2"}}) {
    SCOPED_TRACE(c.with_card);
    Device d = c.with_card ? card(kQVNIC3) : plain(kQVNIC3);
    ASSERT_TRUE(d);
    auto* device = as<CPmdQVNIC3Device>(d);
    bool fitted = !c.with_card;
    ASSERT_EQ(device->has_option_nic(&fitted), 0);
    EXPECT_EQ(fitted, c.with_card);
    const char* index = nullptr;
    ASSERT_EQ(device->get_channel_index(NPmdChannelType::USB, &index), 0);
    EXPECT_STREQ(index, c.usb);
    const long rc = device->get_channel_index(NPmdChannelType::APPLETALK_PAP, &index);
    if (c.ethertalk) {
      EXPECT_EQ(rc, 0);
      EXPECT_STREQ(index, c.ethertalk);
    } else {
      EXPECT_EQ(rc, NPmdResult::NOT_SUPPORTED);
    }
  }
  // A device that does not answer: the card cannot be asked, the index is
  // the empty text and the error is returned.
  Device silent = make_qvnic(kQVNIC3, "127.0.2.26", fd::test::free_port(false));
  as_device(silent.get())->get_snmp_setting().set_timeout(100);
  const char* index = "x";
  EXPECT_NE(as<CPmdQVNIC3Device>(silent)->get_channel_index(NPmdChannelType::USB, &index), 0);
  EXPECT_STREQ(index, "");
}

// The interpreter table of the third generation: row "1.3" is language 54.
TEST_F(QVNICDevices, InterpreterTableOfTheThirdGeneration) {
  Device d = card(kQVNIC3);
  ASSERT_TRUE(d);
  auto* device = as<CPmdQVNIC3Device>(d);
  EXPECT_EQ(device->get_jcl_index(), 1);
  for (auto [kind, language] : {std::pair{3L, 54UL}, {1L, 37UL}, {2L, 2UL}, {9L, 2UL}}) {
    unsigned long got = 0;
    EXPECT_EQ(device->get_pdl(kind, &got), 0);
    EXPECT_EQ(got, language) << kind;
  }
  long index = 0;
  EXPECT_EQ(device->get_interpreter_index(54, &index), 0);
  EXPECT_EQ(index, 3);
  for (unsigned long language : {1UL, 2UL, 5UL}) EXPECT_EQ(device->get_interpreter_index(language, &index), -2);
  d.reset();

  // Without an interpreter table the languages cannot be known.
  Device bare = plain(kQVNIC3);
  unsigned long language = 0;
  EXPECT_EQ(as<CPmdQVNIC3Device>(bare)->get_pdl(1, &language), NPmdResult::NOT_BOUND);
  EXPECT_EQ(as<CPmdQVNIC3Device>(bare)->get_interpreter_index(37, &index), NPmdResult::NOT_BOUND);
}

TEST_F(QVNICDevices, SerialNumberOfTheThirdGeneration) {
  struct Case { bool with_card; const char* product; long result; const char* text; };
  for (const Case& c : {Case{true, kQVNIC3, 0, "QN12345"}, Case{false, kQVNIC3, -1005, ""},
                        Case{true, kQVNIC, -1005, ""}}) {
    Device d = c.with_card ? card(c.product) : plain(c.product);
    ASSERT_TRUE(d);
    auto got = read(d.get(), {DP::SERIAL_NUMBER});
    EXPECT_EQ(got[DP::SERIAL_NUMBER].result, c.result) << c.product;
    EXPECT_EQ(got[DP::SERIAL_NUMBER].text, c.text) << c.product;
  }
}

TEST_F(QVNICDevices, SettingsOfTheKinds) {
  Device first = card(kQVNIC);
  const CPmcSNMPSetting& s = as_device(first.get())->get_snmp_setting();
  EXPECT_STREQ(s.community().trap_community.get(), "");
  EXPECT_STRNE(s.community().write_community.get(), "vintola");
  first.reset();
  // The international device's write community is the family's setting.
  Device d = intl();
  ASSERT_TRUE(d);
  const CPmcSNMPSetting& i = as_device(d.get())->get_snmp_setting();
  EXPECT_STREQ(i.community().write_community.get(), "vintola");
  EXPECT_STREQ(i.community().trap_community.get(), "");
  long charset = 0;
  EXPECT_EQ(as_device(d.get())->get_character_set(&charset), 0);
  EXPECT_EQ(charset, 106);
}

// Texts read as UTF-8 come back as local text; one that does not convert
// is not an empty text but a failed entry.
TEST_F(QVNICDevices, InternationalSystemTextsRead) {
  Device d = intl();
  ASSERT_TRUE(d);
  auto got = read(d.get(), {DP::NAME, DP::LOCATION, DP::CONTACT});
  EXPECT_EQ(got[DP::NAME].text, "qvnic-intl");
  EXPECT_EQ(got[DP::LOCATION].result, 0);
  EXPECT_EQ(got[DP::LOCATION].text, "B\xc3\xbcro 3");
  EXPECT_EQ(got[DP::CONTACT].result, NPmdResult::NOT_BOUND);
}

// The set steps of the international device: UTF-8 bytes queued, a text
// that does not convert stops the write before anything is queued.
struct TextSetOpener : CPmdQVNICI18NDevice {
  static long set_name(const CPmdQVNICI18NDevice* d, const IPmd::CPropertyCommon::CData& data, IPmaDataAccess* a,
                       CPmdDeviceResetMode* mode, bool* lock) {
    return (d->*(&TextSetOpener::add_mib_for_set_name))(data, a, mode, lock);
  }
};

TEST_F(QVNICDevices, InternationalNamesWrittenAsUtf8) {
  Device d = intl();
  ASSERT_TRUE(d);
  auto* device = as<CPmdQVNICI18NDevice>(d);
  Own<IPmaDataAccess> access(device->create_data_access(nullptr));
  ASSERT_TRUE(access);
  CPmdDeviceResetMode mode;
  mode.level = static_cast<NPmdDeviceResetMode::EResetMode>(-1);
  bool lock = true;
  const std::string name = "Dru\xc3\xa7ker \xe6\x9d\xb1";
  ASSERT_EQ(TextSetOpener::set_name(device, IPmd::CPropertyCommon::CData::text(name.data(), name.size()),
                                    access.get(), &mode, &lock),
            0);
  ASSERT_EQ(access->get_count(), 1);
  const IPmcAsnDatum* value = nullptr;
  ASSERT_EQ(access->get_value(0, &value), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length()), name);
  EXPECT_EQ(value->get_type(), NPmcAsnDatum::ASNTYPE_OCTET_STRING);
  EXPECT_EQ(mode.level, NPmdDeviceResetMode::RESET_NONE);
  EXPECT_FALSE(lock);

  const std::string broken = "Dru\xc3";
  EXPECT_EQ(TextSetOpener::set_name(device, IPmd::CPropertyCommon::CData::text(broken.data(), broken.size()),
                                    access.get(), &mode, &lock),
            NPmdResult::NOT_BOUND);
  EXPECT_EQ(access->get_count(), 1);
}

// ------------------------------------------------------------ writes

struct ResetOpener : CPmdQVNICDevice {
  static long reset(const CPmdQVNICDevice* d) { return (d->*(&ResetOpener::do_reset))(nullptr); }
};

TEST(QVNICWrite, CardResetThroughTheReconfigurationRow) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  QVNICPeer peer("127.0.2.24", kQVNIC);
  ASSERT_TRUE(peer.device());
  EXPECT_EQ(ResetOpener::reset(as<CPmdQVNICDevice>(peer.device())), 0);
  EXPECT_EQ(peer.sets({"3847.", "3849.", "3839."}),
            std::vector<std::string>({"3847.2.1 integer 4", "3849.2.1 integer 8"}));
}

}  // namespace
