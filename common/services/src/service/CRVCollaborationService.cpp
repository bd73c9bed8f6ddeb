// The collaboration service, its service target (the store of shared data)
// and its function target.
#include "rvcommon/CRVCollaborationService.h"

#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVPropertyMapService.h"

#include "../propertymap/LeafCopy.h"

#include <memory>

using NRVResult::ECode;
using qvstd::CQVString;

namespace {

// Two items compared are not the same: the look-ups go on with the next.
constexpr ECode kNotSameItem = static_cast<ECode>(-21);
// The addressed node is not of the kind the operation needs.
constexpr ECode kTypeMismatch = static_cast<ECode>(-7);

// A null node counts as not a list. CRVPropertyMapListOrStruct pointers are accepted too, which
// tells a real list from a structure.
bool IsList(CRVPropertyMap* node) { return node && node->getType() == CRVPropertyMap::List; }

// A missing typed view is a failure and not a difference: kFailed ends the surrounding look-up,
// whereas kNotSameItem lets it go on to the next item.
template <class T>
ECode CompareLeaf(T* a, T* b) {
  if (!a || !b) return NRVResult::kFailed;
  return a->getValue() == b->getValue() ? NRVResult::kSuccess : kNotSameItem;
}

}  // namespace

// ---------------------------------------------------------------- service

CRVCollaborationService* CRVCollaborationService::m_pCollaborationService = nullptr;
CRVCollaborationService::CRVCollaborationServiceCleaner CRVCollaborationService::m_CollaborationServiceCleaner;

CRVCollaborationService::CRVCollaborationServiceCleaner::~CRVCollaborationServiceCleaner() {
  if (m_pService) m_pService->destroy();
  m_pService = nullptr;
}

// Registers the object as the single instance as soon as it is constructed, before Initialize has
// run. Code called from Initialize can therefore already reach it through GetCollaborationService.
CRVCollaborationService::CRVCollaborationService() {
  m_pCollaborationService = this;
  m_CollaborationServiceCleaner.Set(this);
}

CRVCollaborationService::~CRVCollaborationService() {
  // Only the registered instance clears the registration; another instance being destroyed must
  // not wipe out the pointer to the current one.
  if (m_pCollaborationService == this) {
    m_CollaborationServiceCleaner.Set(nullptr);
    m_pCollaborationService = nullptr;
  }
}

// Returns the existing instance or creates it on first use. Once an instance exists both arguments
// are ignored, so a different data_path in a later call has no effect. With no instance and an
// empty path the result is null, which lets a caller ask for the service without starting it.
CRVCollaborationService* CRVCollaborationService::GetCollaborationService(const CQVString& data_path,
                                                                          IRVEventObserver* observer) {
  if (m_pCollaborationService) return m_pCollaborationService;
  if (data_path.empty()) return nullptr;
  auto* service = new CRVCollaborationService();
  CQVString path = data_path;
  // Only negative codes count as failure here, unlike the comparisons with kSuccess elsewhere. On
  // failure destroy() also undoes the registration made in the constructor, so a later call can
  // try again.
  if (service->Initialize(path, observer) < 0) {
    service->destroy();
    return nullptr;
  }
  return service;
}

CRVCollaborationServiceTarget* CRVCollaborationService::GetCollaborationServiceTarget(const CQVString& id) {
  if (id.empty() || !m_pCollaborationService) return nullptr;
  IRVServiceTarget* found = nullptr;
  if (m_pCollaborationService->FindServiceTarget(id, found) != NRVResult::kSuccess) return nullptr;
  return dynamic_cast<CRVCollaborationServiceTarget*>(found);
}

void CRVCollaborationService::destroy() { delete this; }

CQVString CRVCollaborationService::GetServiceName() const { return "DeviceCollaborationService"; }

IRVService::EServiceTargetType CRVCollaborationService::GetServiceTargetType() { return kServiceTargetDevice; }

ECode CRVCollaborationService::CopyServiceTarget(IRVServiceTarget*, IRVServiceTarget*&) {
  return NRVResult::kNotSupported;
}

