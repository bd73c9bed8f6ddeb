// The object classes against the simulated device (reads) and the snmpd
// peer (writes): one case table per class family with what a get and a set
// of each property answer in the base, then the dispatch rules.
#include "model_support.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace pmdtest;
using T = IPmd::CPropertyCommon;

// ------------------------------------------------------------------ test classes

template <class Base>
class Probed : public Base, public StepProbe {
 public:
  using Base::Base;
  // Calling the converter directly with a CPmdDeviceResetMode of its own lets a test look at the
  // mode and lock after a failed conversion, separately from what the public converter interface
  // hands up.
  PROBE_SET_WALK
};

class TPrinter;
// Fills in no step, so its rows in the tables show the answers of the base class alone. The
// inherited constructor keeps the access it has in the base, so make() can call it although the
// using line stands in the private part.
class TScanner final : public Probed<CPmdScanner> {
  using Probed::Probed;
};

class TInputTray final : public Probed<CPmdInputTray> {
 public:
  using Probed::Probed;

 protected:
  // Only get steps, since the table expects a set on a tray to be refused as read-only. 0x405 and
  // 0x40A are left out on purpose: the first is expected to give no entry, the second a
  // not-supported one.
  PROBE_GET(name, 0x400, TYPE_TEXT)
  PROBE_GET(description, 0x401, TYPE_TEXT)
  PROBE_GET(type, 0x402, TYPE_ENUM)
  PROBE_GET(paperSize, 0x403, TYPE_ENUM)
  PROBE_GET(feedDirection, 0x404, TYPE_ENUM)
  PROBE_GET(maxCapacity, 0x406, TYPE_UNSIGNED)
  PROBE_GET(remainingCapacity, 0x407, TYPE_UNSIGNED)
  PROBE_GET(capacityUnit, 0x408, TYPE_ENUM)
  PROBE_GET(status, 0x409, TYPE_STATUS_BITS)
};

class TOutputTray final : public Probed<CPmdOutputTray> {
 public:
  using Probed::Probed;

 protected:
  // Covers 0x500 to 0x507 without a gap, so each output tray row in the table expects a value from
  // the device.
  PROBE_GET(name, 0x500, TYPE_TEXT)
  PROBE_GET(description, 0x501, TYPE_TEXT)
  PROBE_GET(type, 0x502, TYPE_ENUM)
  PROBE_GET(maxCapacity, 0x503, TYPE_UNSIGNED)
  PROBE_GET(remainingCapacity, 0x504, TYPE_UNSIGNED)
  PROBE_GET(capacityUnit, 0x505, TYPE_ENUM)
  PROBE_GET(pageOrientation, 0x506, TYPE_ENUM)
  PROBE_GET(status, 0x507, TYPE_STATUS_BITS)
};

class TSupply final : public Probed<CPmdSupply> {
 public:
  using Probed::Probed;

 protected:
  // The keyword class can serve as a name here because the macro only pastes it onto the end of a
  // longer identifier and never uses it alone.
  PROBE_GET(class, 0x700, TYPE_ENUM)
  PROBE_GET(type, 0x701, TYPE_ENUM)
  PROBE_GET(description, 0x702, TYPE_TEXT)
  PROBE_GET(supplyUnit, 0x703, TYPE_ENUM)
  PROBE_GET(maxCapacity, 0x704, TYPE_UNSIGNED)
  PROBE_GET(currentLevel, 0x705, TYPE_UNSIGNED)
};

class TInterpreter final : public Probed<CPmdInterpreter> {
  using Probed::Probed;
};
class TStorage final : public Probed<CPmdStorage> {
 public:
  using Probed::Probed;
  // Gives the object a concrete kind. The table asks it only for 0xB00 and 0xB01, which no step
  // here fills in.
  EClassId get_class_id() const override { return CLASS_STORAGE_HARD_DISK; }
};
// Not final, because TStorageRAMFont adds a set step to it. On its own it shows how the base
// answers the RAM identifiers.
class TStorageRAM : public Probed<CPmdStorageRAM> {
 public:
  using Probed::Probed;
};
class TBillingMeter final : public Probed<CPmdBillingMeter> {
  using Probed::Probed;
};

// Every channel kind with the four common properties filled in.
template <class Kind>
class TChannelOf : public Probed<Kind> {
 public:
  using Probed<Kind>::Probed;

 protected:
  // Each kind derived from this template inherits these steps, so a kind whose own properties are
  // unsupported, such as serial, still reads and writes 0x900.
  PROBE_ALL(channelStatus, 0x900, TYPE_BOOL)
  PROBE_ALL(defaultPDL, 0x901, TYPE_ENUM)
  PROBE_ALL(JCL, 0x902, TYPE_BOOL)
  PROBE_ALL(bufferSize, 0x903, TYPE_UNSIGNED)
};

// A USB channel: a kind without a class of its own.
class TChannelUSB final : public TChannelOf<CPmdChannel> {
 public:
  using TChannelOf::TChannelOf;
  // The class supplies nothing but its identifier and the common steps, which is enough for its
  // four table rows to read and write.
  EClassId get_class_id() const override { return CLASS_CHANNEL_USB; }
};
using TSerial = TChannelOf<CPmdChannelSerial>;
using TParallel = TChannelOf<CPmdChannelParallel>;
using TLocalTalk = TChannelOf<CPmdChannelLocalTalk>;

// A parallel channel whose plug-in serves the input prime.
class TParallelPrime final : public TChannelOf<CPmdChannelParallel> {
 public:
  using TChannelOf::TChannelOf;

 protected:
  // Kept apart from the plain parallel class, whose table row expects 0x8901 to be unsupported.
  // With this step served, a write can get past 0x8901 and then meet the read-only 0x8902.
  PROBE_ALL(inputPrime, 0x8901, TYPE_BOOL)
};

class TLPD final : public TChannelOf<CPmdChannelLPD> {
 public:
  using TChannelOf::TChannelOf;

 protected:
  // The LPD channel is also the one TPrinter puts into its list, and the one the dispatch tests
  // use to set a kind's steps against the common ones.
  PROBE_ALL(LPDTransport, 0x10900, TYPE_SWITCH)
  PROBE_ALL(LPDSpoolKind, 0x10901, TYPE_ENUM)
  PROBE_ALL(LPDSpoolSize, 0x10902, TYPE_UNSIGNED)
};

