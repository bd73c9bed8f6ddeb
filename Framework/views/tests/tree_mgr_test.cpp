// The tree manager: update notifications of services, changed devices
// reported by the real common target manager under two services, the
// device-type question with the progress window, deleting items and the
// single instance.
#include "model_support.h"
#include "target_world.h"

#include <views/CRVItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVTreeMgr.h>

#include <deviceops/CRVDeviceTypeQuestion.h>
#include <deviceops/CRVPrgBar4RW.h>
#include <shell/CRVScopeTrace.h>
#include <shell/CRVServiceMgr.h>
#include <shell/LogSession.h>

#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>

#include <fd/paths.h>
#include <fd/testsupport.h>
#include <fd/ui_test_seam.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

using namespace views_test;

namespace {

// Two services (A, B) that both hold the same managed device, loaded into a
// tree that the tree manager owns; the target manager reports to it.
class TwoServices : public ::testing::Test {
 protected:
  // The order matters. The tree manager comes first because it is the observer handed to the
  // world, and the device is added before the services because each fake target is made with its
  // id. Each item knows its service and parent before its targets are loaded, and is then
  // registered with the service manager, where Device() looks it up.
  void SetUp() override {
    mgr = CRVTreeMgr::GetInstance();
    ASSERT_NE(mgr, nullptr);
    world = std::make_unique<TargetWorld>(mgr);
    id = world->AddDevice("test-product", "printer-a.example");
    auto* top = new CRVTopItem();
    mgr->SetTopItem(top);
    for (FakeService* service : {&a, &b}) {
      service->AddTarget(id, DeviceFixture(service->name));
      auto* item = new CRVServiceItem();
      item->SetName(service->name.c_str());
      item->SetService(service);
      item->SetParent(top);
      top->AddChild(item);
      item->LoadTargetItems();
      CRVServiceMgr::GetInstance()->AppendService(service, nullptr);
      CRVServiceMgr::GetInstance()->SetServiceItem(item, service);
    }
  }
  // The world goes while the tree manager, its observer, still exists; the tree is destroyed last.
  void TearDown() override {
    CRVServiceMgr::DestroyInstance();
    world.reset();
    CRVTreeMgr::GetInstance()->Destroy();
  }

  // Looks the item up through the service manager on each call, so it works only while the service
  // is registered with its item. It takes the service's first fake target, the one SetUp added.
  CRVServiceTargetItem* Device(FakeService& service) {
    return CRVServiceMgr::GetInstance()->GetServiceItem(&service)->FindTargetItemByServiceTarget(
        service.targets[0]);
  }
  // Fills a local object with the stored state. Tests edit that object and pass it to SetTarget,
  // which is what sets off the notifications.
  CRVCommonTarget Stored() {
    CRVCommonTarget target;
    EXPECT_EQ(world->targets->GetTargetByID(id.c_str(), target), NRVResult::kSuccess);
    return target;
  }

  CRVTreeMgr* mgr = nullptr;
  std::unique_ptr<TargetWorld> world;
  std::string id;
  // As members, both fakes outlive the managers and items that were given their addresses:
  // TearDown drops those before the fixture's members are destroyed.
  FakeService a{"A"};
  FakeService b{"B"};
};

}  // namespace

TEST_F(TwoServices, UpdateNotifyListsEachChangedDeviceOnce) {
  FakeTarget* target = a.targets[0];
  EXPECT_EQ(mgr->NotifyEvent(), -6);
  EXPECT_EQ(mgr->UpdateNotify(1, nullptr, "Root/Name"), -1);
  FakeService stranger("C");
  // Service C holds the same device id but was never registered with the service manager, so its
  // target is turned down like the null one.
  EXPECT_EQ(mgr->UpdateNotify(1, stranger.AddTarget(id, DeviceFixture("c")), "Root/Name"), -1);

  target->map.children[0].value = "renamed";
  EXPECT_EQ(mgr->UpdateNotify(1, target, "Root/Name"), 0);
  EXPECT_EQ(mgr->UpdateNotify(2, target, "Root/Paper"), 0);
  EXPECT_EQ(mgr->UpdateNotify(1, target, "Root/Nothing"), 0);  // fails: not listed, still 0
  // Two notifications succeeded for the same device, yet it is listed once. The list of modified
  // items behaves differently: it keeps repeats until it is taken.
  ASSERT_EQ(mgr->GetUpdatedItemCount(), 1);
  EXPECT_EQ(mgr->GetUpdatedItem(0), Device(a));
  EXPECT_EQ(mgr->GetUpdatedItem(-1), nullptr);
  EXPECT_EQ(mgr->GetUpdatedItem(1), nullptr);
  EXPECT_STREQ(dynamic_cast<CRVPropertyItem*>(Device(a)->GetChild(0))->GetValueText().c_str(), "renamed");
  // The modes sent were 1, 2 and a failing 1; the failed call does not put the mode back to 1.
  EXPECT_EQ(Device(a)->GetUpdateMode(), 2);
  mgr->ClearUpdatedItems();
  EXPECT_EQ(mgr->GetUpdatedItemCount(), 0);
}

