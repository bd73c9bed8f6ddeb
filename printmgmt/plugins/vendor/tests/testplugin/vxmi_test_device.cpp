// A device plug-in for the add-on's tests (libpmvxmitestdev.so): standard-MIB
// devices whose model name follows their product id, so that one plug-in
// gives devices of every model the tests' model file names (and of models
// it does not name).  Add-ons are found beside this file.
#include "CPmdDeviceFactory.h"
#include "CPmdIETFDevice.h"
#include "pmdBase.h"

#include <dlfcn.h>

#include <cstring>
#include <new>

namespace {

// Product id -> model name.
struct CProduct {
  const char* id;
  const char* model;
};
constexpr CProduct kProducts[] = {
    {"vxmi-exact", "Test Opalis"},  {"vxmi-case", "test opalis"},      {"vxmi-sub-a", "Test Sub"},
    {"vxmi-sub-b", "Test Sub"},     {"vxmi-only", "Test Only Sub"},    {"vxmi-level3", "Test Level3"},
    {"vxmi-none", "Test Unknown"},
};

const char* model_of(const char* product_id) {
  if (product_id == nullptr) return nullptr;
  for (const CProduct& p : kProducts)
    if (std::strcmp(p.id, product_id) == 0) return p.model;
  return nullptr;
}

void* own_handle() {
  static void* handle = [] {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&own_handle), &info) == 0 || info.dli_fname == nullptr) return (void*)nullptr;
    // The module is loaded already: this only finds its handle.
    void* h = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h;
  }();
  return handle;
}

class CVxmiTestDevice final : public CPmdIETFDevice {
 public:
  CVxmiTestDevice(const char* product_id, const char* model) : CPmdIETFDevice(product_id, model) {}
  void* get_plugin_handle() const override { return own_handle(); }

 private:
  ~CVxmiTestDevice() override = default;
};

class CVxmiTestFactory final : public CPmdDeviceFactory {
 public:
  const char* const* get_supported_product_ids() const override {
    static const char* const kIds[] = {kProducts[0].id, kProducts[1].id, kProducts[2].id, kProducts[3].id,
                                       kProducts[4].id, kProducts[5].id, kProducts[6].id, nullptr};
    return kIds;
  }
  long get_model_name(const char* product_id, const IPmcNetworkAddress*, const char** model_name) const override {
    if (model_name == nullptr) return NPmdResult::BAD_ARGUMENT;
    *model_name = model_of(product_id);
    return *model_name ? 0 : NPmdResult::REFUSED;
  }

 private:
  ~CVxmiTestFactory() override = default;
  long create_real_device_object(const char* product_id, CPmdDevice** out) override {
    const char* model = model_of(product_id);
    if (model == nullptr) return NPmdResult::REFUSED;
    *out = new (std::nothrow) CVxmiTestDevice(product_id, model);
    return *out ? 0 : NPmdResult::NO_MEMORY;
  }
  bool is_supported_product_id(const char* product_id) const override { return model_of(product_id) != nullptr; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) CVxmiTestFactory();
  if (result) *result = factory ? 0 : NPmdResult::NO_MEMORY;
  return factory;
}
