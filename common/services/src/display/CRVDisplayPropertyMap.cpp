/*
 * Holds a tree of nodes for display: text scalars, lists and structures, where a container owns
 * its children and deletes them. The list and structure classes share one set of child operations,
 * made by a macro over the helpers in the unnamed namespace, so insertion, removal and state
 * refresh follow the same rules in both. Nodes are addressed by slash-separated paths of names.
 * Lists can be sorted by a column of their items and structures by the priority of their members.
 * State flows upward: a container derives its own from its children's.
 */
#include "rvcommon/CRVDisplayPropertyMap.h"

#include "rvcommon/CRVPropertyMapService.h"

#include <mfcstd/COleDateTime.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

using qvstd::CQVString;
using DPM = CRVDisplayPropertyMap;
using DPMString = CRVDisplayPropertyMapString;
using DPMList = CRVDisplayPropertyMapList;
using DPMStruct = CRVDisplayPropertyMapStruct;

namespace {

using Children = std::vector<DPM*>;

DPM* child_at(const Children& children, unsigned index) {
  return index < children.size() ? children[index] : nullptr;
}

// Linear search for the first child of that name; with duplicates the later ones stay hidden. Null
// children are stepped over but still count in the index returned, so the result can be used
// directly on CHILDREN.
int index_of(const Children& children, const CQVString& name) {
  const auto length = name.length();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!children[i]) continue;
    const CQVString& other = children[i]->getAttrName();
    if (other.length() == length && other == name) return static_cast<int>(i);
  }
  return -1;
}

// Unlinks a child without deleting it; from here on the caller owns the node. Later children move
// down by one index, so a loop that removes must look at the same index again.
DPM* take(Children& children, unsigned index) {
  if (index >= children.size()) return nullptr;
  DPM* node = children[index];
  children.erase(children.begin() + index);
  return node;
}

// Room taken at a container's first child: most lists and structures hold a
// few children, and growing one by one from nothing costs an allocation
// and a copy at each of the first doublings.
constexpr std::size_t kFirstCapacity = 4;

// Takes ownership of NODE when it returns true; on false (null node, or an index beyond the end)
// nothing has changed and the caller still owns it. An index equal to the count appends: with 3
// children, 3 is accepted and 4 refused.
bool insert(DPM* owner, Children& children, unsigned index, DPM* node) {
  if (!node || index > children.size()) return false;
  node->setParentDisplayPropertyMap(owner);
  if (children.capacity() == 0) children.reserve(kFirstCapacity);
  children.insert(children.begin() + index, node);
  return true;
}

void delete_all(Children& children) {
  for (DPM* node : children) delete node;
  children.clear();
}

// Replaces CHILDREN of OWNER by deep copies of SOURCE's, by kind; other
// kinds are not copied.
void copy_children(DPM* owner, Children& children, const Children& source) {
  delete_all(children);
  for (DPM* node : source) {
    if (!node) continue;
    DPM* copy = nullptr;
    // The copy constructor of a list or structure comes back here through its operator=, which is
    // how the copy reaches the deeper levels. insert then makes OWNER the parent of the copy.
    if (DPMString* s = node->getDisplayPropertyMapString()) copy = new DPMString(*s);
    else if (DPMList* l = node->getDisplayPropertyMapList()) copy = new DPMList(*l);
    else if (DPMStruct* t = node->getDisplayPropertyMapStruct()) copy = new DPMStruct(*t);
    if (copy) insert(owner, children, static_cast<unsigned>(children.size()), copy);
  }
}

