// The KCMI printer: its channels, trays, interpreters and RAM storage as
// KCMI objects, the ROM version and the start-up page, read from the
// simulated device; the start-up page written to the scripted peer.
#include "CPmdKCMIChannels.h"
#include "CPmdKCMIPrinter.h"
#include "CPmdKCMIPrinterParts.h"
#include "kcmi_support.h"

#include <typeinfo>

namespace {

using namespace kcmitest;
namespace PR = NPmdPrinterProperty;

// The printer a derived device would make, with its protected hooks open.
class TestPrinter final : public CPmdKCMIPrinter {
 public:
  using CPmdKCMIPrinter::CPmdKCMIPrinter;
};

Object printer_of(const Device& device) {
  return Object(new TestPrinter(as_device(device.get()), "1", "10"));
}

class KCMIPrinterRead : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (fd::test::find_program("snmpsimd").empty()) return;
    mfp_ = new SimDevice("127.0.0.144", "kcmi_mfp");
  }
  static void TearDownTestSuite() {
    delete mfp_;
    mfp_ = nullptr;
  }
  void SetUp() override {
    if (mfp_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    ASSERT_TRUE(mfp_->up());
    device_ = make_device("127.0.0.144", mfp_->port());
    ASSERT_TRUE(device_);
  }
  static SimDevice* mfp_;
  Device device_;
};
SimDevice* KCMIPrinterRead::mfp_ = nullptr;

TEST_F(KCMIPrinterRead, ChannelsInTheirOrder) {
  Object printer = printer_of(device_);
  ObjectList channels(printer.get(), IPmd::CLASS_CHANNEL);
  ASSERT_EQ(channels.result(), 0);
  std::vector<IPmd::EClassId> classes;
  for (IPmdObject* c : channels.objects()) classes.push_back(c->get_class_id());
  // Serial, LocalTalk, port 9100, IPP and USB are the derived printers'.
  EXPECT_EQ(classes, (std::vector<IPmd::EClassId>{IPmd::CLASS_CHANNEL_LPD, IPmd::CLASS_CHANNEL_NETWARE,
                                                  IPmd::CLASS_CHANNEL_PARALLEL, IPmd::CLASS_CHANNEL_ETHERTALK,
                                                  IPmd::CLASS_CHANNEL_SMB}));
  ObjectList usb(printer.get(), IPmd::CLASS_CHANNEL_USB);
  EXPECT_EQ(usb.result(), NPmdResult::NOT_SUPPORTED);
  // The listed LPD channel reads the device's LPD row.
  auto lpd = read(channels.first(), {NPmdChannelProperty::DEFAULT_PDL});
  EXPECT_EQ(lpd[NPmdChannelProperty::DEFAULT_PDL].number, 6);
}

