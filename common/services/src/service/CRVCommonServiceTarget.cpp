/*
 * Holds the property map of one service target and rebuilds it when the device type changes or
 * stored data is upgraded. Both rebuilds follow one path: the default map of the device type is
 * copied, filled with the old map's values and adjusted, and only then does it replace the old
 * map, which is deleted. Initialize must come before work that needs the service, such as building
 * a display tree or looking up defaults. Device type and address are not stored here but looked up
 * by target id whenever they are needed.
 */
#include "rvcommon/CRVCommonServiceTarget.h"

#include "rvcommon/CRVAttributeDisplayStyle.h"
#include "rvcommon/CRVCommonService.h"
#include "rvcommon/CRVCommonTargetMgr.h"
#include "rvcommon/CRVDefaultPropertyMgr.h"
#include "rvcommon/CRVDeviceTypeMgr.h"
#include "rvcommon/CRVDisplayPropertyMapCreator.h"
#include "rvcommon/CRVPropertyMap.h"
#include "rvcommon/CRVPropertyMapService.h"
#include "rvcommon/CRVSimpleAdjustContext.h"
#include "rvcommon/CRVCommonFunctionTarget.h"

#include <memory>
#include <type_traits>

using NRVResult::ECode;
using qvstd::CQVString;
using ST = CRVCommonServiceTarget;

namespace {

// The version of a device type; that of the text "0" when it is unknown.
CRVDMPVersion CIVOf(const CQVString& device_type) {
  // A missing manager and a failed lookup end the same way, so callers can compare versions
  // without an error path of their own.
  CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
  CRVDeviceType type;
  if (!types || types->GetDeviceTypeByID(device_type, type) != NRVResult::kSuccess)
    return CRVDMPVersion(mfcstd::CString("0"));
  return type.GetCIV();
}

// A leaf's value and, with KEEP_STATE, its origin value and state from
// SOURCE; without, the value becomes the origin value and the state Origin.
// A string's kept stored texts (those no key of this user opens) go along.
template <class Leaf>
void CopyLeaf(Leaf* destination, Leaf* source, int keep_state) {
  // Take a source with value 5, origin value 3 and a modified state. With keep_state all three are
  // copied and the edit stays pending; without it the copy has 5 as both value and origin value
  // and counts as unchanged.
  destination->setValue(source->getValue());
  if (keep_state) {
    destination->setValueOrigin(source->getValueOrigin());
    destination->setState(source->getState());
  } else {
    destination->setValueOrigin(source->getValue());
    destination->setState(CRVPropertyMap::Origin);
  }
  // The branch is compiled for string leaves only, so the other leaf types need not have these
  // members. Without keep_state the same texts are passed twice, just as the value above also
  // serves as the origin value.
  if constexpr (std::is_same_v<Leaf, CRVPropertyMapString>) {
    if (keep_state) destination->keepUnreadableOf(*source);
    else destination->keepUnreadable(source->getUnreadable(), source->getUnreadable());
  }
}

}  // namespace

ST::CRVCommonServiceTarget() = default;

// The new object takes over the map and deletes it in its destructor, so the caller must not free
// it.
ST::CRVCommonServiceTarget(const CQVString& id, CRVPropertyMap* map) : m_strTargetID(id), m_pPropertyMap(map) {}

// The function target is released through its own destroy, the map by delete. The service and the
// observer are merely referred to and outlive this call.
ST::~CRVCommonServiceTarget() {
  if (m_pFunctionTarget) m_pFunctionTarget->destroy();
  delete m_pPropertyMap;
}

// The object has to come from new, and no pointer to it may be used afterwards.
void ST::destroy() { delete this; }

// The service and observer are stored first, so CreateFunctionTarget can already reach them; they
// stay set even if it fails.
ECode ST::Initialize(IRVService* service, IRVEventObserver* observer) {
  m_pService = service;
  m_pEventObserver = observer;
  IRVFunctionTarget* made = nullptr;
  const ECode rc = CreateFunctionTarget(made);
  if (rc != NRVResult::kSuccess) return rc;
  if (!made) return NRVResult::kFailed;
  m_pFunctionTarget = made;
  return NRVResult::kSuccess;
}

CQVString ST::GetServiceTargetName() const { return m_strServiceTargetName; }

HICON ST::GetIcon(EIconType) { return nullptr; }

IRVService* ST::GetService() { return m_pService; }

IRVEventObserver* ST::GetEventObserver() const { return m_pEventObserver; }