ECode CRVCollaborationService::PasteServiceTarget(IRVServiceTarget*, IRVServiceTarget*&) {
  return NRVResult::kNotSupported;
}

// Builds a target around the given map and id. Both are set before Initialize runs, and out is
// written only on success; after a failure the caller still owns the map.
ECode CRVCollaborationService::CreateServiceTarget(const CQVString& id, CRVPropertyMap* map, IRVServiceTarget*& out) {
  auto* target = new (std::nothrow) CRVCollaborationServiceTarget();
  if (!target) return static_cast<ECode>(-3);
  target->SetPropertyMap(map);
  target->SetTargetID(id);
  const ECode rc = target->Initialize(this, m_pEventObserver);
  if (rc != NRVResult::kSuccess) {
    target->SetPropertyMap(nullptr);  // the map stays with the caller
    target->destroy();
    return rc;
  }
  out = target;
  return NRVResult::kSuccess;
}

// ---------------------------------------------------------------- function target

const char* CRVCollaborationFunctionTarget::GetTargetFunctionName() { return "CollaborationFunctionTarget"; }

// ---------------------------------------------------------------- service target

using CT = CRVCollaborationServiceTarget;

CT::CRVCollaborationServiceTarget() = default;
CT::~CRVCollaborationServiceTarget() = default;

void CT::destroy() { delete this; }

ECode CT::CreateFunctionTarget(IRVFunctionTarget*& out) {
  auto* target = new (std::nothrow) CRVCollaborationFunctionTarget();
  if (!target) return static_cast<ECode>(-3);
  target->SetTargetID(m_strTargetID);
  out = target;
  return NRVResult::kSuccess;
}

// Resolves a path to a node below the root of this target's map. The pointer handed out is the
// node that find returns, not a copy made here, and the update and remove operations change the
// stored data through it. kNotFound means the path has no node, while kFailed means there is no
// map or it has no list-or-structure view.
ECode CT::GetData(const CQVString& path, CRVPropertyMap*& out) {
  if (path.empty()) return NRVResult::kInvalidArgument;
  CRVPropertyMap* map = GetPropertyMap();
  CRVPropertyMapListOrStruct* root = map ? map->getPropertyMapListOrStruct() : nullptr;
  if (!root) return NRVResult::kFailed;
  CRVPropertyMap* node = root->find(path);
  if (!node) return NRVResult::kNotFound;
  out = node;
  return NRVResult::kSuccess;
}

// Looks up the device type under this target's id in the common target manager. MakeItem and
// UpdateValue need it to find the default for a list item, so without a known target no list item
// can be built.
ECode CT::GetDeviceTypeID(CQVString& out) {
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  if (!targets) return NRVResult::kFailed;
  CRVCommonTarget managed;
  const ECode rc = targets->GetTargetByID(m_strTargetID, managed);
  if (rc != NRVResult::kSuccess) return rc;
  out = managed.GetDeviceType();
  return NRVResult::kSuccess;
}

// ------------------------------------------ public operations

ECode CT::Update(const CQVString& path, CRVPropertyMap* source, const CQVString& key_path, int replace) {
  if (path.empty() || !source) return NRVResult::kInvalidArgument;
  CRVPropertyMap* stored = nullptr;
  const ECode rc = GetData(path, stored);
  if (rc != NRVResult::kSuccess) return rc;
  if (stored->getType() != source->getType()) return kTypeMismatch;
  return Update(stored, source, key_path, replace);
}

// No type check is made here, because the item need not have the type of the stored node: for a
// stored list it is an element of that list, and for any other node it is the new value.
ECode CT::UpdateItem(const CQVString& path, CRVPropertyMap* item, const CQVString& key_path, int insert) {
  if (path.empty() || !item) return NRVResult::kInvalidArgument;
  CRVPropertyMap* stored = nullptr;
  const ECode rc = GetData(path, stored);
  if (rc != NRVResult::kSuccess) return rc;
  return UpdateItem(stored, item, key_path, insert);
}

ECode CT::RemoveList(const CQVString& path) {
  CRVPropertyMap* stored = nullptr;
  const ECode rc = GetData(path, stored);
  if (rc != NRVResult::kSuccess) return rc;
  if (!IsList(stored)) return kTypeMismatch;
  CRVPropertyMapListOrStruct* list = stored->getPropertyMapListOrStruct();
  if (!list) return NRVResult::kFailed;
  list->clear_all();
  return NRVResult::kSuccess;
}

