// The channels, the memory areas and the scanner of a legacy device against
// the scripted snmpd peer: value maps, the LPD spool rules, the NetWare
// modes and passwords, area limits, and which writes pause and reset.
#include "CPmdLegacyChannel.h"
#include "CPmdLegacyStorage.h"
#include "NPmdProperty.h"
#include "legacy_support.h"

#include <functional>

namespace {

using namespace legacytest;
namespace CH = NPmdChannelProperty;
namespace LP = NPmdChannelLPDProperty;
namespace NW = NPmdChannelNetWareProperty;
namespace PA = NPmdChannelParallelProperty;
namespace SE = NPmdChannelSerialProperty;
namespace AT = NPmdChannelAppleTalkProperty;
namespace ST = NPmdStorageProperty;
namespace SC = NPmdScannerProperty;

// Makes each kind of channel, memory and scanner object directly on the fixture's device and
// compares what it reads and writes with the variables of the scripted peer. make() turns a Kind
// into an owned Object, agent_->put() changes what the peer answers, and sets_of() cuts the SETs
// of one call out of the peer's log. Expected logs are joined from the pause, resume and reset
// sequences around the variables in question, so the order of the SETs is checked as well as their
// values. The objects are locals of a test body and so are destroyed before the fixture's device.
struct DestroyObject {
  void operator()(IPmdObject* o) const {
    if (o) o->destroy();
  }
};
using Object = std::unique_ptr<IPmdObject, DestroyObject>;

enum Kind { LPD, NETWARE, PARALLEL, SERIAL, ETHERTALK, LOCALTALK, STORAGE, SCANNER };

// A pause is two SETs of 12022, and the tests expect both, 9 before 4.
const Lines kPause = {"12022 integer 9", "12022 integer 4"};
// Closes a first write when a second one follows in the same request; the last write ends with
// kReset instead.
const Lines kResume = {"12022 integer 6"};
const Lines kReset = {"12022 integer 7"};
// Puts the parts end to end in the order given. The result is compared as a whole, so an extra,
// lost or swapped SET fails the test.
Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class LegacyObjects : public PeerTest {
 protected:
  // Builds the object straight from its class, not through the device's sub-object lists, so a
  // kind that the device does not list, such as the scanner, can be tested too.
  Object make(Kind kind) {
    CPmdDevice* d = as_device(device_.get());
    switch (kind) {
      case LPD: return Object(new CPmdLegacyChannelLPD(d));
      case NETWARE: return Object(new CPmdLegacyChannelNetWare(d));
      case PARALLEL: return Object(new CPmdLegacyChannelParallel(d));
      case SERIAL: return Object(new CPmdLegacyChannelSerial(d));
      case ETHERTALK: return Object(new CPmdLegacyChannelEtherTalk(d));
      case LOCALTALK: return Object(new CPmdLegacyChannelLocalTalk(d));
      case STORAGE: return Object(new CPmdLegacyStorageRAM(d));
      case SCANNER: return Object(new CPmdLegacyScanner(d));
    }
    // Reached only for a value outside Kind. The switch has no default, so a compiler that warns
    // about unhandled enumerators can point out a forgotten one.
    return nullptr;
  }
  // The SETs a call made.
  Lines sets_of(const std::function<void()>& call) {
    // The log keeps growing during a test, so its length before the call marks where the call's
    // own SETs begin: with 6 lines before and 11 after, the last 5 are returned.
    const std::size_t before = sets().size();
    call();
    const Lines all = sets();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
};

TEST_F(LegacyObjects, ClassIds) {
  const std::pair<Kind, IPmd::EClassId> cases[] = {
      {LPD, IPmd::CLASS_CHANNEL_LPD},       {NETWARE, IPmd::CLASS_CHANNEL_NETWARE},
      {PARALLEL, IPmd::CLASS_CHANNEL_PARALLEL}, {SERIAL, IPmd::CLASS_CHANNEL_SERIAL},
      {ETHERTALK, IPmd::CLASS_CHANNEL_ETHERTALK}, {LOCALTALK, IPmd::CLASS_CHANNEL_LOCALTALK},
      {STORAGE, IPmd::CLASS_STORAGE_RAM},  {SCANNER, IPmd::CLASS_SCANNER}};
  for (const auto& c : cases) EXPECT_EQ(make(c.first)->get_class_id(), c.second);
}

// A read has two kinds of result: rc for the whole request and one for each property. The rows
// expect rc to be 0 even where the property itself is refused, and a value is compared only when
// the property's result is 0.
TEST_F(LegacyObjects, ChannelReads) {
  struct Case {
    Kind kind;
    unsigned long id;
    long result;
    long number;
    // Null means that the number is compared; otherwise the text is, and the number is ignored.
    const char* text;
  } cases[] = {
      {LPD, CH::CHANNEL_STATUS, 0, 1, nullptr},        // 3: enabled unless 1
      {NETWARE, CH::CHANNEL_STATUS, 0, 0, nullptr},    // 3: enabled only when 2
      {PARALLEL, CH::CHANNEL_STATUS, 0, 1, nullptr},   // 3: enabled unless the off value
      {LPD, CH::DEFAULT_PDL, 0, 48, nullptr},
      {NETWARE, CH::DEFAULT_PDL, 0, 6, nullptr},
      {PARALLEL, CH::DEFAULT_PDL, 0, 2, nullptr},      // 10 is not in the map
      {ETHERTALK, CH::DEFAULT_PDL, 0, 41, nullptr},
      {LPD, CH::JCL, NPmdResult::REFUSED, 0, nullptr},  // 3 is neither on nor off
      {NETWARE, CH::JCL, 0, 1, nullptr},
      {PARALLEL, CH::JCL, 0, 0, nullptr},
      {LPD, CH::BUFFER_SIZE, 0, 0, nullptr},           // spooling to disk
      {LPD, LP::SPOOL_SIZE, 0, 512, nullptr},
      {LPD, LP::SPOOL_KIND, 0, 2, nullptr},
      {LPD, LP::TRANSPORT, 0, 5, nullptr},
      {NETWARE, CH::BUFFER_SIZE, 0, 100, nullptr},
      {NETWARE, NW::SERVICE_MODE, 0, 2, nullptr},
      {NETWARE, NW::PRINTER_MODE, 0, 2, nullptr},
      {NETWARE, NW::PSERVER_PASSWORD, NPmdResult::BAD_ARGUMENT, 0, nullptr},
      {NETWARE, NW::RPRINTER_PASSWORD, 0, 0, "rp-Secret-1"},
      {PARALLEL, PA::HANDSHAKE, 0, 4, nullptr},
      {SERIAL, SE::INPUT_SPEED, NPmdResult::NOT_BOUND, 0, nullptr},  // 6 is no speed
      {ETHERTALK, AT::ZONE, 0, 0, "Zone A"},
      {LOCALTALK, AT::PRINTER_NAME, 0, 0, "LaserRoom"},
      {LOCALTALK, AT::PRINTER_TYPE, NPmdResult::PROPERTY_NOT_SUPPORTED, 0, nullptr},
  };
  for (const auto& c : cases) {
    Object object = make(c.kind);
    long rc = 0;
    auto r = read(object.get(), {c.id}, &rc);
    ASSERT_EQ(rc, 0) << std::hex << c.id;
    EXPECT_EQ(r[c.id].result, c.result) << std::hex << c.id;
    if (c.result != 0) continue;
    if (c.text) EXPECT_EQ(r[c.id].text, c.text) << std::hex << c.id;
    else EXPECT_EQ(r[c.id].number, c.number) << std::hex << c.id;
  }
  // A mode that does not decode fails the whole read of a password.
  agent_->put("12052|2|9\n");
  long rc = 0;
  // The 9 in 12052 decodes to no mode, so rc itself fails here, unlike PSERVER_PASSWORD in the
  // table, which is refused while rc stays 0.
  read(make(NETWARE).get(), {NW::RPRINTER_PASSWORD}, &rc);
  EXPECT_EQ(rc, NPmdResult::NOT_BOUND);
}

// Spool size and buffer size share one variable: the spool kind that goes
// with the written size is set first, in a write of its own.
TEST_F(LegacyObjects, LpdSpoolRules) {
  Object lpd = make(LPD);
  // Spooling to disk: the buffer size alone does not fit.
  EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(lpd.get(), Values().number(CH::BUFFER_SIZE, 100)), -2); }), Lines{});
  // Both sizes would go to the one variable 12006.4, so a request with the two of them cannot be
  // met.
  EXPECT_EQ(sets_of([&] {
              EXPECT_EQ(write(lpd.get(), Values().number(CH::BUFFER_SIZE, 100).number(LP::SPOOL_SIZE, 700)), -2);
            }),
            Lines{});
  // Property value 0 is sent as kind 1, alone, in a write closed by resume. The second write
  // carries the size, 100 KB brought down to 98304 bytes (96 KB), and repeats the kind that the
  // request named.
  EXPECT_EQ(sets_of([&] {
              EXPECT_EQ(write(lpd.get(), Values().number(LP::SPOOL_KIND, 0).number(CH::BUFFER_SIZE, 100)), 0);
            }),
            join({kPause, {"12099 integer 1"}, kResume, kPause, {"12006.4 integer 98304", "12099 integer 1"},
                  kReset}));
  // The request names no kind, yet 12099 is first set to 2, the kind that a spool size goes with.
  // The second write then holds only the size: 700 KB becomes 524288 bytes, which is 512 KB.
  EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(lpd.get(), Values().number(LP::SPOOL_SIZE, 700)), 0); }),
            join({kPause, {"12099 integer 2"}, kResume, kPause, {"12006.4 integer 524288"}, kReset}));
  EXPECT_EQ(write(lpd.get(), Values().number(LP::SPOOL_SIZE, 511)), -2);
  agent_->put("12098|2|1\n");
  // With 12098 at 1 a buffer size fits the kind in effect, so 63 is refused for the lower limit of
  // 64 KB and not for the kind.
  EXPECT_EQ(write(lpd.get(), Values().number(CH::BUFFER_SIZE, 63)), -2);
}

