// The flow half of the reader: jt:DocumentProcess into a tree of service
// items.  Sequences chain their operations, concurrences branch from the
// item that was current when they began; every element below a service
// element becomes an attribute value of that service's item, looked up in
// the schema by its own name and its parent element's name.
#include "TLDirectionsDocumentReader.h"
#include "TLReaderFlowNames.h"

#include "TLAttribute.h"
#include "TLAttributeMetaImpl.h"
#include "TLDependentItem.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLDocumentProcessImpl.h"
#include "TLServiceItemImpl.h"
#include "TLServiceItemMetaImpl.h"

#include <TLCore/TLComplexAttribute.h>
#include <TLCore/TLDocumentProcess.h>
#include <TLCore/TLUriUtil.h>
#include <TLCore/TLVariant.h>

#include <algorithm>
#include <optional>

namespace TLCore {

using fd::xml::Node;

namespace {

constexpr const char* kLabelTree = "TLDirectionsDocumentReader::BuildServiceItemTree()";
constexpr const char* kLabelCreate = "TLDirectionsDocumentReader::CreateServiceItem()";
constexpr const char* kLabelNode = "TLDirectionsDocumentReader::ProcessServiceItemNode()";
constexpr const char* kLabelProtection = "TLDirectionsDocumentReader::ProtectionChildNode()";
constexpr const char* kLabelPassword = "TLDirectionsDocumentReader::EncryptedPasswordChildNode()";

// Identifiers of schema attributes and of their values; they are cast to TLOIDs wherever an item
// or a meta is asked for them.
constexpr int kFormat = 70100;
constexpr int kFormatPdf = 70106;
constexpr int kFormatPaperlyn = 70107;
constexpr int kFormatXps = 70146;
constexpr int kSignature = 70112;
constexpr int kSignatureNone = 70114;
constexpr int kStampLocation = 70118;
constexpr int kProtection = 70123;
constexpr int kProtectionNone = 70124;
constexpr int kProtectionAes = 70126;
constexpr int kProtectionAesCertified = 70127;
constexpr int kProtectionAesPdf = 70129;
constexpr int kAllPassword = 70130;
constexpr int kAllCertificate = 70131;
constexpr int kPassword = 70132;
constexpr int kCertificate = 70133;
constexpr int kEditRight = 70134;
constexpr int kPrintRight = 70135;
constexpr int kCopyRight = 70136;
// Under these four the encrypted XML itself is stored. The ordinary password attributes are set
// beside them, so both have to be kept in step.
constexpr int kAllEncryptedPassword = 77131;
constexpr int kEncryptedKeysPassword = 77132;
constexpr int kEncryptedPassword = 77130;
constexpr int kEncryptedPasscode = 77133;

bool IsElement(const Node& node) { return node.nodeType() == fd::xml::NODE_ELEMENT; }

// Pushes a name for the lifetime of the guard, however the scope ends.
class NamePush {
 public:
  NamePush(std::vector<std::string>& stack, std::string name) : m_stack(stack) {
    m_stack.push_back(std::move(name));
  }
  // Removes whatever name is last, which is the guard's own only because guards nest.
  // ResetFlowState() empties the same stack and therefore runs only where no guard is alive: in
  // CreateDocumentProcess() the catch block is reached after unwinding has run every guard's
  // destructor.
  ~NamePush() { m_stack.pop_back(); }
  NamePush(const NamePush&) = delete;
  NamePush& operator=(const NamePush&) = delete;