ECode ST::GetContextMenu(CRVQVStringList&, CRVMenuItemList&) { return NRVResult::kFailed; }

ECode ST::OnCommand(unsigned int, long) { return NRVResult::kFailed; }

CQVString ST::GetTargetID() { return m_strTargetID; }

void ST::SetTargetID(const CQVString& id) {
  m_strTargetID = id;
  // Every function target derives from CRVCommonFunctionTarget.
  if (auto* function = dynamic_cast<CRVCommonFunctionTarget*>(m_pFunctionTarget)) function->SetTargetID(id);
}

IRVServiceTarget::ESourceType ST::GetSourceType() { return m_eSourceType; }

// A list or structure recomputes its state before answering, while a leaf reports the state it
// has. Anything other than Origin, a deletion included, shows as TemporarilyModified, and a target
// without a map counts as unchanged.
CRVDisplayPropertyMap::EStateType ST::GetEditStatus() {
  if (!m_pPropertyMap) return CRVDisplayPropertyMap::Origin;
  CRVPropertyMap::EStateType state;
  if (CRVPropertyMapListOrStruct* container = m_pPropertyMap->getPropertyMapListOrStruct())
    state = container->getAndRefreshState();
  else
    state = m_pPropertyMap->getState();
  return state == CRVPropertyMap::Origin ? CRVDisplayPropertyMap::Origin : CRVDisplayPropertyMap::TemporarilyModified;
}

// Builds a new tree on each call and hands it to the caller, who must delete it. The output
// pointer is set only at the very end, so it keeps its old value on failure.
ECode ST::GetDisplayPropertyMap(CRVDisplayPropertyMap*& out) {
  if (!m_pService) return NRVResult::kFailed;
  CRVCommonTarget managed;
  ECode rc = GetTarget(m_strTargetID, managed);
  if (rc != NRVResult::kSuccess) return rc;
  const CRVAttributeDisplayStyle* style = nullptr;
  rc = m_pService->GetAttributeDisplayStyle(style);
  if (rc != NRVResult::kSuccess) return rc;
  if (!style) return NRVResult::kFailed;
  CRVPropertyMapListOrStruct* container = m_pPropertyMap ? m_pPropertyMap->getPropertyMapListOrStruct() : nullptr;
  // The states are refreshed before the tree is built from the map. A missing map or a plain leaf
  // stops here, since only a list or structure can be shown.
  if (!container || !container->refreshState()) return NRVResult::kFailed;
  auto* mutable_style = const_cast<CRVAttributeDisplayStyle*>(style);
  CRVDisplayPropertyMap* built = nullptr;
  rc = CRVDisplayPropertyMapCreator::CreateDPMNode(this, m_pPropertyMap, mutable_style, built, 0);
  if (rc != NRVResult::kSuccess) return rc;
  if (!built) return NRVResult::kFailed;
  std::unique_ptr<CRVDisplayPropertyMap> tree(built);
  CRVDisplayPropertyMapList* list = tree->getDisplayPropertyMapList();
  CRVDisplayPropertyMapStruct* structure = tree->getDisplayPropertyMapStruct();
  if (!list && !structure) return NRVResult::kBadData;
  rc = CRVDisplayPropertyMapCreator::SetDPMTargetInfo(&managed, tree.get(), mutable_style);
  if (rc != NRVResult::kSuccess) return rc;
  if (!(list ? list->sortByPriority() : structure->sortByPriority())) return NRVResult::kFailed;
  out = tree.release();
  return NRVResult::kSuccess;
}

IRVFunctionTarget* ST::GetFunctionTarget() { return m_pFunctionTarget; }

ECode ST::OnDataUpdated() { return NRVResult::kSuccess; }

IRVServiceTargetProvider* ST::GetServiceTargetProvider() { return nullptr; }

bool ST::Is62Device() { return GetCIV() >= "6.2"; }

CRVPropertyMap* ST::GetPropertyMap() { return m_pPropertyMap; }

// The map set here belongs to the target from now on: the destructor or the next rebuild deletes
// it.
void ST::SetPropertyMap(CRVPropertyMap* map) { m_pPropertyMap = map; }

void ST::SetSourceType(ESourceType source) { m_eSourceType = source; }

