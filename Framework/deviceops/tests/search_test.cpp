// The device search: found records, the stored condition, the engine's
// filter and add operations with their messages and reports, the controller,
// and a search over 50 simulated devices in a network namespace.
#include "search_support.h"

#include "netns_agents.h"

#include <deviceops/CRVProgressBar.h>
#include <deviceops/CRVSearchAddMgr.h>
#include <deviceops/CRVSearchCondition.h>
#include <deviceops/CRVSearchMethodMgr.h>
#include <deviceops/CRVServiceTargetAddAttrDeviceDlg.h>
#include <deviceops/DeviceOpsText.h>

#include <shell/CRVRegistry.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>

#include <fd/product.h>
#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace search_test;
using qvstd::CQVString;

// Fetches a message by its number, so expectations follow the product's text table instead of
// repeating its wording.
std::string Str(unsigned id) { return deviceops::Text(id).c_str(); }

// The engine with its questions answered and its reports recorded.
class TestEngine : public CRVSearchMethodMgr {
 public:
  int attribute_answer = fd::ui::IDOK;
  int questions = 0;
  std::vector<std::string> reports;
  std::vector<std::vector<std::string>> progress_runs;  // "<address>:<services>"

 protected:
  int AskAttributeReading() override {
    ++questions;
    return attribute_answer;
  }
  long RunProgress(const std::vector<CRVSearchAddJob>& jobs) override {
    std::vector<std::string> run;
    for (const CRVSearchAddJob& job : jobs) run.push_back(std::string(job.record.GetAddress().c_str()) + ":" +
                                                          std::to_string(job.services.size()));
    progress_runs.push_back(run);
    return CRVSearchMethodMgr::RunProgress(jobs);
  }
  // The report overrides replace the dialogs with prefixed strings in one list, so a test can
  // check the order of different reports as well as their texts.
  void ShowDuplicateReport(const std::vector<CQVString>& texts) override {
    for (const CQVString& t : texts) reports.push_back(std::string("duplicate ") + t.c_str());
  }
  void ShowRefusalReport(const CQVString& text) override { reports.push_back(std::string("refused ") + text.c_str()); }
  void ShowAddedReport(const std::vector<CQVString>& lines) override {
    for (const CQVString& l : lines) reports.push_back(std::string("added ") + l.c_str());
  }
};

// Makes a found device as a search would deliver it. The caller owns it until AddFoundTarget
// accepts it. SetDeviceType looks the OID up among the known types, so a World must exist first.
CRVSearchTarget* Record(const char* address, const char* oid, const char* mac, const char* name = "dev") {
  auto* r = new CRVSearchTarget();
  r->SetAddress(address);
  r->SetDeviceType(oid);
  r->SetMACAddress(mac);
  r->SetDeviceName(name);
  r->SetDeviceLocation("hall");
  return r;
}

// Offers RECORD; deletes it when refused.  Whether it was taken.
bool Offer(CRVSearchMethodMgr& engine, CRVSearchTarget* record) {
  // On true the engine has taken ownership and the record must not be deleted here; on false it
  // remains the caller's.
  if (engine.AddFoundTarget(record)) return true;
  delete record;
  return false;
}

// A found OID is mapped to a known type when it is set. A.5.9 is not in the list, so the more
// specific A.5 is taken rather than A, and an unrelated OID falls back to the default type.
TEST(SearchTarget, DeviceTypeIsTheCompatibleKnownTypeElseTheDefault) {
  World world;
  CRVSearchTarget record;
  record.SetDeviceType("1.3.6.1.4.1.8072.9999.77.1.5.9");  // a newer version of A.5
  EXPECT_STREQ(record.GetDeviceType().c_str(), kTypeA5);
  record.SetDeviceType("1.3.6.1.4.1.99999");
  EXPECT_EQ(record.GetDeviceType(), CRVDeviceTypeMgr::m_strDefaultOID);
  record.SetDeviceType(kTypeA);
  // The name is brought up to date in a separate step after the type is set; a copied record
  // carries it along.
  record.UpdateDeviceTypeName();
  EXPECT_STREQ(record.GetDeviceTypeName().c_str(), kTypeAName);
  CRVSearchTarget copy(record);
  EXPECT_EQ(copy.GetDeviceTypeName(), record.GetDeviceTypeName());
}

