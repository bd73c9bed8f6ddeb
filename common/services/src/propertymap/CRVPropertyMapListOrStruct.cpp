/*
 * Implements the container node for Lists and Structures, which keeps its children in order and
 * owns them. Nodes inserted into a List get a running number after "#", whereas copying brings
 * children in under the names they have. Assignment copies each child through copy_of, which
 * assigns nested containers in turn, so a copy shares no nodes with its source. States move both
 * ways: refreshState derives a container's state from its children, and setAllNodeState pushes one
 * down.
 */
#include "rvcommon/CRVPropertyMap.h"

#include <memory>
#include <string>

using qvstd::CQVString;

namespace {

// A new node of the class TYPE names, assigned from SOURCE (deep for List
// and Structure); null for a type outside String..Structure.
CRVPropertyMap* copy_of(CRVPropertyMap* source) {
  // Call copyable first: the branches below dereference the down-cast without testing it.
  switch (source->getType()) {
    case CRVPropertyMap::String: {
      auto* n = new CRVPropertyMapString;
      *n = *source->getPropertyMapString();
      return n;
    }
    case CRVPropertyMap::Boolean: {
      auto* n = new CRVPropertyMapBool;
      *n = *source->getPropertyMapBool();
      return n;
    }
    case CRVPropertyMap::NumberSigned: {
      auto* n = new CRVPropertyMapNumberSigned;
      *n = *source->getPropertyMapNumberSigned();
      return n;
    }
    case CRVPropertyMap::NumberUnsigned: {
      auto* n = new CRVPropertyMapNumberUnsigned;
      *n = *source->getPropertyMapNumberUnsigned();
      return n;
    }
    case CRVPropertyMap::Time: {
      auto* n = new CRVPropertyMapTime;
      *n = *source->getPropertyMapTime();
      return n;
    }
    case CRVPropertyMap::Binary: {
      auto* n = new CRVPropertyMapBinary;
      *n = *source->getPropertyMapBinary();
      return n;
    }
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure: {
      // Starts out as a List; the assignment then brings the source's real type, so one branch
      // serves both.
      auto* n = new CRVPropertyMapListOrStruct;
      *n = *source->getPropertyMapListOrStruct();
      return n;
    }
    default:
      return nullptr;
  }
}

// A node whose type names a class but whose down-cast does not match it
// (a foreign subclass) is left out of copies like a node of no known type.
bool copyable(CRVPropertyMap* n) {
  switch (n->getType()) {
    case CRVPropertyMap::String: return n->getPropertyMapString() != nullptr;
    case CRVPropertyMap::Boolean: return n->getPropertyMapBool() != nullptr;
    case CRVPropertyMap::NumberSigned: return n->getPropertyMapNumberSigned() != nullptr;
    case CRVPropertyMap::NumberUnsigned: return n->getPropertyMapNumberUnsigned() != nullptr;
    case CRVPropertyMap::Time: return n->getPropertyMapTime() != nullptr;
    case CRVPropertyMap::Binary: return n->getPropertyMapBinary() != nullptr;
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure: return n->getPropertyMapListOrStruct() != nullptr;
    default: return false;
  }
}

}  // namespace

CRVPropertyMapListOrStruct::CRVPropertyMapListOrStruct() : CRVPropertyMap(List, Origin, ReadWrite, CQVString()) {}

// Any type other than Structure becomes List here, while the constructor with a name takes the
// type as given.
CRVPropertyMapListOrStruct::CRVPropertyMapListOrStruct(EAttributeType type)
    : CRVPropertyMap(type == Structure ? Structure : List, Origin, ReadWrite, CQVString()) {}

CRVPropertyMapListOrStruct::CRVPropertyMapListOrStruct(EAttributeType type, const CQVString& name)
    : CRVPropertyMap(type, Origin, ReadWrite, name) {}

CRVPropertyMapListOrStruct::CRVPropertyMapListOrStruct(const CRVPropertyMapListOrStruct& other)
    : CRVPropertyMap(other) {
  *this = other;
}

CRVPropertyMapListOrStruct::~CRVPropertyMapListOrStruct() { clear_all(); }

