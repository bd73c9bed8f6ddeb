/*
 * Runs the life of the process-wide document: it is built on first use, emptied before each read,
 * filled through the installed document IO and rendered to a file or to the text buffer. Both read
 * calls meet in ReadFrom, which empties the model, rebuilds the schema and then hands over to the
 * reader. Both write calls render the complete text first and store it afterwards. Reader
 * failures, writer failures and lack of memory are turned into TLResult codes here.
 */
#include "TLDirectionsDocumentImpl.h"

#include "TLAttribute.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLDocumentIO.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TLServiceItemImpl.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

namespace TLCore {
namespace {

// OP must be a string literal, because the pieces are joined at compile time: DOC_LABEL("Read")
// gives "TLDirectionsDocumentImpl::Read()".
#define DOC_LABEL(op) "TLDirectionsDocumentImpl::" op "()"

// Set as the constructor's last step and cleared as the destructor's last, so that Existing() can
// look without creating the document.
TLDirectionsDocumentImpl* g_document = nullptr;

// Taken when the library is loaded.
const std::string g_containerID = std::to_string(static_cast<long long>(std::time(nullptr)));

void AddPair(std::map<std::string, std::string>& map, const char* name, const char* value) {
  if (!name || !value) {
    TLCoreDebug::Trace("Invalid Assign attribute [name=0x%08llX, value=0x%08llX]\n",
                       static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(name)),
                       static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(value)));
    return;
  }
  map[name] = value;
}

// INDEX counts in name order, not in order of adding, so a new name that sorts earlier shifts the
// positions after it.
bool GetPair(const std::map<std::string, std::string>& map, int index, std::string& name,
             std::string& value) {
  if (index < 0 || static_cast<std::size_t>(index) >= map.size()) {
    TL_ASSERT_FAILED();
    return false;
  }
  auto it = std::next(map.begin(), index);
  name = it->first;
  value = it->second;
  return true;
}

// A magnification text that reduces a scan below half its size: only signs
// and digits (the empty text counts as 0), read as a number from 0 to 49.
bool IsReducingMagnification(const TLVariant& value) {
  if (value.IsUndefined()) return false;
  // An identifier value is judged by its name, any other value by its text.
  const char* text = value.GetType() == eVtOID ? value.GetName() : static_cast<const char*>(value);
  if (!text) return false;
  // The characters are checked, not the shape of the number: "25%" is refused, while "2+5" passes
  // and atoi reads it as 2. "49" and "+25" count as reducing; "50" and "-5" do not.
  for (const char* p = text; *p; ++p) {
    if (!std::strchr("+-0123456789", *p)) return false;
  }
  int percent = std::atoi(text);
  return percent >= 0 && percent <= 49;
}

}  // namespace

TLDirectionsDocumentImpl::TLDirectionsDocumentImpl() : m_unregistered(new TLUnregisteredAttributes) {
  // What the document's reset and destruction reach must outlive it: made
  // before it is complete, they are destroyed after it.
  TLDirectionsDocumentSchemaImpl::Instance();
  TLComplexAttributeImpl::Null();
  TLUnknownItemDetailInfo::Instance();
  TLEditGroupImpl::GetPoolSize();
  TLRelationManager& relations = TLRelationManager::Instance();
  relations.RegisterContainer(&m_process);
  relations.RegisterContainer(&m_setup);
  relations.RegisterContainer(m_unregistered);
  g_document = this;
}

TLDirectionsDocumentImpl::~TLDirectionsDocumentImpl() {
  // Reset still works on m_unregistered and the relation manager, so it has to run before the
  // containers are unregistered and the attributes deleted.
  Reset();
  TLRelationManager& relations = TLRelationManager::Instance();
  relations.UnregisterContainer(&m_process);
  relations.UnregisterContainer(&m_setup);
  relations.UnregisterContainer(m_unregistered);
  delete m_unregistered;
  m_unregistered = nullptr;
  g_document = nullptr;
}

// Nothing the constructor calls may come back here, since re-entering the initialisation of a
// local static is undefined.
TLDirectionsDocumentImpl& TLDirectionsDocumentImpl::Instance() {
  static TLDirectionsDocumentImpl document;
  return document;
}

TLDirectionsDocumentImpl* TLDirectionsDocumentImpl::Existing() { return g_document; }

const char* TLDirectionsDocumentImpl::GetContainerID() { return g_containerID.c_str(); }

void TLDirectionsDocumentImpl::Reset() {
  m_header.Reset();
  // The flow first: its items release their operator inputs from the
  // groups while both still exist.
  m_process.Reset();
  m_setup.Clear();
  TLEditGroupImpl::ClearPool();
  m_unregistered->Clear();
  m_assignAttributes.clear();
  m_envelopeAttributes.clear();
  m_processRequestAttributes.clear();
  TLRelationManager::Instance().ClearRelations();
  // Swapping with a temporary gives the memory back, which clear() need not do. Pointers taken
  // from GetBuff() are stale afterwards.
  std::string().swap(m_buffer);
  m_hasBuffer = false;
}

