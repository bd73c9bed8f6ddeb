// jt:Setup into the setup node: operator-input groups and their inputs, and
// the setup content the model keeps as markup.  A group or input that cannot
// be read is dropped with a record and reading goes on.
#include "TLDirectionsDocumentReader.h"

#include "TLEditItemDetailInfoImpl.h"
#include "TLSetupNodeImpl.h"

#include <TLCore/TLSetupNode.h>
#include <TLCore/TLVariant.h>

#include <optional>
#include <string>

namespace TLCore {

using fd::xml::Node;

namespace {

// Walks the setup element from the outside in: CreateSetupNode sorts its children, CreateEditGroup
// reads one group, CreateInputItem one input, and AppendChoiceTypeNodes the children of a choice
// input. Groups and inputs are handed up as pointers, where null means dropped, and the level
// above adds the rest to its own object. The exception handler and other content go into m_parts,
// and also into the setup node when it is a TLSetupNodeImpl. An input's attributes are applied
// before its value.
constexpr const char* kLabelSetup = "TLDirectionsDocumentReader::CreateSetupNode()";
constexpr const char* kLabelGroup = "TLDirectionsDocumentReader::CreateEditGroup()";
constexpr const char* kLabelInput = "TLDirectionsDocumentReader::CreateInputItem()";
constexpr const char* kLabelChoice = "TLDirectionsDocumentReader::AppendChoiceTypeNodes()";

int WholeNumber(const std::string& text) { return static_cast<int>(TLVariant(text.c_str())); }

// Lets a unique_ptr give an item back through DeleteInstance, the counterpart of the
// CreateInstance that made it, rather than through delete.
struct ItemDeleter {
  void operator()(TLEditItemDetailInfo* item) const { TLEditItemDetailInfo::DeleteInstance(item); }
};

// A minimum and a maximum of one kind (length or value) as the input's
// attributes give them.
struct LimitPair {
  std::optional<int> minimum;
  std::optional<int> maximum;
  bool minimumFirst = false;  // the order of the two attributes in the document

  void SetMinimum(const std::string& text) {
    minimum = WholeNumber(text);
    // An empty maximum here shows that the minimum came first; a lone minimum therefore counts as
    // first too.
    if (!maximum) minimumFirst = true;
  }
  void SetMaximum(const std::string& text) { maximum = WholeNumber(text); }

  // Each setter checks its value against the item's other limit, which is
  // still the default while the pair is applied.  A pair valid in itself
  // is applied maximum first so that neither value is judged against a
  // default (a minimum of 40 against the default maximum 32); a pair with
  // its minimum above its maximum, or a lone limit, meets the setters'
  // checks in document order.
  template <typename SetMinimum, typename SetMaximum>
  void Apply(const SetMinimum& setMinimum, const SetMaximum& setMaximum) const {
    bool validPair = minimum && maximum && *minimum <= *maximum;
    // A minimum of 40 with a maximum of 50 goes in as 50, then 40, whichever came first. With a
    // minimum of 9 and a maximum of 3 the document decides: minimum first gives 9, then 3 in the
    // other branch; maximum first gives 3, then 9 here.
    if (validPair || !minimumFirst) {
      if (maximum) setMaximum(*maximum);
      if (minimum) setMinimum(*minimum);
    } else {
      // Needs no test: minimumFirst is true only after SetMinimum has stored a value.
      setMinimum(*minimum);
      if (maximum) setMaximum(*maximum);
    }
  }
};

}  // namespace

// Returns true on every path: missing inputs are only recorded, so the result does not tell
// whether a group was read. SETUP may be null or another implementation; m_parts is filled either
// way.
bool TLDirectionsDocumentReader::CreateSetupNode(const Node& setupElement, TLSetupNode* setup) {
  TL_ASSERT(setupElement.nodeName() == "jt:Setup");
  if (!setupElement.hasChildNodes()) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelSetup, "Setupタグ内にOperatorInputsが存在しない");
    return true;
  }
  // The library's own setup node keeps the markup directly; it is also
  // kept with the read parts.
  auto* impl = dynamic_cast<TLSetupNodeImpl*>(setup);
  // The loop only remembers this element; its groups are read after the other children have been
  // stored. A later jt:OperatorInputs takes the place of an earlier one.
  Node operatorInputs;
  for (Node child = setupElement.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (name == "jt:OperatorInputs") {
      operatorInputs = child;
    } else if (name == "jt:ExceptionHandler") {
      m_parts.exceptionHandler = child.xml();
      if (impl) impl->SetExceptionHandler(m_parts.exceptionHandler.c_str());
      // The attributes are kept apart from the markup as well, because the writer can put its own
      // catches in the handler and then needs only the attributes that were read.
      for (Node attribute : child.attributes()) {
        m_parts.exceptionHandlerAttributes.emplace_back(attribute.nodeName(), attribute.nodeValue());
        if (impl)
          impl->AddExceptionHandlerAttribute(attribute.nodeName().c_str(),
                                             attribute.nodeValue().c_str());
      }
    } else {
      // jt:Notifications and anything unknown go back out as they came.
      if (name != "jt:Notifications")
        TL_LOG(TLCoreDebug::eLogError, kLabelSetup, "不明な要素の為、無視 [%s]", name.c_str());
      std::string xml = child.xml();
      if (xml.empty()) continue;
      // Has to come before the push_back below, which moves the text out of xml.
      if (impl) impl->AppendOtherContent(xml.c_str());
      m_parts.otherContent.push_back(std::move(xml));
    }
  }
  if (!operatorInputs) return true;
  if (!operatorInputs.hasChildNodes()) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelSetup, "Setupタグ内にGroupが存在しない");
    return true;
  }
  for (Node child = operatorInputs.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (name != "jt:Group") {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelSetup, "不明なタグのため、無視 [%s]", name.c_str());
      continue;
    }
    if (TLEditGroup* group = CreateEditGroup(child, setup)) setup->AddEditGroup(group);
  }
  return true;
}