// A request refused for any of its values writes nothing, not even the
// spool kind that would have gone ahead of it.
TEST_F(LegacyObjects, RefusedLpdRequestWritesNothing) {
  Object lpd = make(LPD);
  // Each row has one bad value or a bad pair. Kind 0 with buffer 100 is accepted in LpdSpoolRules,
  // for example, so in the language row only DEFAULT_PDL 2 can be the cause.
  const struct {
    const char* what;
    std::vector<std::pair<unsigned long, long>> values;
  } cases[] = {
      {"buffer below 64 KB", {{LP::SPOOL_KIND, 0}, {CH::BUFFER_SIZE, 63}}},
      {"spool below 512 KB", {{LP::SPOOL_KIND, 2}, {LP::SPOOL_SIZE, 511}}},
      {"spool below 512 KB, kind unchanged", {{LP::SPOOL_SIZE, 511}}},
      {"language not in the map", {{LP::SPOOL_KIND, 0}, {CH::BUFFER_SIZE, 100}, {CH::DEFAULT_PDL, 2}}},
      {"both sizes", {{CH::BUFFER_SIZE, 100}, {LP::SPOOL_SIZE, 700}}},
  };
  for (const auto& c : cases) {
    // Put back before each row, so that every request starts from the same spool kind whatever the
    // row before it did.
    agent_->put("12098|2|2\n");  // spooling to disk
    Values values;
    for (const auto& [id, value] : c.values) values.number(id, value);
    // The result alone would not show a spool kind sent ahead of the refusal, so the log has to be
    // empty too.
    EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(lpd.get(), values), NPmdResult::BAD_ARGUMENT) << c.what; }), Lines{})
        << c.what;
  }
}

