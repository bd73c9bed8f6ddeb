// The add-on beside the generic standard-MIB plug-in: the model name the
// device reads from its printer's description (hrDeviceDescr of an snmpsim
// agent) decides whether it is served and at which level.
#include "IKORRINiManagement.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kCommunity = "kestra";  // the standard device's installed default
constexpr const char* kProduct = "IETF MIB Printer";

TEST(GenericPlugin, TheDescribedModelDecides) {
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsimd is not installed";
  std::string error;
  void* module = fd::dynlib::open_path(std::string(VXMI_TEST_GENERIC) + "/libpmstdgen.so", &error);
  ASSERT_NE(module, nullptr) << error;
  auto create = fd::dynlib::function<PFN_pmd_create_factory>(module, "pmd_create_factory");
  ASSERT_NE(create, nullptr);
  std::unique_ptr<IPmdDeviceFactory, void (*)(IPmdDeviceFactory*)> factory(
      create(nullptr), [](IPmdDeviceFactory* f) { f->destroy(); });
  ASSERT_TRUE(factory);

  struct Case {
    const char* host;
    const char* source;  // snmprec of the plug-in base's tests
    const char* probe;   // its sysName
    const char* model;
    long result;
    unsigned long level;
  };
  const Case cases[] = {
      {"127.0.0.196", "ietf_mfp", "mfp-name", "FD Multi 9000", 0, 3},
      // No printer row: the product id's own name, which the table lacks.
      {"127.0.0.197", "ietf_bare", "bare-name", kProduct, -4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    pmdtest::SimAgent sim(c.host, c.source, kCommunity, c.probe);
    ASSERT_TRUE(sim.up());
    auto at = pmdtest::address(c.host, sim.port());
    IPmdDevice* raw = nullptr;
    ASSERT_EQ(factory->create_device_object(at.get(), kProduct, &raw), 0);
    pmdtest::Device device(raw);
    EXPECT_STREQ(device->get_model_name(), c.model);
    void* out = nullptr;
    EXPECT_EQ(device->create_interface(NKORRINiAddOn::kManagementId, &out), c.result);
    if (c.result != 0) continue;
    ASSERT_NE(out, nullptr);
    auto* management = static_cast<IKORRINiManagement*>(out);
    EXPECT_EQ(management->get_service_level(), c.level);
    management->destroy();
  }
}

}  // namespace
