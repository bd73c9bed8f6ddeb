// Relational elements: every attribute value object and every input item of
// the setup node has a process-wide unique ID; the relation manager records
// (input item, attribute) pairs and resolves them again through the
// containers that hold the elements.
#pragma once

#include "TLLog.h"

#include <TLCore/TLEditItemDetailInfo.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TLCore {

class TLAttribute;

// Something that holds an operator-input item and can be asked to let go of
// it: true when it held ITEM and has dropped (deleted) it.
class TLCORE_INTERNAL TLEditItemHolder {
 public:
  virtual ~TLEditItemHolder();
  virtual bool RequestRemove(TLEditItemDetailInfo* item) = 0;
};

class TLCORE_INTERNAL TLRelationalElement {
 public:
  TLRelationalElement();
  virtual ~TLRelationalElement();
  TLRelationalElement(const TLRelationalElement&) = delete;
  TLRelationalElement& operator=(const TLRelationalElement&) = delete;

  int GetID() const { return m_id; }
  const char* GetName() const { return m_name.c_str(); }
  // A null or empty name is refused (assertion record); the name stays.
  void SetName(const char* name);
  bool HasName() const { return !m_name.empty(); }

  void SetXMLAttribute(const char* name, const char* value);
  // "" when there is none.
  const char* GetXMLAttribute(const char* name) const;
  const std::map<std::string, std::string>& GetXMLAttributes() const { return m_xmlAttributes; }

  void AddNextAttributeInfoItem(const char* name, const char* value);
  int GetNextAttributeInfoItemCount() const;
  // A pair of empty texts (and an error record) outside the list.
  std::pair<std::string, std::string> GetNextAttributeInfoItem(int index) const;
  const std::vector<std::pair<std::string, std::string>>& NextAttributeInfoItems() const {
    return m_nextAttributeInfo;
  }

  // The next ID the counter would hand out (for tests and diagnostics).
  static int PeekNextID();

 private:
  int m_id;
  std::string m_name;
  std::map<std::string, std::string> m_xmlAttributes;
  std::vector<std::pair<std::string, std::string>> m_nextAttributeInfo;
};

// What holds relational elements: the document process, the setup node and
// the unregistered attributes.
class TLCORE_INTERNAL TLRelationalElementContainer {
 public:
  virtual ~TLRelationalElementContainer();
  virtual TLRelationalElement* FindElementByID(int id) = 0;
  virtual TLRelationalElement* FindElementByName(const char* name) = 0;
};

// An entry of an edit group: one operator-input item, bound to the attribute
// whose value it supplies or unbound.
class TLCORE_INTERNAL TLInputItem : public TLRelationalElement {
 public:
  explicit TLInputItem(TLEditItemDetailInfo* item, TLAttribute* attribute = nullptr);
  // A bound input item asks its attribute to drop the operator-input item;
  // an unbound one deletes the item itself.
  ~TLInputItem() override;

  TLEditItemDetailInfo* GetEditItemDetailInfo() const { return m_item; }
  TLAttribute* GetAttribute() const { return m_attribute; }
  // Binds an unbound input item; a bound one keeps its attribute.
  void RegisterAttribute(TLAttribute* attribute);

 private:
  TLAttribute* m_attribute;
  TLEditItemDetailInfo* m_item;
};

class TLCORE_INTERNAL TLRelationManager {
 public:
  static TLRelationManager& Instance();
  virtual ~TLRelationManager();

  void AddRelation(int inputID, int attributeID);
  // Appends CONTAINER unless it is registered already.
  void RegisterContainer(TLRelationalElementContainer* container);
  void UnregisterContainer(TLRelationalElementContainer* container);
  int GetRelationCount() const { return static_cast<int>(m_relations.size()); }
  // The pair at INDEX with both IDs resolved; false when either is gone.
  bool GetRelation(int index, TLRelationalElement*& input, TLRelationalElement*& attribute);
  // The two IDs of the pair at INDEX, unresolved; false outside the list.
  bool GetRelationIDs(int index, int& input, int& attribute) const;
  // The first answer of the registered containers, in registration order.
  TLRelationalElement* FindElement(int id);
  void ClearRelations() { m_relations.clear(); }

 private:
  TLRelationManager() = default;
  std::vector<std::pair<int, int>> m_relations;
  std::vector<TLRelationalElementContainer*> m_containers;
};

}  // namespace TLCore
