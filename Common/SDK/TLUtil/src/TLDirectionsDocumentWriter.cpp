/*
 * Writes the changed parts of a header object back into an XML document, in place. UpdateHeader
 * visits the soapENV:Header children of the document element, and WriteHeader asks the header's
 * change counters which parts to write. Texts and dates replace the content of their element,
 * while the three lists are rebuilt as new elements. New elements take their namespace from the
 * surrounding document and their place from kElementOrder, and blank text nodes are read and
 * copied so that indentation survives. The counters are only read here, not set back.
 * ReplacePasswords is a separate walk that needs no header object.
 */
#include "TLDirectionsDocumentWriter.h"

#include "TLDirectionsDocumentReader.h"
#include "TLLog.h"
#include "TLTime.h"
#include "TLXmlError.h"

#include "fd/product.h"

#include <string>
#include <vector>

namespace tlu {
namespace {

using fd::xml::Node;

// The header's element order: new elements go before the first of the names
// that follow theirs.
const char* const kElementOrder[] = {
    "jt:Name", "jt:Description", "jt:Copyright", "jt:Author", "jt:CreatedBy",
    "jt:CreationDateTime", "jt:ModificationDateTime", "jt:TargetInterpreters",
    "jt:ExecutionHints", "jt:Keywords"};

// The format version that headers with a human keyword are raised to.
constexpr const char* kKeywordVersion = "3.0.4";

// A null node gives false, so callers can pass the result of previousSibling() or lastChild()
// unchecked. A text node with an empty value counts as blank.
bool IsBlankText(const Node& node) {
  if (!node || node.nodeType() != fd::xml::NODE_TEXT) return false;
  std::string value = node.nodeValue();
  return value.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The line break and indentation in front of NODE ("\n\t\t\t"), or empty when
// the document is not laid out in lines there.
std::string BreakBefore(const Node& node) {
  Node previous = node.previousSibling();
  if (!IsBlankText(previous)) return {};
  std::string value = previous.nodeValue();
  // Only the part from the last line feed on is kept: "\n\n\t\t" yields "\n\t\t", so empty lines
  // are not copied along with the indentation.
  size_t lf = value.rfind('\n');
  return lf == std::string::npos ? std::string() : value.substr(lf);
}

// The URI the document binds to the jt prefix where PARENT stands.
std::string JobTemplateNamespace(const Node& parent) {
  // Climbs from PARENT towards the root and takes the URI of the nearest element that itself
  // carries the jt prefix. The node type test ends the climb at the document node.
  for (Node node = parent; node && node.nodeType() == fd::xml::NODE_ELEMENT;
       node = node.parentNode()) {
    if (node.prefix() == "jt") {
      std::string uri = node.namespaceURI();
      if (!uri.empty()) return uri;
    }
  }
  // Reached when neither PARENT nor an element above it has the jt prefix with a URI.
  return fd::product::maker_namespace(std::string(kJobTemplatePath));
}

// The namespace has to be given at creation, since a DOM node cannot change it later. The element
// is not in the tree yet; the caller inserts it.
Node NewElement(const Node& parent, std::string_view name) {
  return parent.ownerDocument().createNode(fd::xml::NODE_ELEMENT, name,
                                           JobTemplateNamespace(parent));
}

// Puts ELEMENT before BEFORE (none: last), keeping the layout of the
// surrounding lines when the document has one.
void Place(const Node& parent, const Node& element, const Node& before) {
  fd::xml::Document document = parent.ownerDocument();
  if (before) {
    // Read before the insertion: afterwards the node in front of BEFORE is ELEMENT and the
    // indentation would no longer be found.
    std::string indent = BreakBefore(before);
    parent.insertBefore(element, before);
    // The old break now leads to ELEMENT, so BEFORE needs a copy of it: "\n\t\tB" becomes
    // "\n\t\tE\n\t\tB".
    if (!indent.empty()) parent.insertBefore(document.createTextNode(indent), before);
    return;
  }
  Node last = parent.lastChild();
  // Without a line break in front of the parent's end tag there is no layout to keep, and the
  // element simply goes last.
  if (!IsBlankText(last) || last.nodeValue().find('\n') == std::string::npos) {
    parent.appendChild(element);
    return;
  }
  // Before the line break that leads to the parent's end tag, indented like
  // the element in front of it (or one step deeper than the end tag).
  Node previous = last.previousSibling();
  std::string indent;
  // A comment or other non-element in front gives no indentation here, and the end tag's own is
  // used instead.
  if (previous && previous.nodeType() == fd::xml::NODE_ELEMENT) indent = BreakBefore(previous);
  if (indent.empty()) {
    std::string closing = last.nodeValue();
    // An end tag at "\n\t\t" gives "\n\t\t\t". The rfind cannot fail, because the test above has
    // already found a line feed in this text.
    indent = closing.substr(closing.rfind('\n')) + "\t";
  }
  // Both nodes go in front of LAST, so the order becomes indentation, element, then the untouched
  // break before the end tag.
  parent.insertBefore(document.createTextNode(indent), last);
  parent.insertBefore(element, last);
}

// Removes NODE together with the blank line in front of it.
void RemoveWithBreak(const Node& parent, const Node& node) {
  Node previous = node.previousSibling();
  // Only the break in front goes. The one behind NODE stays and leads to the next sibling or the
  // end tag, so no empty line is left over. Blanks without a line feed are kept.
  if (IsBlankText(previous) && previous.nodeValue().find('\n') != std::string::npos) {
    parent.removeChild(previous);
  }
  parent.removeChild(node);
}

// A new list element NAME for JOBTEMPLATE: in place of the old one when there
// is one, else where the element order puts it.
Node ReplaceList(const Node& jobTemplate, const char* name) {
  Node old;
  bool present = TLDirectionsDocumentReader::FindNode(jobTemplate, name, old, false);
  if (!present) return TLDirectionsDocumentWriter::CreateInOrder(jobTemplate, name);
  Node element = NewElement(jobTemplate, name);
  // The new element takes the exact position of the old one, so the text nodes around it still
  // fit. It starts empty: items and attributes of the old list are not carried over.
  jobTemplate.replaceChild(element, old);
  return element;
}

// Drops the first list element NAME of JOBTEMPLATE.
void RemoveList(const Node& jobTemplate, const char* name) {
  Node old;
  if (TLDirectionsDocumentReader::FindNode(jobTemplate, name, old, false)) {
    RemoveWithBreak(jobTemplate, old);
  }
}

// Appends the item NAME with TEXT to LIST, one per line when INDENT is the
// list's own indentation.
Node AppendItem(const Node& list, const std::string& indent, const char* name,
                const std::string& text) {
  // Items stand one tab deeper than their list: a list at "\n\t\t\t" gets items at "\n\t\t\t\t".
  // An empty INDENT writes everything without line breaks.
  if (!indent.empty()) list.appendChild(list.ownerDocument().createTextNode(indent + "\t"));
  Node item = TLDirectionsDocumentWriter::CreateAppended(list, name);
  item.setText(text);
  return item;
}

// Puts the list's end tag on its own line, at the depth of its start tag. Call it after the last
// item; a list that got no child stays empty.
void CloseList(const Node& list, const std::string& indent) {
  if (!indent.empty() && list.hasChildNodes()) {
    list.appendChild(list.ownerDocument().createTextNode(indent));
  }
}

bool IsPasswordElement(const Node& element) {
  std::string name = element.nodeName();
  // The literal jt names match whatever URI the prefix is bound to; only other prefixes depend on
  // the namespace test below.
  if (name == "jt:Password" || name == "jt:Passcode") return true;
  // The same elements under another prefix of the job-template namespace.
  std::string local = element.baseName();
  if (local != "Password" && local != "Passcode") return false;
  std::string uri = element.namespaceURI();
  constexpr std::string_view kPath = "/2003/12/vxm/jobTemplate";
  // Only the end of the URI is compared, so the part in front of the path may differ. A Password
  // element of an unrelated namespace is not matched.
  return uri.size() >= kPath.size() && uri.ends_with(kPath);
}

void ReplaceBelow(const Node& parent, const std::string& passcode) {
  for (Node child = parent.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
    if (IsPasswordElement(child)) {
      // An element without content stays empty and does not receive the passcode. A matched
      // element is not searched further, as its whole content is replaced.
      if (child.hasChildNodes()) child.setText(passcode);
    } else if (child.hasChildNodes()) {
      ReplaceBelow(child, passcode);
    }
  }
}

}  // namespace

TLU::TLResult TLDirectionsDocumentWriter::UpdateHeader(TLHeaderInfoImpl& header,
                                                       const fd::xml::Document* document,
                                                       bool* changed) {
  if (changed) *changed = false;
  if (!document) return TLU::TLR_NO_DOCUMENT;
  try {
    Node root = document->documentElement();
    if (!root) return TLU::TLR_NO_DOCUMENT;
    // Only direct children count, and the name is compared with its literal prefix. A document
    // without such a header returns TLR_OK with *CHANGED still false.
    for (Node child = root.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != fd::xml::NODE_ELEMENT || child.nodeName() != "soapENV:Header") {
        continue;
      }
      // WriteHeader stands first in the condition so that it also runs when CHANGED is null.
      if (WriteHeader(header, child) && changed) *changed = true;
    }
    return TLU::TLR_OK;
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    // A failed step leaves what was written before it: report it as a change.
    if (changed) *changed = true;
    TLU_LOG_XML("TLDirectionsDocumentReader::GetDocument()", error);
    return MapXmlError(error.Error(), TLU::TLR_UPDATE_FAILED, TLU::TLR_ACCESS_DENIED);
  }
}

bool TLDirectionsDocumentWriter::WriteHeader(TLHeaderInfoImpl& header, const Node& soapHeader) {
  Node jobTemplate;
  // Only a direct child is accepted; a header without one is passed over as unchanged.
  if (!TLDirectionsDocumentReader::FindNode(soapHeader, "jt:JobTemplate", jobTemplate, false)) {
    return false;
  }
  bool changed = false;
  struct TextPart {
    TLHeaderInfoImpl::Part part;
    const char* (TLHeaderInfoImpl::*get)();
  };
  const TextPart texts[] = {
      {TLHeaderInfoImpl::kName, &TLHeaderInfoImpl::GetName},
      {TLHeaderInfoImpl::kDescription, &TLHeaderInfoImpl::GetDescription},
      {TLHeaderInfoImpl::kCopyright, &TLHeaderInfoImpl::GetCopyright},
      {TLHeaderInfoImpl::kAuthor, &TLHeaderInfoImpl::GetAuthor},
      {TLHeaderInfoImpl::kCreatedBy, &TLHeaderInfoImpl::GetCreatedBy},
  };
  for (const TextPart& t : texts) {
    const char* name = TLHeaderInfoImpl::ElementName(t.part);
    // Modified means that a setter ran, not that the text differs, so setting the same value again
    // is also written and reported. A part set to empty text keeps its element, with empty
    // content.
    if (!header.IsModified(name)) continue;
    SetNodeText(jobTemplate, name, (header.*t.get)());
    changed = true;
  }
  struct TimePart {
    TLHeaderInfoImpl::Part part;
    long (TLHeaderInfoImpl::*get)();
  };
  const TimePart times[] = {
      {TLHeaderInfoImpl::kCreationDateTime, &TLHeaderInfoImpl::GetCreationDateTime},
      {TLHeaderInfoImpl::kModificationDateTime, &TLHeaderInfoImpl::GetModificationDateTime},
  };
  for (const TimePart& t : times) {
    const char* name = TLHeaderInfoImpl::ElementName(t.part);
    long value = (header.*t.get)();
    // Zero stands for no date: even when the part was set, the document keeps the element it has.
    if (!header.IsModified(name) || value == 0) continue;
    SetNodeText(jobTemplate, name, TimeToString(value));
    changed = true;
  }
  if (header.IsModified("jt:TargetInterpreters")) {
    WriteTargetInterpreters(header, jobTemplate);
    changed = true;
  }
  if (header.IsModified("jt:ExecutionHints")) {
    WriteExecutionHints(header, jobTemplate);
    changed = true;
  }
  if (header.IsModified("jt:Keywords")) {
    WriteKeywords(header, jobTemplate);
    changed = true;
  }
  // Headers with a human keyword need at least this format version; an
  // element without the attribute is left without it.
  const char* version = header.GetVersion();
  // Does not depend on the change counters, so the version can be raised when no part was
  // modified. The keyword is tested only for null: a human keyword with empty text counts too.
  if (header.GetHumanKeyword() && version && CompareVersion(version, kKeywordVersion) == -1) {
    std::optional<std::string> current = jobTemplate.getAttribute("jt:version");
    if (current && *current != kKeywordVersion) {
      ModifyAttribute(jobTemplate, "jt:version", kKeywordVersion);
      changed = true;
    }
  }
  return changed;
}

void TLDirectionsDocumentWriter::WriteTargetInterpreters(TLHeaderInfoImpl& header,
                                                         const Node& jobTemplate) {
  const int count = header.GetTargetInterpreterCount();
  // No interpreter to write: the document keeps the list it has (a template
  // without any is one no editor opens).
  if (count == 0) return;
  Node list = ReplaceList(jobTemplate, "jt:TargetInterpreters");
  // Can only be read once the new list is in the tree, because the indentation comes from the node
  // in front of it.
  std::string indent = BreakBefore(list);
  for (int i = 0; i < count; ++i) {
    if (const char* text = header.GetTargetInterpreter(i)) {
      // The header reuses one buffer for the returned text; it is copied into a std::string here,
      // before the next item is fetched.
      AppendItem(list, indent, "jt:MachineOID", text);
    }
  }
  CloseList(list, indent);
}

void TLDirectionsDocumentWriter::WriteExecutionHints(TLHeaderInfoImpl& header,
                                                     const Node& jobTemplate) {
  const int count = header.GetExecutionHintCount();
  if (count == 0) {
    // Unlike the target interpreters, an emptied list of hints takes its element out of the
    // document.
    RemoveList(jobTemplate, "jt:ExecutionHints");
    return;
  }
  Node hints = ReplaceList(jobTemplate, "jt:ExecutionHints");
  std::string indent = BreakBefore(hints);
  // The hints need two levels: with jt:ExecutionHints at "\n\t\t", jt:Resources goes to three tabs
  // and each jt:Resource to four.
  if (!indent.empty()) hints.appendChild(hints.ownerDocument().createTextNode(indent + "\t"));
  Node resources = CreateAppended(hints, "jt:Resources");
  // An empty indentation must stay empty. A lone tab would make AppendItem and CloseList add
  // layout to a document that has none.
  std::string inner = indent.empty() ? std::string() : indent + "\t";
  for (int i = 0; i < count; ++i) {
    if (const char* text = header.GetExecutionHint(i)) {
      AppendItem(resources, inner, "jt:Resource", text);
    }
  }
  CloseList(resources, inner);
  CloseList(hints, indent);
}

void TLDirectionsDocumentWriter::WriteKeywords(TLHeaderInfoImpl& header, const Node& jobTemplate) {
  const int count = header.GetKeywordCount();
  if (count == 0) {
    RemoveList(jobTemplate, "jt:Keywords");
    return;
  }
  Node list = ReplaceList(jobTemplate, "jt:Keywords");
  std::string indent = BreakBefore(list);
  for (int i = 0; i < count; ++i) {
    const char* text = header.GetKeyword(i);
    if (!text) continue;
    Node keyword = AppendItem(list, indent, "jt:Keyword", text);
    int scope = header.GetKeywordScope(i);
    // Scope 0 becomes System and 1 becomes Human; with another value the keyword is written
    // without the attribute.
    if (scope == 0) AddAttribute(keyword, "jt:scope", "System");
    if (scope == 1) AddAttribute(keyword, "jt:scope", "Human");
  }
  CloseList(list, indent);
}

Node TLDirectionsDocumentWriter::CreateInOrder(const Node& parent, std::string_view name) {
  Node element = NewElement(parent, name);
  constexpr size_t kCount = sizeof kElementOrder / sizeof kElementOrder[0];
  // A name missing from the table keeps kCount, so the search below does not run and the element
  // goes last.
  size_t position = kCount;
  for (size_t i = 0; i < kCount; ++i) {
    if (name == kElementOrder[i]) position = i;
  }
  Node before;
  // Stops at the nearest follower present: for jt:Author (index 3) it tries jt:CreatedBy, then
  // jt:CreationDateTime and so on. With none found, BEFORE stays null and Place puts the element
  // at the end.
  for (size_t i = position + 1; i < kCount && !before; ++i) {
    TLDirectionsDocumentReader::FindNode(parent, kElementOrder[i], before, false);
  }
  Place(parent, element, before);
  return element;
}

// Adds no layout of its own; callers write the text nodes around the element.
Node TLDirectionsDocumentWriter::CreateAppended(const Node& parent, std::string_view name) {
  return parent.appendChild(NewElement(parent, name));
}

void TLDirectionsDocumentWriter::SetNodeText(const Node& parent, std::string_view name,
                                             std::string_view text) {
  Node element;
  if (!TLDirectionsDocumentReader::FindNode(parent, name, element, false)) {
    element = CreateInOrder(parent, name);
  }
  element.setText(text);
}

void TLDirectionsDocumentWriter::ReplacePasswords(const Node& root, const char* passcode) {
  // The walk below looks only at descendants, so ROOT itself has to be tested first.
  if (IsPasswordElement(root)) {
    if (root.hasChildNodes()) root.setText(passcode ? passcode : "");
    return;
  }
  ReplaceBelow(root, passcode ? passcode : "");
}

// An XML error is logged and swallowed here, so a failing attribute does not stop the rest of the
// header from being written.
void TLDirectionsDocumentWriter::AddAttribute(const Node& element, std::string_view name,
                                              std::string_view value) {
  try {
    element.setAttribute(name, value);
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentImpl::AddAttribute()", CurrentXmlError());
  }
}

void TLDirectionsDocumentWriter::ModifyAttribute(const Node& element, std::string_view name,
                                                 std::string_view value) {
  try {
    Node attribute = element.getAttributeNode(name);
    // A missing attribute is not created. As in AddAttribute, an error ends in the log and not at
    // the caller.
    if (attribute) attribute.setNodeValue(value);
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentImpl::ModifyAttribute()", CurrentXmlError());
  }
}

}  // namespace tlu