TEST(SearchCondition, StoredSlotsAreReadInOrderAndWrittenBackCompacted) {
  World world;
  const std::string key = fd::product::get("ProductRegKey") + "\\Settings\\SearchAddTool\\UDPSubnetList";
  EXPECT_EQ(CRVSearchCondition::Read().timeout, 10u);  // nothing stored
  ASSERT_TRUE(CRVRegistry::SetStringValue(HKEY_CURRENT_USER, key, "UDPSubnetList0", "192.168.1.255"));
  ASSERT_TRUE(CRVRegistry::SetStringValue(HKEY_CURRENT_USER, key, "UDPSubnetList2", ""));
  ASSERT_TRUE(CRVRegistry::SetStringValue(HKEY_CURRENT_USER, key, "UDPSubnetList5", "10.0.0.255"));
  CRVSearchCondition read = CRVSearchCondition::Read();
  ASSERT_EQ(read.subnets.size(), 2u);
  EXPECT_STREQ(read.subnets[1].c_str(), "10.0.0.255");
  // The stored time-out is kept as given, even 0 and 500; bounding is left to TimeOutMs when the
  // wait is worked out.
  for (std::uint32_t timeout : {0u, 500u, 60u}) {
    read.timeout = timeout;
    ASSERT_TRUE(CRVSearchCondition::Write(read));
    EXPECT_EQ(CRVSearchCondition::Read().timeout, timeout);
  }
  char buffer[260];
  ASSERT_TRUE(CRVRegistry::GetStringValue(HKEY_CURRENT_USER, key, "UDPSubnetList1", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "10.0.0.255");
  ASSERT_TRUE(CRVRegistry::GetStringValue(HKEY_CURRENT_USER, key, "UDPSubnetList5", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "");
  // At most eight are kept.
  read.subnets.assign(10, "172.16.0.255");
  ASSERT_TRUE(CRVSearchCondition::Write(read));
  EXPECT_EQ(CRVSearchCondition::Read().subnets.size(), 8u);
}

// Needs no World, since only the engine's own settings are involved.
TEST(SearchEngine, ConditionAndTimeOuts) {
  CRVSearchMethodMgr engine;
  EXPECT_EQ(engine.GetUdpAddressList(), std::vector<CQVString>{"255.255.255.255"});
  engine.SetUdpCondition(20, {"10.0.0.255", "10.0.1.255"});
  // The second call replaces the subnets of the first instead of adding to them, and the general
  // broadcast address stays in front: two addresses result, not four.
  engine.SetUdpCondition(30, {"192.168.0.255"});
  EXPECT_EQ(engine.GetUdpAddressList(), (std::vector<CQVString>{"255.255.255.255", "192.168.0.255"}));
  EXPECT_EQ(engine.GetUdpTimeOut(), 30);
  // Any stored time-out gives a bounded wait; in-range ones are unchanged.
  const struct {
    long long seconds;
    // Seconds become milliseconds with both ends bounded: 60 gives 60000, -5 gives 0, and
    // 4294967295, which would overflow a 32-bit millisecond count, gives kMaxTimeOutMs.
    unsigned long ms;
  } rows[] = {{10, 10000}, {1, 1000}, {60, 60000}, {500, 500000}, {0, 0}, {-5, 0},
              {4294967295LL, CRVSearchMethodMgr::kMaxTimeOutMs}, {2147483647LL, CRVSearchMethodMgr::kMaxTimeOutMs}};
  for (const auto& row : rows) EXPECT_EQ(CRVSearchMethodMgr::TimeOutMs(row.seconds), row.ms) << row.seconds;
}

// Prepares four managed devices that differ in type and in the service that holds them, then
// offers seven found records. Three are kept: a new device, one held only by the other service,
// and one whose managed target has a different type but is used by no service.
TEST(SearchEngine, FilterDropsDuplicatesUnsupportedAndManagedDevices) {
  World world(2);
  CRVSearchMethodMgr engine;
  // The filter consults all three: the service for its supported types and present devices, the
  // target manager for managed targets, and the service manager for use by other services.
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  const std::string held = world.AddDevice(kTypeA, "127.0.1.2");
  ASSERT_EQ(world.services[0]->AddServiceTarget(held.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);
  const std::string elsewhere = world.AddDevice(kTypeA, "127.0.1.3");
  ASSERT_EQ(world.services[1]->AddServiceTarget(elsewhere.c_str(), IRVServiceTarget::Other, false),
            NRVResult::kSuccess);
  const std::string retyped = world.AddDevice(kTypeA5, "127.0.1.4");   // used by no service
  const std::string used = world.AddDevice(kTypeA5, "127.0.1.5");      // used by the second service
  ASSERT_EQ(world.services[1]->AddServiceTarget(used.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);

  EXPECT_TRUE(Offer(engine, Record("127.0.1.1", kTypeA, "00AA01")));
  // The address differs from the first record's, so only the MAC address marks it as the same
  // device.
  EXPECT_FALSE(Offer(engine, Record("127.0.1.9", kTypeA, "00AA01")));  // same MAC
  EXPECT_FALSE(Offer(engine, Record("127.0.1.8", kTypeB, "00AA08")));  // unsupported type
  EXPECT_FALSE(Offer(engine, Record("127.0.1.2", kTypeA, "00AA02")));  // in the active service
  EXPECT_TRUE(Offer(engine, Record("127.0.1.3", kTypeA, "00AA03")));   // in another service
  EXPECT_TRUE(Offer(engine, Record("127.0.1.4", kTypeA, "00AA04")));
  EXPECT_FALSE(Offer(engine, Record("127.0.1.5", kTypeA, "00AA05")));  // another type, in use
  // Set although several answers were filtered out, so a caller can tell "nothing answered" from
  // "nothing new".
  EXPECT_TRUE(engine.IsDeviceAnswered());

  ASSERT_EQ(engine.GetFoundTargets().size(), 3u);
  // Results keep the order of arrival, so index 1 is 127.0.1.3. It carries the ID of the managed
  // target that already exists for that address, which lets an add reuse it.
  EXPECT_STREQ(engine.GetFoundTargets()[1]->GetTargetID().c_str(), elsewhere.c_str());
  EXPECT_STREQ(engine.GetFoundTargets()[0]->GetDeviceTypeName().c_str(), kTypeAName);
  CRVCommonTarget target;
  ASSERT_EQ(world.targets->GetTargetByID(retyped.c_str(), target), NRVResult::kSuccess);
  EXPECT_STREQ(target.GetDeviceType().c_str(), kTypeA);  // took the found type
  ASSERT_EQ(world.targets->GetTargetByID(used.c_str(), target), NRVResult::kSuccess);
  // The refused record must leave the target alone, because the second service still uses it with
  // its old type.
  EXPECT_STREQ(target.GetDeviceType().c_str(), kTypeA5);
  engine.ClearResults();
  EXPECT_TRUE(engine.GetFoundTargets().empty());
}

// Takes one engine through three adds in a row; each builds on the targets, flags and entries left
// by the one before, so the order of the blocks matters. Service 0 is "Fax" and service 1 is
// "Mail".
TEST(SearchEngine, AddsToTheActiveServiceOrToAllWithReports) {
  World world(2);
  TestEngine engine;
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  // Collects message boxes so that none waits for a user; the last line of the test checks that
  // none came up.
  fd::ui::BoxAnswerer boxes;
  EXPECT_EQ(engine.AddSelectedTargets(), -2);  // nothing selected

  // Active service only, no attribute reading: a new managed target.
  CRVSearchTarget* first = Record("127.0.1.11", kTypeA, "01", "first");
  ASSERT_TRUE(engine.AddFoundTarget(first));
  first->UpdateDeviceTypeName();
  engine.SelectTarget(first);
  EXPECT_EQ(engine.AddSelectedTargets(), 0);
  // The add writes the new managed target's ID back into the record, which the following checks
  // rely on.
  ASSERT_FALSE(first->GetTargetID().empty());
  EXPECT_TRUE(world.Holds(0, first->GetTargetID().c_str()));
  EXPECT_FALSE(world.Holds(1, first->GetTargetID().c_str()));
  EXPECT_EQ(engine.reports, std::vector<std::string>{std::string("added ") + kTypeAName + " : 127.0.1.11"});

  // All services: the device of the first add is now a duplicate; the
  // dialog stays open (-1) with the duplicate report.
  engine.reports.clear();
  engine.SetAddToAllServices(true);
  EXPECT_EQ(engine.AddSelectedTargets(), -1);
  EXPECT_TRUE(engine.IsDuplicateFound());
  // Only Fax is listed, since the first add went to that service alone.
  EXPECT_EQ(engine.reports, std::vector<std::string>{"duplicate first : 127.0.1.11\r\r\n  Fax\r\r\n"});
  engine.ClearDuplicateFound();

  // A second device to both services; the second service refuses it.
  engine.reports.clear();
  // Selections outlast an add. Left selected, the first device would be reported as a duplicate
  // again.
  engine.DeselectTarget(first);
  world.Test(1)->Probe().refuse_target_add = true;
  CRVSearchTarget* second = Record("127.0.1.12", kTypeA, "02", "second");
  ASSERT_TRUE(engine.AddFoundTarget(second));
  engine.SelectTarget(second);
  // A refusal by one service does not fail the add: the device is in Fax, and the result is 0 with
  // the refusal reported.
  EXPECT_EQ(engine.AddSelectedTargets(), 0);
  EXPECT_TRUE(world.Holds(0, second->GetTargetID().c_str()));
  EXPECT_FALSE(world.Holds(1, second->GetTargetID().c_str()));
  EXPECT_EQ(engine.reports, (std::vector<std::string>{"refused second : 127.0.1.12\r\n  Mail\r\n",
                                                      std::string("added ") + kTypeAName + " : 127.0.1.11",
                                                      std::string("added ") + kTypeAName + " : 127.0.1.12"}));
  EXPECT_EQ(engine.GetAddedEntries().size(), 2u);
  EXPECT_TRUE(boxes.requests().empty());
}

// Goes through the three answers to the question whether the latest attributes should be read:
// Cancel, Yes with one service failing, and No.
TEST(SearchEngine, AttributeReadingQuestionProgressAndWarnings) {
  World world(2);
  TestEngine engine;
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  fd::ui::BoxAnswerer boxes;
  CRVSearchTarget* record = Record("127.0.1.21", kTypeA, "21", "reader");
  ASSERT_TRUE(engine.AddFoundTarget(record));
  engine.SelectTarget(record);
  engine.SetReadLatestAttributes(true);

  // Cancel abandons the add: nothing made in any service.
  engine.attribute_answer = fd::ui::IDCANCEL;
  // The answer is asked for before any service is touched, so Cancel leaves the record selected
  // and the same engine can go on with the next case.
  EXPECT_EQ(engine.AddSelectedTargets(), -19);
  EXPECT_FALSE(world.Holds(0, record->GetTargetID().c_str()));

  // Yes: the add runs in the progress dialog, the active service first,
  // the device named by its name and address; the active service cannot
  // read the attributes (-25): the result report says so and the device is
  // still added.
  engine.attribute_answer = fd::ui::IDOK;
  world.Activate(1);
  // The world's active item and the engine's service are separate settings and are moved together
  // to "Mail".
  engine.SetService(world.services[1]);
  // Makes attribute reading fail in Mail only; Fax keeps its normal answer.
  world.Test(1)->Probe().get_property_answer = -1;
  engine.SetAddToAllServices(true);
  QuickProgress progress("291_search_progress");
  ModalAnswerer windows;
  // Window 308 is the modal result report. Without an answer for it AddSelectedTargets would not
  // return.
  windows.answers["308"] = fd::ui::IDOK;
  windows.pictures["308"] = "308_search_attribute_report";
  EXPECT_EQ(engine.AddSelectedTargets(), 0);
  ASSERT_EQ(engine.progress_runs.size(), 1u);
  EXPECT_EQ(engine.progress_runs[0], std::vector<std::string>{"127.0.1.21:2"});
  EXPECT_EQ(progress.runs, 1);
  // One text per pause: empty before the first pair, then the line of the first pair at the pause
  // before the second. It names Mail, which shows that the active service goes first although it
  // has index 1.
  EXPECT_EQ(progress.texts, (std::vector<std::string>{"", "From reader : 127.0.1.21 : Retrieving Mail.  "}));
  EXPECT_TRUE(world.Holds(0, record->GetTargetID().c_str()));
  EXPECT_TRUE(world.Holds(1, record->GetTargetID().c_str()));
  // The failure in Mail does not end the reading: Fax is still asked once.
  EXPECT_EQ(world.Test(0)->Probe().get_property_calls, 1);
  ASSERT_EQ(windows.Windows(), (std::vector<std::string>{"308"}));
  EXPECT_EQ(windows.seen[0].caption, Str(deviceops::kAddDeviceCaption));
  EXPECT_NE(windows.seen[0].text.find(Str(deviceops::kAttributeFailureHeading)), std::string::npos);
  EXPECT_NE(windows.seen[0].text.find(std::string("Mail") + Str(deviceops::kServiceWord) + " : " + kTypeAName +
                                      " : 127.0.1.21\n"),
            std::string::npos)
      << windows.seen[0].text;
  EXPECT_TRUE(boxes.requests().empty());
  ASSERT_EQ(engine.GetAddedEntries().size(), 2u);
  // Entries follow the order of the run, so entry 0 is Mail, added with its attributes marked as
  // not read, and entry 1 is Fax with the mark clear.
  EXPECT_EQ(engine.GetAddedEntries()[0].pService, world.services[1]);
  EXPECT_TRUE(engine.GetAddedEntries()[0].bAttributesMissing);
  EXPECT_FALSE(engine.GetAddedEntries()[1].bAttributesMissing);

  // No: added at once without reading, no progress run.
  TestEngine quiet;
  quiet.SetService(world.services[0]);
  quiet.SetTargetMgr(world.targets);
  quiet.SetServiceMgr(world.mgr);
  quiet.attribute_answer = fd::ui::IDNO;
  CRVSearchTarget* other = Record("127.0.1.22", kTypeA, "22", "other");
  ASSERT_TRUE(quiet.AddFoundTarget(other));
  quiet.SelectTarget(other);
  quiet.SetReadLatestAttributes(true);
  EXPECT_EQ(quiet.AddSelectedTargets(), 0);
  EXPECT_TRUE(quiet.progress_runs.empty());
  // Answering No also turns the reading option off in the engine, not just for this add.
  EXPECT_FALSE(quiet.GetReadLatestAttributes());
  EXPECT_TRUE(world.Holds(0, other->GetTargetID().c_str()));
}

// Cancel in the progress dialog, for either owner: the pair under way is
// read, every later pair is added without reading, and the owner's reading
// flag is cleared; the device is named as its owner names it.
TEST(SearchAddProgress, CancelAddsTheRestWithoutReading) {
  // Each round builds its own World in the same folder, and the previous one is destroyed at the
  // end of its round. SEARCH selects the owner: the search engine or the "Add Device" dialog.
  for (bool search : {true, false}) {
    World world(2);
    const std::string id = world.AddDevice(kTypeA, "127.0.1.25");
    QuickProgress progress;
    progress.on_pair = [](CRVProgressBar& dialog, int pair) {
      // Pair 1 is announced at the pause before the second pair, so the press on Cancel comes
      // after the first pair has been read and before the second starts.
      if (pair == 1) dialog.findChild<QPushButton*>("1141")->click();
    };
    TestEngine engine;
    CRVServiceTargetAddAttrDeviceDlg dialog;
    long rc = 0;
    // Starts as true so that the later check for false proves the run cleared the owner's flag.
    bool reading = true;
    if (search) {
      engine.SetService(world.services[0]);
      engine.SetServiceMgr(world.mgr);
      engine.SetReadLatestAttributes(true);
      // The job is put together by hand, which exercises the progress run without the engine's
      // selection and duplicate steps. The target already exists, so its ID is filled in too.
      CRVSearchAddJob job;
      job.record.SetAddress("127.0.1.25");
      job.record.SetDeviceType(kTypeA);
      job.record.UpdateDeviceTypeName();
      job.record.SetDeviceName("lobby");
      job.record.SetTargetID(id.c_str());
      job.services = {world.services[0], world.services[1]};
      job.activeIndex = 0;
      rc = deviceops::RunSearchProgress(&engine, {job});
      reading = engine.GetReadLatestAttributes();
      EXPECT_EQ(engine.GetAddedDeviceLines(), std::vector<CQVString>{CQVString(kTypeAName) + " : 127.0.1.25"});
    } else {
      dialog.SetActiveService(world.services[0]);
      dialog.SetReadAttributesOnAdd(true);
      // The services are given as {Mail, Fax} with active index 1. Fax must be handled first here
      // as well, so both rounds can share the checks below.
      rc = deviceops::RunAddProgress(&dialog, id.c_str(), kTypeAName, "127.0.1.25",
                                     {world.services[1], world.services[0]}, 1);
      reading = dialog.GetReadAttributesOnAdd();
    }
    EXPECT_EQ(rc, 0) << search;
    EXPECT_FALSE(reading) << search;
    EXPECT_TRUE(world.Holds(0, id));
    EXPECT_TRUE(world.Holds(1, id));
    // Service 0 was read before the cancel and service 1 was added without reading, so the calls
    // are 1 and 0 while both hold the device.
    EXPECT_EQ(world.Test(0)->Probe().get_property_calls, 1) << search;
    EXPECT_EQ(world.Test(1)->Probe().get_property_calls, 0) << search;
    ASSERT_EQ(progress.texts.size(), 2u);
    // The search names the device by its own name, "lobby"; the dialog uses the device type's
    // name.
    EXPECT_EQ(progress.texts[1], std::string("From ") + (search ? "lobby" : kTypeAName) +
                                     " : 127.0.1.25 : Retrieving Fax.  ");
  }
}

// An add that cannot create its managed target returns -1 and shows one error box that starts with
// the address.
TEST(SearchEngine, ManagedTargetThatCannotBeMadeIsReported) {
  World world;
  TestEngine engine;
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  fd::ui::BoxAnswerer boxes;
  CRVSearchTarget record;  // no device type: no managed target can be made
  record.SetAddress("127.0.1.31");
  // Selected directly without AddFoundTarget, so the engine does not own this record, which lives
  // on the stack.
  engine.SelectTarget(&record);
  EXPECT_EQ(engine.AddSelectedTargets(), -1);
  ASSERT_EQ(boxes.requests().size(), 1u);
  EXPECT_EQ(boxes.requests()[0].text, "127.0.1.31\n\r" + std::string(deviceops::Text(deviceops::kCannotAdd).c_str()));
  // The type value combines button and icon bits; the mask leaves only the icon for the
  // comparison.
  EXPECT_EQ(boxes.requests()[0].type & fd::ui::MB_ICONMASK, fd::ui::MB_ICONERROR);
  // The record is destroyed before the engine, being declared after it, so the engine's pointer to
  // it is dropped first.
  engine.DeselectTarget(&record);
}

// The controller with its dialogs skipped: which services take part.
class QuietController : public CRVSearchAddMgr {
 public:
  // Counts how often Run got as far as the method dialog; 0 means it stopped earlier.
  int method_dialogs = 0;

 protected:
  void ShowMethodDialog() override { ++method_dialogs; }
};

// Run goes on only when the active service offers a search method. It is tried with no service
// manager, with Fax after its UDP search is switched off, and with Mail, where World left that
// search on.
TEST(SearchAddMgr, OnlyDeviceServicesWithASearchMethodTakePart) {
  World world(2);
  QuietController none;
  none.Run(nullptr, world.targets);
  EXPECT_EQ(none.method_dialogs, 0);
  world.Test(0)->Probe().search_udp = false;
  QuietController without;
  without.Run(world.mgr, world.targets);
  EXPECT_EQ(without.method_dialogs, 0);
  EXPECT_TRUE(without.GetMethodList().empty());
  world.Activate(1);
  QuietController with;
  with.Run(world.mgr, world.targets);
  EXPECT_EQ(with.method_dialogs, 1);
  EXPECT_EQ(with.GetMethodList(), std::vector<CQVString>{NRVSearchMethodName::kSnmpUdp});
  EXPECT_EQ(std::string(NRVSearchMethodName::kSnmpUdp), "SNMP UDP \x8C\x9F\x8D\xF5");
  std::vector<CRVAddTargetEntry> entries(1);
  // With nothing added the call returns false and leaves the caller's vector as it was, here with
  // its one entry.
  EXPECT_FALSE(with.GetAddedTargets(entries));
  EXPECT_EQ(entries.size(), 1u);
  // A new search starts from a fresh engine.
  CRVSearchMethodMgr* first = with.GetEngine();
  // The extra subnet is a marker: the old engine would list two addresses, a fresh one only the
  // broadcast. The engine is fetched again after StartSearch, since FIRST belongs to the previous
  // search.
  first->SetUdpCondition(5, {"10.0.0.255"});
  ASSERT_TRUE(with.StartSearch());
  EXPECT_EQ(with.GetEngine()->GetUdpAddressList().size(), 1u);
}

// 50 simulated devices on 127.0.1.1-50: .50 shares the MAC of .1, .41-.45 are
// of a type no service supports, .2 is in the active service already.
TEST(SearchOverSimulatedDevices, FindsFiltersAndAddsInOwnNetworkNamespace) {
  // The simulated agents and the search run in a network namespace of their own, apart from the
  // machine's real network.
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  std::vector<fd::test::netns::Device> devices;
  for (int i = 1; i <= 50; ++i) {
    char mac[13];
    // The last four digits are the device number in hexadecimal, so device 7 gets 00005E000007.
    // Device 50 is given 1 and thereby repeats the MAC address of device 1. Twelve digits and the
    // terminator fill the 13 bytes.
    std::snprintf(mac, sizeof mac, "00005E00%04X", i == 50 ? 1 : i);
    devices.push_back({"127.0.1." + std::to_string(i), (i >= 41 && i <= 45) ? kTypeB : kTypeA,
                       "dev" + std::to_string(i), "floor " + std::to_string(i), mac});
  }
  fd::test::netns::SimAgents agents(devices, "kestra");
  // Absent prerequisites skip the test, whereas agents that are present but do not come up fail
  // it.
  if (agents.missing()) GTEST_SKIP() << agents.why();
  ASSERT_TRUE(agents.ready()) << agents.why();

  World world(2);
  const std::string held = world.AddDevice(kTypeA, "127.0.1.2");
  // The device is put into the active service before the search, so its answer has to be filtered
  // out as already held.
  ASSERT_EQ(world.services[0]->AddServiceTarget(held.c_str(), IRVServiceTarget::Other, false), NRVResult::kSuccess);
  TestEngine engine;
  engine.SetService(world.services[0]);
  engine.SetTargetMgr(world.targets);
  engine.SetServiceMgr(world.mgr);
  engine.SetUdpCondition(5, {"127.0.1.255"});
  EXPECT_EQ(engine.SearchSnmp("127.0.1.255"), 0);
  EXPECT_TRUE(engine.IsDeviceAnswered());
  std::vector<std::string> found;
  for (CRVSearchTarget* t : engine.GetFoundTargets()) found.push_back(t->GetAddress().c_str());
  // 50 devices less five of the unsupported type, one repeated MAC address and one already held
  // leave 43.
  ASSERT_EQ(found.size(), 43u);
  EXPECT_EQ(std::count(found.begin(), found.end(), "127.0.1.50"), 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), "127.0.1.2"), 0);
  EXPECT_EQ(std::count(found.begin(), found.end(), "127.0.1.43"), 0);
  // Found by address because the order in which answers arrive is not fixed. The pointer refers to
  // a record owned by the engine and stays usable while the results are kept.
  CRVSearchTarget* seventh = nullptr;
  for (CRVSearchTarget* t : engine.GetFoundTargets())
    if (t->GetAddress() == "127.0.1.7") seventh = t;
  ASSERT_NE(seventh, nullptr);
  EXPECT_STREQ(seventh->GetDeviceName().c_str(), "dev7");
  EXPECT_STREQ(seventh->GetDeviceLocation().c_str(), "floor 7");
  EXPECT_STREQ(seventh->GetMACAddress().c_str(), "00005E000007");
  EXPECT_STREQ(seventh->GetDeviceTypeName().c_str(), kTypeAName);

  // The broadcast reaches none of these agents (each listens on its own
  // address); the search of it still succeeds.
  EXPECT_EQ(engine.SearchSnmp("255.255.255.255"), 0);
  // A second search adds to the results instead of clearing them, so the 43 devices remain.
  EXPECT_EQ(engine.GetFoundTargets().size(), 43u);

  // The seventh is added to both services.
  fd::ui::BoxAnswerer boxes;
  engine.SelectTarget(seventh);
  engine.SetAddToAllServices(true);
  EXPECT_EQ(engine.AddSelectedTargets(), 0);
  EXPECT_TRUE(world.Holds(0, seventh->GetTargetID().c_str()));
  EXPECT_TRUE(world.Holds(1, seventh->GetTargetID().c_str()));
}

}  // namespace