// Works from the leaves up: child containers recompute their state first, and OWNER's is then
// derived from the counts. With 2 children, Added and Added give Added, Added and Deleted give
// TemporarilyModified, Origin and Origin give Origin. An empty container becomes Origin whatever
// it held before. A null child ends the pass with false and OWNER's state as it was, though
// containers visited earlier may already have new ones.
bool refresh(DPM* owner, const Children& children) {
  std::size_t modified = 0, added = 0, deleted = 0;
  for (DPM* node : children) {
    if (!node) return false;
    if (DPMList* l = node->getDisplayPropertyMapList()) {
      if (!l->refreshState()) return false;
    } else if (DPMStruct* t = node->getDisplayPropertyMapStruct()) {
      if (!t->refreshState()) return false;
    }
    switch (node->getState()) {
      case DPM::TemporarilyModified: ++modified; break;
      case DPM::Added: ++added; break;
      case DPM::Deleted: ++deleted; break;
      default: break;
    }
  }
  DPM::EStateType state = DPM::Origin;
  if (!children.empty() && deleted == children.size()) state = DPM::Deleted;
  else if (!children.empty() && added == children.size()) state = DPM::Added;
  else if (modified + added + deleted > 0) state = DPM::TemporarilyModified;
  owner->setState(state);
  return true;
}

bool sort_below(const Children& children) {
  for (DPM* node : children) {
    if (!node) continue;
    if (DPMList* l = node->getDisplayPropertyMapList()) {
      if (!l->sortByPriority()) return false;
    } else if (DPMStruct* t = node->getDisplayPropertyMapStruct()) {
      if (!t->sortByPriority()) return false;
    }
  }
  return true;
}

// Joins the values of the scalar children flagged displayAsIdentify, in child order. Values A and
// B give "A : B"; with captions X and Y they give "X A : Y B". Child containers are passed over,
// and a null child makes the whole result empty.
CQVString identity_name(DPMStruct* node, bool with_captions) {
  CQVString name;
  for (unsigned i = 0; i < node->count(); ++i) {
    DPM* child = (*node)[i];
    if (!child) return CQVString();
    DPMString* scalar = child->getDisplayPropertyMapString();
    if (!scalar || !scalar->getDisplayStyle().displayAsIdentify) continue;
    if (!name.empty()) name += " : ";
    if (with_captions) name += scalar->getDisplayStyle().displayName + " ";
    name += scalar->getValue();
  }
  return name;
}

// The order of the column sort.  Every item gets a key: comparable items
// (texts, Booleans, numbers, parseable times) order by their data type and
// then their value; the others (no such column, a time that does not
// parse, Date, DateTime, Binary and other data types) are "unordered" and
// follow all comparable items, equal among themselves.  That is a strict
// weak ordering, so a stable sort keeps the unordered items in their order.
struct SortKey {
  bool ordered = false;
  DPM::EDataType type = DPM::DataTypeString;
  std::int64_t number = 0;
  double time = 0.0;
  const CQVString* text = nullptr;  // the item's own value text
};

// The column CELL of an item: null when the item is no structure or lacks it.
DPM* cell_of(DPM* item, const CQVString& column) {
  DPMStruct* s = item ? item->getDisplayPropertyMapStruct() : nullptr;
  return s && !column.empty() ? s->find(column) : nullptr;
}

// The key borrows a pointer to the cell's text instead of copying it, so a key must not outlive
// its cell or a change of the cell's value. A null cell or a container cell gives the default key,
// which is unordered.
SortKey key_of(DPM* cell) {
  SortKey key;
  DPMString* scalar = cell ? cell->getDisplayPropertyMapString() : nullptr;
  if (!scalar) return key;
  key.type = scalar->getDataType();
  // atol of a text written as a signed 32-bit number.
  auto bits = [&] { return static_cast<std::int32_t>(std::strtol(scalar->getValue().c_str(), nullptr, 10)); };
  switch (key.type) {
    case DPM::DataTypeString:
    case DPM::DataTypeBoolean:
      key.text = &scalar->getValue();
      key.ordered = true;
      break;
    case DPM::DataTypeNumberSigned:
      key.number = bits();
      key.ordered = true;
      break;
    case DPM::DataTypeNumberUnsigned:
      // A text of "-1294967296" becomes 3000000000 here, so unsigned values above the signed range
      // sort after smaller ones and not as negatives.
      key.number = static_cast<std::uint32_t>(bits());
      key.ordered = true;
      break;
    case DPM::DataTypeTime: {
      mfcstd::COleDateTime t;
      if (t.ParseDateTime(scalar->getValue().c_str(), 0, mfcstd::LANG_USER_DEFAULT)) {
        key.time = t.m_dt;
        key.ordered = true;
      }
      break;
    }
    default:
      break;
  }
  return key;
}