// Asks SETUP for a group only when both name and label are there, so refusing them leaves nothing
// to release. Adding the returned group is left to CreateSetupNode.
TLEditGroup* TLDirectionsDocumentReader::CreateEditGroup(const Node& groupElement,
                                                         TLSetupNode* setup) {
  std::string name, label;
  for (Node attribute = groupElement.firstAttribute(); attribute;
       attribute = attribute.nextAttribute()) {
    std::string attributeName = attribute.nodeName();
    if (attributeName == "jt:name") {
      name = attribute.nodeValue();
    } else if (attributeName == "jt:label") {
      label = attribute.nodeValue();
    } else {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelGroup, "不明な属性のため無視 [%s]",
             attributeName.c_str());
    }
  }
  if (name.empty()) {
    TL_LOG(TLCoreDebug::eLogError, kLabelGroup, "グループ名が指定されていない");
    return nullptr;
  }
  if (label.empty()) {
    TL_LOG(TLCoreDebug::eLogError, kLabelGroup, "グループラベルが指定されていない");
    return nullptr;
  }
  if (!setup) return nullptr;
  TLEditGroup* group = setup->CreateEditGroup(name.c_str(), label.c_str());
  if (!group) return nullptr;
  for (Node child = groupElement.firstChild(); child; child = child.nextSibling()) {
    std::string childName = child.nodeName();
    if (childName != "jt:Input") {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelGroup, "不明な要素のため無視 [%s]", childName.c_str());
      continue;
    }
    // A dropped input costs only itself: the group is returned with the inputs that could be read,
    // even with none.
    if (TLEditItemDetailInfo* item = CreateInputItem(child)) group->AddEditItemDetailInfo(item);
  }
  return group;
}

