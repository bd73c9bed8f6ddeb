/*
 * Checks two kinds of small value classes: the import context with its chain of runtime classes,
 * and menu items with the list that holds them. A menu item owns its submenu by value, so a copied
 * tree can be changed without touching the first one. An item without a submenu refuses to append,
 * insert or remove and counts as kNone, while an empty submenu counts as 0. Inserting works up to
 * the current count, which appends, and fails beyond it.
 */
#include <rvcommon/CRVAdjustContext.h>
#include <rvcommon/CRVMenuItem.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(AdjustContext, RuntimeClassAndFlag) {
  CRVImportAdjustContext ctx;
  EXPECT_EQ(ctx.IsClearJobTemplate(), 1);
  ctx.SetClearJobTemplate(0);
  EXPECT_EQ(ctx.IsClearJobTemplate(), 0);
  const CRVImportAdjustContext copy = ctx;
  EXPECT_EQ(copy.IsClearJobTemplate(), 0);

  // Held through the base pointer, the object must still report its derived class, which shows
  // that the lookup is virtual.
  std::unique_ptr<CRVAdjustContext> base = std::make_unique<CRVImportAdjustContext>();
  EXPECT_TRUE(base->IsKindOf(&CRVAdjustContext::classCRVAdjustContext));
  EXPECT_TRUE(base->IsKindOf(&CRVImportAdjustContext::classCRVImportAdjustContext));
  EXPECT_EQ(std::string(base->GetRuntimeClass()->m_lpszClassName), "CRVImportAdjustContext");
  const CRVAdjustContext plain;
  EXPECT_FALSE(plain.IsKindOf(&CRVImportAdjustContext::classCRVImportAdjustContext));
  EXPECT_EQ(CRVImportAdjustContext::_GetBaseClass(), &CRVAdjustContext::classCRVAdjustContext);
  EXPECT_EQ(std::string(CRVAdjustContext::_GetBaseClass()->m_lpszClassName), "CObject");
}

TEST(MenuItem, PlainItemRefusesSubmenuOperations) {
  CRVMenuItem item;
  EXPECT_TRUE(item.IsEnable());
  EXPECT_EQ(item.GetCheckState(), CRVMenuItem::MenuNoCheck);
  EXPECT_FALSE(item.IsSeperator() || item.IsPopupMenu());
  EXPECT_EQ(item.GetCount(), CRVMenuItem::kNone);
  EXPECT_FALSE(item.Append(CRVMenuItem()));
  EXPECT_FALSE(item.InsertAt(0, CRVMenuItem()));
  EXPECT_EQ(item.GetAt(0), nullptr);
  EXPECT_EQ(item.Find(0), CRVMenuItem::kNone);
  EXPECT_FALSE(item.Remove(0));
}

TEST(MenuItem, DeepCopiesAndDirectLookups) {
  CRVMenuItem root(1, "Root", true, false, true, CRVMenuItem::MenuChecked);
  EXPECT_EQ(root.GetCount(), 0u);
  CRVMenuItem* child = nullptr;
  // The second argument receives the stored item, not the temporary passed in, so a submenu can be
  // built in place.
  ASSERT_TRUE(root.Append(CRVMenuItem(2, "Child", true, false, true, CRVMenuItem::MenuNoCheck), &child));
  ASSERT_TRUE(child->Append(CRVMenuItem(3, "Grandchild", false, false, false, CRVMenuItem::MenuNoCheck)));
  ASSERT_TRUE(root.InsertAt(0, CRVMenuItem(4, "", true, true, false, CRVMenuItem::MenuNoCheck)));
  // The root holds two items here, so 2 would be the last valid index.
  EXPECT_FALSE(root.InsertAt(3, CRVMenuItem()));
  EXPECT_EQ(root.Find(2), 1u);
  EXPECT_EQ(root.Find(3), CRVMenuItem::kNone);  // only direct items

  CRVMenuItem copy = root;
  copy.GetAt(1)->GetAt(0)->SetCaption("Changed");
  EXPECT_EQ(std::string(root.GetAt(1)->GetAt(0)->GetCaption().c_str()), "Grandchild");
  EXPECT_EQ(copy.GetCheckState(), CRVMenuItem::MenuChecked);

  CRVMenuItem assigned(9, "x", true, false, true, CRVMenuItem::MenuNoCheck);
  assigned.Append(CRVMenuItem(10, "old", true, false, false, CRVMenuItem::MenuNoCheck));
  // Assignment replaces the earlier submenu, item 10 included. Assigning a plain item takes the
  // submenu away again.
  assigned = root;
  EXPECT_EQ(assigned.GetCount(), 2u);
  EXPECT_EQ(assigned.Find(10), CRVMenuItem::kNone);
  assigned = CRVMenuItem();
  EXPECT_FALSE(assigned.IsPopupMenu());
  EXPECT_EQ(assigned.GetCount(), CRVMenuItem::kNone);

  EXPECT_TRUE(root.Remove(2));
  EXPECT_EQ(root.GetCount(), 1u);
  // Turning the popup flag off discards the submenu; turning it on again starts an empty one.
  root.SetPopupMenu(false);
  EXPECT_EQ(root.GetCount(), CRVMenuItem::kNone);
  root.SetPopupMenu(true);
  EXPECT_EQ(root.GetCount(), 0u);
}

TEST(MenuItemList, IndexRules) {
  CRVMenuItemList list;
  CRVMenuItem* stored = nullptr;
  EXPECT_TRUE(list.Append(CRVMenuItem(1, "a", true, false, false, CRVMenuItem::MenuNoCheck), &stored));
  EXPECT_EQ(stored, list.GetItem(0));
  EXPECT_TRUE(list.InsertAt(1, CRVMenuItem(2, "b", true, false, false, CRVMenuItem::MenuNoCheck)));
  EXPECT_FALSE(list.InsertAt(3, CRVMenuItem()));
  EXPECT_EQ(list.GetItem(2), nullptr);
  // A failed lookup must leave the caller's item as it was, which the ID 7 shows.
  CRVMenuItem out(7, "kept", true, false, false, CRVMenuItem::MenuNoCheck);
  EXPECT_FALSE(list.GetItem(2, out));
  EXPECT_EQ(out.GetID(), 7);
  EXPECT_TRUE(list.GetItem(1, out));
  EXPECT_EQ(out.GetID(), 2);
  EXPECT_FALSE(list.RemoveAt(2));
  EXPECT_TRUE(list.RemoveAt(0));
  EXPECT_EQ(list.GetItemCount(), 1u);
}

}  // namespace
