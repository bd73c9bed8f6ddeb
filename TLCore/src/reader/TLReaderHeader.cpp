// soapENV:Header / jt:JobTemplate into the header info.  Every item is
// optional: a missing one leaves the field as it is, with an information
// record.
#include "TLDirectionsDocumentReader.h"

#include "TLCoreHelpers.h"
#include "TLHeaderInfoImpl.h"

#include <TLCore/TLHeaderInfo.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace TLCore {

using fd::xml::ComError;
using fd::xml::Node;

namespace {

// The helpers below log under these labels, not under their own names; ChildText, for one, serves
// both the string and the date-time label.
constexpr const char* kLabelCreateHeader = "TLDirectionsDocumentReader::CreateHeader()";
constexpr const char* kLabelStringValue = "TLDirectionsDocumentReader::SetHeaderNodeStringValue()";
constexpr const char* kLabelDateTimeValue =
    "TLDirectionsDocumentReader::SetHeaderNodeDateTimeValue()";
constexpr const char* kLabelListValue = "TLDirectionsDocumentReader::SetHeaderNodeListStringValue()";
constexpr const char* kLabelStringAttribute =
    "TLDirectionsDocumentReader::SetHeaderNodeStringAttribute()";
constexpr const char* kLabelNumericAttribute =
    "TLDirectionsDocumentReader::SetHeaderNodeNumericAttribute()";
constexpr const char* kLabelKeywords = "TLDirectionsDocumentReader::SetHeaderNodeListKeywords()";

// The leading whole number of TEXT, as C's atoi reads it ("12abc" is 12, ""
// is 0), held to the int range instead of overflowing.
int LeadingInt(const std::string& text) {
  errno = 0;
  // strtoll itself stops at the long long limits, so even a number of thirty digits arrives here
  // as a large value and ends as INT_MAX. Text that starts with no number, such as "abc", gives 0,
  // the same as a written "0".
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The text of child NAME of PARENT; false (with an information record) when
// there is none.
bool ChildText(const Node& parent, const char* name, const char* label, std::string& text) {
  Node child;
  // TEXT is written only when the child exists. A child that is there but empty counts as found
  // and gives "", so the caller's setter then runs with an empty string, unlike for a missing
  // child.
  if (!TLDirectionsDocumentReader::FindNode(parent, name, child)) {
    TL_LOG(TLCoreDebug::eLogInfo, label, "ノードが存在しない [%s]", name);
    return false;
  }
  text = child.text();
  TL_LOG(TLCoreDebug::eLogResult, label, "取得 [%s=%s]", name, text.c_str());
  return true;
}

bool AttributeText(const Node& element, const char* name, const char* label, std::string& text) {
  // The optional keeps a missing attribute apart from an empty one: the first returns false and
  // leaves TEXT alone, the second returns true with "".
  std::optional<std::string> value = element.getAttribute(name);
  if (!value) {
    TL_LOG(TLCoreDebug::eLogInfo, label, "ヘッダ属性が見つからない [%s]", name);
    return false;
  }
  text = *value;
  TL_LOG(TLCoreDebug::eLogResult, label, "取得 [%s=%s]", name, text.c_str());
  return true;
}

// Each child ITEM of the list element LIST below PARENT, in order.
template <typename Add>
void ListTexts(const Node& parent, const char* list, const char* item, Add add) {
  Node listElement;
  if (!TLDirectionsDocumentReader::FindNode(parent, list, listElement)) {
    TL_LOG(TLCoreDebug::eLogInfo, kLabelListValue, "ノードが存在しない [%s]", list);
    return;
  }
  // A child with another name is skipped with a warning and does not end the list, so the items
  // behind it are still read. ADD also receives empty texts; a caller that does not want them has
  // to drop them itself.
  for (Node child = listElement.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (name != item) {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelListValue, "不明な要素のため、無視 [%s]",
             name.c_str());
      continue;
    }
    std::string text = child.text();
    TL_LOG(TLCoreDebug::eLogResult, kLabelListValue, "取得 [%s=%s]", item, text.c_str());
    add(text);
  }
}

}  // namespace

