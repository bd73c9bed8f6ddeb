// Which image an item shows in the tree and in the list: by its kind, the
// device's family and target state, the attribute's edit state, and whether
// anything under a service or category is changed and not yet saved.  The
// UI manager, which derives from this class, builds the image lists and
// stores the index of each image here.
#pragma once

#include <cstdint>
#include <unordered_map>

class CRVCategoryItem;
class CRVItem;
class CRVPropertyItem;
class CRVServiceItem;
class CRVServiceTargetItem;

class CRVUIIconPolicy {
 public:
  CRVUIIconPolicy();
  virtual ~CRVUIIconPolicy();

  // The image index of ITEM; LIST_VARIANT picks the list's images over the
  // tree's.  0 for a removed or unknown item, -1 when no image fits.
  int GetItemImage(CRVItem* item, bool list_variant);

  // By kind.
  int GetPropertyImage(CRVItem* item, bool list_variant);
  int GetTargetImage(CRVServiceTargetItem* item, bool list_variant);
  // The service's image, or the next (its changed image) when a device under
  // it is in any other state than saved/retrieved.
  int GetServiceImage(CRVServiceItem* item);
  // The normal image, or the changed one when a service or category below it
  // shows its changed image.
  int GetCategoryImage(CRVCategoryItem* item);

  // The indexes the UI manager sets.  Device images by view, family (version
  // 6.2 or later) and target state (0, 0x30, 0x40 or 0x50; others ignored).
  void SetTopImage(int index) { m_topImage = index; }
  void SetTargetImage(bool list_variant, bool is62, std::int32_t state, int index);
  // Attribute images from BASE: +0 unchanged, +1 being modified, +2 added,
  // +3 deleted, +4 unchanged list, +5 list being modified.
  void SetPropertyImageBase(bool list_variant, int base);

  // While kept, the target state of each device is read once: a pass that
  // sets the images of many devices, then of their service and category,
  // reads each device three times otherwise, and a state is a walk over
  // all the device's attributes.  Nothing may change a device or its
  // attributes while the states are kept; KeepTargetStates(false) forgets
  // them.
  void KeepTargetStates(bool keep);

 private:
  std::int32_t TargetState(CRVServiceTargetItem* item);
  bool IsServiceChanged(CRVServiceItem* item);
  bool IsCategoryChanged(CRVCategoryItem* item);

  int m_topImage = 0;
  // [view][family][state]: view 0 tree, 1 list; family 0 other, 1 6.2 or
  // later; state New, Modifying, Saved/Retrieved, Imported.
  int m_targetImages[2][2][4] = {};
  int m_propertyBase[2] = {};
  bool m_keepStates = false;
  std::unordered_map<const CRVServiceTargetItem*, std::int32_t> m_keptStates;
};
