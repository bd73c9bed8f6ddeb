// A per-model device plug-in of the QVCMI family.  The same source is built
// once per plug-in with that plug-in's model table (PMD_MODEL_TABLE, a file
// generated from models.txt); PMD_WIDE_SLEEP_RANGE selects the devices whose
// power-save and sleep times run from 0 to 240 minutes.
//
// The plug-in manager loads the plug-in and calls its only export,
// pmd_create_factory.  The models' SAP product codes are read from
// "qvcmi-product-codes.txt" in the share folder when the plug-in is loaded.
#include "CPmdKCMIDeviceFactory.h"
#include "CPmdQVCMIDevice.h"
#include "CPmdQVCMIPrinter.h"
#include "CPmdQVCMIPrinterJob.h"

#include "fd/paths.h"
#include "fd/secret_setting.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>

namespace {

struct CModelRow {
  const char* sys_object_id;
  const char* model_name;
  bool primary;
};
#include PMD_MODEL_TABLE

constexpr std::size_t kRows = std::size(kModelRows);
constexpr const char* kProductCodeFile = "qvcmi-product-codes.txt";
constexpr const char* kFactoryType = "e5547cf6-12bd-49c2-9145-81987ac81b7b";
constexpr long kRestartWaitLimitMs = 180000;

// Filled once when the module is loaded: its handle (add-ons are looked up
// beside this file), the factory's model rows with the SAP product codes of
// the installation, every row's product id and the codes of the primary rows
// (both lists null-terminated).
void* g_module = nullptr;
std::string g_codes[kRows];
CPmdKCMIDeviceFactory::CModel g_models[kRows];
const char* g_product_ids[kRows + 1];
const char* g_sap_codes[kRows + 1];

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Model name -> code from the installed file; lines that are not
// "<model> | <code>" are passed over.
std::map<std::string, std::string> read_product_codes() {
  std::map<std::string, std::string> codes;
  std::ifstream in(fd::paths::share_dir() + "/" + kProductCodeFile);
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) continue;
    const std::string model = trimmed(text.substr(0, bar)), code = trimmed(text.substr(bar + 1));
    if (!model.empty() && !code.empty() && code.find('|') == std::string::npos) codes.emplace(model, code);
  }
  return codes;
}

struct ModuleAttach {
  ModuleAttach() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&g_module), &info) != 0 && info.dli_fname != nullptr) {
      // The module is loaded already: this only finds its handle and gives
      // the extra reference back.
      g_module = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
      if (g_module) dlclose(g_module);
    }
    const std::map<std::string, std::string> codes = read_product_codes();
    std::size_t primaries = 0;
    for (std::size_t i = 0; i < kRows; ++i) {
      const CModelRow& row = kModelRows[i];
      const auto code = row.primary ? codes.find(row.model_name) : codes.end();
      if (code != codes.end()) g_codes[i] = code->second;
      g_models[i] = {row.sys_object_id, row.model_name, g_codes[i].empty() ? nullptr : g_codes[i].c_str(),
                     row.primary};
      g_product_ids[i] = row.sys_object_id;
      if (!g_codes[i].empty()) g_sap_codes[primaries++] = g_codes[i].c_str();
    }
    g_product_ids[kRows] = nullptr;
    g_sap_codes[primaries] = nullptr;
  }
} g_attach;

// The printer of a model device: its job texts are in the character set
// of the device's current localization.
class CPmdModelPrinter final : public CPmdQVCMIPrinter {
 public:
  using CPmdQVCMIPrinter::CPmdQVCMIPrinter;

 protected:
  ~CPmdModelPrinter() override = default;

  long create_job_manager_interface(void** out) const override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    auto* manager = new (std::nothrow) CPmdQVCMIMultiCharSetPrinterJobManager(
        get_device(), printer_index(), host_system_index(), host_system_history_index());
    if (manager == nullptr) return NPmdResult::NO_MEMORY;
    *out = static_cast<IPmdJobManagerInternal*>(manager);
    return 0;
  }
};

class CPmdModelDevice : public CPmdQVCMIDevice {
 public:
  CPmdModelDevice(const char* product_id, const char* model_name) : CPmdQVCMIDevice(product_id, model_name) {
    m_restart_wait_limit = kRestartWaitLimitMs;
  }

