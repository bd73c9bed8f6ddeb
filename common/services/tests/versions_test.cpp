// Device versions, their organizer, the generation test, service-target
// lists and the simple adjust context.
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceVersion.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/CRVSimpleAdjustContext.h>
#include <rvcommon/CRVSoftwareVersionOrganizer.h>

#include "target_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qvstd::CQVString;
using DV = CRVDeviceVersion;

namespace {

// Software version texts in list order, so one comparison checks the count, the order and the
// content.
std::vector<std::string> texts(const CRVDeviceVersion& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.GetSoftwareVersionCount(); ++i)
    out.push_back(v.GetSoftwareVersion(i)->GetSoftwareVersion().c_str());
  return out;
}

// The version takes over each new record, which is why nothing here deletes them. The records get
// an empty name.
CRVDeviceVersion version_of(const CQVString& oid, std::vector<const char*> software) {
  CRVDeviceVersion v;
  v.SetDeviceVersion(oid);
  for (const char* s : software) v.Append(new CRVSoftwareVersion(s, ""));
  return v;
}

TEST(DeviceVersion, ListOrderAndDefaultChoice) {
  CRVDeviceVersion v = version_of("x", {"10", "9", "2"});
  EXPECT_EQ(v.GetSoftwareVersion(-1), nullptr);
  EXPECT_EQ(v.GetSoftwareVersion(3), nullptr);
  // The text must be wrapped in CQVString to select the lookup by text; a plain 9 would be taken
  // as an index.
  EXPECT_EQ(v.GetSoftwareVersion(CQVString("9")), v.GetSoftwareVersion(1));
  v.Sort(true);
  EXPECT_EQ(texts(v), (std::vector<std::string>{"10", "2", "9"}));  // text order
  v.Sort(false);
  EXPECT_EQ(texts(v), (std::vector<std::string>{"9", "2", "10"}));
  EXPECT_FALSE(v.InsertAt(0, nullptr));
  auto refused = std::make_unique<CRVSoftwareVersion>();
  // Valid positions run from 0 to the count inclusive. With three records 3 appends and 4 is
  // refused, so the caller gives up its pointer only when the call returns true.
  EXPECT_FALSE(v.InsertAt(4, refused.get()));  // refused: not taken, still the caller's
  auto* extra = new CRVSoftwareVersion("1", "");
  EXPECT_TRUE(v.InsertAt(3, extra));
  EXPECT_TRUE(v.RemoveAt(3));
  EXPECT_FALSE(v.RemoveAt(3));
  CRVDeviceVersion copy(v);
  EXPECT_NE(copy.GetSoftwareVersion(0), v.GetSoftwareVersion(0));  // own records
  EXPECT_EQ(texts(copy), texts(v));

  // Rows of device, software list and expected index. For CSTR_OID_r130 and CSTR_OID_s110 the
  // index is that of "3": {"4", "3", "2"} gives 1. Without a "3", or for the other two devices, it
  // is 0. CSTR_OID_r130 and CSTR_OID_R130 are different constants, told apart only by case.
  const struct {
    CQVString device;
    std::vector<const char*> software;
    int index;
  } cases[] = {
      {DV::CSTR_OID_r130, {"4", "3", "2"}, 1}, {DV::CSTR_OID_r130, {"4", "2"}, 0}, {DV::CSTR_OID_r130, {"4"}, 0},
      {DV::CSTR_OID_s110, {"4", "3"}, 1},      {"1.3.6.1.4.1.297.1.11.93.1.21.9.1", {"4", "3"}, 0},
      {DV::CSTR_OID_R130, {"4", "3"}, 0},
  };
  for (const auto& c : cases) {
    const CRVDeviceVersion version = version_of(c.device, c.software);
    EXPECT_EQ(DV::DefaultIndexAdjust(&version), c.index) << c.device.c_str();
  }
  // The count and three positions are fixed here, with 17 the last valid index. Inserting or
  // reordering an entry of CSTR_MORROW breaks these checks.
  EXPECT_EQ(DV::MORROW_DEVICE_COUNT, 18);
  EXPECT_EQ(DV::CSTR_MORROW[0], DV::CSTR_OID_R130);
  EXPECT_EQ(DV::CSTR_MORROW[6], DV::CSTR_OID_R130PL);
  EXPECT_EQ(DV::CSTR_MORROW[17], DV::CSTR_OID_S110PL2);
}