ECode CT::RemoveItem(const CQVString& path, CRVPropertyMap* item, const CQVString& key_path) {
  if (path.empty() || !item) return NRVResult::kInvalidArgument;
  CRVPropertyMap* stored = nullptr;
  const ECode rc = GetData(path, stored);
  if (rc != NRVResult::kSuccess) return rc;
  if (!IsList(stored)) return kTypeMismatch;
  return DeleteItem(stored->getPropertyMapListOrStruct(), item, key_path);
}

// Variant without a key path: for a list of structures the item is a single leaf whose own name
// selects the member to compare. A leaf named "Id" with value 5 removes the first structure whose
// "Id" is 5.
ECode CT::RemoveItem(const CQVString& path, CRVPropertyMap* item) {
  if (path.empty() || !item) return NRVResult::kInvalidArgument;
  CRVPropertyMap* stored = nullptr;
  const ECode rc = GetData(path, stored);
  if (rc != NRVResult::kSuccess) return rc;
  if (!IsList(stored)) return kTypeMismatch;
  return DeleteItem(stored->getPropertyMapListOrStruct(), item);
}

ECode CT::Retrieve(const CQVString& path, CRVPropertyMap** out) {
  if (path.empty()) return NRVResult::kInvalidArgument;
  CRVPropertyMap* stored = nullptr;
  const ECode rc = GetData(path, stored);
  if (rc != NRVResult::kSuccess) return rc;
  // out may be null, which turns the call into a test of whether the path exists. A pointer
  // received here to a list item goes stale once RemoveItem deletes that item.
  if (out) *out = stored;
  return NRVResult::kSuccess;
}

// ------------------------------------------ node updates

ECode CT::Update(CRVPropertyMap* destination, CRVPropertyMap* source, const CQVString& key_path, int replace) {
  if (!destination || !source || destination->getType() != source->getType()) return NRVResult::kInvalidArgument;
  switch (destination->getType()) {
    case CRVPropertyMap::String:
    case CRVPropertyMap::Boolean:
    case CRVPropertyMap::NumberSigned:
    case CRVPropertyMap::NumberUnsigned:
    case CRVPropertyMap::Time:
    case CRVPropertyMap::Binary:
    case CRVPropertyMap::Structure:
      return UpdateValue(destination, source);
    case CRVPropertyMap::List:
      return UpdateList(destination->getPropertyMapListOrStruct(), source->getPropertyMapListOrStruct(), key_path,
                        replace);
    default:
      return NRVResult::kFailed;
  }
}

ECode CT::UpdateItem(CRVPropertyMap* destination, CRVPropertyMap* item, const CQVString& key_path, int insert) {
  if (!destination || !item) return NRVResult::kInvalidArgument;
  if (!IsList(destination)) return UpdateValue(destination, item);
  return UpdateItem(destination->getPropertyMapListOrStruct(), item, key_path, insert);
}

// Builds a new list item: the default for this device type and item name is copied, then filled
// from item. Members that item lacks keep their defaults. by_value matters when item is itself a
// list: UpdateValue rebuilds it, while Update with an empty key path and no replace refuses it
// with kInvalidArgument. On success the caller owns out.
ECode CT::MakeItem(CRVPropertyMap* item, bool by_value, CRVPropertyMap*& out) {
  CQVString device_type;
  ECode rc = GetDeviceTypeID(device_type);
  if (rc != NRVResult::kSuccess) return rc;
  CQVString name = item->getAttrNameWithoutNo();
  CRVPropertyMap* item_default = nullptr;
  rc = GetPropertyMapListDefault(item_default, device_type, name);
  if (rc != NRVResult::kSuccess) return rc;
  if (!item_default) return NRVResult::kFailed;
  CRVPropertyMap* copy = nullptr;
  if (!CRVPropertyMapService::CreatePropertyMapCopy(item_default, copy) || !copy) return NRVResult::kFailed;
  std::unique_ptr<CRVPropertyMap> owned(copy);
  rc = by_value ? UpdateValue(copy, item) : Update(copy, item, CQVString(), 0);
  if (rc != NRVResult::kSuccess) return rc;
  out = owned.release();
  return NRVResult::kSuccess;
}

