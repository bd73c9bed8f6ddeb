// The managed-target record, its list, and the target manager's operations
// (adding, finding, deleting, replacing, the upgrade question), with the
// indexes checked against a plain walk of the list.
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>

#include "log_tail.h"
#include "target_support.h"

#include <fd/secret_setting.h>
#include <fd/testsupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <random>
#include <thread>

using qvstd::CQVString;
using target_test::Observer;
using target_test::Types;
using Target = CRVCommonTarget;

namespace {

// A manager of a fresh data folder (with its "Target/Device" folder, which
// the device-type manager makes in the application).
struct Manager {
  // The default folder is worked out at each call that omits it, so it needs a running test. A
  // second such call in the same test would empty the folder under the first manager; pass the
  // folder to work on existing data.
  explicit Manager(Observer* observer, const std::string& folder = target_test::fresh_folder("targets")) {
    std::filesystem::create_directories(folder + "/Target/Device");
    const CQVString path = folder.c_str();
    // The manager is process-wide: GetTargetMgr(nullptr, nullptr) returns this same pointer until
    // it is deleted, and nullptr afterwards. Holding it in the unique_ptr ends it with the test,
    // so the next test can start with its own folder.
    mgr.reset(CRVCommonTargetMgr::GetTargetMgr(&path, observer));
  }
  CRVCommonTargetMgr* operator->() const { return mgr.get(); }
  std::unique_ptr<CRVCommonTargetMgr> mgr;
};

TEST(TargetRecord, DefaultsCopiesAndList) {
  Target t;
  EXPECT_TRUE(t.GetTargetID().empty() && t.GetAddress().empty() && t.GetDeviceType().empty());
  EXPECT_EQ(t.GetTargetType(), Target::kDevice);
  EXPECT_EQ(t.GetAccountName(), Target::CST_BLSACCOUNT_NAME.Get());
  EXPECT_EQ(t.GetPassword(), Target::CST_BLSPASSWORD.Get());
  EXPECT_FALSE(t.GetAccountName().empty());
  EXPECT_EQ(t.GetKorrinPort(), 80u);
  EXPECT_EQ(t.GetSNMPPort(), 161u);
  EXPECT_EQ(t.GetHTTPPort(), 80u);
  EXPECT_TRUE(t.IsShowDeviceType());
  EXPECT_FALSE(t.IsShowAddress());
  EXPECT_FALSE(t.GetJTIdInit());
  EXPECT_EQ(t.GetUpgradeState(), Target::kUpgradeNone);
  EXPECT_EQ(t.GetSNMPMode(), CRVSNMPContext::SNMPV1);
  EXPECT_TRUE(t.GetCommunity().empty() && t.GetWriteCommunity().empty());
  EXPECT_EQ(t.GetSecurityLevel(), NPmsSnmpPacket::AuthPriv);
  EXPECT_EQ(t.GetAuthProtocol(), NPmsSnmpPacket::MD5);
  EXPECT_EQ(t.GetPrivProtocol(), NPmsSnmpPacket::CBC_DES);
  EXPECT_EQ(t.GetSecurityName(), Target::CST_SNMPV3_SECURITY_NAME.Get());
  EXPECT_EQ(t.GetAuthPassword(), Target::CST_SNMPV3_AUTH_PASSWORD.Get());
  EXPECT_EQ(t.GetPrivPassword(), Target::CST_SNMPV3_PRIV_PASSWORD.Get());
  EXPECT_FALSE(t.GetSecurityName().empty() || t.GetAuthPassword().empty() || t.GetPrivPassword().empty());

  t.SetNameStyle(false, true);
  t.SetNameStyle(false, false);  // ignored
  EXPECT_FALSE(t.IsShowDeviceType());
  EXPECT_TRUE(t.IsShowAddress());
  EXPECT_FALSE(t.IsSameAddress(""));  // two empty addresses are never the same
  t.SetAddress("10.0.0.1");
  t.SetSNMPMode(CRVSNMPContext::SNMPV3);
  t.SetAuthPassword("changed");
  Target copy(t);
  const Target& self = copy;
  copy = self;  // changes nothing
  EXPECT_TRUE(copy.IsSameAddress(t));
  EXPECT_EQ(copy.GetSNMPMode(), CRVSNMPContext::SNMPV3);
  EXPECT_EQ(copy.GetAuthPassword(), "changed");
  EXPECT_EQ(t.GetCIV(), "0");  // no device-type manager
  EXPECT_FALSE(t.Is62Device());

  CRVCommonTargetList list;
  Target a, b;
  a.SetTargetID("a");
  b.SetTargetID("b");
  EXPECT_TRUE(list.Append(a));
  EXPECT_TRUE(list.InsertAt(1, b));  // the count appends
  // The list now holds two targets, so 3 lies past the append position. For RemoveAt and GetItem
  // the count itself, 2, is already out of range, as they need an existing item.
  EXPECT_FALSE(list.InsertAt(3, b));
  EXPECT_FALSE(list.RemoveAt(2));
  Target out;
  out.SetTargetID("kept");
  EXPECT_FALSE(list.GetItem(2, out));
  EXPECT_EQ(out.GetTargetID(), "kept");
  ASSERT_TRUE(list.GetItem(1, out));
  EXPECT_EQ(out.GetTargetID(), "b");
  CRVCommonTargetList copied(list);
  list.RemoveAll();
  EXPECT_EQ(copied.GetItemCount(), 2u);
}

TEST(TargetRecord, CredentialsAndVersionFollowTheDeviceType) {
  // Built before Types exists, so nothing can tell that 1.2 is a korrin type, and the BLS account
  // is used. The same arguments give the other account once the manager is there, so the order of
  // these lines matters.
  Target before("D1", Target::kDevice, "1.2", "");
  EXPECT_EQ(before.GetAccountName(), Target::CST_BLSACCOUNT_NAME.Get());
  Types types;
  Target korrin("D1", Target::kDevice, "1.2", ""), plain("D2", Target::kDevice, "1.1", ""),
      unknown("D3", Target::kDevice, "9.9", "");
  EXPECT_EQ(korrin.GetAccountName(), Target::CST_ACCOUNT_NAME.Get());
  EXPECT_EQ(korrin.GetPassword(), Target::CST_PASSWORD.Get());
  // If both settings held the same text, the checks above would pass whichever account was chosen.
  EXPECT_NE(Target::CST_ACCOUNT_NAME.Get(), Target::CST_BLSACCOUNT_NAME.Get());
  EXPECT_EQ(plain.GetAccountName(), Target::CST_BLSACCOUNT_NAME.Get());
  EXPECT_EQ(unknown.GetPassword(), Target::CST_BLSPASSWORD.Get());
  EXPECT_TRUE(korrin.Is62Device());
  EXPECT_FALSE(plain.Is62Device());
  EXPECT_EQ(unknown.GetCIV(), "0");
}

// The built-in credentials are settings: the installed defaults, or the
// user's protected override once the settings are read again.
TEST(TargetRecord, CredentialsAreSettings) {
  fd::test::OwnSettingsFolder own("XDG_CONFIG_HOME");  // the override stays this case's
  for (const CRVConfiguredText* setting :
       {&Target::CST_BLSACCOUNT_NAME, &Target::CST_BLSPASSWORD, &Target::CST_ACCOUNT_NAME, &Target::CST_PASSWORD,
        &Target::CST_SNMPV3_SECURITY_NAME, &Target::CST_SNMPV3_AUTH_PASSWORD, &Target::CST_SNMPV3_PRIV_PASSWORD}) {
    std::string installed;
    ASSERT_TRUE(fd::secret_setting::installed_default(setting->GetSettingName(), installed))
        << setting->GetSettingName();
    EXPECT_EQ(setting->Get(), installed.c_str());
  }
  ASSERT_TRUE(fd::secret_setting::store("Target.BLSPassword", "user-choice"));
  EXPECT_NE(Target().GetPassword(), "user-choice");  // read once per process
  CRVConfiguredText::Reload();
  EXPECT_EQ(Target().GetPassword(), "user-choice");
  // Configured texts outlive this test within the process. Reset alone would leave "user-choice"
  // in memory, so Reload has to follow, while the test's own settings folder is still in force.
  ASSERT_TRUE(fd::secret_setting::reset("Target.BLSPassword"));
  CRVConfiguredText::Reload();
  EXPECT_NE(Target().GetPassword(), "user-choice");
}

// A credential read on one thread while another thread has the settings
// read again is always one whole value: the installed one or the user's.
TEST(TargetRecord, CredentialsReadWhileAnotherThreadReloadsThem) {
  fd::test::OwnSettingsFolder own("XDG_CONFIG_HOME");  // the override stays this case's
  std::string installed;
  ASSERT_TRUE(fd::secret_setting::installed_default("Target.BLSPassword", installed));
  const std::string chosen(150, 'u');  // longer than the installed value: its text is made anew
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  // The reader only counts bad values and leaves the verdict to the main thread after the join. A
  // half-replaced text matches neither string and is counted.
  std::thread reader([&] {
    while (!done) {
      const CQVString value = Target::CST_BLSPASSWORD.Get();
      if (value != installed.c_str() && value != chosen.c_str()) ++wrong;
    }
  });
  // Even rounds store the user's value and odd rounds reset it: round 0 expects 150 times 'u',
  // round 1 the installed text. Round 199 ends on a reset.
  for (int round = 0; round < 200; ++round) {
    const bool changed = round % 2 ? fd::secret_setting::reset("Target.BLSPassword")
                                   : fd::secret_setting::store("Target.BLSPassword", chosen);
    // Not an ASSERT: that would return while the reader still runs, and destroying a joinable
    // std::thread calls std::terminate. Leaving the loop reaches done and join instead.
    EXPECT_TRUE(changed);
    if (!changed) break;  // (the reader is joined below)
    CRVConfiguredText::Reload();
    EXPECT_EQ(Target::CST_BLSPASSWORD.Get(), (round % 2 ? installed : chosen).c_str());
  }
  done = true;
  reader.join();
  ASSERT_TRUE(fd::secret_setting::reset("Target.BLSPassword"));
  CRVConfiguredText::Reload();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(TargetMgr, AddsFindsAndDeletes) {
  Types types;
  Observer observer;
  EXPECT_EQ(CRVCommonTargetMgr::GetTargetMgr(nullptr, &observer), nullptr);
  Manager mgr(&observer);
  ASSERT_NE(mgr.mgr, nullptr);
  EXPECT_EQ(mgr->GetInitializeState(), NRVResult::kSuccess);  // no file yet
  EXPECT_EQ(CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr), mgr.mgr.get());

  Target device, host;
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.2", "10.0.0.1", device), NRVResult::kSuccess);
  EXPECT_EQ(device.GetAccountName(), Target::CST_ACCOUNT_NAME.Get());
  EXPECT_EQ(mgr->AddTarget(Target::kHost, "1.1", "010.0.0.1", host), NRVResult::kAlreadyExists);
  EXPECT_EQ(mgr->AddTarget(Target::kDevice, "", "10.0.0.2"), NRVResult::kInvalidArgument);
  ASSERT_EQ(mgr->AddTarget(Target::kHost, "1.1", "pc.example", host), NRVResult::kSuccess);
  // This overload hands out a pointer, which the ID loop reads after one more target has been
  // added, so it must stay valid while the list grows.
  CRVCommonTarget* stored = nullptr;
  ASSERT_EQ(mgr->AddTarget(Target::kService, "1.1", "", stored), NRVResult::kSuccess);
  ASSERT_EQ(mgr->AddTarget(Target::kService, "1.1", ""), NRVResult::kSuccess);  // empty addresses may repeat
  EXPECT_EQ(mgr->GetEmptyAddressCount("1.1"), 2);
  EXPECT_EQ(mgr->GetEmptyAddressCount("1.2"), 0);
  Target pasted;
  EXPECT_EQ(mgr->AddTarget(host, pasted), NRVResult::kAlreadyExists);

  // IDs: the type's letter and 32 hex digits, lower case only in the third
  // GUID field (characters 13 to 16 after the letter).
  for (const Target* t : {static_cast<const Target*>(&device), static_cast<const Target*>(&host),
                         static_cast<const Target*>(stored)}) {
    const std::string id = t->GetTargetID().c_str();
    ASSERT_EQ(id.size(), 33u) << id;
    EXPECT_EQ(id[0], "DHS"[t->GetTargetType()]);
    for (size_t i = 1; i < id.size(); ++i) {
      ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i]))) << id;
      if (std::isalpha(static_cast<unsigned char>(id[i]))) {
        // As id[0] is the type's letter, i is also the digit's place in the GUID: fields of 8, 4
        // and 4 digits cover 1-8, 9-12 and 13-16. Decimal digits have no case and are skipped.
        EXPECT_EQ(std::islower(static_cast<unsigned char>(id[i])) != 0, i >= 13 && i <= 16) << id << " at " << i;
      }
    }
  }

  Target out;
  EXPECT_EQ(mgr->GetTargetByID(host.GetTargetID(), out), NRVResult::kSuccess);
  EXPECT_EQ(out.GetAddress(), "pc.example");
  EXPECT_EQ(mgr->IsTargetExist(device.GetTargetID()), 1);
  EXPECT_TRUE(mgr->IsTargetAddressExist("", "PC.Example ", out));
  EXPECT_EQ(out.GetTargetID(), host.GetTargetID());
  EXPECT_FALSE(mgr->IsTargetAddressExist("", host.GetTargetID(), "pc.example"));
  CRVCommonTargetList list;
  mgr->GetTargetList(Target::kService, list);
  EXPECT_EQ(list.GetItemCount(), 2u);
  EXPECT_EQ(mgr->GetTargetCount(), 4u);
  // Four targets have indexes 0 to 3, so 4 is refused here and in DeleteTarget(4u), where the
  // unsigned literal picks the overload by index, not by ID.
  EXPECT_EQ(mgr->GetTargetByIndex(4, out), NRVResult::kInvalidArgument);
  EXPECT_EQ(mgr->DeleteTarget(CQVString("D0")), NRVResult::kNotFound);
  EXPECT_EQ(mgr->DeleteTarget(4u), NRVResult::kInvalidArgument);

  // Cancelled upgrades: the first and third go, the order of the rest stays.
  Target t;
  mgr->GetTargetByIndex(0, t);
  t.SetUpgradeState(Target::kUpgradeCancelled);
  mgr->SetTarget(t, 0);
  mgr->GetTargetByIndex(2, t);
  t.SetUpgradeState(Target::kUpgradeCancelled);
  mgr->SetTarget(t, 0);
  EXPECT_EQ(mgr->ReleaseCancelledTargets(), NRVResult::kSuccess);
  ASSERT_EQ(mgr->GetTargetCount(), 2u);
  // The list was device, host, service, service. Without the first and third, the host moves from
  // index 1 to 0 and one service with an empty address is left, so the count for 1.1 drops from 2
  // to 1.
  mgr->GetTargetByIndex(0, t);
  EXPECT_EQ(t.GetTargetID(), host.GetTargetID());
  EXPECT_EQ(mgr->GetEmptyAddressCount("1.1"), 1);
  EXPECT_EQ(mgr->DeleteTarget(host.GetTargetID()), NRVResult::kSuccess);
  EXPECT_EQ(mgr->IsTargetExist(host.GetTargetID()), 0);
  // Adding, deleting and a SetTarget that changes just the upgrade state don't call
  // NotifyTargetChanged.
  EXPECT_TRUE(observer.changes.empty());

  mgr.mgr.reset();
  EXPECT_EQ(CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr), nullptr);
}

