/*
 * Binds the entry points of an optional library to global function pointers through one table of
 * names and slots. load() walks that table and records the module only when every entry was found;
 * unload() closes the module and clears the record. Both run under one lock, but calls through the
 * pointers do not take it, so callers must keep unload() from overlapping with them. The version
 * text comes from the product settings under a lock of its own and needs no loaded library.
 */
#include "blkvsLibrary.h"

#include "CPmcCriticalSection.h"
#include "OemKit.h"
#include "fd/dynlib.h"
#include "fd/paths.h"

#include <cstring>
#include <mutex>
#include <string>

namespace NBrightlineSDK::NKvsLibrary {

PFN_KvsInitialize KvsInitialize = nullptr;
PFN_KvsEnd KvsEnd = nullptr;
PFN_KvsOpen KvsOpen = nullptr;
PFN_KvsClose KvsClose = nullptr;
PFN_KvsDeviceList KvsDeviceList = nullptr;
PFN_KvsBoxList KvsBoxList = nullptr;
PFN_KvsDocList KvsDocList = nullptr;
PFN_KvsGetTiffFile KvsGetTiffFile = nullptr;
PFN_KvsGetImgFile KvsGetImgFile = nullptr;
PFN_KvsDocDelete KvsDocDelete = nullptr;
PFN_KvsCancel KvsCancel = nullptr;
PFN_KvsSetDiskPath KvsSetDiskPath = nullptr;
PFN_KvsSetPassword KvsSetPassword = nullptr;
PFN_KvsSetHostInfo KvsSetHostInfo = nullptr;
PFN_KvsSetOption KvsSetOption = nullptr;
PFN_KvsGetOptions KvsGetOptions = nullptr;
PFN_KvsInqLocal KvsInqLocal = nullptr;
PFN_KvsDelLocal KvsDelLocal = nullptr;
PFN_KvsGetDeviceName KvsGetDeviceName = nullptr;
PFN_KvsGetProductName KvsGetProductName = nullptr;
PFN_KvsIsLocalNetworkDevice KvsIsLocalNetworkDevice = nullptr;
PFN_KvsGetDeviceType KvsGetDeviceType = nullptr;
PFN_KvsSetHostsFile KvsSetHostsFile = nullptr;
PFN_KvsGetDocDate KvsGetDocDate = nullptr;

namespace {

// Entry names in binding order, with the variable each one fills.
struct Binding {
  const char* name;
  void** slot;
};
// The variable's name doubles as the exported name, so the two must match exactly. A new entry
// point needs a row here as well as its definition, or its pointer stays null.
#define KVS_BIND(n) {#n, reinterpret_cast<void**>(&n)}
const Binding kBindings[] = {
    KVS_BIND(KvsInitialize), KVS_BIND(KvsEnd), KVS_BIND(KvsOpen), KVS_BIND(KvsClose),
    KVS_BIND(KvsDeviceList), KVS_BIND(KvsBoxList), KVS_BIND(KvsDocList), KVS_BIND(KvsGetTiffFile),
    KVS_BIND(KvsGetImgFile), KVS_BIND(KvsDocDelete), KVS_BIND(KvsCancel), KVS_BIND(KvsSetDiskPath),
    KVS_BIND(KvsSetPassword), KVS_BIND(KvsSetHostInfo), KVS_BIND(KvsSetOption), KVS_BIND(KvsGetOptions),
    KVS_BIND(KvsInqLocal), KVS_BIND(KvsDelLocal), KVS_BIND(KvsGetDeviceName), KVS_BIND(KvsGetProductName),
    KVS_BIND(KvsIsLocalNetworkDevice), KVS_BIND(KvsGetDeviceType), KVS_BIND(KvsSetHostsFile),
    KVS_BIND(KvsGetDocDate),
};
#undef KVS_BIND

CPmcCriticalSection g_module_lock;
// This handle, not the state of the pointers, tells whether the library is loaded.
fd::dynlib::Handle g_module = nullptr;
CPmcCriticalSection g_version_lock;
std::string g_version;

// The scan driver's version as the product settings give it (up to 15
// characters and the terminating zero in a 16-byte buffer).
void GetScanDriverVersion(char* buffer, std::size_t size) {
  const char* text = NOemKit::GetOemInfoString("ScanDriverVersion");
  // strncpy writes no terminating zero when the text fills all 15 places, hence the next line. A
  // missing setting becomes an empty text.
  std::strncpy(buffer, text ? text : "", size - 1);
  buffer[size - 1] = '\0';
}

}  // namespace

bool load() {
  std::lock_guard<CPmcCriticalSection> g(g_module_lock);
  // Loads are not counted: a second call succeeds at once, and a single unload() ends the use for
  // everyone.
  if (g_module != nullptr) return true;
  // Only from the product's own library folder, never a search path.
  fd::dynlib::Handle module = fd::dynlib::open_in(fd::paths::lib_dir(), "qvkvs12.dll");
  if (module == nullptr) return false;
  for (const Binding& b : kBindings) {
    *b.slot = fd::dynlib::symbol(module, b.name);
    if (*b.slot == nullptr) {
      fd::dynlib::close(module);
      return false;
    }
  }
  g_module = module;
  return true;
}

bool unload() {
  std::lock_guard<CPmcCriticalSection> g(g_module_lock);
  if (g_module == nullptr) return true;
  fd::dynlib::close(g_module);
  g_module = nullptr;
  return false;
}

const char* get_product_version() {
  std::lock_guard<CPmcCriticalSection> g(g_version_lock);
  if (g_version.empty()) {
    char buffer[16] = {};
    GetScanDriverVersion(buffer, sizeof buffer);
    g_version = buffer;
  }
  // A non-empty text is never assigned again, so the pointer returned for it stays valid after the
  // lock is released.
  return g_version.c_str();
}

}  // namespace NBrightlineSDK::NKvsLibrary
