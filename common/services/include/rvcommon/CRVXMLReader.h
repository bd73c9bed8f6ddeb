// CRVXMLReader: the one wrapper through which the application line reads and
// writes its XML files (service targets, display styles, settings, imports
// and exports).
//
// A reader owns at most one document of the XML layer (fd::xml).  Node and
// list handles are the layer's value handles: a handle handed out keeps what
// it points into alive on its own, so callers just let it go.  A handle
// "not given" is a null pointer or a handle that is none.
//
// Results are 1 for success and 0 for failure, except SaveFile.  Paths and
// names are XPath 1.0 relative to the given node.  Failures of the XML layer
// become 0; only running out of memory passes as fd::xml::ComError.  The
// reader writes no log.
//
// SaveFile writes UTF-8 through a temporary file renamed over the target,
// so a failed save leaves an earlier file whole.  Its results:
//   0     saved
//   112   fewer than 10,485,760 bytes free for the user in the file's folder;
//         nothing is written
//   n     the save failed with the system error n (112 or 39 for a full
//         disk, 3 for a missing folder, 5 for access denied, ...)
//   -1    the free space could not be determined, or there is no document
// Writers turn 112 and 39 into -26 (NRVResult::FromSaveResult).
#pragma once

#include <rvcommon_export.h>

#include <fd/xml/dom.h>
#include <qvstd/CQVString.h>

#include <memory>

using IXMLDOMNode = fd::xml::Node;
using IXMLDOMElement = fd::xml::Node;
using IXMLDOMNodeList = fd::xml::NodeList;
using IXMLDOMDocument = fd::xml::Document;

class RVCOMMON_EXPORT CRVXMLReader {
 public:
  // Free bytes SaveFile asks for in the file's folder.
  static constexpr unsigned long long kSaveSpaceNeeded = 10485760ULL;

  CRVXMLReader();
  virtual ~CRVXMLReader();
  CRVXMLReader(const CRVXMLReader&) = delete;
  CRVXMLReader& operator=(const CRVXMLReader&) = delete;

  // Drops the current document, then parses the file (UTF-8 unless its
  // declaration names another encoding) into a new one; 0 (and no document)
  // when it cannot be read or is not well-formed.
  int LoadFile(const qvstd::CQVString& path);
  // A new document holding the declaration (version 1.0, encoding utf-8)
  // and a provisional root element "root".  0 only when no document can be
  // made (the shell's test that XML is available).
  int CreateDocument();
  // Replaces the root element by a new empty one named NAME (making a bare
  // document first when there is none).
  int CreateRootNode(const qvstd::CQVString& name);
  int GetRootNode(IXMLDOMElement* root);
  // Removes every child of the root element, keeping the root.
  int EmptyDocument();

  // The text of the first plain-text child of NODE (not CDATA); empty, and
  // 1, when there is none.
  int GetNodeValue(const IXMLDOMNode* node, qvstd::CQVString& value);
  // The same for the first node PATH selects from the root element.
  int GetNodeValueByPath(const qvstd::CQVString& path, qvstd::CQVString& value);
  // The first node NAME selects from NODE.
  int GetChildNode(const IXMLDOMNode* node, const qvstd::CQVString& name, IXMLDOMNode* child);
  int GetChildNodeValue(const IXMLDOMNode* node, const qvstd::CQVString& name, qvstd::CQVString& value);
  // Appends a text child holding VALUE (it adds to a text already there).
  int SetNodeValue(const IXMLDOMNode* node, const qvstd::CQVString& value);
  // Appends an element NAME holding the text VALUE below PARENT.
  int AddNewNode(IXMLDOMNode* new_element, const IXMLDOMNode* parent, const qvstd::CQVString& name,
                 const qvstd::CQVString& value);
  int AddNewNode(const IXMLDOMNode* parent, const qvstd::CQVString& name, const qvstd::CQVString& value);
  // Sets (creates or replaces) the attribute NAME of the element NODE.
  int AddAttribute(const IXMLDOMNode* node, const qvstd::CQVString& name, const qvstd::CQVString& value);
  // 0, VALUE untouched, when the attribute is absent.
  int GetAttributeValue(const IXMLDOMNode* node, const qvstd::CQVString& name, qvstd::CQVString& value);
  int GetParentNode(const IXMLDOMNode* node, IXMLDOMNode* parent);
  // All nodes PATH selects from NODE (an empty list is success).
  int GetListByPath(const IXMLDOMNode* node, qvstd::CQVString path, IXMLDOMNodeList* list);
  // Every child node of every kind; none for an element whose only child is
  // a text of blanks (an empty list written over two lines).
  int GetChildrenList(const IXMLDOMNode* node, IXMLDOMNodeList* list);
  int GetListLength(const IXMLDOMNodeList* list, long* length);
  int GetNodeAt(const IXMLDOMNodeList* list, int index, IXMLDOMNode* node);
  int GetNodeName(const IXMLDOMNode* node, qvstd::CQVString& name);

  // Saves the document to PATH; see the results above.
  int SaveFile(const qvstd::CQVString& path);

 protected:
  // Loads PATH into DOCUMENT, replacing it only on success.
  int LoadFile(const qvstd::CQVString& path, IXMLDOMDocument* document);
  // Saves the reader's own document (DOCUMENT is not used).
  int SaveFile(const qvstd::CQVString& path, IXMLDOMDocument* document);
  // The reader's document, or null.
  IXMLDOMDocument* GetDocument();

 private:
  std::unique_ptr<IXMLDOMDocument> m_document;
};
