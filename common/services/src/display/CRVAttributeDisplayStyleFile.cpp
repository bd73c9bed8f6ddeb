/*
 * Loads a tree of CRVAttributeDisplayStyle nodes from an XML file and saves it back. Loading
 * checks the service name on the root element, then GetAttributeDefinition() and
 * GetAttributeDefinitions() call each other down the tree, one handling a node and the other its
 * children. Saving mirrors this with the Set methods and writes the file only after the whole
 * document is built. Header methods handle a node's own fields, and each failure is passed up as
 * an ECode, so one bad node fails the whole load or save.
 */
#include "rvcommon/CRVAttributeDisplayStyleFile.h"

#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

using qvstd::CQVString;
using NRVResult::ECode;
using ADSF = CRVAttributeDisplayStyleFile;
using CVI = CRVXMLValueInterpreter;

// Reading and writing share these names, so changing one makes files saved before unreadable. The
// root and the nested definitions have the same element name: the root element is itself the
// definition of the top node.
const CQVString ADSF::m_strPathRoot = "AttributeDefinition";
const CQVString ADSF::m_strPathAD = "AttributeDefinition";
const CQVString ADSF::m_strAttrServiceName = "serviceName";
const CQVString ADSF::m_strPathIndex = "Index";
const CQVString ADSF::m_strPathName = "Name";
const CQVString ADSF::m_strPathType = "Type";
const CQVString ADSF::m_strPathDisplayName = "DisplayName";
const CQVString ADSF::m_strPathMaxDisplayLength = "MaxDisplayLength";
const CQVString ADSF::m_strPathDisplayAlignment = "DisplayAlignment";
const CQVString ADSF::m_strPathDisplayPriority = "DisplayPriority";
const CQVString ADSF::m_strPathDisplayVisibility = "DisplayVisibility";
const CQVString ADSF::m_strPathValueSharing = "ValueSharing";
const CQVString ADSF::m_strPathValueMapping = "ValueMapping";
const CQVString ADSF::m_strPathDisplayAsIdentify = "DisplayAsIdentify";

namespace {

BlLogging* log() { return GetCommonLogger(); }

// Covers both a null pointer and a node object that refers to nothing.
bool given(const IXMLDOMNode* element) { return element && !element->isNull(); }

// The C library's decimal reading of TEXT (no digits: 0), kept to its low
// 32 bits so that the signed form written for large values reads back.
std::uint32_t decimal_bits(const CQVString& text) {
  // For "-1", strtoll gives -1 and the low 32 bits are 4294967295, the value that was saved.
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(std::strtoll(text.c_str(), nullptr, 10)));
}

// Values from 2147483648 up come out negative: 3000000000 is written as -1294967296.
CQVString signed_text(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)).c_str(); }

// Reads the field NAME of ELEMENT; false (after the log line) when it is
// absent.
bool field(CRVXMLReader* reader, const IXMLDOMNode* element, const CQVString& name, CQVString& text) {
  if (reader->GetChildNodeValue(element, name, text)) return true;
  log()->LogWrite(1, "CRVAttributeDisplayStyleFile:XML node failed:%s", name.c_str());
  return false;
}

// Logs and returns kBadData, so a field that is present but unreadable differs from an absent
// required one, which gives kFailed.
ECode value_failed(const CQVString& name, const CQVString& text) {
  log()->LogWrite(1, "CRVAttributeDisplayStyleFile:XML value failed:%s %s", name.c_str(), text.c_str());
  return NRVResult::kBadData;
}

// An optional "true"/"false" field: absent reads as false.
ECode optional_flag(CRVXMLReader* reader, const IXMLDOMNode* element, const CQVString& name, bool& value) {
  CQVString text;
  // Set before the lookup, so an absent field overwrites whatever the caller's variable held. Text
  // that is present but not a readable flag is still an error.
  value = false;
  if (!reader->GetChildNodeValue(element, name, text)) return NRVResult::kSuccess;
  return CVI::GetBoolValueFromString(text, value) ? NRVResult::kSuccess : value_failed(name, text);
}

}  // namespace

