/*
 * Keeps operator inputs in ordered groups and finds them again for links. A group owns its
 * TLInputItem objects, and a static table maps the detail info inside them to the groups holding
 * it, so a change to a group's list goes together with NoteHeld or NoteReleased. An extracted
 * input item waits in a static pool, outside both, until an insert takes it back. The setup node
 * owns the groups and searches them by ID, name or XPath, or asks the table and filters the answer
 * by its own set of groups.
 */
#include "TLSetupNodeImpl.h"

#include "TLAttribute.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLInputPredicate.h"
#include "TLXPath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <unordered_map>

namespace TLCore {
namespace {

// The operation must be a string literal, because the label is put together by joining adjacent
// literals: "Clear" gives "TLEditGroupImpl::Clear()".
#define GROUP_LABEL(op) "TLEditGroupImpl::" op "()"
#define NODE_LABEL(op) "TLSetupNodeImpl::" op "()"

// Input items taken out of their group, waiting to be inserted again.  Not
// owned while they wait: they belong to whoever inserts them.
std::list<TLInputItem*>& Pool() {
  // One pool serves all groups, so an input item extracted from one group can be inserted into
  // another and keep its identity.
  static std::list<TLInputItem*> pool;
  return pool;
}

// Returns a copy because the text is read through a local variant that ends with this function. A
// null text becomes "", since a std::string must not be built from a null pointer.
std::string ValueText(TLEditItemDetailInfo* item) {
  TLVariant value = item->GetValue();
  const char* text = value.IsUndefined() ? "" : static_cast<const char*>(value);
  return text ? text : "";
}

// The groups that hold each operator-input item, one entry per holding (an
// item inserted twice is held twice), so that the owner of an item is found
// without asking every group.  Kept current by every change to a group's
// list.
using HolderMap = std::unordered_map<const TLEditItemDetailInfo*, std::vector<TLEditGroupImpl*>>;

HolderMap& Holders() {
  // Never destroyed: groups of the document may be deleted when the
  // library's own statics are already gone.  It lives in the library's own
  // storage, and the unload gives back what it holds: a table on the heap
  // was lost with every unload of the library.
  alignas(HolderMap) static unsigned char storage[sizeof(HolderMap)];
  // The placement new runs once, on the first call. No destructor is registered for the table, so
  // its memory goes back only through ReleaseHolders.
  static HolderMap* holders = new (storage) HolderMap;
  return *holders;
}

// Looks up with find, not with [], so that a question leaves no empty entry behind. The answer
// points into the table and ends when NoteReleased drops the last holding of the item, so don't
// keep it across a removal.
const std::vector<TLEditGroupImpl*>* HoldersOf(const TLEditItemDetailInfo* item) {
  const HolderMap& holders = Holders();
  auto it = holders.find(item);
  return it == holders.end() ? nullptr : &it->second;
}

// Adds one entry per holding, without a test for duplicates: an item put twice into group A is
// listed as A, A.
void NoteHeld(TLInputItem* input, TLEditGroupImpl* group) {
  Holders()[input->GetEditItemDetailInfo()].push_back(group);
}

// Takes back a single holding: A, A becomes A, and the group still counts as a holder. The key is
// read out of the input item, so this has to run before the input item is deleted.
void NoteReleased(TLInputItem* input, TLEditGroupImpl* group) {
  HolderMap& holders = Holders();
  auto it = holders.find(input->GetEditItemDetailInfo());
  if (it == holders.end()) return;
  std::vector<TLEditGroupImpl*>& groups = it->second;
  auto held = std::find(groups.begin(), groups.end(), group);
  if (held != groups.end()) groups.erase(held);
  // An entry without groups is dropped, so that a null from HoldersOf means that no group holds
  // the item.
  if (groups.empty()) holders.erase(it);
}

void DeleteInputItem(TLInputItem* input) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(input, sizeof(TLInputItem)));
  delete input;
}

}  // namespace

// ---- TLEditGroupImpl

TLEditGroupImpl::TLEditGroupImpl(const char* name, const char* label)
    : m_name(name ? name : ""), m_label(label ? label : "") {}

// Clear also takes this group out of the holder table, which would otherwise keep a pointer to a
// deleted group.
TLEditGroupImpl::~TLEditGroupImpl() { Clear(); }

const char* TLEditGroupImpl::GetName() { return m_name.c_str(); }

