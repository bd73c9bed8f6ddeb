/*
 * Builds one CSV table from the settings trees of several devices: fixed target rows on top, then
 * one row per setting, with a value column per device. The first readPropertyMap call lays down
 * the rows; later calls add a column of "-" and merge their tree, overwriting cells where path and
 * name match and inserting rows where they do not. These steps share the row list and an index
 * from path to first row. getText joins the cells, writeCSV stores the text, and detach empties
 * the state.
 */
#include "rvcommon/CRVPropertyMapToCSV.h"

#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVCommonTarget.h"
#include "rvcommon/CRVImportExport.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/cell.h"

#include <fd/locale_time.h>
#include <fd/paths.h>
#include <mfcstd/COleDateTime.h>

#include <cerrno>
#include <cstdint>
#include <string>

using mfcstd::CString;
using qvstd::CQVString;
using P2C = CRVPropertyMapToCSV;

const CString P2C::STR_SERVICE_CSV = "Service";
const CString P2C::STR_SERVICENAME_CSV = "ServiceName";
const CString P2C::STR_VERSION_TAG = "Version";
const CString P2C::STR_VERSION_NO = CRVCommonService::kCurrentVersionText;
const CString P2C::STR_TARGET_TYPE = "TargetType";
const CString P2C::STR_PROPERTYMAP_PATH = "Path";
const CString P2C::STR_PROPERTYMAP_ATTRIBUTE = "Attribute";
const CString P2C::STR_PROPERTYMAP_TYPE = "Type";
const CString P2C::STR_PROPERTYMAP_DEVICE = "Device";
const CString P2C::STR_TARGETID = "TargetID";
const CString P2C::STR_ACCOUNTNAME = "AccountName";
const CString P2C::STR_ADDRESS = "Address";
const CString P2C::STR_DEVICE_TYPE = "DeviceType";
const CString P2C::STR_PASSWORD = "Password";
const CString P2C::STR_COMMUNITY = "CommunityRead";
const CString P2C::STR_COMMUNITY_WRITE = "CommunityWrite";
const CString P2C::STR_KORRIN_PORT = "KorrinPort";
const CString P2C::STR_SNMP_PORT = "SNMPPort";
const CString P2C::STR_HTTP_PORT = "HTTPPort";
const CString P2C::STR_TYPE_STRING = "String";
const CString P2C::STR_TYPE_BOOL = "Boolean";
const CString P2C::STR_TYPE_SIGNED = "NumberSigned";
const CString P2C::STR_TYPE_UNSIGNED = "NumberUnsigned";
const CString P2C::STR_TYPE_TIME = "Time";
const CString P2C::STR_VALUE_NULL = "-";
const CString P2C::STR_VALUE_TRUE = "true";
const CString P2C::STR_VALUE_FALSE = "false";

namespace {

// A cell as written: quoted when it holds a double quote, ",", CR or LF,
// and the text "-" quoted too, so that it is not read as "absent".
std::string Quote(const std::string& text) {
  if (text == "-") return "\"-\"";
  return cell::translated(text);
}

std::string DeviceCaption(int number) { return "Device " + std::to_string(number) + " "; }

bool IsListPath(const std::string& path) { return path.size() >= 2 && path.compare(path.size() - 2, 2, "[]") == 0; }

// The managed-target values of rows 4 to 13, in their order.
std::vector<std::string> TargetValues(const CRVCommonTarget& t) {
  // readPropertyMap pairs these with its names array by index and types the first seven as
  // strings, the rest as unsigned numbers, so the order here must match.
  return {t.GetTargetID().c_str(),   t.GetAddress().c_str(),        t.GetDeviceType().c_str(),
          t.GetAccountName().c_str(), t.GetPassword().c_str(),       t.GetCommunity().c_str(),
          t.GetWriteCommunity().c_str(), std::to_string(t.GetKorrinPort()), std::to_string(t.GetSNMPPort()),
          std::to_string(t.GetHTTPPort())};
}

}  // namespace

P2C::CRVPropertyMapToCSV() = default;

P2C::~CRVPropertyMapToCSV() { detach(); }

void P2C::detach() {
  // m_firstRowOfPath holds iterators into m_listTreeRows, so both are emptied together. With the
  // count at 0 the next device rebuilds the header.
  m_listHeaderRows.clear();
  m_listTreeRows.clear();
  m_firstRowOfPath.clear();
  m_nDeviceCount = 0;
}

