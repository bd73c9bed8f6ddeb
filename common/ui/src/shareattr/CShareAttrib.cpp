/*
 * Builds a tree of attributes from XML and ties its nodes to the values in the reader's property
 * map. The steps run in a fixed order: loadDefinition() reads names and structure, setPMPath()
 * gives each node its path for one device type, loadValue() finds the node behind the path, and
 * the conversion operators of the leaf types read it. Lists and structs own their children and
 * pass each step down to them. A list is defined by a single prototype, which serves as its first
 * item and is cloned for every further one. Load steps return 0 on success, and callers stop at
 * the first other result.
 */
#include "rvcommonui/CShareAttrib.h"

#include "XPathText.h"
#include "common/UiResources.h"
#include "rvcommonui/CSAReader.h"

#include <rvcommon/CRVPropertyMap.h>

#include <algorithm>
#include <string>

using rvcommonui::UiLogger;

// Deletes through the base pointer. Containers call it for their children, and a null pointer is
// harmless, as it is for delete.
void CShareAttrib::Release(CShareAttrib* attribute) { delete attribute; }

CShareAttrib::~CShareAttrib() = default;

// Walks up the parent chain and puts each name in front, so C inside B inside A gives "A.B.C".
// Positions are not part of it: all items of one list have the same full name. The mapping lookup
// and the placeholders in paths both depend on this form.
qvstd::CQVString CShareAttrib::getFullName() const {
  std::string name = m_strName.c_str();
  for (const CShareAttrib* a = m_pParent; a; a = a->m_pParent) name = std::string(a->m_strName.c_str()) + "." + name;
  return name.c_str();
}

// Copies what the definition and the mapping supplied, but neither the value nor the position. A
// clone gets its position from the list's append() and its value from its own loadValue().
void CShareAttrib::copyDefinitionTo(CShareAttrib* copy, CShareAttrib* parent) const {
  copy->m_pParent = parent;
  copy->m_strPMPath = m_strPMPath;
  copy->m_strDisplayName = m_strDisplayName;
  copy->m_strName = m_strName;
}

long CShareAttrib::loadDefinition(CSAReader* reader, const fd::xml::Node& node, CShareAttrib* parent) {
  // Set before anything else, because getFullName() and resolvePath() reach the ancestors through
  // it.
  m_pParent = parent;
  CRVXMLReader& xml = reader->GetXMLReader();
  IXMLDOMNode child;
  if (!xml.GetChildNode(&node, "Name", &child) || !child || !xml.GetNodeValue(&child, m_strName)) {
    UiLogger()->LogWrite(1, "CShareAttrib::loadDefinition: GetChildNode(\"Name\") failed.");
    return NSAResult::kBadFormat;
  }
  IXMLDOMNode display;
  if (!xml.GetChildNode(&node, "DisplayName", &display) || !display || !xml.GetNodeValue(&display, m_strDisplayName)) {
    UiLogger()->LogWrite(1, "CShareAttribList::loadDefinition: GetChildNode(\"DisplayName\") failed.");
    return NSAResult::kBadFormat;
  }
  return NSAResult::kSuccess;
}

// Finds the PMPath whose sibling SAPath equals this attribute's full name. For B inside A that is
// the entry with SAPath "A.B". The result is kSuccess even when no entry matches, and loadValue()
// then treats the empty path as nothing to load.
long CShareAttrib::setPMPath(CSAReader* reader, const fd::xml::Node& mapping) {
  // The attribute's name goes in as a string literal, so that no name can
  // change what the expression selects.
  const std::string query = "./PathMappingList/PathMapping/PMPath[../SAPath = " +
                            rvcommonui::detail::XPathLiteral(getFullName().c_str()) + "]";
  CRVXMLReader& xml = reader->GetXMLReader();
  IXMLDOMNode path;
  qvstd::CQVString text;
  // Without an entry for this device type the attribute has no path (never
  // one left from another device type).
  if (xml.GetChildNode(&mapping, query.c_str(), &path) && path) xml.GetNodeValue(&path, text);
  m_strPMPath = text;
  return NSAResult::kSuccess;
}

