/*
 * Implements the base node of a property tree and its leaf classes. The base answers each
 * getPropertyMap... down-cast with null and a leaf overrides the one for its own class, so a
 * caller learns the class by testing the pointer. Parent links lead upwards and serve to build
 * full paths, while getNodeByPath goes down from a root by child name. The string leaf also
 * carries an optional pair of unreadable texts, one for the current and one for the origin value,
 * each dropped when its value changes.
 */
#include "rvcommon/CRVPropertyMap.h"

#include "rvcommon/CRVPropertyMapService.h"

#include <vector>

using qvstd::CQVString;

CRVPropertyMap::CRVPropertyMap() = default;

CRVPropertyMap::CRVPropertyMap(EAttributeType type, EStateType state, EPrivilegeType privilege, const CQVString& name)
    : m_type(type), m_state(state), m_privilege(privilege), m_name(name) {}

// The copy starts without a parent, because it is not yet in any container; the container that
// takes it in sets the link.
CRVPropertyMap::CRVPropertyMap(const CRVPropertyMap& other)
    : m_type(other.m_type),
      m_state(other.m_state),
      m_privilege(other.m_privilege),
      m_name(other.m_name),
      m_parent(nullptr),
      m_settingResult(other.m_settingResult) {}

CRVPropertyMap::~CRVPropertyMap() = default;

// The parent link is left alone: the node takes over the content but stays where it is in its own
// tree.
CRVPropertyMap& CRVPropertyMap::operator=(const CRVPropertyMap& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_state = other.m_state;
  m_privilege = other.m_privilege;
  m_name = other.m_name;
  m_settingResult = other.m_settingResult;
  return *this;
}

CRVPropertyMap::EStateType CRVPropertyMap::getState() const { return m_state; }
void CRVPropertyMap::setState(EStateType state) { m_state = state; }
CRVPropertyMap::EPrivilegeType CRVPropertyMap::getPrivilege() const { return m_privilege; }
void CRVPropertyMap::setPrivilege(EPrivilegeType privilege) { m_privilege = privilege; }
CRVPropertyMap::ESettingResultType CRVPropertyMap::getSettingResult() const { return m_settingResult; }
void CRVPropertyMap::setSettingResult(ESettingResultType result) { m_settingResult = result; }
CRVPropertyMapListOrStruct* CRVPropertyMap::getParentPropertyMap() const { return m_parent; }
void CRVPropertyMap::setParentPropertyMap(CRVPropertyMapListOrStruct* parent) { m_parent = parent; }
CRVPropertyMapBool* CRVPropertyMap::getPropertyMapBool() { return nullptr; }
CRVPropertyMapNumberUnsigned* CRVPropertyMap::getPropertyMapNumberUnsigned() { return nullptr; }
CRVPropertyMapNumberSigned* CRVPropertyMap::getPropertyMapNumberSigned() { return nullptr; }
CRVPropertyMapBinary* CRVPropertyMap::getPropertyMapBinary() { return nullptr; }
CRVPropertyMapTime* CRVPropertyMap::getPropertyMapTime() { return nullptr; }
CRVPropertyMapString* CRVPropertyMap::getPropertyMapString() { return nullptr; }
CRVPropertyMapListOrStruct* CRVPropertyMap::getPropertyMapListOrStruct() { return nullptr; }
CRVPropertyMapOther* CRVPropertyMap::getPropertyMapOther() { return nullptr; }

// Cuts at the first mark: "Item#3" with "#" gives "Item". A null or empty mark, or one that does
// not occur, gives back the whole text.
CQVString CRVPropertyMap::getSubstrBeforeChar(CQVString text, const char* mark) {
  auto pos = text.find(mark ? mark : "");
  if (!mark || !*mark || pos == CQVString::npos) return text;
  CQVString out;
  text.substr(out, 0, pos);
  return out;
}

CQVString CRVPropertyMap::getAttrNameWithoutNo() const { return getSubstrBeforeChar(m_name, "#"); }

// Goes up the parent links and puts each name in front. For a node Item#2 in Items in Root, PATH
// becomes "Items", then "Root/Items", and the result is "Root/Items/Item#2".
CQVString CRVPropertyMap::getFullPath() const {
  CQVString path;
  // An empty PATH cannot stand for "no parent yet", since a parent may have an empty name; hence
  // the separate flag.
  bool first = true;
  for (const CRVPropertyMap* p = m_parent; p; p = p->getParentPropertyMap()) {
    path = first ? p->m_name : p->m_name + "/" + path;
    first = false;
  }
  return first ? m_name : path + "/" + m_name;
}