bool TLDirectionsDocumentReader::CreateHeader(const Node& headerElement, TLHeaderInfo* header) {
  TL_ASSERT(headerElement.nodeName() == "soapENV:Header");
  Node jobTemplate;
  // False means that there is no job template or that reading it failed. Single items that are
  // missing do not change the result.
  if (!FindNode(headerElement, "jt:JobTemplate", jobTemplate)) return false;
  TL_ASSERT(header != nullptr);
  if (!header) return true;
  try {
    // One buffer serves all items. This works because each setter stands behind the success of its
    // own read; a setter moved out of its condition would store the text of the item before it.
    std::string text;
    if (AttributeText(jobTemplate, "jt:version", kLabelStringAttribute, text))
      header->SetVersion(text.c_str());
    // The profile is text in the document and a number in the header: "2" is stored as 2, and text
    // without a leading number as 0.
    if (AttributeText(jobTemplate, "jt:profile", kLabelNumericAttribute, text))
      header->SetProfile(LeadingInt(text));
    if (ChildText(jobTemplate, "jt:Name", kLabelStringValue, text)) header->SetName(text.c_str());
    if (ChildText(jobTemplate, "jt:Description", kLabelStringValue, text))
      header->SetDescription(text.c_str());
    if (ChildText(jobTemplate, "jt:Copyright", kLabelStringValue, text))
      header->SetCopyright(text.c_str());
    if (ChildText(jobTemplate, "jt:Author", kLabelStringValue, text))
      header->SetAuthor(text.c_str());
    if (ChildText(jobTemplate, "jt:CreatedBy", kLabelStringValue, text))
      header->SetCreatedBy(text.c_str());
    Node createdBy;
    // jt:CreatedBy carries two values, its text and the jt:identifier attribute. They are read
    // independently, so an element without the attribute still sets the creator's name.
    if (FindNode(jobTemplate, "jt:CreatedBy", createdBy) &&
        AttributeText(createdBy, "jt:identifier", kLabelNumericAttribute, text))
      header->SetCreatorIdentifier(LeadingInt(text));
    // Date-times carry their zone offset; the moment they name is stored.
    if (ChildText(jobTemplate, "jt:CreationDateTime", kLabelDateTimeValue, text))
      header->SetCreationDateTime(StringToTime(text.c_str()));
    if (ChildText(jobTemplate, "jt:ModificationDateTime", kLabelDateTimeValue, text))
      header->SetModificationDateTime(StringToTime(text.c_str()));
    // Kept inside the try block so that a DOM error in the lists is reported like one in the
    // single items. What was set before such an error stays in HEADER.
    ReadHeaderLists(jobTemplate, header);
  } catch (const ComError& e) {
    TL_LOG(TLCoreDebug::eLogError, kLabelCreateHeader, "%s", e.what());
    return false;
  }
  return true;
}

void TLDirectionsDocumentReader::ReadHeaderLists(const Node& jobTemplate, TLHeaderInfo* header) {
  // The library's own header takes the lists directly; they are also kept
  // with the read parts.
  auto* impl = dynamic_cast<TLHeaderInfoImpl*>(header);
  ListTexts(jobTemplate, "jt:TargetInterpreters", "jt:MachineOID",
            [&](const std::string& oid) { header->AddTargetInterpreter(oid.c_str()); });
  Node hints;
  // The hints lie one level deeper than the other lists: jt:ExecutionHints holds jt:Resources,
  // which holds the jt:Resource items. ListTexts logs a missing jt:Resources, so only the outer
  // element is logged here.
  if (FindNode(jobTemplate, "jt:ExecutionHints", hints)) {
    ListTexts(hints, "jt:Resources", "jt:Resource", [&](const std::string& hint) {
      m_parts.executionHints.push_back(hint);
      if (impl) impl->AddExecutionHint(hint.c_str());
    });
  } else {
    TL_LOG(TLCoreDebug::eLogInfo, kLabelListValue, "ノードが存在しない [%s]", "jt:ExecutionHints");
  }

  Node keywords;
  if (!FindNode(jobTemplate, "jt:Keywords", keywords)) {
    TL_LOG(TLCoreDebug::eLogInfo, kLabelKeywords, "ノードが存在しない [%s]", "jt:Keywords");
    return;
  }
  // Walked here and not through ListTexts because each keyword needs its jt:scope attribute
  // besides its text.
  for (Node child = keywords.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (name != "jt:Keyword") {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelKeywords, "不明な要素のため、無視 [%s]", name.c_str());
      continue;
    }
    std::string text = child.text();
    // The relation identifier is made anew by every write.
    if (text.empty() || text.find("_ID4R_") != std::string::npos) continue;
    TL_LOG(TLCoreDebug::eLogResult, kLabelKeywords, "取得 [%s=%s]", name.c_str(), text.c_str());
    // Declared inside the loop so that a keyword without jt:scope gets an empty scope and not that
    // of the keyword before it.
    std::string scope;
    if (std::optional<std::string> value = child.getAttribute("jt:scope")) {
      scope = *value;
      TL_LOG(TLCoreDebug::eLogResult, kLabelKeywords, "取得 [scope=%s]", scope.c_str());
    } else {
      TL_LOG(TLCoreDebug::eLogInfo, kLabelKeywords, "ヘッダ属性が見つからない [%s]", "jt:scope");
    }
    if (impl) impl->AddKeyword(text.c_str(), scope.c_str());
    // Appended without clearing, so a second header read into the same m_parts would add its
    // keywords to those of the first.
    m_parts.keywords.emplace_back(text, scope);
  }
}

}  // namespace TLCore