CRVAttributeDisplayStyleFile::CRVAttributeDisplayStyleFile() = default;
CRVAttributeDisplayStyleFile::~CRVAttributeDisplayStyleFile() = default;

// OUT is set only on success, and the caller then owns the tree. The codes tell the cases apart:
// kFailed when the file can't be loaded or has no root, kBadData when the root has no service
// name, kOtherService when it names another service.
ECode ADSF::GetAttributeDisplayStyle(const CQVString& path, const CQVString& service_name,
                                     CRVAttributeDisplayStyle*& out) {
  CRVXMLReader reader;
  if (!reader.LoadFile(path)) {
    log()->LogWrite(8, "CRVAttributeDisplayStyleFile:CRVAttributeDisplayStyleFile:Load XML file failed:%s",
                    path.c_str());
    return NRVResult::kFailed;
  }
  IXMLDOMElement root;
  if (!reader.GetRootNode(&root)) return NRVResult::kFailed;
  CQVString owner;
  if (!reader.GetAttributeValue(&root, m_strAttrServiceName, owner)) return NRVResult::kBadData;
  // Compared before any node is built, so a file for another service costs no tree.
  if (owner != service_name) return NRVResult::kOtherService;
  CRVAttributeDisplayStyle* tree = nullptr;
  ECode rc = GetAttributeDefinition(&reader, &root, tree);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:CRVAttributeDisplayStyleFile:Get attribute definition failed:code=%d",
                    rc);
    return rc;
  }
  out = tree;
  return NRVResult::kSuccess;
}

// Builds one node: its own fields first, then its children, which come back here through
// GetAttributeDefinitions(). OUT is set only when both succeed. On failure deleting the node also
// frees the children it already has, so nothing partial reaches the caller.
ECode ADSF::GetAttributeDefinition(CRVXMLReader* reader, const IXMLDOMNode* element,
                                   CRVAttributeDisplayStyle*& out) {
  if (!reader || !given(element)) return NRVResult::kInvalidArgument;
  auto* node = new CRVAttributeDisplayStyle();
  ECode rc = GetAttributeDefinitionHeader(reader, element, node);
  if (rc != NRVResult::kSuccess) {
    delete node;
    log()->LogWrite(
        1, "CRVAttributeDisplayStyleFile:CRVAttributeDisplayStyleFile:Get attribute definition header failed:code=%d",
        rc);
    return rc;
  }
  rc = GetAttributeDefinitions(reader, element, node);
  if (rc != NRVResult::kSuccess) {
    delete node;
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Get child attribute definition failed:code=%d", rc);
    return rc;
  }
  out = node;
  return NRVResult::kSuccess;
}