// Items of one list that differ only in their number get the same path here. Such a path does not
// lead back to a numbered node, as getNodeByPath compares full names.
CQVString CRVPropertyMap::getFullPathWithoutNo() const {
  CQVString path;
  bool first = true;
  for (const CRVPropertyMap* p = m_parent; p; p = p->getParentPropertyMap()) {
    path = first ? p->getAttrNameWithoutNo() : p->getAttrNameWithoutNo() + "/" + path;
    first = false;
  }
  return first ? getAttrNameWithoutNo() : path + "/" + getAttrNameWithoutNo();
}

CRVPropertyMap* CRVPropertyMap::getNodeByPath(CRVPropertyMap* root, const CQVString& path) {
  if (!root) return nullptr;
  std::vector<CQVString> segments = CRVPropertyMapService::parsePath(path, "/");
  // The path has to start with the name of ROOT itself, so "Root/Items" is looked up from Root,
  // not from its parent.
  if (segments.empty() || segments[0] != root->m_name) return nullptr;
  CRVPropertyMap* node = root;
  for (size_t i = 1; i < segments.size(); ++i) {
    CRVPropertyMapListOrStruct* container = node->getPropertyMapListOrStruct();
    // Segments remain but this node is a leaf, so the path leads nowhere.
    if (!container) return nullptr;
    node = container->find(segments[i]);
    if (!node) return nullptr;
  }
  return node;
}

CRVPropertyMap* CRVPropertyMap::getNodeByPath(const CQVString& path) { return getNodeByPath(this, path); }

// Leaves: their destructors and down-casts.
CRVPropertyMapString::~CRVPropertyMapString() = default;
CRVPropertyMapString* CRVPropertyMapString::getPropertyMapString() { return this; }

// A change puts a new object in place instead of writing into the old one, so another holder of
// the same pair is not affected. The new pair is built before the old one is released, which lets
// callers pass references into the old pair. Two empty texts leave no pair at all.
void CRVPropertyMapString::keepUnreadable(const qvstd::CQVString& stored, const qvstd::CQVString& stored_origin) {
  if (stored.empty() && stored_origin.empty()) m_unreadable.reset();
  else m_unreadable = std::make_shared<const Unreadable>(Unreadable{stored, stored_origin});
}

const qvstd::CQVString& CRVPropertyMapString::getUnreadable() const {
  // Gives the returned reference something lasting to point to when no pair is kept.
  static const qvstd::CQVString none;
  return m_unreadable ? m_unreadable->value : none;
}

const qvstd::CQVString& CRVPropertyMapString::getUnreadableOrigin() const {
  static const qvstd::CQVString none;
  return m_unreadable ? m_unreadable->origin : none;
}

void CRVPropertyMapString::setValue(const qvstd::CQVString& value) {
  // Has to run before the base setter, while m_value still holds the old value to compare with.
  // Setting an equal value keeps the unreadable text, and the origin half stays in either case.
  if (m_unreadable && value != m_value) keepUnreadable(qvstd::CQVString(), m_unreadable->origin);
  LeafValue::setValue(value);
}

void CRVPropertyMapString::setValueOrigin(const qvstd::CQVString& value) {
  // The mirror of setValue: a changed origin value drops only the origin half.
  if (m_unreadable && value != m_valueOrigin) keepUnreadable(m_unreadable->value, qvstd::CQVString());
  LeafValue::setValueOrigin(value);
}

void CRVPropertyMapString::setValueAndMaintenanceState(const qvstd::CQVString& value) {
  if (m_unreadable && value != m_value) keepUnreadable(qvstd::CQVString(), m_unreadable->origin);
  LeafValue::setValueAndMaintenanceState(value);
}
CRVPropertyMapBool::~CRVPropertyMapBool() = default;
CRVPropertyMapBool* CRVPropertyMapBool::getPropertyMapBool() { return this; }
CRVPropertyMapNumberSigned::~CRVPropertyMapNumberSigned() = default;
CRVPropertyMapNumberSigned* CRVPropertyMapNumberSigned::getPropertyMapNumberSigned() { return this; }
CRVPropertyMapNumberUnsigned::~CRVPropertyMapNumberUnsigned() = default;
CRVPropertyMapNumberUnsigned* CRVPropertyMapNumberUnsigned::getPropertyMapNumberUnsigned() { return this; }
CRVPropertyMapTime::~CRVPropertyMapTime() = default;
CRVPropertyMapTime* CRVPropertyMapTime::getPropertyMapTime() { return this; }
CRVPropertyMapBinary::~CRVPropertyMapBinary() = default;
CRVPropertyMapBinary* CRVPropertyMapBinary::getPropertyMapBinary() { return this; }
