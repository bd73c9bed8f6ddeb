/*
 * Converts property trees to XML and back. GetPropertyMap reads type, name, state and privilege,
 * creates the matching node and lets GetPropertyMapValue fill it; lists and structures call
 * GetPropertyMap again for their children. SetPropertyMap mirrors this for writing. Single values
 * share read_scalar and write_scalar, which treat the current and the old value alike, while small
 * structs supply the text rules of each kind. Security strings pass through CRVSecretText, unless
 * a PortableSecrets object on the thread switches writing to Base64. A service may take over the
 * value of a structure.
 */
#include "rvcommon/CRVPropertyMapReader.h"

#include "../common/Base64.h"
#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVPropertyMapService.h"
#include "rvcommon/CRVSecretText.h"
#include "rvcommon/CRVXMLValueInterpreter.h"
#include "rvcommon/CommonLogger.h"

#include <fd/locale_time.h>
#include <mfcstd/COleDateTime.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

using qvstd::CQVString;
using NRVResult::ECode;
using PMR = CRVPropertyMapReader;
using CVI = CRVXMLValueInterpreter;

const CQVString PMR::m_strPathPropertyMap = "PropertyMap";
// Attribute that packs type, name, state and privilege into one text, each followed by the
// separator.
const CQVString PMR::m_strAttrInfo = "attrInfo";
const CQVString PMR::m_strPathAttributeValue = "AttributeValue";
const CQVString PMR::m_strPathAttributeValueOld = "AttributeValueOld";
const CQVString PMR::m_strPathAttrTypeListLength = "Length";
// Same element name as m_strPathAttributeType below. Under a list's value it holds the child
// nodes; in the older form of a property it holds the type text.
const CQVString PMR::m_strPathAttrTypeListType = "AttributeType";
const CQVString PMR::m_strPathAttributeName = "AttributeName";
const CQVString PMR::m_strPathAttributeType = "AttributeType";
const CQVString PMR::m_strPathAttributeState = "AttributeState";
const CQVString PMR::m_strPathAttributePrivilege = "AttributePrivilege";
const CQVString PMR::m_strPathSettingResult = "SettingResult";
// 64 symbols plus the terminating zero make 65.
const char PMR::convert_table[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char PMR::fill_char = '=';
// Number of fields attrInfo must split into: type, name, state, privilege.
const int PMR::COMBINED_NUMBER_ATTR = 4;

namespace {

constexpr const char* kSeparator = "/";

// Depth of the PortableSecrets objects alive on this thread.
thread_local int portable_secrets = 0;

BlLogging* log() { return GetCommonLogger(); }

// Both security privileges count, so a read-only secret is stored the same way as a writable one.
bool is_security(const CRVPropertyMap* n) {
  return n->getPrivilege() == CRVPropertyMap::ReadWriteSecurity ||
         n->getPrivilege() == CRVPropertyMap::ReadOnlySecurity;
}

// The low 32 bits of the C library's decimal reading of TEXT.
std::uint32_t decimal_bits(const CQVString& text) {
  // Going through 64 bits lets signed and unsigned spellings meet: "-1" and "4294967295" both give
  // 0xFFFFFFFF. Text without a number gives 0.
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(std::strtoll(text.c_str(), nullptr, 10)));
}

CQVString decimal(long long value) { return std::to_string(value).c_str(); }

// Value texts of each kind, both ways.  A reading answers 0 or an ECode.
struct StringText {
  // An unreadable secret still counts as success, so one such value does not make the whole tree
  // fail to load. The caller keeps the stored text through unreadable_text.
  static ECode read(const CQVString& text, CRVPropertyMapString* node, CQVString& value) {
    if (!is_security(node)) {
      value = text;
      return NRVResult::kSuccess;
    }
    if (!CRVSecretText::Reveal(text, value)) {
      // Altered or from another installation: read as empty, the value
      // itself never logged.
      log()->LogWrite(1, "CRVPropertyMapReader:Protected value unreadable:%s", node->getAttrName().c_str());
      value = "";
    }
    return NRVResult::kSuccess;
  }
  static ECode write(const CQVString& value, CRVPropertyMapString* node, CQVString& text) {
    if (!is_security(node)) {
      text = value;
      return NRVResult::kSuccess;
    }
    // Asked before Protect, because an export must not carry text tied to this installation.
    if (PMR::PortableSecrets::IsActive()) {
      text = rvcommon::detail::base64_encode(std::string_view(value.c_str(), value.length())).c_str();
      return NRVResult::kSuccess;
    }
    // Unlike reading, a failure here is passed on, so no text is written for a value that could
    // not be protected.
    if (!CRVSecretText::Protect(value, text)) {
      log()->LogWrite(1, "CRVPropertyMapReader:Base64 encode failed:code=%d", NRVResult::kFailed);
      return NRVResult::kFailed;
    }
    return NRVResult::kSuccess;
  }
};

// The one kind here whose reading can reject its text; the others accept whatever they are given.
struct BoolText {
  static ECode read(const CQVString& text, CRVPropertyMapBool*, bool& value) {
    return CVI::GetBoolValueFromString(text, value) ? NRVResult::kSuccess : NRVResult::kBadData;
  }
  static ECode write(bool value, CRVPropertyMapBool*, CQVString& text) {
    CVI::GetBoolStringFromValue(value, text);
    return NRVResult::kSuccess;
  }
};

struct SignedText {
  static ECode read(const CQVString& text, CRVPropertyMapNumberSigned*, std::int32_t& value) {
    // Wraps instead of failing: "2147483648" becomes -2147483648.
    value = static_cast<std::int32_t>(decimal_bits(text));
    return NRVResult::kSuccess;
  }
  static ECode write(std::int32_t value, CRVPropertyMapNumberSigned*, CQVString& text) {
    text = decimal(value);
    return NRVResult::kSuccess;
  }
};

struct UnsignedText {
  static ECode read(const CQVString& text, CRVPropertyMapNumberUnsigned*, std::uint32_t& value) {
    value = decimal_bits(text);
    return NRVResult::kSuccess;
  }
  static ECode write(std::uint32_t value, CRVPropertyMapNumberUnsigned*, CQVString& text) {
    // Written as a signed number, which decimal_bits undoes: 3000000000 is stored as "-1294967296"
    // and reads back as 3000000000. A reader that expects unsigned text would misread such values.
    text = decimal(static_cast<std::int32_t>(value));
    return NRVResult::kSuccess;
  }
};

struct TimeText {
  static ECode read(const CQVString& text, CRVPropertyMapTime*, double& value) {
    mfcstd::COleDateTime t;
    // Empty and unparsable texts both give 0.0, which stands for no time.
    value = !text.empty() && t.ParseDateTime(text.c_str()) ? t.m_dt : 0.0;
    return NRVResult::kSuccess;
  }
  static ECode write(double value, CRVPropertyMapTime*, CQVString& text) {
    std::tm t{};
    // 0.0 and dates that cannot be converted are written as empty text, matching what read makes
    // of it. The temporary string from written lives until the end of this statement, long enough
    // for the assignment.
    text = value != 0.0 && mfcstd::COleDateTime::TmFromDate(value, t) ? fd::locale_time::written(t).c_str() : "";
    return NRVResult::kSuccess;
  }
};

struct BinaryText {
  static ECode read(const CQVString& text, CRVPropertyMapBinary*, BinaryTag& value) {
    value.data = text;
    // The length is taken from the text and is not stored by write, so only the data itself makes
    // the round trip.
    value.length = static_cast<std::uint32_t>(text.length());
    return NRVResult::kSuccess;
  }
  static ECode write(const BinaryTag& value, CRVPropertyMapBinary*, CQVString& text) {
    text = value.data;
    return NRVResult::kSuccess;
  }
};

// The stored TEXT of a security string NODE when it read as the empty
// VALUE because no key of this user opens it (a protected text is never
// empty in the clear); empty otherwise.
template <class Node>
CQVString unreadable_text(const CQVString& text, Node* node, const CQVString& value) {
  // All three conditions are needed: a plain text, or a secret that was opened, must not be kept
  // as unreadable.
  return is_security(node) && value.empty() && CRVSecretText::IsProtected(text) ? text : CQVString();
}

// Reads the current value from the element and the old one from its sibling. State and privilege
// must already be set on the node: the state decides whether the sibling is read, the privilege
// whether a string is revealed. On failure the node may already hold the new value, so the caller
// should discard it.
template <class Text, class Node>
ECode read_scalar(CRVXMLReader* reader, const IXMLDOMNode* element, Node* node) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  // Only string nodes are asked to keep unreadable text; if constexpr drops those calls for the
  // other node types, where they need not compile.
  constexpr bool kString = std::is_same_v<Node, CRVPropertyMapString>;
  CQVString text;
  if (!reader->GetNodeValue(element, text)) return NRVResult::kFailed;
  decltype(node->getValue()) value{};
  ECode rc = Text::read(text, node, value);
  if (rc != NRVResult::kSuccess) return rc;
  node->setValue(value);
  // In state Origin nothing differs from the old value, so it is taken from the current one and
  // the AttributeValueOld element is not consulted.
  if (node->getState() == CRVPropertyMap::Origin) {
    node->setValueOrigin(value);
    if constexpr (kString) {
      const CQVString kept = unreadable_text(text, node, value);
      // Current and old value are the same here, and so is the text kept for each.
      node->keepUnreadable(kept, kept);
    }
    return NRVResult::kSuccess;
  }
  CQVString old;
  rc = PMR::GetAttributeOldValue(reader, element, old);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVPropertyMapReader:Get attribue old value failed:code=%d", rc);
    return rc;
  }
  decltype(node->getValue()) origin{};
  rc = Text::read(old, node, origin);
  // StringText never answers kBadData, so the text logged here does not come from a string
  // property.
  if (rc == NRVResult::kBadData) log()->LogWrite(1, "CRVPropertyMapReader:XML value failed:%s", old.c_str());
  if (rc != NRVResult::kSuccess) return rc;
  node->setValueOrigin(origin);
  // Each value is judged by its own text: the current one may be unreadable while the old one
  // opened, or the other way round.
  if constexpr (kString) node->keepUnreadable(unreadable_text(text, node, value), unreadable_text(old, node, origin));
  return NRVResult::kSuccess;
}

