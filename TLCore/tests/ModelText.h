// The whole document model as text, for comparing a model before and after
// a write and a read: the header (execution hints aside, they are rebuilt
// from the flow), the envelope and request attributes, the setup with its
// groups, operator inputs and their bindings, the kept setup XML, the flow
// (every service item in order with its follower structure, attribute values,
// XML attributes, structured members, raw XML and dependent items) and the
// document links.  Element paths appear only where the written document
// fixes them, so two writes of one model describe it alike.
#pragma once

#include "TLAttribute.h"
#include "TLDependentItem.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDocumentProcessImpl.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TLServiceItemImpl.h"
#include "TLSetupNodeImpl.h"

#include <TLCore/TLServiceItemMeta.h>

#include <map>
#include <string>
#include <vector>

namespace tltest {

class ModelText {
 public:
  static std::string Of(TLCore::TLDirectionsDocumentImpl& document) {
    ModelText model(document);
    return model.m_out;
  }

 private:
  using Variant = TLCore::TLVariant;

  explicit ModelText(TLCore::TLDirectionsDocumentImpl& document) : m_document(document) {
    Number(document.Process());
    Header();
    Setup();
    m_out += "flow\n";
    for (int i = 0; i < document.Process().GetNextServiceItemCount(); ++i)
      Flow(Impl(document.Process().GetNextServiceItem(i)), "  ");
    Relations();
  }

  static TLCore::TLServiceItemImpl* Impl(TLCore::TLServiceItem* item) {
    return static_cast<TLCore::TLServiceItemImpl*>(item);
  }

  // A namespace declaration: kept XML carries the declarations its text
  // needs, which a reading of that text reports among the attributes.
  static bool IsDeclaration(const std::string& name) { return name.rfind("xmlns", 0) == 0; }

  // PATH without a last step that selects the content of its element.
  static std::string ElementPath(std::string path) {
    for (const char* content : {"/node()", "/text()"}) {
      std::size_t length = std::char_traits<char>::length(content);
      if (path.size() > length && path.compare(path.size() - length, length, content) == 0)
        path.erase(path.size() - length);
    }
    return path;
  }

  static std::string Text(const Variant& value) {
    if (value.IsUndefined()) return "(undefined)";
    if (value.GetType() == TLCore::eVtOID) return std::string("#") + value.GetName();
    const char* text = static_cast<const char*>(value);
    return text ? text : "(null)";
  }

  // Every service item, depth first, and the items that depend on them.
  void Number(TLCore::TLDocumentProcessImpl& process) {
    for (int i = 0; i < process.GetNextServiceItemCount(); ++i) Collect(process.GetNextServiceItem(i));
  }
  void Collect(TLCore::TLServiceItem* item) {
    if (!item || m_numbers.count(item)) return;
    int number = static_cast<int>(m_numbers.size());
    m_numbers[item] = number;
    TLCore::TLServiceItemImpl* impl = Impl(item);
    for (int d = 0; d < impl->GetDependentItemCount(); ++d) {
      TLCore::TLDependentItem* dependent = impl->GetNextDependentItems(d);
      if (dependent && dependent->GetServiceItem()) Collect(dependent->GetServiceItem());
    }
    for (TLCore::TLServiceItem* next : impl->NextItems()) Collect(next);
  }

  void Header() {
    TLCore::TLHeaderInfoImpl& h = m_document.Header();
    m_out += std::string("header ") + h.GetVersion() + "|" + std::to_string(h.GetProfile()) + "|" +
             h.GetName() + "|" + h.GetDescription() + "|" + h.GetCopyright() + "|" +
             h.GetAuthor() + "|" + h.GetCreatedBy() + "|" +
             std::to_string(h.GetCreatorIdentifier()) + "|" +
             std::to_string(h.GetCreationDateTime()) + "|" +
             std::to_string(h.GetModificationDateTime()) + "\n";
    for (int i = 0; i < h.GetTargetInterpreterCount(); ++i)
      m_out += std::string("  oid ") + h.GetTargetInterpreter(i) + "\n";
    std::string keyword, scope;
    for (int i = 0; i < h.GetKeywordCount(); ++i) {
      if (h.GetKeyword(i, keyword, scope) && keyword.find("_ID4R_") == std::string::npos)
        m_out += "  keyword " + keyword + "/" + scope + "\n";
    }
    std::string name, value;
    for (int i = 0; i < m_document.GetEnvelopeAttributeCount(); ++i) {
      if (m_document.GetEnvelopeAttribute(i, name, value))
        m_out += "  envelope " + name + "=" + value + "\n";
    }
    for (int i = 0; i < m_document.GetProcessRequestAttributeCount(); ++i) {
      if (m_document.GetProcessRequestAttribute(i, name, value))
        m_out += "  request " + name + "=" + value + "\n";
    }
  }

