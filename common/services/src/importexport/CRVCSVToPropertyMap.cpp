/*
 * Turns a parsed service CSV into property-map trees, one for each device column from the fourth
 * on. A template tree is built first from the path, attribute and type columns, and the node made
 * for each settings row is remembered. The template is then copied per device column and the
 * copy's leaves are filled from that column's cells. The parser must already hold an open file.
 * The maps handed out stay owned by this object and are deleted by the next fill or by the
 * destructor.
 */
#include "rvcommon/CRVCSVToPropertyMap.h"

#include "rvcommon/CRVCSVParser.h"
#include "rvcommon/CRVPropertyMapReader.h"
#include "rvcommon/CRVPropertyMapService.h"
#include "rvcommon/CRVXMLValueInterpreter.h"

#include <mfcstd/COleDateTime.h>
#include <mfcstd/CStringArray.h>

#include <QCoreApplication>
#include <QThread>

#include <cctype>
#include <cstdint>
#include <memory>
#include <unordered_set>

using mfcstd::CString;
using mfcstd::CStringArray;
using qvstd::CQVString;

// Also the index of the first settings row: rows 0 to 2 hold the service strings, rows 4 to 13 the
// managed-target values, and a file of exactly 14 rows has no settings.
const int CRVCSVToPropertyMap::NUM_MIN_ROW = 14;
const int CRVCSVToPropertyMap::NUM_MIN_COLUMN = 3;
// Column indexes count from 0: paths, attribute names, types, then the first device in COL_FOUR.
// Further devices follow to its right.
const int CRVCSVToPropertyMap::COL_ONE = 0;
const int CRVCSVToPropertyMap::COL_TWO = 1;
const int CRVCSVToPropertyMap::COL_THREE = 2;
const int CRVCSVToPropertyMap::COL_FOUR = 3;

namespace {

constexpr const char* kRootPath = "Service/";

// The managed-target values of rows 4 to 13, by position.
constexpr const char* kCommonTargetPaths[] = {
    "Service/CommonTarget/CommonTargetID/", "Service/CommonTarget/Address/",  "Service/CommonTarget/DeviceType/",
    "Service/CommonTarget/UserName/",       "Service/CommonTarget/Password/", "Service/CommonTarget/Community/",
    "Service/CommonTarget/CommunityWrite/", "Service/CommonTarget/KorrinPort/", "Service/CommonTarget/SNMPPort/",
    "Service/CommonTarget/HTTPPort/"};

CRVPropertyMapListOrStruct* NewStructure(const char* name) {
  return new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, name);
}

// The service part every map starts with: the three service Strings from
// the cells 0-2 of COLUMN.
CRVPropertyMapListOrStruct* NewServiceNode(const CStringArray& column) {
  // The cells are read without a size check, so callers test for NUM_MIN_ROW rows first.
  CRVPropertyMapListOrStruct* service = NewStructure("Service");
  service->append(new CRVPropertyMapString("ServiceName", column[0].GetString()));
  service->append(new CRVPropertyMapString("Version", column[1].GetString()));
  service->append(new CRVPropertyMapString("commonTargetType", column[2].GetString()));
  return service;
}

// The segment without "[" and "]", cut before its first "#".
CQVString ContainerName(const std::string& segment) {
  // For "[Item#2]" this gives "Item". The file's number is left out because append may number the
  // item differently.
  std::string name;
  for (char c : segment) {
    if (c == '#') break;
    if (c != '[' && c != ']') name += c;
  }
  return name.c_str();
}

// Container keys are stored in this form, so "Item[]" and "Item" lead to the same container while
// "Item#1" and "Item#2" stay apart.
std::string WithoutBrackets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '[' && c != ']') out += c;
  return out;
}

