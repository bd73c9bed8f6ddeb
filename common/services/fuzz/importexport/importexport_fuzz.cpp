// Settings files of any content: the first byte of the input says whether
// the rest is a CSV settings file (parsed and converted into one map per
// device) or an XML settings file (checked and imported into a stand-in
// service, restored when the import fails).  Bad data must give a result
// code, never a crash or a leak; what was imported is exported to a file
// that imports again.
#include <rvcommon/CRVCSVParser.h>
#include <rvcommon/CRVCSVToPropertyMap.h>
#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVImportExport.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_folder;
CRVCommonTargetMgr* g_targets = nullptr;

class Observer : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString&) override {
    return -19;
  }
} g_observer;

class Function : public CRVCommonFunctionTarget {
 public:
  const char* GetTargetFunctionName() override { return "Fuzz"; }
};

class Target : public CRVCommonServiceTarget {
 protected:
  NRVResult::ECode CreateFunctionTarget(IRVFunctionTarget*& out) override {
    out = new Function();
    return NRVResult::kSuccess;
  }
};

// Named as the test service, so that its installation data serve here.
class Service : public CRVCommonService {
 public:
  qvstd::CQVString GetServiceName() const override { return "TestService"; }

 protected:
  NRVResult::ECode CreateServiceTarget(const qvstd::CQVString& id, CRVPropertyMap* map,
                                       IRVServiceTarget*& out) override {
    auto* target = new Target();
    target->SetTargetID(id);
    target->SetPropertyMap(map);
    const NRVResult::ECode rc = target->Initialize(this, nullptr);
    if (rc != NRVResult::kSuccess) {
      target->SetPropertyMap(nullptr);
      target->destroy();
      return rc;
    }
    out = target;
    return NRVResult::kSuccess;
  }
};

void Write(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Csv(const uint8_t* data, size_t size) {
  CRVCSVParser parser;
  if (!parser.parse_text(reinterpret_cast<const char*>(data), static_cast<unsigned>(size))) return;
  CRVCSVToPropertyMap converter;
  converter.setCSVParser(&parser);
  CRVPropertyMap* info = nullptr;
  std::vector<CRVPropertyMap*> maps;
  converter.getPmServiceInfo(info);
  converter.getPmList(maps);
}

void Xml(const uint8_t* data, size_t size) {
  const std::string path = g_folder + "/input.mb1";
  Write(path, data, size);
  auto* service = new Service();
  qvstd::CQVString folder = g_folder.c_str();
  if (service->Initialize(folder, nullptr) == NRVResult::kSuccess) {
    CRVImportExport ie;
    qvstd::CQVString name;
    ie.BackupData(g_targets, service);
    if (ie.ImportServiceFile_CheckServiceInfo(g_targets, service, path.c_str(), name) == NRVResult::kSuccess) {
      if (ie.ImportServiceFile(g_targets, service, path.c_str(), false) != NRVResult::kSuccess) {
        ie.RestoreData(g_targets, service);
      } else {
        // Whatever was imported is exported to a file that imports again.
        const std::string exported = g_folder + "/export.mb1";
        CRVImportExport out;
        if (out.ExportService(g_targets, service, exported.c_str()) == NRVResult::kSuccess) {
          CRVImportExport again;
          if (again.ImportServiceFile_CheckServiceInfo(g_targets, service, exported.c_str(), name) !=
                  NRVResult::kSuccess ||
              again.ImportServiceFile(g_targets, service, exported.c_str(), false) != NRVResult::kSuccess)
            std::abort();
        }
      }
    }
  }
  service->destroy();
  // The next input starts without the managed targets this one added.
  while (g_targets->GetTargetCount() > 0) g_targets->DeleteTarget(0u);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  g_folder = base + "/rvcommon-importexportfuzz-" + std::to_string(::getpid());
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
  });
  const std::string service = g_folder + "/Plugin/TestService/";
  fs::create_directories(g_folder + "/Target/Device");
  fs::create_directories(service);
  ::setenv("FLEETDESK_LOG", (g_folder + "/log").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
  // No device plug-ins here: the undetermined device type is the one the
  // service supports, on the fallback defaults of the test service.
  const std::string type = CRVDeviceTypeMgr::m_strDefaultOID.c_str();
  Write(g_folder + "/Target/Device/BLRVDeviceType.xml", "<DeviceTypeList/>", 17);
  const qvstd::CQVString folder = g_folder.c_str();
  CRVDeviceTypeMgr::GetDeviceTypeMgr(&folder);
  g_targets = CRVCommonTargetMgr::GetTargetMgr(&folder, &g_observer);
  fs::copy(RV_SERVICE_DATA, service, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string supported = "<List><SupportedDeviceType><OID>" + type + "</OID></SupportedDeviceType></List>";
  Write(service + "BLRVSupportedDeviceType.xml", supported.data(), supported.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0)
    Csv(data + 1, size - 1);
  else
    Xml(data + 1, size - 1);
  return 0;
}