// Replaces each "$full name$" in the path by "#" and the position of the ancestor with that full
// name. With an ancestor "A.B" at position 2, "x/$A.B$/y" becomes "x/#2/y". The stored path keeps
// its placeholders, so clones at other positions can resolve it anew.
qvstd::CQVString CShareAttrib::resolvePath() const {
  std::string path = m_strPMPath.c_str();
  size_t pos = 0;
  while (true) {
    const size_t open = path.find('$', pos);
    if (open == std::string::npos) break;
    const size_t close = path.find('$', open + 1);
    // A single "$" without a partner stays in the path as it is.
    if (close == std::string::npos) break;
    const std::string name = path.substr(open + 1, close - open - 1);
    const CShareAttrib* ancestor = m_pParent;
    while (ancestor && std::string(ancestor->getFullName().c_str()) != name) ancestor = ancestor->m_pParent;
    if (!ancestor) {
      // No ancestor has this name, so the text stays and the search goes on behind its closing
      // "$". Without this step the loop would find the same pair forever.
      pos = close + 1;
      continue;
    }
    const std::string placeholder = "$" + name + "$";
    const std::string number = "#" + std::to_string(ancestor->m_nPosition);
    // Replaces all occurrences at once and continues after the inserted number, which holds no "$"
    // itself.
    for (size_t at = path.find(placeholder); at != std::string::npos; at = path.find(placeholder, at + number.size()))
      path.replace(at, placeholder.size(), number);
    pos = open;
  }
  return path.c_str();
}

// Looks up the resolved path and keeps a borrowed pointer to the node; nothing here deletes it. An
// attribute without a path succeeds and leaves m_pValue alone, which lets a container without a
// node of its own go on to its children. A missing map counts as a path not found.
long CShareAttrib::loadValue(CSAReader* reader) {
  if (m_strPMPath.empty()) return NSAResult::kSuccess;
  const qvstd::CQVString path = resolvePath();
  CRVPropertyMap* map = reader->GetPropertyMap();
  m_pValue = map ? map->getNodeByPath(map, path) : nullptr;
  if (m_pValue) return NSAResult::kSuccess;
  UiLogger()->LogWrite(1, "CShareAttrib::loadValue: Fail to locate the PropertyMap with path=%s.", path.c_str());
  return NSAResult::kPathNotFound;
}

// The caller owns the copy until it is appended to a container.
CShareAttrib* CShareAttribString::CloneDefinition(CShareAttrib* parent) const {
  auto* copy = new CShareAttribString;
  copyDefinitionTo(copy, parent);
  return copy;
}

CShareAttrib* CShareAttribBool::CloneDefinition(CShareAttrib* parent) const {
  auto* copy = new CShareAttribBool;
  copyDefinitionTo(copy, parent);
  return copy;
}

CShareAttrib* CShareAttribLong::CloneDefinition(CShareAttrib* parent) const {
  auto* copy = new CShareAttribLong;
  copyDefinitionTo(copy, parent);
  return copy;
}

// Throws the long 13 when no node was loaded and 11 when the node is not a string. The caller has
// to catch a long, not an exception class.
CShareAttribString::operator qvstd::CQVString() const {
  if (!m_pValue) {
    UiLogger()->LogWrite(1, "CShareAttribString::operator qvstd::CQVString () failed: m_pValue == NULL.");
    throw 13L;
  }
  auto* node = m_pValue->getPropertyMapString();
  if (m_pValue->getType() != CRVPropertyMap::String || !node) {
    UiLogger()->LogWrite(1,
                         "CShareAttribString::operator qvstd::CQVString () failed: m_pValue->getType() != "
                         "CRVPropertyMap::kString.");
    throw 11L;
  }
  return node->getValue();
}

// Accepts signed and unsigned numbers and times. If the accessor for the reported type gives null,
// the break leads to the same log line and throw as an unsuitable type.
CShareAttribLong::operator long() const {
  if (!m_pValue) {
    UiLogger()->LogWrite(1, "CShareAttribLong::operator long() failed: m_pValue == NULL.");
    throw 13L;
  }
  switch (m_pValue->getType()) {
    case CRVPropertyMap::NumberSigned:
      if (auto* n = m_pValue->getPropertyMapNumberSigned()) return static_cast<long>(n->getValue());
      break;
    case CRVPropertyMap::NumberUnsigned:
      if (auto* n = m_pValue->getPropertyMapNumberUnsigned()) return static_cast<long>(n->getValue());
      break;
    case CRVPropertyMap::Time:
      if (auto* n = m_pValue->getPropertyMapTime()) return static_cast<long>(n->getValue());
      break;
    default: break;
  }
  UiLogger()->LogWrite(1, "CShareAttribLong::operator long() failed: m_pValue->getType() return bad format.");
  throw 11L;
}

// Only a Boolean node is accepted. A number is not turned into true or false but throws 11, and a
// missing node throws 13.
CShareAttribBool::operator bool() const {
  if (!m_pValue) {
    UiLogger()->LogWrite(1, "CShareAttribBool::operator bool() failed: m_pValue == NULL.");
    throw 13L;
  }
  auto* node = m_pValue->getPropertyMapBool();
  if (m_pValue->getType() != CRVPropertyMap::Boolean || !node) {
    UiLogger()->LogWrite(1, "CShareAttribBool::operator bool() failed: m_pValue->getType() != CRVPropertyMap::kBool.");
    throw 11L;
  }
  return node->getValue();
}

CShareAttribList::~CShareAttribList() {
  for (CShareAttrib* c : m_children) Release(c);
}

