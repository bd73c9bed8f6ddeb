// Answers whether a link path selects a node of a loaded document, fast
// enough for documents with hundreds of links.  Link paths are a descendant
// step followed by child steps with optional positions
// ("//jt:DocumentProcess/jt:Distribute[12]/jt:Subject"); evaluated one by
// one as XPath, each would walk the whole document.  Here the elements of a
// first step are collected once; a further step walks the children of the
// nodes reached so far while they are few, and collects the same-named
// children under a path prefix once when they are many, so every path
// costs a few lookups and short walks.  Any other path is evaluated as
// XPath.  A question takes the path apart in place: no text is built for
// it once the index holds the lists it needs.
#pragma once

#include "TLLog.h"

#include <fd/xml/dom.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TLCore {

class TLCORE_INTERNAL TLLinkPathIndex {
 public:
  // ROOT is the document's root element; NAMESPACES maps each prefix to its
  // URI as the document's "SelectionNamespaces" does ("xmlns:jt" -> URI).
  TLLinkPathIndex(fd::xml::Node root, const std::map<std::string, std::string>& namespaces);

  // True when PATH selects at least one node.  Throws fd::xml::ComError for
  // a path that XPath refuses.
  bool Selects(std::string_view path);

 private:
  struct Step {
    std::string_view prefix;
    std::string_view local;
    std::string_view uri;  // of the prefix, "" for none
    int position = 0;      // 1-based; 0 for none
  };
  using Contexts = std::vector<fd::xml::Node>;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  template <typename Value>
  using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

  // Takes a simple path apart into its first (descendant) step name and
  // the child steps (m_steps), resolving each prefix; false for anything
  // else, and for a prefix the document does not declare.
  bool Split(std::string_view path, std::string_view& first);
  static bool Matches(const fd::xml::Node& node, const Step& step);
  // The children matching STEP of each of CONTEXTS into m_next, when that
  // takes a short walk; false (m_next undefined) when the walk grows long.
  bool WalkChildren(const Contexts& contexts, const Step& step);

  fd::xml::Node m_root;
  // URI by prefix ("jt" -> URI).
  std::map<std::string, std::string, std::less<>> m_uris;
  // Elements of a first step, by its name.
  TextMap<Contexts> m_first;
  // For a canonical path prefix and a child name: per context node that has
  // any, its children of that name in document order.
  TextMap<std::vector<Contexts>> m_children;
  // Scratch of one question, kept so that later questions reuse the room.
  std::vector<Step> m_steps;
  std::string m_key;
  Contexts m_picked;
  Contexts m_next;
};

}  // namespace TLCore