TEST_F(KCMIPrinterRead, PartsAreKCMIObjects) {
  Object printer = printer_of(device_);
  ObjectList trays(printer.get(), IPmd::CLASS_INPUT_TRAY);
  ASSERT_EQ(trays.result(), 0);
  ASSERT_NE(trays.first(), nullptr);
  EXPECT_NE(dynamic_cast<CPmdKCMIInputTray*>(trays.first()), nullptr);
  EXPECT_EQ(read(trays.first(), {NPmdInputTrayProperty::DESCRIPTION})[NPmdInputTrayProperty::DESCRIPTION].text,
            "\u30c8\u30ec\u30a41");

  // Interpreters answer the device's language of their index: rows 1, 2
  // and 3 are PCL (4), PostScript (6) and 9 whatever their family says.
  ObjectList interpreters(printer.get(), IPmd::CLASS_INTERPRETER);
  ASSERT_EQ(interpreters.result(), 0);
  std::vector<long> languages;
  for (IPmdObject* i : interpreters.objects())
    languages.push_back(read(i, {NPmdInterpreterProperty::LANGUAGE})[NPmdInterpreterProperty::LANGUAGE].number);
  EXPECT_EQ(languages, (std::vector<long>{4, 6, 9}));

  // The RAM storage takes those languages: PostScript only.
  ObjectList ram(printer.get(), IPmd::CLASS_STORAGE_RAM);
  ASSERT_EQ(ram.result(), 0);
  ASSERT_NE(dynamic_cast<CPmdKCMIStorageRAM*>(ram.first()), nullptr);
  auto areas = read(ram.first(), {NPmdStorageProperty::POSTSCRIPT_AREA_SIZE, NPmdStorageProperty::ART_USER_AREA_SIZE});
  EXPECT_EQ(areas[NPmdStorageProperty::POSTSCRIPT_AREA_SIZE].number, 400);
  EXPECT_EQ(areas[NPmdStorageProperty::ART_USER_AREA_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
}

// Interpreter rows the device's language table does not list (10 and 11)
// answer the language family of the Printer MIB, and the RAM storage takes
// it: PCL XL at row 10 gives the storage its PCL XL areas.
TEST(KCMIPrinterInterpreters, UnlistedRowsAnswerTheirLanguageFamily) {
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsimd not installed";
  SimDevice sim("127.0.0.146", "kcmi_mfp", {}, "1116.1.10|2|48\n1116.1.11|2|6\n");
  ASSERT_TRUE(sim.up());
  Device device = make_device("127.0.0.146", sim.port());
  ASSERT_TRUE(device);
  Object printer = printer_of(device);
  ObjectList interpreters(printer.get(), IPmd::CLASS_INTERPRETER);
  ASSERT_EQ(interpreters.result(), 0);
  std::vector<long> languages;
  for (IPmdObject* i : interpreters.objects())
    languages.push_back(read(i, {NPmdInterpreterProperty::LANGUAGE})[NPmdInterpreterProperty::LANGUAGE].number);
  EXPECT_EQ(languages, (std::vector<long>{4, 6, 9, 48, 6}));

  ObjectList ram(printer.get(), IPmd::CLASS_STORAGE_RAM);
  ASSERT_EQ(ram.result(), 0);
  ASSERT_NE(ram.first(), nullptr);
  auto areas = read(ram.first(), {NPmdStorageProperty::ART_USER_AREA_SIZE, NPmdStorageProperty::POSTSCRIPT_AREA_SIZE});
  EXPECT_EQ(areas[NPmdStorageProperty::ART_USER_AREA_SIZE].result, 0);
  EXPECT_EQ(areas[NPmdStorageProperty::ART_USER_AREA_SIZE].number, 12);  // 3 units of 4096 bytes
  EXPECT_EQ(areas[NPmdStorageProperty::POSTSCRIPT_AREA_SIZE].number, 400);
}

TEST_F(KCMIPrinterRead, RomVersionAndStartupPage) {
  Object printer = printer_of(device_);
  auto r = read(printer.get(), {PR::ROM_VERSION, PR::STARTUP_PAGE});
  EXPECT_EQ(r[PR::ROM_VERSION].text, "V2.10.05");
  EXPECT_EQ(r[PR::STARTUP_PAGE].result, 0);
  EXPECT_EQ(r[PR::STARTUP_PAGE].number, 1);
  void* status = nullptr;
  ASSERT_EQ(printer->create_interface(NPmdIETFMib::IID_PRINTER_STATUS_INTERNAL, &status), 0);
  static_cast<IPmdPrinterStatusInternal*>(status)->destroy();
  EXPECT_EQ(printer->create_interface(nullptr, &status), NPmdResult::BAD_ARGUMENT);
}

// The start-up page is written without the lock; a device without one (5)
// refuses the write before anything is sent.
TEST(KCMIPrinterWrite, StartupPage) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  fd::test::SnmpAgent agent("127.0.0.145", 1, std::string(KCMI_TEST_DATA) + "/kcmi_peer.data");
  Device device = make_device("127.0.0.145", agent.port());
  ASSERT_TRUE(device);
  CPmdSNMPSetting& s = as_device(device.get())->get_snmp_setting();
  ASSERT_EQ(s.set_read_community("private"), 0);
  ASSERT_EQ(s.set_write_community("private"), 0);
  Object printer = printer_of(device);
  std::map<unsigned long, long> results;
  EXPECT_EQ(write(printer.get(), Values().number(PR::STARTUP_PAGE, 0), &results), 0);
  EXPECT_EQ(results[PR::STARTUP_PAGE], 0);
  EXPECT_EQ(agent.typed_sets(), std::vector<std::string>{"3918.1 integer 4"});
  agent.put("3918.1|2|5\n");
  EXPECT_EQ(write(printer.get(), Values().number(PR::STARTUP_PAGE, 1)), NPmdResult::PROPERTY_NOT_SUPPORTED);
  EXPECT_EQ(agent.typed_sets().size(), 1u);
}

}  // namespace