TEST(TargetMgr, SetTargetNotifiesAndFallsBackToSNMPv1) {
  Types types;
  Observer observer;
  Manager mgr(&observer);
  Target first, second;
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.3", "printer.example", first), NRVResult::kSuccess);
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.2", "10.0.0.2", second), NRVResult::kSuccess);
  first.SetSNMPMode(CRVSNMPContext::SNMPV3);
  ASSERT_EQ(mgr->SetTarget(first, 0), NRVResult::kSuccess);  // nothing of address or type: no call

  // The rows build on each other: after a success, first becomes the stored target. Row 1 is
  // refused, so row 2 still starts at printer.example; row 3 moves to printer2.example, which
  // makes row 4 no change; row 5 then changes the type alone.
  const struct {
    const char* address;
    const char* type;
    int suppress;
    NRVResult::ECode result;
    // The suppress value the observer must receive. A change in letter case alone arrives as 1
    // though SetTarget was given 0; a real change passes the 0 on.
    int notified;  // -1: no call
    CRVSNMPContext::RVSNMPMode mode;
  } cases[] = {
      {"10.0.0.2", "1.3", 0, NRVResult::kAlreadyExists, -1, CRVSNMPContext::SNMPV3},  // the other's address
      {"Printer.Example", "1.3", 0, NRVResult::kSuccess, 1, CRVSNMPContext::SNMPV3},  // letter case only
      {"printer2.example", "1.3", 0, NRVResult::kSuccess, 0, CRVSNMPContext::SNMPV3},
      {"printer2.example", "1.3", 5, NRVResult::kSuccess, -1, CRVSNMPContext::SNMPV3},  // no change
      {"printer2.example", "1.2", 0, NRVResult::kSuccess, 0, CRVSNMPContext::SNMPV1},   // CIV 7.1 -> 6.2
  };
  LogTail log;
  for (const auto& c : cases) {
    observer.changes.clear();
    Target t = first;
    t.SetAddress(c.address);
    t.SetDeviceType(c.type);
    EXPECT_EQ(mgr->SetTarget(t, c.suppress), c.result) << c.address << " " << c.type;
    if (c.notified < 0) {
      EXPECT_TRUE(observer.changes.empty()) << c.address;
    } else {
      ASSERT_EQ(observer.changes.size(), 1u) << c.address;
      EXPECT_EQ(observer.changes[0].suppress, c.notified) << c.address;
      EXPECT_EQ(observer.changes[0].new_address, c.address);
    }
    // Looked up by ID, as the address changes between rows. The last row sends SNMPv3 with a 6.2
    // type, and the manager stores SNMPv1 in its place.
    Target stored;
    mgr->GetTargetByID(first.GetTargetID(), stored);
    EXPECT_EQ(stored.GetSNMPMode(), c.mode) << c.address << " " << c.type;
    if (c.result == NRVResult::kSuccess) first = stored;
  }
  EXPECT_EQ(log.count("SNMPv1 used:" + std::string(first.GetTargetID().c_str()) + " 1.2"), 1) << log.text();

  // From CIV 6.2 to 6.0 SNMPv3 stays.
  second.SetSNMPMode(CRVSNMPContext::SNMPV3);
  // A lower version alone doesn't trigger the fallback: 7.1 to 6.2 above lost SNMPv3, 6.2 to 6.0
  // keeps it.
  second.SetDeviceType("1.1");
  ASSERT_EQ(mgr->SetTarget(second, 0), NRVResult::kSuccess);
  mgr->GetTargetByID(second.GetTargetID(), second);
  EXPECT_EQ(second.GetSNMPMode(), CRVSNMPContext::SNMPV3);
  Target stranger;
  stranger.SetTargetID("D0");
  EXPECT_EQ(mgr->SetTarget(stranger, 0), NRVResult::kNotFound);
}

