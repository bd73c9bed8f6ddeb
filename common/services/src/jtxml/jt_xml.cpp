/*
 * Checks whether a job template can be accepted and prepares it for use. jt_validate runs the
 * checks in a fixed order and stops at the first failure. They also leave results behind: the
 * destination count sets m_node_type and m_node_info, and the keyword check replaces unscoped
 * keywords by one new element kept in m_keyword_node. set_keyword writes into that element, so the
 * keyword check has to come first, on the same document. The size check and the reading and
 * replacing of device OIDs stand on their own.
 */
#include "rvcommon/jt_xml.h"

#include <fd/product.h>
#include <fd/xml/error.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

using fd::xml::ComError;

namespace {

const std::string& jt_namespace() {
  static const std::string uri = fd::product::maker_namespace("/2003/12/vxm/jobTemplate");
  return uri;
}

bool holds(const IXMLDOMNode& element, const char* name) {
  IXMLDOMNode found;
  return qvstd::xml::find_node(element, name, found, true);
}

// find_specified_node tests for the same prefix; the two must agree so that the target counted
// here is the one set_smb_node_value rewrites.
bool begins_smb(const IXMLDOMNode& node) { return node.text().rfind("smb:", 0) == 0; }

// The attribute of ELEMENT whose qualified name is NAME, or none.
IXMLDOMNode attribute_named(const IXMLDOMNode& element, const char* name) {
  fd::xml::NamedNodeMap attributes = element.attributes();
  for (long i = 0; i < attributes.length(); ++i) {
    IXMLDOMNode attribute = attributes.item(i);
    if (attribute.nodeType() == fd::xml::NODE_ATTRIBUTE && attribute.hasName(name)) return attribute;
  }
  return {};
}

}  // namespace

jt_xml::jt_xml() = default;

jt_xml::~jt_xml() { m_keyword_node = IXMLDOMNode(); }

// ------------------------------------------------------------------ checks

csv_error_code jt_xml::jt_validate() {
  // get_smbinfo and get_mailinfo only switch flags on, so without this reset a second run would
  // keep those of the first.
  m_node_info = node_info();
  csv_error_code result = profile_validate();
  if (result == csv_ok) result = nodecount_validate();
  if (result == csv_ok) result = operatorinput_validate();
  // Has to stay last because it changes the document; a template refused by an earlier check keeps
  // its keywords.
  if (result == csv_ok) result = keyword_validate();
  return result;
}

csv_error_code jt_xml::jt_size_validate(const mfcstd::CString& path) {
  struct stat st;
  if (::stat(path.GetString(), &st) != 0) return jt_no_file;
  if (st.st_size > kMaxFileSize) return jt_file_too_large;
  return csv_ok;
}

const char* jt_xml::get_jtnode_attribute(const char* element, const char* attribute) {
  if (!element || !attribute) return nullptr;
  IXMLDOMNode node;
  if (!find_node_from_root(element, node, true)) return nullptr;
  IXMLDOMNode found = attribute_named(node, attribute);
  if (found.isNull()) return nullptr;
  copy_str(found.nodeValue().c_str());
  return m_str;
}

csv_error_code jt_xml::profile_validate() {
  const char* profile = get_jtnode_attribute("jt:JobTemplate", "jt:profile");
  if (profile && (std::strcmp(profile, "1") == 0 || std::strcmp(profile, "2") == 0)) return csv_ok;
  return jt_profile_error;
}

csv_error_code jt_xml::nodecount_validate() {
  int smb = 0;
  int mail = 0;
  csv_error_code result = get_nodes_count(jt_node_smb, smb);
  if (result != csv_ok) return result;
  result = get_nodes_count(jt_node_mail, mail);
  if (result != csv_ok) return result;
  if (smb > 1) return jt_many_file_transfers;
  if (mail > 1) return jt_many_mail_destinations;
  if (smb == 0 && mail == 0) return jt_no_destination;
  // At this point each count is 0 or 1 and at least one of them is 1. One of each gives
  // jt_node_smb_mail, and the last case is mail alone.
  m_node_type = smb == 1 && mail == 1 ? jt_node_smb_mail : smb == 1 ? jt_node_smb : jt_node_mail;
  return csv_ok;
}

csv_error_code jt_xml::get_nodes_count(jt_node_type kind, int& count) {
  IXMLDOMNode process;
  if (!find_node_from_root("jt:DocumentProcess", process, true)) return jt_element_missing;
  count = 0;
  if (kind == jt_node_smb) count_jtnode_pair(process, "jt:FileTransfer", "jt:Repository", count, kind);
  if (kind == jt_node_mail) count_jtnode_pair(process, "jt:Smtp", "jt:Address", count, kind);
  return csv_ok;
}