// Fills NODE field by field and stops at the first failure, leaving the earlier fields set;
// GetAttributeDefinition() then deletes the node. The fields from Index to DisplayVisibility are
// required, while ValueSharing, ValueMapping and DisplayAsIdentify may be absent and then read as
// false.
ECode ADSF::GetAttributeDefinitionHeader(CRVXMLReader* reader, const IXMLDOMNode* element,
                                         CRVAttributeDisplayStyle* node) {
  if (!reader || !given(element) || !node) return NRVResult::kInvalidArgument;
  CQVString text;
  if (!field(reader, element, m_strPathIndex, text)) return NRVResult::kFailed;
  node->setIndex(decimal_bits(text));
  if (!field(reader, element, m_strPathName, text)) return NRVResult::kFailed;
  node->setAttrName(text);
  if (!field(reader, element, m_strPathType, text)) return NRVResult::kFailed;
  CRVAttributeDisplayStyle::EAttributeType type{};
  if (!CVI::GetADSAttrTypeFromString(text, type)) return value_failed(m_strPathType, text);
  node->setAttrType(type);
  if (!field(reader, element, m_strPathDisplayName, text)) return NRVResult::kFailed;
  node->setDisplayName(text);
  if (!field(reader, element, m_strPathMaxDisplayLength, text)) return NRVResult::kFailed;
  node->setMaxDisplayLength(decimal_bits(text));
  if (!field(reader, element, m_strPathDisplayAlignment, text)) return NRVResult::kFailed;
  EAlignmentType alignment{};
  if (!CVI::GetAlignTypeFromString(text, alignment)) return value_failed(m_strPathDisplayAlignment, text);
  node->setAlignment(alignment);
  if (!field(reader, element, m_strPathDisplayPriority, text)) return NRVResult::kFailed;
  node->setPriority(decimal_bits(text));
  if (!field(reader, element, m_strPathDisplayVisibility, text)) return NRVResult::kFailed;
  bool flag = false;
  if (!CVI::GetBoolValueFromString(text, flag)) return value_failed(m_strPathDisplayVisibility, text);
  node->setVisible(flag);
  // The same flag serves all the remaining fields. That works because optional_flag() resets it
  // each time, so a true visibility can't carry over into an absent ValueSharing.
  ECode rc = optional_flag(reader, element, m_strPathValueSharing, flag);
  if (rc != NRVResult::kSuccess) return rc;
  node->setValueSharing(flag);
  rc = optional_flag(reader, element, m_strPathValueMapping, flag);
  if (rc != NRVResult::kSuccess) return rc;
  node->setValueMapping(flag);
  rc = optional_flag(reader, element, m_strPathDisplayAsIdentify, flag);
  if (rc != NRVResult::kSuccess) return rc;
  node->setAsIdentify(flag);
  return NRVResult::kSuccess;
}

ECode ADSF::GetAttributeDefinitions(CRVXMLReader* reader, const IXMLDOMNode* element,
                                    CRVAttributeDisplayStyle* parent) {
  // An empty list is a success and makes a leaf. When a child fails, the ones before it stay in
  // PARENT and are freed when the caller deletes that node.
  if (!reader || !given(element) || !parent) return NRVResult::kInvalidArgument;
  IXMLDOMNodeList list;
  long length = 0;
  if (!reader->GetListByPath(element, m_strPathAD, &list) || !reader->GetListLength(&list, &length)) {
    return NRVResult::kFailed;
  }
  for (int i = 0; i < static_cast<int>(length); ++i) {
    IXMLDOMNode item;
    if (!reader->GetNodeAt(&list, i, &item)) return NRVResult::kFailed;
    CRVAttributeDisplayStyle* child = nullptr;
    ECode rc = GetAttributeDefinition(reader, &item, child);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Get attribute definition failed:code=%d index=%d", rc, i);
      return rc;
    }
    // PARENT owns the child from here on. The append can't be refused, as a successful
    // GetAttributeDefinition() always delivers a node. Children keep the order of the file.
    parent->append(child);
  }
  return NRVResult::kSuccess;
}

// Builds the document in memory and passes the path on only at SaveFile(), so a node that can't be
// converted stops the save before the file is touched. ROOT stays with the caller, and a null ROOT
// ends as kInvalidArgument.
ECode ADSF::SetAttributeDisplayStyle(const CQVString& path, const CQVString& service_name,
                                     CRVAttributeDisplayStyle* root) {
  CRVXMLReader reader;
  IXMLDOMElement element;
  // The order is fixed: the document must exist before its root, and the root must be fetched
  // before it can take the service name. The first failing step skips the rest.
  if (!reader.CreateDocument() || !reader.CreateRootNode(m_strPathRoot) || !reader.GetRootNode(&element) ||
      !reader.AddAttribute(&element, m_strAttrServiceName, service_name)) {
    return NRVResult::kFailed;
  }
  ECode rc = SetAttributeDefinition(&reader, &element, root);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Save attribute definition failed:code=%d", rc);
    return rc;
  }
  int saved = reader.SaveFile(path);
  // Zero means saved; other results are translated into an ECode for the caller.
  if (saved != 0) {
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Save file failed:%s", path.c_str());
    return NRVResult::FromSaveResult(saved);
  }
  return NRVResult::kSuccess;
}