const char* TLEditGroupImpl::GetLabel() { return m_label.c_str(); }

const char* TLEditGroupImpl::ToString() { return "TLEditGroupImpl::ToString"; }

int TLEditGroupImpl::GetEditItemDetailInfoCount() { return static_cast<int>(m_items.size()); }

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

// The input item is moved, not deleted: it keeps its ID and binding while it waits in the pool,
// and the returned operator input is still the one it refers to. Bring it back with
// InsertEditItemDetailInfo, because AddEditItemDetailInfo makes a new input item without looking
// in the pool.
TLEditItemDetailInfo* TLEditGroupImpl::ExtractEditItemDetailInfo(int index) {
  TLInputItem* input = GetInputItem(index);
  if (!input) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("ExtractEditItemDetailInfo"),
           "不正なインデックス [%d]", index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  Pool().push_back(input);
  m_items.erase(m_items.begin() + index);
  NoteReleased(input, this);
  return input->GetEditItemDetailInfo();
}

// Prefers the pooled input item of ITEM over a new one, so that links made to its ID still fit
// after a move. Unlike the add methods it does not refuse an item that is already held, which is
// why the holder table counts holdings.
TLResult TLEditGroupImpl::InsertEditItemDetailInfo(TLEditItemDetailInfo* item, int index) {
  TL_ASSERT(index >= 0);
  if (!item) {
    TL_ASSERT_FAILED();
    return eInvalidArgument;
  }
  TLInputItem* input = nullptr;
  std::list<TLInputItem*>& pool = Pool();
  auto pooled = std::find_if(pool.begin(), pool.end(), [item](TLInputItem* candidate) {
    return candidate->GetEditItemDetailInfo() == item;
  });
  if (pooled != pool.end()) {
    input = *pooled;
    // From here on the group owns the input item. Left in the pool, it would be deleted a second
    // time by ClearPool.
    pool.erase(pooled);
  } else {
    input = new TLInputItem(item);
  }
  // An index outside the list appends. With three items, index 1 inserts before the second one,
  // while 3 and 9 both put the item at the end.
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size())
    m_items.push_back(input);
  else
    m_items.insert(m_items.begin() + index, input);
  NoteHeld(input, this);
  return eSuccess;
}

// POS must lie inside the list. The search for the same name covers the whole group, also the part
// before POS: in a group with the names A, B, A, deleting at position 2 leaves just B.
void TLEditGroupImpl::DeleteWithSameName(std::size_t pos) {
  TLInputItem* first = m_items[pos];
  const char* noted = first->GetEditItemDetailInfo()->GetName();
  // Copied because the name is still compared after the input item it came from has been deleted.
  std::string name = noted ? noted : "";
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(pos));
  // Released before the delete, since the table's key is read through the input item.
  NoteReleased(first, this);
  DeleteInputItem(first);
  // The same jt:name in one group is the same operator input.  An unnamed
  // input identifies nothing, so it takes no other input with it.
  if (name.empty()) return;
  for (std::size_t i = 0; i < m_items.size();) {
    const char* other = m_items[i]->GetEditItemDetailInfo()->GetName();
    if (other && name == other) {
      TLInputItem* input = m_items[i];
      m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
      NoteReleased(input, this);
      DeleteInputItem(input);
    } else {
      ++i;
    }
  }
}

// Matches by address and answers eNotFound, with the pool untouched, when this group does not hold
// ITEM. Otherwise all inputs of the same name leave the group too.
TLResult TLEditGroupImpl::RemoveEditItemDetailInfo(TLEditItemDetailInfo* item) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [item](TLInputItem* input) {
    return input->GetEditItemDetailInfo() == item;
  });
  if (it == m_items.end()) return eNotFound;
  DeleteWithSameName(static_cast<std::size_t>(it - m_items.begin()));
  std::list<TLInputItem*>& pool = Pool();
  // ITEM serves purely as an address from here on; it must not be read after the deletion above.
  auto pooled = std::find_if(pool.begin(), pool.end(), [item](TLInputItem* candidate) {
    return candidate->GetEditItemDetailInfo() == item;
  });
  if (pooled != pool.end()) pool.erase(pooled);
  return eSuccess;
}