// The index counts from 0, while m_nPosition counts from 1: the item at index 0 has position 1. An
// index outside the list throws the long 1413.
CShareAttrib* CShareAttribList::operator[](long index) const {
  if (index < 0 || index >= length()) throw 1413L;
  return m_children[static_cast<size_t>(index)];
}

// Takes ownership of the child. The position is read after the push, so the first child gets 1,
// the number that resolvePath() writes into paths.
void CShareAttribList::append(CShareAttrib* child) {
  m_children.push_back(child);
  child->m_nPosition = length();
}

// Takes the pointer out without deleting it, so the caller owns the child again. The other
// positions are not renumbered, which is enough for loadValue(), as it removes the last item only.
void CShareAttribList::remove(CShareAttrib* child) {
  m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

// Reads the names first, then the one ShareAttribute under Definition that describes the items. It
// becomes the first child and later the pattern for the others.
long CShareAttribList::loadDefinition(CSAReader* reader, const fd::xml::Node& node, CShareAttrib* parent) {
  const long base = CShareAttrib::loadDefinition(reader, node, parent);
  if (base != 0) return base;
  CRVXMLReader& xml = reader->GetXMLReader();
  IXMLDOMNode definition, prototype_node;
  if (!xml.GetChildNode(&node, "Definition", &definition) || !definition) {
    UiLogger()->LogWrite(1, "CShareAttribList::loadDefinition: GetChildNode(\"Definition\") failed.");
    return NSAResult::kBadFormat;
  }
  if (!xml.GetChildNode(&definition, "ShareAttribute", &prototype_node) || !prototype_node) {
    UiLogger()->LogWrite(1, "CShareAttribList::loadDefinition: GetChildNode(\"ShareAttribute\") failed.");
    return NSAResult::kBadFormat;
  }
  CShareAttrib* prototype = reader->CreateSAFrmNode(prototype_node);
  if (!prototype) return NSAResult::kBadFormat;
  const long loaded = prototype->loadDefinition(reader, prototype_node, this);
  if (loaded != 0) {
    // The prototype is not in m_children yet, so the destructor would not reach it.
    Release(prototype);
    return loaded;
  }
  append(prototype);
  return NSAResult::kSuccess;
}

// The base call always returns kSuccess, so its result needs no check. This has to run before
// loadValue(), whose clones take over the paths of the prototype.
long CShareAttribList::setPMPath(CSAReader* reader, const fd::xml::Node& mapping) {
  CShareAttrib::setPMPath(reader, mapping);
  for (CShareAttrib* c : m_children) {
    const long r = c->setPMPath(reader, mapping);
    if (r != 0) return r;
  }
  return NSAResult::kSuccess;
}

// Clones the first child only, even when the list has been filled. The copy thus starts again with
// one prototype, which loadValue() requires.
CShareAttrib* CShareAttribList::CloneDefinition(CShareAttrib* parent) const {
  auto* copy = new CShareAttribList;
  copyDefinitionTo(copy, parent);
  if (!m_children.empty()) {
    CShareAttrib* prototype = m_children.front()->CloneDefinition(copy);
    if (!prototype) {
      Release(copy);
      return nullptr;
    }
    copy->append(prototype);
  }
  return copy;
}

// Fills the list by loading the prototype as item 1 and then appending clones until one no longer
// loads. If items 1 and 2 load and item 3 does not, the list ends with length 2. A failure of item
// 1 is returned to the caller.
long CShareAttribList::loadValue(CSAReader* reader) {
  const long base = CShareAttrib::loadValue(reader);
  if (base != 0) return base;
  if (m_children.empty()) return NSAResult::kSuccess;
  // A list that has already grown beyond its prototype is not filled a second time.
  if (m_children.size() > 1) return NSAResult::kAlreadyInitialized;
  const long first = m_children.front()->loadValue(reader);
  if (first != 0) return first;
  std::vector<const CRVPropertyMap*> previous;
  m_children.front()->collectValues(previous);
  while (true) {
    CShareAttrib* item = m_children.front()->CloneDefinition(this);
    if (!item) return NSAResult::kNotEnoughMemory;
    // Has to come before loadValue(), since it sets the position that goes into the paths below
    // the item.
    append(item);
    std::vector<const CRVPropertyMap*> values;
    // Failure is the usual end of a list, so the message about a path not found is logged here in
    // normal operation too.
    const bool loaded = item->loadValue(reader) == 0;
    if (loaded) item->collectValues(values);
    // The list ends at the first item that does not load, and also at one
    // that reads the very nodes of the item before it (its paths do not
    // depend on its position), which would otherwise grow without end.
    if (!loaded || values == previous) {
      // Taken out before it is deleted, otherwise the list's destructor would delete it again.
      remove(item);
      Release(item);
      return NSAResult::kSuccess;
    }
    previous = std::move(values);
  }
}

CShareAttribStruct::~CShareAttribStruct() {
  for (CShareAttrib* m : m_members) Release(m);
}

// Compares the short name, not the full one, and returns the first match. An unknown name gives
// null, whereas an index out of range throws.
CShareAttrib* CShareAttribStruct::operator[](const qvstd::CQVString& name) const {
  for (CShareAttrib* m : m_members)
    if (m->getName() == name) return m;
  return nullptr;
}

CShareAttrib* CShareAttribStruct::operator[](long index) const {
  if (index < 0 || index >= length()) throw 1413L;
  return m_members[static_cast<size_t>(index)];
}

// Takes ownership but, unlike the list's append(), sets no position.
void CShareAttribStruct::append(CShareAttrib* member) { m_members.push_back(member); }

// Creates the members in the order of the XML list. When one fails, those already appended stay in
// the struct and are freed by its destructor; the failing one is released here.
long CShareAttribStruct::loadDefinition(CSAReader* reader, const fd::xml::Node& node, CShareAttrib* parent) {
  const long base = CShareAttrib::loadDefinition(reader, node, parent);
  if (base != 0) return base;
  CRVXMLReader& xml = reader->GetXMLReader();
  IXMLDOMNode definition, member_node;
  if (!xml.GetChildNode(&node, "Definition", &definition) || !definition) {
    UiLogger()->LogWrite(1, "CShareAttribStruct::loadDefinition: GetChildNode(\"Definition\") failed.");
    return NSAResult::kBadFormat;
  }
  if (!xml.GetChildNode(&definition, "Member", &member_node) || !member_node) {
    UiLogger()->LogWrite(1, "CShareAttribStruct::loadDefinition: GetChildNode(\"Member\") failed.");
    return NSAResult::kBadFormat;
  }
  IXMLDOMNodeList list;
  if (!xml.GetListByPath(&member_node, "ShareAttribute", &list)) {
    UiLogger()->LogWrite(1, "CShareAttribStruct::loadDefinition: GetListByPath(\"ShareAttribute\") failed.");
    return NSAResult::kBadFormat;
  }
  long count = 0;
  if (!xml.GetListLength(&list, &count)) {
    UiLogger()->LogWrite(1, "CShareAttribStruct::loadDefinition: GetListLength failed.");
    return NSAResult::kBadFormat;
  }
  for (long i = 0; i < count; ++i) {
    IXMLDOMNode child;
    if (!xml.GetNodeAt(&list, static_cast<int>(i), &child) || !child) return NSAResult::kReadFault;
    CShareAttrib* member = reader->CreateSAFrmNode(child);
    if (!member) return NSAResult::kBadFormat;
    const long loaded = member->loadDefinition(reader, child, this);
    if (loaded != 0) {
      Release(member);
      return loaded;
    }
    append(member);
  }
  return NSAResult::kSuccess;
}

long CShareAttribStruct::setPMPath(CSAReader* reader, const fd::xml::Node& mapping) {
  CShareAttrib::setPMPath(reader, mapping);
  for (CShareAttrib* m : m_members) {
    const long r = m->setPMPath(reader, mapping);
    if (r != 0) return r;
  }
  return NSAResult::kSuccess;
}

// Each member is cloned with the copy as its parent, so that names and placeholders resolve within
// the new tree. Releasing the copy also frees the members it already has.
CShareAttrib* CShareAttribStruct::CloneDefinition(CShareAttrib* parent) const {
  auto* copy = new CShareAttribStruct;
  copyDefinitionTo(copy, parent);
  for (CShareAttrib* m : m_members) {
    CShareAttrib* member = m->CloneDefinition(copy);
    if (!member) {
      Release(copy);
      return nullptr;
    }
    copy->append(member);
  }
  return copy;
}

// Stops at the first member that fails. For a struct used as a list item, a single member with an
// unresolvable path therefore ends the list at that item.
long CShareAttribStruct::loadValue(CSAReader* reader) {
  const long base = CShareAttrib::loadValue(reader);
  if (base != 0) return base;
  for (CShareAttrib* m : m_members) {
    const long r = m->loadValue(reader);
    if (r != 0) return r;
  }
  return NSAResult::kSuccess;
}

// Adds the own node first and then those of the children in order. The fixed order lets the list's
// loadValue() compare two items by comparing their vectors. Entries may be null, as containers
// often have no path.
void CShareAttribList::collectValues(std::vector<const CRVPropertyMap*>& out) const {
  out.push_back(m_pValue);
  for (CShareAttrib* c : m_children) c->collectValues(out);
}

void CShareAttribStruct::collectValues(std::vector<const CRVPropertyMap*>& out) const {
  out.push_back(m_pValue);
  for (CShareAttrib* m : m_members) m->collectValues(out);
}
