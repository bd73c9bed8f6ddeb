// The plug-in as a loaded library: its log, its resource module and the two
// factories the main program looks up by name.
#include <rvuijobtpl/CRVDSJTService.h>
#include <rvuijobtpl/CRVDSJTServiceTarget.h>
#include <rvuijobtpl/JTServiceCommon.h>

#include <BlLogging.h>

#include <fd/paths.h>
#include <fd/resource.h>

#include <mutex>
#include <new>
#include <string>

namespace rvuijobtpl {

BlLogging& Log() {
  // Made on first use and never destroyed: destructors of other static
  // objects may still log at process exit.
  static BlLogging* log = [] {
    auto* l = new BlLogging;
    l->LogStart("Ravelin_JobTemplate");
    return l;
  }();
  return *log;
}

namespace {

// The resource module beside this library, loaded once; null when missing
// (texts then read as "", the failure is logged once).
fd::resource::Handle Resources() {
  static std::once_flag once;
  static fd::resource::Handle module = nullptr;
  std::call_once(once, [] {
    std::string error;
    module = fd::resource::load_beside(reinterpret_cast<const void*>(&Resources), "rvuijobtplres", &error);
    // Linked into a program (the tests) rather than loaded as a plug-in:
    // the product's library folder.
    if (!module) module = fd::resource::load(fd::paths::lib_dir(), "rvuijobtplres", &error);
    if (!module) Log().LogWrite(1, "Resource library rvuijobtplres not loaded: %s", error.c_str());
  });
  return module;
}

}  // namespace

qvstd::CQVString LoadText(unsigned id) {
  std::string text;
  if (!fd::resource::load_string(Resources(), id, text)) return qvstd::CQVString();
  return qvstd::CQVString(text.c_str());
}

std::string LoadIcon(unsigned id) {
  std::string bytes;
  if (!fd::resource::load_picture(Resources(), fd::resource::Picture::kIcon, id, bytes)) return {};
  return bytes;
}

}  // namespace rvuijobtpl

RV_SERVICE_FACTORY IRVService* CreateRVService() { return new (std::nothrow) CRVDSJTService(); }

RV_SERVICE_FACTORY IRVServiceTarget* CreateRVServiceTarget() { return new (std::nothrow) CRVDSJTServiceTarget(); }
