// The legacy printer against the scripted snmpd peer: its properties, the
// page-control bits it writes, and the channel and storage lists built from
// what the device reports.
#include "CPmdLegacyPrinter.h"
#include "CPmdLegacyTray.h"
#include "NPmdProperty.h"
#include "legacy_support.h"

namespace {

using namespace legacytest;
namespace PR = NPmdPrinterProperty;

class LegacyPrinter : public PeerTest {
 protected:
  IPmdObject* printer() {
    lists_.push_back(std::make_unique<ObjectList>(device_.get(), IPmd::CLASS_SUBDEVICE));
    auto all = lists_.back()->objects();
    return all.size() == 1 ? all.front() : nullptr;
  }
  std::vector<std::unique_ptr<ObjectList>> lists_;
};

TEST_F(LegacyPrinter, TheDevicesOnlySubDevice) {
  ObjectList all(device_.get(), IPmd::CLASS_SUBDEVICE);
  ASSERT_EQ(all.result(), 0);
  ASSERT_EQ(all.objects().size(), 1u);
  EXPECT_EQ(all.objects().front()->get_class_id(), IPmd::CLASS_PRINTER);
}

TEST_F(LegacyPrinter, Properties) {
  IPmdObject* p = printer();
  ASSERT_NE(p, nullptr);
  long rc = 0;
  auto r = read(p, {PR::LIFE_COUNT, PR::MAX_RESOLUTION, PR::DUPLEX_UNIT, PR::ROM_VERSION, PR::STARTUP_PAGE,
                    PR::COLOR_MODE, PR::JAM_RECOVERY},
                &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(r[PR::LIFE_COUNT].number, 123456);
  EXPECT_EQ(r[PR::MAX_RESOLUTION].number, 600);
  EXPECT_EQ(r[PR::DUPLEX_UNIT].number, 1);
  EXPECT_EQ(r[PR::ROM_VERSION].text, "V1.23");
  EXPECT_EQ(r[PR::STARTUP_PAGE].number, 1);
  EXPECT_EQ(r[PR::COLOR_MODE].number, 1);
  EXPECT_EQ(r[PR::JAM_RECOVERY].number, 1);

  // Page control bits: the current octet with one bit changed, no pause.
  ASSERT_EQ(write(p, Values().number(PR::STARTUP_PAGE, 0)), 0);
  EXPECT_EQ(sets(), Lines{"12023 octet 02"});
  agent_->put("12023|4x|0102\n");
  EXPECT_EQ(write(p, Values().number(PR::JAM_RECOVERY, 1)), NPmdResult::NOT_BOUND);
  EXPECT_EQ(read(p, {PR::STARTUP_PAGE})[PR::STARTUP_PAGE].result, NPmdResult::NOT_BOUND);
}

// Both page-control bits in one request: the octet is read once, both bits
// applied, and the SET carries it once.
TEST_F(LegacyPrinter, BothPageControlBitsInOneWrite) {
  IPmdObject* p = printer();
  ASSERT_NE(p, nullptr);
  const struct {
    const char* before;
    long startup, jam;
    const char* written;
  } cases[] = {{"03", 0, 0, "12023 octet 00"},
               {"00", 1, 1, "12023 octet 03"},
               {"03", 1, 0, "12023 octet 01"},
               {"01", 0, 1, "12023 octet 02"}};
  for (const auto& c : cases) {
    agent_->put(std::string("12023|4x|") + c.before + "\n");
    const std::size_t before = sets().size();
    std::map<unsigned long, long> results;
    ASSERT_EQ(write(p, Values().number(PR::STARTUP_PAGE, c.startup).number(PR::JAM_RECOVERY, c.jam), &results), 0)
        << c.before;
    const Lines all = sets();
    EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()), Lines{c.written}) << c.before;
    EXPECT_EQ(results, (std::map<unsigned long, long>{{PR::STARTUP_PAGE, 0}, {PR::JAM_RECOVERY, 0}}));
    auto r = read(p, {PR::STARTUP_PAGE, PR::JAM_RECOVERY});
    EXPECT_EQ(r[PR::STARTUP_PAGE].number, c.startup);
    EXPECT_EQ(r[PR::JAM_RECOVERY].number, c.jam);
  }
}

