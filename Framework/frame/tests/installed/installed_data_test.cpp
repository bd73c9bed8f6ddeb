// The installed data as the program reads them: an installation of this
// build in a private prefix, read through the product's own readers (the
// device-type manager, the version organizer, the device plug-in manager
// over the installed plug-ins, the editor's capability adapter over the
// installed model map, the default-property and display-style readers).
#include "e2e_support.h"

#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVAttributeDisplayStyleFile.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVDeviceVersion.h>
#include <rvcommon/CRVDisplayPropertyMapCreator.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVSoftwareVersionOrganizer.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <IKORRINiManagement.h>
#include <IPmcPtrList.h>
#include <IPmdDevice.h>
#include <fd/dynlib.h>
#include <fd/testsupport.h>
#include <pmcNetKit.h>
#include <pmmPlugHost.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qvstd::CQVString;

namespace {

constexpr const char* kServiceFolder = "/var/lib/fleetdesk/Plugin/DeviceSettingJobTemplate/";
// The per-model device plug-ins of the installation.
constexpr const char* kModelPlugins[] = {"libpmmz3320.so", "libpmmy1020.so", "libpmmz3340.so"};

// The job-template service's files read by the service base, as the
// service's Initialize reads them.
class InstalledService : public CRVCommonService {
 public:
  using CRVCommonService::LoadSupportedDeviceTypes;
};

// An installation of this build, the device-type manager over its data
// (copied into an empty data folder, as at a user's first start) and its
// device plug-ins; the environment points at it while the test runs.
class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<fd::e2e::Installation>(root_.path());
    share_ = std::make_unique<fd::test::ScopedEnv>("FLEETDESK_SHAREDIR", installation_->share());
    plugins_ = std::make_unique<fd::test::ScopedEnv>("FLEETDESK_PLUGINDIR", Lib() + "/devices");
    fs::create_directories(root_.file("data/Target/Device"));
    const CQVString data = root_.file("data").c_str();
    types_.reset(CRVDeviceTypeMgr::GetDeviceTypeMgr(&data));
    ASSERT_NE(types_, nullptr);
    ASSERT_EQ(types_->GetInitializeState(), NRVResult::kSuccess);
  }
  void TearDown() override { types_.reset(); }

  std::string Lib() const { return installation_->prefix() + "/lib/fleetdesk"; }
  std::string ServiceFile(const char* name) const { return installation_->prefix() + kServiceFolder + name; }

  // The device types the job-template service is offered.
  std::vector<CRVDeviceType> Offered() {
    InstalledService service;
    EXPECT_EQ(service.LoadSupportedDeviceTypes(ServiceFile("BLRVSupportedDeviceType.xml").c_str()),
              NRVResult::kSuccess);
    CRVDeviceTypeList list;
    EXPECT_EQ(service.GetSupportedDeviceTypeList(list), NRVResult::kSuccess);
    return Items(list);
  }
  static std::vector<CRVDeviceType> Items(const CRVDeviceTypeList& list) {
    std::vector<CRVDeviceType> out(list.GetItemCount());
    for (unsigned int i = 0; i < list.GetItemCount(); ++i) list.GetItem(i, out[i]);
    return out;
  }

  fd::test::TempDir root_{"fdinstalled"};
  std::unique_ptr<fd::e2e::Installation> installation_;
  std::unique_ptr<fd::test::ScopedEnv> share_, plugins_;
  std::unique_ptr<CRVDeviceTypeMgr> types_;
};

template <typename T>
struct Destroy {
  void operator()(T* p) const {
    if (p) p->destroy();
  }
};
using PluginManager = std::unique_ptr<IPmmPluginManager, Destroy<IPmmPluginManager>>;

// The plug-in manager over FOLDER, loaded.
PluginManager LoadedPlugins(const std::string& folder) {
  fd::test::ScopedEnv plugins("FLEETDESK_PLUGINDIR", folder);
  PluginManager manager(pmd_create_plugin_manager(nullptr));
  if (manager && manager->load() != 0) manager.reset();
  return manager;
}

std::vector<std::string> ProductIds(IPmmPluginManager& manager) {
  std::vector<std::string> ids;
  IPmcPtrList<char>* list = nullptr;
  if (manager.get_supported_product_ids(&list) != 0 || list == nullptr) return ids;
  if (IPmcPosition* at = list->create_head_position(nullptr)) {
    for (char* id = list->get_data(at); id; list->get_next(at), id = list->get_data(at)) ids.emplace_back(id);
    list->destroy_position(at);
  }
  list->release();
  return ids;
}