// The type change runs first and its failure keeps the address change from running. If only the
// address change fails, the map rebuilt for the new type stays in place. The local copies are
// needed because both handlers take references they could write to.
ECode ST::TargetInfoChanged(const CRVCommonTarget& old_target, const CRVCommonTarget& new_target) {
  if (old_target.GetDeviceType() != new_target.GetDeviceType()) {
    CQVString old_oid = old_target.GetDeviceType(), new_oid = new_target.GetDeviceType();
    const ECode rc = DeviceTypeChanged(old_oid, new_oid);
    if (rc != NRVResult::kSuccess) return rc;
  }
  if (!old_target.IsSameAddress(new_target.GetAddress())) {
    CQVString old_address = old_target.GetAddress(), new_address = new_target.GetAddress();
    const ECode rc = AddressChanged(old_address, new_address);
    if (rc != NRVResult::kSuccess) return rc;
  }
  return NRVResult::kSuccess;
}

// Works on a separate map until everything has succeeded, so any failure leaves the target with
// its old map and source type.
ECode ST::DeviceTypeChanged(CQVString& old_oid, CQVString& new_oid) {
  if (!m_pPropertyMap || !m_pPropertyMap->getPropertyMapListOrStruct()) return NRVResult::kFailed;
  CRVPropertyMap* defaults = nullptr;
  ECode rc = GetPropertyMapDefault(defaults, new_oid);
  if (rc != NRVResult::kSuccess) return rc;
  if (!defaults || defaults->getType() != CRVPropertyMap::Structure) return NRVResult::kFailed;
  CRVPropertyMap* rebuilt = nullptr;
  // The two zeros are enter_limitation and keep_state: the limited subtree keeps the defaults of
  // the new type, list items marked Deleted are dropped, and the current values become the origin
  // values.
  rc = AssignPropertyMap(defaults, m_pPropertyMap, rebuilt, new_oid, 0, 0, nullptr);
  if (rc != NRVResult::kSuccess) return rc;
  std::unique_ptr<CRVPropertyMap> owned(rebuilt);
  CRVDeviceTypeDefault* type_default = nullptr;
  rc = GetDeviceTypeDefault(new_oid, type_default);
  if (rc != NRVResult::kSuccess) return rc;
  CRVSimpleAdjustContext context;
  context.SetOperation(CRVSimpleAdjustContext::kDeviceTypeChanged);
  // Set only when the change crosses 6.2 downwards: 7.0 to 6.1 sets it, while 6.1 to 7.0 and 7.0
  // to 6.2 do not.
  const bool clear = CIVOf(old_oid) >= "6.2" && CIVOf(new_oid) < "6.2";
  context.SetClearPasswordStatus(clear);
  rc = AdjustPropertyMap(type_default, owned.get(), &context);
  if (rc != NRVResult::kSuccess) return rc;
  // From here on, pointers obtained earlier through GetPropertyMap or into the old tree are
  // invalid.
  delete m_pPropertyMap;
  m_pPropertyMap = owned.release();
  m_eSourceType = Other;
  return NRVResult::kSuccess;
}

// The addresses themselves play no part. The existing map is committed in place rather than
// rebuilt, so pointers to its root stay valid.
ECode ST::AddressChanged(CQVString&, CQVString&) {
  CRVPropertyMapListOrStruct* container = m_pPropertyMap ? m_pPropertyMap->getPropertyMapListOrStruct() : nullptr;
  if (!container) return NRVResult::kFailed;
  if (!CRVPropertyMapService::commitList(*container)) return NRVResult::kFailed;
  m_eSourceType = Other;
  return NRVResult::kSuccess;
}

namespace {

// Gives null for a service of another class and for none at all, so the default lookups fail
// cleanly before Initialize.
CRVDefaultPropertyMgr* DefaultsOf(IRVService* service) {
  auto* common = dynamic_cast<CRVCommonService*>(service);
  CRVDefaultPropertyMgr* mgr = nullptr;
  if (!common || common->GetDefaultPropertyMgr(mgr) != NRVResult::kSuccess) return nullptr;
  return mgr;
}

}  // namespace

// The map handed out is borrowed from the manager: the rebuilds copy it and must neither change
// nor delete it.
ECode ST::GetPropertyMapDefault(CRVPropertyMap*& out, CQVString& device_type) {
  CRVDefaultPropertyMgr* mgr = DefaultsOf(m_pService);
  if (!mgr) return NRVResult::kFailed;
  return mgr->GetPropertyMapByID(device_type, out);
}

ECode ST::GetLimitationPath(CQVString& out) {
  out = "";
  return NRVResult::kSuccess;
}