TEST(TargetMgr, UpgradeQuestion) {
  Observer observer;
  Manager mgr(&observer);
  CQVString chosen = "unchanged";
  EXPECT_EQ(mgr->CheckDeviceTypeUpgradeNeeded("2.1", "a", IRVTargetObserver::kUpgradeOnImport, chosen),
            NRVResult::kFailed);  // no device-type manager
  Types types;
  EXPECT_EQ(mgr->CheckDeviceTypeUpgradeNeeded("", "a", IRVTargetObserver::kUpgradeOnImport, chosen),
            NRVResult::kInvalidArgument);
  EXPECT_EQ(mgr->CheckDeviceTypeUpgradeNeeded("2.1.5", "a", IRVTargetObserver::kUpgradeOnImport, chosen),
            NRVResult::kSuccess);
  // Covers the three calls above: a missing device-type manager, an empty type and a type with
  // nothing to upgrade to all end before the observer is asked.
  EXPECT_TRUE(observer.questions.empty());
  EXPECT_EQ(mgr->CheckDeviceTypeUpgradeNeeded("2.1", "a", IRVTargetObserver::kUpgradeOnImport, chosen),
            NRVResult::kUpgradeChosen);
  EXPECT_EQ(chosen, "2.1.5");
  EXPECT_EQ(observer.questions, std::vector<std::string>{"2.1@a#1"});
  // With a non-zero answer Observer returns before it sets a choice. The manager passes that code
  // on and leaves the caller's text alone.
  observer.answer = NRVResult::kCancelled;
  chosen = "unchanged";
  EXPECT_EQ(mgr->CheckDeviceTypeUpgradeNeeded("2.1", "a", IRVTargetObserver::kUpgradeOnLoad, chosen),
            NRVResult::kCancelled);
  EXPECT_EQ(chosen, "unchanged");
}

