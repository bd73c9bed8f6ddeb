/*
 * Fills the header object from a parsed document. The search for the jt:JobTemplate element goes
 * through all levels below the root; its parts are then looked up as attributes or direct children
 * and passed to the header's setters, with a helper for each kind of value. A missing part leaves
 * its field as it was, so the header has to be reset before a load. Errors thrown by the DOM are
 * logged and come back as false or as a TLResult.
 */
#include "TLDirectionsDocumentReader.h"

#include "TLLog.h"
#include "TLTime.h"
#include "TLXmlError.h"

#include <climits>
#include <string>

namespace tlu {
namespace {

using fd::xml::Node;

constexpr const char* kStringValue = "TLDirectionsDocumentReader::SetHeaderNodeStringValue()";
constexpr const char* kDateTimeValue = "TLDirectionsDocumentReader::SetHeaderNodeDateTimeValue()";
constexpr const char* kListValue = "TLDirectionsDocumentReader::SetHeaderNodeListStringValue()";
constexpr const char* kStringAttribute =
    "TLDirectionsDocumentReader::SetHeaderNodeStringAttribute()";
constexpr const char* kNumericAttribute =
    "TLDirectionsDocumentReader::SetHeaderNodeNumericAttribute()";

bool IsElement(const Node& node) { return node.nodeType() == fd::xml::NODE_ELEMENT; }

}  // namespace

// Reads the digits at the front: "12abc" gives 12, while an empty text, "-5" and " 7" give 0. The
// limit is tested after each digit, so "2147483648" ends as INT_MAX and value itself cannot
// overflow however long the text is.
int LeadingNumber(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(value);
}

// Goes depth-first in document order, so the first match wins; node itself is not tested. Names
// are compared with their prefix as written, so "jt:" has to stand literally in the document. A
// DOM error counts as not found, and found is set only on a match.
bool TLDirectionsDocumentReader::FindNode(const Node& node, std::string_view name, Node& found,
                                          bool recursive) {
  try {
    for (Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (!IsElement(child)) continue;  // only elements carry the names looked for
      if (child.nodeName() == name) {
        found = child;
        return true;
      }
      if (recursive && child.hasChildNodes() && FindNode(child, name, found, true)) return true;
    }
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentReader::FindNode()", CurrentXmlError());
  }
  return false;
}

TLU::TLResult TLDirectionsDocumentReader::GetDocument(const fd::xml::Document* document,
                                                      TLHeaderInfoImpl& header) {
  if (!document) return TLU::TLR_NO_DOCUMENT;
  try {
    Node root = document->documentElement();
    if (!root) return TLU::TLR_NO_HEADER;
    Node jobTemplate;
    if (!FindNode(root, "jt:JobTemplate", jobTemplate, true)) return TLU::TLR_NO_HEADER;
    if (!CreateHeader(jobTemplate, header)) return TLU::TLR_NO_HEADER;
    // The setters used while reading count as changes. Without this step a freshly loaded header
    // would look modified, and the writer would rewrite parts that nobody touched.
    header.ResetModified();
    return TLU::TLR_OK;
  } catch (...) {
    fd::xml::ComError error = CurrentXmlError();
    TLU_LOG_XML("TLDirectionsDocumentReader::GetDocument()", error);
    return MapXmlError(error.Error(), TLU::TLR_NO_HEADER, TLU::TLR_NO_HEADER);
  }
}

// One try covers all parts: an exception leaves the header partly filled and returns false, which
// GetDocument reports as TLR_NO_HEADER.
bool TLDirectionsDocumentReader::CreateHeader(const Node& jobTemplate, TLHeaderInfoImpl& header) {
  try {
    SetHeaderNodeStringAttribute(jobTemplate, "jt:version", header);
    SetHeaderNodeNumericAttribute(
        jobTemplate, "jt:profile", [](TLHeaderInfoImpl& h, int v) { return h.SetProfile(v); },
        header);
    SetHeaderNodeStringValue(jobTemplate, "jt:Name", &TLHeaderInfoImpl::SetName, header);
    SetHeaderNodeStringValue(jobTemplate, "jt:Description", &TLHeaderInfoImpl::SetDescription,
                             header);
    SetHeaderNodeStringValue(jobTemplate, "jt:Copyright", &TLHeaderInfoImpl::SetCopyright, header);
    SetHeaderNodeStringValue(jobTemplate, "jt:Author", &TLHeaderInfoImpl::SetAuthor, header);
    SetHeaderNodeStringValue(jobTemplate, "jt:CreatedBy", &TLHeaderInfoImpl::SetCreatedBy, header);
    Node createdBy;
    // jt:identifier is an attribute of this child and not of the template, so the element is
    // looked up again to get its node.
    if (FindNode(jobTemplate, "jt:CreatedBy", createdBy, false)) {
      SetHeaderNodeNumericAttribute(
          createdBy, "jt:identifier",
          [](TLHeaderInfoImpl& h, int v) {
            h.SetIdentifier(v);
            return true;
          },
          header);
    }
    SetHeaderNodeDateTimeValue(jobTemplate, "jt:CreationDateTime",
                               &TLHeaderInfoImpl::SetCreationDateTime, header);
    SetHeaderNodeDateTimeValue(jobTemplate, "jt:ModificationDateTime",
                               &TLHeaderInfoImpl::SetModificationDateTime, header);
    SetHeaderNodeListStringValue(jobTemplate, "jt:TargetInterpreters", "jt:MachineOID",
                                 &TLHeaderInfoImpl::AddTargetInterpreter, header);
    Node hints;
    // The resource list lies one level deeper than the other lists, and the list helper looks at
    // direct children only.
    if (FindNode(jobTemplate, "jt:ExecutionHints", hints, false)) {
      SetHeaderNodeListStringValue(hints, "jt:Resources", "jt:Resource",
                                   &TLHeaderInfoImpl::AddExecutionHint, header);
    }
    SetHeaderNodeKeywords(jobTemplate, header);
    return true;
  } catch (...) {
    TLU_LOG_XML("TLDirectionsDocumentReader::CreateHeader()", CurrentXmlError());
    return false;
  }
}

void TLDirectionsDocumentReader::SetHeaderNodeStringAttribute(const Node& element,
                                                              const char* name,
                                                              TLHeaderInfoImpl& header) {
  std::optional<std::string> value = element.getAttribute(name);
  if (!value) {
    TLU_LOGF(eLogInfo, kStringAttribute, "No header [%s]", name);
    return;
  }
  // Values read from the document are logged at level Result, bit 8, which the log's starting mask
  // 0xFFFFFFF7 leaves out; they show up in the log file only once the mask lets that bit through.
  TLU_LOGF(eLogResult, kStringAttribute, "Get [%s=%s]", name, value->c_str());
  header.SetVersion(value->c_str());
}

// An attribute without leading digits still calls the setter, with 0; "50.5" passes 50.
void TLDirectionsDocumentReader::SetHeaderNodeNumericAttribute(
    const Node& element, const char* name, bool (*set)(TLHeaderInfoImpl&, int),
    TLHeaderInfoImpl& header) {
  std::optional<std::string> value = element.getAttribute(name);
  if (!value) {
    TLU_LOGF(eLogInfo, kNumericAttribute, "No header [%s]", name);
    return;
  }
  TLU_LOGF(eLogResult, kNumericAttribute, "Get [%s=%s]", name, value->c_str());
  set(header, LeadingNumber(*value));
}

// An element that is present but empty still calls the setter; only a missing one leaves the field
// alone.
void TLDirectionsDocumentReader::SetHeaderNodeStringValue(
    const Node& jobTemplate, const char* name, int (TLHeaderInfoImpl::*set)(const char*),
    TLHeaderInfoImpl& header) {
  Node node;
  if (!FindNode(jobTemplate, name, node, false)) {
    TLU_LOGF(eLogInfo, kStringValue, "No node [%s]", name);
    return;
  }
  std::string text = node.text();
  TLU_LOGF(eLogResult, kStringValue, "Get [%s=%s]", name, text.c_str());
  (header.*set)(text.c_str());
}

void TLDirectionsDocumentReader::SetHeaderNodeDateTimeValue(const Node& jobTemplate,
                                                            const char* name,
                                                            int (TLHeaderInfoImpl::*set)(long),
                                                            TLHeaderInfoImpl& header) {
  Node node;
  if (!FindNode(jobTemplate, name, node, false)) {
    TLU_LOGF(eLogInfo, kDateTimeValue, "No node [%s]", name);
    return;
  }
  std::string text = node.text();
  TLU_LOGF(eLogResult, kDateTimeValue, "Get [%s=%s]", name, text.c_str());
  (header.*set)(StringToTime(text.c_str()));
}

// Items are added in document order. A list holding itemName "A", a comment, a foreign element and
// itemName "B" adds A and B and logs one warning, for the foreign element; the comment is skipped
// without a record.
void TLDirectionsDocumentReader::SetHeaderNodeListStringValue(
    const Node& parent, const char* listName, const char* itemName,
    int (TLHeaderInfoImpl::*add)(const char*), TLHeaderInfoImpl& header) {
  Node list;
  if (!FindNode(parent, listName, list, false)) {
    TLU_LOGF(eLogInfo, kListValue, "No node [%s]", listName);
    return;
  }
  // Blank text and comments between the items are layout, not items.
  for (Node child = list.firstChild(); child; child = child.nextSibling()) {
    if (!IsElement(child)) continue;
    std::string name = child.nodeName();
    if (name != itemName) {
      TLU_LOGF(eLogWarning, kListValue, "Unknown element [%s]", name.c_str());
      continue;
    }
    std::string text = child.text();
    TLU_LOGF(eLogResult, kListValue, "Get [%s=%s]", itemName, text.c_str());
    (header.*add)(text.c_str());
  }
}

void TLDirectionsDocumentReader::SetHeaderNodeKeywords(const Node& jobTemplate,
                                                       TLHeaderInfoImpl& header) {
  Node list;
  if (!FindNode(jobTemplate, "jt:Keywords", list, false)) {
    TLU_LOG(eLogInfo, kListValue, "No node [jt:Keywords]");
    return;
  }
  for (Node child = list.firstChild(); child; child = child.nextSibling()) {
    if (!IsElement(child) || child.nodeName() != "jt:Keyword") continue;
    std::string text = child.text();
    // Stays -1 when the attribute is missing or holds anything but the two exact spellings;
    // "human" in lower case also gives -1.
    int scope = -1;
    // Caught inside the loop so that an unreadable attribute costs this one keyword; if it reached
    // the handler in CreateHeader, the whole load would fail.
    try {
      std::optional<std::string> value = child.getAttribute("jt:scope");
      if (value && *value == "System") scope = 0;
      if (value && *value == "Human") scope = 1;
    } catch (...) {
      TLU_LOG(eLogError, kListValue, "Fail to get hash table of attribute [jt:scope]");
      continue;
    }
    TLU_LOGF(eLogResult, kListValue, "Get [jt:Keyword=%s]", text.c_str());
    header.AddKeyword(text.c_str(), scope);
  }
}

}  // namespace tlu
