/*
 * Loads default property maps from an XML file and answers lookups by device type. LoadFile turns
 * each DeviceTypeDefault element into one object holding the entry's device type IDs, its property
 * map and its list-item maps, and appends it to m_defaults in file order. The lookups that take a
 * device type ID from callers go through FindDefault, which asks the common service whether the
 * type is supported and falls back to the entry listed under a default-constructed ID. The manager
 * owns the entries; the pointers it hands out are borrowed and end with the entry.
 */
#include "rvcommon/CRVDefaultPropertyMgr.h"

#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CommonLogger.h"

using NRVResult::ECode;
using qvstd::CQVString;

namespace {
BlLogging* log() { return GetCommonLogger(); }
}  // namespace

// ---- CRVDeviceTypeDefault ----

CRVDeviceTypeDefault::CRVDeviceTypeDefault()
    : m_pListItemDefaults(new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "ROOT")) {}

// Takes over MAP, which the destructor deletes, so it must come from new and have no other owner.
// The ID list is copied.
CRVDeviceTypeDefault::CRVDeviceTypeDefault(const CRVQVStringList& ids, CRVPropertyMap* map)
    : m_DeviceTypeIDList(ids),
      m_pDefaultPropertyMap(map),
      m_pListItemDefaults(new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "ROOT")) {}

CRVDeviceTypeDefault::~CRVDeviceTypeDefault() {
  delete m_pDefaultPropertyMap;
  delete m_pListItemDefaults;
}

void CRVDeviceTypeDefault::GetDeviceTypeIDList(CRVQVStringList& out) const { out = m_DeviceTypeIDList; }

void CRVDeviceTypeDefault::SetDeviceTypeIDList(const CRVQVStringList& ids) { m_DeviceTypeIDList = ids; }

void CRVDeviceTypeDefault::SetDefaultPropertyMap(CRVPropertyMap* map) {
  // Setting the map already held must not delete it, or the member would be left pointing at freed
  // memory.
  if (map != m_pDefaultPropertyMap) delete m_pDefaultPropertyMap;
  m_pDefaultPropertyMap = map;
}

bool CRVDeviceTypeDefault::AddListItemDefault(CRVPropertyMap* map) { return map && m_pListItemDefaults->append(map); }

CRVPropertyMap* CRVDeviceTypeDefault::GetListItemDefault(const CQVString& path) const {
  // Items sit under a Structure, so their names carry no list number.
  return m_pListItemDefaults->find(path);
}

// A linear search with exact comparison. An item that cannot be fetched is skipped and does not
// end the search.
bool CRVDeviceTypeDefault::IsDeviceTypeIDExist(const CQVString& id) const {
  CQVString item;
  for (unsigned int i = 0; i < m_DeviceTypeIDList.GetItemCount(); ++i)
    if (m_DeviceTypeIDList.GetItem(i, item) && item == id) return true;
  return false;
}

// ---- CRVDefaultPropertyMgr ----

const CQVString CRVDefaultPropertyMgr::m_strPathRoot = "DeviceTypeDefaultList";
// The names follow the nesting of the file: entries under the root, in each entry an ID list with
// its ID elements, and beside that list the entry's PropertyMap and ListDefault.
const CQVString CRVDefaultPropertyMgr::m_strPathDeviceTypeDefault = "DeviceTypeDefault";
const CQVString CRVDefaultPropertyMgr::m_strPathDeviceTypeIDList = "DeviceTypeIDList";
const CQVString CRVDefaultPropertyMgr::m_strPathDeviceTypeID = "DeviceTypeID";
const CQVString CRVDefaultPropertyMgr::m_strPathListDefault = "ListDefault";

CRVDefaultPropertyMgr::CRVDefaultPropertyMgr(CRVCommonService* service) : m_pService(service) {}

CRVDefaultPropertyMgr::~CRVDefaultPropertyMgr() {
  // Deleting an entry also deletes the default map it took over.
  for (CRVDeviceTypeDefault* d : m_defaults) delete d;
}

ECode CRVDefaultPropertyMgr::Initialize(const CQVString& path) {
  // The path is kept before the load, so it is set even when the load fails.
  m_strFilePath = path;
  const ECode rc = LoadFile(path);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVDefaultPropertyMgr:Load file failed:%s", path.c_str());
    return rc;
  }
  return NRVResult::kSuccess;
}