// Writes the current value into the element and the old one into a sibling next to it. The element
// must already hang below its parent, since SetAttributeOldValue finds the place through it.
template <class Text, class Node>
ECode write_scalar(CRVXMLReader* reader, const IXMLDOMNode* element, Node* node) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  // A security string that read as empty because no key of this user
  // opens it is written back as it was stored while it stays empty, so
  // that whoever can read it still can (never into an exported file, which
  // another installation reads).
  const auto write = [node](const decltype(node->getValue())& value, bool origin, CQVString& text) {
    if constexpr (std::is_same_v<Node, CRVPropertyMapString>) {
      // The current and the old value each have their own kept text, and the flag picks the
      // matching one.
      const CQVString& kept = origin ? node->getUnreadableOrigin() : node->getUnreadable();
      // A new non-empty value ends the keeping: it no longer matches the stored text and goes
      // through the normal writing.
      if (value.empty() && !kept.empty() && is_security(node) && !PMR::PortableSecrets::IsActive()) {
        text = kept;
        return NRVResult::kSuccess;
      }
    }
    return Text::write(value, node, text);
  };
  CQVString text;
  ECode rc = write(node->getValue(), false, text);
  if (rc != NRVResult::kSuccess) return rc;
  if (!reader->SetNodeValue(element, text)) return NRVResult::kFailed;
  // In state Origin the text of the current value is still in place and is written as the old
  // value too, so the sibling exists in each state. Otherwise the text is replaced by that of the
  // old value.
  if (node->getState() != CRVPropertyMap::Origin) {
    rc = write(node->getValueOrigin(), true, text);
    if (rc != NRVResult::kSuccess) return rc;
  }
  rc = PMR::SetAttributeOldValue(reader, element, text);
  if (rc != NRVResult::kSuccess) log()->LogWrite(1, "CRVPropertyMapReader:Save old value failed:code=%d", rc);
  return rc;
}

