#include "TLSetupNodeImpl.h"

#include "TLAttribute.h"
#include "TLDocumentSingleton.h"
#include "TLPathSteps.h"

#include <algorithm>
#include <cstdlib>

namespace TLCore {
namespace {

#define GROUP_LABEL(op) "TLEditGroupImpl::" op "()"
#define NODE_LABEL(op) "TLSetupNodeImpl::" op "()"

const char* ValueText(TLEditItemDetailInfo* item, TLVariant& holder) {
  holder = item->GetValue();
  // A password item's value never reaches the log.
  if (item->GetType() == TLEditItemDetailInfo::ePassword)
    return *static_cast<const char*>(holder) ? "********" : "";
  return holder;
}

void DeleteInput(TLInputItem* input) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(input, sizeof(TLInputItem)));
  delete input;
}

struct Condition {
  std::string name;
  std::string op;
  std::string value;
};

// Parses "@a='x' and @b=y" into conditions; false on a malformed predicate.
bool ParseConditions(const std::string& text, std::vector<Condition>& out) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  int state = 0;
  bool begun = false;
  Condition current;
  while (true) {
    while (i < n && text[i] == ' ') ++i;
    if (i >= n) break;
    switch (state) {
      case 0:
        current.name.clear();
        current.op.clear();
        current.value.clear();
        begun = true;
        while (i < n && text[i] != ' ' && text[i] != '=') current.name += text[i++];
        state = 1;
        break;
      case 1:
        if (text[i] != '=') return false;
        current.op.assign(1, text[i]);
        ++i;
        state = 2;
        break;
      case 2:
        if (text[i] == '\'') {
          ++i;
          while (i < n && text[i] != '\'') current.value += text[i++];
          if (i < n) ++i;
        } else {
          while (i < n && text[i] != ' ') current.value += text[i++];
          if (i < n) ++i;
        }
        state = 3;
        break;
      case 3: {
        std::string joiner;
        while (i < n && text[i] != ' ') joiner += text[i++];
        if (i < n) ++i;
        if (joiner != "and") return false;
        out.push_back(current);
        begun = false;
        state = 0;
        break;
      }
    }
  }
  if (begun) out.push_back(current);
  return true;
}

// -1: the condition names an unknown attribute (the search ends).
int Holds(const Condition& condition, TLEditItemDetailInfo* item) {
  const std::string& v = condition.value;
  if (condition.name == "@jt:name") return v == item->GetName();
  if (condition.name == "@jt:label") return v == item->GetLabel();
  if (condition.name == "@jt:required") return v == (item->IsRequired() ? "true" : "false");
  if (condition.name == "@jt:hidden") return v == (item->IsHidden() ? "true" : "false");
  if (condition.name == "@jt:priority") return std::atoi(v.c_str()) == item->GetPriority();
  return -1;
}

}  // namespace

// --- edit group -----------------------------------------------------------------------

std::list<TLInputItem*>& TLEditGroupImpl::Pool() {
  static std::list<TLInputItem*> pool;
  return pool;
}

TLEditGroupImpl::TLEditGroupImpl(const char* name, const char* label)
    : m_name(name ? name : ""), m_label(label ? label : "") {}

TLEditGroupImpl::~TLEditGroupImpl() { Clear(); }

const char* TLEditGroupImpl::GetName() { return m_name.c_str(); }
const char* TLEditGroupImpl::GetLabel() { return m_label.c_str(); }
const char* TLEditGroupImpl::ToString() { return "TLEditGroupImpl::ToString"; }

int TLEditGroupImpl::GetEditItemDetailInfoCount() { return static_cast<int>(m_inputs.size()); }

TLInputItem* TLEditGroupImpl::GetInputItem(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size()) return nullptr;
  return m_inputs[static_cast<std::size_t>(index)];
}

TLEditItemDetailInfo* TLEditGroupImpl::GetEditItemDetailInfo(int index) {
  TLInputItem* input = GetInputItem(index);
  if (!input) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("GetEditItemDetailInfo"), "不正なインデックス [%d]",
           index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  return input->GetEditItemDetailInfo();
}

TLEditItemDetailInfo* TLEditGroupImpl::ExtractEditItemDetailInfo(int index) {
  TLInputItem* input = GetInputItem(index);
  if (!input) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("ExtractEditItemDetailInfo"),
           "不正なインデックス [%d]", index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  Pool().push_back(input);
  m_inputs.erase(m_inputs.begin() + index);
  return input->GetEditItemDetailInfo();
}