// A before B in the column order; DESCENDING turns the value comparison round.
bool before(const SortKey& a, const SortKey& b, bool descending) {
  // These tests come before the swap for DESCENDING, so unordered items stay last and data types
  // keep their sequence in either direction.
  if (a.ordered != b.ordered) return a.ordered;
  if (!a.ordered) return false;
  if (a.type != b.type) return a.type < b.type;
  // Swapping the operands, instead of negating the result, keeps equal values equal when
  // descending: 5 against 5 is false both ways, as a strict weak ordering demands.
  const SortKey& x = descending ? b : a;
  const SortKey& y = descending ? a : b;
  switch (a.type) {
    case DPM::DataTypeString:
    case DPM::DataTypeBoolean:
      return *x.text < *y.text;
    case DPM::DataTypeTime:
      return x.time < y.time;
    default:
      return x.number < y.number;
  }
}

// Takes the column from the static strSortAttrName, as the criterion functions have no parameter
// for it. The keys are rebuilt at each call, whereas sortList prepares them once.
bool compare_items(DPM* a, DPM* b, bool descending) {
  const CQVString& column = DPMList::strSortAttrName;
  return before(key_of(cell_of(a, column)), key_of(cell_of(b, column)), descending);
}

// The record of a new node, made in place of the member it initialises.
DisplayStyleTag default_style() {
  DisplayStyleTag style;
  style.alignment = static_cast<EAlignmentType>(4);
  return style;
}

}  // namespace

// ---- CRVDisplayPropertyMap ----

CRVDisplayPropertyMap::CRVDisplayPropertyMap() : m_style(default_style()) {}

CRVDisplayPropertyMap::CRVDisplayPropertyMap(EAttributeType type, EStateType state, EPrivilegeType privilege,
                                             const CQVString& name)
    : m_type(type), m_state(state), m_privilege(privilege), m_name(name), m_style(default_style()) {}

CRVDisplayPropertyMap::CRVDisplayPropertyMap(const CRVDisplayPropertyMap& other) { DPM::operator=(other); }

CRVDisplayPropertyMap::~CRVDisplayPropertyMap() = default;

// The parent link on the left side stays as it is: a copied node gets its place in a tree from
// insert, not from its source.
DPM& CRVDisplayPropertyMap::operator=(const CRVDisplayPropertyMap& other) {
  if (this == &other) return *this;
  m_type = other.m_type;
  m_state = other.m_state;
  m_privilege = other.m_privilege;
  m_name = other.m_name;
  copyDisplayStyle(m_style, other.m_style);
  return *this;
}

DPM::EStateType CRVDisplayPropertyMap::getState() const { return m_state; }
void CRVDisplayPropertyMap::setState(EStateType state) { m_state = state; }
DPM::ESettingResultType CRVDisplayPropertyMap::getSettingResult() const { return m_settingResult; }
void CRVDisplayPropertyMap::setSettingResult(ESettingResultType result) { m_settingResult = result; }
DisplayStyleTag CRVDisplayPropertyMap::getDisplayStyle() const { return m_style; }
void CRVDisplayPropertyMap::setDisplayStyle(const DisplayStyleTag& style) { copyDisplayStyle(m_style, style); }
CQVString CRVDisplayPropertyMap::getDisplayName() { return m_style.displayName; }
std::uint32_t CRVDisplayPropertyMap::getPriority() const { return m_style.priority; }
bool CRVDisplayPropertyMap::getVisibility() const { return m_style.visible; }
void CRVDisplayPropertyMap::setVisibility(bool visible) { m_style.visible = visible; }
DPM::EPrivilegeType CRVDisplayPropertyMap::getPrivilege() const { return m_privilege; }
void CRVDisplayPropertyMap::setPrivilege(EPrivilegeType privilege) { m_privilege = privilege; }
DPM::EDataType CRVDisplayPropertyMap::getDataType() const { return m_dataType; }
void CRVDisplayPropertyMap::setDataType(EDataType type) { m_dataType = type; }
DPM* CRVDisplayPropertyMap::getParentDisplayPropertyMap() const { return m_parent; }