 private:
  std::vector<std::string>& m_stack;
};

// Deletes ITEM and, before it, every item that follows it.
void DeleteTree(TLServiceItem* item) {
  while (item->GetNextServiceItemCount() > 0) DeleteTree(item->ExtractNextServiceItem(0));
  // The followers have been extracted and deleted by now, so ITEM no longer refers to one of them
  // when it goes.
  TLServiceItemMeta::DeleteInstance(item);
}

bool HasEncryptedData(const Node& element) {
  Node found;
  return TLDirectionsDocumentReader::FindNode(element, "xenc:EncryptedData", found);
}

// The keyword TEXT as the identifier META offers for it, else the text.
TLVariant ToAttributeValue(TLAttributeMeta* meta, const std::string& text) {
  // A null META, or one of another class, gives null here, and the text is then kept as a string.
  // Callers may thus pass the result of GetAttribute() unchecked.
  if (auto* impl = dynamic_cast<TLAttributeMetaImpl*>(meta)) {
    TLOIDs id = impl->GetCandidateOID(text.c_str());
    if (id != eOIDNone) return TLVariant(id);
  }
  return TLVariant(text.c_str());
}

// The identifier VALUE stands for under META (eOIDNone when none).
int IdentifierOf(TLAttributeMeta* meta, const TLVariant& value) {
  // A value may hold the identifier already or still the keyword as text, depending on what
  // ToAttributeValue() could resolve; both forms end as the same number here.
  if (value.GetType() == eVtOID) return static_cast<TLOIDs>(value);
  if (value.GetType() != eVtString) return eOIDNone;
  auto* impl = dynamic_cast<TLAttributeMetaImpl*>(meta);
  return impl ? impl->GetCandidateOID(static_cast<const char*>(value)) : eOIDNone;
}

// The first value of attribute ID of ITEM as an identifier (eOIDNone when
// the item has none).
int FirstIdentifier(TLServiceItem* item, int id) {
  TLVariant value;
  if (item->GetAttributeValue(value, static_cast<TLOIDs>(id), 0) != eSuccess) return eOIDNone;
  return IdentifierOf(item->GetMeta()->GetAttribute(static_cast<TLOIDs>(id)), value);
}

// FOUND tells a missing child from an empty one, since both give an empty string.
std::string ChildText(const Node& element, const char* name, bool& found) {
  Node child;
  found = TLDirectionsDocumentReader::FindNode(element, name, child);
  return found ? child.text() : std::string();
}

// The document format the security setting of ELEMENT applies to: the
// item's own format value, else the jt:Format beside the setting.
int FormatOf(TLServiceItem* item, const Node& element) {
  int format = FirstIdentifier(item, kFormat);
  if (format != eOIDNone) return format;
  bool found = false;
  // Elements are read in document order, so a setting that stands before its jt:Format is reached
  // while the item has no format value yet. Looking at the sibling makes the result independent of
  // that order.
  std::string text = ChildText(element.parentNode(), "jt:Format", found);
  if (!found) return eOIDNone;
  return IdentifierOf(item->GetMeta()->GetAttribute(static_cast<TLOIDs>(kFormat)),
                      ToAttributeValue(item->GetMeta()->GetAttribute(static_cast<TLOIDs>(kFormat)),
                                       text));
}

// A meta without the attribute may answer with null or with one of type eUnknown; both count as
// "not offered by this service".
bool IsUnknownMeta(TLAttributeMeta* meta) {
  return !meta || meta->GetType() == eUnknown;
}

constexpr TLOIDs O(int id) { return static_cast<TLOIDs>(id); }

// One keyword names a visible or invisible signature; which identifier it is
// depends on the format the signature is made in.
int AdjustedSignature(int value, int format) {
  // For example 70115 in a PDF item (70106) becomes 70116, and 70116 in a 70107 item goes back to
  // 70115. A value without a rule for its format is returned unchanged, which callers use as the
  // sign that nothing has to be written.
  if ((value == 70115 || value == 70147) && format == kFormatPdf) return 70116;
  if (value == 70116 && format == kFormatPaperlyn) return 70115;
  if (value == 70117 && format == kFormatXps) return 70147;
  return value;
}

}  // namespace

// Clears only what the walk itself needs. The operation paths and the counters are left alone
// because they are still used after the walk, the signature counter for instance by
// AdjustSignatureCandidates().
void TLDirectionsDocumentReader::ResetFlowState() {
  m_currentItem = nullptr;
  m_savedItem = nullptr;
  m_inSequence = false;
  m_operationKind = 0;
  m_createdItems.clear();
  m_pendingNodes.clear();
  m_nameStack.clear();
  m_siblingPositions.Clear();
}

// Builds the whole tree under a scratch root first and touches PROCESS only when that has
// succeeded, so an exception leaves PROCESS without half of a flow. With a null PROCESS the
// elements are read all the same and the items are deleted again.
bool TLDirectionsDocumentReader::CreateDocumentProcess(const Node& processElement,
                                                       TLDocumentProcess* process) {
  TL_ASSERT(processElement.nodeName() == "jt:DocumentProcess");
  // A scratch root without attributes (service type 0) collects the
  // top-level items; they are handed to the process in document order.
  TLDirectionsDocumentSchemaImpl::Instance().Build();
  // The root keeps using this local meta, so it has to be deleted before the function ends; both
  // the catch block and the normal way out do that.
  TLServiceItemMetaImpl rootMeta;
  auto* root = new TLServiceItemImpl(&rootMeta);
  ResetFlowState();
  // Must be taken before the new items are handed over, because afterwards the count no longer
  // tells whether the flow held something earlier. A null PROCESS counts as not empty.
  m_processWasEmpty = process && process->GetNextServiceItemCount() == 0;
  m_dependentsAdded = 0;
  m_signatureItems = 0;
  m_operationPaths.clear();
  m_operationPathIndex.Clear();
  // Set after ResetFlowState(), which clears it. The first operation of a sequence is attached to
  // this item, and its service type 0 tells later steps that no service has been made yet.
  m_currentItem = root;
  try {
    BuildServiceItemTree(root, processElement, true);
  } catch (...) {
    ResetFlowState();
    // The entries point at items of the tree deleted just below, so they have to go as well.
    m_operationPaths.clear();
    m_operationPathIndex.Clear();
    DeleteTree(root);
    throw;
  }
  ResetFlowState();
  int count = root->GetNextServiceItemCount();
  for (int i = 0; i < count; ++i) {
    // Extracting shortens the list, so index 0 is the next item each time. The count was read
    // before the loop for the same reason.
    TLServiceItem* item = root->ExtractNextServiceItem(0);
    if (process) {
      process->AddNextServiceItem(item);
    } else {
      DeleteTree(item);
    }
  }
  // Without a process the items have just been deleted and the recorded paths would dangle. With
  // one they stay, as the items live on in it.
  if (!process) {
    m_operationPaths.clear();
    m_operationPathIndex.Clear();
  }
  delete root;
  return true;
}

// Walks one level of sequences, concurrences and operations. In a sequence the target of an
// operation is m_currentItem, which moves on with each service; in a concurrence it is PARENT,
// which stays fixed, so the operations there become siblings.
void TLDirectionsDocumentReader::BuildServiceItemTree(TLServiceItem* parent, const Node& element,
                                                      bool inSequence) {
  for (Node child = element.firstChild(); child; child = child.nextSibling()) {
    if (!IsElement(child)) continue;
    std::string name = child.nodeName();
    if (name == "jt:Concurrence") {
      // Remembers the branching point. Take item A followed by a concurrence of the sequences B, C
      // and D: B is attached to A and C to B, then the second sequence returns to A and D is
      // attached there. After the concurrence A is current again.
      m_savedItem = m_currentItem;
      m_inSequence = false;
      BuildServiceItemTree(m_currentItem, child, false);
      m_currentItem = m_savedItem;
    } else if (name == "jt:Sequence") {
      // The flag is still false for the first sequence of a concurrence, where the current item is
      // already the branching point. From the second one on it is true, and the end of the
      // previous branch has to be left.
      if (m_inSequence && m_savedItem) m_currentItem = m_savedItem;
      m_inSequence = true;
      BuildServiceItemTree(parent, child, true);
    } else {
      // Kept in a member because the nested calls of ProcessOperationNode() need the kind of the
      // outermost operation to recognise its service elements. An unknown operation is logged and
      // skipped with its content.
      m_operationKind = OperationKind(name);
      if (m_operationKind == 0) {
        TL_LOG(TLCoreDebug::eLogWarning, kLabelTree, "不明な操作要素 [%s]", name.c_str());
        continue;
      }
      ProcessOperationNode(inSequence ? m_currentItem : parent, child, name, inSequence, true, true);
    }
  }
}

// Handles one operation, or an element nested in it, by recursion. Service elements become items
// at once; other elements are collected in m_pendingNodes, since they may stand before the service
// they belong to. Only the outermost call, marked by TOPLEVEL, applies them.
void TLDirectionsDocumentReader::ProcessOperationNode(TLServiceItem* target, const Node& element,
                                                      const std::string& name, bool setCurrent,
                                                      bool topLevel, bool printAllowed) {
  NamePush push(m_nameStack, name);
  if (name == "jt:Assign") {
    // Inside a service the links go with it; before any service they are
    // the document's, bound once every item exists.
    if (m_currentItem && m_currentItem->GetMeta()->GetServiceType() != 0) {
      TLDependentItem dependent;
      ProcessAssignOperationNode(element, dependent);
      static_cast<TLServiceItemImpl*>(m_currentItem)->AddDependentItem(dependent);
      ++m_dependentsAdded;
    } else {
      ProcessAssignOperationNode(element);
    }
  } else if (name == "jt:Message") {
    ProcessMessageNode(target, element);
  } else if (name == "jt:Workspace") {
    ProcessDependentServiceNode(target, TLServiceItemMeta::eWorkspace, element);
  } else if (name == "jt:Invoke") {
    ProcessInvokeOrPrintNode(target, TLServiceItemMeta::eExternalService, element, setCurrent);
  } else if (name == "jt:Print" && printAllowed) {
    ProcessInvokeOrPrintNode(target, TLServiceItemMeta::ePrint, element, setCurrent);
  } else {
    for (Node child = element.firstChild(); child; child = child.nextSibling()) {
      if (!IsElement(child)) continue;
      std::string childName = child.nodeName();
      int type = ServiceTypeOf(m_operationKind, childName);
      if (type != 0) {
        TLServiceItem* item = CreateServiceItem(type, child);
        // The path is that of the element around the service element, not of the service element
        // itself. Two services in one operation therefore share a path, and each gets its own
        // entry in m_operationPaths.
        std::string path = GetNodeXPath(element, &m_siblingPositions);
        static_cast<TLServiceItemImpl*>(item)->SetPath(std::string(path));
        target->AddNextServiceItem(item);
        m_createdItems.push_back(item);
        m_currentItem = item;
        // Has to come before the append: size() is then the position the new entry is about to
        // get, 3 when three entries exist.
        m_operationPathIndex.Add(path, m_operationPaths.size());
        m_operationPaths.emplace_back(path, item);
        continue;
      }
      // Collected even though the recursion below visits it too: the recursion looks for services
      // and further nodes inside it, while the value of the element itself is read when the
      // outermost call ends.
      m_pendingNodes.push_back(child);
      // Signature and protection are read whole from the pending node.
      if (name == "jt:Serialization" &&
          (childName == "jt:Protection" || childName == "jt:Signature"))
        continue;
      // In a sequence the current item is read anew for each child, so a service found deeper down
      // follows the one made just before it. A jt:Print at this depth is not a service of its own,
      // hence the last false.
      ProcessOperationNode(setCurrent ? m_currentItem : target, child, childName, setCurrent, false,
                           false);
    }
  }
  // Nested calls leave both lists filled for the outermost one, which alone knows that all
  // services of the operation have been made.
  if (!topLevel) return;
  // What the operation element carries outside its service elements
  // applies to every item it made, with the operation as parent name.  An
  // unknown XML attribute of the operation element itself is dropped; one
  // of an element below it (jt:lang and jt:encoding of a subject) is kept
  // for the writer.  An element that stands in another element below the
  // operation (jt:Method of a mail's own jt:Encryption and jt:Signature) is
  // looked up under that element, where the schema places it.
  for (Node attribute = element.firstAttribute(); attribute; attribute = attribute.nextAttribute())
    m_pendingNodes.push_back(attribute);
  for (TLServiceItem* item : m_createdItems) {
    for (const Node& node : m_pendingNodes) {
      bool isElement = node.nodeType() == fd::xml::NODE_ELEMENT;
      // A DOM attribute node has no parent node, so the operation's name is used for it. For an
      // element the real parent is asked, because the list no longer shows how deep the element
      // stood.
      std::string parentName = isElement ? node.parentNode().nodeName() : name;
      std::optional<NamePush> inner;
      // The operation's name is already on top of the stack. Another parent is pushed just for
      // this one lookup, and the guard takes it off again before the next node.
      if (parentName != name) inner.emplace(m_nameStack, parentName);
      ProcessServiceItemNode(item, node, isElement);
    }
  }
  m_pendingNodes.clear();
  m_createdItems.clear();
}

// Makes an item of TYPE and fills it from ELEMENT and everything below it. The caller owns the
// result and has to attach it; until the return it belongs to nobody else, so a failure while
// reading deletes it here before the exception goes on.
TLServiceItem* TLDirectionsDocumentReader::CreateServiceItem(int type, const Node& element) {
  TLServiceItem* item = nullptr;
  if (TLServiceItemMeta::CreateInstance(static_cast<TLServiceType>(type), item) != eSuccess ||
      !item) {
    TL_LOG(TLCoreDebug::eLogError, kLabelCreate, "サービスアイテムのインスタンス生成に失敗");
    throw eInvalidService;
  }
  TLServiceItemMeta* meta = item->GetMeta();
  // Whether a meta offers the signature attribute is asked once for each meta and remembered.
  auto known = std::find_if(m_signatureMetas.begin(), m_signatureMetas.end(),
                            [meta](const auto& entry) { return entry.first == meta; });
  if (known == m_signatureMetas.end()) {
    m_signatureMetas.emplace_back(meta, !IsUnknownMeta(meta->GetAttribute(O(kSignature))));
    known = m_signatureMetas.end() - 1;
  }
  // Counted so that AdjustSignatureCandidates() can skip its walk through the flow when no such
  // item was made.
  if (known->second) ++m_signatureItems;
  try {
    std::string name = element.nodeName();
    ProcessServiceItemNode(item, element, name, true);
    ProcessChildNodes(item, element, name, true);
  } catch (...) {
    TLServiceItemMeta::DeleteInstance(item);
    throw;
  }
  return item;
}

// Goes down depth first and keeps the name of the direct parent on top of the stack, because the
// schema lookup needs it. An element is read before its children.
void TLDirectionsDocumentReader::ProcessChildNodes(TLServiceItem* item, const Node& element,
                                                   const std::string& name, bool keepUnknown) {
  NamePush push(m_nameStack, name);
  for (Node child = element.firstChild(); child; child = child.nextSibling()) {
    if (!IsElement(child)) continue;
    std::string childName = child.nodeName();
    ProcessServiceItemNode(item, child, childName, keepUnknown);
    ProcessChildNodes(item, child, childName, keepUnknown);
  }
}

void TLDirectionsDocumentReader::ProcessServiceItemNode(TLServiceItem* item, const Node& node,
                                                        bool keepUnknown) {
  ProcessServiceItemNode(item, node, node.nodeName(), keepUnknown);
}

// Turns one element or XML attribute into a value of ITEM. Signature, protection and encrypted
// passwords go to their own methods; the rest is looked up by NAME together with the name on top
// of m_nameStack, so a caller has to push the right parent first. A node the schema does not know
// is logged and dropped.
void TLDirectionsDocumentReader::ProcessServiceItemNode(TLServiceItem* item, const Node& node,
                                                        const std::string& name,
                                                        bool keepUnknown) {
  if (name == "#text") return;
  if (name == "jt:Signature") {
    // The signature method of a mail itself stands right in its
    // jt:Distribute; its jt:Method is read on its own.  Every other
    // jt:Signature is the signature of the serialised document.
    if (node.parentNode().nodeName() != "jt:Distribute") SignatureChildNode(item, node);
    return;
  }
  if (name == "jt:Protection") {
    ProtectionChildNode(item, node);
    return;
  }
  if ((name == "jt:Password" || name == "jt:Passcode") && HasEncryptedData(node)) {
    EncryptedPasswordChildNode(item, node,
                               name == "jt:Password" ? kEncryptedPassword : kEncryptedPasscode);
    return;
  }
  auto* impl = static_cast<TLServiceItemImpl*>(item);
  auto* meta = static_cast<TLServiceItemMetaImpl*>(item->GetMeta());
  // Points into the string on the stack, so it is valid only while nothing is pushed or popped;
  // the rest of this method does neither.
  const char* parent = m_nameStack.empty() ? nullptr : m_nameStack.back().c_str();
  TLAttributeMeta* attributeMeta = meta->FindAttribute(name.c_str(), parent);
  if (!attributeMeta) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelNode, "AttirbuteMetaが見つからない [%s]", name.c_str());
    return;
  }
  std::string text;
  if (!ElementValueText(node, text)) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelNode, "Attachment要素にtransfer属性が無い");
    return;
  }
  // Addresses are appended, so three jt:Address elements give three values. Other values are set
  // at index 0, where a repeated element replaces the earlier one.
  if (name == "jt:Address") {
    item->AddAttributeValue(attributeMeta, TLVariant(text.c_str()));
  } else if (name == "jt:Repository") {
    // Here the URI escapes are resolved before the value is stored; the other branches store the
    // text as it was read.
    item->SetAttributeValue(attributeMeta, TLVariant(TLUriUtil::Decode(text).c_str()), 0);
  } else {
    item->SetAttributeValue(attributeMeta, TLVariant(text.c_str()), 0);
  }
  // Looked up only after a value has been stored, since the unknown XML attributes below are hung
  // on this object.
  TLAttribute* attribute = impl->FindAttributeObject(attributeMeta);
  TL_ASSERT(attribute != nullptr);
  TL_LOG(TLCoreDebug::eLogResult, kLabelNode, "属性値追加 [%s=%s]", name.c_str(), text.c_str());
  if (node.nodeType() != fd::xml::NODE_ELEMENT) return;
  for (Node xmlAttribute = node.firstAttribute(); xmlAttribute;
       xmlAttribute = xmlAttribute.nextAttribute()) {
    std::string attributeName = xmlAttribute.nodeName();
    std::string value = xmlAttribute.nodeValue();
    // The lookup uses the parent of the element, not the element itself, as the second name. A
    // known XML attribute thus becomes a value of the item in its own right, next to the value of
    // its element.
    if (TLAttributeMeta* own = meta->FindAttribute(attributeName.c_str(), parent)) {
      item->SetAttributeValue(own, TLVariant(value.c_str()), 0);
      TL_LOG(TLCoreDebug::eLogResult, kLabelNode, "XML属性値取得 [%s=%s]", attributeName.c_str(),
             value.c_str());
    } else if (keepUnknown && attribute) {
      // Kept so that the writer can put it back.
      attribute->AddXMLAttribute(attributeName.c_str(), value.c_str(), TLAttribute::eAddOrReplace);
      TL_LOG(TLCoreDebug::eLogResult, kLabelNode, "XML属性値取得 [%s=%s]", attributeName.c_str(),
             value.c_str());
    } else {
      TL_LOG(TLCoreDebug::eLogResult, kLabelNode, "不明な属性のため無視 [%s=%s]",
             attributeName.c_str(), value.c_str());
    }
  }
}