class TNetWare final : public TChannelOf<CPmdChannelNetWare> {
 public:
  using TChannelOf::TChannelOf;

 protected:
  // The identifiers run in hex from 0x14900 to 0x1490B, so 0x1490A follows 0x14909. The types here
  // must agree with the tags in the Channels table, which compares them with each entry read.
  PROBE_ALL(SAPUnitName, 0x14900, TYPE_TEXT)
  PROBE_ALL(serviceMode, 0x14901, TYPE_ENUM)
  PROBE_ALL(masterFileServerName, 0x14902, TYPE_TEXT)
  PROBE_ALL(NDSTreeName, 0x14903, TYPE_TEXT)
  PROBE_ALL(NDSContextName, 0x14904, TYPE_TEXT)
  PROBE_ALL(printerMode, 0x14905, TYPE_ENUM)
  PROBE_ALL(PServerPassword, 0x14906, TYPE_TEXT)
  PROBE_ALL(PServerNotifyLocale, 0x14907, TYPE_ENUM)
  PROBE_ALL(PServerPollInterval, 0x14908, TYPE_UNSIGNED)
  PROBE_ALL(RPrinterPassword, 0x14909, TYPE_TEXT)
  PROBE_ALL(relatedPServerName, 0x1490A, TYPE_TEXT)
  PROBE_ALL(RPrinterJobTimeout, 0x1490B, TYPE_UNSIGNED)
};

class TSMB final : public TChannelOf<CPmdChannelSMB> {
 public:
  using TChannelOf::TChannelOf;

 protected:
  PROBE_ALL(transport, 0x1C900, TYPE_SWITCH)
  PROBE_ALL(spoolKind, 0x1C901, TYPE_ENUM)
  PROBE_ALL(spoolSize, 0x1C902, TYPE_UNSIGNED)
  PROBE_ALL(name, 0x1C903, TYPE_TEXT)
  PROBE_ALL(groupName, 0x1C904, TYPE_TEXT)
  PROBE_ALL(maxConnection, 0x1C905, TYPE_UNSIGNED)
};

class TEtherTalk final : public TChannelOf<CPmdChannelEtherTalk> {
 public:
  using TChannelOf::TChannelOf;

 protected:
  // The two identifiers shared with LocalTalk, 0x28900 and 0x28901, stay with the base and are
  // expected to be unsupported; this one belongs to EtherTalk, and a LocalTalk channel passes it
  // over.
  PROBE_ALL(zone, 0x228900, TYPE_TEXT)
};

class TIPP final : public TChannelOf<CPmdChannelIPP> {
 public:
  using TChannelOf::TChannelOf;

 protected:
  PROBE_ALL(spoolKind, 0x2C900, TYPE_ENUM)
};

class TEthernet final : public Probed<CPmdEthernet> {
 public:
  using Probed::Probed;

 protected:
  // The address has only a get step. The set of it is expected to be refused by the base before a
  // plug-in step matters.
  PROBE_GET(address, 0x4F00, TYPE_TEXT)
};

class TTCPIP final : public Probed<CPmdTCPIP> {
 public:
  using Probed::Probed;

 protected:
  // The DHCP switch 0x8F03 is left to the base here, so that the table sees it unsupported;
  // TTCPIPDhcp is the variant that serves it.
  PROBE_ALL(IPAddress, 0x8F00, TYPE_TEXT)
  PROBE_ALL(subnetMask, 0x8F01, TYPE_TEXT)
  PROBE_ALL(defaultGateWay, 0x8F02, TYPE_TEXT)
};

class TIPXSPX final : public Probed<CPmdIPXSPX> {
 public:
  using Probed::Probed;

 protected:
  // The address gets no set step because the set converter is expected to pass it over, while the
  // frame type next to it is written.
  PROBE_GET(IPXAddress, 0xCF00, TYPE_TEXT)
  PROBE_ALL(frameType, 0xCF01, TYPE_ENUM)
};

class TEWS final : public Probed<CPmdEWS> {
 public:
  using Probed::Probed;

 protected:
  // Two of these steps are given effects in the test of levels and lock wishes, to see how the
  // wishes of several properties in one set are combined.
  PROBE_ALL(status, 0x10F00, TYPE_BOOL)
  PROBE_ALL(listenSocket, 0x10F01, TYPE_UNSIGNED)
  PROBE_ALL(maxConnections, 0x10F02, TYPE_UNSIGNED)
  PROBE_ALL(connectionTimeout, 0x10F03, TYPE_UNSIGNED)
};

// A printer whose list steps note the family they get; its channel step
// adds one LPD channel for the channel family and the LPD kind, the other
// steps add nothing.
class TPrinter final : public Probed<CPmdPrinter> {
 public:
  using Probed::Probed;

 protected:
  long add_channel_to_list(EClassId f, IPmcPtrList<IPmdObject>* list) const override {
    // Noted before the kind is looked at, so a family that adds nothing still shows that the step
    // was reached.
    families.push_back(f);
    if (f != CLASS_CHANNEL && f != CLASS_CHANNEL_LPD) return 0;
    // The channel gets the printer's own device, which is why reading it later returns the value
    // that device holds.
    return list->add_tail(new TLPD(get_device()));
  }
  // Success with an empty list. The test expects create_object_list to turn that into -5 and to
  // leave the caller's pointer null.
  long add_inputtray_to_list(EClassId f, IPmcPtrList<IPmdObject>*) const override { return note(f); }
  long add_outputtray_to_list(EClassId f, IPmcPtrList<IPmdObject>*) const override { return note(f); }
  long add_storage_to_list(EClassId f, IPmcPtrList<IPmdObject>*) const override { return note(f); }
  long add_supply_to_list(EClassId f, IPmcPtrList<IPmdObject>*) const override { return note(f); }
  // A step's own error goes to the caller as it is.
  long add_interpreter_to_list(EClassId f, IPmcPtrList<IPmdObject>*) const override {
    // The 0 from note() is dropped, so that the step's own -42 is what reaches the caller.
    note(f);
    return -42;
  }
  // The identifiers from 0x4203 on have no step here and show the base's answers in the table.
  PROBE_GET(lifeCount, 0x4200, TYPE_COUNTER)
  PROBE_GET(maxResolution, 0x4201, TYPE_UNSIGNED)
  PROBE_GET(duplexUnit, 0x4202, TYPE_BOOL)