CRVPropertyMapListOrStruct& CRVPropertyMapListOrStruct::operator=(const CRVPropertyMapListOrStruct& other) {
  // Without this test clear_all would delete the very children that are about to be copied.
  if (this == &other) return *this;
  CRVPropertyMap::operator=(other);
  // Taken over because appendWithoutNo does not count. A copy of Item#1 and Item#2 with the
  // counter at 2 thus numbers its next item #3, like the source.
  m_childrenCount = other.m_childrenCount;
  clear_all();
  m_children.reserve(other.m_children.size());
  for (CRVPropertyMap* child : other.m_children) {
    // Children left out here make the copy shorter than the source.
    if (!child || !copyable(child)) continue;
    // append would rename the child in a List, for example Item#1 to Item#3 with the counter at 2.
    appendWithoutNo(copy_of(child));
  }
  return *this;
}

CRVPropertyMapListOrStruct* CRVPropertyMapListOrStruct::getPropertyMapListOrStruct() { return this; }

CRVPropertyMap* CRVPropertyMapListOrStruct::operator[](unsigned index) const {
  return index < m_children.size() ? m_children[index] : nullptr;
}

// Ownership passes to the caller. The counter is not lowered, so after #3 is removed as the
// highest number the next item becomes #4.
CRVPropertyMap* CRVPropertyMapListOrStruct::remove(unsigned index) {
  if (index >= m_children.size()) return nullptr;
  CRVPropertyMap* node = m_children[index];
  m_children.erase(m_children.begin() + index);
  return node;
}

// Compares the full name, number included; the first of several equal names wins.
CRVPropertyMap* CRVPropertyMapListOrStruct::find(const CQVString& name) const {
  for (CRVPropertyMap* c : m_children)
    if (c && c->getAttrName() == name) return c;
  return nullptr;
}

CRVPropertyMap* CRVPropertyMapListOrStruct::find(const CQVString& name, EAttributeType type) const {
  for (CRVPropertyMap* c : m_children)
    if (c && c->getType() == type && c->getAttrName() == name) return c;
  return nullptr;
}

int CRVPropertyMapListOrStruct::findIndex(const CQVString& name) const {
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i] && m_children[i]->getAttrName() == name) return static_cast<int>(i);
  return -1;
}

CRVPropertyMap* CRVPropertyMapListOrStruct::findAndRemove(const CQVString& name) {
  int index = findIndex(name);
  return index < 0 ? nullptr : remove(static_cast<unsigned>(index));
}

// Gives the identity child of a Structure as text, so that string and number identities can be
// compared alike. The result is empty when ITEM is no Structure or has no usable child of that
// name.
const CQVString CRVPropertyMapListOrStruct::getStructIdentityValueStr(CRVPropertyMap* item,
                                                                     const CQVString& identity_name) const {
  if (!item || item->getType() != Structure) return CQVString();
  CRVPropertyMapListOrStruct* s = item->getPropertyMapListOrStruct();
  if (!s) return CQVString();
  for (CRVPropertyMap* c : s->m_children) {
    if (!c || c->getAttrName() != identity_name) continue;
    switch (c->getType()) {
      case String:
        if (auto* v = c->getPropertyMapString()) return v->getValue();
        break;
      case NumberUnsigned:
        // The value passes through a signed 32-bit number, so 4294967295 yields "-1"; a text to be
        // compared with it must be formed the same way.
        if (auto* v = c->getPropertyMapNumberUnsigned())
          return std::to_string(static_cast<std::int32_t>(v->getValue())).c_str();
        break;
      case NumberSigned:
        if (auto* v = c->getPropertyMapNumberSigned()) return std::to_string(v->getValue()).c_str();
        break;
      default:
        break;
    }
  }
  return CQVString();
}

// Ignores the number in NAME and in the children: asked for User#7 with identity value 42, it
// finds User#2 if that one holds 42. An empty IDENTITY_VALUE also matches a child that yields no
// identity.
CRVPropertyMap* CRVPropertyMapListOrStruct::findSubStruct(const CQVString& name, const CQVString& identity_name,
                                                          const CQVString& identity_value) const {
  CQVString wanted = getSubstrBeforeChar(name, "#");
  for (CRVPropertyMap* c : m_children) {
    if (!c || c->getAttrNameWithoutNo() != wanted) continue;
    if (getStructIdentityValueStr(c, identity_name) == identity_value) return c;
  }
  return nullptr;
}

