// The contents list of a job template and the reading and setting of single
// values in it.
#include "rvcommon/jt_xml.h"

#include <fd/product.h>
#include <fd/xml/error.h>

#include <cstring>
#include <string>

using fd::xml::ComError;

// The index of a path is the kind stored in contents.kinds, so the order matters: kKindScanner,
// kKindPrint and kKindInvoke are the positions 0, 7 and 8 here.
const char* const jt_xml::kContentPaths[10] = {
    "//jt:Acquire/jt:Scanner",
    "//jt:Acquire/jt:Mailbox/jt:BoxIdentifier",
    "//jt:Distribute/*/jt:Mailbox/jt:BoxIdentifier",
    "//jt:Distribute/*/jt:FileTransfer/jt:Repository",
    "//jt:Distribute/*/jt:Smtp/jt:Address",
    "//jt:Distribute/*/jt:Fax/jt:DialNumber",
    "//jt:Distribute/*/jt:IFax/jt:Address",
    "//jt:Print",
    "//jt:Invoke",
    "//jt:Message/jt:Smtp/jt:Address",
};

namespace {

constexpr int kKindScanner = 0;
constexpr int kKindPrint = 7;
constexpr int kKindInvoke = 8;

// Steps inside a call of an external application are that application's.
constexpr const char kInsideInvoke[] = "./ancestor::*[name()='jt:Invoke']";

}  // namespace

// Runs the ten paths in turn, so entries are grouped by kind and not by their place in the
// document. Without a document it throws before contents is touched.
void jt_xml::read_jt_contents(taskline_struct& contents) {
  fd::xml::Document* doc = dom();
  if (!doc) throw ComError(fd::xml::kPointer);
  // Binds the jt prefix that the paths use, so it has to happen before the first selectNodes call.
  doc->setProperty("SelectionNamespaces",
                   "xmlns:jt='" + fd::product::maker_namespace("/2003/12/vxm/jobTemplate") + "'");
  doc->setProperty("SelectionLanguage", "XPath");
  contents.count = 0;
  contents.values.clear();
  contents.kinds.clear();
  IXMLDOMNode root = doc->documentElement();
  for (int kind = 0; kind < 10; ++kind) {
    fd::xml::NodeList nodes = root.selectNodes(kContentPaths[kind]);
    for (long i = 0; i < nodes.length(); ++i) {
      IXMLDOMNode node = nodes.item(i);
      // The ancestor axis leaves out the node itself, so an outermost jt:Invoke is still listed
      // while the steps inside it are dropped.
      if (node.selectNodes(kInsideInvoke).length() > 0) continue;
      if (kind == kKindPrint) {
        IXMLDOMNode parent = node.parentNode();
        if (!parent.isNull() && parent.hasName("jt:Permission")) continue;
      }
      contents.kinds.push_back(kind);
      // These kinds are listed without their text, but they still append an entry so that values
      // and kinds share one index.
      bool empty = kind == kKindScanner || kind == kKindPrint || kind == kKindInvoke;
      contents.values.append_copy(empty ? "" : node.text().c_str());
      ++contents.count;
    }
  }
}

// Each step searches from the node found by the step before it. A missing step gives a null node,
// which the callers test with isNull.
IXMLDOMNode jt_xml::find_path(const char* first, const char* second, const char* third) {
  IXMLDOMNode a, b, c;
  if (!first || !second || !third) return {};
  if (!find_node_from_root(first, a, true)) return {};
  if (!find_node(a, second, b, true)) return {};
  if (!find_node(b, third, c, true)) return {};
  return c;
}

bool jt_xml::set_jtnode_attribute(const char* element, const char* attribute, const char* value) {
  if (!element || !attribute || !value) return false;
  IXMLDOMNode node;
  if (!find_node_from_root(element, node, true)) return false;
  fd::xml::NamedNodeMap attributes = node.attributes();
  for (long i = 0; i < attributes.length(); ++i) {
    IXMLDOMNode item = attributes.item(i);
    if (item.nodeType() == fd::xml::NODE_ATTRIBUTE && item.hasName(attribute)) {
      item.setNodeValue(value);
      return true;
    }
  }
  return false;
}

// A null result means that the path was not found. The pointer is m_str, which
// get_jtnode_attribute returns too, so copy the text before the next call of either.
const char* jt_xml::get_jtnode_value(const char* first, const char* second, const char* third) {
  IXMLDOMNode node = find_path(first, second, third);
  if (node.isNull()) return nullptr;
  copy_str(node.text().c_str());
  return m_str;
}

csv_error_code jt_xml::set_jtnode_value(const char* first, const char* second, const char* third,
                                        const char* value) {
  if (!first || !second || !third || !value) return csv_unknown_error;
  IXMLDOMNode node = find_path(first, second, third);
  if (node.isNull()) return jt_element_missing;
  node.setText(value);
  return csv_ok;
}

// Climbs from a jt:Smtp to its jt:Distribute and looks for element from there. The parent checks
// refuse a jt:Smtp placed elsewhere, such as one directly in jt:Message.
csv_error_code jt_xml::set_address_subjectcomment(const char* element, const char* value) {
  if (!value) return csv_unknown_error;
  IXMLDOMNode process, smtp;
  if (!find_node_from_root("jt:DocumentProcess", process, true)) return jt_element_missing;
  if (!find_node(process, "jt:Smtp", smtp, true)) return jt_element_missing;
  IXMLDOMNode destinations = smtp.parentNode();
  if (destinations.isNull() || !destinations.hasName("jt:Destinations")) return jt_element_missing;
  IXMLDOMNode distribute = destinations.parentNode();
  if (distribute.isNull() || !distribute.hasName("jt:Distribute")) return jt_element_missing;
  IXMLDOMNode target;
  if (!find_node(distribute, element, target, true)) return jt_element_missing;
  target.setText(value);
  return csv_ok;
}

// Searches depth first, entering children not named parent_name. Success needs kind jt_node_smb
// and a text with the SMB prefix; another kind ends in csv_cancel.
csv_error_code jt_xml::find_specified_node(const char* parent_name, const char* child_name, IXMLDOMNode start,
                                           IXMLDOMNode& out, jt_node_type kind) {
  if (start.isNull() || !parent_name || !child_name) return csv_cancel;
  for (IXMLDOMNode child = start.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (!child.hasName(parent_name)) {
      if (find_specified_node(parent_name, child_name, child, out, kind) == csv_ok) return csv_ok;
      continue;
    }
    IXMLDOMNode found;
    if (!find_node(child, child_name, found, true)) continue;
    // Set before the text is tested, so out may hold a node that does not match; use it only after
    // csv_ok.
    out = found;
    // rfind with position 0 is a prefix test that minds case: "smb:x" passes, "SMB:x" and "ftp:x"
    // do not.
    if (kind == jt_node_smb && found.text().rfind("smb:", 0) == 0) return csv_ok;
  }
  return csv_cancel;
}

csv_error_code jt_xml::set_smb_node_value(const char* value) {
  if (!value) return csv_unknown_error;
  IXMLDOMNode process;
  if (!find_node_from_root("jt:DocumentProcess", process, true)) return csv_unknown_error;
  IXMLDOMNode repository;
  if (find_specified_node("jt:FileTransfer", "jt:Repository", process, repository, jt_node_smb) != csv_ok ||
      repository.isNull())
    return csv_unknown_error;
  repository.setText(value);
  return csv_ok;
}
