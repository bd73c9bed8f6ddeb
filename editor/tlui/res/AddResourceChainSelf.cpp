// The export a program calls after loading this module: it puts the module
// at the head of the process's resource chain (fd/resource.h).
#include <fd/dynlib.h>
#include <fd/resource.h>

extern "C" __attribute__((visibility("default"))) void AddResourceChainSelf() {
  const void* self = reinterpret_cast<const void*>(&AddResourceChainSelf);
  // Opening an already loaded library answers its handle; the extra
  // reference is given back at once, the loader keeps the module loaded.
  fd::resource::Handle module = fd::dynlib::open_path(fd::dynlib::module_path(self));
  fd::resource::chain_add(module);
  fd::dynlib::close(module);
}