void CRVPropertyMapListOrStruct::appendNoAfterAttrName(CRVPropertyMap* node) {
  CQVString name = node->getAttrName();
  // Cuts at the last "#", so only the final number is replaced: with the counter at 2, "Item#5"
  // becomes "Item#3" and "a#1#5" becomes "a#1#3".
  auto hash = name.rfind('#');
  if (hash != CQVString::npos) {
    CQVString cut;
    name.substr(cut, 0, hash);
    name = cut;
  }
  ++m_childrenCount;
  node->setAttrName(name + "#" + std::to_string(m_childrenCount).c_str());
}

bool CRVPropertyMapListOrStruct::append(CRVPropertyMap* node) { return insertAt(count(), node); }

bool CRVPropertyMapListOrStruct::appendWithoutNo(CRVPropertyMap* node) {
  if (!node) return false;
  node->setParentPropertyMap(this);
  m_children.push_back(node);
  return true;
}

bool CRVPropertyMapListOrStruct::insertAt(unsigned index, CRVPropertyMap* node) {
  // On false the node has not been touched and still belongs to the caller; on true the container
  // owns it.
  if (!node || index > m_children.size()) return false;
  // The number comes from the counter, not from the position: a node put in front of #1 and #2
  // becomes #3. Members of a Structure keep their names.
  if (m_type == List) appendNoAfterAttrName(node);
  node->setParentPropertyMap(this);
  m_children.insert(m_children.begin() + index, node);
  return true;
}

// Nested containers free their own children in their destructors, so the whole subtree goes. The
// number counter stays as it is.
void CRVPropertyMapListOrStruct::clear_all() {
  for (CRVPropertyMap* c : m_children) delete c;
  m_children.clear();
}

bool CRVPropertyMapListOrStruct::refreshState(CRVPropertyMapListOrStruct* node) {
  if (!node) return false;
  // A List that was itself marked Added or Deleted keeps that state, and its children are not
  // visited.
  if (node->m_type == List && (node->m_state == Added || node->m_state == Deleted)) return true;
  // Also guarantees at least one child below; with none, the test of DELETED against N would be 0
  // == 0 and report Deleted.
  if (node->m_children.empty()) {
    node->m_state = Origin;
    return true;
  }
  size_t modified = 0, added = 0, deleted = 0;
  for (CRVPropertyMap* c : node->m_children) {
    if (!c) return false;
    if (c->getType() == List || c->getType() == Structure) {
      // Nested containers come first, since their state is read and counted right after.
      if (CRVPropertyMapListOrStruct* sub = c->getPropertyMapListOrStruct()) refreshState(sub);
    }
    switch (c->getState()) {
      case TemporarilyModified: ++modified; break;
      case Added: ++added; break;
      case Deleted: ++deleted; break;
      default: break;
    }
  }
  const size_t n = node->m_children.size();
  EStateType state = Origin;
  // The container is Deleted or Added only if all its children are. Three added out of three give
  // Added; two added and one unchanged give TemporarilyModified.
  if (deleted == n) state = Deleted;
  else if (added == n) state = Added;
  else if (modified + added + deleted > 0) state = TemporarilyModified;
  // For a List, children that are all new or all deleted mean changed content, not a new or
  // deleted List.
  if (node->m_type == List && (state == Added || state == Deleted)) state = TemporarilyModified;
  node->m_state = state;
  return true;
}

bool CRVPropertyMapListOrStruct::refreshState() { return refreshState(this); }

CRVPropertyMap::EStateType CRVPropertyMapListOrStruct::getAndRefreshState() {
  refreshState(this);
  return getState();
}

void CRVPropertyMapListOrStruct::setAllNodeState(EStateType state) {
  setState(state);
  // A modified container does not imply that each child was modified, so this state stays on the
  // container itself. Other states go down the whole subtree.
  if (state == TemporarilyModified) return;
  for (CRVPropertyMap* c : m_children) {
    if (!c) continue;
    if (CRVPropertyMapListOrStruct* sub = c->getPropertyMapListOrStruct()) sub->setAllNodeState(state);
    else c->setState(state);
  }
}

// Differs from setAllNodeState for TemporarilyModified: the direct children are marked too. Deeper
// nodes are not, as setAllNodeState stops at the nested container.
void CRVPropertyMapListOrStruct::setAllNodeStateTM(EStateType state) {
  setState(state);
  for (CRVPropertyMap* c : m_children) {
    if (!c) continue;
    c->setState(state);
    if (CRVPropertyMapListOrStruct* sub = c->getPropertyMapListOrStruct()) sub->setAllNodeState(state);
  }
}