// Leading white space, an optional sign, then decimal digits up to the
// first other character, accumulated in 32 bits; no digit gives 0.
std::uint32_t Decimal32(const char* text) {
  while (*text && std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Unsigned arithmetic wraps instead of overflowing: "4294967297" gives 1, and "12ab" stops at
  // 12.
  std::uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<std::uint32_t>(*text++ - '0');
  // "-5" becomes 4294967291 here, which the NumberSigned case of setNodeValue casts back to -5.
  return negative ? 0u - value : value;
}

// Every node below ROOT in pre-order, ROOT first.
void PreOrder(CRVPropertyMap* root, std::vector<CRVPropertyMap*>& out) {
  // A parent comes before its children and these follow in index order, so two trees of the same
  // shape give matching positions.
  out.push_back(root);
  if (CRVPropertyMapListOrStruct* container = root->getPropertyMapListOrStruct())
    for (unsigned i = 0; i < container->count(); ++i) PreOrder((*container)[i], out);
}

template <class Leaf, class T>
void SetLeaf(Leaf* leaf, const T& value) {
  // Value and origin are set alike, so an imported leaf starts out with no difference between the
  // two.
  leaf->setValue(value);
  leaf->setValueOrigin(value);
  leaf->setState(CRVPropertyMap::Origin);
}

}  // namespace

CRVCSVToPropertyMap::CRVCSVToPropertyMap() = default;

// m_rowNodes and m_containers only point into the template, so nothing is deleted through them.
CRVCSVToPropertyMap::~CRVCSVToPropertyMap() {
  delete m_pPMTree;
  delete m_pServiceInfo;
  freeMaps();
}

void CRVCSVToPropertyMap::freeMaps() {
  for (CRVPropertyMap* map : m_vecPMList) delete map;
  m_vecPMList.clear();
}

// Called once per row while building and once per settings cell while filling, to keep the
// application responsive during a long import. Events are handled only on the application's own
// thread; elsewhere, or with no application object, this does nothing. Handlers may run while a
// tree is only part built.
void CRVCSVToPropertyMap::DoMessageLoop() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

bool CRVCSVToPropertyMap::getPmServiceInfo(CRVPropertyMap*& out) {
  if (!m_pParser || m_pParser->get_rows_count() < NUM_MIN_ROW || m_pParser->get_columns_count() < NUM_MIN_COLUMN)
    return false;
  CStringArray column;
  if (!m_pParser->get_column(column, COL_FOUR)) return false;
  // The node given out by an earlier call is deleted here, so its pointer must not be used after a
  // new call succeeds.
  delete m_pServiceInfo;
  m_pServiceInfo = NewServiceNode(column);
  out = m_pServiceInfo;
  return true;
}

// The template must exist before the fill, which reads both m_pPMTree and m_rowNodes. The caller's
// vector is written only when both steps succeed, and it receives pointers that m_vecPMList keeps
// as well.
bool CRVCSVToPropertyMap::getPmList(std::vector<CRVPropertyMap*>& out) {
  if (!genPMTree() || !fillPMList()) return false;
  out = m_vecPMList;
  return true;
}

