// A service's start-up on arbitrary files: the first byte of the input says
// which of the service-target, supported-device-type and default-property
// files the rest replaces (the other two are valid), then a service
// initialises from the folder.  Bad data must give an error code, never a
// crash or a leak, and starting up must write nothing into the folder.
#include <rvcommon/CRVCommonFunctionTarget.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVDeviceTypeMgr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string g_folder;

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

const char* const kFiles[] = {"BLRVServiceTarget.xml", "BLRVSupportedDeviceType.xml", "BLRVDefaultProperty.xml"};

std::string ServiceFolder() { return g_folder + "/Plugin/TestService/"; }

void Write(const std::string& path, const void* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

// Every file of the folder with its size.
std::map<std::string, uintmax_t> Listing() {
  std::map<std::string, uintmax_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(g_folder + "/Plugin"))
    if (entry.is_regular_file()) files[entry.path().string()] = entry.file_size();
  return files;
}

std::string g_valid[3];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  g_folder = base + "/rvcommon-servicefuzz-" + std::to_string(::getpid());
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
  });
  fs::create_directories(g_folder + "/Target/Device");
  fs::create_directories(ServiceFolder());
  ::setenv("FLEETDESK_LOG", (g_folder + "/log").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
  // No device plug-ins here: only the undetermined device type is served,
  // and the stored targets are of that type.
  const std::string type = CRVDeviceTypeMgr::m_strDefaultOID.c_str();
  Write(g_folder + "/Target/Device/BLRVDeviceType.xml", "<DeviceTypeList/>", 17);
  const qvstd::CQVString folder = g_folder.c_str();
  CRVDeviceTypeMgr::GetDeviceTypeMgr(&folder);
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(&folder, &g_observer);
  for (const char* id : {"D1", "D2", "D3"}) targets->AddTarget(CRVCommonTarget::kDevice, id, type.c_str(), id, nullptr);
  fs::copy(RV_SERVICE_DATA, ServiceFolder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  g_valid[0] = "<ServiceTargetList version=\"3.0.3\"/>";
  g_valid[1] = "<List><SupportedDeviceType><OID>" + type + "</OID></SupportedDeviceType></List>";
  std::ifstream in(ServiceFolder() + kFiles[2]);
  g_valid[2].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned chosen = data[0] % 3;
  for (unsigned i = 0; i < 3; ++i) {
    if (i == chosen)
      Write(ServiceFolder() + kFiles[i], data + 1, size - 1);
    else
      Write(ServiceFolder() + kFiles[i], g_valid[i].data(), g_valid[i].size());
  }
  const auto before = Listing();
  auto* service = new Service();
  qvstd::CQVString path = g_folder.c_str();
  service->Initialize(path, nullptr);
  service->destroy();
  if (Listing() != before) std::abort();  // starting up wrote into the folder
  return 0;
}