TEST_F(TwoServices, NotificationsAndTracedScopesAreLogged) {
  EXPECT_EQ(mgr->UpdateNotify(2, a.targets[0], "Root/Hosts"), 0);
  // Only its address matters: the trace prints it to tell one object from another.
  const int marker = 0;
  { CRVScopeTrace trace(GetLogSession(), &marker, "CRVLeftView::dispatch"); }
  // Read after the block above has closed, because the end line is written when the trace object
  // is destroyed.
  const std::string log = fd::test::read_text(fd::paths::log_dir() + "/TasklineEditor.log");
  EXPECT_NE(log.find("TreeMgr::UpdateNotify(), item is Root/Hosts, mode is 2 a_emode"), std::string::npos) << log;
  char address[16];
  // The cast to unsigned keeps the low 32 bits of a 64-bit address: 0x7ffd12345678 is expected as
  // 12345678. Eight digits and the terminator fit the buffer.
  std::snprintf(address, sizeof address, "%08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&marker)));
  EXPECT_NE(log.find(std::string("CRVLeftView::dispatch: ") + address + ": begin"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("CRVLeftView::dispatch: ") + address + ": end"), std::string::npos) << log;
}

TEST_F(TwoServices, ChangedDeviceIsRebuiltAskedOrMarkedPerService) {
  // Only the letter case of the name changes: the same host, so both items
  // are rebuilt without asking the services.
  CRVCommonTarget target = Stored();
  target.SetAddress("PRINTER-A.example");
  ASSERT_EQ(world->targets->SetTarget(target, 0), NRVResult::kSuccess);
  EXPECT_EQ(a.target_info_calls + b.target_info_calls, 0);
  // The counts run on from SetUp: one map for loading the item and one for this rebuild.
  EXPECT_EQ(a.targets[0]->maps_given, 2);
  EXPECT_EQ(b.targets[0]->maps_given, 2);
  ASSERT_EQ(mgr->GetModifiedItemCount(), 2);
  EXPECT_EQ(mgr->GetModifiedItem(0), Device(a));
  EXPECT_EQ(mgr->GetModifiedItem(1), Device(b));
  EXPECT_EQ(mgr->GetModifiedItem(2), nullptr);
  mgr->ClearModifiedItems();

  // Another host: each service is asked; A refuses, B takes it.
  a.target_info_answer = NRVResult::kDeviceTypeDropped;
  // Read again, so the next change starts from the address stored above and differs from it in the
  // host.
  target = Stored();
  target.SetAddress("127.0.0.223");
  ASSERT_EQ(world->targets->SetTarget(target, 0), NRVResult::kSuccess);
  EXPECT_EQ(a.target_info_calls, 1);
  EXPECT_EQ(b.target_info_calls, 1);
  // A refusal marks the item as removed but leaves it in the tree, so Device(a) still finds it.
  // Its map count stays at 2, while B goes from 2 to 3. Both items are listed as modified all the
  // same.
  EXPECT_EQ(Device(a)->GetType(), CRVItem::kTypeRemoved);
  EXPECT_EQ(a.targets[0]->maps_given, 2);
  EXPECT_EQ(Device(b)->GetType(), CRVItem::kTypeServiceTarget);
  EXPECT_EQ(b.targets[0]->maps_given, 3);
  EXPECT_EQ(mgr->GetModifiedItemCount(), 2);

  // The same change reported twice in one command, text and type unchanged:
  // nothing rebuilt, each item listed twice.
  mgr->ClearModifiedItems();
  const CRVCommonTarget same = Stored();
  // Called on the tree manager directly, so the stored target does not change. Two calls for two
  // items make four entries, the removed item of A included.
  mgr->NotifyTargetChanged(same, same, 0);
  mgr->NotifyTargetChanged(same, same, 0);
  EXPECT_EQ(b.targets[0]->maps_given, 3);
  EXPECT_EQ(mgr->GetModifiedItemCount(), 4);
  // Taken, each item comes once, in the order first listed.
  EXPECT_EQ(mgr->TakeModifiedItems(), (std::vector<CRVServiceTargetItem*>{Device(a), Device(b)}));
  EXPECT_EQ(mgr->GetModifiedItemCount(), 0);

  // Another device type with the do-not-ask flag: rebuilt, nobody asked.
  CRVCommonTarget retyped = same;
  retyped.SetDeviceType("test-product.1");
  // The last argument is the flag. A's question count stays at the 1 left by the change of host,
  // while B's map count goes from 3 to 4.
  EXPECT_EQ(mgr->NotifyTargetChanged(same, retyped, 1), 0);
  EXPECT_EQ(a.target_info_calls, 1);
  EXPECT_EQ(b.targets[0]->maps_given, 4);
}

TEST_F(TwoServices, UpgradeQuestionReplacesTheProgressWindow) {
  qvstd::CQVString chosen;
  {
    // No progress window: none is made.
    std::vector<std::string> asked;
    // The answerer stands in for the dialog: its return value is the button pressed, and Cancel
    // comes back to the caller as -19.
    CRVDeviceSpecifyDlg::SetTestAnswerer([&](const qvstd::CQVString&, const qvstd::CQVString& address, int,
                                             qvstd::CQVString&) {
      asked.push_back(address.c_str());
      return 2;  // Cancel
    });
    EXPECT_EQ(mgr->SelectUpgradeDeviceType("test-product", "printer-a.example", IRVTargetObserver::kUpgradeOnLoad,
                                           chosen),
              -19);
    // Cleared before the block ends, since the lambda refers to the local list of addresses.
    CRVDeviceSpecifyDlg::SetTestAnswerer({});
    EXPECT_EQ(mgr->GetProgressBar(), nullptr);
    EXPECT_EQ(asked.size(), 1u);
  }
  CRVPrgBar4RW* first = CRVPrgBar4RW::Create(0, 100, 1);
  ASSERT_NE(first, nullptr);
  first->Start("Reading settings...");
  mgr->SetProgressBar(first);
  // Differs from the text the window was started with, so the check on the second window shows
  // that the manager's stored text was used.
  mgr->SetProgressText("Importing device settings...");
  {
    std::vector<std::string> asked;
    CRVDeviceSpecifyDlg::SetTestAnswerer([&](const qvstd::CQVString& type, const qvstd::CQVString& address, int,
                                             qvstd::CQVString& out) {
      asked.push_back(address.c_str());
      // Hands back the offered type as the choice, which is how it arrives in chosen.
      out = type;
      return 1;  // OK
    });
    EXPECT_EQ(mgr->SelectUpgradeDeviceType("test-product", "printer-a.example",
                                           IRVTargetObserver::kUpgradeOnImport, chosen),
              0);
    CRVDeviceSpecifyDlg::SetTestAnswerer({});
    EXPECT_STREQ(chosen.c_str(), "test-product");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "printer-a.example");
  }
  // The first window was ended (freed); a new one runs with the stored text.
  CRVPrgBar4RW* second = mgr->GetProgressBar();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsStarted());
  EXPECT_STREQ(second->GetText().c_str(), "Importing device settings...");
  // End frees the window, so the manager's pointer is cleared right after it.
  second->End();
  mgr->SetProgressBar(nullptr);
}