// Every lookup by ID or address, after every change, answers as the walk of
// the list in order with CRVCommonTarget::IsSameAddress does.
TEST(TargetMgr, IndexesAnswerAsTheListWalk) {
  Types types;
  Observer observer;
  Manager mgr(&observer);
  const std::vector<std::string> addresses = {
      "",          " ",        "\t",        "10.0.0.1",  "010.0.0.1", "10.0.0.01", "10.0.0.2",  "10.0.0.1 ",
      "127.0.0.1", "Host",     "host ",     " HOST",     "other",     "256.1.1.1", "1.2.3",     "224.0.0.1"};
  std::mt19937 random(35);
  // Gives 0 to n - 1. With n = 0 the bound would wrap to the largest size_t, hence the checks of
  // count before picks from the list.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  int added = 0;
  for (int step = 0; step < 600; ++step) {
    const std::string address = addresses[pick(addresses.size())];
    const unsigned count = mgr->GetTargetCount();
    switch (pick(4)) {
      case 0: {  // an add with the manager's own ID and checks
        Target out;
        if (mgr->AddTarget(Target::kDevice, pick(2) ? "1.1" : "1.2", address.c_str(), out) == NRVResult::kSuccess)
          ++added;
        break;
      }
      case 1: {  // an add under a given ID, without address check
        // IDs L0 to L39 are drawn in about 150 of the 600 steps, so repeated IDs are tried as
        // well. Without the address check, equal addresses get into the list, and lookups must
        // then return the earliest.
        const std::string id = "L" + std::to_string(pick(40));
        mgr->AddTarget(Target::kDevice, id.c_str(), "1.1", address.c_str(), nullptr);
        break;
      }
      case 2:
        if (count) {
          Target t;
          mgr->GetTargetByIndex(static_cast<unsigned>(pick(count)), t);
          // SetTarget may refuse an address that another target has. The result is ignored, as the
          // checks below compare against whatever the list then holds.
          t.SetAddress(address.c_str());
          mgr->SetTarget(t, 0);
        }
        break;
      default:
        if (count && pick(3) == 0) mgr->DeleteTarget(static_cast<unsigned>(pick(count)));
    }
    CRVCommonTargetList all;
    mgr->GetTargetList(all);
    for (const std::string& query : addresses) {
      Target expected, got;
      bool found = false;
      // Testing found before GetItem keeps the match in expected; the other way round, the next
      // item would overwrite it. GetItem returns false past the end, which ends a search without a
      // match.
      for (unsigned i = 0; !found && all.GetItem(i, expected); ++i) found = expected.IsSameAddress(query.c_str());
      ASSERT_EQ(mgr->IsTargetAddressExist(query.c_str(), got), found) << "step " << step << " '" << query << "'";
      if (found) {
        ASSERT_EQ(got.GetTargetID(), expected.GetTargetID()) << "step " << step << " '" << query << "'";
      }
      // The form that leaves one target out, for the first target's ID.
      Target first;
      if (all.GetItem(0, first)) {
        bool other = false;
        // Starts at 1 because target 0 is the one left out; a duplicate of its address further
        // down must still be found.
        for (unsigned i = 1; !other && all.GetItem(i, expected); ++i) other = expected.IsSameAddress(query.c_str());
        ASSERT_EQ(mgr->IsTargetAddressExist("", first.GetTargetID(), query.c_str()), other) << "step " << step;
      }
    }
    int empty_11 = 0;
    Target t;
    for (unsigned i = 0; all.GetItem(i, t); ++i) {
      Target by_id;
      ASSERT_EQ(mgr->GetTargetByID(t.GetTargetID(), by_id), NRVResult::kSuccess);
      ASSERT_EQ(by_id.GetAddress(), t.GetAddress());
      empty_11 += t.GetAddress().empty() && t.GetDeviceType() == "1.1";
    }
    ASSERT_EQ(mgr->GetEmptyAddressCount("1.1"), empty_11) << "step " << step;
  }
  EXPECT_GT(added, 5);
}

