// A shared-attribute schema of arbitrary bytes read against a fixed
// property map: the schema is loaded, its mapping applied for a fixed
// device type, the values loaded and every leaf read.  Every failure must be
// a result code (or the documented long thrown by a read), never a crash,
// a hang or a leak.
#include "rvcommonui/CSAReader.h"
#include "rvcommonui/CShareAttrib.h"

#include <OemKit.h>
#include <fd/hive.h>
#include <fd/registry.h>
#include <rvcommon/CRVCommonService.h>
#include <rvcommon/CRVCommonServiceTarget.h>
#include <rvcommon/CRVCommonTarget.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr char kName[] = "Fuzz.xml";
constexpr char kDeviceType[] = "1.3.6.1.4.1.99.1";
std::string g_folder;

class Service : public CRVCommonService {
 public:
  Service() {
    auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
    root->append(new CRVPropertyMapString("Owner", "alice"));
    root->append(new CRVPropertyMapNumberSigned("Count", -4));
    auto* users = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, "Users");
    for (int i = 0; i < 3; ++i) {
      auto* entry = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Entry");
      entry->append(new CRVPropertyMapString("Name", "n"));
      entry->append(new CRVPropertyMapBool("Admin", i == 0));
      users->append(entry);
    }
    root->append(users);
    target = std::make_unique<CRVCommonServiceTarget>("T1", root);
  }
  qvstd::CQVString GetServiceName() const override { return "Fuzz"; }
  NRVResult::ECode GetServiceTargetList(CRVServiceTargetList& out) override {
    out.Append(target.get());
    return NRVResult::kSuccess;
  }
  std::unique_ptr<CRVCommonServiceTarget> target;
};

// Opens the reader's steps to the fuzzer.
class Reader : public CSAReader {
 public:
  Reader() : CSAReader(kName) {}
  using CSAReader::SetTarget;
};

void read_all(CShareAttrib* a) {
  if (!a) return;
  try {
    if (auto* s = dynamic_cast<CShareAttribString*>(a)) (void)static_cast<qvstd::CQVString>(*s);
    if (auto* b = dynamic_cast<CShareAttribBool*>(a)) (void)static_cast<bool>(*b);
    if (auto* l = dynamic_cast<CShareAttribLong*>(a)) (void)static_cast<long>(*l);
  } catch (long) {
  }
  if (auto* list = dynamic_cast<CShareAttribList*>(a))
    for (long i = 0; i < list->length(); ++i) read_all((*list)[i]);
  if (auto* st = dynamic_cast<CShareAttribStruct*>(a)) {
    // Members are reached by name; a missing one is null.
    (void)(*st)["Name"];
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  g_folder = base + "/rvcommonui-safuzz-" + std::to_string(::getpid());
  std::filesystem::create_directories(g_folder + "/Attr");
  ::setenv("FLEETDESK_LOG", (g_folder + "/log").c_str(), 1);
  ::setenv("FLEETDESK_ETC", (g_folder + "/etc").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  fd::registry::Key key;
  key.create(HKEY_LOCAL_MACHINE, NOemKit::c_lpszProductRegKey);
  key.set_string("DataDir", g_folder);
  static Service service;
  CSAProvider::getInstance()->RegisterSA(kName, &service);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen((g_folder + "/Attr/" + kName).c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Reader reader;
  CRVCommonTarget target;
  target.SetTargetID("T1");
  target.SetDeviceType(kDeviceType);
  if (reader.SetTarget(target) != 0) return 0;
  CShareAttrib* tree = nullptr;
  if (reader.SuckData(&tree) == 0) {
    read_all(tree);
    CShareAttrib::Release(tree);
  }
  return 0;
}