// The index just picks the operator input; the overload then searches for it from the start and
// also removes its namesakes. One call can shrink the group by several items, so a loop over
// indices has to ask for the count again.
TLResult TLEditGroupImpl::RemoveEditItemDetailInfo(int index) {
  TLInputItem* input = GetInputItem(index);
  if (!input) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("RemoveEditItemDetailInfo"),
           "不正なインデックス [size=%d, index=%d]", GetEditItemDetailInfoCount(), index);
    return eInvalidArgument;
  }
  return RemoveEditItemDetailInfo(input->GetEditItemDetailInfo());
}

// Differs from RemoveEditItemDetailInfo in leaving the pool alone and in logging a miss. That
// record reads the item's value, so ITEM must be null or a live object even when the group does
// not hold it.
bool TLEditGroupImpl::RequestRemove(TLEditItemDetailInfo* item) {
  auto it = std::find_if(m_items.begin(), m_items.end(), [item](TLInputItem* input) {
    return input->GetEditItemDetailInfo() == item;
  });
  if (it == m_items.end()) {
    TL_LOG(TLCoreDebug::eLogWarning, GROUP_LABEL("RequestRemove"),
           "指定されたEditItemDetailInfoが見つからない [%s]",
           item ? ValueText(item).c_str() : "");
    return false;
  }
  DeleteWithSameName(static_cast<std::size_t>(it - m_items.begin()));
  return true;
}

void TLEditGroupImpl::AddEditItemDetailInfo(TLEditItemDetailInfo* item) {
  if (!item) {
    TL_ASSERT_FAILED();
    return;
  }
  TL_ASSERT(item->GetType() != TLEditItemDetailInfo::eUnknownItem);
  // Both questions are needed: the setup node knows just the groups added to it, and a group fresh
  // from CreateEditGroup can be filled before it is added.
  if (DocumentSetupNode().HasEditItemDetailInfo(item) || HasEditItemDetailInfo(item)) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("AddEditItemDetailInfo"), "登録済 [%s]",
           ValueText(item).c_str());
    return;
  }
  m_items.push_back(new TLInputItem(item));
  NoteHeld(m_items.back(), this);
}

void TLEditGroupImpl::AddEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttribute* attribute) {
  if (!item) {
    TL_ASSERT_FAILED();
    return;
  }
  TL_ASSERT(item->GetType() != TLEditItemDetailInfo::eUnknownItem);
  if (DocumentSetupNode().HasEditItemDetailInfo(item) || HasEditItemDetailInfo(item)) {
    TL_LOG(TLCoreDebug::eLogError, GROUP_LABEL("AddEditItemDetailInfo"), "登録済 [%s]",
           item->GetLabel());
    return;
  }
  auto* input = new TLInputItem(item, attribute);
  m_items.push_back(input);
  NoteHeld(input, this);
  // The relation runs from the new input item's ID to the attribute's ID, so the input item has to
  // exist first. With a null attribute the item is appended without a relation.
  if (attribute) TLRelationManager::Instance().AddRelation(input->GetID(), attribute->GetID());
}

// Asks the holder table instead of walking the group, so the cost depends on how many holdings the
// item has and not on the size of the group.
bool TLEditGroupImpl::HasEditItemDetailInfo(const TLEditItemDetailInfo* item) const {
  const std::vector<TLEditGroupImpl*>* groups = HoldersOf(item);
  return groups && std::find(groups->begin(), groups->end(), this) != groups->end();
}

bool TLEditGroupImpl::IsAssociatedAttribute(const TLAttribute* attribute) const {
  return std::any_of(m_items.begin(), m_items.end(), [attribute](TLInputItem* input) {
    return input->GetAttribute() == attribute;
  });
}

// Null past the end is an ordinary answer without a log record; the search loops of the setup node
// use it as their end mark.
TLInputItem* TLEditGroupImpl::GetInputItem(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return nullptr;
  return m_items[static_cast<std::size_t>(index)];
}

// Without an "@" the predicate is a position counted from 1: "2" selects index 1. Text that is no
// number is read as 0, becomes index -1 and gives null. With an "@" the first input in group order
// that meets the conditions is taken.
TLInputItem* TLEditGroupImpl::FindInputItem(const char* predicate) const {
  if (!predicate) return nullptr;
  if (!std::strchr(predicate, '@')) return GetInputItem(std::atoi(predicate) - 1);
  TLInputPredicate conditions;
  if (!conditions.Parse(predicate)) return nullptr;
  for (TLInputItem* input : m_items) {
    switch (conditions.Test(*input->GetEditItemDetailInfo())) {
      case TLInputPredicate::eMatch: return input;
      // A condition that cannot be judged ends the whole search, so a later input is not returned
      // on a half-understood predicate.
      case TLInputPredicate::eUnknownCondition: return nullptr;
      case TLInputPredicate::eNoMatch: break;
    }
  }
  return nullptr;
}

