/*
 * Serves the library's display strings out of its resource module. The first LoadCommonString call
 * builds one static Module, which loads the resource module and copies the strings with ids 0 to
 * 63; later ids are looked up in the loaded module on each call.
 */
#include "CommonResources.h"

#include <fd/resource.h>

#include <array>
#include <optional>
#include <string>

namespace rvcommon {
namespace {

// The first strings are read once: value texts ask for them per node.
constexpr unsigned kCached = 64;

struct Module {
  Module() : handle(fd::resource::load_beside(reinterpret_cast<const void*>(&LoadCommonString), "rvcommonres")) {
    std::string text;
    for (unsigned id = 0; id < kCached; ++id) {
      if (fd::resource::load_string(handle, id, text)) cached[id] = text;
    }
  }
  ~Module() {
    if (handle) fd::resource::free(handle);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  fd::resource::Handle handle;
  std::array<std::optional<std::string>, kCached> cached;
};

}  // namespace

bool LoadCommonString(unsigned id, qvstd::CQVString& text) {
  // Built once, on the first call, even when several threads arrive together.
  static const Module module;
  if (id < kCached) {
    text = module.cached[id] ? module.cached[id]->c_str() : "";
    return module.cached[id].has_value();
  }
  std::string out;
  bool found = fd::resource::load_string(module.handle, id, out);
  text = found ? out.c_str() : "";
  return found;
}

}  // namespace rvcommon