// Makes destination take over source's value. Leaves are copied at once; structures are merged by
// member and lists are rebuilt from scratch. An error part way leaves the changes made so far in
// place.
ECode CT::UpdateValue(CRVPropertyMap* destination, CRVPropertyMap* source) {
  if (!destination || !source || destination->getType() != source->getType()) return NRVResult::kInvalidArgument;
  if (const auto leaf = rvcommon_internal::CopyAnyLeaf(destination, source)) return *leaf;
  switch (destination->getType()) {
    case CRVPropertyMap::Structure: {
      CRVPropertyMapListOrStruct* d = destination->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* s = source->getPropertyMapListOrStruct();
      if (!d || !s) return NRVResult::kFailed;
      for (unsigned i = 0; i < s->count(); ++i) {
        CRVPropertyMap* member = (*s)[i];
        if (!member) return NRVResult::kFailed;
        // Members match on name and type together. One that destination lacks is skipped without
        // error, and destination members absent from source are not touched: source {A, B} into
        // {B, C} changes only B.
        CRVPropertyMap* target = d->find(member->getAttrName(), member->getType());
        if (!target) continue;
        // A List member is rebuilt from the source's items like a List
        // value; the list update would refuse it for want of a key path.
        const ECode rc = member->getType() == CRVPropertyMap::List ? UpdateValue(target, member)
                                                                   : Update(target, member, CQVString(), 0);
        if (rc != NRVResult::kSuccess) return rc;
      }
      return NRVResult::kSuccess;
    }
    case CRVPropertyMap::List: {
      CRVPropertyMapListOrStruct* d = destination->getPropertyMapListOrStruct();
      CRVPropertyMapListOrStruct* s = source->getPropertyMapListOrStruct();
      if (!d || !s) return NRVResult::kFailed;
      // Cleared before anything else, so an empty source produces an empty list. It also means
      // that a later failure, such as a missing default, leaves the list empty or partly filled.
      d->clear_all();
      if (s->count() == 0) return NRVResult::kSuccess;
      CRVPropertyMap* first = (*s)[0];
      if (!first) return NRVResult::kFailed;
      CQVString device_type;
      ECode rc = GetDeviceTypeID(device_type);
      if (rc != NRVResult::kSuccess) return rc;
      // The default is looked up once, by the first item's name, and reused for the rest; the
      // items are expected to be of one kind. MakeItem by contrast looks it up for each item.
      CQVString name = first->getAttrNameWithoutNo();
      CRVPropertyMap* item_default = nullptr;
      rc = GetPropertyMapListDefault(item_default, device_type, name);
      if (rc != NRVResult::kSuccess) return rc;
      if (!item_default) return NRVResult::kFailed;
      for (unsigned i = 0; i < s->count(); ++i) {
        CRVPropertyMap* item = (*s)[i];
        if (!item) return NRVResult::kFailed;
        // Items marked Deleted are left out, so three items with the second one Deleted give a
        // list of two. The first item still supplies the name for the default even when it is
        // Deleted itself.
        if (item->getState() == CRVPropertyMap::Deleted) continue;
        CRVPropertyMap* copy = nullptr;
        if (!CRVPropertyMapService::CreatePropertyMapCopy(item_default, copy) || !copy) return NRVResult::kFailed;
        std::unique_ptr<CRVPropertyMap> owned(copy);
        rc = Update(copy, item, CQVString(), 0);
        if (rc != NRVResult::kSuccess) return rc;
        d->append(owned.release());
      }
      return NRVResult::kSuccess;
    }
    default:
      return NRVResult::kFailed;
  }
}

