// The legacy test device and its factory: one product, "Legacy Test
// Printer", a CPmdLegacyDevice with the steps of its write path opened for
// the tests.  The test device plug-in exports this factory; the test
// program also makes one of its own.
#pragma once

#include "CPmdDeviceFactory.h"
#include "CPmdLegacyDevice.h"

#include <cstring>
#include <new>

namespace legacytest {

inline constexpr const char* kLegacyProduct = "Legacy Test Printer";

class TestLegacyDevice final : public CPmdLegacyDevice {
 public:
  TestLegacyDevice(const char* product, const char* model) : CPmdLegacyDevice(product, model) {}
  using CPmdLegacyDevice::do_reset;
  using CPmdLegacyDevice::lock;
  using CPmdLegacyDevice::unlock;
  using CPmdLegacyDevice::wait_for_startup;
  using CPmdLegacyDevice::wake_up;

 private:
  ~TestLegacyDevice() override = default;
};

class TestLegacyFactory final : public CPmdDeviceFactory {
 public:
  const char* const* get_supported_product_ids() const override {
    static const char* const kIds[] = {kLegacyProduct, nullptr};
    return kIds;
  }
  long get_model_name(const char* product_id, const IPmcNetworkAddress*, const char** model_name) const override {
    if (model_name == nullptr) return -2;
    const bool ours = product_id != nullptr && std::strcmp(product_id, kLegacyProduct) == 0;
    *model_name = ours ? kLegacyProduct : nullptr;
    return ours ? 0 : -1;
  }

 private:
  ~TestLegacyFactory() override = default;
  long create_real_device_object(const char* product_id, CPmdDevice** out) override {
    if (!is_supported_product_id(product_id)) return -1;
    *out = new (std::nothrow) TestLegacyDevice(product_id, kLegacyProduct);
    return *out ? 0 : -3;
  }
  bool is_supported_product_id(const char* product_id) const override {
    return product_id != nullptr && std::strcmp(product_id, kLegacyProduct) == 0;
  }
};

}  // namespace legacytest
