#include "TLLinkPathIndex.h"
#include "TLLinkPathShape.h"

#include <utility>

namespace TLCore {

using fd::xml::Node;

namespace {

// Children visited by one step before the step's lists are collected into
// the index instead: a walk this short costs less than a lookup that
// builds lists, and a longer one would be repeated by every later path.
constexpr std::size_t kWalkLimit = 64;

constexpr std::string_view kDeclaration = "xmlns:";

}  // namespace

TLLinkPathIndex::TLLinkPathIndex(Node root, const std::map<std::string, std::string>& namespaces)
    : m_root(std::move(root)) {
  for (const auto& [name, uri] : namespaces)
    if (name.size() > kDeclaration.size() && name.compare(0, kDeclaration.size(), kDeclaration) == 0)
      m_uris.emplace(name.substr(kDeclaration.size()), uri);
}

bool TLLinkPathIndex::Split(std::string_view path, std::string_view& first) {
  m_steps.clear();
  if (path.substr(0, 2) != "//") return false;
  std::size_t at = 2;
  bool isFirst = true;
  while (true) {
    std::size_t slash = path.find('/', at);
    std::string_view text =
        path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
    std::size_t bracket = text.find('[');
    std::string_view name = text.substr(0, bracket);
    if (!IsQualifiedName(name)) return false;
    int position = 0;
    if (bracket != std::string_view::npos) {
      // Only a plain positive position: "[12]".
      if (isFirst || text.back() != ']' || text.size() - bracket < 3) return false;
      std::string_view digits = text.substr(bracket + 1, text.size() - bracket - 2);
      if (digits.size() > 6) return false;
      for (char c : digits) {
        if (c < '0' || c > '9') return false;
        position = position * 10 + (c - '0');
      }
      if (position < 1) return false;
    }
    std::size_t colon = name.find(':');
    std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    // A prefix the document does not declare is XPath's to refuse.
    std::string_view uri;
    if (!prefix.empty()) {
      auto declared = m_uris.find(prefix);
      if (declared == m_uris.end()) return false;
      uri = declared->second;
    }
    if (isFirst) {
      first = name;
      isFirst = false;
    } else {
      std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
      m_steps.push_back({prefix, local, uri, position});
    }
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

bool TLLinkPathIndex::Matches(const Node& node, const Step& step) {
  // An unprefixed XPath name means no namespace; a prefix means the URI the
  // document declared for it.  The local name is compared first: most
  // children differ there.  Both are compared in place, no name is made.
  return node.nodeType() == fd::xml::NODE_ELEMENT && node.hasLocalName(step.local) &&
         node.hasNamespaceURI(step.uri);
}

bool TLLinkPathIndex::WalkChildren(const Contexts& contexts, const Step& step) {
  m_next.clear();
  std::size_t visited = 0;
  for (const Node& context : contexts) {
    int matched = 0;
    for (Node child = context.firstChild(); child; child = child.nextSibling()) {
      if (++visited > kWalkLimit) return false;
      if (!Matches(child, step)) continue;
      ++matched;
      if (step.position == 0) {
        m_next.push_back(child);
      } else if (matched == step.position) {
        m_next.push_back(child);
        break;
      }
    }
  }
  return true;
}

bool TLLinkPathIndex::Selects(std::string_view path) {
  std::string_view first;
  if (!Split(path, first)) return static_cast<bool>(m_root.selectSingleNode(path));

  auto found = m_first.find(first);
  if (found == m_first.end()) {
    Contexts nodes;
    std::string firstPath = "//";
    firstPath.append(first);
    fd::xml::NodeList list = m_root.selectNodes(firstPath);
    for (long i = 0; i < list.length(); ++i) nodes.push_back(list.item(i));
    found = m_first.emplace(std::string(first), std::move(nodes)).first;
  }
  // The nodes reached so far: a list of the index while a step keeps all
  // of them, a list of this question once a walk or a position picks some.
  // m_key names them canonically, for the lists collected below them.
  const Contexts* contexts = &found->second;
  m_key.assign("//").append(first);
  for (const Step& step : m_steps) {
    if (contexts->empty()) return false;
    m_key.append(1, '/').append(step.prefix).append(1, ':').append(step.local);
    auto lists = m_children.find(m_key);
    if (lists == m_children.end() && WalkChildren(*contexts, step)) {
      std::swap(m_picked, m_next);
      contexts = &m_picked;
    } else {
      if (lists == m_children.end()) {
        std::vector<Contexts> perContext;
        for (const Node& context : *contexts) {
          Contexts children;
          for (Node child = context.firstChild(); child; child = child.nextSibling())
            if (Matches(child, step)) children.push_back(child);
          // Only contexts that have such children are kept: a document with
          // many contexts and many links to names they lack would otherwise
          // hold an empty list for every pair (a 200 KB text took 1 GB).
          if (!children.empty()) perContext.push_back(std::move(children));
        }
        lists = m_children.emplace(m_key, std::move(perContext)).first;
      }
      if (step.position == 0 && lists->second.size() == 1) {
        contexts = &lists->second.front();
      } else {
        m_next.clear();
        for (const Contexts& children : lists->second) {
          if (step.position == 0)
            m_next.insert(m_next.end(), children.begin(), children.end());
          else if (static_cast<std::size_t>(step.position) <= children.size())
            m_next.push_back(children[static_cast<std::size_t>(step.position) - 1]);
        }
        std::swap(m_picked, m_next);
        contexts = &m_picked;
      }
    }
    if (step.position) m_key.append(1, '[').append(std::to_string(step.position)).append(1, ']');
  }
  return !contexts->empty();
}

}  // namespace TLCore
