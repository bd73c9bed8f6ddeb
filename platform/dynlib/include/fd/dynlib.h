// Run-time loading of shared libraries and plug-ins.
//
// Callers name libraries the way the product always has ("tlui.dll",
// "tldevz2210"): the base name is mapped to the platform's file name
// ("libtlui.so") and looked up in a given folder, never on a search path, so
// that only the product's own modules are loaded.
#pragma once

#include <fd_dynlib_export.h>

#include <cstddef>
#include <string>

namespace fd::dynlib {

// An opaque module handle; null when nothing is loaded.
using Handle = void*;

// "foo.dll", "foo.so", "libfoo.so" and "foo" all become "libfoo.so".
FD_DYNLIB_EXPORT std::string library_file_name(const std::string& base_name);

// Loads the library BASE_NAME from FOLDER.  Returns null and fills *error
// (when given) if the file is missing, is not a loadable library, or the name
// tries to leave the folder (a path separator or "..").
FD_DYNLIB_EXPORT Handle open_in(const std::string& folder, const std::string& base_name,
                                std::string* error = nullptr);

// Loads a library by full path (used by the pmcCore loader stand-in).
FD_DYNLIB_EXPORT Handle open_path(const std::string& path, std::string* error = nullptr);

// A handle to the library FILE_NAME (a full path, or a name such as
// "libfoo.so.6" that the library was loaded under as a dependency) when the
// process has loaded it already; null when it has not.  Never loads anything;
// the handle keeps the library loaded until it is given to close().
FD_DYNLIB_EXPORT Handle open_loaded(const std::string& file_name);

// Looks up an exported symbol; null when absent.
FD_DYNLIB_EXPORT void* symbol(Handle handle, const char* name);

template <typename Fn>
Fn function(Handle handle, const char* name) {
  return reinterpret_cast<Fn>(symbol(handle, name));
}

// Releases a handle from open_in/open_path.  Null is ignored.
FD_DYNLIB_EXPORT void close(Handle handle);

// The folder (no trailing slash) of the module that contains ADDRESS: pass
// the address of any function or object of the calling library.
FD_DYNLIB_EXPORT std::string module_folder(const void* address);

// The full file name of the module that contains ADDRESS.
FD_DYNLIB_EXPORT std::string module_path(const void* address);

// Export by ordinal: a library that is asked for entry points by number keeps
// a table of {ordinal, name} pairs and registers it under its base name.  A
// caller resolves an ordinal through the table and dlsym.
struct OrdinalEntry {
  unsigned ordinal;
  const char* name;
};

// Looks up ORDINAL in TABLE (COUNT entries) and resolves it in HANDLE.
FD_DYNLIB_EXPORT void* symbol_by_ordinal(Handle handle, const OrdinalEntry* table,
                                         std::size_t count, unsigned ordinal);

}  // namespace fd::dynlib
