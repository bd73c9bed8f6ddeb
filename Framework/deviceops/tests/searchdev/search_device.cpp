// The device plug-in of the device search's tests: the standard-MIB device
// with an Ethernet object (ifPhysAddress.1), serving the generic product and
// the tests' device types, so that every simulated device found is read
// through it.
#include "CPmdDeviceFactory.h"
#include "CPmdIETFDevice.h"
#include "CPmdIETFPrinterParts.h"
#include "pmdBase.h"

#include <cstring>
#include <new>

namespace {

// The generic product and the device types of the search's tests.
const char* const kIds[] = {"IETF MIB Printer", "1.3.6.1.4.1.8072.9999.77.1", "1.3.6.1.4.1.8072.9999.77.1.5",
                            "1.3.6.1.4.1.8072.9999.77.2", nullptr};

bool Ours(const char* product_id) {
  for (const char* const* id = kIds; product_id != nullptr && *id != nullptr; ++id)
    if (std::strcmp(*id, product_id) == 0) return true;
  return false;
}

class CSearchTestDevice final : public CPmdIETFDevice {
 public:
  CSearchTestDevice(const char* product_id, const char* model_name) : CPmdIETFDevice(product_id, model_name) {}

 protected:
  long create_ethernet(IPmdObject** out) const override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    *out = new (std::nothrow) CPmdIETFEthernet(const_cast<CSearchTestDevice*>(this), "1");
    return *out ? 0 : NPmdResult::NO_MEMORY;
  }

 private:
  ~CSearchTestDevice() override = default;
};

class CSearchTestFactory final : public CPmdDeviceFactory {
 public:
  CSearchTestFactory() : CPmdDeviceFactory(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY) {}
  const char* const* get_supported_product_ids() const override {
    return kIds;
  }
  long get_model_name(const char* product_id, const IPmcNetworkAddress*, const char** model_name) const override {
    if (model_name == nullptr) return NPmdResult::BAD_ARGUMENT;
    const bool ours = Ours(product_id);
    *model_name = ours ? "Search Test Model" : nullptr;
    return ours ? 0 : NPmdResult::REFUSED;
  }

 private:
  ~CSearchTestFactory() override = default;
  long create_real_device_object(const char* product_id, CPmdDevice** out) override {
    if (!is_supported_product_id(product_id)) return NPmdResult::REFUSED;
    *out = new (std::nothrow) CSearchTestDevice(product_id, "Search Test Model");
    return *out ? 0 : NPmdResult::NO_MEMORY;
  }
  bool is_supported_product_id(const char* product_id) const override {
    return Ours(product_id);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) CSearchTestFactory();
  if (result) *result = factory ? 0 : NPmdResult::NO_MEMORY;
  return factory;
}