// One device value holds both modes: 3 is service 1 with printer 2, 4 is service 2 with printer 1,
// and 5 is 2 with 2. A write of one mode must therefore take the other from the device and send
// the pair.
TEST_F(LegacyObjects, NetWareModesAndPasswords) {
  Object netware = make(NETWARE);
  agent_->put("12052|2|4\n");  // service 2, printer 1
  // Service 2 is kept from the 4 in 12052, so printer mode 2 makes 5.
  EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(netware.get(), Values().number(NW::PRINTER_MODE, 2)), 0); }),
            join({kPause, {"12060 integer 5"}, kReset}));
  agent_->put("12052|2|1\n12060|2|3\n");  // none in effect: the written 3 is service 1, printer 2
  // The 1 in 12052 gives no modes, so printer 2 comes from the 3 in 12060; with service 2 that
  // makes 5 again.
  EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(netware.get(), Values().number(NW::SERVICE_MODE, 2)), 0); }),
            join({kPause, {"12060 integer 5"}, kReset}));
  EXPECT_EQ(write(netware.get(), Values().number(NW::SERVICE_MODE, 3)), -2);
  EXPECT_EQ(write(netware.get(), Values().text(NW::PSERVER_PASSWORD, "ps-Secret-2")), -2);
  EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(netware.get(), Values().text(NW::RPRINTER_PASSWORD, "rp-New-3")), 0); }),
            join({kPause, {"12063 string rp-New-3"}, kReset}));
}

