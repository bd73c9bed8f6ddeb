// Reading arbitrary bytes as the device-type file of a data folder, then
// asking the manager every kind of look-up over what it read.  A bad entry
// must stop the read with an error code, never crash or leak.
#include <rvcommon/CRVDeviceType.h>
#include <rvcommon/CRVDeviceTypeMgr.h>
#include <rvcommon/CRVQVStringList.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using qvstd::CQVString;
namespace fs = std::filesystem;

namespace {

class Manager : public CRVDeviceTypeMgr {
 public:
  explicit Manager(const std::string& folder) : CRVDeviceTypeMgr(folder.c_str()) {}
};

std::string g_folder;
std::string g_file;

void remove_folder() {
  std::error_code ec;
  fs::remove_all(g_folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = "/tmp/rvcommon-devicetype-fuzz-" + std::to_string(::getpid());
  fs::create_directories(g_folder + "/Target/Device");
  fs::create_directories(g_folder + "/plugins");
  fs::create_directories(g_folder + "/log");
  // No installed file to copy over the input, no device plug-ins, and the
  // log kept out of the user's folders.
  ::setenv("FLEETDESK_SHAREDIR", (g_folder + "/share").c_str(), 1);
  ::setenv("FLEETDESK_PLUGINDIR", (g_folder + "/plugins").c_str(), 1);
  ::setenv("FLEETDESK_DATA", g_folder.c_str(), 1);
  ::setenv("FLEETDESK_LOG", (g_folder + "/log").c_str(), 1);
  g_file = g_folder + "/Target/Device/" + CRVDeviceTypeMgr::STR_DEVICETYPE_FILENAME.c_str();
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(g_file.c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  Manager mgr(g_folder);
  const unsigned int count = mgr.GetDeviceTypeCount();
  CRVDeviceTypeList all;
  if (mgr.GetDeviceTypeList(all) != NRVResult::kSuccess || all.GetItemCount() != count) std::abort();
  CRVDeviceType type;
  for (unsigned int i = 0; i < count; ++i) {
    if (mgr.GetDeviceTypeByIndex(i, type) != NRVResult::kSuccess) std::abort();
    const CQVString id = type.GetDeviceTypeID();
    if (id.empty()) continue;
    CRVDeviceType same;
    if (mgr.GetDeviceTypeByID(id, same) != NRVResult::kSuccess) std::abort();
    CQVString best;
    if (mgr.GetCompatibleDeviceType(id + ".1", best) != NRVResult::kSuccess) std::abort();
    CRVQVStringList later;
    mgr.GetFutureCompatibleDeviceTypes(id, later);
    mgr.IsUpgradableOID(id);
    (void)type.GetDeviceTypeName();
  }
  if (mgr.GetDeviceTypeByIndex(count, type) == NRVResult::kSuccess) std::abort();
  return 0;
}
