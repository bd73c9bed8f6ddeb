/*
 * Holds the two libraries the module works with, one of resources and one with the editor, in a
 * single process-wide state guarded by a mutex. A static object starts the module when this
 * library loads and stops it at unload, and StartModule may run again with another folder. A start
 * ends either with both libraries loaded and all three entry points bound, or with nothing held.
 * Editor and LoadModuleString take the same lock and hand out copies.
 */
#include "Module.h"

#include <rvfnjobtpl/rvfnjobtpl.h>

#include <fd/dynlib.h>
#include <fd/paths.h>
#include <fd/resource.h>

#include <mutex>

const char CSTR_RVFNJOBTPL[] = "rvfnjobtpl";

namespace rvfnjobtpl::detail {
namespace {

struct State {
  std::mutex lock;
  fd::resource::Handle resources = nullptr;
  fd::dynlib::Handle editor = nullptr;
  EditorEntries entries;
};

State& state() {
  // Never destroyed: the detach step frees the libraries, and records
  // written while other statics unload still find the state.
  static State* s = new State;
  return *s;
}

// The caller holds the lock. Nulling the handles makes a second call do nothing, and clearing the
// entries stops Editor from giving out pointers into a closed library.
void free_locked(State& s) {
  if (s.resources) fd::resource::free(s.resources);
  if (s.editor) fd::dynlib::close(s.editor);
  s.resources = nullptr;
  s.editor = nullptr;
  s.entries = {};
}

// The load and unload steps of the library.
struct Attach {
  Attach() { StartModule(fd::dynlib::module_folder(reinterpret_cast<const void*>(&StartModule))); }
  ~Attach() { StopModule(); }
};
const Attach attach;

}  // namespace

BlLogging& Log() {
  // Built on first use, so that StartModule can already log while statics are being constructed,
  // and never deleted, so that late records still find it.
  static BlLogging* log = [] {
    auto* l = new BlLogging;
    l->LogStart("Ravelin_JobTemplate");
    return l;
  }();
  return *log;
}

bool StartModule(const std::string& folder) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  free_locked(s);
  std::string error;
  // The resource module and the editor come from this module's folder only,
  // never from a search order.
  s.resources = fd::resource::load(folder, "rvfnrsjobtpl.dll", &error);
  if (!s.resources) {
    Log().LogWrite(1, "Module start-up failed: resource library not loaded: %s", error.c_str());
    return false;
  }
  if (folder.empty()) {
    Log().LogWrite(1, "Module start-up failed: no module folder");
    free_locked(s);
    return false;
  }
  s.editor = fd::dynlib::open_in(folder, "tlui.dll", &error);
  if (!s.editor) {
    Log().LogWrite(1, "Module start-up failed: editor library not loaded: %s", error.c_str());
    free_locked(s);
    return false;
  }
  // Bound into a local first: the state receives all three entry points together or keeps them
  // null.
  EditorEntries e;
  e.init = fd::dynlib::function<EditorInit>(s.editor, "UIC_InitEx");
  e.get_xml = fd::dynlib::function<EditorGetXML>(s.editor, "UIC_GetXMLBuff");
  e.term = fd::dynlib::function<EditorTerm>(s.editor, "UIC_TermEx");
  if (!e.init || !e.get_xml || !e.term) {
    Log().LogWrite(1, "Module start-up failed: an editor entry point is missing");
    free_locked(s);
    return false;
  }
  s.entries = e;
  return true;
}

void StopModule() {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  free_locked(s);
}

// The copy does not keep the editor library open, so its pointers end with the next StopModule or
// StartModule.
EditorEntries Editor() {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.entries;
}

qvstd::CQVString LoadModuleString(unsigned id) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  std::string text;
  if (!fd::resource::load_string(s.resources, id, text)) return {};
  return text.c_str();
}

qvstd::CQVString MailboxOwnerType() { return LoadModuleString(1); }

std::string TempFolder() {
  std::string folder = fd::paths::private_temp_dir();
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace rvfnjobtpl::detail