// Checks type, name and label before making the item, so these refusals have nothing to free. The
// caller takes over the bare pointer it gets.
TLEditItemDetailInfo* TLDirectionsDocumentReader::CreateInputItem(const Node& input) {
  if (!input.firstAttribute()) {
    TL_LOG(TLCoreDebug::eLogError, kLabelInput, "属性が１つも設定されていない");
    return nullptr;
  }
  std::optional<std::string> typeName = input.getAttribute("xsi:type");
  if (!typeName) {
    TL_LOG(TLCoreDebug::eLogError, kLabelInput, "型属性が未設定");
    return nullptr;
  }
  int type = EditItemTypeFromText(typeName->c_str());
  if (type == 0) {
    TL_LOG(TLCoreDebug::eLogError, kLabelInput, "不明なInput型 [%s]", typeName->c_str());
    return nullptr;
  }
  if (!input.getAttribute("jt:name")) {
    TL_LOG(TLCoreDebug::eLogError, kLabelInput, "名前が未設定");
    return nullptr;
  }
  if (!input.getAttribute("jt:label")) {
    TL_LOG(TLCoreDebug::eLogError, kLabelInput, "ラベルが未設定");
    return nullptr;
  }
  TLEditItemDetailInfo* made = nullptr;
  if (TLEditItemDetailInfo::CreateInstance(static_cast<TLEditItemType>(type), made) != eSuccess ||
      !made)
    return nullptr;
  // Holds the item until release() hands it to the caller, so that an exception while attributes
  // or values are read does not leak it.
  std::unique_ptr<TLEditItemDetailInfo, ItemDeleter> item(made);
  // Unchecked: it relies on CreateInstance making a TLEditItemDetailInfoImpl for each type. impl
  // and made point to the same item.
  auto* impl = static_cast<TLEditItemDetailInfoImpl*>(made);

  LimitPair length, range;
  for (Node attribute = input.firstAttribute(); attribute; attribute = attribute.nextAttribute()) {
    const std::string name = attribute.nodeName();
    const std::string value = attribute.nodeValue();
    if (name == "jt:name") {
      impl->SetName(value.c_str());
    } else if (name == "jt:label") {
      impl->SetLabel(value.c_str());
    } else if (name == "jt:associationName") {
      impl->SetAssociationName(value.c_str());
    } else if (name == "jt:associatedBy") {
      impl->SetAssociatedBy(value.c_str());
    } else if (name == "jt:unitNameString") {
      impl->SetUnitNameString(value.c_str());
    } else if (name == "jt:minLength") {
      length.SetMinimum(value);
    } else if (name == "jt:maxLength") {
      length.SetMaximum(value);
    } else if (name == "jt:minValue") {
      range.SetMinimum(value);
    } else if (name == "jt:maxValue") {
      range.SetMaximum(value);
    } else if (name == "jt:priority") {
      impl->SetPriority(WholeNumber(value));
    } else if (name == "jt:required") {
      // Just the exact text "true" sets the flag; "TRUE" or "1" gives false. The same holds for
      // jt:hidden.
      impl->SetRequired(value == "true");
    } else if (name == "jt:hidden") {
      impl->SetHidden(value == "true");
    } else if (name == "jt:unitNamePosition") {
      impl->SetUnitNamePosition(UnitNamePositionFromText(value.c_str()));
    } else if (name == "jt:destinationType") {
      impl->SetDestinationType(DestinationTypeFromText(value.c_str()));
    }
  }
  // Applied after the loop because only then is it known whether both limits of a pair were given
  // and in which order.
  length.Apply([impl](int v) { impl->SetMinLength(v); }, [impl](int v) { impl->SetMaxLength(v); });
  range.Apply([impl](int v) { impl->SetMinValue(v); }, [impl](int v) { impl->SetMaxValue(v); });

  if (type == TLEditItemDetailInfo::eChoice) {
    AppendChoiceTypeNodes(made, input);
    return item.release();
  }

  bool applied = false;
  std::string value;
  // Ends at the first child that is used. For a destination that is the very first child;
  // otherwise it is the first jt:Value, and elements before it are recorded while those after it
  // are not looked at.
  for (Node child = input.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (type == TLEditItemDetailInfo::eDestination) {
      // The destination element, whatever its name, is kept as markup.
      impl->SetAddressXML(child.xml().c_str());
      applied = true;
      break;
    }
    if (name == "jt:Value") {
      value = child.text();
      applied = true;
      break;
    }
    TL_LOG(TLCoreDebug::eLogWarning, kLabelInput, "不明なタグの為無視 [%s]", name.c_str());
  }
  // A refused value is recorded but does not drop the item, which is still returned with its
  // attributes.
  if (applied && impl->SetValue(TLVariant(value.c_str())) != eSuccess) {
    // A password's text is masked so that it does not reach the log.
    TL_LOG(TLCoreDebug::eLogWarning, kLabelInput, "値が不正 [Type:%s = Value:%s]",
           typeName->c_str(),
           type == TLEditItemDetailInfo::ePassword ? "********" : value.c_str());
  }
  return item.release();
}

// Goes through the children in document order, so a jt:Value is set when just the candidates
// before it have been added. A candidate without attributes or label is skipped and the next child
// read.
void TLDirectionsDocumentReader::AppendChoiceTypeNodes(TLEditItemDetailInfo* item,
                                                       const Node& input) {
  for (Node child = input.firstChild(); child; child = child.nextSibling()) {
    std::string name = child.nodeName();
    if (name == "jt:Choice") {
      if (!child.firstAttribute()) {
        TL_LOG(TLCoreDebug::eLogWarning, kLabelChoice, "属性が未設定");
        continue;
      }
      std::optional<std::string> label = child.getAttribute("jt:label");
      if (!label) {
        TL_LOG(TLCoreDebug::eLogWarning, kLabelChoice, "ラベルが未設定");
        continue;
      }
      std::optional<std::string> isDefault = child.getAttribute("jt:defaultValue");
      item->AddCandidateValue(label->c_str(), TLVariant(child.text().c_str()),
                              isDefault && *isDefault == "true");
    } else if (name == "jt:Value") {
      item->SetValue(TLVariant(child.text().c_str()));
    } else {
      TL_LOG(TLCoreDebug::eLogWarning, kLabelChoice, "不明な選択型候補を無視 [%s]", name.c_str());
    }
  }
}

}  // namespace TLCore