bool CRVCSVToPropertyMap::genPMTree() {
  if (!m_pParser || m_pParser->get_rows_count() < NUM_MIN_ROW || m_pParser->get_columns_count() < NUM_MIN_COLUMN)
    return false;
  CStringArray paths, attributes, types, first;
  if (!m_pParser->get_column(paths, COL_ONE) || !m_pParser->get_column(attributes, COL_TWO) ||
      !m_pParser->get_column(types, COL_THREE) || !m_pParser->get_column(first, COL_FOUR))
    return false;
  // The containers and row nodes point into the old template, so they are emptied together with
  // it.
  delete m_pPMTree;
  m_containers.clear();
  m_rowNodes.clear();
  CRVPropertyMapListOrStruct* service = NewServiceNode(first);
  // Stored before the rows are added, so a tree left part built by a bad row is still freed by the
  // next call or the destructor.
  m_pPMTree = service;
  CRVPropertyMapListOrStruct* common = NewStructure("CommonTarget");
  // These names must match the last segments of kCommonTargetPaths: fillPMList looks each leaf up
  // by path and fails if one is not there.
  for (const char* name : {"CommonTargetID", "Address", "DeviceType", "UserName", "Password", "Community",
                           "CommunityWrite"})
    common->append(new CRVPropertyMapString(name, ""));
  for (const char* name : {"KorrinPort", "SNMPPort", "HTTPPort"})
    common->append(new CRVPropertyMapNumberUnsigned(name, 0));
  service->append(common);
  // Seeds the lookup. Without this entry the first container, "Service/Root/", would find no
  // parent and addNode would fail.
  m_containers[kRootPath] = service;
  const int rows = m_pParser->get_rows_count();
  m_rowNodes.reserve(static_cast<size_t>(rows - NUM_MIN_ROW));
  for (int r = NUM_MIN_ROW; r < rows; ++r) {
    DoMessageLoop();
    if (!addNode(m_pPMTree, paths[r], attributes[r], types[r], r)) return false;
  }
  return true;
}

CRVPropertyMapListOrStruct* CRVCSVToPropertyMap::findContainer(const std::string& path) {
  // Every container of the template is made by addNode and kept here under
  // the file's own path: a list item the file numbers #2 may have become #1
  // when it was made first, so the tree's names are not asked.
  auto found = m_containers.find(path);
  // Keys have no brackets, keep the "#" number and end in a slash, for example
  // "Service/Root/Item#2/".
  return found == m_containers.end() ? nullptr : found->second;
}

// Decides whether a container exists and, if not, which kind to make. Only a path ending in "[]/"
// asks for a list: in "Service/Root/Item[]/" the bracket is at index 17 and the size is 20, so 17
// + 3 matches. "[Item#2]/" has more characters after its bracket and gives a structure.
CRVCSVToPropertyMap::ENodeType CRVCSVToPropertyMap::nodeTypeAdd(CRVPropertyMap* root, CString& path) {
  const std::string text = path.str();
  const std::string plain = WithoutBrackets(text);
  if (root == m_pPMTree ? findContainer(plain) != nullptr : root->getNodeByPath(plain.c_str()) != nullptr)
    return kNodeExists;
  const auto bracket = text.rfind('[');
  return bracket != std::string::npos && bracket + 3 == text.size() ? kNodeAddList : kNodeAddStruct;
}

// Adds the leaf of one row, making the containers on its path where needed. The segments "Root"
// and "A" give the container path "Service/Root/A/". Returns false for a path that does not start
// at the root, for an unknown type and for a container type, which ends the building of the
// template.
bool CRVCSVToPropertyMap::addNode(CRVPropertyMap* root, CString& path, CString& attribute, CString& type,
                                  int row) {
  if (!root) return false;
  std::vector<CQVString> segments = CRVPropertyMapService::parsePath(path.GetString(), ".");
  if (segments.empty() || (segments[0] != "Root" && segments[0] != "root")) return false;
  // Service targets keep their settings under "Root": a file written with
  // "root" is read as if it said "Root", else its settings would land in a
  // container no reader looks at.
  segments[0] = "Root";
  std::string container_path = kRootPath;
  for (const CQVString& s : segments) container_path += std::string(s.c_str()) + "/";
  CString container_text(container_path);
  // Rows that share a container skip the walk below, since the full path is already registered.
  if (nodeTypeAdd(root, container_text) != kNodeExists) {
    // The prefix keeps the brackets as the file has them, because nodeTypeAdd needs the "[]" to
    // tell a list; they are removed only for lookups.
    std::string prefix = kRootPath;
    for (const CQVString& s : segments) {
      const std::string segment = s.c_str();
      CString next(prefix + segment + "/");
      const ENodeType kind = nodeTypeAdd(root, next);
      if (kind != kNodeExists) {
        CRVPropertyMapListOrStruct* parent = findContainer(WithoutBrackets(prefix));
        if (!parent) return false;
        auto* made = new CRVPropertyMapListOrStruct(kind == kNodeAddList ? CRVPropertyMap::List
                                                                         : CRVPropertyMap::Structure,
                                                    ContainerName(segment));
        parent->append(made);
        // Registered at once, as the next segment looks this container up as its parent.
        m_containers[WithoutBrackets(next.str())] = made;
      }
      prefix += segment + "/";
    }
  }
  CRVPropertyMap::EAttributeType node_type;
  if (!CRVXMLValueInterpreter::GetAttrTypeFromString(type.GetString(), node_type)) return false;
  // Containers come from the path alone, so a row's type has to name a leaf.
  if (node_type == CRVPropertyMap::List || node_type == CRVPropertyMap::Structure) return false;
  CQVString name = CRVPropertyMap::getSubstrBeforeChar(attribute.GetString(), "#");
  CRVPropertyMap* node = nullptr;
  if (CRVPropertyMapReader::CreatePropertyMapByType(node_type, name, &node) != NRVResult::kSuccess || !node)
    return false;
  CRVPropertyMapListOrStruct* container = findContainer(WithoutBrackets(container_path));
  if (!container) {
    // Not yet appended, the node still belongs to this method.
    delete node;
    return false;
  }
  container->append(node);
  // Every accepted row adds exactly one entry and the first refused row stops the build, so entry
  // i belongs to row NUM_MIN_ROW + i. fillPMList depends on this.
  if (row >= NUM_MIN_ROW) m_rowNodes.push_back(node);
  return true;
}

