// Result messages of setting operations: which nodes make a line, how they
// are named, and how several targets are joined.
#include "service_support.h"

#include <rvcommon/CRVDisplayPropertyMapCreator.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <gtest/gtest.h>

using namespace service_test;
using qvstd::CQVString;
using PM = CRVPropertyMap;

namespace {

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(loaded.Init(world), NRVResult::kSuccess);
    id = world.AddDevice(kProduct, "10.0.0.1");
    ASSERT_EQ(loaded.service->AddServiceTarget(id.c_str(), IRVServiceTarget::Active, false), NRVResult::kSuccess);
    target = loaded.Target(0);
    auto* hosts = Node("Root/Hosts")->getPropertyMapListOrStruct();
    auto* host = new CRVPropertyMapListOrStruct(PM::Structure, "Host");
    host->append(new CRVPropertyMapString("Address", "10.1.1.1"));
    host->append(new CRVPropertyMapNumberUnsigned("Port", 21));
    hosts->append(host);
  }
  PM* Node(const char* path) { return target->GetPropertyMap()->getNodeByPath(path); }
  void Fail(const char* path, int result) { Node(path)->setSettingResult(static_cast<PM::ESettingResultType>(result)); }
  std::string Format(PM* map, bool with_target_name, bool containers, bool lists, bool parents, bool list_names) {
    CQVString out = "stale";
    EXPECT_EQ(service()->FormatNotifyMsg(target, map, out, with_target_name, containers, lists, parents, list_names),
              NRVResult::kSuccess);
    return out.c_str();
  }
  CRVCommonService* service() { return dynamic_cast<CRVCommonService*>(loaded.service); }

  World world;
  LoadedService loaded;
  std::string id;
  CRVCommonServiceTarget* target = nullptr;
};

TEST_F(Messages, LinesByFlags) {
  PM* root = target->GetPropertyMap();
  EXPECT_EQ(Format(root, false, false, false, false, false), "");  // nothing failed

  // Results that are no failure make no line, whatever the node.
  for (int quiet : {1, 4, 6, 8, 10, 13, 15}) Fail("Root/Name", quiet);
  EXPECT_EQ(Format(root, false, false, false, false, false), "");

  Fail("Root/Paper", 2);
  Fail("Root/Paper/Width", 2);
  Fail("Root/Paper/Height", 2);
  EXPECT_EQ(Format(root, false, false, false, false, false), "Width:failed\nHeight:failed");
  EXPECT_EQ(Format(root, false, true, false, false, false), "Paper:failed\nWidth:failed\nHeight:failed");
  EXPECT_EQ(Format(root, false, false, false, true, false), "Paper:Width:failed\nPaper:Height:failed");
  EXPECT_EQ(Format(Node("Root/Paper/Width"), false, false, false, false, false), "Width:failed");
}

TEST_F(Messages, ListsAndTheirNames) {
  PM* root = target->GetPropertyMap();
  // A failing list whose items did not fail has a line of its own; a list
  // is named only with list names.
  Fail("Root/Hosts", 7);
  EXPECT_EQ(Format(root, false, false, false, false, false), "Error code = 7");
  EXPECT_EQ(Format(root, false, false, false, false, true), "Hosts:Error code = 7");
  // With the target's name, an empty name becomes the target's name.
  CQVString name;
  ASSERT_EQ(CRVDisplayPropertyMapCreator::GetServiceTargetName(target, name), NRVResult::kSuccess);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(Format(root, true, false, false, false, false), std::string(name.c_str()) + ":Error code = 7");

  // A failing leaf inside a list item.
  Fail("Root/Hosts/Host#1", 2);
  Fail("Root/Hosts/Host#1/Port", -5);
  // A list's block of item lines ends with a line feed.
  EXPECT_EQ(Format(root, false, false, false, true, false), "Port:Error code = -5\n");
  EXPECT_EQ(Format(root, false, false, false, true, true), "Hosts:Port:Error code = -5\n");
  // Containers and lists reported: the list's line, the item's (unnamed:
  // no identity column) and the leaf's.
  EXPECT_EQ(Format(root, false, true, true, false, true), "Hosts:Error code = 7\nfailed\nPort:Error code = -5\n");
}

TEST_F(Messages, SeveralTargets) {
  const std::string other = world.AddDevice(kProduct, "10.0.0.2");
  ASSERT_EQ(loaded.service->AddServiceTarget(other.c_str(), IRVServiceTarget::Active, false), NRVResult::kSuccess);
  Fail("Root/Name", 2);
  loaded.Target(1)->GetPropertyMap()->getNodeByPath("Root/Port")->setSettingResult(PM::SettingFailed);
  CRVServiceTargetList list;
  list.Append(loaded.Target(0));
  list.Append(loaded.Target(1));
  CQVString first, second, all;
  ASSERT_EQ(CRVDisplayPropertyMapCreator::GetServiceTargetName(loaded.Target(0), first), NRVResult::kSuccess);
  ASSERT_EQ(CRVDisplayPropertyMapCreator::GetServiceTargetName(loaded.Target(1), second), NRVResult::kSuccess);
  ASSERT_EQ(service()->FormatNotifyMsg(&list, all, false, false, false, false), NRVResult::kSuccess);
  EXPECT_EQ(std::string(all.c_str()),
            std::string(first.c_str()) + ":Name:failed\n" + second.c_str() + ":Port:failed");

  CQVString out = "stale";
  EXPECT_EQ(service()->FormatNotifyMsg(nullptr, target->GetPropertyMap(), out, false, false, false, false, false),
            NRVResult::kInvalidArgument);
  EXPECT_EQ(service()->FormatNotifyMsg(target, nullptr, out, false, false, false, false, false),
            NRVResult::kInvalidArgument);
  // A node the display style does not describe.
  CRVPropertyMapString stray("Stray", "x");
  EXPECT_EQ(service()->FormatNotifyMsg(target, &stray, out, false, false, false, false, false), NRVResult::kBadData);
}

}  // namespace