// Separates bare SETs from wrapped ones: of the accepted rows only CHANNEL_STATUS brings a pause
// and a reset. The value sent can differ from the property's, as with speed 9600, sent as 4, or
// status 0, sent as 1.
TEST_F(LegacyObjects, PortChannelWrites) {
  struct Case {
    Kind kind;
    unsigned long id;
    long value;
    long result;
    Lines variables;
    bool reset;
  } cases[] = {
      {PARALLEL, PA::INPUT_TIMEOUT, 7, -2, {}, false},
      {PARALLEL, PA::INPUT_TIMEOUT, 1280, -2, {}, false},
      {PARALLEL, PA::INPUT_TIMEOUT, 1275, 0, {"12032 integer 1275"}, false},
      {PARALLEL, PA::HANDSHAKE, 1, NPmdResult::READ_ONLY, {}, false},
      {ETHERTALK, CH::DEFAULT_PDL, 36, -2, {}, false},
      {ETHERTALK, CH::DEFAULT_PDL, 6, 0, {"12084 integer 6"}, false},
      {SERIAL, SE::INPUT_SPEED, 9600, 0, {"12039 integer 4"}, false},
      {SERIAL, SE::INPUT_SPEED, 9601, -2, {}, false},
      {SERIAL, CH::CHANNEL_STATUS, 0, 0, {"12046 integer 1"}, true},
      {ETHERTALK, AT::PRINTER_TYPE, 1, NPmdResult::PROPERTY_NOT_SUPPORTED, {}, false},
  };
  for (const auto& c : cases) {
    Object object = make(c.kind);
    const Lines done = sets_of([&] { EXPECT_EQ(write(object.get(), Values().number(c.id, c.value)), c.result); });
    if (c.result != 0) EXPECT_EQ(done, Lines{}) << std::hex << c.id;
    else if (c.reset) EXPECT_EQ(done, join({kPause, c.variables, kReset})) << std::hex << c.id;
    else EXPECT_EQ(done, c.variables) << std::hex << c.id;
  }
}