// A null or scalar parent is ignored and the present link stays. getFullPath walks this link and
// the display names of structures test it, so it points at a container or at nothing.
void CRVDisplayPropertyMap::setParentDisplayPropertyMap(CRVDisplayPropertyMap* parent) {
  if (parent && (parent->m_type == List || parent->m_type == Structure)) m_parent = parent;
}

// The three kind queries return null here; a subclass overrides the one for its own kind to return
// itself. Callers use them both as a type test and as the cast.
DPMString* CRVDisplayPropertyMap::getDisplayPropertyMapString() { return nullptr; }
DPMList* CRVDisplayPropertyMap::getDisplayPropertyMapList() { return nullptr; }
DPMStruct* CRVDisplayPropertyMap::getDisplayPropertyMapStruct() { return nullptr; }

DPM* CRVDisplayPropertyMap::getNodeByPath(const CQVString& path) { return getNodeByPath(this, path); }

// The first part must be ROOT's own name; the rest are looked up level by level. On a root A,
// "A/B/C" finds B among A's children and then C among B's, while "B/C" gives null. Reaching a
// scalar with parts still to come also ends in null.
DPM* CRVDisplayPropertyMap::getNodeByPath(CRVDisplayPropertyMap* root, const CQVString& path) {
  if (!root) return nullptr;
  std::vector<CQVString> parts = CRVPropertyMapService::parsePath(path, "/");
  if (parts.empty() || parts.front() != root->m_name) return nullptr;
  DPM* node = root;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (DPMList* l = node->getDisplayPropertyMapList()) node = l->find(parts[i]);
    else if (DPMStruct* s = node->getDisplayPropertyMapStruct()) node = s->find(parts[i]);
    else node = nullptr;
    if (!node) return nullptr;
  }
  return node;
}

// Prepends the name of each ancestor, so C under B under A gives "A/B/C". The loop ends at the
// node without a parent, whose name is the first part getNodeByPath expects.
CQVString CRVDisplayPropertyMap::getFullPath() const {
  CQVString path = m_name;
  for (const DPM* up = m_parent; up; up = up->m_parent) path = up->m_name + "/" + path;
  return path;
}

void CRVDisplayPropertyMap::copyDisplayStyle(DisplayStyleTag& destination, const DisplayStyleTag& source) {
  destination = source;
}

void CRVDisplayPropertyMap::setDefaultDisplayStyle(DisplayStyleTag& style) { style = default_style(); }

// ---- CRVDisplayPropertyMapString ----

CRVDisplayPropertyMapString::CRVDisplayPropertyMapString() : DPM(String, Origin, ReadWrite, CQVString()) {}

CRVDisplayPropertyMapString::CRVDisplayPropertyMapString(const CQVString& name, const CQVString& value)
    : DPM(String, Origin, ReadWrite, name), m_value(value) {}

CRVDisplayPropertyMapString::CRVDisplayPropertyMapString(const CRVDisplayPropertyMapString& other) : DPM() {
  *this = other;
}

CRVDisplayPropertyMapString::~CRVDisplayPropertyMapString() = default;

DPMString& CRVDisplayPropertyMapString::operator=(const CRVDisplayPropertyMapString& other) {
  if (this == &other) return *this;
  DPM::operator=(other);
  m_value = other.m_value;
  return *this;
}

DPMString* CRVDisplayPropertyMapString::getDisplayPropertyMapString() { return this; }

// ---- the children operations of lists and structures ----