// Logs and returns kFailed in one call, so that callers can leave with a single return.
ECode node_failed(const CQVString& name) {
  log()->LogWrite(1, "CRVPropertyMapReader:XML node failed:%s", name.c_str());
  return NRVResult::kFailed;
}

// Also logs the rejected text. It is used for type, state and privilege fields, not for property
// values.
ECode value_failed(const CQVString& field, const CQVString& text) {
  log()->LogWrite(1, "CRVPropertyMapReader:XML value failed:%s %s", field.c_str(), text.c_str());
  return NRVResult::kFailed;
}

}  // namespace

CRVPropertyMapReader::CRVPropertyMapReader() = default;
CRVPropertyMapReader::~CRVPropertyMapReader() = default;

// Accepts the attrInfo attribute or, if that is absent, the older child elements. The result goes
// to the caller, who then owns it; on failure out is left unchanged.
ECode PMR::GetPropertyMap(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMap** out,
                          CRVCommonService* service) {
  if (!reader || !element || element->isNull() || !out) return NRVResult::kInvalidArgument;
  CRVPropertyMap::EAttributeType type{};
  CRVPropertyMap::EStateType state{};
  CRVPropertyMap::EPrivilegeType privilege = CRVPropertyMap::ReadOnly;
  CQVString name;
  CQVString info;
  if (reader->GetAttributeValue(element, m_strAttrInfo, info)) {
    std::vector<CQVString> fields = parseValue(info, kSeparator);
    // The count must match exactly, so a name that contained the separator would be refused here.
    // SetPropertyMap keeps such names from being written.
    if (static_cast<int>(fields.size()) != COMBINED_NUMBER_ATTR) return NRVResult::kFailed;
    name = fields[1];
    if (!CVI::GetAttrTypeFromString(fields[0], type)) return value_failed(m_strPathAttributeType, fields[0]);
    if (!CVI::GetAttributeStateTypeFromString(fields[2], state)) return value_failed(m_strPathAttributeState, fields[2]);
    // An empty privilege keeps the ReadOnly set above, but a text that is not recognized is an
    // error.
    if (!fields[3].empty() && !CVI::GetPrivilegeTypeFromString(fields[3], privilege))
      return value_failed(m_strPathAttributePrivilege, fields[3]);
  } else {
    // The older form: the fields as child elements.
    CQVString text;
    if (!reader->GetChildNodeValue(element, m_strPathAttributeType, text)) return node_failed(m_strPathAttributeType);
    if (!CVI::GetAttrTypeFromString(text, type)) return value_failed(m_strPathAttributeType, text);
    if (!reader->GetChildNodeValue(element, m_strPathAttributeName, name)) return node_failed(m_strPathAttributeName);
    if (!reader->GetChildNodeValue(element, m_strPathAttributeState, text)) return node_failed(m_strPathAttributeState);
    if (!CVI::GetAttributeStateTypeFromString(text, state)) return value_failed(m_strPathAttributeState, text);
    // The privilege element may be missing, in which case ReadOnly stays; type, name and state are
    // required.
    if (reader->GetChildNodeValue(element, m_strPathAttributePrivilege, text) &&
        !CVI::GetPrivilegeTypeFromString(text, privilege))
      return value_failed(m_strPathAttributePrivilege, text);
  }
  IXMLDOMNode value_element;
  if (!reader->GetChildNode(element, m_strPathAttributeValue, &value_element)) return node_failed(m_strPathAttributeValue);
  CRVPropertyMap* made = nullptr;
  ECode rc = CreatePropertyMapByType(type, name, &made);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVPropertyMapReader:Create property map by type failed:code=%d type=%d", rc,
                    static_cast<int>(type));
    return rc;
  }
  // From here on each early return frees the node, along with any children already appended to it.
  std::unique_ptr<CRVPropertyMap> node(made);
  // The value reading depends on both.
  node->setState(state);
  node->setPrivilege(privilege);
  // The setting result is not taken from the file; a freshly read node starts with SettingOrigin.
  node->setSettingResult(CRVPropertyMap::SettingOrigin);
  rc = GetPropertyMapValue(reader, &value_element, node.get(), service);
  if (rc != NRVResult::kSuccess) {
    log()->LogWrite(1, "CRVPropertyMapReader:Get propertymap value failed:code=%d", rc);
    return rc;
  }
  *out = node.release();
  return NRVResult::kSuccess;
}

