// The setup node: the operator inputs of the job template, grouped into edit
// groups, plus the parts of jt:Setup that the model keeps as raw XML; and the
// relational elements of links that name nothing the document holds.
#pragma once

#include "TLRelations.h"

#include <TLCore/TLSetupNode.h>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace TLCore {

class TLAttribute;

class TLCORE_INTERNAL TLEditGroupImpl : public TLEditGroup, public TLEditItemHolder {
 public:
  TLEditGroupImpl(const char* name, const char* label);
  ~TLEditGroupImpl() override;
  TLEditGroupImpl(const TLEditGroupImpl&) = delete;
  TLEditGroupImpl& operator=(const TLEditGroupImpl&) = delete;

  const char* GetName() override;
  const char* GetLabel() override;
  const char* ToString() override;
  int GetEditItemDetailInfoCount() override;
  // Null (after an error record) for an index outside the group.
  TLEditItemDetailInfo* GetEditItemDetailInfo(int index) override;
  // Moves the input item at INDEX into the extracted pool, so that a later
  // insert takes the same input item (ID, name, binding) back.
  TLEditItemDetailInfo* ExtractEditItemDetailInfo(int index) override;
  TLResult InsertEditItemDetailInfo(TLEditItemDetailInfo* item, int index) override;
  TLResult RemoveEditItemDetailInfo(int index) override;
  TLResult RemoveEditItemDetailInfo(TLEditItemDetailInfo* item) override;
  void AddEditItemDetailInfo(TLEditItemDetailInfo* item) override;
  bool RequestRemove(TLEditItemDetailInfo* item) override;

  // Appends an input item bound to ATTRIBUTE and records the relation.
  void AddEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttribute* attribute);
  bool HasEditItemDetailInfo(const TLEditItemDetailInfo* item) const;
  bool IsAssociatedAttribute(const TLAttribute* attribute) const;
  // Null for an index outside the group.
  TLInputItem* GetInputItem(int index) const;
  // The input item a predicate selects: a 1-based position, or conditions
  // on the operator input's name, label, required, hidden and priority.
  TLInputItem* FindInputItem(const char* predicate) const;
  void Clear();

  // The extracted-input-item pool.  An input item in the pool that is bound
  // to ATTRIBUTE goes (with its operator input) before the attribute goes.
  static void DropPooledInputItemsOf(const TLAttribute* attribute);
  // Deletes what is left in the pool (the document is emptied).
  static void ClearPool();
  static int GetPoolSize();
  // Gives back the memory of the table of the groups holding each input
  // item, at the library's unload: the table outlives the library's other
  // statics and would be lost with the library.
  static void ReleaseHolders();

 private:
  // Deletes the input item at POS and every later one whose operator input
  // has the same name; answers the position after the first.
  void DeleteWithSameName(std::size_t pos);

  std::vector<TLInputItem*> m_items;
  std::string m_name;
  std::string m_label;
};

class TLCORE_INTERNAL TLSetupNodeImpl : public TLSetupNode, public TLRelationalElementContainer {
 public:
  TLSetupNodeImpl();
  ~TLSetupNodeImpl() override;
  TLSetupNodeImpl(const TLSetupNodeImpl&) = delete;
  TLSetupNodeImpl& operator=(const TLSetupNodeImpl&) = delete;

  int GetEditGroupCount() override;
  TLEditGroup* GetEditGroup(int index) override;
  void AddEditGroup(TLEditGroup* group) override;
  void RemoveEditGroup(TLEditGroup* group) override;
  TLEditGroup* CreateEditGroup(const char* name, const char* label) override;
  const char* ToString() override;

  TLRelationalElement* FindElementByID(int id) override;
  TLRelationalElement* FindElementByName(const char* name) override;

  // The input item an XPath names: jt:Group by position, then jt:Input by
  // position or predicate.  Null when none.
  TLInputItem* FindEditItemDetailInfo(const char* xpath);
  bool HasEditItemDetailInfo(const TLEditItemDetailInfo* item) const;
  // The first group, in this node's order, that holds ITEM; null when none.
  TLEditGroupImpl* FirstHolderOf(const TLEditItemDetailInfo* item) const;
  // Lets the first group that holds ITEM drop it (with the inputs of the
  // same name there); false when no group of this node holds it.
  bool RequestRemove(TLEditItemDetailInfo* item);
  bool IsAssociatedAttribute(const TLAttribute* attribute) const;

  void AppendOtherContent(const char* xml);
  const char* GetOtherContent() const { return m_otherContent.c_str(); }
  void SetExceptionHandler(const char* xml) { m_exceptionHandler = xml ? xml : ""; }
  const char* GetExceptionHandler() const { return m_exceptionHandler.c_str(); }
  void AddExceptionHandlerAttribute(const char* name, const char* value);
  int GetExceptionHandlerAttributeCount() const;
  bool GetExceptionHandlerAttribute(int index, std::string& name, std::string& value) const;

  void Clear();

 private:
  TLEditGroupImpl* Group(std::size_t index) const {
    return static_cast<TLEditGroupImpl*>(m_groups[index]);
  }

  std::vector<TLEditGroup*> m_groups;
  // The same groups, for the question whether a group is one of this node's.
  std::unordered_set<const TLEditGroup*> m_groupSet;
  std::string m_otherContent;
  std::string m_exceptionHandler;
  std::vector<std::pair<std::string, std::string>> m_exceptionHandlerAttributes;
};

// Relational elements for the ends of links that name nothing the document
// holds, so that such a link survives a read and a write.
class TLCORE_INTERNAL TLUnregisteredAttributes : public TLRelationalElementContainer {
 public:
  TLUnregisteredAttributes() = default;
  ~TLUnregisteredAttributes() override;
  TLUnregisteredAttributes(const TLUnregisteredAttributes&) = delete;
  TLUnregisteredAttributes& operator=(const TLUnregisteredAttributes&) = delete;

  // A new element with a fresh ID, owned here.
  TLRelationalElement* CreateElement();
  TLRelationalElement* FindElementByID(int id) override;
  TLRelationalElement* FindElementByName(const char* name) override;
  int GetCount() const { return static_cast<int>(m_elements.size()); }
  void Clear();

 private:
  std::vector<TLRelationalElement*> m_elements;
};

}  // namespace TLCore
