// The service object: the texts of setting results, its menus, icons and
// the command routing that needs no device.
#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVAttributeDisplayStyleFile.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVDisplayPropertyMapCreator.h>
#include <rvcommon/CRVMenuItem.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>

#include <fd/dynlib.h>
#include <fd/testsupport.h>

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

QApplication& app() {
  // Static because QApplication holds on to argc and argv by reference. The instance is created at
  // the first call and never deleted, so later calls get the same object.
  static int argc = 1;
  static char name[] = "rvuijobtpl_test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

TEST(JTService, SettingResultTexts) {
  CRVDSJTService service;
  // The texts are compared character by character, so trailing blanks, the double space and the
  // lone "\r\n" in some of them are part of the expectation.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {4, "Task Line Sheet is saved to device."},
      {7, "Task Line Sheet cannot be retrieved.  "},
      {11, "Task Line Sheet cannot be deleted.  "},
      {13, "Task Line Sheet is retrieved."},
      {17,
       "Communication with the device failed. \nMake sure the device is switched on, its IP address / host name is "
       "correct, and the SNMP settings on this tool and on the device is the same."},
      {18, "Device type is incorrect. \nChange the device type in \"Device Identity Info\" and try again."},
      {21, "Device settings are different from the old \r\ndata maintained by the application.  "},
      {26, "Task Line Sheet cannot be set up for device that does not have scanner feature."},
      {37, "Settings cannot be configured because the device is in use. Please try again later."},
      {44,
       "Communication with the device failed.  \nMake sure the device SOAP port is running and the SOAP/HTTP port "
       "numbers are the same on the device and Task Line Editor."},
      {3, ""},
      {20, ""},
      {45, ""},
  };
  for (const auto& c : cases) {
    // The old content shows that codes without a text (3, 20, 45) really clear the string instead
    // of leaving it alone. They still return kSuccess.
    qvstd::CQVString text = "stale";
    EXPECT_EQ(service.GetCodeString(c.code, text), NRVResult::kSuccess);
    EXPECT_STREQ(text.c_str(), c.text) << "code " << c.code;
  }
}

TEST(JTService, LoadsThroughItsFactoriesWithIconsAndName) {
  // A QPixmap cannot be made without an application object, so this has to come before the icons
  // are requested.
  app();
  fd::dynlib::Handle module = fd::dynlib::open_in(FD_BUILD_LIBDIR, "rvuijobtpl.dll");
  ASSERT_TRUE(module);
  // The module is loaded at run time and its factories are looked up by exported name; a renamed
  // export fails here and not at link time.
  auto create = fd::dynlib::function<PFN_CreateRVService>(module, kCreateRVServiceName);
  ASSERT_TRUE(create);
  using PFN_CreateTarget = IRVServiceTarget* (*)();
  auto create_target = fd::dynlib::function<PFN_CreateTarget>(module, "CreateRVServiceTarget");
  ASSERT_TRUE(create_target);
  IRVService* service = create();
  ASSERT_TRUE(service);
  EXPECT_STREQ(service->GetServiceName().c_str(), "DeviceSettingJobTemplate");
  EXPECT_EQ(static_cast<int>(service->GetServiceTargetType()), 0);
  for (int type : {0, 16}) {
    // GetIcon hands out an untyped handle that is really a QPixmap. The test only looks at it and
    // does not free it.
    auto* pixmap = reinterpret_cast<QPixmap*>(service->GetIcon(static_cast<IRVService::EIconType>(type)));
    ASSERT_TRUE(pixmap) << type;
    EXPECT_EQ(pixmap->size(), QSize(16, 16));
  }
  // An icon type without a picture gives null, not a placeholder.
  EXPECT_FALSE(service->GetIcon(static_cast<IRVService::EIconType>(1)));
  EXPECT_FALSE(service->GetBitmap());
  EXPECT_TRUE(service->IsSearchMethodSupported(static_cast<IRVService::ESearchMethodType>(1)));
  EXPECT_FALSE(service->IsSearchMethodSupported(static_cast<IRVService::ESearchMethodType>(2)));
  IRVServiceTarget* target = create_target();
  ASSERT_TRUE(target);
  // Both objects go back through destroy() before the module is closed, because their code lives
  // in the module and would be gone afterwards.
  target->destroy();
  service->destroy();
  fd::dynlib::close(module);
}