  void* get_plugin_handle() const override { return g_module; }

  // 0, or 2 to 60 minutes.
  long validate_power_save_time(long minutes) const override {
    return minutes == 0 || (minutes >= 2 && minutes <= 60) ? 0 : NPmdResult::BAD_ARGUMENT;
  }
  long validate_sleep_time(long minutes) const override { return validate_power_save_time(minutes); }

  long get_pdl(long kind, unsigned long* language) const override {
    if (language == nullptr) return NPmdResult::BAD_ARGUMENT;
    static constexpr long kLanguages[][2] = {{1, 4},    {2, 6},  {5, 37},    {7, 48},   {9, 1001}, {10, 40},
                                             {11, 1005}, {12, 5}, {14, 54}, {15, 1004}, {18, 1}};
    *language = 2;
    for (const auto& row : kLanguages)
      if (row[0] == kind) *language = static_cast<unsigned long>(row[1]);
    return 0;
  }
  long get_interpreter_index(unsigned long language, long* index) const override {
    if (index == nullptr) return NPmdResult::BAD_ARGUMENT;
    static constexpr long kIndexes[][2] = {{1, 18}, {4, 1},   {5, 12},    {6, 2},    {37, 5},   {40, 10},
                                           {48, 7}, {54, 14}, {1001, 9}, {1004, 15}, {1005, 11}};
    for (const auto& row : kIndexes) {
      if (static_cast<unsigned long>(row[0]) == language) {
        *index = row[1];
        return 0;
      }
    }
    return NPmdResult::BAD_ARGUMENT;
  }
  long get_jcl_index() const override { return 12; }

 protected:
  ~CPmdModelDevice() override = default;

  // The KCMI defaults with this family's write and trap community (secret
  // settings with installed defaults; never logged).
  long initialize_default_setting(CPmcSNMPSetting* setting) override {
    long rc = CPmdQVCMIDevice::initialize_default_setting(setting);
    if (rc != 0) return rc;
    const std::string write = fd::secret_setting::value("QVCMIDevice.WriteCommunity");
    if ((rc = setting->set_write_community(write.c_str())) != 0) return rc;
    const std::string trap = fd::secret_setting::value("QVCMIDevice.TrapCommunity");
    return setting->set_trap_community(trap.c_str());
  }

  long create_printer(IPmdObject** out) const override {
    if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
    auto* printer = new (std::nothrow) CPmdModelPrinter(const_cast<CPmdModelDevice*>(this), printer_index(),
                                                        controller_index(), host_system_index(),
                                                        host_system_history_index());
    if (printer == nullptr) return NPmdResult::NO_MEMORY;
    *out = printer;
    return 0;
  }
};

#ifdef PMD_WIDE_SLEEP_RANGE
// Devices whose power-save and sleep times run from 0 to 240 minutes.
class CPmdWideSleepModelDevice final : public CPmdModelDevice {
 public:
  using CPmdModelDevice::CPmdModelDevice;
  long validate_power_save_time(long minutes) const override {
    return minutes >= 0 && minutes <= 240 ? 0 : NPmdResult::BAD_ARGUMENT;
  }

 protected:
  ~CPmdWideSleepModelDevice() override = default;
};
using CPmdPluginDevice = CPmdWideSleepModelDevice;
#else
class CPmdPluginDevice final : public CPmdModelDevice {
 public:
  using CPmdModelDevice::CPmdModelDevice;

 protected:
  ~CPmdPluginDevice() override = default;
};
#endif

class CPmdModelFactory final : public CPmdKCMIDeviceFactory {
 public:
  CPmdModelFactory()
      : CPmdKCMIDeviceFactory(g_models, static_cast<long>(kRows), g_product_ids, g_sap_codes, kFactoryType) {}

 protected:
  ~CPmdModelFactory() override = default;
  CPmdDevice* new_device(const char* product_id, const char* model_name) override {
    return new (std::nothrow) CPmdPluginDevice(product_id, model_name);
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IPmdDeviceFactory* pmd_create_factory(long* result) {
  auto* factory = new (std::nothrow) CPmdModelFactory();
  if (result) *result = factory ? 0 : NPmdResult::NO_MEMORY;
  return factory;
}