// The default map decides which attributes exist, and the source only supplies values. Filling a
// copy keeps the manager's default unchanged for later use. On success the caller owns the result;
// on failure the copy is freed and the output is not set.
ECode ST::AssignPropertyMap(CRVPropertyMap* default_map, CRVPropertyMap* source, CRVPropertyMap*& out,
                            CQVString& device_type, int enter_limitation, int keep_state, int* new_attributes) {
  if (!default_map || !source) return NRVResult::kInvalidArgument;
  CRVPropertyMap* copy = nullptr;
  if (!CRVPropertyMapService::CreatePropertyMapCopy(default_map, copy) || !copy) return NRVResult::kFailed;
  std::unique_ptr<CRVPropertyMap> owned(copy);
  if (!copy->getPropertyMapListOrStruct()) return NRVResult::kFailed;
  CQVString limitation_path;
  ECode rc = GetLimitationPath(limitation_path);
  if (rc != NRVResult::kSuccess) return rc;
  // A null limitation matches no node, since AssignValueToDefault refuses a null destination, so
  // the whole tree is then treated alike. The node is looked up in the copy because the later
  // comparison is by pointer.
  CRVPropertyMap* limitation = limitation_path.empty() ? nullptr : copy->getNodeByPath(limitation_path);
  rc = AssignValueToDefault(copy, source, device_type, limitation, enter_limitation, 0, keep_state, new_attributes);
  if (rc != NRVResult::kSuccess) return rc;
  out = owned.release();
  return NRVResult::kSuccess;
}

// The name is checked again after the lookup, so an item default of another name is refused with
// kNotSupported instead of being filled with foreign values.
ECode ST::GetPropertyMapListDefault(CRVPropertyMap*& out, CQVString& device_type, CQVString& item_name) {
  CRVDefaultPropertyMgr* mgr = DefaultsOf(m_pService);
  if (!mgr) return NRVResult::kFailed;
  CRVPropertyMap* item = nullptr;
  const ECode rc = mgr->GetListItemDefault(device_type, item_name, item);
  if (rc != NRVResult::kSuccess) return rc;
  if (!item) return NRVResult::kFailed;
  if (item->getAttrNameWithoutNo() != item_name) return NRVResult::kNotSupported;
  out = item;
  return NRVResult::kSuccess;
}