TEST_F(TwoServices, DeleteItemOnlyBelowTheTop) {
  CRVItem* top = mgr->GetTopItem();
  CRVTopItem other;
  auto* foreign = new CRVCategoryItem();
  // The foreign item has a parent and a top of its own, so it is refused for belonging to another
  // tree, not for standing alone.
  foreign->SetParent(&other);
  other.AddChild(foreign);
  EXPECT_FALSE(mgr->DeleteItem(nullptr));
  EXPECT_FALSE(mgr->DeleteItem(top));
  EXPECT_FALSE(mgr->DeleteItem(foreign));
  CRVItem* service_b = top->GetChild(1);
  EXPECT_TRUE(mgr->DeleteItem(service_b->GetChild(0)));
  EXPECT_EQ(service_b->GetChildCount(), 0);
  // SetUp registered this item with the service manager. The link is cleared first, so that no
  // pointer to the deleted item stays behind there.
  CRVServiceMgr::GetInstance()->SetServiceItem(nullptr, &b);
  EXPECT_TRUE(mgr->DeleteItem(service_b));
  EXPECT_EQ(top->GetChildCount(), 1);
}

TEST(TreeMgrInstance, DestroyClearsTheInstance) {
  CRVTreeMgr* first = CRVTreeMgr::GetInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Initialize());
  EXPECT_EQ(CRVTreeMgr::GetInstance(), first);
  EXPECT_EQ(first->SetTopItem(new CRVTopItem()), nullptr);
  first->Destroy();
  // A new, empty manager; never the freed one's memory.
  CRVTreeMgr* second = CRVTreeMgr::GetInstance();
  ASSERT_NE(second, nullptr);
  // The state is compared, not the two pointers: the allocator may give the new manager the
  // address of the freed one.
  EXPECT_EQ(second->GetTopItem(), nullptr);
  EXPECT_EQ(second->GetUpdatedItemCount(), 0);
  // Leaves no instance behind for the tests that follow in this process.
  second->Destroy();
}
