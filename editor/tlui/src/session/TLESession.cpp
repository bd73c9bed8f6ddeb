// Process-wide session state, the log session and the editor's strings.
#include "TLESession.h"

#include "TLEFrame.h"

#include <BlLogging.h>
#include <fd/dynlib.h>
#include <fd/paths.h>
#include <fd/resource.h>
#include <fd/ui.h>

namespace {

int g_last_result = 0;
bool g_embedded = false;
bool g_modified = false;
// Only a borrowed pointer: nothing here deletes the document, so whoever sets it must also reset
// it before the document goes away.
TLCore::TLDirectionsDocument* g_document = nullptr;
// The editor's own frame unless a test registers another (or none).
TLEFrameFactory g_frame_factory = &TLEMakeEditorFrame;

bool g_logging_ready = false;
// Constructed on first use, so no log session exists before something is logged.
BlLogging& log_session() {
  static BlLogging session;
  return session;
}

fd::resource::Handle g_resources = nullptr;

// Texts the editor needs even without its resource module.
const char* built_in_string(unsigned id) {
  // 200 is the caption of every message box and 61709 reports that the resource module is missing,
  // so neither can depend on that module.
  switch (id) {
    case 200: return "Job Template Editor";
    case 61709: return "The resource library %1 could not be loaded.";
    default: return nullptr;
  }
}

}  // namespace

// Flags the entry points set (declared in session_internal.h).
void TLESetEmbedded(bool embedded) { g_embedded = embedded; }

void TLESetLastResult(int result) { g_last_result = result; }
int TLEGetLastResult() { return g_last_result; }
bool TLEIsEmbedded() { return g_embedded; }
void TLESetModified(bool modified) { g_modified = modified; }
bool TLEIsModified() { return g_modified; }
void TLESetCurrentDocument(TLCore::TLDirectionsDocument* document) { g_document = document; }
TLCore::TLDirectionsDocument* TLEGetCurrentDocument() { return g_document; }

TLEFrameIf::~TLEFrameIf() = default;
void TLESetFrameFactory(TLEFrameFactory factory) { g_frame_factory = factory; }
TLEFrameFactory TLEGetFrameFactory() { return g_frame_factory; }

// Does its work once; later calls return at the flag. The trace and log functions call it
// themselves, so logging needs no explicit start, and a message written after TLEStopLogging
// starts it again.
bool TLEInitLogging() {
  if (g_logging_ready) return true;
  BlLogMgr& manager = BlLogMgr::GetInstance();
  manager.Init(HKEY_CURRENT_USER, "Software\\Welby\\TLEditor\\Logging", "l_TLEditor.log");
  log_session().LogStart("TLEditor");
  g_logging_ready = true;
  return true;
}

void TLEStopLogging() {
  if (!g_logging_ready) return;
  log_session().LogStop();
  g_logging_ready = false;
}

void TLETrace(const char* message, const char* source_unit, int line) {
  TLEInitLogging();
  log_session().LogWrite(16, "%s, File = %s, Line = %d\n", message ? message : "",
                         source_unit ? source_unit : "", line);
}

void TLELogError(const char* message, const char* source_unit, int line) {
  TLEInitLogging();
  log_session().LogWrite(1, "%s, File = %s, Line = %d\n", message ? message : "",
                         source_unit ? source_unit : "", line);
}

// Hands RESULT back unchanged, so a call can be wrapped around a returned value. A number without
// a row in the result table writes nothing to the log.
int TLELogResult(int result, const char* source_unit, int line) {
  TLEInitLogging();
  int count = 0;
  const TLEResultName* rows = TLEResultTable(&count);
  for (int i = 0; i < count; ++i)
    if (rows[i].number == result)
      log_session().LogWrite(1, "Error[%d] is %s. File = %s, Line = %d\n", result, rows[i].name,
                             source_unit ? source_unit : "", line);
  return result;
}

bool TLELoadResourceLibrary() {
  // The module lies beside the editor library, in the product's library folder.
  std::string folder = fd::paths::lib_dir();
  std::string path = folder + "/" + fd::dynlib::library_file_name("tluires");
  // A module that is already loaded is kept, which makes repeated calls harmless.
  if (!g_resources) {
    fd::resource::Handle module = fd::resource::load(folder, "tluires");
    using AddSelf = void (*)();
    AddSelf add = module ? fd::dynlib::function<AddSelf>(module, "AddResourceChainSelf") : nullptr;
    // A module without the AddResourceChainSelf function counts as not loaded: it is freed again,
    // and g_resources stays null so that a later call tries anew.
    if (!add) {
      if (module) fd::resource::free(module);
      TLEMessageBox(TLEInsertTexts(TLELoadString(61709), {path}), fd::ui::MB_ICONEXCLAMATION);
      return false;
    }
    add();
    g_resources = module;
  }
  return true;
}

void TLEFreeResourceLibrary() {
  if (!g_resources) return;
  // Taken off the chain before it is freed, or a later chain lookup could reach a module that is
  // gone.
  fd::resource::chain_remove(g_resources);
  fd::resource::free(g_resources);
  g_resources = nullptr;
}

// Looks in the editor's own module first, then along the resource chain, and last among the
// built-in texts, so a loaded module can override those.
bool TLELoadString(unsigned id, std::string& out) {
  out.clear();
  if (g_resources && fd::resource::load_string(g_resources, id, out)) return true;
  if (fd::resource::chain_load_string(id, out)) return true;
  if (const char* text = built_in_string(id)) {
    out = text;
    return true;
  }
  return false;
}

std::string TLELoadString(unsigned id) {
  std::string out;
  TLELoadString(id, out);
  return out;
}

// Replaces %1 to %9 by position, the first %s by the first argument, and %% by a percent sign:
// "%1, %s, 100%%" with {"a"} gives "a, a, 100%". Inserted texts are not scanned again, so a file
// name containing %1 stays as it is.
std::string TLEInsertTexts(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  bool s_used = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next >= '1' && next <= '9') {
        std::size_t n = static_cast<std::size_t>(next - '1');
        // A number beyond the arguments is dropped from the text. Only one digit is read, so %12
        // is argument 1 followed by a 2.
        if (n < args.size()) out += args[n];
        ++i;
        continue;
      }
      // A second %s is not replaced and is copied as it stands, as is a percent sign before any
      // other character.
      if (next == 's' && !s_used) {
        if (!args.empty()) out += args[0];
        s_used = true;
        ++i;
        continue;
      }
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool TLELoadServiceTypeName(int editor_type, std::string& out) {
  unsigned id = TLEServiceTypeNameId(editor_type);
  if (id == 0) return false;
  return TLELoadString(id, out);
}

bool TLEIsEmptyText(const char* text) { return text == nullptr || *text == '\0'; }