// Fills the destination from a source node of the same type and unnumbered name, going down
// through lists and structures. The new_attributes result is a flag, not a count: it becomes 1 if
// some structure below had an attribute that the source lacks. On failure the destination may be
// partly filled, so callers discard it.
ECode ST::AssignValueToDefault(CRVPropertyMap* destination, CRVPropertyMap* source, CQVString& device_type,
                               CRVPropertyMap* limitation, int enter_limitation, int inside_limitation,
                               int keep_state, int* new_attributes) {
  if (!destination || !source) return NRVResult::kInvalidArgument;
  if (destination->getType() != source->getType() ||
      destination->getAttrNameWithoutNo() != source->getAttrNameWithoutNo())
    return NRVResult::kInvalidArgument;
  auto finish = [new_attributes](int counter) {
    if (new_attributes) *new_attributes = counter;
    return NRVResult::kSuccess;
  };
  // Without enter_limitation the limited node is left at its default, with everything below it.
  // Otherwise the inside mark is set and passed down, and each node from there on must pass
  // IsUpgradable or keeps its default. That check refuses every node as defined here.
  if (!enter_limitation && destination == limitation) return finish(0);
  if (destination == limitation) inside_limitation = 1;
  if (inside_limitation && IsUpgradable(destination) != NRVResult::kSuccess) return finish(0);

  int counter = 0;
  switch (destination->getType()) {
    case CRVPropertyMap::String: {
      auto *d = destination->getPropertyMapString(), *s = source->getPropertyMapString();
      if (!d || !s) return NRVResult::kFailed;
      CopyLeaf(d, s, keep_state);
      break;
    }
    case CRVPropertyMap::Boolean: {
      auto *d = destination->getPropertyMapBool(), *s = source->getPropertyMapBool();
      if (!d || !s) return NRVResult::kFailed;
      CopyLeaf(d, s, keep_state);
      break;
    }
    case CRVPropertyMap::NumberSigned: {
      auto *d = destination->getPropertyMapNumberSigned(), *s = source->getPropertyMapNumberSigned();
      if (!d || !s) return NRVResult::kFailed;
      CopyLeaf(d, s, keep_state);
      break;
    }
    case CRVPropertyMap::NumberUnsigned: {
      auto *d = destination->getPropertyMapNumberUnsigned(), *s = source->getPropertyMapNumberUnsigned();
      if (!d || !s) return NRVResult::kFailed;
      CopyLeaf(d, s, keep_state);
      break;
    }
    case CRVPropertyMap::Time: {
      auto *d = destination->getPropertyMapTime(), *s = source->getPropertyMapTime();
      if (!d || !s) return NRVResult::kFailed;
      CopyLeaf(d, s, keep_state);
      break;
    }
    case CRVPropertyMap::Binary: {
      auto *d = destination->getPropertyMapBinary(), *s = source->getPropertyMapBinary();
      if (!d || !s) return NRVResult::kFailed;
      CopyLeaf(d, s, keep_state);
      break;
    }
    case CRVPropertyMap::List: {
      auto *d = destination->getPropertyMapListOrStruct(), *s = source->getPropertyMapListOrStruct();
      if (!d || !s) return NRVResult::kFailed;
      // The default's own items are dropped, so the source alone decides which items exist; an
      // empty source list leaves an empty list.
      d->clear_all();
      if (s->count() == 0) break;
      CRVPropertyMap* first = (*s)[0];
      if (!first) return NRVResult::kFailed;
      // The first item's name selects one default for the whole list. An item of another name or
      // type fails the check at the top of the recursive call and ends the assignment.
      CQVString item_name = first->getAttrNameWithoutNo();
      CRVPropertyMap* item_default = nullptr;
      ECode rc = GetPropertyMapListDefault(item_default, device_type, item_name);
      if (rc != NRVResult::kSuccess) return rc;
      if (!item_default) return NRVResult::kFailed;
      for (unsigned i = 0; i < s->count(); ++i) {
        CRVPropertyMap* item = (*s)[i];
        if (!item) return NRVResult::kFailed;
        // A deletion still pending has to survive when states are kept. Otherwise the item would
        // come back as an unchanged one, so it is left out.
        if (item->getState() == CRVPropertyMap::Deleted && !keep_state) continue;
        CRVPropertyMap* copy = nullptr;
        if (!CRVPropertyMapService::CreatePropertyMapCopy(item_default, copy) || !copy) return NRVResult::kFailed;
        // Frees the copy if the assignment fails; append takes it over only once it is completely
        // filled.
        std::unique_ptr<CRVPropertyMap> owned(copy);
        int item_counter = 0;
        rc = AssignValueToDefault(copy, item, device_type, limitation, enter_limitation, inside_limitation,
                                  keep_state, &item_counter);
        if (rc != NRVResult::kSuccess) return rc;
        d->append(owned.release());
        if (item_counter) counter = 1;
      }
      break;
    }
    case CRVPropertyMap::Structure: {
      auto *d = destination->getPropertyMapListOrStruct(), *s = source->getPropertyMapListOrStruct();
      if (!d || !s) return NRVResult::kFailed;
      // Goes by the destination's children. With defaults A, B, C and a source holding A, B, D,
      // the values of A and B are copied, C keeps its default and sets the flag, and D disappears.
      for (unsigned i = 0; i < d->count(); ++i) {
        CRVPropertyMap* child = (*d)[i];
        if (!child) return NRVResult::kFailed;
        CRVPropertyMap* match = s->find(child->getAttrName(), child->getType());
        if (!match) {
          counter = 1;
          continue;
        }
        // Each child needs its own variable, because a successful call overwrites the result. With
        // a shared one, a later child reporting 0 would erase an earlier 1.
        int child_counter = 0;
        const ECode rc = AssignValueToDefault(child, match, device_type, limitation, enter_limitation,
                                              inside_limitation, keep_state, &child_counter);
        if (rc != NRVResult::kSuccess) return rc;
        if (child_counter) counter = 1;
      }
      break;
    }
    default:
      return NRVResult::kFailed;
  }
  return finish(counter);
}

ECode ST::AdjustPropertyMap(CRVDeviceTypeDefault*, CRVPropertyMap*, CRVAdjustContext*) { return NRVResult::kSuccess; }

