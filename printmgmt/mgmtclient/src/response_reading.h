// Small steps that the readers of list answers share.
#pragma once

#include "NVxmiFault.h"
#include "fault.h"

#include <IPmcStringBuffer.h>
#include <fd/xml/dom.h>
#include <fd/xml/error.h>

#include <string>
#include <vector>

namespace NVxmi::detail {

// The element children of NODE in document order.
inline std::vector<fd::xml::Node> element_children(const fd::xml::Node& node) {
  std::vector<fd::xml::Node> out;
  for (fd::xml::Node n = node.firstChild(); n; n = n.nextSibling())
    if (n.nodeType() == fd::xml::NODE_ELEMENT) out.push_back(n);
  return out;
}

// The element XPATH selects in DOCUMENT; a missing one fails as the XML
// layer does for a missing node (logged, -9999).
inline fd::xml::Node required_element(fd::xml::Document& document, const std::string& xpath) {
  fd::xml::Node node = document.selectSingleNode(xpath);
  if (!node) throw fd::xml::ComError(fd::xml::kPointer, "no element " + xpath);
  return node;
}

// A per-item fault (prefix "mgt") appended to DETAILS: 0, the creator's code
// or the append's code.
inline long append_fault_detail(IPmcPtrList<IFaultDetail>* details, const fd::xml::Node& node) {
  long made = 0;
  IFaultDetail* detail = create_fault_detail(node, "mgt", &made);
  // -3 out of memory, -9999 when reading the element threw.
  if (!detail) return made != 0 ? made : -3;
  if (long r = details->add_tail(detail); r != 0) {
    detail->release();
    return r;
  }
  return 0;
}

// CONTEXT (when given) takes the text of an answered Context element.
inline long read_context(IPmcStringBuffer<char>* context, const fd::xml::Node& node) {
  if (!context) return 0;
  std::string text = node.text();
  return context->assign(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace NVxmi::detail