TEST_F(LegacyPrinter, ChannelAndStorageLists) {
  IPmdObject* p = printer();
  ASSERT_NE(p, nullptr);
  {
    ObjectList channels(p, IPmd::CLASS_CHANNEL);  // bits 0x11
    ASSERT_EQ(channels.result(), 0);
    std::vector<IPmd::EClassId> kinds;
    for (IPmdObject* o : channels.objects()) kinds.push_back(o->get_class_id());
    EXPECT_EQ(kinds, (std::vector<IPmd::EClassId>{IPmd::CLASS_CHANNEL_LPD, IPmd::CLASS_CHANNEL_PARALLEL}));
  }
  EXPECT_EQ(ObjectList(p, IPmd::CLASS_CHANNEL_SERIAL).result(), NPmdResult::NOT_SUPPORTED);
  agent_->put("12025|4x|0000\n");
  EXPECT_EQ(ObjectList(p, IPmd::CLASS_CHANNEL).result(), NPmdResult::NOT_SUPPORTED);
  agent_->put("12025|4x|00\n");
  EXPECT_EQ(ObjectList(p, IPmd::CLASS_CHANNEL).result(), NPmdResult::NOT_BOUND);

}

// Supplies from the equipment bits and the status word, interpreters from
// the language bits, and the hard disk beside the memory.
TEST_F(LegacyPrinter, SuppliesInterpretersAndStorage) {
  namespace SU = NPmdSupplyProperty;
  namespace IP = NPmdInterpreterProperty;
  namespace ST = NPmdStorageProperty;
  IPmdObject* p = printer();
  ASSERT_NE(p, nullptr);
  ObjectList supplies(p, IPmd::CLASS_SUPPLY);  // 12184 second byte 0x44: a staple cartridge too
  ASSERT_EQ(supplies.result(), 0);
  auto s = supplies.objects();
  ASSERT_EQ(s.size(), 2u);
  auto ep = read(s[0], {SU::TYPE, SU::DESCRIPTION, SU::MAX_CAPACITY, SU::CURRENT_LEVEL});
  EXPECT_EQ(ep[SU::DESCRIPTION].text, "EP Cartridge");
  EXPECT_EQ(ep[SU::CURRENT_LEVEL].number, -2);  // bits 16 and 11
  auto staple = read(s[1], {SU::TYPE, SU::MAX_CAPACITY, SU::CURRENT_LEVEL});
  EXPECT_EQ(staple[SU::TYPE].number, 32);
  EXPECT_EQ(staple[SU::MAX_CAPACITY].number, 5000);
  EXPECT_EQ(staple[SU::CURRENT_LEVEL].number, -3);
  agent_->put("10055.1|4x|03000800\n");
  EXPECT_EQ(read(s[0], {SU::CURRENT_LEVEL})[SU::CURRENT_LEVEL].number, 0);
  EXPECT_EQ(read(s[1], {SU::CURRENT_LEVEL})[SU::CURRENT_LEVEL].number, 0);
  agent_->put("10055.2|4x|00000000\n");
  EXPECT_EQ(ObjectList(p, IPmd::CLASS_SUPPLY).result(), NPmdResult::NOT_BOUND);  // two rows

  ObjectList interpreters(p, IPmd::CLASS_INTERPRETER);  // 0x51
  std::vector<long> languages;
  for (IPmdObject* o : interpreters.objects()) languages.push_back(read(o, {IP::LANGUAGE})[IP::LANGUAGE].number);
  EXPECT_EQ(languages, (std::vector<long>{36, 6, 3}));

  ObjectList storage(p, IPmd::CLASS_STORAGE);
  ASSERT_EQ(storage.result(), 0);
  auto st = storage.objects();
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0]->get_class_id(), IPmd::CLASS_STORAGE_RAM);
  EXPECT_EQ(st[1]->get_class_id(), IPmd::CLASS_STORAGE_HARD_DISK);
  auto disk = read(st[1], {ST::CAPACITY, ST::REST});
  EXPECT_EQ(disk[ST::CAPACITY].number, 2097151);
  EXPECT_EQ(disk[ST::REST].number, 1024);
}

