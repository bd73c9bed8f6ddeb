/*
 * Finds strings and pictures by calling lookup functions that each module exports by name, and
 * copies the results out to the caller. A library without the string lookup is refused at load,
 * while the picture lookup is optional and checked at each use. The chain functions walk one
 * process-wide list under a mutex and reuse the per-module functions, which take no lock
 * themselves.
 */
#include "fd/resource.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace fd::resource {
namespace {

using Lookup = const char* (*)(unsigned);

const char* lookup(Handle module, unsigned id) {
  if (!module) return nullptr;
  auto fn = fd::dynlib::function<Lookup>(module, "fd_resource_string");
  return fn ? fn(id) : nullptr;
}

}  // namespace

Handle load(const std::string& folder, const std::string& name, std::string* error) {
  Handle h = fd::dynlib::open_in(folder, name, error);
  if (h && !fd::dynlib::symbol(h, "fd_resource_string")) {
    if (error) *error = name + " is not a resource module";
    fd::dynlib::close(h);
    return nullptr;
  }
  return h;
}

Handle load_beside(const void* address, const std::string& name, std::string* error) {
  return load(fd::dynlib::module_folder(address), name, error);
}

void free(Handle module) { fd::dynlib::close(module); }

bool load_string(Handle module, unsigned id, std::string& out) {
  const char* text = lookup(module, id);
  if (!text) return false;
  out = text;
  return true;
}

int load_string(Handle module, unsigned id, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  const char* text = lookup(module, id);
  if (!text) return 0;
  std::string s(text);
  // One byte is kept for the terminator. For 24 bytes of three-byte characters and SIZE 8, n
  // starts at 7, inside the third character, and backs up to 6.
  std::size_t n = std::min(s.size(), static_cast<std::size_t>(size - 1));
  // Never end inside a UTF-8 character: back up over continuation bytes.
  if (n < s.size())
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

bool load_picture(Handle module, Picture kind, unsigned id, std::string& out) {
  if (!module) return false;
  using PictureLookup = const unsigned char* (*)(unsigned, unsigned, unsigned long*);
  // Modules built before pictures existed have no picture lookup: no pictures.
  auto fn = fd::dynlib::function<PictureLookup>(module, "fd_resource_picture");
  if (!fn) return false;
  unsigned long size = 0;
  const unsigned char* data = fn(static_cast<unsigned>(kind), id, &size);
  if (!data) return false;
  // The explicit size keeps zero bytes inside the picture.
  out.assign(reinterpret_cast<const char*>(data), size);
  return true;
}

namespace {
std::mutex g_chain_mutex;
std::vector<Handle>& chain() {
  static std::vector<Handle> modules;
  return modules;
}
}  // namespace

void chain_add(Handle module) {
  if (!module) return;
  std::lock_guard lock(g_chain_mutex);
  auto& c = chain();
  // Erasing first moves a module added twice to the front without a duplicate, so one chain_remove
  // is enough.
  c.erase(std::remove(c.begin(), c.end(), module), c.end());
  c.insert(c.begin(), module);
}

void chain_remove(Handle module) {
  // Chain lookups hold this mutex throughout, so once this returns none of them is still inside
  // the module and it can be freed.
  std::lock_guard lock(g_chain_mutex);
  auto& c = chain();
  c.erase(std::remove(c.begin(), c.end(), module), c.end());
}

bool chain_load_string(unsigned id, std::string& out) {
  std::lock_guard lock(g_chain_mutex);
  for (Handle h : chain())
    if (load_string(h, id, out)) return true;
  return false;
}

bool chain_load_picture(Picture kind, unsigned id, std::string& out) {
  std::lock_guard lock(g_chain_mutex);
  for (Handle h : chain())
    if (load_picture(h, kind, id, out)) return true;
  return false;
}

}  // namespace fd::resource
