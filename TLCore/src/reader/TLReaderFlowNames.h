// The names that drive the reading of the flow: which element is an
// operation, which element inside an operation makes which service, and the
// XPath of an operation element as links and service items name it.
#pragma once

#include "TLLog.h"
#include "TLPointerTable.h"

#include <fd/xml/dom.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace TLCore {

// Operation kinds: 1 jt:Acquire, 2 jt:Distribute, 3 jt:Print, 4 jt:Invoke,
// 5 jt:Assign, 6 jt:Message, 7 jt:Workspace; 0 for any other name.
TLCORE_INTERNAL int OperationKind(std::string_view name);

// The service type (TLServiceItemMeta::TLServiceType) that element NAME
// makes inside an operation of KIND; 0 when it makes none.
TLCORE_INTERNAL int ServiceTypeOf(int kind, std::string_view name);

// Positions of elements among their same-named siblings (from 1), and the
// paths of the elements asked about.  The first question about a child
// numbers all children of its parent at once, so that a pass over an
// element with thousands of children stays linear; the path of a parent is
// made once and every child's path is that path plus one step.  Valid while
// the tree is not changed: one per reading pass.
class TLCORE_INTERNAL TLSiblingPositions {
 public:
  int Of(const fd::xml::Node& node);
  // The path GetNodeXPath gives for NODE (jt:Destinations not replaced).
  std::string PathOf(const fd::xml::Node& node);
  void Clear();

 private:
  // The path of PARENT, made on the first question.
  const std::string& ParentPath(const fd::xml::Node& parent);

  TLPointerTable<int> m_positions;
  TLPointerTable<bool> m_numberedParents;
  std::unordered_map<const void*, std::string> m_parentPaths;
};

// "//jt:DocumentProcess/..." with a position on every step, counted among
// same-named siblings.  jt:Destinations stands for its jt:Distribute, so
// every service of one distribution shares that step's path.  "" when the
// node is not below jt:DocumentProcess.  POSITIONS, when given, answers the
// positions and keeps the paths of parents; otherwise each step counts its
// earlier siblings.
TLCORE_INTERNAL std::string GetNodeXPath(const fd::xml::Node& node,
                                         TLSiblingPositions* positions = nullptr);

// The markup of an external service's content: RAW (the whole element)
// without the element's own start and end tags and without text before the
// first or after the last child tag.  An element without content keeps RAW.
TLCORE_INTERNAL std::string InvokeContentXml(const std::string& raw);

}  // namespace TLCore

namespace TLCore {

// The value text an attribute element or XML attribute NODE carries: its
// text, except the raw markup of the first child of jt:Message (an external
// service's call), and the jt:transfer attribute of jt:Attachment (false
// when it has none).  jt:Comment is its text like any other element, so that
// it is unescaped once here and escaped once by the writer.
TLCORE_INTERNAL bool ElementValueText(const fd::xml::Node& node, std::string& text);

}  // namespace TLCore