// Input trays typed by number and name, output trays by number, name and
// the option codes; values from the tray tables at each tray's row.
TEST_F(LegacyPrinter, Trays) {
  namespace IN = NPmdInputTrayProperty;
  namespace OUT = NPmdOutputTrayProperty;
  IPmdObject* p = printer();
  ASSERT_NE(p, nullptr);
  ObjectList inputs(p, IPmd::CLASS_INPUT_TRAY);
  ASSERT_EQ(inputs.result(), 0);
  auto in = inputs.objects();
  ASSERT_EQ(in.size(), 3u);
  struct InCase {
    long type, paper, feed, max, remaining, status;
  } in_cases[] = {
      {1, 6, 1, 500, 200, 27},   // status byte 0x12: 3 + 8 + 16
      {3, 0, 2, 1000, 400, 0},   // "HCF" in the name of tray 3
      {2, 0, 0, 50, 49, 5},      // tray 101; paper code 100 is unknown; status byte 0x40
  };
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto r = read(in[i], {IN::TYPE, IN::PAPER_SIZE, IN::FEED_DIRECTION, IN::MAX_CAPACITY, IN::REMAINING_CAPACITY,
                          IN::CAPACITY_UNIT, IN::STATUS, IN::MEDIA_TYPE});
    EXPECT_EQ(r[IN::TYPE].number, in_cases[i].type) << i;
    EXPECT_EQ(r[IN::PAPER_SIZE].number, in_cases[i].paper) << i;
    EXPECT_EQ(r[IN::FEED_DIRECTION].number, in_cases[i].feed) << i;
    EXPECT_EQ(r[IN::MAX_CAPACITY].number, in_cases[i].max) << i;
    EXPECT_EQ(r[IN::REMAINING_CAPACITY].number, in_cases[i].remaining) << i;
    EXPECT_EQ(r[IN::CAPACITY_UNIT].number, 8) << i;
    EXPECT_EQ(r[IN::STATUS].number, in_cases[i].status) << i;
    EXPECT_EQ(r[IN::MEDIA_TYPE].result, NPmdResult::PROPERTY_NOT_SUPPORTED) << i;
  }
  EXPECT_EQ(read(in[1], {IN::NAME})[IN::NAME].text, "HCF Unit");
  EXPECT_EQ(write(in[0], Values().number(IN::PAPER_SIZE, 6)), NPmdResult::READ_ONLY);

  ObjectList outputs(p, IPmd::CLASS_OUTPUT_TRAY);
  ASSERT_EQ(outputs.result(), 0);
  auto out = outputs.objects();
  ASSERT_EQ(out.size(), 3u);
  struct OutCase {
    long type, max, remaining, orientation, status;
  } out_cases[] = {
      {1, 200, 0, 4, 17},   // center tray with a finisher; status byte 0x02
      {6, 670, -2, 4, 5},   // tray 4; status byte 0x08
      {4, 100, -3, 4, 0},   // tray 101 with option code 2
  };
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto r = read(out[i], {OUT::TYPE, OUT::MAX_CAPACITY, OUT::REMAINING_CAPACITY, OUT::PAGE_ORIENTATION,
                           OUT::STATUS});
    EXPECT_EQ(r[OUT::TYPE].number, out_cases[i].type) << i;
    EXPECT_EQ(r[OUT::MAX_CAPACITY].number, out_cases[i].max) << i;
    EXPECT_EQ(r[OUT::REMAINING_CAPACITY].number, out_cases[i].remaining) << i;
    EXPECT_EQ(r[OUT::PAGE_ORIENTATION].number, out_cases[i].orientation) << i;
    EXPECT_EQ(r[OUT::STATUS].number, out_cases[i].status) << i;
  }

  // The tray-information interface: the input tray reads its number, the
  // output tray knows it; both read their status bytes.
  IPmdLegacyTrayInfo* info = nullptr;
  ASSERT_EQ(in[2]->query_interface(NPmdLegacyInterfaceId::TRAY_INFO, reinterpret_cast<void**>(&info)), 0);
  std::int32_t number = 0;
  ASSERT_EQ(info->get_tray_index(&number), 0);
  EXPECT_EQ(number, 101);
  IPmcStringBuffer<char>* bytes = nullptr;
  ASSERT_EQ(info->get_tray_error_status(&bytes), 0);
  EXPECT_TRUE(bytes->equals("\x00\x40", 2));
  bytes->release();
  ASSERT_EQ(out[1]->query_interface(NPmdLegacyInterfaceId::TRAY_INFO, reinterpret_cast<void**>(&info)), 0);
  ASSERT_EQ(info->get_tray_index(&number), 0);
  EXPECT_EQ(number, 4);

  // A tray number outside the known ones ends the list.
  agent_->put("10057.3|2|7\n");
  EXPECT_EQ(ObjectList(p, IPmd::CLASS_INPUT_TRAY).result(), NPmdResult::NOT_BOUND);
}

