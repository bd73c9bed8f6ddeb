/*
 * Wraps dlopen, dlsym and dladdr behind calls that report failure by null or an empty string.
 * open_in() checks the name, maps it to a platform file name and passes the full path to
 * open_path(), which does the loading. Ordinal lookups turn the number into a name and then go
 * through symbol().
 */
#include "fd/dynlib.h"

#include <dlfcn.h>

#include <filesystem>

namespace fd::dynlib {
namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::string library_file_name(const std::string& base_name) {
  std::string name = base_name;
  // At most one extension is removed: "foo.so.dll" becomes "libfoo.so.so".
  for (const char* ext : {".dll", ".DLL", ".so", ".xao"}) {
    if (ends_with(name, ext)) {
      name.resize(name.size() - std::string(ext).size());
      break;
    }
  }
  // Only the start of the name is tested, so "library.dll" becomes "library.so" with no second
  // prefix.
  if (name.rfind("lib", 0) != 0) name = "lib" + name;
  return name + ".so";
}

Handle open_path(const std::string& path, std::string* error) {
  // Clears an older error, so the text read below belongs to this load.
  dlerror();
  // RTLD_NOW makes missing functions fail here and not at their first call; RTLD_LOCAL keeps the
  // module's symbols from resolving references in libraries loaded later.
  Handle h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* why = dlerror();
    set_error(error, why ? why : ("cannot load " + path));
  }
  return h;
}

Handle open_in(const std::string& folder, const std::string& base_name, std::string* error) {
  if (base_name.empty() || base_name.find('/') != std::string::npos ||
      base_name.find('\\') != std::string::npos || base_name.find("..") != std::string::npos) {
    set_error(error, "refused library name: " + base_name);
    return nullptr;
  }
  std::filesystem::path full = std::filesystem::path(folder) / library_file_name(base_name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    set_error(error, "no such library: " + full.string());
    return nullptr;
  }
  return open_path(full.string(), error);
}

Handle open_loaded(const std::string& file_name) {
  // glibc takes an empty name for the main program, which would give a handle where none is
  // wanted.
  if (file_name.empty()) return nullptr;
  return dlopen(file_name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
}

void* symbol(Handle handle, const char* name) {
  if (!handle || !name) return nullptr;
  return dlsym(handle, name);
}

void close(Handle handle) {
  if (handle) dlclose(handle);
}

std::string module_path(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code ec;
  auto p = std::filesystem::canonical(info.dli_fname, ec);
  // Symbolic links are resolved when possible; otherwise the loader's own name for the file is
  // returned.
  return ec ? std::string(info.dli_fname) : p.string();
}

std::string module_folder(const void* address) {
  std::string path = module_path(address);
  if (path.empty()) return {};
  return std::filesystem::path(path).parent_path().string();
}

void* symbol_by_ordinal(Handle handle, const OrdinalEntry* table, std::size_t count,
                        unsigned ordinal) {
  for (std::size_t i = 0; i < count; ++i) {
    // The first matching entry decides, even when its symbol turns out to be absent.
    if (table[i].ordinal == ordinal) return symbol(handle, table[i].name);
  }
  return nullptr;
}

}  // namespace fd::dynlib
