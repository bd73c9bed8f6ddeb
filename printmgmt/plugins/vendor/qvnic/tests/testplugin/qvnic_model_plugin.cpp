// A per-model device plug-in over the QVNIC library, as a site builds one:
// one model of each device kind (first generation, third generation,
// international), made by the KCMI model factory.
#include "CPmdKCMIDeviceFactory.h"
#include "CPmdQVNICDevice.h"

#include <new>

namespace {

// Each of the three ids appears in kModels, in kProductIds and in new_device; a change here must
// suit all three uses.
constexpr const char* kQVNIC = "1.3.6.1.4.1.8072.9999.9999.1.700";
constexpr const char* kQVNIC3 = "1.3.6.1.4.1.8072.9999.9999.1.703";
constexpr const char* kQVNICI18N = "1.3.6.1.4.1.8072.9999.9999.1.704";

constexpr CPmdKCMIDeviceFactory::CModel kModels[] = {
    {kQVNIC, "QVNIC Test 700", nullptr, true},
    {kQVNIC3, "QVNIC3 Test 703", nullptr, true},
    {kQVNICI18N, "QVNIC Intl Test 704", nullptr, true},
};
// The factory gets kModels with a count but this list without one, so the null entry must stay
// last.
constexpr const char* kProductIds[] = {kQVNIC, kQVNIC3, kQVNICI18N, nullptr};
constexpr const char* kNoSapCodes[] = {nullptr};

class CModelQVNIC final : public CPmdQVNICDevice {
 public:
  using CPmdQVNICDevice::CPmdQVNICDevice;

 protected:
  // The protected destructor keeps code outside the class from deleting a device directly or
  // placing one on the stack.
  ~CModelQVNIC() override = default;
};

class CModelQVNIC3 final : public CPmdQVNIC3Device {
 public:
  using CPmdQVNIC3Device::CPmdQVNIC3Device;

 protected:
  ~CModelQVNIC3() override = default;
};

class CModelQVNICI18N final : public CPmdQVNICI18NDevice {
 public:
  using CPmdQVNICI18NDevice::CPmdQVNICI18NDevice;

 protected:
  ~CModelQVNICI18N() override = default;
};

class CModelFactory final : public CPmdKCMIDeviceFactory {
 public:
  // The 3 is the number of rows in kModels and must grow with it.
  CModelFactory() : CPmdKCMIDeviceFactory(kModels, 3, kProductIds, kNoSapCodes) {}

 protected:
  ~CModelFactory() override = default;
  CPmdDevice* new_device(const char* product_id, const char* model_name) override {
    // As a std::string the id is compared by its characters, not by pointer; product_id must not
    // be null.
    const std::string id = product_id;
    if (id == kQVNIC) return new (std::nothrow) CModelQVNIC(product_id, model_name);
    if (id == kQVNIC3) return new (std::nothrow) CModelQVNIC3(product_id, model_name);
    // Any id other than the first two ends here, so a further model needs its own test above this
    // line.
    return new (std::nothrow) CModelQVNICI18N(product_id, model_name);
  }
};

}  // namespace

// C linkage keeps the name unmangled, so a loader can look it up as a plain string. RESULT may be
// null; when memory runs out the answer is null and RESULT, if given, holds NO_MEMORY.
extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) CModelFactory();
  if (result) *result = factory ? 0 : NPmdResult::NO_MEMORY;
  return factory;
}
