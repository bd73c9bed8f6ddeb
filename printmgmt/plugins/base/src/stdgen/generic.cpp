// The generic device plug-in for printers managed through the standard MIBs
// only: one product id, "IETF MIB Printer"; the model name is the printer's
// own description, read once; add-ons are found beside this plug-in.
#include "CPmdDeviceFactory.h"
#include "CPmdIETFDevice.h"
#include "pmdBase.h"
#include "pmmDevShared.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace {

constexpr const char* kProductId = "IETF MIB Printer";

// The handle of this module, taken when the module is loaded.
void* g_module = nullptr;

struct ModuleAttach {
  ModuleAttach() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&g_module), &info) == 0 || info.dli_fname == nullptr) return;
    // The module is loaded already: this only finds its handle and gives the
    // extra reference back.
    g_module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (g_module) dlclose(g_module);
  }
} g_attach;

class CPmdGenericIETFDevice final : public CPmdIETFDevice {
 public:
  CPmdGenericIETFDevice(const char* product_id, const char* model_name) : CPmdIETFDevice(product_id, model_name) {}

  // The product name of the first successful read (asked again until one
  // succeeds with a text), else the model name given at construction.
  const char* get_model_name() const override {
    std::lock_guard<CPmcCriticalSection> g(m_model_lock);
    if (m_model.empty()) read_model_name();
    return m_model.empty() ? CPmdIETFDevice::get_model_name() : m_model.c_str();
  }

  void* get_plugin_handle() const override { return g_module; }

 private:
  ~CPmdGenericIETFDevice() override = default;

  void read_model_name() const {
    IPmcPtrList<unsigned long>* ids = pmd_create_property_id_list();
    if (ids == nullptr) return;
    unsigned long id = NPmdDeviceProperty::PRODUCT_NAME;
    IPmcPtrList<CGetPropertyResult>* results = nullptr;
    if (ids->add_tail(&id) == 0 && get_property_list(ids, &results) == 0 && results != nullptr) {
      CPmdListWalker<CGetPropertyResult> walk(results);
      while (const CGetPropertyResult* r = walk.next()) {
        if (r->id != NPmdDeviceProperty::PRODUCT_NAME || r->result != 0) continue;
        m_model.assign(r->data.text_bytes(), r->data.text_length());
        break;
      }
    }
    if (results) results->release();
    ids->release();
  }

  mutable CPmcCriticalSection m_model_lock;
  mutable std::string m_model;
};

class CPmdGenericIETFDeviceFactory final : public CPmdDeviceFactory {
 public:
  CPmdGenericIETFDeviceFactory() : CPmdDeviceFactory(NPmdInterfaceId::SNMP_USER_DEVICE_FACTORY) {}

  const char* const* get_supported_product_ids() const override {
    static const char* const kIds[] = {kProductId, nullptr};
    return kIds;
  }

  // The product id's own text for the one product (exact case), else null.
  long get_model_name(const char* product_id, const IPmcNetworkAddress*, const char** model_name) const override {
    if (model_name == nullptr) return NPmdResult::BAD_ARGUMENT;
    const bool ours = product_id != nullptr && std::strcmp(product_id, kProductId) == 0;
    *model_name = ours ? kProductId : nullptr;
    return ours ? 0 : NPmdResult::REFUSED;
  }

 private:
  ~CPmdGenericIETFDeviceFactory() override = default;

  long create_real_device_object(const char* product_id, CPmdDevice** out) override {
    if (!is_supported_product_id(product_id)) return NPmdResult::REFUSED;
    *out = new (std::nothrow) CPmdGenericIETFDevice(product_id, kProductId);
    return *out ? 0 : NPmdResult::NO_MEMORY;
  }

  bool is_supported_product_id(const char* product_id) const override {
    const char* model = nullptr;
    get_model_name(product_id, nullptr, &model);
    return model != nullptr;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) CPmdGenericIETFDeviceFactory();
  if (result) *result = factory ? 0 : NPmdResult::NO_MEMORY;
  return factory;
}