// Writes the node's own fields into ELEMENT, which must already exist: the root element for the
// top node, or the one SetAttributeDefinitions() has just added for a child.
ECode ADSF::SetAttributeDefinition(CRVXMLReader* reader, const IXMLDOMNode* element,
                                   CRVAttributeDisplayStyle* node) {
  if (!reader || !given(element) || !node) return NRVResult::kInvalidArgument;
  ECode rc = SetAttributeDefinitionHeader(reader, element, node);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Save attribute definition header failed:code=%d", rc);
    return rc;
  }
  rc = SetAttributeDefinitions(reader, element, node);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Save child attribute definitions failed:code=%d", rc);
  }
  return rc;
}

ECode ADSF::SetAttributeDefinitionHeader(CRVXMLReader* reader, const IXMLDOMNode* element,
                                         CRVAttributeDisplayStyle* node) {
  if (!reader || !given(element) || !node) return NRVResult::kInvalidArgument;
  CQVString type;
  // Checked before anything is added, so a node whose type has no text form gets no fields at all.
  if (!CVI::GetADSAttrStringFromType(node->getAttrType(), type)) {
    log()->LogWrite(1, "CRVAttributeDisplayStyleFile:App value failed:%s %s", m_strPathType.c_str(),
                    std::to_string(static_cast<int>(node->getAttrType())).c_str());
    return NRVResult::kBadData;
  }
  CQVString alignment, visible, sharing, mapping, identify;
  CVI::GetAlignStringFromType(node->getAlignment(), alignment);
  CVI::GetBoolStringFromValue(node->getVisible(), visible);
  CVI::GetBoolStringFromValue(node->getValueSharing(), sharing);
  CVI::GetBoolStringFromValue(node->getValueMapping(), mapping);
  CVI::GetBoolStringFromValue(node->getAsIdentify(), identify);
  // These are the fields GetAttributeDefinitionHeader() reads, so an addition belongs in both
  // places. Reading it there with field() would refuse files that lack it; optional_flag() shows
  // how an absent field can be accepted. The names are references to the static members, while the
  // values are copies that live until the loop is done.
  const std::pair<const CQVString&, CQVString> fields[] = {
      {m_strPathIndex, signed_text(node->getIndex())},
      {m_strPathName, node->getAttrName()},
      {m_strPathType, type},
      {m_strPathDisplayName, node->getDisplayName()},
      {m_strPathMaxDisplayLength, signed_text(node->getMaxDisplayLength())},
      {m_strPathDisplayAlignment, alignment},
      {m_strPathDisplayPriority, signed_text(node->getPriority())},
      {m_strPathDisplayVisibility, visible},
      {m_strPathValueSharing, sharing},
      {m_strPathValueMapping, mapping},
      {m_strPathDisplayAsIdentify, identify},
  };
  for (const auto& [name, value] : fields) {
    if (!reader->AddNewNode(element, name, value)) return NRVResult::kFailed;
  }
  return NRVResult::kSuccess;
}

ECode ADSF::SetAttributeDefinitions(CRVXMLReader* reader, const IXMLDOMNode* element,
                                    CRVAttributeDisplayStyle* node) {
  if (!reader || !given(element) || !node) return NRVResult::kInvalidArgument;
  // Children are written in their current order, which is the order a later load gives them. A
  // node without children adds nothing and succeeds.
  for (unsigned i = 0; i < node->count(); ++i) {
    IXMLDOMNode child;
    // The element starts with empty text and is returned in child; the recursive call below then
    // fills it with the fields and nested definitions. If that call fails, the half-built element
    // stays in the document, which is then not saved.
    if (!reader->AddNewNode(&child, element, m_strPathAD, "")) return NRVResult::kFailed;
    ECode rc = SetAttributeDefinition(reader, &child, (*node)[i]);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVAttributeDisplayStyleFile:Save attribute definition failed:code=%d index=%d", rc,
                      static_cast<int>(i));
      return rc;
    }
  }
  return NRVResult::kSuccess;
}