// Chooses the reader by the node's own type, so the node must have been created for that type, as
// CreatePropertyMapByType does. List children receive the service as well, so structures nested in
// lists can still be customized.
ECode PMR::GetPropertyMapValue(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMap* node,
                               CRVCommonService* service) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  switch (node->getType()) {
    case CRVPropertyMap::String: return GetValueString(reader, element, node->getPropertyMapString());
    case CRVPropertyMap::Boolean: return GetValueBool(reader, element, node->getPropertyMapBool());
    case CRVPropertyMap::NumberSigned: return GetValueNumberSigned(reader, element, node->getPropertyMapNumberSigned());
    case CRVPropertyMap::NumberUnsigned:
      return GetValueNumberUnsigned(reader, element, node->getPropertyMapNumberUnsigned());
    case CRVPropertyMap::Time: return GetValueTime(reader, element, node->getPropertyMapTime());
    case CRVPropertyMap::Binary: return GetValueBinary(reader, element, node->getPropertyMapBinary());
    case CRVPropertyMap::List: return GetValueListOrStruct(reader, element, node->getPropertyMapListOrStruct(), service);
    case CRVPropertyMap::Structure:
      // The service is asked first. Only kNotSupported leads on to the general reading; success or
      // any other error is final. The general reading appends to the same node, so anything
      // LoadCustomized had appended before declining would remain.
      if (service) {
        ECode rc = service->LoadCustomized(reader, element, node->getPropertyMapListOrStruct());
        if (rc != NRVResult::kNotSupported) return rc;
      }
      return GetValueListOrStruct(reader, element, node->getPropertyMapListOrStruct(), service);
    default:
      return NRVResult::kFailed;
  }
}