// Stores the signature method, corrects it for the document format and, for a real signature, adds
// the structure with the stamp location. Without jt:Method the item stays as it is.
void TLDirectionsDocumentReader::SignatureChildNode(TLServiceItem* item, const Node& element) {
  bool found = false;
  std::string method = ChildText(element, "jt:Method", found);
  if (!found) return;
  TLAttributeMeta* meta = item->GetMeta()->GetAttribute(static_cast<TLOIDs>(kSignature));
  item->AddAttributeValue(static_cast<TLOIDs>(kSignature), ToAttributeValue(meta, method));
  int value = FirstIdentifier(item, kSignature);
  if (value == eOIDNone || value == kSignatureNone) return;
  // One keyword names a visible or invisible signature; which identifier it
  // is depends on the format it is made in.
  int format = FormatOf(item, element);
  // The setting is read with one keyword for both forms, so 70117 in an XPS item (70146) has to be
  // replaced by 70147 here.
  int adjusted = AdjustedSignature(value, format);
  if (adjusted != value)
    item->SetAttributeValue(static_cast<TLOIDs>(kSignature),
                            TLVariant(static_cast<TLOIDs>(adjusted)), 0);
  item->AddComplexAttribute(static_cast<TLOIDs>(kSignature));
  TLComplexAttribute* structure = item->GetComplexAttribute(static_cast<TLOIDs>(kSignature));
  // Not each service offers the structure; the plain signature value set above then stands alone.
  if (!structure || IsUnknownMeta(structure->GetMeta()->GetAttributeMeta())) return;
  TLAttributeMeta* stampMeta = structure->GetMeta()->GetAttribute(static_cast<TLOIDs>(kStampLocation));
  if (IsUnknownMeta(stampMeta)) return;
  // A missing attribute is not the same as an unknown location: the schema's default is stored, so
  // the structure has a value either way.
  std::optional<std::string> stamp = element.getAttribute("jt:stampLocation");
  structure->AddValue(stampMeta, stamp ? ToAttributeValue(stampMeta, *stamp)
                                       : stampMeta->GetDefaultValue());
}