void TLEditGroupImpl::Clear() {
  // Take the list first: deleting a bound input item reaches its attribute,
  // which may ask this group again.
  std::vector<TLInputItem*> items;
  items.swap(m_items);
  // All holdings are released before the first delete, so a question asked during the deletes no
  // longer finds this group as a holder.
  for (TLInputItem* input : items) NoteReleased(input, this);
  for (TLInputItem* input : items) DeleteInputItem(input);
}

void TLEditGroupImpl::DropPooledInputItemsOf(const TLAttribute* attribute) {
  std::list<TLInputItem*>& pool = Pool();
  for (auto it = pool.begin(); it != pool.end();) {
    if ((*it)->GetAttribute() == attribute) {
      TLInputItem* input = *it;
      // Taken off the list before the delete, so the pool does not hold a pointer to a deleted
      // input item; erase supplies the next position.
      it = pool.erase(it);
      DeleteInputItem(input);
    } else {
      ++it;
    }
  }
}

// The pool is emptied by the swap first, so code reached from a delete finds it empty and not half
// deleted.
void TLEditGroupImpl::ClearPool() {
  std::list<TLInputItem*> pool;
  pool.swap(Pool());
  for (TLInputItem* input : pool) DeleteInputItem(input);
}

int TLEditGroupImpl::GetPoolSize() { return static_cast<int>(Pool().size()); }

// Swapping with a temporary frees the bucket array too, which clear() may keep. The table stays
// usable: a later NoteReleased finds no entry and returns.
void TLEditGroupImpl::ReleaseHolders() { HolderMap().swap(Holders()); }

// ---- TLSetupNodeImpl

TLSetupNodeImpl::TLSetupNodeImpl() = default;

TLSetupNodeImpl::~TLSetupNodeImpl() { Clear(); }

int TLSetupNodeImpl::GetEditGroupCount() { return static_cast<int>(m_groups.size()); }

TLEditGroup* TLSetupNodeImpl::GetEditGroup(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_groups.size()) {
    TL_LOG(TLCoreDebug::eLogError, NODE_LABEL("GetEditGroup"), "不正なインデックス [%d]", index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  TLEditGroup* group = m_groups[static_cast<std::size_t>(index)];
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("GetEditGroup"), "取得 [%s]", group->GetLabel());
  return group;
}

// The node takes ownership and deletes the group in RemoveEditGroup or Clear. A group listed twice
// would be deleted twice, hence the refusal. GROUP must be a TLEditGroupImpl, because Group()
// casts to that type without a test.
void TLSetupNodeImpl::AddEditGroup(TLEditGroup* group) {
  if (!group) {
    TL_ASSERT_FAILED();
    return;
  }
  // The set holds the same groups as the list: a reader adding a template's
  // groups one by one asks without a walk over those already added.
  if (m_groupSet.count(group)) {
    TL_LOG(TLCoreDebug::eLogError, NODE_LABEL("AddEditGroup"), "登録済 [%s]", group->GetLabel());
    return;
  }
  m_groups.push_back(group);
  m_groupSet.insert(group);
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("AddEditGroup"), "追加 [%s]", group->GetLabel());
}

// The search compares addresses and does not read GROUP. For an unknown pointer the label is read
// only after the address check. A group that is found is deleted, so the caller's pointer ends
// here.
void TLSetupNodeImpl::RemoveEditGroup(TLEditGroup* group) {
  auto it = std::find(m_groups.begin(), m_groups.end(), group);
  if (it == m_groups.end()) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("RemoveEditGroup"), "グループが見つからない [%s]",
           TLCoreDebug::IsValidAddress(group, sizeof(TLEditGroupImpl)) ? group->GetLabel() : "");
    return;
  }
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("RemoveEditGroup"), "削除 [%s]", group->GetLabel());
  // List and set must change together; a group left in the set would still count as one of this
  // node's after its deletion.
  m_groups.erase(it);
  m_groupSet.erase(group);
  TL_ASSERT(TLCoreDebug::IsValidAddress(group, sizeof(TLEditGroupImpl)));
  delete group;
}

