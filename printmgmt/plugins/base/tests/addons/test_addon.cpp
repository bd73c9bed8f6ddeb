// A test add-on; TEST_ADDON_MODE picks its behaviour:
//   1 serves "test-iid-serve" and "test-iid-two", -4 for anything else;
//   2 answers -2 for "test-iid-two", -4 for anything else;
//   3 answers -4 for everything;
//   4 refuses every device (would serve "test-iid-refused" if asked);
//   5 serves "test-iid-junk" (installed under a name that must not load).
#include "IPmdDevice.h"
#include "pmd_test_device.h"

#include <dlfcn.h>

#include <cstring>
#include <new>
#include <string>

#define ADDON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class CAddOnObject final : public pmdtest::ITestAddOnObject {
 public:
  explicit CAddOnObject(const char* iid) : m_name(iid) {}
  const char* name() const override { return m_name.c_str(); }
  std::string module_path() const override {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&pmd_create_interface_marker), &info);
    return info.dli_fname ? info.dli_fname : "";
  }
  void destroy() override { delete this; }
  static void pmd_create_interface_marker() {}

 private:
  std::string m_name;
};

long serve(const char* iid, void** out) {
  auto* object = new (std::nothrow) CAddOnObject(iid);
  if (object == nullptr) return -3;
  *out = static_cast<pmdtest::ITestAddOnObject*>(object);
  return 0;
}

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

ADDON_EXPORT bool pmd_is_supported_device(IPmdDevice* device) { return device != nullptr && TEST_ADDON_MODE != 4; }

ADDON_EXPORT long pmd_create_interface(const char* iid, IPmdDevice* device, void** out) {
  if (iid == nullptr || device == nullptr || out == nullptr) return -2;
  switch (TEST_ADDON_MODE) {
    case 1:
      if (is(iid, "test-iid-serve") || is(iid, "test-iid-two")) return serve(iid, out);
      return -4;
    case 2: return is(iid, "test-iid-two") ? -2 : -4;
    case 4: return is(iid, "test-iid-refused") ? serve(iid, out) : -4;
    case 5: return is(iid, "test-iid-junk") ? serve(iid, out) : -4;
    default: return -4;
  }
}