// A device type without a default of its own gets a second lookup with an empty id. The test on
// device_type avoids repeating a lookup that already used one.
ECode ST::GetDeviceTypeDefault(CQVString& device_type, CRVDeviceTypeDefault*& out) {
  CRVDefaultPropertyMgr* mgr = DefaultsOf(m_pService);
  if (!mgr) return NRVResult::kFailed;
  CRVDeviceTypeDefault* found = nullptr;
  ECode rc = mgr->GetDefaultByID(device_type, found);
  if (rc != NRVResult::kSuccess && !device_type.empty()) rc = mgr->GetDefaultByID(CQVString(), found);
  if (rc != NRVResult::kSuccess) return rc;
  if (!found) return NRVResult::kFailed;
  out = found;
  return NRVResult::kSuccess;
}

ECode ST::GetTarget(const CQVString& id, CRVCommonTarget& out) {
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  return targets ? targets->GetTargetByID(id, out) : NRVResult::kFailed;
}

bool ST::IsNodeVisible(CRVPropertyMap* node) { return node != nullptr; }

// Rebuilds the map from the current defaults like DeviceTypeChanged, but passes 1 for both
// enter_limitation and keep_state, so origin values, pending edits and deleted list items survive.
// The source type is left as it was, because the data still comes from the same place.
ECode ST::UpgradeData(const CQVString& device_type, const CQVString& file_version) {
  if (!m_pPropertyMap || !m_pPropertyMap->getPropertyMapListOrStruct()) return NRVResult::kFailed;
  CQVString type = device_type;
  CRVPropertyMap* defaults = nullptr;
  ECode rc = GetPropertyMapDefault(defaults, type);
  if (rc != NRVResult::kSuccess) return rc;
  if (!defaults || defaults->getType() != CRVPropertyMap::Structure) return NRVResult::kFailed;
  CRVPropertyMap* rebuilt = nullptr;
  int added = 0;
  rc = AssignPropertyMap(defaults, m_pPropertyMap, rebuilt, type, 1, 1, &added);
  if (rc != NRVResult::kSuccess) return rc;
  std::unique_ptr<CRVPropertyMap> owned(rebuilt);
  // Reported before the adjustment, so the service keeps this answer even if a later step fails.
  // It is also reset to false when nothing was added.
  if (auto* service = dynamic_cast<CRVCommonService*>(m_pService)) service->SetNewPropertyAdded(added != 0);
  CRVDeviceTypeDefault* type_default = nullptr;
  rc = GetDeviceTypeDefault(type, type_default);
  if (rc != NRVResult::kSuccess) return rc;
  CRVSimpleAdjustContext context;
  context.SetOperation(CRVSimpleAdjustContext::kUpgradeStoredData);
  context.SetFileVersion(file_version);
  // The file version travels in the context, which lets the adjustment depend on the version the
  // data was stored with.
  rc = AdjustPropertyMap(type_default, owned.get(), &context);
  if (rc != NRVResult::kSuccess) return rc;
  delete m_pPropertyMap;
  m_pPropertyMap = owned.release();
  return NRVResult::kSuccess;
}

ECode ST::IsUpgradable(CRVPropertyMap*) { return NRVResult::kNotUpgradable; }

ECode ST::GetDisplayString(CRVPropertyMap*, CRVAttributeDisplayStyle*, CQVString&) { return NRVResult::kNotSupported; }

// Initialize passes this failure on, so it cannot succeed with this definition.
ECode ST::CreateFunctionTarget(IRVFunctionTarget*&) { return NRVResult::kFailed; }

ECode ST::GetTarget(CRVCommonTarget& out) { return GetTarget(m_strTargetID, out); }

// An unknown target and an unknown device type both give the version of the text "0", so
// Is62Device needs no error handling.
CRVDMPVersion ST::GetCIV() {
  CRVCommonTarget managed;
  if (GetTarget(m_strTargetID, managed) != NRVResult::kSuccess) return CRVDMPVersion(mfcstd::CString("0"));
  return CIVOf(managed.GetDeviceType());
}

// The separator is there in any case: a known type N at address A gives "N : A", an unknown type "
// : A", and an unknown target just " : ".
mfcstd::CString ST::GetDeviceTypeAndAddress() {
  CRVCommonTarget managed;
  std::string name, address;
  if (GetTarget(m_strTargetID, managed) == NRVResult::kSuccess) {
    address = managed.GetAddress().c_str();
    CRVDeviceTypeMgr* types = CRVDeviceTypeMgr::GetDeviceTypeMgr(nullptr);
    CRVDeviceType type;
    if (types && types->GetDeviceTypeByID(managed.GetDeviceType(), type) == NRVResult::kSuccess)
      name = type.GetDeviceTypeName().c_str();
  }
  return mfcstd::CString((name + " : " + address).c_str());
}