// emplace leaves an existing entry alone, so a path keeps the first row indexed for it.
// compareTreeNode relies on that to start at the top of a block.
void P2C::indexRow(Pos row) { m_firstRowOfPath.emplace(row->path, row); }

// Adds one device as a new column. Service name and target type come from the first call alone.
// The count goes up before any row is made, because writePropertyMapRow pads new rows by it.
bool P2C::readPropertyMap(CRVPropertyMapListOrStruct* root, CRVCommonTarget* target, CQVString service_name) {
  if (!root || !target) return false;
  const int n = ++m_nDeviceCount;
  std::string root_path = root->getAttrName().c_str();
  if (root->getType() == CRVPropertyMap::List) root_path += "[]";
  const std::vector<std::string> values = TargetValues(*target);
  if (n == 1) {
    CQVString kind;
    CRVImportExport::ConvertETargetTypeToString(target->GetTargetType(), kind);
    m_listHeaderRows = {
        {Quote(STR_SERVICE_CSV.str()), Quote(STR_SERVICENAME_CSV.str()), Quote(STR_TYPE_STRING.str()),
         Quote(service_name.c_str())},
        {Quote(STR_SERVICE_CSV.str()), Quote(STR_VERSION_TAG.str()), Quote(STR_TYPE_STRING.str()),
         Quote(STR_VERSION_NO.str())},
        {Quote(STR_SERVICE_CSV.str()), Quote(STR_TARGET_TYPE.str()), Quote(STR_TYPE_STRING.str()), Quote(kind.c_str())},
        {Quote(STR_PROPERTYMAP_PATH.str()), Quote(STR_PROPERTYMAP_ATTRIBUTE.str()), Quote(STR_PROPERTYMAP_TYPE.str()),
         Quote(DeviceCaption(n))},
    };
    const CString* names[] = {&STR_TARGETID,  &STR_ADDRESS,         &STR_DEVICE_TYPE,  &STR_ACCOUNTNAME,
                              &STR_PASSWORD,  &STR_COMMUNITY,       &STR_COMMUNITY_WRITE, &STR_KORRIN_PORT,
                              &STR_SNMP_PORT, &STR_HTTP_PORT};
    for (size_t i = 0; i < 10; ++i)
      m_listHeaderRows.push_back({"", Quote(names[i]->str()),
                                  Quote(i < 7 ? STR_TYPE_STRING.str() : STR_TYPE_UNSIGNED.str()), Quote(values[i])});
    return readTreeFirst(root, root_path);
  }
  m_listHeaderRows[3].push_back(Quote(DeviceCaption(n)));
  for (size_t i = 0; i < 10; ++i) m_listHeaderRows[4 + i].push_back(Quote(values[i]));
  // Each known row first gets "-" in the new column, and the merge then overwrites the last cell
  // of the rows this device has. Rows it lacks keep the mark, so all rows stay equally long.
  for (Row& row : m_listTreeRows) row.values.push_back(STR_VALUE_NULL.str());
  if (m_listTreeRows.empty()) return readTreeFirst(root, root_path);
  Pos last;
  // The paths also differ when the root has no values of its own and the front row belongs to a
  // container below it. Containers already known are still found by path.
  if (m_listTreeRows.front().path != root_path)
    return insertTreeNode(root, m_listTreeRows, m_listTreeRows.end(), true, last, root_path);
  return compareTreeNode(root, m_listTreeRows.begin(), last, root_path);
}

bool P2C::readPropertyMapValue(CRVPropertyMap* node, std::string& value, std::string& type) {
  switch (node->getType()) {
    case CRVPropertyMap::String:
      type = STR_TYPE_STRING.str();
      value = node->getPropertyMapString()->getValue().c_str();
      return true;
    case CRVPropertyMap::Boolean:
      type = STR_TYPE_BOOL.str();
      value = node->getPropertyMapBool()->getValue() ? STR_VALUE_TRUE.str() : STR_VALUE_FALSE.str();
      return true;
    case CRVPropertyMap::NumberSigned:
      type = STR_TYPE_SIGNED.str();
      value = std::to_string(node->getPropertyMapNumberSigned()->getValue());
      return true;
    case CRVPropertyMap::NumberUnsigned:
      type = STR_TYPE_UNSIGNED.str();
      value = std::to_string(static_cast<std::int32_t>(node->getPropertyMapNumberUnsigned()->getValue()));
      return true;
    case CRVPropertyMap::Time: {
      type = STR_TYPE_TIME.str();
      const double t = node->getPropertyMapTime()->getValue();
      std::tm tm{};
      // A time of 0.0, or one that cannot be converted, gives an empty value but still returns
      // true, so the row exists and differs from "-".
      value = t != 0.0 && mfcstd::COleDateTime::TmFromDate(t, tm) ? fd::locale_time::written(tm) : std::string();
      return true;
    }
    default:
      return false;
  }
}