bool CRVCSVToPropertyMap::fillPMList() {
  if (!m_pParser || !m_pPMTree) return false;
  // Pointers from an earlier getPmList call end here.
  freeMaps();
  const int columns = m_pParser->get_columns_count();
  if (columns < COL_FOUR + 1) return true;
  // Each row's node is found in a device's copy by its pre-order position
  // in the template, which the copy shares.
  std::vector<CRVPropertyMap*> order;
  PreOrder(m_pPMTree, order);
  std::unordered_map<const CRVPropertyMap*, size_t> position;
  position.reserve(order.size());
  // The service node is 0, its three strings 1 to 3, CommonTarget 4 and its ten leaves 5 to 14, so
  // the first container made from the settings rows is 15.
  for (size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
  std::vector<size_t> row_positions;
  row_positions.reserve(m_rowNodes.size());
  for (CRVPropertyMap* node : m_rowNodes) row_positions.push_back(position[node]);

  for (int c = COL_FOUR; c < columns; ++c) {
    // The copy brings along the service strings of the first device column; they are not read
    // again per column. Holding it in a unique_ptr frees it when a cell is refused.
    auto copy = std::make_unique<CRVPropertyMapListOrStruct>(*m_pPMTree->getPropertyMapListOrStruct());
    CStringArray column;
    if (!m_pParser->get_column(column, c) || column.GetSize() < NUM_MIN_ROW) return false;
    std::vector<CRVPropertyMap*> nodes;
    nodes.reserve(order.size());
    PreOrder(copy.get(), nodes);
    // Leaves a bare "-" removes are taken out after the whole column (the
    // positions above stay valid meanwhile), one pass per container.
    std::unordered_map<CRVPropertyMapListOrStruct*, std::unordered_set<CRVPropertyMap*>> doomed;
    // Row 4 takes path 0, CommonTargetID, and row 13 path 9, HTTPPort.
    for (int r = 4; r < NUM_MIN_ROW; ++r) {
      CRVPropertyMap* node = copy->getNodeByPath(kCommonTargetPaths[r - 4]);
      if (!node) return false;
      // A bare "-" means that this device has no such value, while a quoted one is ordinary text.
      if (column[r] == "-" && !m_pParser->is_quoted(r, c)) {
        doomed[node->getParentPropertyMap()].insert(node);
      } else if (!setNodeValue(node, column[r], true)) {
        return false;
      }
    }
    for (size_t i = 0; i < row_positions.size(); ++i) {
      DoMessageLoop();
      const int r = NUM_MIN_ROW + static_cast<int>(i);
      CRVPropertyMap* node = nodes[row_positions[i]];
      CString& text = column[r];
      if (text == "-" && !m_pParser->is_quoted(r, c)) {
        doomed[node->getParentPropertyMap()].insert(node);
        continue;
      }
      // Passing true keeps setNodeValue from treating "-" as a removal: a bare one was handled
      // above, so what arrives here is text.
      if (!setNodeValue(node, text, true)) return false;
    }
    // With leaves a, b, c and b doomed, removal from the end collects c, b, a; walking that
    // backwards puts a back, deletes b and puts c back, so the order is kept. Only leaves are
    // doomed, so no parent listed here is deleted, and a container that loses all its leaves
    // remains, empty.
    for (auto& [parent, gone] : doomed) {
      std::vector<CRVPropertyMap*> kept;
      kept.reserve(parent->count());
      while (parent->count() > 0) kept.push_back(parent->remove(parent->count() - 1));
      for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (gone.count(*it))
          delete *it;
        else
          parent->appendWithoutNo(*it);
      }
    }
    m_vecPMList.push_back(copy.release());
  }
  return true;
}