// These wrappers pair each node type with its text rules; the shared steps are in read_scalar.
ECode PMR::GetValueString(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapString* node) {
  return read_scalar<StringText>(reader, element, node);
}
ECode PMR::GetValueBool(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapBool* node) {
  return read_scalar<BoolText>(reader, element, node);
}
ECode PMR::GetValueNumberSigned(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapNumberSigned* node) {
  return read_scalar<SignedText>(reader, element, node);
}
ECode PMR::GetValueNumberUnsigned(CRVXMLReader* reader, const IXMLDOMNode* element,
                                  CRVPropertyMapNumberUnsigned* node) {
  return read_scalar<UnsignedText>(reader, element, node);
}
ECode PMR::GetValueTime(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapTime* node) {
  return read_scalar<TimeText>(reader, element, node);
}
ECode PMR::GetValueBinary(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapBinary* node) {
  return read_scalar<BinaryText>(reader, element, node);
}

// Reads the children in document order and goes back through GetPropertyMap for each, so nesting
// follows the depth of the XML. Children appended before a failure stay in the node.
ECode PMR::GetValueListOrStruct(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapListOrStruct* node,
                                CRVCommonService* service) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  IXMLDOMNode length, holder;
  // The Length element has to exist, but its number is not used: the count comes from the
  // PropertyMap elements actually found.
  if (!reader->GetChildNode(element, m_strPathAttrTypeListLength, &length))
    return node_failed(m_strPathAttrTypeListLength);
  if (!reader->GetChildNode(element, m_strPathAttrTypeListType, &holder)) return node_failed(m_strPathAttrTypeListType);
  IXMLDOMNodeList items;
  long count = 0;
  if (!reader->GetListByPath(&holder, m_strPathPropertyMap, &items) || !reader->GetListLength(&items, &count))
    return NRVResult::kFailed;
  for (long i = 0; i < count; ++i) {
    IXMLDOMNode item;
    if (!reader->GetNodeAt(&items, static_cast<int>(i), &item)) return NRVResult::kFailed;
    CRVPropertyMap* child = nullptr;
    ECode rc = GetPropertyMap(reader, &item, &child, service);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVPropertyMapReader:Get propertymap failed:code=%d index=%d", rc, static_cast<int>(i));
      return rc;
    }
    // The list takes over the child only if append succeeds; a refused child is freed here.
    if (!node->append(child)) {
      delete child;
      return NRVResult::kFailed;
    }
  }
  return NRVResult::kSuccess;
}

// The old value is a sibling of the value element, not a child, hence the step up to the parent. A
// missing AttributeValueOld is a failure, which read_scalar meets only in states other than
// Origin.
ECode PMR::GetAttributeOldValue(CRVXMLReader* reader, const IXMLDOMNode* element, CQVString& text) {
  if (!reader || !element || element->isNull()) return NRVResult::kInvalidArgument;
  IXMLDOMNode parent, old;
  if (!reader->GetParentNode(element, &parent) || !parent) return NRVResult::kFailed;
  if (!reader->GetChildNode(&parent, m_strPathAttributeValueOld, &old)) return NRVResult::kFailed;
  return reader->GetNodeValue(&old, text) ? NRVResult::kSuccess : NRVResult::kFailed;
}