ECode CT::UpdateList(CRVPropertyMapListOrStruct* destination, CRVPropertyMapListOrStruct* source,
                     const CQVString& key_path, int replace) {
  if (!IsList(destination) || !IsList(source)) return NRVResult::kInvalidArgument;
  // Merging needs a key to tell items apart; replacing does not, since no old item is left to
  // match.
  if (!replace && key_path.empty()) return NRVResult::kInvalidArgument;
  if (replace) destination->clear_all();
  for (unsigned i = 0; i < source->count(); ++i) {
    CRVPropertyMap* item = (*source)[i];
    // With destination keys 1, 2 and source keys 2, 3, replace leaves 2, 3, while merging updates
    // 2, appends 3 and keeps 1. Source items that repeat a key are each appended on replace; on
    // merge the second updates the item appended for the first.
    const ECode rc = replace ? InsertItem(destination, item) : UpdateItem(destination, item, key_path, 1);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

ECode CT::InsertItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item) {
  if (!item || !IsList(list)) return NRVResult::kInvalidArgument;
  CRVPropertyMap* made = nullptr;
  const ECode rc = MakeItem(item, false, made);
  if (rc != NRVResult::kSuccess) return rc;
  list->append(made);
  return NRVResult::kSuccess;
}

ECode CT::UpdateItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item, const CQVString& key_path, int insert) {
  if (!item || !IsList(list) || key_path.empty()) return NRVResult::kInvalidArgument;
  CRVPropertyMap* found = nullptr;
  ECode rc = GetItem(list, item, key_path, &found);
  if (rc == NRVResult::kSuccess) return UpdateValue(found, item);
  // Only kNotFound may lead to an insert. Any other code means the comparison itself failed, and
  // appending then could add a duplicate.
  if (rc != NRVResult::kNotFound) return rc;
  if (!insert) return NRVResult::kNotFound;
  CRVPropertyMap* made = nullptr;
  rc = MakeItem(item, true, made);
  if (rc != NRVResult::kSuccess) return rc;
  list->append(made);
  return NRVResult::kSuccess;
}

// ------------------------------------------ look-ups and removal

ECode CT::GetItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item, const CQVString& key_path,
                  CRVPropertyMap** out) {
  if (!list || !item || key_path.empty()) return NRVResult::kInvalidArgument;
  if (list->count() == 0) return NRVResult::kNotFound;
  for (unsigned i = 0; i < list->count(); ++i) {
    CRVPropertyMap* candidate = (*list)[i];
    if (!candidate) return NRVResult::kFailed;
    // List items are taken to share one type, so a different one ends the search with
    // kTypeMismatch instead of being skipped.
    if (candidate->getType() != item->getType()) return kTypeMismatch;
    const ECode rc = CheckSameItem(candidate, item, key_path);
    if (rc == NRVResult::kSuccess) {
      if (out) *out = candidate;
      return NRVResult::kSuccess;
    }
    if (rc != kNotSameItem) return rc;
  }
  return NRVResult::kNotFound;
}

ECode CT::GetItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item, CRVPropertyMap** out) {
  if (!list || !item) return NRVResult::kInvalidArgument;
  if (list->count() == 0) return NRVResult::kNotFound;
  for (unsigned i = 0; i < list->count(); ++i) {
    CRVPropertyMap* candidate = (*list)[i];
    if (!candidate) return NRVResult::kFailed;
    const ECode rc = CheckSameItem(candidate, item);
    if (rc == NRVResult::kSuccess) {
      if (out) *out = candidate;
      return NRVResult::kSuccess;
    }
    if (rc != kNotSameItem) return rc;
  }
  return NRVResult::kNotFound;
}

// Structures are compared only by the member at key_path, so two that differ elsewhere still count
// as the same item. Other items are compared by their own value and key_path is not used.
ECode CT::CheckSameItem(CRVPropertyMap* a, CRVPropertyMap* b, const CQVString& key_path) {
  if (!a || !b || a->getType() != b->getType()) return NRVResult::kInvalidArgument;
  if (a->getType() != CRVPropertyMap::Structure) return CheckSameValue(a, b);
  if (key_path.empty()) return NRVResult::kInvalidArgument;
  CRVPropertyMapListOrStruct* sa = a->getPropertyMapListOrStruct();
  CRVPropertyMapListOrStruct* sb = b->getPropertyMapListOrStruct();
  if (!sa || !sb) return NRVResult::kFailed;
  CRVPropertyMap* ka = sa->find(key_path);
  CRVPropertyMap* kb = sb->find(key_path);
  // A structure without the key member stops the whole search with kFailed; it is not passed over
  // as a non-match.
  if (!ka || !kb) return NRVResult::kFailed;
  return CheckSameValue(ka, kb);
}