// In a list the name's own "#" suffix is replaced by a running number, so devices match by
// position: "Item#7" with counter at 3 becomes "Item#3" and counter moves to 4. Outside a list the
// name is returned as it is and counter stays.
std::string P2C::getListOrAttrName(CRVPropertyMap* node, const std::string& container_path, int& counter) {
  std::string name = node->getAttrName().c_str();
  if (!IsListPath(container_path)) return name;
  const auto hash = name.rfind('#');
  if (hash != std::string::npos) name.erase(hash);
  return name + "#" + std::to_string(counter++);
}

// Advances counter for a list parent, so call it once per container and in child order. Containers
// continue the numbering of the values: after two values in "Root.Items[]", a struct Item becomes
// "Root.Items[].Item#3".
std::string P2C::getFullPathName(CRVPropertyMap* node, const std::string& parent_path, int& counter) {
  std::string path = parent_path + "." + getListOrAttrName(node, parent_path, counter);
  if (node->getType() == CRVPropertyMap::List) path += "[]";
  return path;
}

P2C::Row P2C::writePropertyMapRow(const std::string& value, const std::string& type, const std::string& name,
                                  const std::string& path) const {
  Row row{path, name, type, {}};
  row.values.reserve(static_cast<size_t>(m_nDeviceCount));
  // For the third device a new row gets "-", "-" and then the value, which lines it up with the
  // device columns. m_nDeviceCount must be at least 1.
  row.values.assign(static_cast<size_t>(m_nDeviceCount - 1), STR_VALUE_NULL.str());
  row.values.push_back(Quote(value));
  return row;
}

// Finds only containers that have a value row of their own; a struct holding nothing but other
// containers is not found, although its descendants may be.
bool P2C::findPathName(const std::string& path, Pos& out) {
  auto found = m_firstRowOfPath.find(path);
  if (found == m_firstRowOfPath.end()) return false;
  out = found->second;
  return true;
}

bool P2C::readTreeFirst(CRVPropertyMapListOrStruct* container, const std::string& path) {
  int counter = 1;
  std::string value, type;
  for (unsigned i = 0; i < container->count(); ++i) {
    CRVPropertyMap* child = (*container)[i];
    if (!child) return false;
    if (!readPropertyMapValue(child, value, type)) continue;
    m_listTreeRows.push_back(writePropertyMapRow(value, type, getListOrAttrName(child, path, counter), path));
    indexRow(std::prev(m_listTreeRows.end()));
  }
  // Containers are entered after all values are written, so rows that share a path form one
  // unbroken run, which compareTreeNode depends on. The first pass has already returned on a null
  // child, so each child can be dereferenced here.
  for (unsigned i = 0; i < container->count(); ++i) {
    CRVPropertyMapListOrStruct* sub = (*container)[i]->getPropertyMapListOrStruct();
    if (!sub) continue;
    readTreeFirst(sub, getFullPathName(sub, path, counter));
  }
  return true;
}

// Merges a container that already has rows. first must be the top row of its block in
// m_listTreeRows; out receives the row after which the next new sibling goes.
bool P2C::compareTreeNode(CRVPropertyMapListOrStruct* container, Pos first, Pos& out, const std::string& path) {
  // The container's block: the run of rows with its path; its rows by name.
  Pos end = first;
  std::unordered_map<std::string, Pos> by_name;
  for (Pos p = first; p != m_listTreeRows.end() && p->path == path; ++p) {
    end = p;
    by_name.emplace(p->name, p);
  }
  int counter = 1;
  std::string value, type;
  for (unsigned i = 0; i < container->count(); ++i) {
    CRVPropertyMap* child = (*container)[i];
    if (!child) return false;
    if (!readPropertyMapValue(child, value, type)) continue;
    const std::string name = getListOrAttrName(child, path, counter);
    auto found = by_name.find(name);
    if (found != by_name.end()) {
      found->second->values.back() = Quote(value);
    } else {
      end = m_listTreeRows.insert(std::next(end), writePropertyMapRow(value, type, name, path));
      indexRow(end);
      by_name.emplace(name, end);
    }
  }
  // at is the row after which the next unknown container goes: first the end of this block, then
  // the last row reported for the previous container.
  Pos at = end;
  for (unsigned i = 0; i < container->count(); ++i) {
    CRVPropertyMapListOrStruct* sub = (*container)[i]->getPropertyMapListOrStruct();
    if (!sub) continue;
    const std::string sub_path = getFullPathName(sub, path, counter);
    Pos found;
    Pos last;
    if (findPathName(sub_path, found)) {
      if (!compareTreeNode(sub, found, last, sub_path)) return false;
    } else if (!insertTreeNode(sub, m_listTreeRows, at, false, last, sub_path)) {
      return false;
    }
    at = last;
  }
  out = at;
  return true;
}

