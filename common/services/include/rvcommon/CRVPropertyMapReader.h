// The property-map XML format: one "PropertyMap" element per node.
//
//   <PropertyMap attrInfo="String/Name/Origin/ReadWrite/">
//     <AttributeValue>text</AttributeValue>
//     <AttributeValueOld>origin text</AttributeValueOld>
//   </PropertyMap>
//   <PropertyMap attrInfo="List/Hosts/Origin/ReadOnly/">
//     <AttributeValue><Length>2</Length><AttributeType>
//       <PropertyMap .../> <PropertyMap .../>
//     </AttributeType></AttributeValue>
//   </PropertyMap>
//
// attrInfo holds type, name (without List number), state and privilege,
// each followed by "/"; a name holding "/" cannot be written (-1).  Scalar
// nodes carry the origin value in AttributeValueOld.  The older form, still
// read, keeps AttributeType, AttributeName, AttributeState and the optional
// AttributePrivilege (missing: ReadOnly) as child elements.  Nodes read from
// XML get the setting result SettingOrigin.
//
// Value texts: Boolean "true"/"false" (anything else reads as -13);
// numbers in decimal, NumberUnsigned as the signed reading of its 32 bits;
// Time "%Y/%m/%d %H:%M:%S", empty for 0.0, read in the user's locale or
// that form; Binary the data as it is.  Strings of the two security
// privileges are stored protected (CRVSecretText), or as plain Base64
// while a PortableSecrets object lives (settings export); the plain Base64
// of older files and exports still reads.  A protected string that no key
// of this user opens reads as empty and keeps its stored text
// (CRVPropertyMapString::keepUnreadable), written back as stored while it
// stays empty (never into an export).
//
// Results are NRVResult::ECode: -2 a missing argument, -1 a missing element,
// a text that does not convert or an XML failure, -13 a Boolean text,
// others passed through from the service's hooks.  Errors are logged at
// level 1 through GetCommonLogger; values never are.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVCommonService;

class RVCOMMON_EXPORT CRVPropertyMapReader {
 public:
  CRVPropertyMapReader();
  virtual ~CRVPropertyMapReader();

  static const qvstd::CQVString m_strPathPropertyMap;          // "PropertyMap"
  static const qvstd::CQVString m_strAttrInfo;                 // "attrInfo"
  static const qvstd::CQVString m_strPathAttributeValue;       // "AttributeValue"
  static const qvstd::CQVString m_strPathAttributeValueOld;    // "AttributeValueOld"
  static const qvstd::CQVString m_strPathAttrTypeListLength;   // "Length"
  static const qvstd::CQVString m_strPathAttrTypeListType;     // "AttributeType"
  static const qvstd::CQVString m_strPathAttributeName;        // "AttributeName" (older form)
  static const qvstd::CQVString m_strPathAttributeType;        // "AttributeType" (older form)
  static const qvstd::CQVString m_strPathAttributeState;       // "AttributeState" (older form)
  static const qvstd::CQVString m_strPathAttributePrivilege;   // "AttributePrivilege" (older form)
  static const qvstd::CQVString m_strPathSettingResult;        // "SettingResult" (neither written nor read)
  static const char convert_table[65];                         // the Base64 alphabet
  static const char fill_char;                                 // '='
  static const int COMBINED_NUMBER_ATTR;                       // 4 fields in attrInfo

  // Builds the node ELEMENT (a "PropertyMap" element) describes, with its
  // subtree; *NODE receives it (owned by the caller) only on success.
  // SERVICE (may be null) reads Structure values through LoadCustomized.
  static NRVResult::ECode GetPropertyMap(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMap** node,
                                         CRVCommonService* service);
  static NRVResult::ECode GetPropertyMapValue(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                              CRVPropertyMap* node, CRVCommonService* service);
  static NRVResult::ECode GetValueString(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                         CRVPropertyMapString* node);
  static NRVResult::ECode GetValueBool(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                       CRVPropertyMapBool* node);
  static NRVResult::ECode GetValueNumberSigned(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                               CRVPropertyMapNumberSigned* node);
  static NRVResult::ECode GetValueNumberUnsigned(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                                 CRVPropertyMapNumberUnsigned* node);
  static NRVResult::ECode GetValueTime(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                       CRVPropertyMapTime* node);
  static NRVResult::ECode GetValueBinary(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                         CRVPropertyMapBinary* node);
  static NRVResult::ECode GetValueListOrStruct(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                               CRVPropertyMapListOrStruct* node, CRVCommonService* service);
  // The text of the AttributeValueOld beside VALUE_ELEMENT; -1 when missing.
  static NRVResult::ECode GetAttributeOldValue(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                               qvstd::CQVString& text);

  // Writes NODE into ELEMENT, an empty "PropertyMap" element the caller added.
  static NRVResult::ECode SetPropertyMap(CRVXMLReader* reader, const IXMLDOMNode* element, CRVPropertyMap* node,
                                         CRVCommonService* service);
  static NRVResult::ECode SetPropertyMapValue(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                              CRVPropertyMap* node, CRVCommonService* service);
  static NRVResult::ECode SetValueString(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                         CRVPropertyMapString* node);
  static NRVResult::ECode SetValueBool(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                       CRVPropertyMapBool* node);
  static NRVResult::ECode SetValueNumberSigned(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                               CRVPropertyMapNumberSigned* node);
  static NRVResult::ECode SetValueNumberUnsigned(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                                 CRVPropertyMapNumberUnsigned* node);
  static NRVResult::ECode SetValueTime(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                       CRVPropertyMapTime* node);
  static NRVResult::ECode SetValueBinary(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                         CRVPropertyMapBinary* node);
  static NRVResult::ECode SetValueListOrStruct(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                               CRVPropertyMapListOrStruct* node, CRVCommonService* service);
  // Adds AttributeValueOld holding TEXT beside VALUE_ELEMENT.
  static NRVResult::ECode SetAttributeOldValue(CRVXMLReader* reader, const IXMLDOMNode* value_element,
                                               const qvstd::CQVString& text);

  // A new node of TYPE named NAME with an empty value; -1 for a type
  // outside String..Structure.
  static NRVResult::ECode CreatePropertyMapByType(CRVPropertyMap::EAttributeType type, qvstd::CQVString& name,
                                                  CRVPropertyMap** node);
  // A deep copy of SOURCE; -2 without source or out pointer, -1 for an
  // unknown type.
  static NRVResult::ECode CreatePropertyMapCopy(CRVPropertyMap* source, CRVPropertyMap** copy);
  // Every scalar node below ROOT takes its current value as origin value;
  // states stay.  -2 without root.
  static NRVResult::ECode ResetOldValue(CRVPropertyMap* root);

  // While an object of this class lives, the security strings that its
  // thread writes are plain Base64 instead of the protected form: the form
  // of exported settings files, which another installation (another key)
  // must read.
  class RVCOMMON_EXPORT PortableSecrets {
   public:
    PortableSecrets();
    ~PortableSecrets();
    PortableSecrets(const PortableSecrets&) = delete;
    PortableSecrets& operator=(const PortableSecrets&) = delete;
    static bool IsActive();
  };

  // RFC 4648 Base64 of the bytes of a text; both always 0.
  static NRVResult::ECode Base64Encode(const qvstd::CQVString& input, qvstd::CQVString& output);
  static NRVResult::ECode Base64Decode(const qvstd::CQVString& input, qvstd::CQVString& output);

  // TEXT split at the one-character SEPARATOR; a final separator is
  // optional; fields may be empty; the empty text has no field.
  static std::vector<qvstd::CQVString> parseValue(const qvstd::CQVString& text, const char* separator);
};
