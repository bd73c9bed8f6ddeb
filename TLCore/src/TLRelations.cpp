/*
 * Numbers relational elements from one process-wide counter and keeps (input, attribute) pairs as
 * numbers instead of pointers. A pair is turned back into objects by asking the registered
 * containers in order, so an element that no container knows any more gives a failed lookup and
 * not a stale pointer. Containers are held as raw pointers and have to be unregistered before they
 * are destroyed.
 */
#include "TLRelations.h"

#include "TLAttribute.h"

#include <algorithm>
#include <cstdint>

namespace TLCore {
namespace {

// IDs are never reused, also across documents.
int g_lastID = 0;

}  // namespace

TLEditItemHolder::~TLEditItemHolder() = default;
TLRelationalElementContainer::~TLRelationalElementContainer() = default;

// The counter starts at 0 and is raised before use, so the first element gets ID 1.
TLRelationalElement::TLRelationalElement() : m_id(++g_lastID) {}
TLRelationalElement::~TLRelationalElement() = default;

int TLRelationalElement::PeekNextID() { return g_lastID + 1; }

void TLRelationalElement::SetName(const char* name) {
  if (!name || !*name) {
    TL_ASSERT_FAILED();
    return;
  }
  m_name = name;
}

void TLRelationalElement::SetXMLAttribute(const char* name, const char* value) {
  // Setting a name again replaces its value. A null name is kept under the empty key, where
  // GetXMLAttribute(nullptr) finds it.
  m_xmlAttributes[name ? name : ""] = value ? value : "";
}

const char* TLRelationalElement::GetXMLAttribute(const char* name) const {
  auto it = m_xmlAttributes.find(name ? name : "");
  return it == m_xmlAttributes.end() ? "" : it->second.c_str();
}

void TLRelationalElement::AddNextAttributeInfoItem(const char* name, const char* value) {
  // A link's source carries the two attributes of its jt:Assign (the
  // association's name and what it is associated by): room for both at once.
  if (m_nextAttributeInfo.empty()) m_nextAttributeInfo.reserve(2);
  m_nextAttributeInfo.emplace_back(name ? name : "", value ? value : "");
}

int TLRelationalElement::GetNextAttributeInfoItemCount() const {
  return static_cast<int>(m_nextAttributeInfo.size());
}

std::pair<std::string, std::string> TLRelationalElement::GetNextAttributeInfoItem(int index) const {
  if (index < 0 || index >= GetNextAttributeInfoItemCount()) {
    TL_LOG(TLCoreDebug::eLogError, "TLRelationalElement::GetNextAttributeInfoItem()",
           "不正なインデックス [%d]", index);
    TL_ASSERT_FAILED();
    return {};
  }
  return m_nextAttributeInfo[static_cast<std::size_t>(index)];
}

TLInputItem::TLInputItem(TLEditItemDetailInfo* item, TLAttribute* attribute)
    : m_attribute(attribute), m_item(item) {}

TLInputItem::~TLInputItem() {
  // The bound attribute is the one to let go of the item, so it must not be deleted here as well.
  // The attribute therefore has to be alive still when a bound input item is destroyed.
  if (m_attribute) {
    m_attribute->RequestRemove(m_item);
  } else {
    TLEditItemDetailInfo::DeleteInstance(m_item);
  }
}

void TLInputItem::RegisterAttribute(TLAttribute* attribute) {
  if (m_attribute) {
    TL_ASSERT_FAILED();
    TL_LOG(TLCoreDebug::eLogError, "TLInputItem::RegisterAttribute()",
           "登録済み [src=0x%08lX, arg=0x%08lX]",
           static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(m_attribute)),
           static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(attribute)));
    return;
  }
  m_attribute = attribute;
}

TLRelationManager& TLRelationManager::Instance() {
  static TLRelationManager manager;
  return manager;
}

TLRelationManager::~TLRelationManager() = default;

void TLRelationManager::AddRelation(int inputID, int attributeID) {
  // The IDs are not checked: a pair added twice counts twice, and an unknown ID shows only when
  // GetRelation resolves it.
  m_relations.emplace_back(inputID, attributeID);
}

void TLRelationManager::RegisterContainer(TLRelationalElementContainer* container) {
  if (std::find(m_containers.begin(), m_containers.end(), container) == m_containers.end())
    m_containers.push_back(container);
}

void TLRelationManager::UnregisterContainer(TLRelationalElementContainer* container) {
  m_containers.erase(std::remove(m_containers.begin(), m_containers.end(), container),
                     m_containers.end());
}

bool TLRelationManager::GetRelation(int index, TLRelationalElement*& input,
                                    TLRelationalElement*& attribute) {
  if (index < 0 || index >= GetRelationCount()) {
    TL_ASSERT_FAILED();
    return false;
  }
  const auto& [inputID, attributeID] = m_relations[static_cast<std::size_t>(index)];
  // Both outputs are written even when the answer is false: the element that is gone comes back
  // null, the other one is still set. An index outside the list leaves both untouched.
  input = FindElement(inputID);
  attribute = FindElement(attributeID);
  return input != nullptr && attribute != nullptr;
}

bool TLRelationManager::GetRelationIDs(int index, int& input, int& attribute) const {
  if (index < 0 || index >= GetRelationCount()) return false;
  input = m_relations[static_cast<std::size_t>(index)].first;
  attribute = m_relations[static_cast<std::size_t>(index)].second;
  return true;
}

TLRelationalElement* TLRelationManager::FindElement(int id) {
  for (TLRelationalElementContainer* container : m_containers) {
    if (TLRelationalElement* element = container->FindElementByID(id)) return element;
  }
  return nullptr;
}

}  // namespace TLCore