  void Setup() {
    TLCore::TLSetupNodeImpl& setup = m_document.Setup();
    for (int g = 0; g < setup.GetEditGroupCount(); ++g) {
      auto* group = static_cast<TLCore::TLEditGroupImpl*>(setup.GetEditGroup(g));
      m_out += std::string("group ") + group->GetName() + "/" + group->GetLabel() + "\n";
      for (int u = 0; u < group->GetEditItemDetailInfoCount(); ++u) {
        TLCore::TLInputItem* input = group->GetInputItem(u);
        m_inputs[input] = std::to_string(g) + "." + std::to_string(u);
        Input(*input);
      }
    }
    m_out += std::string("exception handler ") + setup.GetExceptionHandler() + "\n";
    std::string name, value;
    for (int i = 0; i < setup.GetExceptionHandlerAttributeCount(); ++i) {
      if (setup.GetExceptionHandlerAttribute(i, name, value) && !IsDeclaration(name))
        m_out += "  " + name + "=" + value + "\n";
    }
    m_out += std::string("other ") + setup.GetOtherContent() + "\n";
  }

  void Input(TLCore::TLInputItem& input) {
    auto* item = dynamic_cast<TLCore::TLEditItemDetailInfoImpl*>(input.GetEditItemDetailInfo());
    if (!item) {
      m_out += "  input (none)\n";
      return;
    }
    int a = -1, b = -1, c = -1, d = -1, destination = -1, position = -1, count = 0;
    item->GetMinLength(a);
    item->GetMaxLength(b);
    item->GetMinValue(c);
    item->GetMaxValue(d);
    item->GetDestinationType(destination);
    item->GetUnitNamePosition(position);
    Variant unit;
    item->GetUnitNameString(unit);
    // A password's value is never written, a destination has none.
    bool password = item->GetType() == TLCore::TLEditItemDetailInfo::ePassword ||
                    item->GetType() == TLCore::TLEditItemDetailInfo::eDestination;
    m_out += "  input " + std::to_string(item->GetType()) + " " + item->GetName() + "/" +
             item->GetLabel() + " " + std::to_string(item->IsRequired()) +
             std::to_string(item->IsHidden()) + " " + std::to_string(item->GetPriority()) + " " +
             item->GetAssociationName() + "/" + item->GetAssociatedBy() + " " +
             std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
             std::to_string(d) + " destination " + std::to_string(destination) + " unit " +
             Text(unit) + "@" + std::to_string(position) + " value " +
             (password ? std::string("-") : Text(item->GetValue())) + "\n";
    // The kept destination XML stands for an unbound input only; a bound
    // one is written with the destination of its service step.
    if (!input.GetAttribute() && item->GetAddressXML())
      m_out += std::string("    address ") + item->GetAddressXML() + "\n";
    item->GetCandidateCount(count);
    for (int i = 0; i < count; ++i) {
      Variant label, value;
      bool isDefault = false;
      item->GetCandidateLabel(i, label);
      item->GetCandidateValue(i, value);
      item->IsDefaultCandidate(i, isDefault);
      m_out += "    choice " + Text(label) + "=" + Text(value) + (isDefault ? " default" : "") + "\n";
    }
    if (input.GetAttribute()) m_out += "    bound to " + Attribute(input.GetAttribute()) + "\n";
  }

  // "item N OID" for an attribute of a service item of the flow.
  std::string Attribute(TLCore::TLRelationalElement* element) {
    for (const auto& [item, number] : m_numbers) {
      for (const auto& [meta, attribute] : Impl(item)->AttributeObjects()) {
        if (attribute == element)
          return "item " + std::to_string(number) + " " + std::to_string(meta->GetOID());
      }
    }
    return std::string();
  }

  void Flow(TLCore::TLServiceItemImpl* item, const std::string& indent) {
    Item(item, indent);
    for (TLCore::TLServiceItem* next : item->NextItems()) Flow(Impl(next), indent + "  ");
  }

