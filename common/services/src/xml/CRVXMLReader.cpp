#include "rvcommon/CRVXMLReader.h"

#include "rvcommon/CRVCommonUtility.h"

#include <fd/xml/error.h>

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

using qvstd::CQVString;
using fd::xml::ComError;

namespace {

bool given(const IXMLDOMNode* node) { return node && !node->isNull(); }

// Runs an operation of the XML layer: its failures become 0, except running
// out of memory, which the caller sees.
template <class F>
int guarded(F&& op) {
  try {
    return op();
  } catch (const ComError& e) {
    if (e.Error() == fd::xml::kOutOfMemory) throw;
    return 0;
  }
}

// A text node made only of XML blanks (space, tab, line feed, carriage return).
bool blank_text(const IXMLDOMNode& node) {
  if (node.nodeType() != fd::xml::NODE_TEXT) return false;
  return node.nodeValue().find_first_not_of(" \t\r\n") == std::string::npos;
}

// The text of S as the XML layer takes it, without a copy.
std::string_view text(const CQVString& s) { return std::string_view(s.c_str(), s.length()); }

// A path that is one plain element name without prefix ("AttributeValue"):
// XPath selects the node's child elements of that name in no namespace.
bool plain_name(const CQVString& path) {
  const char* p = path.c_str();
  if (!*p || !(std::isalpha(static_cast<unsigned char>(*p)) || *p == '_')) return false;
  for (; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  }
  return true;
}

// The first node PATH selects from NODE: a walk over the children for a
// plain name (the common case, read for every node of a property map), the
// XPath selection otherwise.
IXMLDOMNode select_first(const IXMLDOMNode& node, const CQVString& path) {
  if (plain_name(path)) {
    std::string_view name(path.c_str(), path.length());
    for (IXMLDOMNode c = node.firstChild(); c; c = c.nextSibling())
      if (c.nodeType() == fd::xml::NODE_ELEMENT && c.hasName(name) && c.namespaceURI().empty()) return c;
    return IXMLDOMNode();
  }
  return node.selectSingleNode(text(path));
}

}  // namespace

CRVXMLReader::CRVXMLReader() = default;
CRVXMLReader::~CRVXMLReader() = default;

IXMLDOMDocument* CRVXMLReader::GetDocument() { return m_document.get(); }

int CRVXMLReader::LoadFile(const CQVString& path) {
  m_document.reset();
  auto doc = std::make_unique<IXMLDOMDocument>();
  if (!LoadFile(path, doc.get())) return 0;
  m_document = std::move(doc);
  return 1;
}

int CRVXMLReader::LoadFile(const CQVString& path, IXMLDOMDocument* document) {
  if (!document) return 0;
  return guarded([&] {
    IXMLDOMDocument doc;
    doc.setAsync(false);
    doc.setValidateOnParse(false);
    // A value made only of blanks is a value; indentation is not.
    doc.setKeepBlankContent(true);
    if (!doc.load(text(path))) return 0;
    *document = doc;
    return 1;
  });
}

int CRVXMLReader::CreateDocument() {
  return guarded([&] {
    auto doc = std::make_unique<IXMLDOMDocument>();
    m_document = std::move(doc);
    // The declaration and the provisional root are best effort: the document
    // exists either way.
    try {
      m_document->appendChild(m_document->createProcessingInstruction("xml", "version='1.0' encoding='utf-8' "));
      m_document->appendChild(m_document->createElement("root"));
    } catch (const ComError& e) {
      if (e.Error() == fd::xml::kOutOfMemory) throw;
    }
    return 1;
  });
}

int CRVXMLReader::CreateRootNode(const CQVString& name) {
  return guarded([&] {
    if (!m_document) {
      m_document = std::make_unique<IXMLDOMDocument>();
      m_document->setAsync(false);
    }
    IXMLDOMNode old = m_document->documentElement();
    if (old) m_document->removeChild(old);
    IXMLDOMNode element = m_document->createElement(text(name));
    m_document->appendChild(element);
    return 1;
  });
}

int CRVXMLReader::GetRootNode(IXMLDOMElement* root) {
  if (!m_document || !root) return 0;
  return guarded([&] {
    *root = m_document->documentElement();
    return 1;
  });
}

int CRVXMLReader::EmptyDocument() {
  if (!m_document) return 0;
  return guarded([&] {
    IXMLDOMNode root = m_document->documentElement();
    if (!root) return 0;
    for (IXMLDOMNode child = root.lastChild(); child; child = root.lastChild()) root.removeChild(child);
    return 1;
  });
}

int CRVXMLReader::GetNodeValue(const IXMLDOMNode* node, CQVString& value) {
  value = "";
  if (!given(node)) return 0;
  return guarded([&] {
    for (IXMLDOMNode child = node->firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == fd::xml::NODE_TEXT) {
        std::string v = child.nodeValue();
        value = v.c_str();
        break;
      }
    }
    return 1;
  });
}

int CRVXMLReader::GetNodeValueByPath(const CQVString& path, CQVString& value) {
  if (!m_document) return 0;
  return guarded([&] {
    IXMLDOMNode root = m_document->documentElement();
    if (!root) return 0;
    value = "";
    IXMLDOMNode found = root.selectSingleNode(text(path));
    if (!found) return 0;
    return GetNodeValue(&found, value);
  });
}