// Stores the protection method, corrects it for the format, then reads each jt:Permission into the
// structure: rights first, then either a password or certificates. With no method, or with the
// method "none", no structure is made and the permissions are not read.
void TLDirectionsDocumentReader::ProtectionChildNode(TLServiceItem* item, const Node& element) {
  bool found = false;
  std::string text = ChildText(element, "jt:Method", found);
  if (!found) return;
  TLAttributeMeta* meta = item->GetMeta()->GetAttribute(static_cast<TLOIDs>(kProtection));
  item->AddAttributeValue(static_cast<TLOIDs>(kProtection), ToAttributeValue(meta, text));
  int method = FirstIdentifier(item, kProtection);
  if (method == eOIDNone || method == kProtectionNone) return;
  int format = FormatOf(item, element);
  int adjusted = method;
  // The same keyword is kept under two identifiers: 70126 in a PDF item (70106) becomes 70129, and
  // 70129 in a 70107 item becomes 70126. METHOD has to follow the change, as the certificate
  // branch below tests it.
  if (method == kProtectionAes && format == kFormatPdf) adjusted = kProtectionAesPdf;
  else if (method == kProtectionAesPdf && format == kFormatPaperlyn) adjusted = kProtectionAes;
  if (adjusted != method) {
    method = adjusted;
    item->SetAttributeValue(static_cast<TLOIDs>(kProtection),
                            TLVariant(static_cast<TLOIDs>(method)), 0);
  }
  item->AddComplexAttribute(static_cast<TLOIDs>(kProtection));
  TLComplexAttribute* structure = item->GetComplexAttribute(static_cast<TLOIDs>(kProtection));
  if (!structure || IsUnknownMeta(structure->GetMeta()->GetAttributeMeta())) return;
  auto member = [&](int id) {
    return structure->GetMeta()->GetAttribute(static_cast<TLOIDs>(id));
  };
  for (Node permission = element.firstChild(); permission; permission = permission.nextSibling()) {
    if (permission.nodeName() != "jt:Permission") continue;
    bool hasControl = false;
    // ChildText() runs first and sets the flag that is tested after it. ALL then decides under
    // which identifiers the password or certificates of this permission are stored.
    bool all = ChildText(permission, "jt:AccessControl", hasControl) == "All" && hasControl;
    bool rightsSet = structure->GetCount(static_cast<TLOIDs>(kEditRight)) > 0 ||
                     structure->GetCount(static_cast<TLOIDs>(kPrintRight)) > 0 ||
                     structure->GetCount(static_cast<TLOIDs>(kCopyRight)) > 0;
    // A permission for "All" does not replace rights that are already there. If it comes first,
    // its rights are stored and a later, narrower permission overwrites those it names; if it
    // comes second, it is passed over. Either way the narrower one prevails.
    if (!(all && rightsSet)) {
      const std::pair<const char*, int> rights[] = {
          {"jt:Edit", kEditRight}, {"jt:Print", kPrintRight}, {"jt:Copy", kCopyRight}};
      for (const auto& [rightName, id] : rights) {
        bool has = false;
        std::string right = ChildText(permission, rightName, has);
        // A right the permission does not name keeps its earlier value or stays unset.
        if (has) structure->SetValue(member(id), ToAttributeValue(member(id), right), 0);
      }
    }
    Node keys;
    // Rights may be given without keys; they have been stored by now.
    if (!FindNode(permission, "jt:Keys", keys)) continue;
    Node password;
    Node certifications;
    if (FindNode(keys, "jt:Password", password)) {
      int id = all ? kAllPassword : kPassword;
      structure->SetValue(member(id), TLVariant(password.text().c_str()), 0);
      // An encrypted password is stored twice: its text under the ordinary identifier just above,
      // and the XML of its first child under the encrypted one, 77131 for "All" and 77132
      // otherwise.
      if (HasEncryptedData(password) && password.hasChildNodes()) {
        int encryptedId = all ? kAllEncryptedPassword : kEncryptedKeysPassword;
        std::string raw = "\r\n" + password.firstChild().xml() + "\r\n";
        if (structure->SetValue(member(encryptedId), TLVariant(raw.c_str()), 0) != eSuccess)
          TL_LOG(TLCoreDebug::eLogError, kLabelProtection, "SetItemValue()");
      }
    } else if (FindNode(keys, "jt:Certifications", certifications)) {
      // Certificates turn 70126 into 70127. A PDF item was moved to 70129 above, so it does not
      // match and keeps its method.
      if (method == kProtectionAes)
        item->SetAttributeValue(static_cast<TLOIDs>(kProtection),
                                TLVariant(static_cast<TLOIDs>(kProtectionAesCertified)), 0);
      int id = all ? kAllCertificate : kCertificate;
      // Values are appended, one for each ds:KeyInfo that holds a certificate, so several
      // recipients can be listed. An entry without one is skipped.
      for (Node info = certifications.firstChild(); info; info = info.nextSibling()) {
        if (info.nodeName() != "ds:KeyInfo") continue;
        Node data;
        Node certificate;
        if (FindNode(info, "ds:X509Data", data) &&
            FindNode(data, "ds:X509Certificate", certificate))
          structure->AddValue(member(id), TLVariant(certificate.text().c_str()));
      }
    }
  }
}

