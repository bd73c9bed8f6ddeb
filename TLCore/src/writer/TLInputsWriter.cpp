// jt:OperatorInputs: one jt:Group per edit group, one jt:Input per operator
// input, with its current value or, for a destination, the destination
// element the operator may change on the device.  Every written input gets
// the XPath of its value or destination as its name, the source of its links.
#include "TLAttribute.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentWriter.h"
#include "TLEditItemDetailInfoImpl.h"
#include "reader/TLDirectionsDocumentReader.h"
#include "TLElementWriter.h"
#include "TLHeaderWriter.h"
#include "TLServiceItemImpl.h"
#include "TLXPath.h"

#include <fd/xml/dom.h>

namespace TLCore {
namespace {

#define INPUTS_LABEL "TLDirectionsDocumentWriter::WriteSetupNode()"

std::string VariantText(const TLVariant& value) {
  if (value.IsUndefined()) return std::string();
  const char* text = value.GetType() == eVtOID ? value.GetName() : static_cast<const char*>(value);
  return text ? text : "";
}

bool IsMailDestination(const std::string& type) {
  return type == "SMTP" || type == "SMTP/Certification";
}

// The name of the document element of kept address XML; empty when it does
// not parse.  The prefixes of the job-template document are declared around
// it, as they are where the XML was read.  EMPTY tells whether the element
// has neither content nor attributes (namespace declarations aside).
std::string AddressElementName(const char* xml, bool& empty) {
  empty = false;
  try {
    fd::xml::Document document;
    std::string wrapped = std::string("<a xmlns:jt=\"") + JobTemplateNamespace() +
                          "\" xmlns:xsi=\"" + kSchemaInstanceNamespace + "\" xmlns:ds=\"" +
                          kXmlSignatureNamespace +
                          "\" xmlns:xenc=\"http://www.w3.org/2001/04/xmlenc#\">" + xml + "</a>";
    if (!document.loadXML(wrapped)) return std::string();
    for (fd::xml::Node child = document.documentElement().firstChild(); child;
         child = child.nextSibling()) {
      if (child.nodeType() != fd::xml::NODE_ELEMENT) continue;
      empty = !child.hasChildNodes();
      for (fd::xml::Node attribute : child.attributes()) {
        if (attribute.nodeName().rfind("xmlns", 0) != 0) empty = false;
      }
      return child.nodeName();
    }
  } catch (...) {
  }
  return std::string();
}

}  // namespace

void TLDirectionsDocumentWriter::WriteSetupNode(TLSetupNodeImpl& setup, std::string& out) {
  TLElementWriter inputs(out, "jt:OperatorInputs", true, true);
  for (int g = 0; g < setup.GetEditGroupCount(); ++g) {
    auto* group = static_cast<TLEditGroupImpl*>(setup.GetEditGroup(g));
    if (!group) continue;
    TLElementWriter groupElement(out, "jt:Group", false, false, g);
    groupElement.AddAttribute("jt:name", group->GetName());
    groupElement.AddAttribute("jt:label", group->GetLabel());
    groupElement.CloseStartTag(true);
    for (int u = 0; u < group->GetEditItemDetailInfoCount(); ++u) {
      TLInputItem* input = group->GetInputItem(u);
      auto* item = input ? dynamic_cast<TLEditItemDetailInfoImpl*>(input->GetEditItemDetailInfo())
                         : nullptr;
      if (!item) {
        TL_ASSERT_FAILED();
        continue;
      }
      WriteInput(out, *group, *input, *item, u);
    }
  }
}

void TLDirectionsDocumentWriter::WriteInput(std::string& out, TLEditGroupImpl& group,
                                            TLInputItem& input, TLEditItemDetailInfoImpl& item,
                                            int position) {
  TLElementWriter element(out, "jt:Input", false, false, position);
  element.AddAttribute("jt:name", item.GetName());
  element.AddAttribute("jt:label", item.GetLabel());
  element.AddAttribute("jt:required", item.IsRequired() ? "true" : "false");
  element.AddAttribute("jt:hidden", item.IsHidden() ? "true" : "false");
  element.AddAttribute("jt:priority", item.GetPriority());
  element.AddAttribute("jt:associationName", item.GetAssociationName());
  element.AddAttribute("jt:associatedBy", item.GetAssociatedBy());
  int number = 0;
  auto lengths = [&]() {
    if (item.IsMinLengthSet() && item.GetMinLength(number) == eSuccess)
      element.AddAttribute("jt:minLength", number);
    if (item.IsMaxLengthSet() && item.GetMaxLength(number) == eSuccess)
      element.AddAttribute("jt:maxLength", number);
  };
  switch (item.GetType()) {
    case TLEditItemDetailInfo::eDestination: {
      element.AddAttribute("xsi:type", "jt:DestinationType");
      std::string type;
      if (item.GetDestinationType(number) == eSuccess) type = DestinationTypeToText(number);
      element.AddAttribute("jt:destinationType", type);
      element.CloseStartTag(true);
      WriteDestination(out, group, input, item, type);
      return;
    }
    case TLEditItemDetailInfo::ePassword:
      element.AddAttribute("xsi:type", "jt:PasswordType");
      lengths();
      element.CloseStartTag(true);
      break;
    case TLEditItemDetailInfo::eChoice: {
      element.AddAttribute("xsi:type", "jt:ChoiceType");
      element.CloseStartTag(true);
      int count = 0;
      item.GetCandidateCount(count);
      for (int i = 0; i < count; ++i) {
        TLVariant label, value;
        bool isDefault = false;
        item.GetCandidateLabel(i, label);
        item.GetCandidateValue(i, value);
        item.IsDefaultCandidate(i, isDefault);
        TLElementWriter choice(out, "jt:Choice", false, false);
        choice.AddAttribute("jt:label", VariantText(label));
        if (isDefault) choice.AddAttribute("jt:defaultValue", "true");
        choice.CloseStartTag(false);
        choice.WriteText(VariantText(value), true);
      }
      break;
    }
    case TLEditItemDetailInfo::eString:
      element.AddAttribute("xsi:type", "jt:StringType");
      if (!item.ValueRef().IsUndefined()) lengths();
      element.CloseStartTag(true);
      break;
    case TLEditItemDetailInfo::eNumeric: {
      element.AddAttribute("xsi:type", "jt:IntegerType");
      if (item.IsMinValueSet() && item.GetMinValue(number) == eSuccess)
        element.AddAttribute("jt:minValue", number);
      if (item.IsMaxValueSet() && item.GetMaxValue(number) == eSuccess)
        element.AddAttribute("jt:maxValue", number);
      TLVariant unit;
      if (item.GetUnitNameString(unit) == eSuccess)
        element.AddAttribute("jt:unitNameString", VariantText(unit));
      if (item.GetUnitNamePosition(number) == eSuccess && (number == 1 || number == 2))
        element.AddAttribute("jt:unitNamePosition", number == 1 ? "Left" : "Right");
      element.CloseStartTag(true);
      break;
    }
    default:
      TL_ASSERT_FAILED();
      element.CloseStartTag(true);
      break;
  }
  TLElementWriter value(out, "jt:Value", true, false);
  input.SetName(TLElementWriter::GetXPath(3).c_str());
  // A password's value never leaves the model.
  value.WriteText(item.GetType() == TLEditItemDetailInfo::ePassword ? std::string()
                                                                    : VariantText(item.ValueRef()),
                  true);
}

// A destination input whose destination cannot be had (its step is not in
// the flow, it has none and is not a mail input, its kept XML does not
// parse) is written without content, as the reader reads it back, and the
// write goes on: a document that reads can always be saved again.
void TLDirectionsDocumentWriter::WriteDestination(std::string& out, TLEditGroupImpl& group,
                                                  TLInputItem& input,
                                                  TLEditItemDetailInfoImpl& item,
                                                  const std::string& type) {
  std::string child;
  if (input.GetAttribute()) {
    TLServiceItemImpl* owner = m_process->FindServiceItemOf(&item);
    if (!owner) {
      TL_LOG(TLCoreDebug::eLogWarning, INPUTS_LABEL, "%s",
             "アドレス型InputItemに対応する属性値を持ったサービスアイテムが見つからない");
      TL_ASSERT_FAILED();
      return;
    }
    static const char* const services[] = {"",          "jt:Scanner", "jt:Mailbox", "jt:Mailbox",
                                           "jt:Smtp",   "jt:Fax",     "jt:IFax",    "jt:FileTransfer",
                                           "jt:Print",  "jt:Invoke",  "jt:Message", "jt:Workspace"};
    int serviceType = static_cast<int>(owner->GetItemServiceType());
    child = serviceType > 0 && serviceType < static_cast<int>(std::size(services))
                ? services[serviceType]
                : "";
    WriteServiceItem(out, owner, true);
  } else if (!item.GetAddressXML() || !*item.GetAddressXML()) {
    if (!IsMailDestination(type)) {
      TL_LOG(TLCoreDebug::eLogError, INPUTS_LABEL, "%s",
             "アドレス型アイテムで、TLAttributeと関連づいていない＆アドレスＸＭＬも保持していないものが検出");
      TL_ASSERT_FAILED();
      return;
    }
    TLElementWriter smtp(out, "jt:Smtp", true, true);
    child = "jt:Smtp";
  } else {
    bool empty = false;
    child = AddressElementName(item.GetAddressXML(), empty);
    if (child.empty()) {
      TL_LOG(TLCoreDebug::eLogError, INPUTS_LABEL, "XMLの解析に失敗 [Group=%s, Input=%s]",
             group.GetName(), item.GetName());
      return;
    }
    if (empty) {
      // An empty destination (the empty jt:Smtp written for an input that
      // has none reads back as kept XML) is written as the writer writes
      // one, so that a written document writes again unchanged.
      TLElementWriter element(out, child.c_str(), true, true);
    } else {
      // Kept as read; its own line, so the end tag of the input keeps its
      // place and the document its CR LF line ends.
      out += item.GetAddressXML();
      if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0) out += "\r\n";
    }
  }
  std::string xpath = TLElementWriter::GetXPath(3);
  if (TLCoreConfiguration::GetInstance().GetOption() && IsMailDestination(type)) {
    // The name as a literal that selects exactly it, also when it holds an
    // apostrophe.
    xpath = xpath.substr(0, xpath.rfind('/')) + "/jt:Input[@jt:hidden='false' and @jt:name=" +
            XPathStringLiteral(item.GetName()) + "]/" + child;
  } else {
    xpath += "/" + child;
  }
  input.SetName(xpath.c_str());
}

}  // namespace TLCore