// Writes the attrInfo form, never the older child elements. The three enum values are translated
// before the element is touched, so an unknown one fails without leaving half an entry. A failure
// further down can leave the element partly filled.
ECode PMR::SetPropertyMap(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMap* node,
                          CRVCommonService* service) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  CQVString type, state, privilege;
  if (!CVI::GetAttrStringFromType(node->getType(), type)) {
    log()->LogWrite(1, "CRVPropertyMapReader:App value failed:%s %d", m_strPathAttributeType.c_str(),
                    static_cast<int>(node->getType()));
    return NRVResult::kFailed;
  }
  if (!CVI::GetAttributeStateStringFromType(node->getState(), state)) {
    log()->LogWrite(1, "CRVPropertyMapReader:App value failed:%s %d", m_strPathAttributeState.c_str(),
                    static_cast<int>(node->getState()));
    return NRVResult::kFailed;
  }
  if (!CVI::GetPrivilegeStringFromType(node->getPrivilege(), privilege)) {
    log()->LogWrite(1, "CRVPropertyMapReader:App value failed:%s %d", m_strPathAttributePrivilege.c_str(),
                    static_cast<int>(node->getPrivilege()));
    return NRVResult::kFailed;
  }
  CQVString name = node->getAttrNameWithoutNo();
  // The separator inside a name would make attrInfo unreadable.
  if (name.find(kSeparator) != CQVString::npos) {
    log()->LogWrite(1, "CRVPropertyMapReader:Attribute name holds the separator:%s", name.c_str());
    return NRVResult::kFailed;
  }
  // The trailing separator matters when the last field is empty: "T/N/S//" splits into four
  // fields, whereas "T/N/S/" would give three and be refused on reading.
  CQVString info = type + kSeparator + name + kSeparator + state + kSeparator + privilege + kSeparator;
  if (!reader->AddAttribute(element, m_strAttrInfo, info)) return NRVResult::kFailed;
  IXMLDOMNode value_element;
  if (!reader->AddNewNode(&value_element, element, m_strPathAttributeValue, "")) return NRVResult::kFailed;
  // For single values this also adds AttributeValueOld beside the value element.
  ECode rc = SetPropertyMapValue(reader, &value_element, node, service);
  if (rc != NRVResult::kSuccess) log()->LogWrite(1, "CRVPropertyMapReader:Save property map value failed:code=%d", rc);
  return rc;
}

// Counterpart of GetPropertyMapValue; both switches must cover the same types, or a tree could be
// written that cannot be read back.
ECode PMR::SetPropertyMapValue(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMap* node,
                               CRVCommonService* service) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  switch (node->getType()) {
    case CRVPropertyMap::String: return SetValueString(reader, element, node->getPropertyMapString());
    case CRVPropertyMap::Boolean: return SetValueBool(reader, element, node->getPropertyMapBool());
    case CRVPropertyMap::NumberSigned: return SetValueNumberSigned(reader, element, node->getPropertyMapNumberSigned());
    case CRVPropertyMap::NumberUnsigned:
      return SetValueNumberUnsigned(reader, element, node->getPropertyMapNumberUnsigned());
    case CRVPropertyMap::Time: return SetValueTime(reader, element, node->getPropertyMapTime());
    case CRVPropertyMap::Binary: return SetValueBinary(reader, element, node->getPropertyMapBinary());
    case CRVPropertyMap::List: return SetValueListOrStruct(reader, element, node->getPropertyMapListOrStruct(), service);
    case CRVPropertyMap::Structure:
      // As in reading, kNotSupported alone leads to the general form. That form adds to the same
      // element, so nodes SaveCustomized had added before declining would stay in it.
      if (service) {
        ECode rc = service->SaveCustomized(reader, element, node->getPropertyMapListOrStruct());
        if (rc != NRVResult::kNotSupported) return rc;
      }
      return SetValueListOrStruct(reader, element, node->getPropertyMapListOrStruct(), service);
    default:
      return NRVResult::kFailed;
  }
}