// Stores an encrypted jt:Password or jt:Passcode in two places: the XML of the content under ID,
// and a marker in the ordinary attribute, which is found by the element's name and its parent's.
void TLDirectionsDocumentReader::EncryptedPasswordChildNode(TLServiceItem* item,
                                                            const Node& element, int id) {
  if (!HasEncryptedData(element)) return;
  std::string name = element.nodeName();
  auto* meta = static_cast<TLServiceItemMetaImpl*>(item->GetMeta());
  const char* parent = m_nameStack.empty() ? nullptr : m_nameStack.back().c_str();
  TLAttributeMeta* attributeMeta = meta->FindAttribute(name.c_str(), parent);
  if (!attributeMeta) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelPassword, "AttirbuteMetaが見つからない [%s]",
           name.c_str());
    return;
  }
  // The encrypted content is kept as written; it is never decoded here.
  if (element.hasChildNodes()) {
    std::string raw = "\r\n" + element.firstChild().xml() + "\r\n";
    if (item->SetAttributeValue(static_cast<TLOIDs>(id), TLVariant(raw.c_str()), 0) != eSuccess)
      TL_LOG(TLCoreDebug::eLogError, kLabelPassword, "SetAttributeValue()");
  }
  // The marker the writer recognises as "write the encrypted content".
  item->SetAttributeValue(attributeMeta, TLVariant("CryptedPassword"), 0);
}

