// The framework's data files on arbitrary bytes: the same input is read as
// the common target file, the device-name setting file and the context
// file (users and other programs may leave anything in the data folder),
// then what was read is written back.  Every failure must be an error
// code, never a crash or a leak.
#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVContextMgr.h>
#include <rvcommon/CRVSettingsMgr.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;

class Observer : public IRVTargetObserver {
 public:
  int NotifyTargetChanged(const CRVCommonTarget&, const CRVCommonTarget&, int) override { return 0; }
  int NotifyNameStyleChanged() override { return 0; }
  int SelectUpgradeDeviceType(const qvstd::CQVString&, const qvstd::CQVString&, EUpgradeType,
                              qvstd::CQVString& chosen) override {
    chosen = "1.2.3";
    return 0;
  }
};

void write(const std::string& name, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen((g_folder + "/Target/Device/" + name).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is such a folder: every write is synced.
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  g_folder = base + "/rvcommon-targetsfuzz-" + std::to_string(::getpid());
  std::filesystem::create_directories(g_folder + "/Target/Device");
  // Log records, settings and the secret key stay in the run's own folder.
  ::setenv("FLEETDESK_LOG", (g_folder + "/log").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
  // The run's folder goes with the run (a memory-backed folder left behind
  // by every run would fill the machine's memory over time).
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write("BLRVCommonTarget.xml", data, size);
  write("BLRVDeviceNameSetting.xml", data, size);
  write("BLRVContext.xml", data, size);
  const qvstd::CQVString folder = g_folder.c_str();
  Observer observer;
  {
    CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(&folder, &observer);
    targets->SaveFile(CRVCommonTarget::kDevice, (g_folder + "/targets-out.xml").c_str());
    delete targets;
  }
  {
    CRVSettingsMgr* settings = CRVSettingsMgr::GetSettingsMgr(&folder, &observer, "");
    settings->SaveFile((g_folder + "/names-out.xml").c_str());
    delete settings;
  }
  {
    CRVContextMgr* contexts = CRVContextMgr::GetContextMgr(&folder);
    contexts->SaveFile((g_folder + "/context-out.xml").c_str());
    delete contexts;
  }
  return 0;
}