// Pairs the node types with the same text rules as the Get wrappers, so both directions agree on
// the format.
ECode PMR::SetValueString(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapString* node) {
  return write_scalar<StringText>(reader, element, node);
}
ECode PMR::SetValueBool(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapBool* node) {
  return write_scalar<BoolText>(reader, element, node);
}
ECode PMR::SetValueNumberSigned(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapNumberSigned* node) {
  return write_scalar<SignedText>(reader, element, node);
}
ECode PMR::SetValueNumberUnsigned(CRVXMLReader* reader, const IXMLDOMNode* element,
                                  CRVPropertyMapNumberUnsigned* node) {
  return write_scalar<UnsignedText>(reader, element, node);
}
ECode PMR::SetValueTime(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapTime* node) {
  return write_scalar<TimeText>(reader, element, node);
}
ECode PMR::SetValueBinary(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapBinary* node) {
  return write_scalar<BinaryText>(reader, element, node);
}

// Writes Length first, then an AttributeType element with one PropertyMap per child. The reader
// requires both, so an empty list still gets Length 0 and an empty holder. A list has no old value
// of its own; its children carry theirs.
ECode PMR::SetValueListOrStruct(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMapListOrStruct* node,
                                CRVCommonService* service) {
  if (!reader || !element || element->isNull() || !node) return NRVResult::kInvalidArgument;
  IXMLDOMNode holder;
  if (!reader->AddNewNode(element, m_strPathAttrTypeListLength, decimal(node->count())) ||
      !reader->AddNewNode(&holder, element, m_strPathAttrTypeListType, ""))
    return NRVResult::kFailed;
  for (unsigned i = 0; i < node->count(); ++i) {
    CRVPropertyMap* child = (*node)[i];
    // A null child fails the whole list, since skipping it would leave fewer entries than Length
    // says.
    if (!child) return NRVResult::kFailed;
    IXMLDOMNode item;
    if (!reader->AddNewNode(&item, &holder, m_strPathPropertyMap, "")) return NRVResult::kFailed;
    ECode rc = SetPropertyMap(reader, &item, child, service);
    if (rc != NRVResult::kSuccess) {
      log()->LogWrite(1, "CRVPropertyMapReader:Save property map failed:code=%d index=%d", rc, static_cast<int>(i));
      return rc;
    }
  }
  return NRVResult::kSuccess;
}

// Adds a new element each time rather than replacing one, so it is meant to run once per value
// element.
ECode PMR::SetAttributeOldValue(CRVXMLReader* reader, const IXMLDOMNode* element, const CQVString& text) {
  if (!reader || !element || element->isNull()) return NRVResult::kInvalidArgument;
  IXMLDOMNode parent;
  if (!reader->GetParentNode(element, &parent) || !parent) return NRVResult::kFailed;
  return reader->AddNewNode(&parent, m_strPathAttributeValueOld, text) ? NRVResult::kSuccess : NRVResult::kFailed;
}

// Makes a node with a neutral value such as 0, false or empty text; state and privilege are left
// to the caller, who also owns the node. An unknown type fails and leaves the output pointer
// alone.
ECode PMR::CreatePropertyMapByType(CRVPropertyMap::EAttributeType type, CQVString& name, CRVPropertyMap** node) {
  if (!node) return NRVResult::kInvalidArgument;
  CRVPropertyMap* made = nullptr;
  switch (type) {
    case CRVPropertyMap::String: made = new CRVPropertyMapString(name, ""); break;
    case CRVPropertyMap::Boolean: made = new CRVPropertyMapBool(name, false); break;
    case CRVPropertyMap::NumberSigned: made = new CRVPropertyMapNumberSigned(name, 0); break;
    case CRVPropertyMap::NumberUnsigned: made = new CRVPropertyMapNumberUnsigned(name, 0); break;
    case CRVPropertyMap::Time: made = new CRVPropertyMapTime(name, 0.0); break;
    case CRVPropertyMap::Binary: made = new CRVPropertyMapBinary(name, BinaryTag{}); break;
    case CRVPropertyMap::List:
    // Lists and structures share one class, so the type is passed on to tell them apart later.
    case CRVPropertyMap::Structure: made = new CRVPropertyMapListOrStruct(type, name); break;
    default: return NRVResult::kFailed;
  }
  *node = made;
  return NRVResult::kSuccess;
}