 public:
  // Mutable because the list steps are const, and public so that a test can compare the families
  // in the order they arrived.
  mutable std::vector<unsigned long> families;

 private:
  // Hides the private note() of StepProbe within this class. The probe steps are not affected, as
  // their calls are resolved inside StepProbe.
  long note(EClassId f) const {
    families.push_back(f);
    return 0;
  }
};

// A TCP/IP object whose plug-in serves the DHCP switch.
class TTCPIPDhcp final : public Probed<CPmdTCPIP> {
 public:
  using Probed::Probed;

 protected:
  // Repeats the three steps of TTCPIP, because that class is final and keeps 0x8F03 unsupported
  // for the table.
  PROBE_ALL(IPAddress, 0x8F00, TYPE_TEXT)
  PROBE_ALL(subnetMask, 0x8F01, TYPE_TEXT)
  PROBE_ALL(defaultGateWay, 0x8F02, TYPE_TEXT)
  PROBE_ALL(dhcpStatus, 0x8F03, TYPE_BOOL)
};

// A RAM storage whose plug-in writes the font cache area.
class TStorageRAMFont final : public TStorageRAM {
 public:
  using TStorageRAM::TStorageRAM;

 protected:
  // Only the set step is filled in, so 0x4B01 can succeed ahead of 0x4B00, which the base still
  // refuses as read-only.
  PROBE_SET(fontCacheAreaSize, 0x4B01)
};

struct DestroyObject {
  // The objects are given up through destroy(), not through the delete that unique_ptr would use
  // by default.
  void operator()(IPmdObject* o) const {
    if (o) o->destroy();
  }
};
using Object = std::unique_ptr<IPmdObject, DestroyObject>;

// The test class of a name.
Object make(const std::string& cls, CPmdDevice* d) {
  // Built once, on the first call. The keys are the names used in the case tables; TParallelPrime,
  // TTCPIPDhcp and TStorageRAMFont have no key and are created directly by the tests that need
  // them.
  static const std::map<std::string, std::function<IPmdObject*(CPmdDevice*)>> kMake = {
      {"printer", [](CPmdDevice* d) -> IPmdObject* { return new TPrinter(d); }},
      {"scanner", [](CPmdDevice* d) -> IPmdObject* { return new TScanner(d); }},
      {"intray", [](CPmdDevice* d) -> IPmdObject* { return new TInputTray(d); }},
      {"outtray", [](CPmdDevice* d) -> IPmdObject* { return new TOutputTray(d); }},
      {"supply", [](CPmdDevice* d) -> IPmdObject* { return new TSupply(d); }},
      {"interpreter", [](CPmdDevice* d) -> IPmdObject* { return new TInterpreter(d); }},
      {"storage", [](CPmdDevice* d) -> IPmdObject* { return new TStorage(d); }},
      {"ram", [](CPmdDevice* d) -> IPmdObject* { return new TStorageRAM(d); }},
      {"meter", [](CPmdDevice* d) -> IPmdObject* { return new TBillingMeter(d); }},
      {"usb", [](CPmdDevice* d) -> IPmdObject* { return new TChannelUSB(d); }},
      {"serial", [](CPmdDevice* d) -> IPmdObject* { return new TSerial(d); }},
      {"parallel", [](CPmdDevice* d) -> IPmdObject* { return new TParallel(d); }},
      {"lpd", [](CPmdDevice* d) -> IPmdObject* { return new TLPD(d); }},
      {"netware", [](CPmdDevice* d) -> IPmdObject* { return new TNetWare(d); }},
      {"smb", [](CPmdDevice* d) -> IPmdObject* { return new TSMB(d); }},
      {"localtalk", [](CPmdDevice* d) -> IPmdObject* { return new TLocalTalk(d); }},
      {"ethertalk", [](CPmdDevice* d) -> IPmdObject* { return new TEtherTalk(d); }},
      {"ipp", [](CPmdDevice* d) -> IPmdObject* { return new TIPP(d); }},
      {"ethernet", [](CPmdDevice* d) -> IPmdObject* { return new TEthernet(d); }},
      {"tcpip", [](CPmdDevice* d) -> IPmdObject* { return new TTCPIP(d); }},
      {"ipxspx", [](CPmdDevice* d) -> IPmdObject* { return new TIPXSPX(d); }},
      {"ews", [](CPmdDevice* d) -> IPmdObject* { return new TEWS(d); }},
  };
  // A name without an entry makes at() throw, so a misspelled row fails its test instead of
  // passing on a null object.
  return Object(kMake.at(cls)(d));
}

// A cast sideways from the object interface to the probe part of the same object. It gives null
// for an object whose class does not derive from StepProbe.
StepProbe* probe(IPmdObject* o) { return dynamic_cast<StepProbe*>(o); }

// ------------------------------------------------------------------ fixture

class Model : public ::testing::Test {
 protected:
  // Runs once for each of the two suites, Model and ModelTable, so the tests of a suite share one
  // simulator and one peer. The peer's log therefore also holds the writes of earlier tests.
  static void SetUpTestSuite() {
    std::string why;
    // With either program absent both pointers stay null, and SetUp then needs to look at only one
    // of them.
    if (fd::test::find_program("snmpsimd").empty() || !fd::test::snmp_peer_available(&why)) return;
    sim_ = new SimAgent("127.0.0.62");
    agent_ = new fd::test::SnmpAgent("127.0.0.1", 5);
  }
  static void TearDownTestSuite() {
    delete sim_;
    delete agent_;
    // Set back to null because the pointers are shared by both suites: a suite that starts no
    // peers must find null here and not a deleted object.
    sim_ = nullptr;
    agent_ = nullptr;
  }
  // Each test gets new devices on the shared peers, one on the simulator for reads and one on the
  // snmpd peer for writes.
  void SetUp() override {
    if (sim_ == nullptr) GTEST_SKIP() << "snmpsim or the snmpd peer is not installed";
    ASSERT_TRUE(sim_->up());
    ASSERT_TRUE(plugin_without_addons().ok()) << plugin_without_addons().error();
    auto at = address(sim_->host(), sim_->port());
    reader_ = plugin_without_addons().create(at.get());
    ASSERT_TRUE(reader_);
    // The reader gets its community before any object reads through it; the writer is used with
    // the one it was created with.
    ASSERT_EQ(communities(reader_.get())->read_community.set("testdev"), 0);
    auto wat = address(agent_->host(), agent_->port());
    writer_ = plugin_without_addons().create(wat.get());
    ASSERT_TRUE(writer_);
  }
  CPmdDevice* reader() const { return as_device(reader_.get()); }
  CPmdDevice* writer() const { return as_device(writer_.get()); }