// What the version lists of the device-type dialogs offer for TYPES: each
// choice's shown names ("device version / software version") and the type
// identifier the dialog makes of it.
std::map<std::string, std::string> Choices(const CRVDeviceTypeList& types) {
  CRVSoftwareVersionOrganizer organizer;
  EXPECT_EQ(organizer.Initialize(types), NRVResult::kSuccess);
  std::map<std::string, std::string> choices;
  for (int d = 0; d < organizer.GetDeviceVersionCount(); ++d) {
    CRVDeviceVersion* device = organizer.GetDeviceVersion(d);
    if (device->GetSoftwareVersionCount() == 0) {
      choices[device->GetDeviceVersion().c_str()] = device->GetDeviceVersionName().c_str();
      continue;
    }
    for (int s = 0; s < device->GetSoftwareVersionCount(); ++s) {
      CRVSoftwareVersion* software = device->GetSoftwareVersion(s);
      choices[CRVSoftwareVersionOrganizer::GetDeviceTypeOID(device, software).c_str()] =
          std::string(device->GetDeviceVersionName().c_str()) + " / " + software->GetSoftwareVersionName().c_str();
    }
  }
  return choices;
}

// The names of every node of the property map NODE.
void Names(const CRVPropertyMap* node, std::set<std::string>& out) {
  if (node == nullptr) return;
  out.insert(const_cast<CRVPropertyMap*>(node)->getAttrNameWithoutNo().c_str());
  if (auto* group = const_cast<CRVPropertyMap*>(node)->getPropertyMapListOrStruct())
    for (unsigned i = 0; i < group->count(); ++i) Names((*group)[i], out);
}

// Every name the display style NODE names, with its path.
void StyleNames(const CRVAttributeDisplayStyle* node, std::vector<std::pair<std::string, std::string>>& out) {
  out.emplace_back(node->getAttrName().c_str(), node->getFullPath().c_str());
  for (unsigned i = 0; i < node->count(); ++i) StyleNames((*node)[i], out);
}

// A grouped device type's identifier is its device version, a dot and its
// software version, so that what the dialogs show and what they store
// agree; a type without device version stands for itself.
TEST_F(InstalledTree, EveryDeviceTypeIsWhatItsVersionsMakeOfIt) {
  CRVDeviceTypeList all;
  ASSERT_EQ(types_->GetDeviceTypeList(all), NRVResult::kSuccess);
  ASSERT_GT(all.GetItemCount(), 0u);
  for (const CRVDeviceType& type : Items(all)) {
    const CQVString oid = type.GetDeviceTypeID();
    CQVString device_version = "unset", software_version = "unset";
    ASSERT_EQ(CRVSoftwareVersionOrganizer::GetVersionInfo(oid, device_version, software_version), NRVResult::kSuccess)
        << oid.c_str();
    if (!type.GetDeviceVersion().empty()) {
      EXPECT_EQ(device_version, type.GetDeviceVersion()) << oid.c_str();
      EXPECT_EQ(software_version, type.GetSoftwareVersion()) << oid.c_str();
    }
    CRVDeviceVersion device;
    device.SetDeviceVersion(device_version);
    CRVSoftwareVersion software;
    software.SetSoftwareVersion(software_version);
    EXPECT_STREQ(CRVSoftwareVersionOrganizer::GetDeviceTypeOID(&device, &software).c_str(), oid.c_str())
        << type.GetDeviceTypeName().c_str() << ": device version " << device_version.c_str() << ", software version "
        << software_version.c_str();
  }
}

// Every product id of the per-model plug-ins is a device type of its own and
// a choice of the version lists, and every choice stores the type whose
// names it shows.
TEST_F(InstalledTree, EveryProductIdOfTheModelPluginsIsAChoiceThatStoresItself) {
  const std::string folder = root_.file("model-plugins");
  fs::create_directories(folder);
  for (const char* name : kModelPlugins) fs::create_symlink(Lib() + "/devices/" + name, folder + "/" + name);
  PluginManager plugins = LoadedPlugins(folder);
  ASSERT_NE(plugins, nullptr);
  ASSERT_EQ(plugins->get_factory_count(), std::size(kModelPlugins));
  const std::vector<std::string> ids = ProductIds(*plugins);
  ASSERT_EQ(ids.size(), 18u);

  CRVDeviceTypeList offered;
  for (const CRVDeviceType& type : Offered()) offered.Append(type);
  const std::map<std::string, std::string> choices = Choices(offered);
  for (const std::string& id : ids) {
    CRVDeviceType type;
    EXPECT_EQ(types_->GetDeviceTypeByID(id.c_str(), type), NRVResult::kSuccess) << id;
    EXPECT_EQ(choices.count(id), 1u) << id << " is no choice of the version lists";
  }
  for (const auto& [oid, shown] : choices) {
    CRVDeviceType stored;
    ASSERT_EQ(types_->GetDeviceTypeByID(oid.c_str(), stored), NRVResult::kSuccess)
        << "the choice \"" << shown << "\" stores " << oid << ", which is no device type";
    const std::string names = stored.GetDeviceVersion().empty()
                                  ? std::string(stored.GetDeviceTypeName().c_str())
                                  : std::string(stored.GetDeviceVersionName().c_str()) + " / " +
                                        stored.GetSoftwareVersionName().c_str();
    EXPECT_EQ(names, shown) << "the choice \"" << shown << "\" stores " << oid << ", \"" << names << "\"";
  }
}