// Here the operation element is itself the service element, so the item is made from it and gets
// its path. The item also joins m_createdItems, which lets the outermost call apply the
// operation's XML attributes to it.
void TLDirectionsDocumentReader::ProcessInvokeOrPrintNode(TLServiceItem* target, int type,
                                                          const Node& element, bool setCurrent) {
  TLServiceItem* item = CreateServiceItem(type, element);
  auto* impl = static_cast<TLServiceItemImpl*>(item);
  m_createdItems.push_back(item);
  impl->SetPath(GetNodeXPath(element, &m_siblingPositions));
  if (type == TLServiceItemMeta::eExternalService)
    impl->SetRawXml(InvokeContentXml(element.xml()).c_str());
  target->AddNextServiceItem(item);
  // In a concurrence SETCURRENT is false, and the item does not become the one that later
  // operations follow.
  if (setCurrent) m_currentItem = item;
}

// Makes an item that accompanies TARGET instead of following it in the flow. It is not put in
// m_createdItems, so its XML attributes are read here.
void TLDirectionsDocumentReader::ProcessDependentServiceNode(TLServiceItem* target, int type,
                                                             const Node& element) {
  TLServiceItem* item = CreateServiceItem(type, element);
  TLDependentItem dependent;
  dependent.SetServiceItem(item);  // owned by the dependent item from here
  for (Node attribute = element.firstAttribute(); attribute; attribute = attribute.nextAttribute()) {
    // Each XML attribute is offered to the item, where an unknown one is dropped, and is also kept
    // by name and value in the dependent item, so none is lost.
    ProcessServiceItemNode(item, attribute, false);
    dependent.Attributes().emplace_back(attribute.nodeName(), attribute.nodeValue());
  }
  auto* impl = static_cast<TLServiceItemImpl*>(item);
  std::string path = GetNodeXPath(element, &m_siblingPositions);
  impl->SetPath(std::string(path));
  if (type == TLServiceItemMeta::eWorkspace) impl->SetRawXml(element.xml().c_str());
  // Tried before the check of TARGET, because a folded mail goes to the service that links to it
  // and needs no target of its own.
  if (type == TLServiceItemMeta::eMailNotification && FoldIntoLinkedService(item, path)) return;
  // Before any service there is no item to attach it to.
  if (target->GetMeta()->GetServiceType() == 0) {
    TL_LOG(TLCoreDebug::eLogWarning, kLabelTree, "付属先のサービスが無いため無視 [%s]",
           element.nodeName().c_str());
    return;
  }
  static_cast<TLServiceItemImpl*>(target)->AddDependentItem(dependent);
  ++m_dependentsAdded;
}