int CRVXMLReader::GetChildNode(const IXMLDOMNode* node, const CQVString& name, IXMLDOMNode* child) {
  if (!child || !given(node)) return 0;
  return guarded([&] {
    IXMLDOMNode found = select_first(*node, name);
    if (!found) return 0;
    *child = found;
    return 1;
  });
}

int CRVXMLReader::GetChildNodeValue(const IXMLDOMNode* node, const CQVString& name, CQVString& value) {
  value = "";
  if (!given(node)) return 0;
  return guarded([&] {
    IXMLDOMNode found = select_first(*node, name);
    if (!found) return 0;
    return GetNodeValue(&found, value);
  });
}

int CRVXMLReader::SetNodeValue(const IXMLDOMNode* node, const CQVString& value) {
  if (!given(node)) return 0;
  return guarded([&] {
    node->appendChild(node->ownerDocument().createTextNode(text(value)));
    return 1;
  });
}

int CRVXMLReader::AddNewNode(IXMLDOMNode* new_element, const IXMLDOMNode* parent, const CQVString& name,
                             const CQVString& value) {
  if (!given(parent)) return 0;
  return guarded([&] {
    fd::xml::Document doc = parent->nodeType() == fd::xml::NODE_DOCUMENT ? fd::xml::Document(*parent)
                                                                          : parent->ownerDocument();
    IXMLDOMNode element = doc.createElement(text(name));
    IXMLDOMNode content = doc.createTextNode(text(value));
    if (new_element) *new_element = IXMLDOMNode();
    element = parent->appendChild(element);
    if (new_element) *new_element = element;
    element.appendChild(content);
    return 1;
  });
}

int CRVXMLReader::AddNewNode(const IXMLDOMNode* parent, const CQVString& name, const CQVString& value) {
  return AddNewNode(nullptr, parent, name, value);
}

int CRVXMLReader::AddAttribute(const IXMLDOMNode* node, const CQVString& name, const CQVString& value) {
  if (!given(node)) return 0;
  return guarded([&] {
    if (node->nodeType() != fd::xml::NODE_ELEMENT) return 0;
    node->setAttribute(text(name), text(value));
    return 1;
  });
}

int CRVXMLReader::GetAttributeValue(const IXMLDOMNode* node, const CQVString& name, CQVString& value) {
  if (!given(node)) return 0;
  return guarded([&] {
    if (node->nodeType() != fd::xml::NODE_ELEMENT) return 0;
    auto found = node->getAttribute(text(name));
    if (!found) return 0;
    value = found->c_str();
    return 1;
  });
}

int CRVXMLReader::GetParentNode(const IXMLDOMNode* node, IXMLDOMNode* parent) {
  if (!given(node) || !parent) return 0;
  return guarded([&] {
    *parent = node->parentNode();
    return 1;
  });
}

int CRVXMLReader::GetListByPath(const IXMLDOMNode* node, CQVString path, IXMLDOMNodeList* list) {
  if (!given(node) || !list) return 0;
  return guarded([&] {
    *list = node->selectNodes(text(path));
    return 1;
  });
}

int CRVXMLReader::GetChildrenList(const IXMLDOMNode* node, IXMLDOMNodeList* list) {
  if (!given(node) || !list) return 0;
  return guarded([&] {
    IXMLDOMNodeList children = node->childNodes();
    // Loading keeps blanks that are an element's whole content (they are a
    // value there); as the content of a list they are only the layout of an
    // empty one, written over two lines.
    if (children.length() == 1 && blank_text(children.item(0))) children = IXMLDOMNodeList();
    *list = children;
    return 1;
  });
}

int CRVXMLReader::GetListLength(const IXMLDOMNodeList* list, long* length) {
  if (!list || !length) return 0;
  *length = list->length();
  return 1;
}

int CRVXMLReader::GetNodeAt(const IXMLDOMNodeList* list, int index, IXMLDOMNode* node) {
  if (!list || !node || index < 0 || index >= list->length()) return 0;
  return guarded([&] {
    *node = list->item(index);
    return 1;
  });
}

int CRVXMLReader::GetNodeName(const IXMLDOMNode* node, CQVString& name) {
  if (!given(node)) return 0;
  return guarded([&] {
    name = node->nodeName().c_str();
    return 1;
  });
}

int CRVXMLReader::SaveFile(const CQVString& path) { return SaveFile(path, m_document.get()); }

int CRVXMLReader::SaveFile(const CQVString& path, IXMLDOMDocument* /*document*/) {
  if (!m_document) return -1;
  // The space is measured in the file's folder, or in the nearest folder
  // above it that exists, so that a missing folder fails at the save with
  // its own error.
  std::string folder;
  {
    CQVString f;
    CRVCommonUtility::GetDirectory(path, f);
    folder = f.c_str();
  }
  struct stat st {};
  while (!folder.empty() && folder != "/" && ::stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
    folder.pop_back();  // the closing "/"
    auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  }
  int space = CRVCommonUtility::CheckDiskSpace(folder.c_str(), kSaveSpaceNeeded);
  if (space < 0) return -1;
  if (space == 0) return 112;
  try {
    m_document->save(text(path));
    return 0;
  } catch (const ComError& e) {
    int low = static_cast<int>(static_cast<std::uint32_t>(e.Error()) & 0xFFFFu);
    return low != 0 ? low : -1;
  }
}
