// The QVNIC printer and its objects: channels by protocol and their fixed
// properties, trays, firmware version, job managers and the client-job
// trap subject on simulated devices; the addressing-method write on the
// scripted peer.
#include "CPmdKCMIPrinterParts.h"
#include "pmaMibCatalog.h"
#include "qvnic_support.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace qvnictest;
namespace CP = NPmdChannelProperty;
namespace PP = NPmdPrinterProperty;

// Three simulated agents are started once for the suite and shared through static pointers: one
// answering as a device with the optional card, one without it, one international. A test makes
// its own Device on one of them with card, plain or intl, so settings changed on a Device do not
// reach the next test.
class QVNICPrinter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Returning here leaves the three pointers null, and SetUp reads a null card_ as the sign to
    // skip.
    if (fd::test::find_program("snmpsimd").empty()) return;
    card_ = new QVNICSim("127.0.2.27", "qvnic_card");
    plain_ = new QVNICSim("127.0.2.28", "qvnic_plain");
    intl_ = new QVNICSim("127.0.2.29", "qvnic_intl");
  }
  static void TearDownTestSuite() {
    // This also runs when no simulator was started; deleting a null pointer does nothing. Setting
    // the pointers back to null keeps the check in SetUp true if the suite is set up again.
    delete card_;
    delete plain_;
    delete intl_;
    card_ = plain_ = intl_ = nullptr;
  }
  void SetUp() override {
    if (card_ == nullptr) GTEST_SKIP() << "snmpsimd not installed";
    // A fatal failure or a skip in SetUp keeps the test body from running, so a body can count on
    // three live agents.
    ASSERT_TRUE(card_->up() && plain_->up() && intl_->up());
  }
  // The three makers dereference the static pointers, so they may be called only after SetUp has
  // passed.
  static Device card(const char* product) { return make_qvnic(product, "127.0.2.27", card_->port()); }
  static Device plain(const char* product) { return make_qvnic(product, "127.0.2.28", plain_->port()); }
  static Device intl() { return make_qvnic(kQVNICI18N, "127.0.2.29", intl_->port()); }
  static QVNICSim* card_;
  static QVNICSim* plain_;
  static QVNICSim* intl_;
};
QVNICSim* QVNICPrinter::card_ = nullptr;
QVNICSim* QVNICPrinter::plain_ = nullptr;
QVNICSim* QVNICPrinter::intl_ = nullptr;

