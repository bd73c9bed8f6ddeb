/*
 * Keeps column layouts in memory, one CRVContextHeader per context ID, and carries them to and
 * from a single XML file. The first GetContextMgr call that brings a data folder builds the
 * manager, which registers itself in m_pContextMgr and loads the file; Finalize writes the store
 * back. A header maps a column index to an ID and a width and handles its own Column nodes, while
 * the manager handles the Item nodes around them. The manager owns the stored headers, so pointers
 * from RetrieveValue die with ClearAll or the manager.
 */
#include "rvcommon/CRVContextMgr.h"

#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVXMLReader.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include <cstdlib>

using qvstd::CQVString;
using NRVResult::ECode;

const CQVString CRVContextHeader::m_strPathColumn = "Column";
const CQVString CRVContextHeader::m_strPathColumnIndex = "Index";
const CQVString CRVContextHeader::m_strPathColumnrID = "ColumnID";
const CQVString CRVContextHeader::m_strPathColumnWidth = "Width";

CRVContextMgr* CRVContextMgr::m_pContextMgr = nullptr;
// Deletes the manager when statics are torn down. That path frees the headers without saving, so
// Finalize has to run earlier for changes to reach the file.
CRVContextMgrCleaner CRVContextMgr::m_MgrCleaner;
const CQVString CRVContextMgr::STR_CONTEXT_FILENAME = "BLRVContext.xml";
const CQVString CRVContextMgr::m_strPathRoot = "ItemList";
const CQVString CRVContextMgr::m_strPathItem = "Item";
const CQVString CRVContextMgr::m_strPathContextID = "ContextID";
const CQVString CRVContextMgr::m_strPathValueType = "ValueType";
const CQVString CRVContextMgr::m_strPathValue = "Value";

