// The setup node: edit groups of operator inputs, the setup content the model
// does not interpret, and the unregistered link ends.
#pragma once

#include "TLRelations.h"

#include <TLCore/TLSetupNode.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

namespace TLCore {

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
  TLEditItemDetailInfo* GetEditItemDetailInfo(int index) override;
  TLEditItemDetailInfo* ExtractEditItemDetailInfo(int index) override;
  TLResult InsertEditItemDetailInfo(TLEditItemDetailInfo* item, int index) override;
  TLResult RemoveEditItemDetailInfo(int index) override;
  TLResult RemoveEditItemDetailInfo(TLEditItemDetailInfo* item) override;
  void AddEditItemDetailInfo(TLEditItemDetailInfo* item) override;
  bool RequestRemove(TLEditItemDetailInfo* item) override;

  // Appends an input item bound to ATTRIBUTE and records the relation.
  void AddEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttribute* attribute);
  bool HasEditItemDetailInfo(TLEditItemDetailInfo* item) const;
  bool IsAssociatedAttribute(TLAttribute* attribute) const;
  // Null when INDEX is negative or not below the count.
  TLInputItem* GetInputItem(int index) const;
  // The input item a predicate names: a 1-based position, or conditions on
  // @jt:name, @jt:label, @jt:required, @jt:hidden and @jt:priority joined by
  // "and".  Null when none.
  TLInputItem* FindInputItem(const char* predicate) const;
  void Clear();

  // The pool of input items taken out by ExtractEditItemDetailInfo.
  static std::list<TLInputItem*>& Pool();

 private:
  // Deletes the first input item carrying ITEM and every other one with the
  // same operator-input name; false when none carries it.
  bool DropItem(TLEditItemDetailInfo* item);

  std::vector<TLInputItem*> m_inputs;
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

  // The input item an XPath (jt:Group[n]/jt:Input[predicate]) names.
  TLInputItem* FindEditItemDetailInfo(const char* xpath);
  bool HasEditItemDetailInfo(TLEditItemDetailInfo* item) const;
  bool IsAssociatedAttribute(TLAttribute* attribute) const;
  void AppendOtherContent(const char* xml);
  const char* GetOtherContent() const { return m_otherContent.c_str(); }
  void SetExceptionHandler(const char* xml) { m_exceptionHandler = xml ? xml : ""; }
  const char* GetExceptionHandler() const { return m_exceptionHandler.c_str(); }
  void AddExceptionHandlerAttribute(const char* name, const char* value);
  int GetExceptionHandlerAttributeCount() const {
    return static_cast<int>(m_exceptionAttributes.size());
  }
  bool GetExceptionHandlerAttribute(int index, std::string& name, std::string& value) const;
  void Clear();

 private:
  std::vector<TLEditGroupImpl*> m_groups;
  std::string m_otherContent;
  std::string m_exceptionHandler;
  std::vector<std::pair<std::string, std::string>> m_exceptionAttributes;
};

// Relational elements for link ends that name nothing the document holds.
class TLCORE_INTERNAL TLUnregisteredAttributes : public TLRelationalElementContainer {
 public:
  TLUnregisteredAttributes() = default;
  ~TLUnregisteredAttributes() override;
  TLUnregisteredAttributes(const TLUnregisteredAttributes&) = delete;
  TLUnregisteredAttributes& operator=(const TLUnregisteredAttributes&) = delete;

  TLRelationalElement* CreateElement();
  TLRelationalElement* FindElementByID(int id) override;
  TLRelationalElement* FindElementByName(const char* name) override;
  int GetCount() const { return static_cast<int>(m_elements.size()); }
  void Clear();

 private:
  std::vector<TLRelationalElement*> m_elements;
};

}  // namespace TLCore