// The copying itself is done by CRVPropertyMapService; the output pointer is set only on success.
ECode PMR::CreatePropertyMapCopy(CRVPropertyMap* source, CRVPropertyMap** copy) {
  if (!source || !copy) return NRVResult::kInvalidArgument;
  CRVPropertyMap* made = nullptr;
  if (!CRVPropertyMapService::CreatePropertyMapCopy(source, made)) return NRVResult::kFailed;
  *copy = made;
  return NRVResult::kSuccess;
}

namespace {
template <class Node>
void reset(Node* n) {
  // The getters by kind may answer null, which is skipped here.
  if (n) n->setValueOrigin(n->getValue());
}
}  // namespace

// Makes the current value the old one throughout the tree. The state is not changed, so a node
// that is not in state Origin is still written with a separate old value, which now equals the
// current one.
ECode PMR::ResetOldValue(CRVPropertyMap* root) {
  if (!root) return NRVResult::kInvalidArgument;
  switch (root->getType()) {
    case CRVPropertyMap::String: reset(root->getPropertyMapString()); break;
    case CRVPropertyMap::Boolean: reset(root->getPropertyMapBool()); break;
    case CRVPropertyMap::NumberSigned: reset(root->getPropertyMapNumberSigned()); break;
    case CRVPropertyMap::NumberUnsigned: reset(root->getPropertyMapNumberUnsigned()); break;
    case CRVPropertyMap::Time: reset(root->getPropertyMapTime()); break;
    case CRVPropertyMap::Binary: reset(root->getPropertyMapBinary()); break;
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure:
      // The container has no value of its own to reset, so only its children are visited. Null
      // children are skipped here, although writing refuses them.
      if (CRVPropertyMapListOrStruct* c = root->getPropertyMapListOrStruct()) {
        for (unsigned i = 0; i < c->count(); ++i) {
          CRVPropertyMap* child = (*c)[i];
          if (!child) continue;
          ECode rc = ResetOldValue(child);
          if (rc != NRVResult::kSuccess) return rc;
        }
      }
      break;
    // A type without a value to reset counts as done, not as an error.
    default:
      break;
  }
  return NRVResult::kSuccess;
}

ECode PMR::Base64Encode(const CQVString& input, CQVString& output) {
  // The length is passed explicitly, so zero bytes inside the input are encoded too.
  output = rvcommon::detail::base64_encode(std::string_view(input.c_str(), input.length())).c_str();
  return NRVResult::kSuccess;
}

ECode PMR::Base64Decode(const CQVString& input, CQVString& output) {
  std::string bytes = rvcommon::detail::base64_decode(std::string_view(input.c_str(), input.length()));
  CQVString out;
  // Appended byte by byte, because assigning from a C string would stop at the first zero byte of
  // the decoded data.
  for (char c : bytes) out.append(c);
  output = out;
  return NRVResult::kSuccess;
}

// Splits at the first character of the separator and ignores the rest of it. Empty fields in the
// middle are kept: "a//b" gives "a", "" and "b". Empty text gives no fields at all.
std::vector<CQVString> PMR::parseValue(const CQVString& text, const char* separator) {
  std::vector<CQVString> fields;
  if (!separator || !*separator || text.empty()) return fields;
  const char sep = separator[0];
  std::string s(text.c_str(), text.length());
  // With a separator guaranteed at the end, the loop needs no special case for the last field:
  // "a/b" becomes "a/b/" and yields "a" and "b". Text that already ends in one gains no extra
  // empty field.
  if (s.back() != sep) s += sep;
  size_t start = 0;
  for (size_t hit; (hit = s.find(sep, start)) != std::string::npos; start = hit + 1)
    fields.emplace_back(s.substr(start, hit - start).c_str());
  return fields;
}

// Counting instead of a flag lets these objects nest: an inner one that ends does not switch off
// the outer. The counter belongs to the thread, so an export does not affect writing on other
// threads, and each object must end on the thread that made it.
PMR::PortableSecrets::PortableSecrets() { ++portable_secrets; }
PMR::PortableSecrets::~PortableSecrets() { --portable_secrets; }
bool PMR::PortableSecrets::IsActive() { return portable_secrets > 0; }
