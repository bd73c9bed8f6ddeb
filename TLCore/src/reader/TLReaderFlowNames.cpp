/*
 * Maps the element names of the flow to operation kinds and service types, and writes the
 * positional path of an element. The kind found for an operation element is half of the key that
 * finds the service of an element inside it. A path comes out the same with or without a
 * TLSiblingPositions; with one, positions and parent paths are remembered between calls, so it has
 * to be cleared or dropped once the tree changes. The remaining functions cut the markup or text
 * of a value out of an element.
 */
#include "TLReaderFlowNames.h"

#include <TLCore/TLServiceItemMeta.h>

#include <string>
#include <utility>
#include <vector>

namespace TLCore {

using fd::xml::Node;

int OperationKind(std::string_view name) {
  // The place in the array makes the result: "jt:Print" stands at index 2 and gives 3. Reordering
  // the names would shift the kinds that kTable matches on.
  static constexpr std::string_view kNames[] = {"jt:Acquire", "jt:Distribute", "jt:Print",
                                                "jt:Invoke",  "jt:Assign",     "jt:Message",
                                                "jt:Workspace"};
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] == name) return i + 1;
  return 0;
}

int ServiceTypeOf(int kind, std::string_view name) {
  struct Entry {
    int kind;
    std::string_view name;
    TLServiceType type;
  };
  // The name alone does not decide: jt:Mailbox is eBoxIn under kind 1 and eBoxOut under kind 2.
  // Kind 5 has no row, so every name gives 0 there.
  static constexpr Entry kTable[] = {
      {1, "jt:Scanner", TLServiceItemMeta::eScan},
      {1, "jt:Mailbox", TLServiceItemMeta::eBoxIn},
      {2, "jt:Mailbox", TLServiceItemMeta::eBoxOut},
      {2, "jt:Smtp", TLServiceItemMeta::eMail},
      {2, "jt:Fax", TLServiceItemMeta::eFax},
      {2, "jt:IFax", TLServiceItemMeta::eIFax},
      {2, "jt:FileTransfer", TLServiceItemMeta::eFileTransfer},
      {3, "jt:Print", TLServiceItemMeta::ePrint},
      {4, "jt:Invoke", TLServiceItemMeta::eExternalService},
      {6, "jt:Message", TLServiceItemMeta::eMailNotification},
      {7, "jt:Workspace", TLServiceItemMeta::eWorkspace},
  };
  for (const Entry& entry : kTable)
    if (entry.kind == kind && entry.name == name) return entry.type;
  return 0;
}

int TLSiblingPositions::Of(const Node& node) {
  const void* key = node.raw();
  if (const int* found = m_positions.Find(key)) return *found;
  Node parent = node.parentNode();
  // The insertion doubles as the test whether this parent was numbered before, so its children are
  // walked once.
  if (parent && m_numberedParents.Insert(parent.raw(), true)) {
    std::unordered_map<std::string, int> counts;
    // Siblings mostly come in runs of one name: a child named as the one
    // before it counts on that name's counter without making its name.
    const std::string* lastName = nullptr;
    int* lastCount = nullptr;
    for (Node child = parent.firstChild(); child; child = child.nextSibling()) {
      // Children A, A, B, A get 1, 2, 1, 3: the return to A finds its old counter through
      // try_emplace. Both pointers lead into the map, which leaves its entries in place when it
      // grows.
      if (!lastName || !child.hasName(*lastName)) {
        auto entry = counts.try_emplace(child.nodeName(), 0).first;
        lastName = &entry->first;
        lastCount = &entry->second;
      }
      m_positions.Insert(child.raw(), ++*lastCount);
    }
    if (const int* found = m_positions.Find(key)) return *found;
  }
  // Not a child of a numbered parent (a node without one): count.
  std::string name = node.nodeName();
  int before = 0;
  for (Node sibling = node.previousSibling(); sibling; sibling = sibling.previousSibling())
    if (sibling.hasName(name)) ++before;
  return before + 1;
}