// Converts the cell text to the leaf's own type. Numbers and times accept any text, falling back
// to 0, whereas an unknown boolean word or a container node returns false. With quoted false, a
// "-" deletes the node, and the caller must not touch it afterwards.
bool CRVCSVToPropertyMap::setNodeValue(CRVPropertyMap* node, CString& text, bool quoted) {
  if (!node) return false;
  if (text == "-" && !quoted) {
    CRVPropertyMapListOrStruct* parent = node->getParentPropertyMap();
    if (parent) {
      // Detached first, so that the parent does not keep a pointer to the deleted node.
      for (unsigned i = 0; i < parent->count(); ++i)
        if ((*parent)[i] == node) {
          parent->remove(i);
          break;
        }
    }
    delete node;
    return true;
  }
  switch (node->getType()) {
    case CRVPropertyMap::String:
      SetLeaf(node->getPropertyMapString(), CQVString(text.GetString()));
      return true;
    case CRVPropertyMap::Boolean: {
      // Lowercased in a copy, which leaves the caller's text as it was.
      CString lower = text;
      lower.MakeLower();
      bool value = false;
      if (!CRVXMLValueInterpreter::GetBoolValueFromString(lower.GetString(), value)) return false;
      SetLeaf(node->getPropertyMapBool(), value);
      return true;
    }
    case CRVPropertyMap::NumberSigned:
      SetLeaf(node->getPropertyMapNumberSigned(), static_cast<std::int32_t>(Decimal32(text.GetString())));
      return true;
    case CRVPropertyMap::NumberUnsigned:
      SetLeaf(node->getPropertyMapNumberUnsigned(), Decimal32(text.GetString()));
      return true;
    case CRVPropertyMap::Time: {
      mfcstd::COleDateTime t;
      // An empty or unreadable time is stored as 0.0 and does not fail the import.
      SetLeaf(node->getPropertyMapTime(), !text.IsEmpty() && t.ParseDateTime(text.GetString()) ? t.m_dt : 0.0);
      return true;
    }
    case CRVPropertyMap::Binary: {
      BinaryTag value;
      value.data = text.GetString();
      value.length = static_cast<std::uint32_t>(text.GetLength());
      SetLeaf(node->getPropertyMapBinary(), value);
      return true;
    }
    default:
      return false;
  }
}

// Works on a copy. "Root.Item[]" becomes "Root/Item", while "[Item#1]" keeps its brackets because
// only the empty pair is removed.
CString CRVCSVToPropertyMap::convertToPMPath(CString& path) {
  CString out = path;
  out.Replace('.', '/');
  out.Replace("[]", "");
  return out;
}
