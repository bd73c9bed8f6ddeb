// The add-on loaded with a malformed model table: the fault is logged with
// its file and line, and no device is served, not even one of a model the
// rows before the fault name.
#include "IKORRINiManagement.h"
#include "IPmdDevice.h"
#include "pmcNetKit.h"

#include "fd/dynlib.h"
#include "fd/paths.h"
#include "fd/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MalformedModelTable, NoDeviceIsServedAndTheLineIsLogged) {
  std::string error;
  void* module = fd::dynlib::open_path(std::string(VXMI_TEST_PLUGINS) + "/libpmvxmitestdev.so", &error);
  ASSERT_NE(module, nullptr) << error;
  auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
  ASSERT_NE(create, nullptr);
  std::unique_ptr<IPmdDeviceFactory, void (*)(IPmdDeviceFactory*)> factory(
      create(nullptr), [](IPmdDeviceFactory* f) { f->destroy(); });
  ASSERT_TRUE(factory);
  IPmcNetworkAddress* at = pmc_create_network_address_from("127.0.0.195", 20231, nullptr);
  ASSERT_NE(at, nullptr);
  IPmdDevice* device = nullptr;
  ASSERT_EQ(factory->create_device_object(at, "vxmi-exact", &device), 0);
  at->release();
  void* out = nullptr;
  EXPECT_EQ(device->create_interface(NKORRINiAddOn::kManagementId, &out), -4);
  EXPECT_EQ(out, nullptr);
  device->destroy();

  const std::string log = fd::test::read_text(fd::paths::log_dir() + "/pm_Pmvxmiaddon.log");
  const std::string file = fd::paths::share_dir() + "/vxmiaddon-models.txt";
  EXPECT_NE(log.find("model file " + file + ", line 3: bad level \"eight\""), std::string::npos) << log;
}

}  // namespace