TEST_F(QVNICPrinter, ChannelsByProtocol) {
  struct Case { bool with_card; std::vector<long> classes; };
  // The class lists are compared as vectors, so the order in which the printer lists its channels
  // is part of what is expected, not just which ones exist.
  const Case cases[] = {
      {true, {IPmd::CLASS_CHANNEL_LPD, IPmd::CLASS_CHANNEL_NETWARE, IPmd::CLASS_CHANNEL_ETHERTALK,
              IPmd::CLASS_CHANNEL_SMB}},
      {false, {IPmd::CLASS_CHANNEL_LPD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_card);
    Device d = c.with_card ? card(kQVNIC) : plain(kQVNIC);
    ASSERT_TRUE(d);
    // Declared after d and so destroyed before it: the printer's list is released while its device
    // still exists.
    Child printer(d.get(), IPmd::CLASS_PRINTER);
    ASSERT_NE(printer.get(), nullptr);
    ObjectList channels(printer.get(), IPmd::CLASS_CHANNEL);
    // Asking for the general channel class succeeds even without the card: the kinds the device
    // lacks are left out and the list holds LPD alone. Asking for NetWare by its own class, below,
    // reports the refusal instead.
    EXPECT_EQ(channels.result(), 0);
    EXPECT_EQ(classes_of(channels), c.classes);
    // Without the card the NetWare channel is refused; IPX/SPX too.
    ObjectList netware(printer.get(), IPmd::CLASS_CHANNEL_NETWARE);
    EXPECT_EQ(netware.result(), c.with_card ? 0 : NPmdResult::NOT_SUPPORTED);
    // These kinds are refused in both cases, so fitting the card must not make them appear.
    for (IPmd::EClassId kind : {IPmd::CLASS_CHANNEL_PORT9100, IPmd::CLASS_CHANNEL_IPP, IPmd::CLASS_CHANNEL_USB,
                                IPmd::CLASS_CHANNEL_SERIAL, IPmd::CLASS_CHANNEL_PARALLEL})
      EXPECT_EQ(ObjectList(printer.get(), kind).result(), NPmdResult::NOT_SUPPORTED) << std::hex << kind;
    // IPX/SPX hangs under the device, not the printer. The number of objects is what counts here;
    // the list's result code is not compared.
    ObjectList ipx(d.get(), IPmd::CLASS_IPXSPX);
    EXPECT_EQ(ipx.objects().size(), c.with_card ? 1u : 0u);
  }
}

// JCL is true without a request (the device has no agent), the buffer size
// is not offered, and the LPD settings and the web server's connection
// count named read-only or withdrawn stop a write before anything is sent.
TEST_F(QVNICPrinter, ChannelPropertiesFixedOrWithdrawn) {
  Device d = make_qvnic(kQVNIC, "127.0.2.26", fd::test::free_port(false));
  ASSERT_TRUE(d);
  CPmdDevice* device = as_device(d.get());
  // The channels are built directly with given index texts, because no agent is there to list
  // them. They hold the bare device pointer, so d is declared first and outlives them.
  Object lpd(new CPmdQVNICLPDChannel(device, "1", "2", "3"));
  Object netware(new CPmdQVNICNetWareChannel(device, "1", "2"));
  Object ews(new CPmdQVNICEWS(device, "2"));
  for (IPmdObject* channel : {lpd.get(), netware.get()}) {
    auto got = read(channel, {CP::JCL, CP::BUFFER_SIZE});
    EXPECT_EQ(got[CP::JCL].result, 0);
    EXPECT_EQ(got[CP::JCL].type, IPmd::CPropertyCommon::TYPE_BOOL);
    EXPECT_EQ(got[CP::JCL].number, 1);
    EXPECT_EQ(got[CP::BUFFER_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  }
  auto spool = read(lpd.get(), {NPmdChannelLPDProperty::SPOOL_SIZE});
  EXPECT_EQ(spool[NPmdChannelLPDProperty::SPOOL_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  struct Case { IPmdObject* channel; unsigned long id; long result; };
  const Case cases[] = {
      {lpd.get(), CP::JCL, NPmdResult::READ_ONLY},
      {lpd.get(), CP::BUFFER_SIZE, NPmdResult::PROPERTY_NOT_SUPPORTED},
      {lpd.get(), NPmdChannelLPDProperty::TRANSPORT, NPmdResult::READ_ONLY},
      {lpd.get(), NPmdChannelLPDProperty::SPOOL_KIND, NPmdResult::READ_ONLY},
      {lpd.get(), NPmdChannelLPDProperty::SPOOL_SIZE, NPmdResult::PROPERTY_NOT_SUPPORTED},
      {netware.get(), CP::JCL, NPmdResult::READ_ONLY},
      {ews.get(), NPmdEWSProperty::MAX_CONNECTIONS, NPmdResult::READ_ONLY},
  };
  for (const Case& c : cases) {
    std::map<unsigned long, long> results;
    // The value written is 1 in each case. JCL already reads as 1, so its refusal shows that
    // writing the present value is turned down too.
    const long rc = write(c.channel, Values().number(c.id, 1), &results);
    // A refusal may come back from the whole write or in the property's own entry, and either is
    // accepted. If neither reports one, results[c.id] creates an entry of 0, which differs from
    // the expected code and fails the test.
    EXPECT_EQ(rc != 0 ? rc : results[c.id], c.result) << std::hex << c.id;
  }
}

TEST_F(QVNICPrinter, SmbChannelWithdrawnSettings) {
  Device d = card(kQVNIC);
  ASSERT_TRUE(d);
  Child printer(d.get(), IPmd::CLASS_PRINTER);
  // The SMB channel's class is declared in qvnic_private.h, which is not included here, so the
  // object is fetched through the printer and handled as a plain IPmdObject.
  Child smb(printer.get(), IPmd::CLASS_CHANNEL_SMB);
  ASSERT_NE(smb.get(), nullptr);
  auto got = read(smb.get(), {CP::JCL, NPmdChannelSMBProperty::SPOOL_SIZE});
  EXPECT_EQ(got[CP::JCL].number, 1);
  EXPECT_EQ(got[NPmdChannelSMBProperty::SPOOL_SIZE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
  // SPOOL_SIZE is refused for reading, above, as well as for writing; for the other two the write
  // alone is tried here.
  for (auto [id, result] : {std::pair{NPmdChannelSMBProperty::SPOOL_KIND, NPmdResult::READ_ONLY},
                            {NPmdChannelSMBProperty::MAX_CONNECTION, NPmdResult::READ_ONLY},
                            {NPmdChannelSMBProperty::SPOOL_SIZE, NPmdResult::PROPERTY_NOT_SUPPORTED}}) {
    std::map<unsigned long, long> results;
    const long rc = write(smb.get(), Values().number(id, 1), &results);
    EXPECT_EQ(rc != 0 ? rc : results[id], result) << std::hex << id;
  }
}

TEST_F(QVNICPrinter, FirmwareVersionTraysAndStorage) {
  struct Case { bool with_card; long result; const char* version; std::size_t inputs, outputs; };
  // The version is expected with its bracket and parenthesis intact, so nothing may trim or cut
  // the text at such characters. Without the card the version has a failed entry with an empty
  // text, and no trays are found.
  for (const Case& c : {Case{true, 0, "3.4.1) [b]", 3, 2}, Case{false, -1005, "", 0, 0}}) {
    SCOPED_TRACE(c.with_card);
    Device d = c.with_card ? card(kQVNIC) : plain(kQVNIC);
    ASSERT_TRUE(d);
    Child printer(d.get(), IPmd::CLASS_PRINTER);
    auto got = read(printer.get(), {PP::ROM_VERSION, PP::STARTUP_PAGE});
    EXPECT_EQ(got[PP::ROM_VERSION].result, c.result);
    EXPECT_EQ(got[PP::ROM_VERSION].text, c.version);
    EXPECT_EQ(got[PP::STARTUP_PAGE].result, NPmdResult::PROPERTY_NOT_SUPPORTED);
    ObjectList inputs(printer.get(), IPmd::CLASS_INPUT_TRAY);
    ObjectList outputs(printer.get(), IPmd::CLASS_OUTPUT_TRAY);
    EXPECT_EQ(inputs.objects().size(), c.inputs);
    EXPECT_EQ(outputs.objects().size(), c.outputs);
    if (c.with_card) {
      // prtInputType 3 and 5 are tray types 1 and 2, others 0.
      std::vector<long> types;
      for (IPmdObject* tray : inputs.objects())
        types.push_back(read(tray, {NPmdInputTrayProperty::TYPE})[NPmdInputTrayProperty::TYPE].number);
      // The order is that of the list: the first tray reports prtInputType 3 and gives 1, the
      // second reports 5 and gives 2, and the third has some other type and gives 0.
      EXPECT_EQ(types, std::vector<long>({1, 2, 0}));
      EXPECT_NE(dynamic_cast<CPmdKCMIInputTray*>(inputs.first()), nullptr);
      EXPECT_NE(dynamic_cast<CPmdKCMIOutputTray*>(outputs.first()), nullptr);
    } else {
      // Missing input trays are an error of the listing, not a successful empty list; the size
      // check above could not tell the two apart.
      EXPECT_EQ(inputs.result(), NPmdResult::NOT_BOUND);
    }
  }
}

TEST_F(QVNICPrinter, JobManagersAndClientJobTrapSubject) {
  struct Case { const char* product; bool intl; unsigned long charset; };
  // The international printer's job manager must report 106, the same number device_test.cpp
  // expects from the international device's get_character_set.
  for (const Case& c : {Case{kQVNIC, false, 17}, Case{kQVNICI18N, true, 106}}) {
    SCOPED_TRACE(c.product);
    Device d = c.intl ? intl() : card(c.product);
    ASSERT_TRUE(d);
    Child printer(d.get(), IPmd::CLASS_PRINTER);
    void* made = nullptr;
    ASSERT_EQ(printer.get()->create_interface(NPmdInterfaceId::JOB_MANAGER, &made), 0);
    // create_interface hands out a void pointer, which must first be cast to the interface type it
    // was made from. Only then can dynamic_cast find the concrete class; a direct static_cast to
    // that class could give a wrong address.
    auto* manager = dynamic_cast<CPmdQVNICPrinterJobManager*>(static_cast<IPmdJobManagerInternal*>(made));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->get_supported_job_operations(), 0u);
    EXPECT_EQ(manager->get_character_set(), c.charset);
    // The caller owns the made interface and ends it with destroy, while the printer and device
    // are still alive.
    manager->destroy();
  }
  Device d = card(kQVNIC);
  Child printer(d.get(), IPmd::CLASS_PRINTER);
  void* made = nullptr;
  ASSERT_EQ(printer.get()->create_interface(NPmdInterfaceId::CLIENT_JOB_TRAP_SUBJECT, &made), 0);
  auto* subject = static_cast<IPmdClientJobTrapSubject*>(made);
  ASSERT_NE(dynamic_cast<CPmdQVNICClientJobTrapSubject*>(subject), nullptr);
  // A null filter is refused, and a subject that never got past initialize must still be destroyed
  // without an error.
  EXPECT_EQ(subject->initialize(nullptr, 0, 0), NPmdResult::BAD_ARGUMENT);
  EXPECT_EQ(subject->destroy(), 0);
}

// The client-job subject listens for the octet-string index form of its
// filter: "ab" selects the job traps of ".97.98", not those of another
// client.  Real traps from the scripted peer's address.
class Jobs final : public IPmdObserver<IPmdJob*> {
 public:
  // The observer owns the jobs it was given and destroys them here without taking the lock, so no
  // update may still be running. The test ensures this by detaching and destroying the subject
  // before jobs goes out of scope.
  ~Jobs() override {
    for (IPmdJob* j : m_got) j->destroy();
  }
  void update(IPmdJob* job) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_got.push_back(job);
    m_cv.notify_all();
  }
  // The predicate is checked before sleeping and after each wake-up, so a job that came before the
  // call is not missed and a spurious wake-up does not count. After ten seconds without a job the
  // result is false.
  bool wait_for_one() {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::seconds(10), [&] { return !m_got.empty(); });
  }
  std::size_t count() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_got.size();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  std::vector<IPmdJob*> m_got;
};

TEST(QVNICClientJobs, FilterIsTheOctetStringIndexForm) {
  std::string why;
  if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  if (fd::test::find_program("snmptrap").empty()) GTEST_SKIP() << "snmptrap is not installed";
  const char* host = "127.0.2.33";
  fd::test::SnmpAgent agent(host, 1, std::string(KCMI_TEST_DATA) + "/kcmi_jobs_peer.data");
  Device d = make_qvnic(kQVNIC, host, agent.port());
  ASSERT_TRUE(d);
  // make_qvnic set the simulator's read community; the scripted peer is used with "private" for
  // reading and writing, as in QVNICPeer.
  as_device(d.get())->get_snmp_setting().set_read_community("private");
  as_device(d.get())->get_snmp_setting().set_write_community("private");
  Child printer(d.get(), IPmd::CLASS_PRINTER);
  void* made = nullptr;
  ASSERT_EQ(printer.get()->create_interface(NPmdInterfaceId::CLIENT_JOB_TRAP_SUBJECT, &made), 0);
  auto* subject = static_cast<IPmdClientJobTrapSubject*>(made);
  const int port = fd::test::free_port(false);
  // The letters of "ab" have the codes 97 and 98, so the trap wanted ends in .3065.97.98, with no
  // length number before the codes. Listening and attaching both come before the first trap is
  // sent, since a trap sent earlier would find no listener.
  ASSERT_EQ(subject->initialize("ab", static_cast<unsigned short>(port), 0), 0);
  Jobs jobs;
  ASSERT_EQ(subject->attach(&jobs), 0);
  const std::string trap = std::string(fd::test::kDeviceArc) + ".3065";
  // The foreign client's trap goes first. By the time the matching one has produced a job, the
  // other has already been sent and had its chance to be taken wrongly.
  for (const std::string& client : {std::string(".7.7.7"), std::string(".97.98")}) {
    std::string out;
    // The trap goes to the local listener, but clientaddr makes it leave from the device's own
    // address.
    ASSERT_EQ(fd::test::run({fd::test::find_program("snmptrap"), "-m", "", std::string("--clientaddr=") + host,
                             "-v2c", "-c", "public", "127.0.0.1:" + std::to_string(port), "", trap + client,
                             "1.3.6.1.2.1.25.3.2.1.1.1", "i", "1", std::string(fd::test::kDeviceArc) + ".3007.0",
                             "s", "1.1"},
                            &out),
              0)
        << out;
  }
  ASSERT_TRUE(jobs.wait_for_one());
  // The wait above ends at the first job; this pause leaves time for a second, unwanted one to
  // arrive before the jobs are counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(jobs.count(), 1u);
  ASSERT_EQ(subject->detach(&jobs), 0);
  EXPECT_EQ(subject->destroy(), 0);
}

// The international channels convert their texts; one that is not UTF-8
// is a failed entry, not a changed text.
TEST_F(QVNICPrinter, InternationalChannelTexts) {
  Device d = intl();
  ASSERT_TRUE(d);
  Child printer(d.get(), IPmd::CLASS_PRINTER);
  Child netware(printer.get(), IPmd::CLASS_CHANNEL_NETWARE);
  ASSERT_NE(netware.get(), nullptr);
  namespace NW = NPmdChannelNetWareProperty;
  auto got = read(netware.get(), {NW::SAP_UNIT_NAME, NW::MASTER_FILE_SERVER_NAME});
  EXPECT_EQ(got[NW::SAP_UNIT_NAME].result, 0);
  // C3 A4 is the UTF-8 form of one letter, so the expected text counts on a local character set
  // that is UTF-8 as well; in Latin-1 that letter would be the single byte E4.
  EXPECT_EQ(got[NW::SAP_UNIT_NAME].text, "S\xc3\xa4le");
  // Both texts were asked for in one read, so a text that does not convert fails alone and leaves
  // its neighbour's result at 0.
  EXPECT_EQ(got[NW::MASTER_FILE_SERVER_NAME].result, NPmdResult::NOT_BOUND);
}

// ------------------------------------------------------------ TCP/IP writes

class QVNICAddressing : public ::testing::Test {
 protected:
  // These tests need the scripted peer and not snmpsimd, so they have a fixture of their own; a
  // peer is made for each case, and no SETs carry over between cases.
  void SetUp() override {
    std::string why;
    if (!fd::test::snmp_peer_available(&why)) GTEST_SKIP() << why;
  }
};

// One addressing-method write per request: alone with a new address it is
// "fixed"; with DHCP the one queued first wins.
TEST_F(QVNICAddressing, OneMethodWritePerRequest) {
  namespace TP = NPmdTCPIPProperty;
  enum Order { ADDRESS_ONLY, DHCP_FIRST, ADDRESS_FIRST };
  struct Case { const char* host; Order order; std::vector<std::string> sets; };
  // With DHCP first, method 6 is queued, and the address that follows adds its own row but no
  // second method. With the address first, the address and method 3 are queued, and the later DHCP
  // value adds nothing, so the SETs equal those of the address alone.
  const Case cases[] = {
      {"127.0.2.30", ADDRESS_ONLY, {"3860.2.14130101 string 10.1.2.3", "3858.2.14130105 integer 3"}},
      {"127.0.2.31", DHCP_FIRST, {"3858.2.14130105 integer 6", "3860.2.14130101 string 10.1.2.3"}},
      {"127.0.2.32", ADDRESS_FIRST, {"3860.2.14130101 string 10.1.2.3", "3858.2.14130105 integer 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    QVNICPeer peer(c.host, kQVNIC3);
    ASSERT_TRUE(peer.device());
    ObjectList tcpip(peer.device().get(), IPmd::CLASS_TCPIP);
    ASSERT_NE(tcpip.first(), nullptr);
    Values values;
    // DHCP_STATUS is added either before or after the address, because the order in Values is what
    // decides which method is queued first.
    if (c.order == DHCP_FIRST) values.number(TP::DHCP_STATUS, 1);
    values.text(TP::IP_ADDRESS, "10.1.2.3");
    if (c.order == ADDRESS_FIRST) values.number(TP::DHCP_STATUS, 1);
    std::map<unsigned long, long> results;
    EXPECT_EQ(write(tcpip.first(), values, &results), 0);
    // The property that loses the choice of method also reports 0: in the address-first case
    // DHCP_STATUS counts as written although no SET was sent for it.
    for (auto [id, result] : results) EXPECT_EQ(result, 0) << std::hex << id;
    // The SETs are compared in the order received, so the address must go out before method 3. The
    // prefixes leave out SETs to other rows, and their closing dot keeps an index such as 21 from
    // matching 2.
    EXPECT_EQ(peer.sets({"3858.2.", "3860.2."}), c.sets);
  }
}

}  // namespace