// The new group is not part of the node yet and belongs to the caller until AddEditGroup takes it.
TLEditGroup* TLSetupNodeImpl::CreateEditGroup(const char* name, const char* label) {
  auto* group = new TLEditGroupImpl(name, label);
  TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("CreateEditGroup"), "生成 [%s]", group->GetLabel());
  return group;
}

const char* TLSetupNodeImpl::ToString() { return "TLSetupNodeImpl::ToString"; }

TLRelationalElement* TLSetupNodeImpl::FindElementByID(int id) {
  // ID 0 counts as no ID and matches nothing.
  if (id == 0) return nullptr;
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    TLEditGroupImpl* group = Group(g);
    for (int i = 0; TLInputItem* input = group->GetInputItem(i); ++i) {
      if (input->GetID() == id) return input;
    }
  }
  return nullptr;
}

// When several input items share a name, the first one in group order, then in item order, is the
// answer.
TLRelationalElement* TLSetupNodeImpl::FindElementByName(const char* name) {
  if (!name) return nullptr;
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    TLEditGroupImpl* group = Group(g);
    for (int i = 0; TLInputItem* input = group->GetInputItem(i); ++i) {
      if (std::strcmp(input->GetName(), name) == 0) return input;
    }
  }
  return nullptr;
}

TLInputItem* TLSetupNodeImpl::FindEditItemDetailInfo(const char* xpath) {
  if (m_groups.empty()) return nullptr;
  // Taken apart in room kept by the thread: a read looks up every link.
  static thread_local TLXPath scratch;
  // The next call on this thread overwrites the scratch path, so no step found in it may be kept
  // beyond this call.
  scratch.Assign(xpath);
  const TLXPath& path = scratch;
  const TLXPathStep* groupStep = path.Find("jt:Group");
  if (!groupStep) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("FindEditItemDetailInfo"),
           "XPathにグループが記述されていない");
    return nullptr;
  }
  // The cast lets one comparison refuse both ends: an index of -1 becomes a huge unsigned number
  // and fails like one past the end.
  if (static_cast<unsigned>(groupStep->GetIndex()) >= m_groups.size()) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("FindEditItemDetailInfo"),
           "指定されたグループのインデックスが異常");
    return nullptr;
  }
  TLEditGroupImpl* group = Group(static_cast<std::size_t>(groupStep->GetIndex()));
  const TLXPathStep* inputStep = path.Find("jt:Input");
  if (!inputStep) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("FindEditItemDetailInfo"),
           "XPathにインプットアイテムが記述されていない");
    return nullptr;
  }
  // Tests the upper end alone. The choice itself is made by FindInputItem from the predicate text,
  // not from this index.
  if (inputStep->GetIndex() >= group->GetEditItemDetailInfoCount()) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("FindEditItemDetailInfo"),
           "指定されたグループのインデックスが異常");
    return nullptr;
  }
  TLInputItem* input = group->FindInputItem(inputStep->GetPredicate());
  if (!input) {
    TL_LOG(TLCoreDebug::eLogWarning, NODE_LABEL("FindEditItemDetailInfo"),
           "XPathにインプットアイテムが記述されていない");
  }
  return input;
}

// The table also lists groups that were not added to this node, so a holder counts only if it is
// in the node's set.
bool TLSetupNodeImpl::HasEditItemDetailInfo(const TLEditItemDetailInfo* item) const {
  const std::vector<TLEditGroupImpl*>* holders = HoldersOf(item);
  if (!holders) return false;
  return std::any_of(holders->begin(), holders->end(),
                     [this](TLEditGroupImpl* group) { return m_groupSet.count(group) != 0; });
}

// The table lists holders in the order the item was put into them, which need not be the node's
// order. Holdings A, A name one group and are answered at once; B, A name two, and the walk over
// the node's list decides which comes first.
TLEditGroupImpl* TLSetupNodeImpl::FirstHolderOf(const TLEditItemDetailInfo* item) const {
  const std::vector<TLEditGroupImpl*>* holders = HoldersOf(item);
  if (!holders) return nullptr;
  TLEditGroupImpl* found = nullptr;
  bool several = false;
  for (TLEditGroupImpl* group : *holders) {
    if (!m_groupSet.count(group)) continue;
    if (found && group != found) several = true;
    found = group;
  }
  if (!several) return found;
  // Held by more than one group of this node: the first of them in order.
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    if (std::find(holders->begin(), holders->end(), Group(g)) != holders->end()) return Group(g);
  }
  return nullptr;
}

