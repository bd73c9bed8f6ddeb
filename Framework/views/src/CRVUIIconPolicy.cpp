/*
 * Chooses an item's image index from its type and state, with separate device and attribute images
 * for the list variant. Device states drive the upper levels: a service counts as changed when a
 * device below it is not saved, and a category when a service or category below it is changed. One
 * category image can therefore read many device states, and KeepTargetStates lets a batch of
 * requests read each device once.
 */
#include "views/CRVUIIconPolicy.h"

#include "views/CRVItem.h"
#include "views/CRVServiceItem.h"
#include "views/CRVServiceTargetItem.h"

#include <rvcommon/CRVDisplayPropertyMap.h>
#include <rvcommon/IRVServiceTarget.h>

namespace {

// The slot of a target state in the device images; -1 for any other state.
int StateSlot(std::int32_t state) {
  switch (state) {
    case CRVServiceTargetItem::kStateNew:
      return 0;
    case CRVServiceTargetItem::kStateModifying:
      return 1;
    case CRVServiceTargetItem::kStateSaved:
      return 2;
    case CRVServiceTargetItem::kStateImported:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

CRVUIIconPolicy::CRVUIIconPolicy() = default;

CRVUIIconPolicy::~CRVUIIconPolicy() = default;

void CRVUIIconPolicy::SetTargetImage(bool list_variant, bool is62, std::int32_t state, int index) {
  const int slot = StateSlot(state);
  // A state without a slot is ignored, so no entry outside the table is written.
  if (slot >= 0) m_targetImages[list_variant ? 1 : 0][is62 ? 1 : 0][slot] = index;
}

void CRVUIIconPolicy::SetPropertyImageBase(bool list_variant, int base) { m_propertyBase[list_variant ? 1 : 0] = base; }

void CRVUIIconPolicy::KeepTargetStates(bool keep) {
  m_keepStates = keep;
  // Cleared both when keeping starts and when it ends, so a batch begins without states from an
  // earlier one.
  m_keptStates.clear();
}

std::int32_t CRVUIIconPolicy::TargetState(CRVServiceTargetItem* item) {
  if (!m_keepStates) return item->GetTargetState();
  // A single lookup both finds the entry and tells whether it is new. The key is the item's
  // address, so keeping must end before that address can be reused for another item.
  const auto [at, added] = m_keptStates.try_emplace(item, 0);
  if (added) at->second = item->GetTargetState();
  return at->second;
}

int CRVUIIconPolicy::GetItemImage(CRVItem* item, bool list_variant) {
  if (!item) return 0;
  switch (item->GetType()) {
    case CRVItem::kTypeTop:
      return m_topImage;
    case CRVItem::kTypeCategory:
      return GetCategoryImage(dynamic_cast<CRVCategoryItem*>(item));
    case CRVItem::kTypeService:
      return GetServiceImage(dynamic_cast<CRVServiceItem*>(item));
    case CRVItem::kTypeServiceTarget:
      return GetTargetImage(dynamic_cast<CRVServiceTargetItem*>(item), list_variant);
    case CRVItem::kTypeSimpleProperty:
    case CRVItem::kTypeListProperty:
    case CRVItem::kTypeStructProperty:
      return GetPropertyImage(item, list_variant);
    default:
      return 0;
  }
}

// With a base of 10, an unmodified attribute gives 10 and a modified one 11, while a list gives 14
// and 15. Added and deleted give 12 and 13 for both kinds.
int CRVUIIconPolicy::GetPropertyImage(CRVItem* item, bool list_variant) {
  if (!item) return -1;
  const int base = m_propertyBase[list_variant ? 1 : 0];
  const bool list = item->GetType() == CRVItem::kTypeListProperty;
  switch (item->GetState()) {
    case CRVDisplayPropertyMap::Origin:
      return base + (list ? 4 : 0);
    case CRVDisplayPropertyMap::TemporarilyModified:
      return base + (list ? 5 : 1);
    case CRVDisplayPropertyMap::Added:
      return base + 2;
    case CRVDisplayPropertyMap::Deleted:
      return base + 3;
    default:
      return -1;
  }
}

int CRVUIIconPolicy::GetTargetImage(CRVServiceTargetItem* item, bool list_variant) {
  if (!item) return -1;
  const int slot = StateSlot(TargetState(item));
  if (slot < 0) return -1;
  IRVServiceTarget* target = item->GetServiceTarget();
  // A device item without a target uses the images for devices that are not 62.
  const bool is62 = target && target->Is62Device();
  return m_targetImages[list_variant ? 1 : 0][is62 ? 1 : 0][slot];
}

bool CRVUIIconPolicy::IsServiceChanged(CRVServiceItem* item) {
  for (int i = 0; i < item->GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(item->GetChild(static_cast<unsigned>(i)));
    // Stops at the first device that is not saved. A state without an image slot also counts as
    // changed.
    if (device && TargetState(device) != CRVServiceTargetItem::kStateSaved) return true;
  }
  return false;
}

int CRVUIIconPolicy::GetServiceImage(CRVServiceItem* item) {
  if (!item) return -1;
  // The changed image directly follows the normal one: a service with image 6 shows 7.
  return IsServiceChanged(item) ? item->GetImage() + 1 : item->GetImage();
}

// Decided on whether the children show their changed images, not by
// comparing indexes, so that a category whose two images share one index
// does not count as changed.
bool CRVUIIconPolicy::IsCategoryChanged(CRVCategoryItem* item) {
  const int count = item->GetChildCount();
  if (count == 0) return false;
  // The first child decides how its siblings are read. A child of the other kind fails the cast
  // and does not count.
  const bool services = item->GetChild(0)->GetType() == CRVItem::kTypeService;
  for (int i = 0; i < count; ++i) {
    CRVItem* child = item->GetChild(static_cast<unsigned>(i));
    if (services) {
      auto* service = dynamic_cast<CRVServiceItem*>(child);
      if (service && IsServiceChanged(service)) return true;
    } else {
      auto* category = dynamic_cast<CRVCategoryItem*>(child);
      if (category && IsCategoryChanged(category)) return true;
    }
  }
  return false;
}

int CRVUIIconPolicy::GetCategoryImage(CRVCategoryItem* item) {
  if (!item) return -1;
  return IsCategoryChanged(item) ? item->GetChangedImage() : item->GetImage();
}
