/*
 * Looks up frame texts by id in the tleframeres resource library and gives an empty text for an id
 * that is not found.
 */
#include "views/FrameStrings.h"

#include <fd/paths.h>
#include <fd/resource.h>

#include <string>

namespace tleframe {
namespace {

struct Module {
  Module() : handle(fd::resource::load(fd::paths::lib_dir(), "tleframeres")) {}
  ~Module() {
    if (handle) fd::resource::free(handle);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  fd::resource::Handle handle;
};

}  // namespace

bool LoadFrameString(unsigned id, qvstd::CQVString& text) {
  // The library is loaded on the first call and shared by later ones, then freed when the program
  // ends.
  static const Module module;
  std::string out;
  const bool found = fd::resource::load_string(module.handle, id, out);
  text = found ? out.c_str() : "";
  return found;
}

qvstd::CQVString FrameString(unsigned id) {
  qvstd::CQVString text;
  LoadFrameString(id, text);
  return text;
}

}  // namespace tleframe