#define RV_DEFINE_CONTAINER_OPERATIONS(Class)                                                        \
  DPM* Class::operator[](unsigned index) const { return child_at(m_children, index); }              \
  DPM* Class::find(const CQVString& name) const {                                                    \
    int i = index_of(m_children, name);                                                              \
    return i < 0 ? nullptr : m_children[static_cast<unsigned>(i)];                                   \
  }                                                                                                  \
  int Class::findIndex(const CQVString& name) const { return index_of(m_children, name); }           \
  DPM* Class::findAndRemove(const CQVString& name) {                                                 \
    int i = index_of(m_children, name);                                                              \
    return i < 0 ? nullptr : take(m_children, static_cast<unsigned>(i));                            \
  }                                                                                                  \
  DPM* Class::remove(unsigned index) { return take(m_children, index); }                             \
  bool Class::append(DPM* node) { return insert(this, m_children, count(), node); }                  \
  bool Class::insertAt(unsigned index, DPM* node) { return insert(this, m_children, index, node); }  \
  void Class::clear_all() { delete_all(m_children); }                                                \
  bool Class::refreshState() { return refresh(this, m_children); }                                   \
  DPM::EStateType Class::getAndRefreshState() {                                                      \
    refreshState();                                                                                  \
    return getState();                                                                               \
  }

// find lends a child, while findAndRemove and remove hand it over to the caller. append and
// insertAt take ownership when they return true. getAndRefreshState does not report a failed
// refresh; it then returns the state held before the call.
RV_DEFINE_CONTAINER_OPERATIONS(CRVDisplayPropertyMapList)
RV_DEFINE_CONTAINER_OPERATIONS(CRVDisplayPropertyMapStruct)

#undef RV_DEFINE_CONTAINER_OPERATIONS

// ---- CRVDisplayPropertyMapList ----

CQVString CRVDisplayPropertyMapList::strSortAttrName;

CRVDisplayPropertyMapList::CRVDisplayPropertyMapList() : DPM(List, Origin, ReadWrite, CQVString()) {}

CRVDisplayPropertyMapList::CRVDisplayPropertyMapList(const CQVString& name) : DPM(List, Origin, ReadWrite, name) {}

CRVDisplayPropertyMapList::CRVDisplayPropertyMapList(const CRVDisplayPropertyMapList& other) : DPM() {
  *this = other;
}

CRVDisplayPropertyMapList::~CRVDisplayPropertyMapList() { delete_all(m_children); }

DPMList& CRVDisplayPropertyMapList::operator=(const CRVDisplayPropertyMapList& other) {
  // The self test matters: without it copy_children would delete the very children it is about to
  // copy.
  if (this == &other) return *this;
  DPM::operator=(other);
  m_value = other.m_value;
  copy_children(this, m_children, other.m_children);
  return *this;
}

DPM::EDataType CRVDisplayPropertyMapList::getDataType() const { return DataTypeNumberUnsigned; }
DPMList* CRVDisplayPropertyMapList::getDisplayPropertyMapList() { return this; }

void CRVDisplayPropertyMapList::setValue(unsigned count) {
  char digits[16];
  *std::to_chars(digits, digits + sizeof digits - 1, count).ptr = '\0';
  m_value = digits;
}

// The items keep their own order; the sort takes effect in the structures below. Ordering the
// items themselves is the work of sortList.
bool CRVDisplayPropertyMapList::sortByPriority() { return sort_below(m_children); }

// True when each item is a structure with a scalar child named COLUMN. String is the node kind
// here, not the data type, so numbers and times qualify as well. An empty list passes.
bool CRVDisplayPropertyMapList::canDoSort(const CQVString& column) {
  for (DPM* item : m_children) {
    DPMStruct* s = item ? item->getDisplayPropertyMapStruct() : nullptr;
    DPM* cell = s ? s->find(column) : nullptr;
    if (!cell || cell->getType() != String) return false;
  }
  return true;
}

bool CRVDisplayPropertyMapList::sortListAscend(const CQVString& column) { return sortList(column, false); }
bool CRVDisplayPropertyMapList::sortListDescend(const CQVString& column) { return sortList(column, true); }