TEST(JTService, ContextMenuForOneAndSeveralTargets) {
  CRVDSJTService service;
  CRVDSJTServiceTarget first, second;
  CRVServiceTargetList targets;
  CRVMenuItemList menu;
  // An item already in the menu tells the two outcomes apart: a refused call must leave it there,
  // a successful one must replace it.
  menu.Append(CRVMenuItem(7, "kept", true, false, false, CRVMenuItem::MenuNoCheck));
  // No target at all is refused with -12.
  EXPECT_EQ(service.GetSTContextMenu(targets, menu), static_cast<NRVResult::ECode>(-12));
  EXPECT_EQ(menu.GetItemCount(), 1u);

  targets.Append(&first);
  ASSERT_EQ(service.GetSTContextMenu(targets, menu), NRVResult::kSuccess);
  const struct {
    int id;
    const char* text;
    bool separator;
  } one[] = {{30201, "New &Task Line Sheet...", false},
             {30205, "Delete Task Lin&e Sheet", false},
             {30206, "Task &Line Sheet Settings...", false},
             {0, "", true},
             {30207, "I&mport Task Line Sheet...", false}};
  // This has to be an ASSERT: the loop below reads the menu at each index of the table, so a
  // shorter menu must stop the test first.
  ASSERT_EQ(menu.GetItemCount(), std::size(one));
  for (unsigned i = 0; i < std::size(one); ++i) {
    const CRVMenuItem* item = menu.GetItem(i);
    EXPECT_EQ(item->IsSeperator(), one[i].separator) << i;
    // A separator has no command, so its id and caption are not compared.
    if (one[i].separator) continue;
    EXPECT_EQ(item->GetID(), one[i].id);
    EXPECT_STREQ(item->GetCaption().c_str(), one[i].text);
    EXPECT_TRUE(item->IsEnable());
  }

  // With two targets only the delete command remains, and the five items of the previous call are
  // gone.
  targets.Append(&second);
  ASSERT_EQ(service.GetSTContextMenu(targets, menu), NRVResult::kSuccess);
  ASSERT_EQ(menu.GetItemCount(), 1u);
  EXPECT_EQ(menu.GetItem(0)->GetID(), 30205);
  EXPECT_STREQ(menu.GetItem(0)->GetCaption().c_str(), "Delete Task Lin&e Sheet");
  // The list holds addresses of objects on the stack, so it is emptied before its own destructor
  // runs.
  targets.RemoveAll();
}

TEST(JTService, CommandsWithoutSelectionOrUnknown) {
  CRVDSJTService service;
  // A null selection fails even for a command the service knows, while an unknown command below
  // succeeds without doing anything, even with an empty list.
  EXPECT_EQ(service.OnCommand(30201, 0), NRVResult::kFailed);
  CRVServiceTargetList targets;
  // The selection travels as the address of the list in a long, so the list has to stay alive
  // during the call.
  EXPECT_EQ(service.OnCommand(12345, reinterpret_cast<long>(&targets)), NRVResult::kSuccess);
}

}  // namespace

// The shipped display style names the device columns the views show for
// each target (device type, software version, address) beside the list.
TEST(JTService, ShippedDisplayStyleHasTheTargetColumns) {
  CRVAttributeDisplayStyle* raw = nullptr;
  ASSERT_EQ(CRVAttributeDisplayStyleFile::GetAttributeDisplayStyle(
                FD_SOURCE_DIR "/services/jobtemplate/rvuijobtpl/data/BLRVAttributeDisplayStyle.xml",
                "DeviceSettingJobTemplate", raw),
            NRVResult::kSuccess);
  // Ownership is taken only after the load has succeeded; until then raw is null.
  std::unique_ptr<CRVAttributeDisplayStyle> style(raw);
  const struct {
    const char* name;
    const char* shown;
  } columns[] = {{"DeviceType", "Device Type"},
                 {"SoftwareVersion", "Software Version"},
                 {"Address", "IP Address / Host Name"},
                 {"JobTemplateList", "Task Line Sheet List"}};
  for (const auto& c : columns) {
    // The node found is part of the style tree, which frees it, so it must not be deleted or used
    // after style.
    CRVAttributeDisplayStyle* node = nullptr;
    ASSERT_EQ(CRVDisplayPropertyMapCreator::GetADSNode(style.get(), c.name, node), NRVResult::kSuccess) << c.name;
    // The lookup goes by the internal name, the comparison by the text the user sees.
    EXPECT_STREQ(node->getDisplayName().c_str(), c.shown);
    EXPECT_TRUE(node->getVisible()) << c.name;
  }
}