// The status-byte form of an input tray's remainingCapacity, its two steps
// run on a request of their own: status bytes to entries.
TEST_F(LegacyPrinter, RemainingCapacityFromTheStatusByte) {
  namespace IN = NPmdInputTrayProperty;
  CPmdDevice* device = as_device(device_.get());
  std::unique_ptr<CPmdLegacyInputTray, void (*)(CPmdLegacyInputTray*)> tray(
      new CPmdLegacyInputTray(device, "1", IN::EType(1)), [](CPmdLegacyInputTray* t) { t->destroy(); });
  struct Case {
    const char* bytes;  // the status value, its second byte the status byte
    long result, capacity;
  } cases[] = {
      {"0000", 0, -3},  // no bit: some paper left
      {"0002", 0, -3},
      {"0006", 0, -3},  // 0x02 goes before 0x04
      {"0004", 0, 0},   // none left
      {"0014", 0, 0},
      {"0040", 0, -2},  // another bit: unknown
      {"0101", 0, -2},  // only the second byte counts
      {"00", NPmdResult::NOT_BOUND, 0},
  };
  for (const Case& c : cases) {
    agent_->put(std::string("10059.1|4x|") + c.bytes + "\n");
    long rc = 0;
    Own<IPmaDataAccess> request(device->create_data_access(&rc));
    ASSERT_TRUE(request) << rc;
    ASSERT_EQ(tray->add_mib_for_get_legacy12_remainingCapacity(request.get(), nullptr), 0);
    IPmaDataAccess* raw = nullptr;
    ASSERT_EQ(device->get_mib_instance(request.get(), &raw, NPmaAccess::REQUEST_GET), 0) << c.bytes;
    Own<IPmaDataAccess> reply(raw);
    Own<IPmcPtrList<IPmd::CGetPropertyResult>> results(pmd_create_get_property_result_list());
    ASSERT_EQ(tray->add_property_result_for_get_legacy12_remainingCapacity(reply.get(), nullptr, results.get()), 0);
    auto entries = items(results.get());
    ASSERT_EQ(entries.size(), 1u) << c.bytes;
    EXPECT_EQ(entries[0].id, IN::REMAINING_CAPACITY) << c.bytes;
    EXPECT_EQ(entries[0].data.type, IPmd::CPropertyCommon::TYPE_UNSIGNED) << c.bytes;
    EXPECT_EQ(entries[0].result, c.result) << c.bytes;
    if (c.result == 0) {
      EXPECT_EQ(entries[0].data.get_number(), c.capacity) << c.bytes;
    }
  }
}

}  // namespace