  // The results of a get of IDS on OBJECT (texts copied out).
  std::vector<IPmd::CGetPropertyResult> read(IPmdObject* object, std::initializer_list<unsigned long> list,
                                             long expect = 0) {
    auto l = ids(list);
    IPmcPtrList<IPmd::CGetPropertyResult>* out = nullptr;
    // With no list handed out the function returns an empty vector, so a caller has to check the
    // size before it takes an entry.
    EXPECT_EQ(object->get_property_list(l.get(), &out), expect);
    std::vector<IPmd::CGetPropertyResult> r;
    // Emptied on each read and then filled once per entry, so texts_[i] belongs to result i of the
    // latest read. Entries that are not text or have failed add an empty string to keep the two in
    // step.
    texts_.clear();
    if (out) {
      for (auto e : items(out)) {
        texts_.push_back(e.data.type == T::TYPE_TEXT && e.result == 0 ? text_of(e) : "");
        r.push_back(e);
      }
      // Released only after the loop. Compare texts through texts_, which owns its bytes, and not
      // through the entries returned.
      out->release();
    }
    return r;
  }
  // A set of VALUES on OBJECT; the results when it gave a list.
  long write(IPmdObject* object, const Values& values, std::vector<IPmd::CSetPropertyResult>* results = nullptr) {
    IPmcPtrList<IPmd::CSetPropertyResult>* out = nullptr;
    long rc = object->set_property_list(values.get(), &out);
    if (out) {
      // Without a list the caller's vector stays as it was, so it should be empty beforehand if
      // that case matters.
      if (results) *results = items(out);
      out->release();
    }
    return rc;
  }
  // The converter face of OBJECT on VALUES: what it adds to a fresh access
  // and hands up, without any traffic.
  struct Converted {
    long rc = 0;
    long variables = 0;
    NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
    NPmdSetPropertyMode::EWaitMode wait = NPmdSetPropertyMode::WAIT_FOR_STARTUP;
    bool lock = false;
  };
  // The value of lock_before stands for a wish the caller already holds. It shows whether a
  // converter overwrites the flag or adds to it.
  Converted convert(IPmdObject* object, const Values& values, bool lock_before = false) {
    Converted c;
    c.lock = lock_before;
    auto* converter = query<IPmdConverterForSetProperty>(object, NPmdInterfaceId::CONVERTER_FOR_SET_PROPERTY);
    // The access comes from the writer even for an object made on the reader; that does no harm
    // here, as nothing is sent.
    Own<IPmaDataAccess> access(writer()->create_data_access(nullptr));
    c.rc = converter->convert_property_to_mib(values.get(), access.get(), &c.level, &c.wait, &c.lock);
    // Counted also when the conversion failed, so a test can tell a passed-over property, with
    // code 0 and no variable, from one that was added.
    c.variables = access->get_count();
    return c;
  }

  static SimAgent* sim_;
  static fd::test::SnmpAgent* agent_;
  Device reader_, writer_;
  // Belongs to the latest call of read(); the next call overwrites it.
  std::vector<std::string> texts_;
};
SimAgent* Model::sim_ = nullptr;
fd::test::SnmpAgent* Model::agent_ = nullptr;

// ------------------------------------------------------------------ case tables

enum Get { VALUE, NOT_SUPPORTED, SKIPPED_GET };
// A marker for the table and not a return code: run() sends such a row through convert() and does
// not compare this number with an answer.
constexpr long SKIPPED_SET = 1;  // the set converter passes the identifier over
// Also the return code that run() expects from the write itself.
constexpr long WRITTEN = 0;

struct Row {
  const char* cls;
  unsigned long id;
  // Used twice: as the type expected in the entry read, even an unsupported one, and as the choice
  // between a text and a number for the set.
  T::EDataType tag;
  Get get;
  long set;
};

