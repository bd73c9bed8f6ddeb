// Item images: by kind, device family and target state, attribute edit
// state, and the changed images of services and of the categories above.
#include "model_support.h"

#include <views/CRVItem.h>
#include <views/CRVPropertyItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/CRVUIIconPolicy.h>

#include <gtest/gtest.h>

using namespace views_test;

namespace {

// Every device image a number of its own: 100 + view*40 + family*20 + state/16.
CRVUIIconPolicy MakePolicy() {
  CRVUIIconPolicy policy;
  policy.SetTopImage(7);
  for (int view = 0; view < 2; ++view)
    for (int family = 0; family < 2; ++family)
      for (int state : {0, 0x30, 0x40, 0x50})
        policy.SetTargetImage(view == 1, family == 1, state, 100 + view * 40 + family * 20 + state / 16);
  // Attribute images count up from a base, 20 in the tree and 30 in the list view, so an expected
  // number tells which view was asked.
  policy.SetPropertyImageBase(false, 20);
  policy.SetPropertyImageBase(true, 30);
  return policy;
}

// Sets both directions of the link, the child's way up and the parent's list of children. The
// parent owns the child afterwards, so pass one made with new; it comes back in its own type,
// ready for further calls.
template <class T>
T* Attach(CRVItem* parent, T* child) {
  child->SetParent(parent);
  parent->AddChild(child);
  return child;
}

}  // namespace

TEST(ItemImages, DevicesByViewFamilyAndState) {
  CRVUIIconPolicy policy = MakePolicy();
  FakeService service("S");
  FakeTarget* target = service.AddTarget("D1", DeviceFixture("one"));
  struct Row {
    bool list;
    bool is62;
    int edit;
    IRVServiceTarget::ESourceType source;
    int image;
  } rows[] = {
      {false, false, 0, IRVServiceTarget::Other, 100},        // New
      {false, false, 0, IRVServiceTarget::Active, 103},       // Saved/Retrieved
      {false, true, 0, IRVServiceTarget::FileLoaded, 124},    // Imported, 6.2 or later
      {true, true, 1, IRVServiceTarget::Active, 165},         // Modifying, list
      {true, false, 0, IRVServiceTarget::FileLoaded, 144},
  };
  // The one target is reused, so each row sets all three fields. An edit state of 1 beats the
  // source: row four gives state 0x50 and 100 + 40 + 20 + 5 = 165, though its source alone would
  // give 0x30 and 163.
  for (const Row& row : rows) {
    target->is62 = row.is62;
    target->edit_status = static_cast<CRVDisplayPropertyMap::EStateType>(row.edit);
    target->source = row.source;
    CRVServiceTargetItem device;
    device.SetServiceTarget(target);
    EXPECT_EQ(policy.GetItemImage(&device, row.list), row.image) << row.image;
  }
  // Unbound: New of the other family.
  CRVServiceTargetItem unbound;
  // 100 + 40 for the list view, with nothing added for family or state.
  EXPECT_EQ(policy.GetItemImage(&unbound, true), 140);
}

TEST(ItemImages, AttributesByEditStateTopAndRemovedItems) {
  CRVUIIconPolicy policy = MakePolicy();
  struct Row {
    bool list_item;
    int state;
    bool list_view;
    int image;
  } rows[] = {
      {false, 0, false, 20}, {true, 0, false, 24}, {false, 1, false, 21}, {true, 1, true, 35},
      {true, 2, false, 22},  {false, 3, true, 33}, {false, 4, false, -1}, {true, -1, true, -1},
  };
  // A list attribute adds 4 to the base in states 0 and 1, as in 30 + 4 + 1 = 35 for the list
  // view, but not in state 2, where 20 + 2 = 22. States 4 and -1 have no image and give -1.
  for (const Row& row : rows) {
    CRVSimplePropertyItem simple;
    CRVListPropertyItem list;
    CRVItem* item = row.list_item ? static_cast<CRVItem*>(&list) : &simple;
    item->SetState(row.state);
    EXPECT_EQ(policy.GetItemImage(item, row.list_view), row.image) << row.state;
  }
  CRVStructPropertyItem structure;
  EXPECT_EQ(policy.GetItemImage(&structure, false), 20);
  CRVTopItem top;
  EXPECT_EQ(policy.GetItemImage(&top, true), 7);
  CRVServiceTargetItem removed;
  removed.SetType(CRVItem::kTypeRemoved);
  // The type decides before the target state: as an unbound device it would get 100 in this view.
  EXPECT_EQ(policy.GetItemImage(&removed, false), 0);
}

TEST(ItemImages, ChangedServiceShowsInEveryCategoryAbove) {
  CRVUIIconPolicy policy = MakePolicy();
  FakeService service("S");
  FakeTarget* saved = service.AddTarget("D1", DeviceFixture("one"));
  FakeTarget* other = service.AddTarget("D2", DeviceFixture("two"));

  // top / outer / inner / {empty service, busy service with two devices}
  CRVTopItem top;
  auto* outer = Attach(&top, new CRVCategoryItem());
  outer->SetImage(50);
  outer->SetChangedImage(51);
  auto* inner = Attach(outer, new CRVCategoryItem());
  inner->SetImage(52);
  inner->SetChangedImage(53);
  auto* empty = Attach(inner, new CRVServiceItem());
  empty->SetImage(60);
  auto* busy = Attach(inner, new CRVServiceItem());
  // No changed image is set for a service; the expected one is the next index, 62 to 63.
  busy->SetImage(62);
  Attach(busy, new CRVServiceTargetItem())->SetServiceTarget(saved);
  Attach(busy, new CRVServiceTargetItem())->SetServiceTarget(other);
  // A branch without services, beside the changing one: it must keep 54, because a change travels
  // up to the parents and not across.
  auto* lonely = Attach(&top, new CRVCategoryItem());
  lonely->SetImage(54);
  lonely->SetChangedImage(55);

  struct Row {
    IRVServiceTarget::ESourceType source;
    int busy_image;
    int inner_image;
    int outer_image;
  } rows[] = {
      {IRVServiceTarget::Active, 62, 52, 50},      // every device saved
      {IRVServiceTarget::FileLoaded, 63, 53, 51},  // one imported among saved ones
      {IRVServiceTarget::Other, 63, 53, 51},       // one new
  };
  // One device stays saved throughout and only the other varies, so a single unsaved device is
  // enough to change the service and both categories above it.
  saved->source = IRVServiceTarget::Active;
  for (const Row& row : rows) {
    other->source = row.source;
    EXPECT_EQ(policy.GetItemImage(empty, false), 60);
    EXPECT_EQ(policy.GetItemImage(busy, true), row.busy_image);
    EXPECT_EQ(policy.GetItemImage(inner, false), row.inner_image);
    EXPECT_EQ(policy.GetItemImage(outer, true), row.outer_image);
    EXPECT_EQ(policy.GetItemImage(lonely, false), 54);
  }

  // A category whose two images share one index is not taken as changed.
  other->source = IRVServiceTarget::Active;
  inner->SetChangedImage(52);
  EXPECT_EQ(policy.GetItemImage(outer, false), 50);
}