TLResult TLEditGroupImpl::InsertEditItemDetailInfo(TLEditItemDetailInfo* item, int index) {
  TL_ASSERT(index >= 0);
  TLInputItem* input = nullptr;
  auto& pool = Pool();
  auto pooled = std::find_if(pool.begin(), pool.end(), [item](TLInputItem* candidate) {
    return candidate->GetEditItemDetailInfo() == item;
  });
  if (pooled != pool.end()) {
    input = *pooled;
    pool.erase(pooled);
  } else {
    input = new TLInputItem(item);
  }
  if (index < 0 || static_cast<std::size_t>(index) >= m_inputs.size()) {
    m_inputs.push_back(input);
  } else {
    m_inputs.insert(m_inputs.begin() + index, input);
  }
  return eSuccess;
}

bool TLEditGroupImpl::DropItem(TLEditItemDetailInfo* item) {
  auto first = std::find_if(m_inputs.begin(), m_inputs.end(), [item](TLInputItem* input) {
    return input->GetEditItemDetailInfo() == item;
  });
  if (first == m_inputs.end()) return false;
  std::string name = item ? item->GetName() : "";
  TLInputItem* dropped = *first;
  m_inputs.erase(first);
  DeleteInput(dropped);
  // The same jt:name in one group means the same operator input.
  for (auto it = m_inputs.begin(); it != m_inputs.end();) {
    TLEditItemDetailInfo* other = (*it)->GetEditItemDetailInfo();
    if (other && name == other->GetName()) {
      TLInputItem* twin = *it;
      it = m_inputs.erase(it);
      DeleteInput(twin);
    } else {
      ++it;
    }
  }
  return true;
}

TLResult TLEditGroupImpl::RemoveEditItemDetailInfo(TLEditItemDetailInfo* item) {
  if (!DropItem(item)) return eNotFound;
  auto& pool = Pool();
  auto pooled = std::find_if(pool.begin(), pool.end(), [item](TLInputItem* candidate) {
    return candidate->GetEditItemDetailInfo() == item;
  });
  if (pooled != pool.end()) pool.erase(pooled);
  return eSuccess;
}

TLResult TLEditGroupImpl::RemoveEditItemDetailInfo(int index) {
  TLInputItem* input = GetInputItem(index);
  if (!input) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("RemoveEditItemDetailInfo"),
           "不正なインデックス [size=%d, index=%d]", GetEditItemDetailInfoCount(), index);
    return eInvalidArgument;
  }
  return RemoveEditItemDetailInfo(input->GetEditItemDetailInfo());
}

void TLEditGroupImpl::AddEditItemDetailInfo(TLEditItemDetailInfo* item) {
  TL_ASSERT(item && item->GetType() != TLEditItemDetailInfo::eUnknownItem);
  if (DocumentSetupNode().HasEditItemDetailInfo(item)) {
    TLVariant holder;
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("AddEditItemDetailInfo"), "登録済 [%s]",
           ValueText(item, holder));
    return;
  }
  m_inputs.push_back(new TLInputItem(item));
}

void TLEditGroupImpl::AddEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttribute* attribute) {
  TL_ASSERT(item && item->GetType() != TLEditItemDetailInfo::eUnknownItem);
  if (DocumentSetupNode().HasEditItemDetailInfo(item)) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("AddEditItemDetailInfo"), "登録済 [%s]",
           item->GetLabel());
    return;
  }
  auto* input = new TLInputItem(item, attribute);
  m_inputs.push_back(input);
  if (attribute) TLRelationManager::Instance().AddRelation(input->GetID(), attribute->GetID());
}

bool TLEditGroupImpl::RequestRemove(TLEditItemDetailInfo* item) {
  if (DropItem(item)) return true;
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogWarning) && item) {
    TLVariant holder;
    TL_LOG(TLCoreDebug::eLogWarning, GROUP_LABEL("RequestRemove"),
           "指定されたEditItemDetailInfoが見つからない [%s]", ValueText(item, holder));
  }
  return false;
}