std::string TLSiblingPositions::PathOf(const Node& node) {
  std::string name = node.nodeName();
  if (name == "jt:DocumentProcess") return "//jt:DocumentProcess";
  Node parent = node.parentNode();
  // A chain that ends before jt:DocumentProcess has no path, and the empty string is handed down
  // to every element below it.
  if (!parent || parent.nodeType() != fd::xml::NODE_ELEMENT) return std::string();
  const std::string& base = ParentPath(parent);
  if (base.empty()) return std::string();
  std::string position = std::to_string(Of(node));
  std::string path;
  path.reserve(base.size() + name.size() + position.size() + 3);
  path.append(base).append(1, '/').append(name).append(1, '[').append(position).append(1, ']');
  return path;
}

const std::string& TLSiblingPositions::ParentPath(const Node& parent) {
  const void* key = parent.raw();
  auto found = m_parentPaths.find(key);
  if (found != m_parentPaths.end()) return found->second;
  // Made before it is stored: the reference of an entry stays valid while
  // others are added, but the entry must not exist half made.
  std::string path = PathOf(parent);
  // An empty path is stored as well, so a parent outside the process element is not climbed from
  // again.
  return m_parentPaths.emplace(key, std::move(path)).first->second;
}

void TLSiblingPositions::Clear() {
  m_positions.Clear();
  m_numberedParents.Clear();
  m_parentPaths.clear();
}

std::string GetNodeXPath(const Node& start, TLSiblingPositions* positions) {
  Node node = start;
  // Only the start node is replaced. A jt:Destinations met on the way up from a service element
  // stays a step of its own.
  if (node.hasName("jt:Destinations")) {
    do {
      node = node.parentNode();
    } while (node && !node.hasName("jt:Distribute"));
    if (!node) {
      TL_ASSERT_FAILED();
      return std::string();
    }
  }
  if (positions) return positions->PathOf(node);
  // The steps are found from the element up and written down from the
  // process element, in one string.
  std::vector<std::pair<std::string, int>> steps;
  while (node) {
    std::string name = node.nodeName();
    if (name == "jt:DocumentProcess") {
      std::string path = "//jt:DocumentProcess";
      for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        path += '/';
        path += step->first;
        path += '[';
        path += std::to_string(step->second);
        path += ']';
      }
      return path;
    }
    Node parent = node.parentNode();
    if (!parent || parent.nodeType() != fd::xml::NODE_ELEMENT) return std::string();
    int position = 1;
    for (Node sibling = node.previousSibling(); sibling; sibling = sibling.previousSibling())
      if (sibling.hasName(name)) ++position;
    steps.emplace_back(std::move(name), position);
    node = parent;
  }
  return std::string();
}

std::string InvokeContentXml(const std::string& raw) {
  // For "<a>x<b/>y</a>" the outer search stops at the end of "<a>" and the start of "</a>", and
  // the search inward from there yields "<b/>". For "<a>x</a>" the inward search crosses over (c
  // lies behind d), so RAW is returned whole.
  std::size_t a = raw.find('>');
  std::size_t b = raw.rfind('<');
  if (a == std::string::npos || b == std::string::npos || a >= b) return raw;
  std::size_t c = raw.find('<', a);
  std::size_t d = raw.rfind('>', b);
  if (c == std::string::npos || d == std::string::npos || c >= d || c >= b) return raw;
  return raw.substr(c, d - c + 1);
}

}  // namespace TLCore

namespace TLCore {

bool ElementValueText(const fd::xml::Node& node, std::string& text) {
  std::string name = node.nodeName();
  // Without children there is no first child to take markup from, so such a jt:Message falls
  // through to its plain text.
  if (name == "jt:Message" && node.hasChildNodes()) {
    text = node.firstChild().xml();
    return true;
  }
  if (name == "jt:Attachment") {
    std::optional<std::string> transfer = node.getAttribute("jt:transfer");
    // TEXT keeps its former value here, so a caller may use it only after true.
    if (!transfer) return false;
    text = *transfer;
    return true;
  }
  text = node.text();
  return true;
}

}  // namespace TLCore