  void Item(TLCore::TLServiceItemImpl* item, const std::string& indent) {
    m_out += indent + "item " + std::to_string(m_numbers[item]) + " type " +
             std::to_string(item->GetItemServiceType()) + (item->HasFileValue() ? " file" : "") +
             " raw " + item->GetRawXml() + "\n";
    TLCore::TLServiceItemMeta* meta = item->GetMeta();
    std::map<int, std::string> lines;
    for (const auto& [attributeMeta, attribute] : item->AttributeObjects()) {
      std::string line = "=";
      for (int v = 0; v < attribute->GetCount(); ++v) line += " [" + Text(attribute->GetValue(v)) + "]";
      std::string name, value;
      for (int x = 0; x < attribute->GetXMLAttributeCount(); ++x) {
        if (attribute->GetXMLAttribute(x, name, value)) line += " {" + name + "=" + value + "}";
      }
      if (TLCore::TLEditItemDetailInfo* input = attribute->GetEditItemDetailInfo())
        line += std::string(" <- ") + input->GetName();
      lines[static_cast<int>(attributeMeta->GetOID())] = line;
    }
    for (int c = 0; meta && c < meta->GetComplexAttributeCount(); ++c) {
      TLCore::TLComplexAttributeMeta* complexMeta = meta->GetComplexAttribute(c);
      TLCore::TLComplexAttribute* complex = item->GetComplexAttribute(complexMeta);
      if (!complexMeta || !complex) continue;
      for (int m = 0; m < complexMeta->GetAttributeCount(); ++m) {
        TLCore::TLAttributeMeta* member = complexMeta->GetAttribute(m);
        std::string line;
        for (int v = 0; v < complex->GetCount(member); ++v) {
          Variant value;
          complex->GetValue(value, member, v);
          line += " [" + Text(value) + "]";
        }
        if (!line.empty())
          lines[static_cast<int>(member->GetOID())] +=
              " member of " + std::to_string(complexMeta->GetAttributeMeta()->GetOID()) + line;
      }
    }
    for (const auto& [id, line] : lines) m_out += indent + "  " + std::to_string(id) + " " + line + "\n";
    for (int d = 0; d < item->GetDependentItemCount(); ++d) {
      TLCore::TLDependentItem* dependent = item->GetNextDependentItems(d);
      if (!dependent) continue;
      m_out += indent + "  dependent " + std::to_string(dependent->GetKind()) + " " +
               dependent->GetText();
      for (const auto& [name, value] : dependent->Attributes()) {
        if (!IsDeclaration(name)) m_out += " {" + name + "=" + value + "}";
      }
      m_out += "\n";
      for (const TLCore::TLDuplicateAssignment& duplicate : dependent->Duplicates()) {
        std::string source, destination, type, ignored;
        duplicate.GetSource(source, type);
        duplicate.GetDestination(destination, ignored);
        m_out += indent + "    " + type + " " + ElementPath(source) + " -> " +
                 ElementPath(destination) + "\n";
      }
      if (dependent->GetServiceItem()) Item(Impl(dependent->GetServiceItem()), indent + "    ");
    }
  }

  // A link end: an operator input, an attribute of the flow, or a path the
  // model does not hold (run-time metadata), with the path it is written as.
  std::string End(TLCore::TLRelationalElement* element) {
    if (auto* input = dynamic_cast<TLCore::TLInputItem*>(element)) return "input " + m_inputs[input];
    std::string attribute = Attribute(element);
    if (!attribute.empty()) return attribute;
    TLCore::TLPathReference link;
    std::string path = element->GetName();
    if (m_document.Process().GetLinkPath(element->GetID(), link)) link.GetPath(path);
    return "path " + ElementPath(path);
  }

  void Relations() {
    TLCore::TLRelationManager& relations = TLCore::TLRelationManager::Instance();
    for (int i = 0; i < relations.GetRelationCount(); ++i) {
      TLCore::TLRelationalElement *source = nullptr, *destination = nullptr;
      if (!relations.GetRelation(i, source, destination)) {
        m_out += "link (gone)\n";
        continue;
      }
      m_out += "link " + End(source) + " -> " + End(destination);
      // The writer keeps the type of a link whose destination it was read
      // with; for the others it chooses the type anew from the value.
      TLCore::TLPathReference link;
      if (m_document.Process().GetLinkPath(destination->GetID(), link))
        m_out += std::string(" ") + source->GetXMLAttribute("xsi:type");
      for (int a = 0; a < source->GetNextAttributeInfoItemCount(); ++a) {
        auto [name, value] = source->GetNextAttributeInfoItem(a);
        m_out += " {" + name + "=" + value + "}";
      }
      m_out += "\n";
    }
  }

  TLCore::TLDirectionsDocumentImpl& m_document;
  std::map<TLCore::TLServiceItem*, int> m_numbers;
  std::map<TLCore::TLInputItem*, std::string> m_inputs;
  std::string m_out;
};

}  // namespace tltest