// Every installed model of the per-model device plug-ins has its own
// defaults, whose supported-OID list accepts the templates of that model
// (either product id) and not those of another model: without them the
// fallback's empty list refused every template imported or pasted to such a
// device.
TEST(JTService, ShippedDefaultsAcceptTheTemplatesOfEachPluginModel) {
  // Every device type is accepted here, so the answer of the service cannot keep the manager from
  // looking up a type.
  struct AllTypes : CRVCommonService {
    bool IsDeviceTypeSupported(const qvstd::CQVString&) override { return true; }
  } service;
  CRVDefaultPropertyMgr defaults(&service);
  ASSERT_EQ(defaults.Initialize(FD_SOURCE_DIR "/services/jobtemplate/rvuijobtpl/data/BLRVDefaultProperty.xml"),
            NRVResult::kSuccess);
  // Collects the supported OIDs of one device type. A failed lookup, a missing map or a missing
  // list gives an empty set, which then fails the test, because a type has to accept at least its
  // own templates.
  auto accepted = [&](const std::string& device_type) {
    std::set<std::string> oids;
    CRVPropertyMap* map = nullptr;
    if (defaults.GetPropertyMapByID(device_type.c_str(), map) != NRVResult::kSuccess || !map) return oids;
    CRVPropertyMap* list = map->getNodeByPath("Root/Limitation/SupportOIDList");
    auto* items = list ? list->getPropertyMapListOrStruct() : nullptr;
    for (unsigned i = 0; items && i < items->count(); ++i) {
      qvstd::CQVString value;
      // Entries without a string value are passed over.
      if (CRVPropertyMapService::getValueString((*items)[i], value)) oids.insert(value.c_str());
    }
    return oids;
  };
  // The installed device types served by the per-model plug-ins, each with
  // the model (device version) it belongs to.
  const std::string types = fd::test::read_text(FD_SOURCE_DIR "/common/services/data/BLRVDeviceType.xml");
  // Returns the text between the first opening tag of that name and the closing tag after it, or
  // an empty string without an opening tag. In "<OID>1.2</OID>" the tag begins at 0, the value at
  // 0 + 3 + 2 = 5, and the closing tag at 8, so three characters are taken.
  auto field = [](const std::string& text, const std::string& name) {
    const std::size_t begin = text.find("<" + name + ">");
    if (begin == std::string::npos) return std::string();
    const std::size_t from = begin + name.size() + 2;
    return text.substr(from, text.find("</" + name + ">", from) - from);
  };
  std::map<std::string, std::string> model_of;
  // Searching on from at + 1 steps past the current tag; from at itself the same block would be
  // found for ever.
  for (std::size_t at = types.find("<DeviceType>"); at != std::string::npos; at = types.find("<DeviceType>", at + 1)) {
    const std::string block = types.substr(at, types.find("</DeviceType>", at) - at);
    // rfind with position 0 tests for a prefix without searching further. An OID listed twice is
    // kept once, with the model of its later block.
    if (field(block, "OID").rfind("1.3.6.1.4.1.253.", 0) == 0) model_of[field(block, "OID")] = field(block, "DeviceVersion");
  }
  // Guards against an empty pass: if the file were not parsed, the loops below would have nothing
  // to compare.
  ASSERT_GE(model_of.size(), 18u);
  for (const auto& [type, model] : model_of) {
    const std::set<std::string> oids = accepted(type);
    // A template carries its device's type as machine OID; a value of the
    // list that begins with it accepts it.
    for (const auto& [other, other_model] : model_of) {
      // (clang 14 refuses a lambda that captures a structured binding)
      const std::string& prefix = other;
      const bool takes =
          std::any_of(oids.begin(), oids.end(), [&](const std::string& v) { return v.rfind(prefix, 0) == 0; });
      // Each pair is checked in both directions, at least 18 x 18 = 324 combinations, so a list
      // that is too wide fails just like one that is too narrow.
      EXPECT_EQ(takes, other_model == model) << type << " taking a template of " << other;
    }
  }
}
