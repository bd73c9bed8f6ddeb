// Load and unload of the library, the display-string module, the exported
// interface classes' special members, the configuration singleton, the log
// switches and the document factories.
#include "TLCoreLibrary.h"

#include "TLDocumentSingleton.h"
#include "TLOIDTable.h"
#include "TLRelations.h"
#include "TLSetupNodeImpl.h"

#include <TLCore/TLCore.h>
#include <fd/resource.h>

#include <cstring>

namespace TLCore {
namespace {

// The display-string module, null when it could not be loaded.
fd::resource::Handle& Resources() {
  static fd::resource::Handle module = nullptr;
  return module;
}

void Attach() {
  // The document's parts are built before the entry object completes, so
  // that they outlive the detach step that empties them.
  DocumentSetupNode();
  TLRelationManager::Instance();
  fd::resource::Handle& rc = Resources();
  rc = fd::resource::load_beside(reinterpret_cast<const void*>(&Attach), "TLCoreRc.dll");
  TL_ASSERT(rc != nullptr);
  // After the module: the table takes its display texts from it.
  TLOIDTable::Instance().Build();
}

void Detach() {
  fd::resource::Handle& rc = Resources();
  if (rc) {
    fd::resource::free(rc);
    rc = nullptr;
  }
  ResetDocument();
  // What outlives the library's statics is given back last.
  TLEditGroupImpl::ReleaseHolders();
  TLCoreDebug::ForgetReadablePages();
  TLCoreDebug::CloseLogFile();
}

// Runs the attach step when the library is loaded and the detach step when it
// is unloaded (or the process ends).
struct LibraryEntry {
  LibraryEntry() { Attach(); }
  ~LibraryEntry() { Detach(); }
  LibraryEntry(const LibraryEntry&) = delete;
  LibraryEntry& operator=(const LibraryEntry&) = delete;
};
LibraryEntry g_libraryEntry;

}  // namespace

const char* LoadDisplayText(int id) {
  static char buffer[256];
  fd::resource::Handle rc = Resources();
  if (!rc || id < 0 ||
      fd::resource::load_string(rc, static_cast<unsigned>(id), buffer, sizeof buffer) <= 0) {
    std::strcpy(buffer, "?????");
  }
  return buffer;
}

bool IsDisplayTextModuleLoaded() { return Resources() != nullptr; }

// Special members of the interface classes: nothing to copy.
#define TLCORE_DEFINE_INTERFACE(Class)                        \
  Class::Class() = default;                                   \
  Class::Class(const Class&) {}                               \
  Class& Class::operator=(const Class&) { return *this; }

TLCORE_DEFINE_INTERFACE(TLAttributeMeta)
TLAttributeMeta::~TLAttributeMeta() = default;
TLCORE_DEFINE_INTERFACE(TLComplexAttributeMeta)
TLComplexAttributeMeta::~TLComplexAttributeMeta() = default;
TLCORE_DEFINE_INTERFACE(TLServiceItemMeta)
TLServiceItemMeta::~TLServiceItemMeta() = default;
TLCORE_DEFINE_INTERFACE(TLComplexAttribute)
TLComplexAttribute::~TLComplexAttribute() = default;
TLCORE_DEFINE_INTERFACE(TLEditItemDetailInfo)
TLEditItemDetailInfo::~TLEditItemDetailInfo() = default;
TLCORE_DEFINE_INTERFACE(TLServiceItem)
TLServiceItem::~TLServiceItem() = default;
TLCORE_DEFINE_INTERFACE(TLSetupNode)
TLSetupNode::~TLSetupNode() = default;
TLCORE_DEFINE_INTERFACE(TLDocumentProcess)
TLDocumentProcess::~TLDocumentProcess() = default;
TLCORE_DEFINE_INTERFACE(TLDirectionsDocument)
TLDirectionsDocument::~TLDirectionsDocument() = default;
TLCORE_DEFINE_INTERFACE(TLDirectionsDocumentSchema)
TLDirectionsDocumentSchema::~TLDirectionsDocumentSchema() = default;

TLCoreConfiguration::TLCoreConfiguration() : m_option(false) {}

TLCoreConfiguration& TLCoreConfiguration::GetInstance() {
  static TLCoreConfiguration instance;
  return instance;
}

void TLCoreConfiguration::SetOption(bool on) { m_option = on; }

bool TLCoreConfiguration::GetOption() const { return m_option; }

bool OpenLogFile(const char* path) { return TLCoreDebug::OpenLogFile(path); }

void SetLogFilter(unsigned long mask) { TLCoreDebug::SetOutputType(mask); }

namespace {

TLResult CreateDocument(const char* source, bool isText, TLDirectionsDocument** document) {
  if (!source) return eInvalidArgument;
  try {
    TLResult result = eSuccess;
    TLDirectionsDocument* read = ResetAndReadDocument(source, isText, result);
    if (result != eSuccess) return result;
    if (document) *document = read;
    return eSuccess;
  } catch (TLResult thrown) {
    return thrown;
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  }
}

}  // namespace

TLResult TLDirectionsDocument::CreateInstance(const char* path, TLDirectionsDocument** document) {
  return CreateDocument(path, false, document);
}

TLResult TLDirectionsDocument::CreateInstanceEx(const char* text,
                                                TLDirectionsDocument** document) {
  return CreateDocument(text, true, document);
}

}  // namespace TLCore