// Reads the entries in order and stops at the first one that fails. Entries are added as they are
// read: if index 2 fails, entries 0 and 1 are already in m_defaults. The log line gives the index
// of the failing element.
ECode CRVDefaultPropertyMgr::LoadFile(CQVString path) {
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(1, "CRVDefaultPropertyMgr:XML file load failed:%s", path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root) || !root) return NRVResult::kFailed;
  IXMLDOMNodeList entries;
  long count = 0;
  if (!reader.GetListByPath(&root, m_strPathDeviceTypeDefault, &entries) || !reader.GetListLength(&entries, &count))
    return NRVResult::kFailed;
  for (int i = 0; i < count; ++i) {
    IXMLDOMNode entry;
    if (!reader.GetNodeAt(&entries, i, &entry)) return NRVResult::kFailed;
    // Each default keeps only the IDs of its own entry.
    CRVQVStringList ids;
    ECode rc = GetDeviceTypeIDList(&reader, &entry, ids);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:Get device type id list failed:index=%d", i);
      return rc;
    }
    IXMLDOMNode map_element;
    // The PropertyMap element is required; an entry without one fails the whole load.
    if (!reader.GetChildNode(&entry, CRVPropertyMapReader::m_strPathPropertyMap, &map_element)) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:XML node failed:%s index=%d",
                      CRVPropertyMapReader::m_strPathPropertyMap.c_str(), i);
      return NRVResult::kFailed;
    }
    CRVPropertyMap* map = nullptr;
    rc = CRVPropertyMapReader::GetPropertyMap(&reader, &map_element, &map, nullptr);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:Get propertymap failed:code=%d index=%d", rc, i);
      return rc;
    }
    CRVDeviceTypeDefault* added = nullptr;
    // On success the new entry owns MAP, and ADDED points at it so that the list items below can
    // go into the same entry.
    rc = AddDeviceTypeDefault(ids, map, added);
    if (rc != NRVResult::kSuccess) {
      // Ownership passes only with a successful add, so until then the map must be freed here.
      delete map;
      log()->LogWrite(1, "CRVDefaultPropertyMgr:Add device type default failed:code=%d index=%d", rc, i);
      return rc;
    }
    IXMLDOMNode list_default;
    // ListDefault is required as well, even for an entry that has no list items to give.
    if (!reader.GetChildNode(&entry, m_strPathListDefault, &list_default)) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:XML node failed:%s index=%d", m_strPathListDefault.c_str(), i);
      return NRVResult::kFailed;
    }
    rc = AddDeviceTypeListItemDefault(&reader, &list_default, added);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:Add device type default list item failed:code=%d index=%d", rc, i);
      return rc;
    }
  }
  return NRVResult::kSuccess;
}

// Appends the IDs to IDS in document order. On a failure, the IDs gathered so far stay in IDS, and
// LoadFile then drops them with its local list.
ECode CRVDefaultPropertyMgr::GetDeviceTypeIDList(CRVXMLReader* reader, const IXMLDOMNode* entry,
                                                 CRVQVStringList& ids) {
  if (!reader || !entry) return NRVResult::kInvalidArgument;
  IXMLDOMNode id_list;
  if (!reader->GetChildNode(entry, m_strPathDeviceTypeIDList, &id_list)) {
    log()->LogWrite(1, "CRVDefaultPropertyMgr:XML node failed:%s", m_strPathDeviceTypeIDList.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMNodeList nodes;
  long count = 0;
  if (!reader->GetListByPath(&id_list, m_strPathDeviceTypeID, &nodes) || !reader->GetListLength(&nodes, &count))
    return NRVResult::kFailed;
  for (int j = 0; j < count; ++j) {
    IXMLDOMNode node;
    if (!reader->GetNodeAt(&nodes, j, &node)) return NRVResult::kFailed;
    CQVString text;
    if (!reader->GetNodeValue(&node, text)) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:XML node failed:%s index=%d", m_strPathDeviceTypeID.c_str(), j);
      return NRVResult::kFailed;
    }
    // The text goes in as read, with no trimming and no check for duplicates.
    ids.Append(text);
  }
  return NRVResult::kSuccess;
}

// Takes over MAP and copies IDS. OUT is a borrowed pointer to the entry, which m_defaults owns.
// IDs already listed by an earlier entry are not refused; GetDefaultByID settles such cases by
// order.
ECode CRVDefaultPropertyMgr::AddDeviceTypeDefault(const CRVQVStringList& ids, CRVPropertyMap* map,
                                                  CRVDeviceTypeDefault*& out) {
  out = new CRVDeviceTypeDefault(ids, map);
  m_defaults.push_back(out);
  return NRVResult::kSuccess;
}

// Reads each PropertyMap under LIST_DEFAULT into a map of its own for TARGET. A count of zero is a
// success and adds nothing.
ECode CRVDefaultPropertyMgr::AddDeviceTypeListItemDefault(CRVXMLReader* reader, const IXMLDOMNode* list_default,
                                                          CRVDeviceTypeDefault* target) {
  if (!reader || !list_default || !target) return NRVResult::kInvalidArgument;
  IXMLDOMNodeList nodes;
  long count = 0;
  if (!reader->GetListByPath(list_default, CRVPropertyMapReader::m_strPathPropertyMap, &nodes) ||
      !reader->GetListLength(&nodes, &count))
    return NRVResult::kFailed;
  for (int k = 0; k < count; ++k) {
    IXMLDOMNode node;
    if (!reader->GetNodeAt(&nodes, k, &node)) return NRVResult::kFailed;
    CRVPropertyMap* item = nullptr;
    const ECode rc = CRVPropertyMapReader::GetPropertyMap(reader, &node, &item, nullptr);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVDefaultPropertyMgr:Get propertymap:index=%d", k);
      return rc;
    }
    target->AddListItemDefault(item);
  }
  return NRVResult::kSuccess;
}