void TLDirectionsDocumentReader::ProcessMessageNode(TLServiceItem* target, const Node& element) {
  ProcessDependentServiceNode(target, TLServiceItemMeta::eMailNotification, element);
}

// Returns false and changes nothing when no service link points at PATH; the caller then attaches
// the mail as a dependent item.
bool TLDirectionsDocumentReader::FoldIntoLinkedService(TLServiceItem* message,
                                                       const std::string& path) {
  // A mail that a service's own link points at is that service's error
  // notification: its addresses, subject and comment become the service's.
  TLServiceItem* linked = FindServiceLinkItem(path);
  if (!linked) return false;
  TLVariant value;
  // Copies value by value to the same index and stops at the first one that cannot be read or
  // stored, so the target list has no gaps.
  for (int i = 0; i < message->GetAttributeCount(O(70150)); ++i) {
    if (message->GetAttributeValue(value, O(70150), i) != eSuccess ||
        linked->SetAttributeValue(O(72009), value, i) != eSuccess)
      break;
  }
  // The condition does work of its own: its third part copies 70050 to 72010. The value for 72011
  // is copied only when that succeeded, and VALUE is used again for it.
  if (message->GetAttributeCount(O(70050)) > 0 &&
      message->GetAttributeValue(value, O(70050), 0) == eSuccess &&
      linked->SetAttributeValue(O(72010), value, 0) == eSuccess &&
      message->GetAttributeCount(O(70051)) > 0 &&
      message->GetAttributeValue(value, O(70051), 0) == eSuccess)
    linked->SetAttributeValue(O(72011), value, 0);
  // The link has done its work once the values are copied, so its entry is taken away and does not
  // remain beside them.
  RemoveServiceLinkEntry(linked, path);
  return true;
}