// The old content is gone before the source is read, so a failed read cannot bring it back. LABEL
// names the public call in the log.
TLResult TLDirectionsDocumentImpl::ReadFrom(const char* source, bool isText, const char* label) {
  // Empty the document before the schema is rebuilt: its items point at the
  // metas of the old schema.
  Reset();
  TLDirectionsDocumentSchemaImpl& schema = TLDirectionsDocumentSchemaImpl::Instance();
  schema.Clear();
  schema.Build();
  TLDocumentIO& io = GetDocumentIO();
  try {
    // The handler below matches a thrown int exactly; an exception of an enumeration type would
    // pass it by.
    io.Read(*this, source, isText);
  } catch (int exception) {
    TL_LOG(TLCoreDebug::eLogError, label, "%s", io.GetReaderMessage(exception));
    return eReadFailed;
  } catch (const std::bad_alloc&) {
    TL_LOG(TLCoreDebug::eLogError, label, "%s", "メモリが足りません");
    return eReadFailed;
  }
  return eSuccess;
}

// The schema path is only logged, as the schema comes from the built-in tables. A null PATH is
// turned away before ReadFrom, so the current document survives that call.
TLResult TLDirectionsDocumentImpl::Read(const char* schemaPath, const char* path) {
  TL_LOG(TLCoreDebug::eLogInfo, DOC_LABEL("Read"), "スキーマファイル：%s",
         schemaPath ? schemaPath : "");
  TL_LOG(TLCoreDebug::eLogInfo, DOC_LABEL("Read"), "指示書ファイル：%s", path ? path : "");
  if (!path) return eInvalidArgument;
  return ReadFrom(path, false, DOC_LABEL("Read"));
}

TLResult TLDirectionsDocumentImpl::ReadFromBuff(const char* text) {
  if (!text) return eInvalidArgument;
  return ReadFrom(text, true, DOC_LABEL("ReadFromBuff"));
}

TLResult TLDirectionsDocumentImpl::Write(const char* path) {
  try {
    // Rendering ends before the file is touched, so a rendering failure leaves an existing file at
    // PATH as it was.
    std::string text = GetDocumentIO().Render(*this);
    WriteTextToFile(path, text);
  } catch (TLWriterException exception) {
    TL_LOG(TLCoreDebug::eLogError, DOC_LABEL("Write"), "%s", GetWriterExceptionMessage(exception));
    return ResultOfWriterException(exception);
  } catch (const std::bad_alloc&) {
    TL_LOG(TLCoreDebug::eLogError, DOC_LABEL("Write"), "%s",
           GetWriterExceptionMessage(eWriterOutOfMemory));
    return eOutOfMemory;
  }
  return eSuccess;
}

// Rendering into a local keeps the buffer intact on failure: GetBuff() then goes on returning the
// text of the last successful call.
TLResult TLDirectionsDocumentImpl::WriteToBuff() {
  std::string text;
  try {
    text = GetDocumentIO().Render(*this);
  } catch (TLWriterException exception) {
    // A failed rendering is reported, not handed out as an empty success.
    TL_LOG(TLCoreDebug::eLogError, DOC_LABEL("WriteToBuff"), "%s",
           GetWriterExceptionMessage(exception));
    return ResultOfWriterException(exception);
  } catch (const std::bad_alloc&) {
    return eOutOfMemory;
  }
  // The rendered text itself becomes the buffer: no second copy.
  m_buffer = std::move(text);
  m_hasBuffer = true;
  return eSuccess;
}

// Position in the flow does not matter, since both flags are gathered over the collected items: a
// fax with a scan at 49 gives true, with a scan at 50 false.
bool TLDirectionsDocumentImpl::HasInvalidCombination() {
  std::vector<TLServiceItemImpl*> items;
  m_process.CollectAllServiceItems(items);
  bool fax = false, reducedScan = false;
  for (TLServiceItemImpl* item : items) {
    int type = static_cast<int>(item->GetItemServiceType());
    if (type == TLServiceItemMeta::eFax || type == TLServiceItemMeta::eIFax) fax = true;
    // Once a reduced scan is found, later scans are skipped; otherwise a following full-size scan
    // would set the flag back to false.
    if (type == TLServiceItemMeta::eScan && !reducedScan) {
      TLVariant value;
      if (item->GetAttributeValue(value, static_cast<TLOIDs>(71420), 0) == eSuccess)
        reducedScan = IsReducingMagnification(value);
    }
  }
  return fax && reducedScan;
}

void TLDirectionsDocumentImpl::AddAssignAttribute(const char* name, const char* value) {
  AddPair(m_assignAttributes, name, value);
}

void TLDirectionsDocumentImpl::AddEnvelopeAttribute(const char* name, const char* value) {
  AddPair(m_envelopeAttributes, name, value);
}

bool TLDirectionsDocumentImpl::GetEnvelopeAttribute(int index, std::string& name,
                                                    std::string& value) const {
  return GetPair(m_envelopeAttributes, index, name, value);
}

void TLDirectionsDocumentImpl::AddProcessRequestAttribute(const char* name, const char* value) {
  AddPair(m_processRequestAttributes, name, value);
}

bool TLDirectionsDocumentImpl::GetProcessRequestAttribute(int index, std::string& name,
                                                          std::string& value) const {
  return GetPair(m_processRequestAttributes, index, name, value);
}

// Creates the document when there is none yet, unlike Existing().
TLSetupNodeImpl& DocumentSetupNode() { return TLDirectionsDocumentImpl::Instance().Setup(); }

TLDocumentProcessImpl& DocumentProcessImpl() {
  return TLDirectionsDocumentImpl::Instance().Process();
}

}  // namespace TLCore
