#include "pmcCore.h"

#include "fd/dynlib.h"
#include "fd/paths.h"

#include <dlfcn.h>

#include <string>

namespace {

bool has_product_suffix(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  return ext == ".dll" || ext == ".DLL";
}

}  // namespace

extern "C" void* pmc_load_library(const char* path, unsigned long /*flags*/) {
  if (!path || !*path) return nullptr;
  std::string p(path);
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return fd::dynlib::open_in(fd::paths::lib_dir(), p);
  std::string folder = p.substr(0, slash);
  std::string name = p.substr(slash + 1);
  // A product library name maps to the platform's file; anything else (an
  // add-on "<name>.xao", a "libfoo.so") is loaded by the path as given.
  if (has_product_suffix(name)) return fd::dynlib::open_in(folder, name);
  return fd::dynlib::open_path(p);
}

extern "C" long pmc_free_library(void* handle, unsigned long /*flags*/) {
  if (!handle) return -1;
  return dlclose(handle) == 0 ? 0 : -1;
}
