/*
 * Keeps display settings for attributes as a tree of named nodes. Each node owns its children
 * through m_children and points back to its parent, which insertAt() sets for the node it takes
 * in. Lookups go down by name, paths and index strings are built by walking up the parents, and
 * sortByPriority() reorders whole subtrees.
 */
#include "rvcommon/CRVAttributeDisplayStyle.h"

#include "rvcommon/CRVPropertyMapService.h"

#include <algorithm>
#include <string>

using qvstd::CQVString;
using ADS = CRVAttributeDisplayStyle;

CRVAttributeDisplayStyle::CRVAttributeDisplayStyle() = default;

CRVAttributeDisplayStyle::CRVAttributeDisplayStyle(const CQVString& name) : m_attrName(name) {}

CRVAttributeDisplayStyle::CRVAttributeDisplayStyle(const CRVAttributeDisplayStyle& other) { *this = other; }

CRVAttributeDisplayStyle::~CRVAttributeDisplayStyle() { clear(); }

// Copies the whole subtree, since assigning each new child recurses. m_parent is not assigned, so
// this node keeps its own place. The self test is needed because clear() would delete the children
// before they are copied.
ADS& CRVAttributeDisplayStyle::operator=(const CRVAttributeDisplayStyle& other) {
  if (this == &other) return *this;
  m_attrName = other.m_attrName;
  m_attrType = other.m_attrType;
  m_style = other.m_style;
  clear();
  for (const ADS* child : other.m_children) {
    ADS* copy = new ADS();
    *copy = *child;
    append(copy);
  }
  return *this;
}

bool CRVAttributeDisplayStyle::operator==(const CRVAttributeDisplayStyle& other) const {
  if (m_attrName != other.m_attrName || count() != other.count()) return false;
  return m_children.empty() || *m_children.front() == *other.m_children.front();
}

ADS* CRVAttributeDisplayStyle::operator[](unsigned index) const {
  return index < count() ? m_children[index] : nullptr;
}

bool CRVAttributeDisplayStyle::append(CRVAttributeDisplayStyle* child) { return insertAt(count(), child); }

// Takes ownership of CHILD on success; index equal to count() appends. On false the caller still
// owns it. A node must not sit under two parents, as both would delete it.
bool CRVAttributeDisplayStyle::insertAt(unsigned index, CRVAttributeDisplayStyle* child) {
  if (!child || index > count()) return false;
  m_children.insert(m_children.begin() + index, child);
  child->m_parent = this;
  return true;
}

// Gives the child back to the caller, who then has to delete it or insert it again.
ADS* CRVAttributeDisplayStyle::remove(unsigned index) {
  if (index >= count()) return nullptr;
  ADS* child = m_children[index];
  m_children.erase(m_children.begin() + index);
  return child;
}

ADS* CRVAttributeDisplayStyle::find(const CQVString& name) const {
  int i = findIndex(name);
  return i < 0 ? nullptr : m_children[static_cast<unsigned>(i)];
}

ADS* CRVAttributeDisplayStyle::findAndRemove(const CQVString& name) {
  int i = findIndex(name);
  return i < 0 ? nullptr : remove(static_cast<unsigned>(i));
}

int CRVAttributeDisplayStyle::findIndex(const CQVString& name) const {
  for (unsigned i = 0; i < count(); ++i) {
    if (m_children[i]->m_attrName == name) return static_cast<int>(i);
  }
  return -1;
}

void CRVAttributeDisplayStyle::clear() {
  for (ADS* child : m_children) delete child;
  m_children.clear();
}

ADS* CRVAttributeDisplayStyle::getNodeByPath(const CQVString& path) { return getNodeByPath(this, path); }

// The path begins with the name of NODE itself: "A/B/C" asked of node A looks for B below A, then
// C below B. A missing step makes node null, which ends the loop and is returned.
ADS* CRVAttributeDisplayStyle::getNodeByPath(CRVAttributeDisplayStyle* node, const CQVString& path) {
  if (!node) return nullptr;
  std::vector<CQVString> parts = CRVPropertyMapService::parsePath(path, "/");
  if (parts.empty() || parts.front() != node->m_attrName) return nullptr;
  for (std::size_t i = 1; node && i < parts.size(); ++i) node = node->find(parts[i]);
  return node;
}

CQVString CRVAttributeDisplayStyle::getIndexString() const { return std::to_string(m_style.index).c_str(); }

CQVString CRVAttributeDisplayStyle::getFullIndexString() const {
  CQVString text = getIndexString();
  // Puts each ancestor's index in front: indexes 1, 2 and 3 from the root down give "3", then
  // "2-3", then "1-2-3".
  for (const ADS* up = m_parent; up; up = up->m_parent) text = up->getIndexString() + "-" + text;
  return text;
}

CQVString CRVAttributeDisplayStyle::getFullPath() const {
  CQVString text = m_attrName;
  for (const ADS* up = m_parent; up; up = up->m_parent) text = up->m_attrName + "/" + text;
  return text;
}

bool CRVAttributeDisplayStyle::sortByPriority() {
  for (ADS* child : m_children) child->sortByPriority();
  // Lower priority values come first. std::sort is not stable, so children of equal priority may
  // end up in either order.
  std::sort(m_children.begin(), m_children.end(), &ADS::sortPriority);
  return true;
}

bool CRVAttributeDisplayStyle::sortPriority(const CRVAttributeDisplayStyle* const& a,
                                            const CRVAttributeDisplayStyle* const& b) {
  return a && b && a->m_style.priority < b->m_style.priority;
}