// Function targets read targets on worker threads while the main thread
// changes them; a reader always sees a whole target.
TEST(TargetMgr, ReadersOnWorkerThreadsSeeWholeTargets) {
  Observer observer;
  Manager mgr(&observer);
  Target t;
  ASSERT_EQ(mgr->AddTarget(Target::kDevice, "1.1", "10.1.0.0", t), NRVResult::kSuccess);
  // The account has to equal the address before the first reader starts; AddTarget filled in its
  // own default account.
  t.SetAccountName(t.GetAddress());
  ASSERT_EQ(mgr->SetTarget(t, 0), NRVResult::kSuccess);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r)
    readers.emplace_back([&] {
      while (!done) {
        Target seen;
        if (mgr->GetTargetByID(t.GetTargetID(), seen) != NRVResult::kSuccess) ++torn;
        // Writers keep the account equal to the address.
        else if (seen.GetAccountName() != seen.GetAddress()) ++torn;
        Target by_address;
        // The result isn't checked, since the writer may have moved the target to a new address
        // meanwhile. The call is there to use the address lookup during changes.
        mgr->IsTargetAddressExist(seen.GetAddress(), by_address);
      }
    });
  for (int i = 0; i < 2000; ++i) {
    const std::string address = "10.1." + std::to_string(i / 200) + "." + std::to_string(i % 200);
    t.SetAddress(address.c_str());
    t.SetAccountName(address.c_str());
    ASSERT_EQ(mgr->SetTarget(t, 0), NRVResult::kSuccess);
    Target extra;
    // The adds make the list grow while it is read, and one in three of these hosts is deleted
    // again, so readers also meet a shrinking list.
    mgr->AddTarget(Target::kHost, "1.1", ("h" + std::to_string(i)).c_str(), extra);
    if (i % 3 == 0) mgr->DeleteTarget(extra.GetTargetID());
  }
  done = true;
  for (auto& r : readers) r.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