// INDEX is the position in m_defaults, not a lasting handle, because a deletion moves the later
// entries. OUT is left alone when the index is out of range.
ECode CRVDefaultPropertyMgr::GetDefaultByIndex(unsigned int index, CRVDeviceTypeDefault*& out) {
  if (index >= m_defaults.size()) return NRVResult::kInvalidArgument;
  out = m_defaults[index];
  return NRVResult::kSuccess;
}

// The first entry that lists ID wins: if entries 0 and 3 both list it, entry 3 is not reached. OUT
// is unchanged when nothing matches.
ECode CRVDefaultPropertyMgr::GetDefaultByID(const CQVString& id, CRVDeviceTypeDefault*& out) {
  for (CRVDeviceTypeDefault* d : m_defaults) {
    if (d->IsDeviceTypeIDExist(id)) {
      out = d;
      return NRVResult::kSuccess;
    }
  }
  return NRVResult::kNotFound;
}

ECode CRVDefaultPropertyMgr::FindDefault(const CQVString& id, CRVDeviceTypeDefault*& out) {
  if (!m_pService) return NRVResult::kFailed;
  // An unsupported type ends here with kNotSupported, so the fallback below serves only supported
  // types that have no entry of their own.
  if (!m_pService->IsDeviceTypeSupported(id)) return NRVResult::kNotSupported;
  if (GetDefaultByID(id, out) == NRVResult::kSuccess) return NRVResult::kSuccess;
  // Without a fallback entry in the file this gives kNotFound.
  return GetDefaultByID(CQVString(), out);
}

ECode CRVDefaultPropertyMgr::GetPropertyMapByID(const CQVString& id, CRVPropertyMap*& out) {
  CRVDeviceTypeDefault* found = nullptr;
  const ECode rc = FindDefault(id, found);
  if (rc != NRVResult::kSuccess) return rc;
  out = found->GetDefaultPropertyMap();
  return NRVResult::kSuccess;
}

// Falls back for each path, not just for each device type. If the type has its own entry but that
// entry has no item at PATH, the fallback entry is asked for the same PATH. When FindDefault
// already returned the fallback entry, the second search goes over the same items and ends in
// kNotFound. OUT is written only on success.
ECode CRVDefaultPropertyMgr::GetListItemDefault(const CQVString& id, const CQVString& path, CRVPropertyMap*& out) {
  CRVDeviceTypeDefault* found = nullptr;
  ECode rc = FindDefault(id, found);
  if (rc != NRVResult::kSuccess) return rc;
  CRVPropertyMap* item = found->GetListItemDefault(path);
  if (!item) {
    rc = GetDefaultByID(CQVString(), found);
    if (rc != NRVResult::kSuccess) return rc;
    item = found->GetListItemDefault(path);
    if (!item) return NRVResult::kNotFound;
  }
  out = item;
  return NRVResult::kSuccess;
}

ECode CRVDefaultPropertyMgr::DeleteDeviceTypeDefault(unsigned int index) {
  if (index >= m_defaults.size()) return NRVResult::kInvalidArgument;
  // The vector holds plain pointers, so erase alone would not free the entry. Pointers handed out
  // for it earlier are invalid from here on.
  delete m_defaults[index];
  // Later entries move down by one: after deleting index 1 of 4, the former 2 and 3 are found at 1
  // and 2.
  m_defaults.erase(m_defaults.begin() + index);
  return NRVResult::kSuccess;
}