// A service target that knows only its ID, with null as the base's second argument.
class ServiceTarget : public CRVCommonServiceTarget {
 public:
  explicit ServiceTarget(const CQVString& id) : CRVCommonServiceTarget(id, nullptr) {}
};

TEST(DeviceVersion, GenerationOfAServiceTarget) {
  EXPECT_FALSE(DV::IsMorrowDevice(nullptr));
  ServiceTarget nobody("D0");
  EXPECT_FALSE(DV::IsMorrowDevice(&nobody));  // no target manager
  // Declared before the manager that receives its address, so it is destroyed after it.
  target_test::Observer observer;
  const std::string folder = target_test::fresh_folder("versions");
  std::filesystem::create_directories(folder + "/Target/Device");
  const CQVString path = folder.c_str();
  // IsMorrowDevice is given no manager, so the answers for the two targets depend on this one
  // existing while they are asked.
  std::unique_ptr<CRVCommonTargetMgr> mgr(CRVCommonTargetMgr::GetTargetMgr(&path, &observer));
  CRVCommonTarget version_only, member;
  // AddTarget fills its last argument, whose ID is needed below; hence the fatal assertions.
  ASSERT_EQ(mgr->AddTarget(CRVCommonTarget::kDevice, DV::CSTR_OID_r130, "10.0.0.1", version_only), 0);
  ASSERT_EQ(mgr->AddTarget(CRVCommonTarget::kDevice, "1.3.6.1.4.1.297.1.11.93.1.21.8.2.3", "10.0.0.2", member), 0);
  ServiceTarget a(version_only.GetTargetID()), b(member.GetTargetID());
  // CSTR_OID_r130 counts in DefaultIndexAdjust but is not enough here.
  EXPECT_FALSE(DV::IsMorrowDevice(&a));
  EXPECT_TRUE(DV::IsMorrowDevice(&b));
  // Still false with a manager present, as no target was added under the ID "D0".
  EXPECT_FALSE(DV::IsMorrowDevice(&nobody));
  CRVCommonTarget through_base;
  // The service target was built from an ID alone, so the address has to come from the manager's
  // record.
  EXPECT_EQ(b.GetTarget(through_base), NRVResult::kSuccess);
  EXPECT_EQ(through_base.GetAddress(), "10.0.0.2");
}

