#include "TLLinkPathIndex.h"
#include "TLLinkPathShape.h"

#include <cstdlib>

namespace TLCore {

using fd::xml::Node;

TLLinkPathIndex::TLLinkPathIndex(Node root, std::map<std::string, std::string> namespaces)
    : m_root(std::move(root)), m_namespaces(std::move(namespaces)) {}

bool TLLinkPathIndex::Split(const std::string& path, std::string& first, std::vector<Step>& steps) {
  if (path.compare(0, 2, "//") != 0) return false;
  std::size_t at = 2;
  bool isFirst = true;
  while (true) {
    std::size_t slash = path.find('/', at);
    std::string text = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    Step step;
    std::size_t bracket = text.find('[');
    std::string name = text.substr(0, bracket);
    if (!IsQualifiedName(name)) return false;
    if (bracket != std::string::npos) {
      // Only a plain positive position: "[12]".
      if (isFirst || text.back() != ']' || text.size() - bracket < 3) return false;
      std::string digits = text.substr(bracket + 1, text.size() - bracket - 2);
      if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
      step.position = std::atoi(digits.c_str());
      if (step.position < 1) return false;
    }
    if (isFirst) {
      first = name;
      isFirst = false;
    } else {
      std::size_t colon = name.find(':');
      step.prefix = colon == std::string::npos ? std::string() : name.substr(0, colon);
      step.local = colon == std::string::npos ? name : name.substr(colon + 1);
      steps.push_back(std::move(step));
    }
    if (slash == std::string::npos) return true;
    at = slash + 1;
  }
}

bool TLLinkPathIndex::Matches(const Node& node, const Step& step) const {
  // An unprefixed XPath name means no namespace; a prefix means the URI the
  // document declared for it (resolved into the step beforehand).
  return node.nodeType() == fd::xml::NODE_ELEMENT && node.baseName() == step.local &&
         node.namespaceURI() == step.uri;
}

bool TLLinkPathIndex::Selects(const std::string& path) {
  std::string first;
  std::vector<Step> steps;
  bool simple = Split(path, first, steps);
  // A prefix the document does not declare is XPath's to refuse.
  auto resolve = [this](const std::string& prefix, std::string* uri) {
    if (prefix.empty()) return true;
    auto declared = m_namespaces.find("xmlns:" + prefix);
    if (declared == m_namespaces.end()) return false;
    if (uri) *uri = declared->second;
    return true;
  };
  if (simple) {
    std::size_t colon = first.find(':');
    simple = resolve(colon == std::string::npos ? std::string() : first.substr(0, colon), nullptr);
    for (Step& step : steps) simple = simple && resolve(step.prefix, &step.uri);
  }
  if (!simple) return static_cast<bool>(m_root.selectSingleNode(path));

  auto found = m_first.find(first);
  if (found == m_first.end()) {
    Contexts nodes;
    fd::xml::NodeList list = m_root.selectNodes("//" + first);
    for (long i = 0; i < list.length(); ++i) nodes.push_back(list.item(i));
    found = m_first.emplace(first, std::move(nodes)).first;
  }
  // The nodes reached so far: a list of the index while a step keeps all
  // of them, a list of this lookup once a position picks some.
  const Contexts* contexts = &found->second;
  Contexts picked;
  std::string key = "//" + first;
  for (const Step& step : steps) {
    if (contexts->empty()) return false;
    std::string listKey = key + "/" + step.prefix + ":" + step.local;
    auto lists = m_children.find(listKey);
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
      lists = m_children.emplace(listKey, std::move(perContext)).first;
    }
    Contexts next;
    if (step.position == 0 && lists->second.size() == 1) {
      contexts = &lists->second.front();
    } else {
      for (const Contexts& children : lists->second) {
        if (step.position == 0)
          next.insert(next.end(), children.begin(), children.end());
        else if (static_cast<std::size_t>(step.position) <= children.size())
          next.push_back(children[static_cast<std::size_t>(step.position) - 1]);
      }
      picked = std::move(next);
      contexts = &picked;
    }
    key = listKey + (step.position ? "[" + std::to_string(step.position) + "]" : std::string());
  }
  return !contexts->empty();
}

}  // namespace TLCore