TEST_F(LegacyObjects, StorageAreas) {
  Object ram = make(STORAGE);
  auto r = read(ram.get(), {ST::CAPACITY, ST::REST, ST::PAGE_BUFFER_AREA_SIZE, ST::FONT_CACHE_AREA_SIZE,
                            ST::ART_USER_AREA_SIZE, ST::FORM_LOGO_AREA_SIZE, ST::POSTSCRIPT_AREA_SIZE,
                            ST::PLW_AREA_SIZE});
  EXPECT_EQ(r[ST::CAPACITY].number, 8192);
  // The rest is rounded to the nearest KB: 1535 bytes are just under 1.5 KB and give 1, while the
  // 1536 put further down are exactly 1.5 KB and give 2.
  EXPECT_EQ(r[ST::REST].number, 1);  // 1535 bytes
  EXPECT_EQ(r[ST::PAGE_BUFFER_AREA_SIZE].number, 5590);
  EXPECT_EQ(r[ST::FONT_CACHE_AREA_SIZE].number, 128);
  EXPECT_EQ(r[ST::ART_USER_AREA_SIZE].number, 2048);
  EXPECT_EQ(r[ST::FORM_LOGO_AREA_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);  // a hard disk is fitted
  EXPECT_EQ(r[ST::POSTSCRIPT_AREA_SIZE].number, 4096);
  EXPECT_EQ(r[ST::PLW_AREA_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  agent_->put("12003|2|1536\n");
  EXPECT_EQ(read(ram.get(), {ST::REST})[ST::REST].number, 2);

  IPmcPtrList<IPmd::CSupportedProperty>* raw = nullptr;
  ASSERT_EQ(ram->create_supported_property_list(&raw), 0);
  // Own takes the list over at once, so it is released even if a later ASSERT ends the test.
  Own<IPmcPtrList<IPmd::CSupportedProperty>> supported(raw);
  std::vector<unsigned long> listed;
  for (const auto& e : items(supported.get())) listed.push_back(e.id);
  // The list leaves out just the two areas whose reads were refused above, and its order counts.
  EXPECT_EQ(listed, (std::vector<unsigned long>{ST::CAPACITY, ST::REST, ST::PAGE_BUFFER_AREA_SIZE,
                                                ST::FONT_CACHE_AREA_SIZE, ST::ART_USER_AREA_SIZE,
                                                ST::POSTSCRIPT_AREA_SIZE}));

  // 12006 is indexed by area and takes bytes. A font cache of 100 KB is brought down to 65536 (64
  // KB), while user art of 2048 KB is sent as 2168832, which is 2048 * 1024 plus 71680.
  struct Case {
    unsigned long id;
    long kb;
    long result;
    const char* variable;
  } cases[] = {
      {ST::FONT_CACHE_AREA_SIZE, 100, 0, "12006.2 integer 65536"},
      {ST::FONT_CACHE_AREA_SIZE, 63, -2, nullptr},
      {ST::FONT_CACHE_AREA_SIZE, 2049, -2, nullptr},
      {ST::ART_USER_AREA_SIZE, 2048, 0, "12006.10 integer 2168832"},
      {ST::FORM_LOGO_AREA_SIZE, 64, NPmdResult::PROPERTY_NOT_SUPPORTED, nullptr},
      {ST::CAPACITY, 64, NPmdResult::READ_ONLY, nullptr},
  };
  for (const auto& c : cases) {
    const Lines done = sets_of([&] { EXPECT_EQ(write(ram.get(), Values().number(c.id, c.kb)), c.result); });
    if (c.variable) EXPECT_EQ(done, join({kPause, {c.variable}, kReset})) << c.kb;
    else EXPECT_EQ(done, Lines{}) << c.kb;
  }
}

TEST_F(LegacyObjects, ScannerSwitches) {
  Object scanner = make(SCANNER);
  auto r = read(scanner.get(), {SC::SALUTATION_STATUS, SC::FTP_CLIENT_STATUS});
  EXPECT_EQ(r[SC::SALUTATION_STATUS].number, 1);
  EXPECT_EQ(r[SC::FTP_CLIENT_STATUS].number, 0);
  // Off is sent as 1, not 0, and the switch needs the pause and the reset.
  EXPECT_EQ(sets_of([&] { EXPECT_EQ(write(scanner.get(), Values().number(SC::SALUTATION_STATUS, 0)), 0); }),
            join({kPause, {"12104 integer 1"}, kReset}));
}

}  // namespace