TEST(SoftwareVersionOrganizer, GroupsTheDeviceTypes) {
  // Arguments are the type's ID and name, then text and name of the device version, then text and
  // name of the software version.
  auto type = [](const char* id, const char* name, const char* dv, const char* dvn, const char* sv, const char* svn) {
    CRVDeviceType t(id, name, false);
    t.SetDeviceVersion(dv);
    t.SetDeviceVersionName(dvn);
    t.SetSoftwareVersion(sv);
    t.SetSoftwareVersionName(svn);
    return t;
  };
  CRVDeviceTypeList list;
  // Four types make two device versions. The first three share "9.1": the first name given, "Model
  // A", stays, and the repeated software "1" is entered once. The fourth has no device version, so
  // its own ID and name stand in and it gets no software.
  list.Append(type("9.1.2", "A2", "9.1", "Model A", "2", "Firmware 2"));
  list.Append(type("9.1.1", "A1", "9.1", "Ignored", "1", "Firmware 1"));
  list.Append(type("9.1.1b", "A1b", "9.1", "", "1", "Again"));
  list.Append(type("8.8", "Plain", "", "", "", ""));
  CRVSoftwareVersionOrganizer organizer;
  ASSERT_EQ(organizer.Initialize(list), NRVResult::kSuccess);
  ASSERT_EQ(organizer.GetDeviceVersionCount(), 2);
  CRVDeviceVersion* a = organizer.GetDeviceVersion(CQVString("9.1"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetDeviceVersionName(), "Model A");
  EXPECT_EQ(texts(*a), (std::vector<std::string>{"2", "1"}));
  organizer.SortSoftwareVersion(true);
  EXPECT_EQ(texts(*a), (std::vector<std::string>{"1", "2"}));
  CRVDeviceVersion* plain = organizer.GetDeviceVersion(1);
  EXPECT_EQ(plain->GetDeviceVersion(), "8.8");
  EXPECT_EQ(plain->GetDeviceVersionName(), "Plain");
  EXPECT_EQ(plain->GetSoftwareVersionCount(), 0);
  EXPECT_EQ(organizer.GetDeviceVersion(2), nullptr);

  const CRVSoftwareVersion empty, one("1", "");
  // The result is joined from the two texts with a dot, not looked up: "9.1" and "1" give "9.1.1".
  // An empty side drops out together with the dot, while a null software version gives empty text.
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetDeviceTypeOID(a, &one), "9.1.1");
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetDeviceTypeOID(plain, nullptr), "");
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetDeviceTypeOID(plain, &empty), "8.8");
  CRVDeviceVersion no_text;
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetDeviceTypeOID(&no_text, &one), "1");
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetDeviceTypeOID(&no_text, &empty), "");

  CQVString device = "kept", software = "kept";
  // Fails because no device types are set up yet; the object made next supplies them. Both this
  // failure and kNotFound leave the outputs as they were.
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetVersionInfo("1.1", device, software), NRVResult::kFailed);
  target_test::Types types;
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetVersionInfo("7.7", device, software), NRVResult::kNotFound);
  EXPECT_EQ(device, "kept");
  EXPECT_EQ(CRVSoftwareVersionOrganizer::GetVersionInfo("1.1", device, software), NRVResult::kSuccess);
  EXPECT_EQ(device, "1.1");
  EXPECT_EQ(software, "");
}

TEST(ServiceTargetList, HoldsPointersOnly) {
  // These live on the stack, so the list must never delete what it holds.
  ServiceTarget a("A"), b("B");
  CRVServiceTargetList list;
  EXPECT_FALSE(list.Append(nullptr));
  EXPECT_TRUE(list.Append(&a));
  EXPECT_TRUE(list.InsertAt(1, &b));
  EXPECT_FALSE(list.InsertAt(3, &b));
  EXPECT_FALSE(list.InsertAt(0, nullptr));
  EXPECT_EQ(list[1], &b);
  EXPECT_EQ(list.GetItem(2), nullptr);
  EXPECT_FALSE(list.RemoveAt(2));
  // Later entries move down, so the second target is now at index 0.
  EXPECT_TRUE(list.RemoveAt(0));
  EXPECT_EQ(list.GetItem(0), &b);
}

TEST(SimpleAdjustContext, CopiesAndKind) {
  CRVSimpleAdjustContext c;
  EXPECT_EQ(c.GetOperation(), CRVSimpleAdjustContext::kNone);
  c.SetOperation(CRVSimpleAdjustContext::kUpgradeStoredData);
  c.SetFileVersion("3.0.2");
  c.SetClearPasswordStatus(true);
  // Makes both sides of the assignment one object; the values set above must survive it, which the
  // checks on the copy confirm.
  const CRVSimpleAdjustContext& self = c;
  c = self;  // changes nothing
  CRVSimpleAdjustContext copy(c);
  EXPECT_EQ(copy.GetOperation(), CRVSimpleAdjustContext::kUpgradeStoredData);
  EXPECT_EQ(copy.GetFileVersion(), "3.0.2");
  EXPECT_TRUE(copy.GetClearPasswordStatus());
  // Asked through the base type, the object must still report its real class: it is a kind of
  // itself and of its base, but not of the import context.
  const CRVAdjustContext& base = copy;
  EXPECT_TRUE(base.IsKindOf(&CRVSimpleAdjustContext::classCRVSimpleAdjustContext));
  EXPECT_TRUE(base.IsKindOf(&CRVAdjustContext::classCRVAdjustContext));
  EXPECT_FALSE(base.IsKindOf(&CRVImportAdjustContext::classCRVImportAdjustContext));
  EXPECT_STREQ(base.GetRuntimeClass()->m_lpszClassName, "CRVSimpleAdjustContext");
}

}  // namespace