// Handles a container whose path is not in the index. Its rows gather in a local list and are
// spliced into list in one piece, while containers below it that are already known are merged
// where they stand.
bool P2C::insertTreeNode(CRVPropertyMapListOrStruct* container, RowList& list, Pos after, bool at_head, Pos& out,
                         const std::string& path) {
  RowList local;
  int counter = 1;
  std::string value, type;
  for (unsigned i = 0; i < container->count(); ++i) {
    CRVPropertyMap* child = (*container)[i];
    if (!child) return false;
    if (!readPropertyMapValue(child, value, type)) continue;
    local.push_back(writePropertyMapRow(value, type, getListOrAttrName(child, path, counter), path));
  }
  bool have_point = false;
  Pos point;
  for (unsigned i = 0; i < container->count(); ++i) {
    CRVPropertyMapListOrStruct* sub = (*container)[i]->getPropertyMapListOrStruct();
    if (!sub) continue;
    const std::string sub_path = getFullPathName(sub, path, counter);
    Pos found;
    Pos last;
    if (findPathName(sub_path, found)) {
      if (!compareTreeNode(sub, found, last, sub_path)) return false;
      point = last;
      have_point = true;
    } else if (IsListPath(path) && have_point) {
      // A new list element follows the known one before it. With "Root.L[].S#1" known and
      // "Root.L[].S#2" new, the rows of S#2 go straight into m_listTreeRows after the last row of
      // S#1, not into local.
      if (!insertTreeNode(sub, m_listTreeRows, point, false, last, sub_path)) return false;
      point = last;
    } else {
      const bool empty = local.empty();
      if (!insertTreeNode(sub, local, empty ? local.end() : std::prev(local.end()), empty, last, sub_path))
        return false;
      have_point = false;
    }
  }
  if (local.empty()) {
    out = after;
    return true;
  }
  Pos where = at_head ? list.begin() : std::next(after);
  // Both ends are taken before the splice, which empties local but moves its nodes, so these
  // iterators then point into list.
  Pos first_inserted = local.begin();
  Pos last_inserted = std::prev(local.end());
  list.splice(where, local);
  // Rows are found by path only once they are among the attribute rows (a
  // local list is spliced into its parent's first).
  if (&list == &m_listTreeRows)
    for (Pos p = first_inserted;; ++p) {
      indexRow(p);
      if (p == last_inserted) break;
    }
  out = last_inserted;
  return true;
}

std::string P2C::getText() const {
  if (m_nDeviceCount == 0 || m_listTreeRows.empty()) return {};
  std::string text;
  auto add_row = [&text](const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (i) text += ',';
      text += cells[i];
    }
    text += "\r\n";
  };
  for (const auto& row : m_listHeaderRows) add_row(row);
  for (const Row& row : m_listTreeRows) {
    // Path, name and type are stored as plain text and quoted here. Values were quoted when
    // stored; quoting them again would make an absent "-" look like a real one.
    text += Quote(row.path);
    text += ',';
    text += Quote(row.name);
    text += ',';
    text += Quote(row.type);
    for (const std::string& v : row.values) {
      text += ',';
      text += v;
    }
    text += "\r\n";
  }
  return text;
}

int P2C::writeCSV(const char* path) {
  if (!path || !*path) return kWriteFailed;
  const std::string text = getText();
  if (text.empty()) return kNothingToWrite;
  // Cleared so that an ENOSPC left by an earlier call cannot make a failure that sets no errno
  // look like a full disk.
  errno = 0;
  if (fd::paths::write_file_atomic(path, text, 0600)) return kWritten;
  return errno == ENOSPC || errno == EDQUOT ? kDiskFull : kWriteFailed;
}