bool TLEditGroupImpl::HasEditItemDetailInfo(TLEditItemDetailInfo* item) const {
  return std::any_of(m_inputs.begin(), m_inputs.end(), [item](TLInputItem* input) {
    return input->GetEditItemDetailInfo() == item;
  });
}

bool TLEditGroupImpl::IsAssociatedAttribute(TLAttribute* attribute) const {
  return std::any_of(m_inputs.begin(), m_inputs.end(), [attribute](TLInputItem* input) {
    return input->GetAttribute() == attribute;
  });
}

TLInputItem* TLEditGroupImpl::FindInputItem(const char* predicate) const {
  std::string text = predicate ? predicate : "";
  if (text.find('@') == std::string::npos) return GetInputItem(std::atoi(text.c_str()) - 1);
  std::vector<Condition> conditions;
  if (!ParseConditions(text, conditions)) return nullptr;
  for (TLInputItem* input : m_inputs) {
    TLEditItemDetailInfo* item = input->GetEditItemDetailInfo();
    bool all = true;
    for (const Condition& condition : conditions) {
      int holds = Holds(condition, item);
      if (holds < 0) return nullptr;
      if (!holds) {
        all = false;
        break;
      }
    }
    if (all) return input;
  }
  return nullptr;
}

void TLEditGroupImpl::Clear() {
  std::vector<TLInputItem*> inputs;
  inputs.swap(m_inputs);
  for (TLInputItem* input : inputs) DeleteInput(input);
}

// --- setup node -------------------------------------------------------------------------

TLSetupNodeImpl::TLSetupNodeImpl() = default;
TLSetupNodeImpl::~TLSetupNodeImpl() { Clear(); }

int TLSetupNodeImpl::GetEditGroupCount() { return static_cast<int>(m_groups.size()); }

TLEditGroup* TLSetupNodeImpl::GetEditGroup(int index) {
  if (index < 0 || index >= GetEditGroupCount()) {
    TL_LOG(TLCoreDebug::eLogError, NODE_LABEL("GetEditGroup"), "不正なインデックス [%d]", index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  TLEditGroupImpl* group = m_groups[static_cast<std::size_t>(index)];
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("GetEditGroup"), "取得 [%s]", group->GetLabel());
  return group;
}

void TLSetupNodeImpl::AddEditGroup(TLEditGroup* group) {
  auto* impl = static_cast<TLEditGroupImpl*>(group);
  if (!impl) return;
  if (std::find(m_groups.begin(), m_groups.end(), impl) != m_groups.end()) {
    TL_LOG(TLCoreDebug::eLogError, NODE_LABEL("AddEditGroup"), "登録済 [%s]", impl->GetLabel());
    return;
  }
  m_groups.push_back(impl);
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("AddEditGroup"), "追加 [%s]", impl->GetLabel());
}

void TLSetupNodeImpl::RemoveEditGroup(TLEditGroup* group) {
  auto* impl = static_cast<TLEditGroupImpl*>(group);
  auto it = std::find(m_groups.begin(), m_groups.end(), impl);
  if (it == m_groups.end()) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("RemoveEditGroup"), "グループが見つからない [%s]",
           impl ? impl->GetLabel() : "");
    return;
  }
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("RemoveEditGroup"), "削除 [%s]", impl->GetLabel());
  m_groups.erase(it);
  TL_ASSERT(TLCoreDebug::IsValidAddress(impl, sizeof(TLEditGroupImpl)));
  delete impl;
}

TLEditGroup* TLSetupNodeImpl::CreateEditGroup(const char* name, const char* label) {
  auto* group = new TLEditGroupImpl(name, label);
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("CreateEditGroup"), "生成 [%s]", group->GetLabel());
  return group;
}

const char* TLSetupNodeImpl::ToString() { return "TLSetupNodeImpl::ToString"; }

TLRelationalElement* TLSetupNodeImpl::FindElementByID(int id) {
  if (id == 0) return nullptr;
  for (TLEditGroupImpl* group : m_groups) {
    for (int i = 0; TLInputItem* input = group->GetInputItem(i); ++i) {
      if (input->GetID() == id) return input;
    }
  }
  return nullptr;
}

TLRelationalElement* TLSetupNodeImpl::FindElementByName(const char* name) {
  if (!name) return nullptr;
  for (TLEditGroupImpl* group : m_groups) {
    for (int i = 0; TLInputItem* input = group->GetInputItem(i); ++i) {
      if (std::string(input->GetName()) == name) return input;
    }
  }
  return nullptr;
}