ECode CT::CheckSameItem(CRVPropertyMap* a, CRVPropertyMap* b) {
  if (!a || !b) return NRVResult::kInvalidArgument;
  if (a->getType() != CRVPropertyMap::Structure) return CheckSameValue(a, b);
  // B names the identifying member of the Structure A.
  if (b->getAttrName().empty()) return NRVResult::kFailed;
  CRVPropertyMapListOrStruct* sa = a->getPropertyMapListOrStruct();
  if (!sa) return NRVResult::kFailed;
  CRVPropertyMap* member = sa->find(b->getAttrName());
  if (!member) return NRVResult::kFailed;
  return CheckSameValue(member, b);
}

// Compares two leaves of one type. Lists and structures are refused, so a key path has to lead to
// a leaf.
ECode CT::CheckSameValue(CRVPropertyMap* a, CRVPropertyMap* b) {
  if (!a || !b || a->getType() != b->getType()) return NRVResult::kInvalidArgument;
  switch (a->getType()) {
    case CRVPropertyMap::List:
    case CRVPropertyMap::Structure:
      return kTypeMismatch;
    case CRVPropertyMap::String:
      return CompareLeaf(a->getPropertyMapString(), b->getPropertyMapString());
    case CRVPropertyMap::Boolean:
      return CompareLeaf(a->getPropertyMapBool(), b->getPropertyMapBool());
    case CRVPropertyMap::NumberSigned:
      return CompareLeaf(a->getPropertyMapNumberSigned(), b->getPropertyMapNumberSigned());
    case CRVPropertyMap::NumberUnsigned:
      return CompareLeaf(a->getPropertyMapNumberUnsigned(), b->getPropertyMapNumberUnsigned());
    case CRVPropertyMap::Time: {
      CRVPropertyMapTime* ta = a->getPropertyMapTime();
      CRVPropertyMapTime* tb = b->getPropertyMapTime();
      if (!ta || !tb) return NRVResult::kFailed;
      const double va = ta->getValue(), vb = tb->getValue();
      // Equality expressed through two less-than tests, with no tolerance: 10.0 and 10.0 are the
      // same, 10.0 and 10.5 are not.
      return !(va < vb) && !(vb < va) ? NRVResult::kSuccess : kNotSameItem;
    }
    case CRVPropertyMap::Binary: {
      // Binary values are the same when their texts are; the length is
      // not compared.
      CRVPropertyMapBinary* ba = a->getPropertyMapBinary();
      CRVPropertyMapBinary* bb = b->getPropertyMapBinary();
      if (!ba || !bb) return NRVResult::kFailed;
      return ba->getValue().data == bb->getValue().data ? NRVResult::kSuccess : kNotSameItem;
    }
    default:
      return NRVResult::kFailed;
  }
}

ECode CT::DeleteItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item, const CQVString& key_path) {
  if (!item || key_path.empty() || !IsList(list)) return NRVResult::kInvalidArgument;
  CRVPropertyMap* found = nullptr;
  const ECode rc = GetItem(list, item, key_path, &found);
  if (rc != NRVResult::kSuccess) return rc;
  // Removal goes by name, not by pointer, so item names have to be distinct within the list.
  // findAndRemove hands back the node it took out, and deleting it here ends its life.
  delete list->findAndRemove(found->getAttrName());
  return NRVResult::kSuccess;
}

ECode CT::DeleteItem(CRVPropertyMapListOrStruct* list, CRVPropertyMap* item) {
  if (!item || !IsList(list)) return NRVResult::kInvalidArgument;
  CRVPropertyMap* found = nullptr;
  const ECode rc = GetItem(list, item, &found);
  if (rc != NRVResult::kSuccess) return rc;
  delete list->findAndRemove(found->getAttrName());
  return NRVResult::kSuccess;
}