namespace {

BlLogging* log() { return GetCommonLogger(); }

// Text without a leading number gives 0 and trailing text is ignored, so "12px" reads as 12.
int decimal(const CQVString& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

CQVString text_of(int value) {
  CQVString text;
  if (!CRVXMLValueInterpreter::GetStringFromInteger(value, text)) text = "";
  return text;
}

}  // namespace

CRVContext::~CRVContext() = default;

// ---------------------------------------------------------------- header

CRVContextHeader::~CRVContextHeader() = default;

// Searches by ID in map order, so the first match wins if two indices carry the same ID; -1 means
// not found.
int CRVContextHeader::GetIndex(const CQVString& column_id) {
  for (const auto& [index, id] : m_columnIDs)
    if (id == column_id) return index;
  return -1;
}

CQVString CRVContextHeader::GetColumnID(int index) {
  auto it = m_columnIDs.find(index);
  return it == m_columnIDs.end() ? CQVString() : it->second;
}

// -1 stands for an unknown index, and StoreValue treats that answer as a failure.
int CRVContextHeader::GetWidth(int index) {
  auto it = m_widths.find(index);
  return it == m_widths.end() ? -1 : it->second;
}

// A position counts entries in map order and is not the column index: if the map runs through
// indices 0, 2, 5, position 1 gives 2.
int CRVContextHeader::GetIndexAt(unsigned int position) const {
  if (position >= m_columnIDs.size()) return -1;
  auto it = m_columnIDs.begin();
  std::advance(it, position);
  return it->first;
}

// Writes both maps under the same index, which keeps their keys in step; an index already present
// is overwritten.
ECode CRVContextHeader::AddColumn(int index, CQVString column_id, int width) {
  m_columnIDs[index] = column_id;
  m_widths[index] = width;
  return NRVResult::kSuccess;
}

// Columns are added as they are read, so a failure leaves the earlier ones in the header. LoadFile
// therefore discards the header when this fails.
ECode CRVContextHeader::ReadContextHeader(CRVXMLReader* reader, fd::xml::Node* node) {
  if (!reader || !node) return NRVResult::kFailed;
  IXMLDOMNodeList columns;
  long count = 0;
  if (!reader->GetListByPath(node, m_strPathColumn, &columns) || !reader->GetListLength(&columns, &count))
    return NRVResult::kFailed;
  for (int i = 0; i < count; ++i) {
    IXMLDOMNode column;
    if (!reader->GetNodeAt(&columns, i, &column)) return NRVResult::kFailed;
    CQVString texts[3];
    // The order here fixes the meaning of texts[0] to texts[2] in the AddColumn call below.
    const CQVString* names[3] = {&m_strPathColumnIndex, &m_strPathColumnrID, &m_strPathColumnWidth};
    for (int n = 0; n < 3; ++n) {
      if (!reader->GetChildNodeValue(&column, *names[n], texts[n])) {
        log()->LogWrite(1, "CRVContextHeader:XML node failed:%s index=%d", names[n]->c_str(), i);
        return NRVResult::kFailed;
      }
    }
    AddColumn(decimal(texts[0]), texts[1], decimal(texts[2]));
  }
  return NRVResult::kSuccess;
}

ECode CRVContextHeader::WriteContextHeader(CRVXMLReader* reader, fd::xml::Node* parent) {
  if (!reader || !parent) return NRVResult::kInvalidArgument;
  for (const auto& [index, id] : m_columnIDs) {
    IXMLDOMElement column;
    if (!reader->AddNewNode(&column, parent, m_strPathColumn, "")) return NRVResult::kFailed;
    reader->AddNewNode(&column, m_strPathColumnIndex, text_of(index));
    reader->AddNewNode(&column, m_strPathColumnrID, id);
    // AddColumn fills both maps, so this lookup finds the width that belongs to the index.
    reader->AddNewNode(&column, m_strPathColumnWidth, text_of(m_widths[index]));
  }
  return NRVResult::kSuccess;
}

// ---------------------------------------------------------------- store

CRVContextMgrCleaner::~CRVContextMgrCleaner() {
  delete m_pMgr;
  m_pMgr = nullptr;
}

// The result of new is not kept here because the constructor stores itself in m_pContextMgr.
// Without a folder this only looks up, and may answer null; once a manager exists, the folder is
// ignored.
CRVContextMgr* CRVContextMgr::GetContextMgr(const CQVString* data_folder) {
  if (!m_pContextMgr && data_folder) new CRVContextMgr(*data_folder);
  return m_pContextMgr;
}

CRVContextMgr::CRVContextMgr(const CQVString& data_folder) {
  m_pContextMgr = this;
  m_MgrCleaner.Set(this);
  Initialize(data_folder);
}

CRVContextMgr::~CRVContextMgr() {
  ClearAll();
  // Clearing the cleaner as well keeps it from deleting the same object again at program exit.
  if (m_pContextMgr == this) {
    m_pContextMgr = nullptr;
    m_MgrCleaner.Set(nullptr);
  }
}

// Relies on Initialize having ended a non-empty folder with the separator, since none is added
// here.
CQVString CRVContextMgr::ContextFile() const {
  return m_strDataFolder + CRVCommonTargetMgr::m_strTargetPath + CRVCommonTargetMgr::m_strDevicePath +
         STR_CONTEXT_FILENAME;
}

ECode CRVContextMgr::Initialize(const CQVString& data_folder) {
  CQVString folder = data_folder;
  if (!folder.empty()) {
    if (folder.c_str()[folder.length() - 1] != CRVCommonTargetMgr::STR_PATH_SEPERATOR[0])
      folder += CRVCommonTargetMgr::STR_PATH_SEPERATOR;
    // Measured after the separator is added: with a one-character separator, "x" grows to 2 and is
    // refused, while "xy" reaches 3 and passes. An empty folder skips the check.
    if (folder.length() < 3) return NRVResult::kInvalidArgument;
  }
  m_strDataFolder = folder;
  // A load failure is not passed on, so a missing file still gives an initialized manager, just
  // with nothing loaded.
  LoadFile(ContextFile());
  m_bInitialized = true;
  return NRVResult::kSuccess;
}

ECode CRVContextMgr::Finalize() { return SaveFile(ContextFile()); }

bool CRVContextMgr::RetrieveValue(const CQVString& id, CRVContextHeader*& header) {
  auto it = m_headers.find(id);
  if (it == m_headers.end()) return false;
  header = it->second;
  return true;
}

// On true the store has taken over the header: it is either kept as it is or merged into the
// stored one and deleted, so the caller must not use its pointer afterwards without a new
// RetrieveValue. On false the caller still owns it. Merging overwrites by index and keeps the
// rest: stored columns 0:A, 1:B and a new 1:C give 0:A, 1:C.
bool CRVContextMgr::StoreValue(const CQVString& id, CRVContextHeader* header) {
  if (id.empty() || !header) return false;
  CRVContextHeader* stored = nullptr;
  if (!RetrieveValue(id, stored)) {
    m_headers[id] = header;
    return true;
  }
  // Storing the same object again must stop here, or the delete below would free the header still
  // in the map.
  if (stored == header) return true;
  for (unsigned int position = 0; position < header->GetCount(); ++position) {
    const int index = header->GetIndexAt(position);
    if (index == -1) return false;
    const CQVString column_id = header->GetColumnID(index);
    const int width = header->GetWidth(index);
    if (width == -1) return false;
    stored->AddColumn(index, column_id, width);
  }
  delete header;
  return true;
}

void CRVContextMgr::ClearAll() {
  for (auto& [id, header] : m_headers) delete header;
  m_headers.clear();
}

CQVString CRVContextMgr::GetContextIDAt(unsigned int position) const {
  if (position >= m_headers.size()) return CQVString();
  auto it = m_headers.begin();
  std::advance(it, position);
  return it->first;
}

// Adds to the store without clearing it first. A failure part way keeps the items already read.
ECode CRVContextMgr::LoadFile(CQVString path) {
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVContextMgr:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  IXMLDOMNodeList items;
  long count = 0;
  if (!reader.GetRootNode(&root) || !reader.GetListByPath(&root, m_strPathItem, &items) ||
      !reader.GetListLength(&items, &count))
    return NRVResult::kFailed;
  for (int i = 0; i < count; ++i) {
    IXMLDOMNode item, value;
    if (!reader.GetNodeAt(&items, i, &item)) return NRVResult::kFailed;
    CQVString id;
    if (!reader.GetChildNodeValue(&item, m_strPathContextID, id)) {
      log()->LogWrite(1, "CRVContextMgr:XML node failed:%s index=%d", m_strPathContextID.c_str(), i);
      return NRVResult::kFailed;
    }
    if (!reader.GetChildNode(&item, m_strPathValue, &value)) {
      log()->LogWrite(1, "CRVContextMgr:XML node failed:%s index=%d", m_strPathValue.c_str(), i);
      return NRVResult::kFailed;
    }
    // The header enters the map only after it was read in full, so a failed item never replaces a
    // good one.
    auto* header = new CRVContextHeader;
    if (header->ReadContextHeader(&reader, &value) != NRVResult::kSuccess) {
      delete header;
      return NRVResult::kFailed;
    }
    // For a new ID this creates a null entry, and deleting null does nothing.
    CRVContextHeader*& slot = m_headers[id];
    delete slot;  // a later item of the same ID wins
    slot = header;
  }
  return NRVResult::kSuccess;
}

// Builds one Item with ContextID, ValueType and a Value node; the header then hangs its columns
// below Value.
ECode CRVContextMgr::AddItemNode(CQVString id, CRVContextHeader* header, CRVXMLReader* reader,
                                 fd::xml::Node* parent) {
  if (!header || !reader || !parent) return NRVResult::kInvalidArgument;
  IXMLDOMElement item, value;
  if (!reader->AddNewNode(&item, parent, m_strPathItem, "")) return NRVResult::kFailed;
  reader->AddNewNode(&item, m_strPathContextID, id);
  reader->AddNewNode(&item, m_strPathValueType, "Header");
  if (!reader->AddNewNode(&value, &item, m_strPathValue, "")) return NRVResult::kFailed;
  return header->WriteContextHeader(reader, &value);
}

// The document is built completely in memory and the path is used only in the last step, so a
// failure while adding items returns before anything is saved.
ECode CRVContextMgr::SaveFile(CQVString path) {
  CRVXMLReader reader;
  IXMLDOMElement root;
  if (!reader.CreateDocument() || !reader.CreateRootNode(m_strPathRoot) || !reader.GetRootNode(&root))
    return NRVResult::kFailed;
  for (auto& [id, header] : m_headers) {
    if (AddItemNode(id, header, &reader, &root) != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVContextMgr:AddItemNode failed");
      return NRVResult::kFailed;
    }
  }
  // Zero means saved; other results are logged and translated into an ECode.
  const int saved = reader.SaveFile(path);
  if (saved != 0) log()->LogWrite(1, "CRVContextMgr:Save XML file failed:%s", path.c_str());
  return NRVResult::FromSaveResult(saved);
}