bool TLSetupNodeImpl::RequestRemove(TLEditItemDetailInfo* item) {
  // While warning or result records are written every group is asked in
  // turn, so that the log shows each one that did not hold the item.
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogWarning) ||
      TLCoreDebug::IsLogged(TLCoreDebug::eLogResult)) {
    for (int i = 0; i < GetEditGroupCount(); ++i) {
      auto* group = static_cast<TLEditGroupImpl*>(GetEditGroup(i));
      if (group->RequestRemove(item)) return true;
    }
    return false;
  }
  // Reaches the same group as the loop above, without asking the groups before it.
  TLEditGroupImpl* group = FirstHolderOf(item);
  return group && group->RequestRemove(item);
}

bool TLSetupNodeImpl::IsAssociatedAttribute(const TLAttribute* attribute) const {
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    if (Group(g)->IsAssociatedAttribute(attribute)) return true;
  }
  return false;
}

void TLSetupNodeImpl::AppendOtherContent(const char* xml) {
  // Empty pieces add nothing, not even the line break that ends each stored piece.
  if (!xml || !*xml) return;
  m_otherContent += xml;
  m_otherContent += '\n';
}

void TLSetupNodeImpl::AddExceptionHandlerAttribute(const char* name, const char* value) {
  // Attributes keep the order of adding and repeated names are kept; a null name or value is
  // stored as "".
  m_exceptionHandlerAttributes.emplace_back(name ? name : "", value ? value : "");
}

int TLSetupNodeImpl::GetExceptionHandlerAttributeCount() const {
  return static_cast<int>(m_exceptionHandlerAttributes.size());
}

bool TLSetupNodeImpl::GetExceptionHandlerAttribute(int index, std::string& name,
                                                   std::string& value) const {
  // NAME and VALUE stay unchanged when the index is refused.
  if (index < 0 || index >= GetExceptionHandlerAttributeCount()) return false;
  name = m_exceptionHandlerAttributes[static_cast<std::size_t>(index)].first;
  value = m_exceptionHandlerAttributes[static_cast<std::size_t>(index)].second;
  return true;
}

// List and set are emptied before the groups are deleted, so a question asked meanwhile sees a
// node without groups. The node can be filled again afterwards.
void TLSetupNodeImpl::Clear() {
  std::vector<TLEditGroup*> groups;
  groups.swap(m_groups);
  m_groupSet.clear();
  for (TLEditGroup* group : groups) {
    TL_LOG(TLCoreDebug::eLogResult, NODE_LABEL("Clear"), "削除 [%s]", group->GetLabel());
    TL_ASSERT(TLCoreDebug::IsValidAddress(group, sizeof(TLEditGroupImpl)));
    delete group;
  }
  m_otherContent.clear();
  m_exceptionHandler.clear();
  m_exceptionHandlerAttributes.clear();
}

// ---- TLUnregisteredAttributes

TLUnregisteredAttributes::~TLUnregisteredAttributes() { Clear(); }

TLRelationalElement* TLUnregisteredAttributes::CreateElement() {
  auto* element = new TLRelationalElement;
  // The container keeps ownership; the returned pointer is good until Clear or the destructor
  // runs.
  m_elements.push_back(element);
  return element;
}

TLRelationalElement* TLUnregisteredAttributes::FindElementByID(int id) {
  if (id == 0) return nullptr;
  for (TLRelationalElement* element : m_elements) {
    if (element->GetID() == id) return element;
  }
  return nullptr;
}

TLRelationalElement* TLUnregisteredAttributes::FindElementByName(const char* name) {
  if (!name) return nullptr;
  for (TLRelationalElement* element : m_elements) {
    if (std::strcmp(element->GetName(), name) == 0) return element;
  }
  return nullptr;
}

void TLUnregisteredAttributes::Clear() {
  std::vector<TLRelationalElement*> elements;
  elements.swap(m_elements);
  for (TLRelationalElement* element : elements) delete element;
}

}  // namespace TLCore
