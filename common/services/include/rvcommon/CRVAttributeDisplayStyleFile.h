// CRVAttributeDisplayStyleFile: reads and writes attribute-definition files,
// the stored form of a service's display-style tree (the installed
// "BLRVAttributeDisplayStyle.xml", the user's
// "BLRVAttributeDisplayStyleModified.xml" and ".mb2" files a user saves).
//
// The root element "AttributeDefinition" names the owning service in its
// attribute "serviceName" and describes the root node; every node is one
// "AttributeDefinition" element holding its field elements (Index, Name,
// Type, DisplayName, MaxDisplayLength, DisplayAlignment, DisplayPriority,
// DisplayVisibility and the optional ValueSharing, ValueMapping,
// DisplayAsIdentify) and then one "AttributeDefinition" element per child.
// Reading takes each field from its first element of that name, so the
// order of fields does not matter; texts compare exactly, case included.
//
// Results: 0; -1 unreadable file, missing root or required field, parser or
// save failure; -2 missing argument; -13 missing "serviceName" or a type,
// alignment or Boolean text that does not convert; -18 a file of another
// service; -26 a full disk.  A failed read frees what it built and leaves
// the out pointer alone; a failed save leaves an earlier file whole.
// Failures are logged through GetCommonLogger (level 1; a file that does
// not load, level 8).
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/CRVAttributeDisplayStyle.h>
#include <rvcommon/CRVXMLReader.h>
#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

class RVCOMMON_EXPORT CRVAttributeDisplayStyleFile {
 public:
  CRVAttributeDisplayStyleFile();
  virtual ~CRVAttributeDisplayStyleFile();

  static const qvstd::CQVString m_strPathRoot;
  static const qvstd::CQVString m_strPathAD;
  static const qvstd::CQVString m_strAttrServiceName;
  static const qvstd::CQVString m_strPathIndex;
  static const qvstd::CQVString m_strPathName;
  static const qvstd::CQVString m_strPathType;
  static const qvstd::CQVString m_strPathDisplayName;
  static const qvstd::CQVString m_strPathMaxDisplayLength;
  static const qvstd::CQVString m_strPathDisplayAlignment;
  static const qvstd::CQVString m_strPathDisplayPriority;
  static const qvstd::CQVString m_strPathDisplayVisibility;
  static const qvstd::CQVString m_strPathValueSharing;
  static const qvstd::CQVString m_strPathValueMapping;
  static const qvstd::CQVString m_strPathDisplayAsIdentify;

  // Reads the file at PATH written for SERVICE_NAME into a new tree that the
  // caller owns.
  static NRVResult::ECode GetAttributeDisplayStyle(const qvstd::CQVString& path, const qvstd::CQVString& service_name,
                                                   CRVAttributeDisplayStyle*& out);
  // The node of ELEMENT with its subtree.
  static NRVResult::ECode GetAttributeDefinition(CRVXMLReader* reader, const IXMLDOMNode* element,
                                                 CRVAttributeDisplayStyle*& out);
  // The field elements of ELEMENT into NODE (fields read before a failure
  // stay set).
  static NRVResult::ECode GetAttributeDefinitionHeader(CRVXMLReader* reader, const IXMLDOMNode* element,
                                                       CRVAttributeDisplayStyle* node);
  // Appends to PARENT a node for each child "AttributeDefinition" element,
  // in document order.
  static NRVResult::ECode GetAttributeDefinitions(CRVXMLReader* reader, const IXMLDOMNode* element,
                                                  CRVAttributeDisplayStyle* parent);

  // Writes ROOT as the file of SERVICE_NAME at PATH.
  static NRVResult::ECode SetAttributeDisplayStyle(const qvstd::CQVString& path, const qvstd::CQVString& service_name,
                                                   CRVAttributeDisplayStyle* root);
  static NRVResult::ECode SetAttributeDefinition(CRVXMLReader* reader, const IXMLDOMNode* element,
                                                 CRVAttributeDisplayStyle* node);
  static NRVResult::ECode SetAttributeDefinitionHeader(CRVXMLReader* reader, const IXMLDOMNode* element,
                                                       CRVAttributeDisplayStyle* node);
  static NRVResult::ECode SetAttributeDefinitions(CRVXMLReader* reader, const IXMLDOMNode* element,
                                                  CRVAttributeDisplayStyle* node);
};