// Runs a case table: what each row's get and set answer.  A get gives a
// value read from the simulated device, a -1005 entry with the row's tag,
// or no entry; a set reaches the snmpd peer, fails with nothing sent, or
// passes the identifier over (nothing added to the write).
class ModelTable : public Model {
 protected:
  void run(const std::vector<Row>& rows) {
    int n = 0;
    for (const Row& row : rows) {
      // Counted before use, so the first row is 1. The number goes into the value written, which
      // makes the values within one table differ.
      ++n;
      char what[64];
      std::snprintf(what, sizeof what, "%s 0x%lx", row.cls, row.id);
      SCOPED_TRACE(what);
      // New objects for each row, one for the read and one for the write, so no call or effect
      // carries over from the row before.
      Object reading = make(row.cls, reader());
      auto r = read(reading.get(), {row.id});
      if (row.get == SKIPPED_GET) {
        EXPECT_TRUE(r.empty());
      } else if (r.size() != 1u) {
        // Reported without leaving the row. The entry is not looked at, as r[0] would not exist
        // for an empty result, and the set half is still tried.
        ADD_FAILURE() << r.size() << " results";
      } else {
        EXPECT_EQ(r[0].id, row.id);
        // Checked before the result code, because a not-supported entry must carry the right type
        // as well.
        EXPECT_EQ(r[0].data.type, row.tag);
        if (row.get == NOT_SUPPORTED) {
          EXPECT_EQ(r[0].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
        } else {
          EXPECT_EQ(r[0].result, 0);
          if (row.tag == T::TYPE_TEXT) {
            EXPECT_EQ(texts_.front(), "sim-text");
          } else {
            // Both expected values are what the simulator holds in the two test objects, so a
            // matching answer shows that the read went to the device.
            EXPECT_EQ(r[0].data.get_number(), 7);
          }
        }
      }

      Object writing = make(row.cls, writer());
      const std::string text = "w" + std::to_string(n) + "-" + std::to_string(row.id);
      // For the first USB row n is 1 and the value 20001, so the log must show "SET .7002.0
      // 20001". The TCP/IP address row is the fourth of its table and 0x8F00 is 36608, which gives
      // "SET .7001.0 w4-36608".
      const long number = 20000 + n;
      Values v;
      if (row.tag == T::TYPE_TEXT)
        v.text(row.id, text);
      else
        v.number(row.id, number);
      // Only the converter is run, as the point is that it succeeds and adds no variable. The row
      // ends here, so the log is not compared.
      if (row.set == SKIPPED_SET) {
        Converted c = convert(writing.get(), v);
        EXPECT_EQ(c.rc, 0);
        EXPECT_EQ(c.variables, 0);
        continue;
      }
      // Taken just before the write, because the log keeps growing over the rows and an unchanged
      // log is the proof that a refused set sent nothing.
      const std::string before = agent_->set_log();
      EXPECT_EQ(write(writing.get(), v), row.set);
      const std::string line =
          row.tag == T::TYPE_TEXT ? "SET .7001.0 " + text : "SET .7002.0 " + std::to_string(number);
      if (row.set == WRITTEN) {
        EXPECT_NE(agent_->set_log().find(line), std::string::npos);
      } else {
        EXPECT_EQ(agent_->set_log(), before);
      }
    }
  }
};

// Short names for the set column. They are compared with the return code of the whole write and
// not with a code in a result list.
constexpr long RO = NPmdResult::READ_ONLY;
constexpr long NS = NPmdResult::PROPERTY_NOT_SUPPORTED;

// Mostly parts that refuse a set. The exceptions answer NS where the base lets the property be set
// but has no step for it, as with 0x4B01 to 0x4B05 next to the read-only 0x4B00. Identifiers
// 0x4208 and 0x405 give no entry in a get, yet in a set the first is passed over and the second
// refused.
TEST_F(ModelTable, PrinterScannerPartsAndMeters) {
  const std::vector<Row> rows = {
      {"printer", 0x4200, T::TYPE_COUNTER, VALUE, RO},
      {"printer", 0x4201, T::TYPE_UNSIGNED, VALUE, RO},
      {"printer", 0x4202, T::TYPE_BOOL, VALUE, RO},
      {"printer", 0x4203, T::TYPE_TEXT, NOT_SUPPORTED, RO},
      {"printer", 0x4204, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"printer", 0x4205, T::TYPE_ENUM, NOT_SUPPORTED, RO},
      {"printer", 0x4206, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      // The speed's not-supported entry carries the enumeration tag.
      {"printer", 0x4207, T::TYPE_ENUM, NOT_SUPPORTED, RO},
      {"printer", 0x4208, T::TYPE_UNSIGNED, SKIPPED_GET, SKIPPED_SET},
      {"scanner", 0xC200, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"scanner", 0xC201, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"intray", 0x400, T::TYPE_TEXT, VALUE, RO},
      {"intray", 0x401, T::TYPE_TEXT, VALUE, RO},
      {"intray", 0x402, T::TYPE_ENUM, VALUE, RO},
      {"intray", 0x403, T::TYPE_ENUM, VALUE, RO},
      {"intray", 0x404, T::TYPE_ENUM, VALUE, RO},
      {"intray", 0x405, T::TYPE_UNSIGNED, SKIPPED_GET, RO},
      {"intray", 0x406, T::TYPE_UNSIGNED, VALUE, RO},
      {"intray", 0x407, T::TYPE_UNSIGNED, VALUE, RO},
      {"intray", 0x408, T::TYPE_ENUM, VALUE, RO},
      {"intray", 0x409, T::TYPE_STATUS_BITS, VALUE, RO},
      {"intray", 0x40A, T::TYPE_TEXT, NOT_SUPPORTED, RO},
      {"outtray", 0x500, T::TYPE_TEXT, VALUE, RO},
      {"outtray", 0x501, T::TYPE_TEXT, VALUE, RO},
      {"outtray", 0x502, T::TYPE_ENUM, VALUE, RO},
      {"outtray", 0x503, T::TYPE_UNSIGNED, VALUE, RO},
      {"outtray", 0x504, T::TYPE_UNSIGNED, VALUE, RO},
      {"outtray", 0x505, T::TYPE_ENUM, VALUE, RO},
      {"outtray", 0x506, T::TYPE_ENUM, VALUE, RO},
      {"outtray", 0x507, T::TYPE_STATUS_BITS, VALUE, RO},
      {"supply", 0x700, T::TYPE_ENUM, VALUE, RO},
      {"supply", 0x701, T::TYPE_ENUM, VALUE, RO},
      {"supply", 0x702, T::TYPE_TEXT, VALUE, RO},
      {"supply", 0x703, T::TYPE_ENUM, VALUE, RO},
      {"supply", 0x704, T::TYPE_UNSIGNED, VALUE, RO},
      {"supply", 0x705, T::TYPE_UNSIGNED, VALUE, RO},
      {"interpreter", 0xA00, T::TYPE_ENUM, NOT_SUPPORTED, RO},
      {"interpreter", 0xA01, T::TYPE_TEXT, NOT_SUPPORTED, RO},
      {"interpreter", 0xA02, T::TYPE_TEXT, NOT_SUPPORTED, RO},
      {"storage", 0xB00, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
      {"storage", 0xB01, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
      {"ram", 0xB00, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
      {"ram", 0xB01, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
      {"ram", 0x4B00, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
      {"ram", 0x4B01, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"ram", 0x4B02, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"ram", 0x4B03, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"ram", 0x4B04, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"ram", 0x4B05, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"meter", 0x1000, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
      {"meter", 0x1001, T::TYPE_ENUM, NOT_SUPPORTED, RO},
      {"meter", 0x1002, T::TYPE_UNSIGNED, NOT_SUPPORTED, RO},
  };
  run(rows);
}

// The common properties are written through every class's inherited steps, but the table tries all
// four on USB and just one on serial. Serial, parallel and LocalTalk show their base answers; the
// parallel 0x8902 alone is read-only among them.
TEST_F(ModelTable, Channels) {
  const std::vector<Row> rows = {
      {"usb", 0x900, T::TYPE_BOOL, VALUE, WRITTEN},
      {"usb", 0x901, T::TYPE_ENUM, VALUE, WRITTEN},
      {"usb", 0x902, T::TYPE_BOOL, VALUE, WRITTEN},
      {"usb", 0x903, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"serial", 0x900, T::TYPE_BOOL, VALUE, WRITTEN},
      {"serial", 0x4900, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"serial", 0x4901, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"serial", 0x4902, T::TYPE_ENUM, NOT_SUPPORTED, NS},
      {"serial", 0x4903, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"serial", 0x4904, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"serial", 0x4905, T::TYPE_ENUM, NOT_SUPPORTED, NS},
      {"serial", 0x4906, T::TYPE_ENUM, NOT_SUPPORTED, NS},
      {"serial", 0x4907, T::TYPE_ENUM, NOT_SUPPORTED, NS},
      // An identifier of another kind is passed over.
      {"serial", 0x10900, T::TYPE_SWITCH, SKIPPED_GET, SKIPPED_SET},
      {"parallel", 0x8900, T::TYPE_UNSIGNED, NOT_SUPPORTED, NS},
      {"parallel", 0x8901, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"parallel", 0x8902, T::TYPE_ENUM, NOT_SUPPORTED, RO},
      {"parallel", 0x8903, T::TYPE_ENUM, NOT_SUPPORTED, NS},
      {"parallel", 0x8904, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"lpd", 0x10900, T::TYPE_SWITCH, VALUE, WRITTEN},
      {"lpd", 0x10901, T::TYPE_ENUM, VALUE, WRITTEN},
      {"lpd", 0x10902, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"netware", 0x14900, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x14901, T::TYPE_ENUM, VALUE, WRITTEN},
      {"netware", 0x14902, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x14903, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x14904, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x14905, T::TYPE_ENUM, VALUE, WRITTEN},
      {"netware", 0x14906, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x14907, T::TYPE_ENUM, VALUE, WRITTEN},
      {"netware", 0x14908, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"netware", 0x14909, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x1490A, T::TYPE_TEXT, VALUE, WRITTEN},
      {"netware", 0x1490B, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"smb", 0x1C900, T::TYPE_SWITCH, VALUE, WRITTEN},
      {"smb", 0x1C901, T::TYPE_ENUM, VALUE, WRITTEN},
      {"smb", 0x1C902, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"smb", 0x1C903, T::TYPE_TEXT, VALUE, WRITTEN},
      {"smb", 0x1C904, T::TYPE_TEXT, VALUE, WRITTEN},
      {"smb", 0x1C905, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"localtalk", 0x28900, T::TYPE_TEXT, NOT_SUPPORTED, NS},
      {"localtalk", 0x28901, T::TYPE_TEXT, NOT_SUPPORTED, NS},
      {"localtalk", 0x228900, T::TYPE_TEXT, SKIPPED_GET, SKIPPED_SET},
      {"ethertalk", 0x28900, T::TYPE_TEXT, NOT_SUPPORTED, NS},
      {"ethertalk", 0x28901, T::TYPE_TEXT, NOT_SUPPORTED, NS},
      {"ethertalk", 0x228900, T::TYPE_TEXT, VALUE, WRITTEN},
      {"ipp", 0x2C900, T::TYPE_ENUM, VALUE, WRITTEN},
  };
  run(rows);
}

// The IPX address can be read but is passed over in a set, whereas the Ethernet address is refused
// as read-only. A set that names both kinds of property would therefore behave differently in the
// two classes.
TEST_F(ModelTable, NetworkObjects) {
  const std::vector<Row> rows = {
      {"ethernet", 0x4F00, T::TYPE_TEXT, VALUE, RO},
      {"ethernet", 0x4F01, T::TYPE_ENUM, NOT_SUPPORTED, NS},
      {"ethernet", 0x4F02, T::TYPE_ENUM, NOT_SUPPORTED, RO},
      {"tcpip", 0x8F00, T::TYPE_TEXT, VALUE, WRITTEN},
      {"tcpip", 0x8F01, T::TYPE_TEXT, VALUE, WRITTEN},
      {"tcpip", 0x8F02, T::TYPE_TEXT, VALUE, WRITTEN},
      {"tcpip", 0x8F03, T::TYPE_BOOL, NOT_SUPPORTED, NS},
      {"ipxspx", 0xCF00, T::TYPE_TEXT, VALUE, SKIPPED_SET},
      {"ipxspx", 0xCF01, T::TYPE_ENUM, VALUE, WRITTEN},
      {"ews", 0x10F00, T::TYPE_BOOL, VALUE, WRITTEN},
      {"ews", 0x10F01, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"ews", 0x10F02, T::TYPE_UNSIGNED, VALUE, WRITTEN},
      {"ews", 0x10F03, T::TYPE_UNSIGNED, VALUE, WRITTEN},
  };
  run(rows);
}

// ------------------------------------------------------------------ dispatch rules

std::vector<unsigned long> ids_of(const std::vector<IPmd::CGetPropertyResult>& r) {
  // Keeps the order of the results, since the order is what the callers compare.
  std::vector<unsigned long> out;
  for (const auto& e : r) out.push_back(e.id);
  return out;
}

// Compares the whole entry, so the identifier has to be written in lower-case hex without a
// prefix.
bool called(IPmdObject* o, const std::string& what) {
  auto c = probe(o)->calls();
  return std::find(c.begin(), c.end(), what) != c.end();
}

TEST_F(Model, PrinterHandsTheWholeIdentifierToTheFamilysListStep) {
  Object printer = make("printer", reader());
  // Needed to reach the families the printer noted, which the object interface does not offer.
  auto* steps = dynamic_cast<TPrinter*>(printer.get());
  // The first identifier names the LPD kind and the second the channel family. Both must reach the
  // channel step unchanged, and the step answers either with one LPD channel.
  for (unsigned long family : {0x10900ul, 0x900ul}) {
    IPmcPtrList<IPmdObject>* out = nullptr;
    ASSERT_EQ(printer->create_object_list(static_cast<IPmd::EClassId>(family), &out), 0);
    ASSERT_EQ(out->get_count(), 1u);
    // The listed channel reads the simulated device.
    IPmdObject* lpd = pointers(out).front();
    EXPECT_EQ(lpd->get_class_id(), IPmd::CLASS_CHANNEL_LPD);
    auto r = read(lpd, {0x10900});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].data.get_number(), 7);
    // The channel pointer came from this list and is not used after the release.
    out->release();
  }
  struct Case {
    unsigned long family;
    long rc;
  };
  // A step that adds nothing, a step's own error, families the printer
  // does not list.
  for (Case c : {Case{0x400, -5}, Case{0xA00, -42}, Case{0x200, -5}, Case{0x4200, -5}}) {
    IPmcPtrList<IPmdObject>* out = nullptr;
    // The empty tray step gives -5, and so do the two families without a list step; the
    // interpreter step's -42 must come through untouched.
    EXPECT_EQ(printer->create_object_list(static_cast<IPmd::EClassId>(c.family), &out), c.rc) << c.family;
    EXPECT_EQ(out, nullptr);
  }
  // The families 0x200 and 0x4200 are absent, which shows that they were turned down before any
  // list step ran, although the caller saw the same -5 as for the empty tray step at 0x400.
  EXPECT_EQ(steps->families, (std::vector<unsigned long>{0x10900, 0x900, 0x400, 0xA00}));
  EXPECT_EQ(printer->create_object_list(IPmd::CLASS_CHANNEL, nullptr), NPmdResult::BAD_ARGUMENT);

  Object tray = make("intray", reader());
  IPmcPtrList<IPmdObject>* out = nullptr;
  EXPECT_EQ(tray->create_object_list(IPmd::CLASS_CHANNEL_LPD, &out), NPmdResult::NOT_SUPPORTED);
  // Starts out non-null on purpose: the later check for null then proves that the failing call
  // cleared the pointer.
  void* iface = &out;
  EXPECT_EQ(printer->create_interface(NPmdInterfaceId::JOB, &iface), NPmdResult::UNKNOWN_INTERFACE);
  EXPECT_EQ(iface, nullptr);
}

TEST_F(Model, KindsReadTheCommonPropertiesFirstAndSkipOtherKinds) {
  Object lpd = make("lpd", reader());
  Object serial = make("serial", reader());
  // Asked for with the kind's identifier first. The results must still start with 0x901, because
  // the common converter runs before the kind's own.
  auto r = read(lpd.get(), {0x10900, 0x901});
  EXPECT_EQ(ids_of(r), (std::vector<unsigned long>{0x901, 0x10900}));
  EXPECT_EQ(ids_of(read(serial.get(), {0x10900, 0x901})), (std::vector<unsigned long>{0x901}));
  // Only kind identifiers: no common step runs, and the other way round.
  probe(lpd.get())->clear_calls();
  read(lpd.get(), {0x10901});
  // The full call list is compared, so a common step that ran without being asked for would show
  // up here.
  EXPECT_EQ(probe(lpd.get())->calls(), (std::vector<std::string>{"get:10901", "result:10901"}));
  probe(lpd.get())->clear_calls();
  read(lpd.get(), {0x900});
  EXPECT_EQ(probe(lpd.get())->calls(), (std::vector<std::string>{"get:900", "result:900"}));
  // A failing common step stops the kind's converter.
  probe(lpd.get())->set_effect(0x900, Effect{NPmdDeviceResetMode::RESET_NONE, {}, false, -77});
  probe(lpd.get())->clear_calls();
  EXPECT_EQ(convert(lpd.get(), Values().number(0x900, 1).number(0x10901, 2)).rc, -77);
  // The kind's step would have succeeded, so its absence from the calls shows that the conversion
  // stopped at the common part.
  EXPECT_FALSE(called(lpd.get(), "set:10901"));
}

TEST_F(Model, ReadOnlyEntryStopsTheWholeWriteAfterEarlierSteps) {
  Object parallel(new TParallelPrime(writer()));
  const std::string before = agent_->set_log();
  // The served property stands first, so its step has already run when the read-only one is met.
  // The write must then fail as a whole and leave the peer's log unchanged.
  EXPECT_EQ(write(parallel.get(), Values().number(0x8901, 31001).number(0x8902, 1)), NPmdResult::READ_ONLY);
  EXPECT_TRUE(called(parallel.get(), "set:8901"));
  EXPECT_EQ(agent_->set_log(), before);

  Object ram(new TStorageRAMFont(writer()));
  // The step asks for a reset and a lock, so that a wish handed up too early could be seen after
  // the failure.
  probe(ram.get())->set_effect(0x4B01, Effect{NPmdDeviceResetMode::RESET_BY_PLUGIN, {}, true, 0});
  Values v;
  // The order matters: with the read-only 0x4B00 in front, the font step might not run and the
  // checks on mode and lock would show nothing.
  v.number(0x4B01, 1).number(0x4B00, 2);
  CPmdDeviceResetMode mode;
  bool lock = false;
  Own<IPmaDataAccess> access(writer()->create_data_access(nullptr));
  EXPECT_EQ(dynamic_cast<TStorageRAMFont*>(ram.get())->set_walk(v.get(), access.get(), &mode, &lock),
            NPmdResult::READ_ONLY);
  EXPECT_TRUE(called(ram.get(), "set:4b01"));
  // RAM storage hands nothing up unless the whole walk succeeded.
  EXPECT_EQ(mode.level, NPmdDeviceResetMode::RESET_NONE);
  // The step did ask for the lock, so a flag still false means the wish was held back when the
  // walk failed.
  EXPECT_FALSE(lock);
  // The counterpart without the read-only entry: the same effect now reaches the caller, which
  // shows that it was the failure and not the step that kept it back.
  Converted alone = convert(ram.get(), Values().number(0x4B01, 1));
  EXPECT_EQ(alone.level, NPmdDeviceResetMode::RESET_BY_PLUGIN);
  EXPECT_TRUE(alone.lock);
  // Any set on a read-only part fails, even an empty one.
  Object tray = make("intray", writer());
  // There is no entry that could be refused, so the code must come from the class itself.
  EXPECT_EQ(write(tray.get(), Values()), NPmdResult::READ_ONLY);
}

TEST_F(Model, IpxAddressIsPassedOverInAWrite) {
  Object ipx = make("ipxspx", writer());
  std::vector<IPmd::CSetPropertyResult> results;
  // The write succeeds although one of its two values is not sent, and the caller gets a result
  // only for the frame type.
  EXPECT_EQ(write(ipx.get(), Values().text(0xCF00, "never-ipx").number(0xCF01, 31002), &results), 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].id, 0xCF01u);
  EXPECT_EQ(results[0].result, 0);
  EXPECT_NE(agent_->set_log().find("SET .7002.0 31002"), std::string::npos);
  // The log is searched for the text itself, as an unused value would show up there whichever
  // object it had gone to.
  EXPECT_EQ(agent_->set_log().find("never-ipx"), std::string::npos);
}

TEST_F(Model, LevelsAndLockWishesReachTheCaller) {
  using R = NPmdDeviceResetMode::EResetMode;
  Object ews = make("ews", writer());
  // One property asks for the plug-in's reset without a lock, the other for the device's reset
  // with one, so the combined answer has to take from both.
  probe(ews.get())->set_effect(0x10F00, Effect{R::RESET_BY_PLUGIN, NPmdSetPropertyMode::NO_WAIT, false, 0});
  probe(ews.get())->set_effect(0x10F01, Effect{R::RESET_BY_DEVICE, {}, true, 0});
  Converted c = convert(ews.get(), Values().number(0x10F00, 1).number(0x10F01, 2));
  EXPECT_EQ(c.rc, 0);
  // Both properties are numbers and go to the same test object, yet each adds a variable of its
  // own.
  EXPECT_EQ(c.variables, 2);
  // The device's reset is the level left after both steps; here it is also the one reported last.
  EXPECT_EQ(c.level, R::RESET_BY_DEVICE);
  EXPECT_TRUE(c.lock);
  // Only the TCP/IP object passes a wait mode on.
  EXPECT_EQ(c.wait, NPmdSetPropertyMode::WAIT_FOR_STARTUP);

  // The common channel converter sets the caller's flag, a kind ORs into it.
  struct Case {
    bool common_wish, kind_wish, before, after;
  };
  // In the last case the caller comes with true, the common step sets false and the kind adds
  // false, which leaves false; a common step that added to the flag would have left true. In the
  // second case the common step sets false and the kind's wish makes it true.
  const Case cases[] = {{true, false, false, true}, {false, true, false, true}, {false, false, true, false}};
  for (const Case& k : cases) {
    Object lpd = make("lpd", writer());
    probe(lpd.get())->set_effect(0x900, Effect{R::RESET_NONE, {}, k.common_wish, 0});
    probe(lpd.get())->set_effect(0x10901, Effect{R::RESET_NONE, {}, k.kind_wish, 0});
    // The common property is part of each set, so its converter always has a chance to overwrite
    // the flag before the kind's converter adds to it.
    EXPECT_EQ(convert(lpd.get(), Values().number(0x900, 1).number(0x10901, 2), k.before).lock, k.after);
  }
}

TEST_F(Model, NewAddressOrDhcpOverIpAsksNotToWait) {
  using W = NPmdSetPropertyMode::EWaitMode;
  // An address of network and node in hex instead of a dotted one, for a device that is not
  // reached over IP. Only a conversion is run on it.
  auto ipx_at = address("00000001:0000c0a80002", 0, 2);
  Device ipx_device = plugin_without_addons().create(ipx_at.get());
  ASSERT_TRUE(ipx_device);
  struct Case {
    CPmdDevice* device;
    unsigned long id;
    std::string address;
    W wait;
  };
  // Writing the address the simulator is already reached at keeps the wait, while another one
  // drops it, since the device would no longer answer there. A subnet mask alone changes nothing,
  // and switching DHCP counts like a new address. Over IPX neither matters, because the connection
  // does not depend on the IP address.
  const Case cases[] = {
      {reader(), 0x8F00, "127.0.0.62", W::WAIT_FOR_STARTUP},
      {reader(), 0x8F00, "127.0.0.63", W::NO_WAIT},
      {reader(), 0x8F01, "255.0.0.0", W::WAIT_FOR_STARTUP},
      {reader(), 0x8F03, "", W::NO_WAIT},
      {as_device(ipx_device.get()), 0x8F00, "127.0.0.63", W::WAIT_FOR_STARTUP},
      {as_device(ipx_device.get()), 0x8F03, "", W::WAIT_FOR_STARTUP},
  };
  for (const Case& c : cases) {
    // The DHCP variant is needed for the 0x8F03 rows. No effect is set, so the probe steps leave
    // the wait mode alone and a NO_WAIT here comes from the base class.
    Object tcpip(new TTCPIPDhcp(c.device));
    Values v;
    if (c.id == 0x8F03)
      v.number(c.id, 1);
    else
      v.text(c.id, c.address);
    Converted r = convert(tcpip.get(), v);
    EXPECT_EQ(r.rc, 0) << c.address;
    EXPECT_EQ(r.wait, c.wait) << std::hex << c.id << " " << c.address;
  }
  // A failing later step still hands the gathered wait mode up.
  Object tcpip(new TTCPIPDhcp(reader()));
  // The subnet mask fails after the address step has succeeded, so the walk ends with a wait mode
  // already gathered.
  probe(tcpip.get())->set_effect(0x8F01, Effect{NPmdDeviceResetMode::RESET_NONE, {}, false, -77});
  Values v;
  v.text(0x8F00, "127.0.0.64").text(0x8F01, "255.0.0.0");
  CPmdDeviceResetMode mode;
  bool lock = false;
  Own<IPmaDataAccess> access(reader()->create_data_access(nullptr));
  // Called through set_walk so that the mode can be read after the failure. RAM storage in the
  // same position hands nothing up, so the two classes must not be brought to one pattern.
  EXPECT_EQ(dynamic_cast<TTCPIPDhcp*>(tcpip.get())->set_walk(v.get(), access.get(), &mode, &lock), -77);
  EXPECT_EQ(mode.wait, W::NO_WAIT);
}

TEST_F(Model, RamStorageListsItsThreeBaseEntries) {
  Object ram = make("ram", reader());
  IPmcPtrList<IPmd::CSupportedProperty>* out = nullptr;
  ASSERT_EQ(ram->create_supported_property_list(&out), 0);
  // Copied out before the release, because the checks below run after the list has been given
  // back.
  auto entries = items(out);
  out->release();
  // The settable identifiers 0x4B01 to 0x4B05 are not listed, although a get of them does give a
  // not-supported entry.
  ASSERT_EQ(entries.size(), 3u);
  // The order is checked too: the two general storage entries come before the one of the RAM
  // class.
  const unsigned long expect[] = {0xB00, 0xB01, 0x4B00};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(entries[i].id, expect[i]);
    EXPECT_EQ(entries[i].type, T::TYPE_UNSIGNED);
    EXPECT_EQ(entries[i].record, nullptr);
  }
  Object printer = make("printer", reader());
  // Set back to null, as the pointer still holds the released list and the last check would
  // otherwise mean nothing.
  out = nullptr;
  // The printer offers no list of its own in the base, and the caller's pointer must stay null
  // along with the code.
  EXPECT_EQ(printer->create_supported_property_list(&out), NPmdResult::NOT_SUPPORTED);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