// Descends into children not named parent_name, adding to count and m_node_info as it goes, so the
// caller sets the start value. A parent_name element counts at most once, and nothing below it is
// walked.
void jt_xml::count_jtnode_pair(IXMLDOMNode node, const char* parent_name, const char* child_name, int& count,
                               jt_node_type kind) {
  for (IXMLDOMNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (!child.hasName(parent_name)) {
      count_jtnode_pair(child, parent_name, child_name, count, kind);
      continue;
    }
    IXMLDOMNode found;
    if (!find_node(child, child_name, found, true)) continue;
    if (kind == jt_node_smb) {
      // Only SMB targets count; a transfer elsewhere is not inspected.
      if (begins_smb(found)) {
        get_smbinfo(child, m_node_info);
        ++count;
      }
    } else if (kind == jt_node_mail) {
      // Only mail destinations count; a notification's mail sets the flags.
      if (node.hasName("jt:Destinations")) ++count;
      get_mailinfo(child, m_node_info);
    }
  }
}

void jt_xml::get_smbinfo(IXMLDOMNode transfer, node_info& info) {
  info.any_destination = true;
  info.smb_host = true;
  info.smb_share = true;
  // A flag set by one target stays set: with two targets, one of them lacking jt:Password,
  // no_password is true.
  if (!holds(transfer, "jt:OperatorName")) info.no_operator_name = true;
  if (!holds(transfer, "jt:Password")) info.no_password = true;
  if (!holds(transfer, "jt:DocumentName")) info.no_document_name = true;
  if (!holds(transfer, "jt:FolderName")) info.no_folder_name = true;
}

void jt_xml::get_mailinfo(IXMLDOMNode smtp, node_info& info) {
  info.mail_address = true;
  info.any_destination = true;
  IXMLDOMNode parent = smtp.parentNode();
  // For a jt:Smtp in jt:Destinations in jt:Distribute this is jt:Distribute, where
  // set_address_subjectcomment searches as well.
  IXMLDOMNode grandparent = parent.isNull() ? IXMLDOMNode() : parent.parentNode();
  if (!holds(grandparent, "jt:Subject")) info.no_subject = true;
  if (!holds(grandparent, "jt:Comment")) info.no_comment = true;
}

csv_error_code jt_xml::operatorinput_validate() {
  IXMLDOMNode inputs;
  if (!find_node_from_root("jt:OperatorInputs", inputs, true)) return jt_element_missing;
  return inputs.hasChildNodes() ? jt_operator_inputs : csv_ok;
}

csv_error_code jt_xml::keyword_validate() {
  IXMLDOMNode keywords;
  if (!find_node_from_root("jt:Keywords", keywords, true)) return jt_element_missing;
  // Collected first and removed after the loop, since a removed child would no longer lead to its
  // next sibling.
  std::vector<IXMLDOMNode> unscoped;
  int scoped = 0;
  for (IXMLDOMNode child = keywords.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (!attribute_named(child, "jt:scope").isNull())
      ++scoped;
    else
      unscoped.push_back(child);
  }
  // Tested before any removal, so a refusal leaves the keywords as they were. A single scoped
  // keyword is allowed and stays.
  if (scoped > 1) return jt_element_missing;
  for (const IXMLDOMNode& child : unscoped) keywords.removeChild(child);
  IXMLDOMNode keyword;
  // The new element gets no jt:scope here, so a second run replaces it instead of adding another.
  create_node(jt_namespace().c_str(), "jt:Keyword", keyword, keywords);
  m_keyword_node = keyword;
  // set_keyword compares this number to tell whether m_keyword_node still belongs to the current
  // document.
  m_keyword_generation = document_generation();
  return csv_ok;
}

csv_error_code jt_xml::set_keyword(const char* keyword) {
  if (!keyword) return csv_unknown_error;
  // A keyword element of a released or reloaded document is not written
  // into: the call fails as it does before any keyword check.
  if (m_keyword_generation != document_generation()) m_keyword_node = IXMLDOMNode();
  m_keyword_node.setText(keyword);
  return csv_ok;
}

// ------------------------------------------------------------------ OIDs

csv_error_code jt_xml::get_device_oid(csv_row_col& list) {
  IXMLDOMNode targets;
  if (!find_node_from_root("jt:TargetInterpreters", targets, true) || !targets.hasChildNodes())
    return jt_element_missing;
  // Adds to what list already holds. Other children are passed over, and if there is no
  // jt:MachineOID among them the result is still csv_ok.
  for (IXMLDOMNode child = targets.firstChild(); !child.isNull(); child = child.nextSibling())
    if (child.hasName("jt:MachineOID")) list.append_copy(child.text().c_str());
  return csv_ok;
}

csv_error_code jt_xml::update_oid(const char* oid) {
  if (!oid) return csv_unknown_error;
  IXMLDOMNode targets;
  if (!find_node_from_root("jt:TargetInterpreters", targets, true)) return jt_element_missing;
  while (targets.hasChildNodes()) targets.removeChild(targets.lastChild());
  // All children are gone by now, whatever their name, so three OIDs before the call become this
  // single one.
  IXMLDOMNode machine;
  create_node(jt_namespace().c_str(), "jt:MachineOID", machine, targets);
  machine.setText(oid);
  return csv_ok;
}
