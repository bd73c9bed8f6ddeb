// Reads of a legacy device against the scripted snmpd peer: the device
// properties (Japanese texts converted from JIS), the capability tests and
// their cache, the fault history, the sub-object lists and the network
// objects.
#include "CPmdLegacyNetwork.h"
#include "NPmdProperty.h"
#include "legacy_support.h"

namespace {

using namespace legacytest;
namespace DP = NPmdDeviceProperty;
using CP = IPmd::CPropertyCommon;

// Reads a legacy device through its interfaces and compares the answers with what the scripted
// peer holds. Several tests overwrite a variable with agent_->put() and read again, to see a short
// or malformed value refused. Failures are reported for each property, so one read can bring good
// values next to refused ones. The capability tests behave differently: the device object keeps
// their first good answer, so later changes at the peer no longer show in them.
class LegacyRead : public PeerTest {};

TEST_F(LegacyRead, DeviceProperties) {
  long rc = 0;
  auto r = read(device_.get(),
                {DP::LOCATION, DP::DESCRIPTION, DP::CONTACT, DP::DATE_TIME, DP::POWER_SAVE_TIME, DP::PRODUCT_CODE},
                &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(r[DP::LOCATION].text, "\x93\x8C\x8B\x9E");          // 東京
  EXPECT_EQ(r[DP::DESCRIPTION].text, "3F \x8E\x96\x96\xB1\x8F\x8A");  // 3F 事務所
  EXPECT_EQ(r[DP::CONTACT].text, "\x91\x8D\x96\xB1\x95\x94");    // 総務部
  ASSERT_EQ(r[DP::DATE_TIME].result, 0);
  EXPECT_EQ(r[DP::DATE_TIME].type, CP::TYPE_DATE_TIME);
  EXPECT_EQ(r[DP::DATE_TIME].time.year, 2007);
  EXPECT_EQ(r[DP::DATE_TIME].time.day, 31);
  EXPECT_EQ(r[DP::DATE_TIME].time.second, 6);
  EXPECT_EQ(r[DP::POWER_SAVE_TIME].number, 30);
  // An unsupported property does not spoil the request: rc is 0 and the other five values are
  // filled in.
  EXPECT_EQ(r[DP::PRODUCT_CODE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);

  // A date text with too few fields.
  agent_->put("12015|4|07/05/31\n");
  // The date is there but the time is missing, and the text is refused as a whole instead of
  // giving a time of zeros.
  EXPECT_EQ(read(device_.get(), {DP::DATE_TIME})[DP::DATE_TIME].result, NPmdResult::NOT_BOUND);
}

TEST_F(LegacyRead, CapabilitiesAreAskedOnceAndKept) {
  CPmdLegacyDevice* d = legacy(device_);
  bool hdd = false, ps = false, finisher = false;
  // Three octets of option bits: no answer, nothing kept.
  agent_->put("12014|4x|000040\n");
  // A failed question must not be kept as a no, or this device object would go on denying its hard
  // disk after the four octets arrive below.
  EXPECT_EQ(d->has_hdd(&hdd), NPmdResult::NOT_BOUND);
  EXPECT_EQ(d->has_postscript(&ps), NPmdResult::NOT_BOUND);
  agent_->put("12014|4x|00004040\n");
  ASSERT_EQ(d->has_hdd(&hdd), 0);
  ASSERT_EQ(d->has_postscript(&ps), 0);
  ASSERT_EQ(d->has_finisher(&finisher), 0);
  EXPECT_TRUE(hdd);
  EXPECT_TRUE(ps);
  EXPECT_TRUE(finisher);
  // The device changes; the answers are those kept (nothing is asked).
  agent_->put("12014|4x|00000000\n10064.2|2|1\n");
  // The peer now has no option bit set, so a true answer can come only from what the device object
  // kept.
  ASSERT_EQ(d->has_hdd(&hdd), 0);
  ASSERT_EQ(d->has_postscript(&ps), 0);
  ASSERT_EQ(d->has_finisher(&finisher), 0);
  EXPECT_TRUE(hdd && ps && finisher);

}

TEST_F(LegacyRead, FaultHistory) {
  CPmdSystemFaultHistory* history = nullptr;
  ASSERT_EQ(device_->query_interface(NPmdInterfaceId::SYSTEM_FAULT_HISTORY, reinterpret_cast<void**>(&history)), 0);
  IPmcPtrList<IPmdSystemFault>* raw = nullptr;
  ASSERT_EQ(history->create_system_fault_list(&raw), 0);
  Own<IPmcPtrList<IPmdSystemFault>> faults(raw);
  // The entries belong to the list, so faults has to stay in scope while they are used.
  auto all = pointers(faults.get());
  ASSERT_EQ(all.size(), 2u);
  NPmdTypes::CTime t{};
  long code = 0;
  const char* description = nullptr;
  ASSERT_EQ(all[0]->get_time(&t), 0);
  EXPECT_EQ(t.year, 2007);
  ASSERT_EQ(all[0]->get_code(&code), 0);
  EXPECT_EQ(code, 0x00010203);
  // Each getter answers for itself: an entry with a time and a code still has no description.
  EXPECT_EQ(all[0]->get_description(&description), NPmdResult::NOT_SUPPORTED);
  ASSERT_EQ(all[1]->get_time(&t), 0);
  EXPECT_EQ(t.year, 2069);
  EXPECT_EQ(all[1]->get_code(&code), NPmdResult::NOT_SUPPORTED);  // two octets: no code
}

TEST_F(LegacyRead, SubObjectLists) {
  ObjectList all(device_.get(), IPmd::CLASS_NETWORK);
  ASSERT_EQ(all.result(), 0);
  std::vector<IPmd::EClassId> kinds;
  for (IPmdObject* o : all.objects()) kinds.push_back(o->get_class_id());
  // The order matters beyond this test, because NetworkObjects picks the three objects by
  // position.
  EXPECT_EQ(kinds, (std::vector<IPmd::EClassId>{IPmd::CLASS_TCPIP, IPmd::CLASS_IPXSPX, IPmd::CLASS_ETHERNET}));
  EXPECT_EQ(ObjectList(device_.get(), IPmd::CLASS_EWS).result(), NPmdResult::NOT_SUPPORTED);
  // A kind that the device does not have gives an error result, so callers must look at result()
  // before they use the objects.
  for (IPmd::EClassId none : {IPmd::CLASS_HOST_SYSTEM, IPmd::CLASS_SCANNER, IPmd::CLASS_COPIER, IPmd::CLASS_FAX})
    EXPECT_EQ(ObjectList(device_.get(), none).result(), NPmdResult::NOT_SUPPORTED);
}

TEST_F(LegacyRead, NetworkObjects) {
  ObjectList all(device_.get(), IPmd::CLASS_NETWORK);
  auto objects = all.objects();
  ASSERT_EQ(objects.size(), 3u);
  namespace TC = NPmdTCPIPProperty;
  namespace IX = NPmdIPXSPXProperty;
  namespace EN = NPmdEthernetProperty;
  auto ip = read(objects[0], {TC::IP_ADDRESS, TC::SUBNET_MASK, TC::DEFAULT_GATEWAY, TC::DHCP_STATUS});
  EXPECT_EQ(ip[TC::IP_ADDRESS].text, "192.168.1.100");
  EXPECT_EQ(ip[TC::SUBNET_MASK].text, "255.255.255.0");
  EXPECT_EQ(ip[TC::DEFAULT_GATEWAY].text, "192.168.1.1");
  EXPECT_EQ(ip[TC::DHCP_STATUS].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  // The type is filled in even for an unsupported property, so a caller can still tell what kind
  // of value it would be.
  EXPECT_EQ(ip[TC::DHCP_STATUS].type, CP::TYPE_BOOL);
  auto ipx = read(objects[1], {IX::IPX_ADDRESS, IX::FRAME_TYPE});
  // Eight hex digits of network number, a colon and twelve of node; the node equals the Ethernet
  // address read below.
  EXPECT_EQ(ipx[IX::IPX_ADDRESS].text, "00000001:0000AA123BFF");
  EXPECT_EQ(ipx[IX::FRAME_TYPE].number, 6);  // the device's 5
  auto eth = read(objects[2], {EN::ADDRESS, EN::TYPE, EN::DETECTED_TYPE});
  EXPECT_EQ(eth[EN::ADDRESS].text, "00:00:AA:12:3B:FF");
  EXPECT_EQ(eth[EN::TYPE].result, 0);
  EXPECT_EQ(eth[EN::TYPE].number, 0);
  EXPECT_EQ(eth[EN::DETECTED_TYPE].number, 0);
  long sup = 0;
  IPmcPtrList<IPmd::CSupportedProperty>* none = nullptr;
  // Unlike the memory areas, the network objects cannot list their supported properties.
  for (IPmdObject* o : objects) EXPECT_EQ(sup = o->create_supported_property_list(&none), NPmdResult::NOT_SUPPORTED);

  // Short values are read failures, never read past.
  agent_->put("12016|4x|0000AA\n12051|4x|00000001\n");
  // Three octets cannot fill the six of an Ethernet address. The same object gave a good address
  // earlier, so this also shows that it reads the peer again and does not fall back on the old
  // value.
  EXPECT_EQ(read(objects[2], {EN::ADDRESS})[EN::ADDRESS].result, NPmdResult::NOT_BOUND);
  EXPECT_EQ(read(objects[1], {IX::IPX_ADDRESS})[IX::IPX_ADDRESS].result, NPmdResult::NOT_BOUND);
}

}  // namespace