TLInputItem* TLSetupNodeImpl::FindEditItemDetailInfo(const char* xpath) {
  const char* label = NODE_LABEL("FindEditItemDetailInfo");
  if (m_groups.empty()) return nullptr;
  TLPathSteps steps(xpath);
  const TLPathStep* groupStep = steps.Find("jt:Group");
  if (!groupStep) {
    TL_LOG(TLCoreDebug::eLogWarning, label, "XPathにグループが記述されていない");
    return nullptr;
  }
  if (static_cast<unsigned>(groupStep->GetIndex()) >= m_groups.size()) {
    TL_LOG(TLCoreDebug::eLogWarning, label, "指定されたグループのインデックスが異常");
    return nullptr;
  }
  TLEditGroupImpl* group = m_groups[static_cast<std::size_t>(groupStep->GetIndex())];
  const TLPathStep* inputStep = steps.Find("jt:Input");
  if (!inputStep) {
    TL_LOG(TLCoreDebug::eLogWarning, label, "XPathにインプットアイテムが記述されていない");
    return nullptr;
  }
  if (inputStep->GetIndex() >= group->GetEditItemDetailInfoCount()) {
    TL_LOG(TLCoreDebug::eLogWarning, label, "指定されたグループのインデックスが異常");
    return nullptr;
  }
  TLInputItem* input = group->FindInputItem(inputStep->GetPredicate());
  if (!input) TL_LOG(TLCoreDebug::eLogWarning, label, "XPathにインプットアイテムが記述されていない");
  return input;
}

bool TLSetupNodeImpl::HasEditItemDetailInfo(TLEditItemDetailInfo* item) const {
  return std::any_of(m_groups.begin(), m_groups.end(),
                     [item](TLEditGroupImpl* group) { return group->HasEditItemDetailInfo(item); });
}

bool TLSetupNodeImpl::IsAssociatedAttribute(TLAttribute* attribute) const {
  return std::any_of(m_groups.begin(), m_groups.end(), [attribute](TLEditGroupImpl* group) {
    return group->IsAssociatedAttribute(attribute);
  });
}

void TLSetupNodeImpl::AppendOtherContent(const char* xml) {
  if (!xml || !*xml) return;
  m_otherContent += xml;
  m_otherContent += "\n";
}

void TLSetupNodeImpl::AddExceptionHandlerAttribute(const char* name, const char* value) {
  m_exceptionAttributes.emplace_back(name ? name : "", value ? value : "");
}

bool TLSetupNodeImpl::GetExceptionHandlerAttribute(int index, std::string& name,
                                                   std::string& value) const {
  if (index < 0 || index >= GetExceptionHandlerAttributeCount()) return false;
  name = m_exceptionAttributes[static_cast<std::size_t>(index)].first;
  value = m_exceptionAttributes[static_cast<std::size_t>(index)].second;
  return true;
}

void TLSetupNodeImpl::Clear() {
  std::vector<TLEditGroupImpl*> groups;
  groups.swap(m_groups);
  for (TLEditGroupImpl* group : groups) {
    TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("Clear"), "削除 [%s]", group->GetLabel());
    delete group;
  }
  m_otherContent.clear();
  m_exceptionHandler.clear();
  m_exceptionAttributes.clear();
}

// --- unregistered attributes ------------------------------------------------------------

TLUnregisteredAttributes::~TLUnregisteredAttributes() { Clear(); }

TLRelationalElement* TLUnregisteredAttributes::CreateElement() {
  m_elements.push_back(new TLRelationalElement());
  return m_elements.back();
}

TLRelationalElement* TLUnregisteredAttributes::FindElementByID(int id) {
  for (TLRelationalElement* element : m_elements) {
    if (element->GetID() == id) return element;
  }
  return nullptr;
}

TLRelationalElement* TLUnregisteredAttributes::FindElementByName(const char* name) {
  if (!name) return nullptr;
  for (TLRelationalElement* element : m_elements) {
    if (std::string(element->GetName()) == name) return element;
  }
  return nullptr;
}

void TLUnregisteredAttributes::Clear() {
  for (TLRelationalElement* element : m_elements) delete element;
  m_elements.clear();
}

}  // namespace TLCore
