// A per-model device plug-in over the VELM library, as a site builds one:
// its model table (a row without product id, a product id given twice) and
// a model device made in new_device.
#include "CPmdVELMDevice.h"

#include <new>

namespace {

constexpr const char* kVELM = "1.3.6.1.4.1.8072.9999.9999.1.800";
constexpr const char* kVELMSecond = "1.3.6.1.4.1.8072.9999.9999.1.801";

constexpr CPmdVELMDeviceFactory::CModel kModels[] = {
    {nullptr, "VELM Without Id"},
    {kVELM, "VELM Test 800"},
    {kVELM, "VELM Test 800 Again"},
    {kVELMSecond, "VELM Test 801"},
};
constexpr const char* kProductIds[] = {kVELM, kVELMSecond, nullptr};

class CModelDevice final : public CPmdVELMDevice {
 public:
  using CPmdVELMDevice::CPmdVELMDevice;

 protected:
  ~CModelDevice() override = default;
};

class CModelFactory final : public CPmdVELMDeviceFactory {
 public:
  CModelFactory() : CPmdVELMDeviceFactory(kModels, 4, kProductIds) {}

 protected:
  ~CModelFactory() override = default;
  CPmdDevice* new_device(const char* product_id, const char* model_name) override {
    return new (std::nothrow) CModelDevice(product_id, model_name);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) CModelFactory();
  if (result) *result = factory ? 0 : NPmdResult::NO_MEMORY;
  return factory;
}