bool CRVDisplayPropertyMapList::sortList(const CQVString& column, bool descending) {
  // Each item's key is worked out once, not at every comparison; the same
  // pass checks what canDoSort checks.
  std::vector<std::pair<SortKey, DPM*>> keyed;
  keyed.reserve(m_children.size());
  for (DPM* item : m_children) {
    DPMStruct* s = item ? item->getDisplayPropertyMapStruct() : nullptr;
    DPM* cell = s ? s->find(column) : nullptr;
    // Leaving here changes nothing: the children and strSortAttrName are written after the last
    // item has passed.
    if (!cell || cell->getType() != String) return false;
    keyed.emplace_back(key_of(cell), item);
  }
  // Kept for criterionSort and criterionSortDescend, which read it; the sort below has its column
  // in the keys already. As a static it is shared by all lists.
  strSortAttrName = column;
  std::stable_sort(keyed.begin(), keyed.end(),
                   [descending](const auto& a, const auto& b) { return before(a.first, b.first, descending); });
  for (std::size_t i = 0; i < keyed.size(); ++i) m_children[i] = keyed[i].second;
  return true;
}

bool CRVDisplayPropertyMapList::criterionSortPriority(CRVDisplayPropertyMap* const& a,
                                                      CRVDisplayPropertyMap* const& b) {
  return a && b && a->getPriority() < b->getPriority();
}

bool CRVDisplayPropertyMapList::criterionSort(CRVDisplayPropertyMap* const& a, CRVDisplayPropertyMap* const& b) {
  return compare_items(a, b, false);
}

bool CRVDisplayPropertyMapList::criterionSortDescend(CRVDisplayPropertyMap* const& a,
                                                     CRVDisplayPropertyMap* const& b) {
  return compare_items(a, b, true);
}

// ---- CRVDisplayPropertyMapStruct ----

CRVDisplayPropertyMapStruct::CRVDisplayPropertyMapStruct() : DPM(Structure, Origin, ReadWrite, CQVString()) {}

CRVDisplayPropertyMapStruct::CRVDisplayPropertyMapStruct(const CQVString& name)
    : DPM(Structure, Origin, ReadWrite, name) {}

CRVDisplayPropertyMapStruct::CRVDisplayPropertyMapStruct(const CRVDisplayPropertyMapStruct& other) : DPM() {
  *this = other;
}

CRVDisplayPropertyMapStruct::~CRVDisplayPropertyMapStruct() { delete_all(m_children); }

DPMStruct& CRVDisplayPropertyMapStruct::operator=(const CRVDisplayPropertyMapStruct& other) {
  if (this == &other) return *this;
  DPM::operator=(other);
  copy_children(this, m_children, other.m_children);
  return *this;
}

// A structure inside another structure shows the caption from its style. A list item or a node
// without a parent is named after its identifying values instead, and if those give nothing, after
// its first child when that is a scalar.
CQVString CRVDisplayPropertyMapStruct::getDisplayName() {
  if (m_parent && m_parent->getType() != List) return DPM::getDisplayName();
  for (DPM* child : m_children) {
    if (!child) return CQVString();
  }
  CQVString name = identity_name(this, false);
  if (name.empty() && !m_children.empty()) {
    DPMString* first = m_children.front()->getDisplayPropertyMapString();
    return first ? first->getValue() : CQVString();
  }
  return name;
}

// Like getDisplayName but with captions and without the fallback to the first child, so a list
// item with no identifying member gives an empty text.
CQVString CRVDisplayPropertyMapStruct::getNotifyDisplayName() {
  if (m_parent && m_parent->getType() != List) return DPM::getDisplayName();
  return identity_name(this, true);
}

DPM::EDataType CRVDisplayPropertyMapStruct::getDataType() const { return DataTypeStructure; }
DPMStruct* CRVDisplayPropertyMapStruct::getDisplayPropertyMapStruct() { return this; }

// Members are put in ascending priority once the levels below are done. std::sort promises no
// particular order among equal priorities, so a fixed sequence needs distinct ones.
bool CRVDisplayPropertyMapStruct::sortByPriority() {
  if (!sort_below(m_children)) return false;
  std::sort(m_children.begin(), m_children.end(), &DPMList::criterionSortPriority);
  return true;
}