// Corrects the signature values offered for choice in the same way as SignatureChildNode()
// corrects the chosen one. It relies on the state left by CreateDocumentProcess(), so it belongs
// after the flow has been read.
void TLDirectionsDocumentReader::AdjustSignatureCandidates(TLDocumentProcess* process) {
  auto* impl = dynamic_cast<TLDocumentProcessImpl*>(process);
  if (!impl) return;
  // Only items whose meta has the signature attribute are looked at below;
  // when this read made none and the flow holds nothing else, the walk
  // would find nothing.
  if (m_processWasEmpty && m_signatureItems == 0) return;
  std::vector<TLServiceItem*> items;
  impl->CollectServiceItems(items);
  for (TLServiceItem* item : items) {
    if (IsUnknownMeta(item->GetMeta()->GetAttribute(O(kSignature)))) continue;
    TLVariant signature, format;
    if (item->GetAttributeValue(signature, O(kSignature), 0) != eSuccess ||
        item->GetAttributeValue(format, O(kFormat), 0) != eSuccess)
      continue;
    int formatId = IdentifierOf(item->GetMeta()->GetAttribute(O(kFormat)), format);
    // AdjustedSignature() has rules for these three formats only; for another one no candidate
    // could change.
    if (formatId != kFormatPdf && formatId != kFormatPaperlyn && formatId != kFormatXps) continue;
    if (item->GetAttributeID(O(kSignature)) == 0) continue;
    auto* serviceItem = static_cast<TLServiceItemImpl*>(item);
    // An item without such details has no candidates of its own to correct, so this is asked
    // before they are fetched.
    if (!serviceItem->HasEditItemDetailInfo(O(kSignature))) continue;
    TLEditItemDetailInfo& input = serviceItem->GetEditItemDetailInfo(O(kSignature));
    int count = 0;
    if (input.GetCandidateCount(count) != eSuccess) continue;
    TLAttributeMeta* meta = item->GetMeta()->GetAttribute(O(kSignature));
    for (int i = 0; i < count; ++i) {
      TLVariant candidate;
      if (input.GetCandidateValue(i, candidate) != eSuccess) continue;
      int value = IdentifierOf(meta, candidate);
      // In an XPS item, for instance, a candidate 70117 becomes 70147, while 70114 comes back
      // unchanged and is skipped. Replacing at the same index keeps the number and order of the
      // candidates, so COUNT stays right during the loop.
      int adjusted = AdjustedSignature(value, formatId);
      if (adjusted == value) continue;
      // Kept as the identifier: its keyword text is the same for both.
      input.SetCandidateValue(TLVariant(O(adjusted)), i);
    }
  }
}

}  // namespace TLCore