// For every type the job-template service is offered the editor has a model
// (its capability adapter accepts the type) and the management-service
// add-on hands out its management interface for a device of that type.
TEST_F(InstalledTree, EveryOfferedTypeHasAnEditorModelAndAManagementInterface) {
  std::string error;
  fd::dynlib::Handle adapter = fd::dynlib::open_path(Lib() + "/libtldevadapter.so", &error);
  ASSERT_NE(adapter, nullptr) << error;
  auto init = fd::dynlib::function<int (*)(const char*)>(adapter, "TLA_Init");
  auto term = fd::dynlib::function<void (*)()>(adapter, "TLA_Term");
  ASSERT_TRUE(init && term);
  PluginManager plugins = LoadedPlugins(Lib() + "/devices");
  ASSERT_NE(plugins, nullptr);
  long rc = 0;
  std::unique_ptr<IPmcNetworkAddress, void (*)(IPmcNetworkAddress*)> address(
      pmc_create_network_address(&rc), [](IPmcNetworkAddress* a) { if (a) a->release(); });
  ASSERT_TRUE(address && address->set_host("127.0.0.1") == 0);

  const std::vector<CRVDeviceType> offered = Offered();
  ASSERT_FALSE(offered.empty());
  for (const CRVDeviceType& type : offered) {
    const std::string oid = type.GetDeviceTypeID().c_str();
    EXPECT_EQ(init(oid.c_str()), 0) << oid << " (" << type.GetDeviceTypeName().c_str() << ") has no editor model";
    term();
    void* part = nullptr;
    if (plugins->query_interface(oid.c_str(), NPmdInterfaceId::ROOT, &part) != 0 || part == nullptr) {
      ADD_FAILURE() << oid << " (" << type.GetDeviceTypeName().c_str() << ") is served by no device plug-in";
      continue;
    }
    IPmdDevice* made = nullptr;
    ASSERT_EQ(static_cast<IPmdDeviceFactory*>(part)->create_device_object(address.get(), oid.c_str(), &made), 0)
        << oid;
    std::unique_ptr<IPmdDevice, Destroy<IPmdDevice>> device(made);
    void* management = nullptr;
    EXPECT_EQ(device->create_interface(NKORRINiAddOn::kManagementId, &management), 0)
        << oid << " (model " << device->get_model_name() << ") has no row of the management-service add-on";
    if (management) static_cast<IKORRINiManagement*>(management)->destroy();
  }
  fd::dynlib::close(adapter);
}

// The default-property file names only installed device types, and the
// display style names only keys of the job-template tree and target columns.
TEST_F(InstalledTree, DefaultsAndDisplayStyleNameWhatIsInstalled) {
  InstalledService service;
  CRVDefaultPropertyMgr defaults(&service);
  ASSERT_EQ(defaults.Initialize(ServiceFile("BLRVDefaultProperty.xml").c_str()), NRVResult::kSuccess);
  ASSERT_GT(defaults.GetDefaultCount(), 0u);
  std::set<std::string> keys = {
      CRVDisplayPropertyMapCreator::m_strAttrNameAddress.c_str(),
      CRVDisplayPropertyMapCreator::m_strAttrNameDeviceType.c_str(),
      CRVDisplayPropertyMapCreator::m_strAttrNameSoftwareVersion.c_str()};
  for (unsigned int i = 0; i < defaults.GetDefaultCount(); ++i) {
    CRVDeviceTypeDefault* entry = nullptr;
    ASSERT_EQ(defaults.GetDefaultByIndex(i, entry), NRVResult::kSuccess);
    CRVQVStringList ids;
    entry->GetDeviceTypeIDList(ids);
    CQVString id;
    for (unsigned int k = 0; ids.GetItem(k, id); ++k) {
      CRVDeviceType type;
      if (id.empty()) continue;  // the fallback default
      EXPECT_EQ(types_->GetDeviceTypeByID(id, type), NRVResult::kSuccess) << id.c_str();
    }
    Names(entry->GetDefaultPropertyMap(), keys);
  }
  for (const char* key : {NRVJobTemplateKey::kJobTemplate, NRVJobTemplateKey::kIdentifier, NRVJobTemplateKey::kName,
                          NRVJobTemplateKey::kDescription, NRVJobTemplateKey::kOwnerType, NRVJobTemplateKey::kOwner,
                          NRVJobTemplateKey::kCreationDateTime, NRVJobTemplateKey::kModifiedDateTime,
                          NRVJobTemplateKey::kMailboxIn, NRVJobTemplateKey::kInstructionFile,
                          NRVJobTemplateKey::kRelationID})
    keys.insert(key);

  CRVAttributeDisplayStyle* read = nullptr;
  ASSERT_EQ(CRVAttributeDisplayStyleFile::GetAttributeDisplayStyle(ServiceFile("BLRVAttributeDisplayStyle.xml").c_str(),
                                                                   "DeviceSettingJobTemplate", read),
            NRVResult::kSuccess);
  std::unique_ptr<CRVAttributeDisplayStyle> style(read);
  ASSERT_NE(style, nullptr);
  std::vector<std::pair<std::string, std::string>> named;
  StyleNames(style.get(), named);
  EXPECT_GT(named.size(), 3u);
  for (const auto& [name, path] : named) EXPECT_EQ(keys.count(name), 1u) << path;
}

}  // namespace
