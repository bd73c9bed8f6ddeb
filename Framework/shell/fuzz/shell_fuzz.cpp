// The first byte picks what the rest of the input is: 0 the plug-in list,
// 1 the classification (beside a fixed valid counterpart), 2 the stored
// login password value.  The tree is built without any loadable plug-in
// (the plug-in folder is empty) and message boxes are answered.
#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVTreeGateway.h>
#include <shell/CRVUIMgr.h>
#include <shell/LoginPassword.h>

#include <views/CRVTreeMgr.h>

#include <OemKit.h>
#include <fd/paths.h>
#include <fd/registry.h>
#include <fd/ui_test_seam.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kValidList[] =
    "<L><P><ServicePluginID>DeviceSettingJobTemplate</ServicePluginID><ServiceDisplayName>J</ServiceDisplayName>"
    "<ServiceFunctionType>F</ServiceFunctionType><ServiceTargetType>T</ServiceTargetType><ServiceVisibility>V"
    "</ServiceVisibility><ServicePriority>1</ServicePriority><ServiceFileName>absent</ServiceFileName>"
    "<ServiceIconFileName>i</ServiceIconFileName></P></L>";
const char kValidTree[] =
    "<T><C ServiceClassificationDisplayName='Settings'><S>DeviceSettingJobTemplate</S></C></T>";

std::string g_folder;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void Setup() {
  g_folder = fs::temp_directory_path().string() + "/tleframe_shell_fuzz-" + std::to_string(::getpid());
  fs::create_directories(g_folder + "/plugins");
  fs::create_directories(g_folder + "/etc");
  ::setenv("FLEETDESK_SERVICEDIR", (g_folder + "/plugins").c_str(), 1);
  ::setenv("FLEETDESK_ETC", (g_folder + "/etc").c_str(), 1);
  ::setenv("FLEETDESK_DATA", (g_folder + "/data").c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
  });
  CRVServiceMgr::GetInstance()->Init((g_folder + "/").c_str(), (g_folder + "/").c_str());
}

void Tree(const std::string& list, const std::string& tree) {
  Write(g_folder + "/" + CRVTreeGateway::kPluginListFile, list);
  Write(g_folder + "/" + CRVTreeGateway::kClassificationFile, tree);
  fd::ui::BoxAnswerer boxes;
  CRVTreeGateway* gateway = CRVTreeGateway::GetInstance();
  gateway->ImportPropertyTree((g_folder + "/").c_str());
  gateway->destroy();
  CRVTreeMgr::GetInstance()->Destroy();
  CRVServiceMgr::GetInstance()->destroy();
  CRVServiceMgr::GetInstance()->Init((g_folder + "/").c_str(), (g_folder + "/").c_str());
}

void Password(const std::string& value) {
  fd::registry::Key key;
  if (!key.create(HKEY_LOCAL_MACHINE, NOemKit::GetOemInfoString("ProductRegKey"))) std::abort();
  key.set_string("Password", value);
  CRVController* controller = CRVController::GetInstance();
  controller->ReadUserPassword();
  // Only a value of the older form may hold a readable password; the
  // default password never passes a value that exists.
  if (controller->CheckUserPassword("q-tenor") && !controller->IsOlderFormHeld() &&
      !tleframe::password::IsHashForm(value))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      Tree(rest, kValidTree);
      break;
    case 1:
      Tree(kValidList, rest);
      break;
    default:
      if (rest.size() < 200) Password(rest);
      break;
  }
  return 0;
}
