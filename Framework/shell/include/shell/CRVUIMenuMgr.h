// CRVUIMenuMgr: what each kind of item in the tree and the list offers: its
// list of command ids and its context menu.  Item kinds are the item type
// codes (0 top, 1 category, 2 service, 3 device, 4 simple, 5 list and 6
// structure attribute) plus 7 and 8, the blank area of the list.
#pragma once

#include <map>
#include <vector>

class QMenu;

class CRVUIMenuMgr {
 public:
  // The blank area of the list: 7 when the menu bar opens, 8 for the
  // enabling rules.
  enum : int { kKindBlankMenuBar = 7, kKindBlank = 8 };

  CRVUIMenuMgr();
  CRVUIMenuMgr(const CRVUIMenuMgr&) = delete;
  CRVUIMenuMgr& operator=(const CRVUIMenuMgr&) = delete;
  // Clears the menus and frees both maps.
  virtual ~CRVUIMenuMgr();

  // Fills the command lists and loads the context menus; always true.
  bool Init();
  // Replaces COMMANDS by the list of KIND; leaves it unchanged for a kind
  // without a list.
  void GetCommands(int kind, std::vector<int>& commands) const;
  // The context menu of KIND; null when the kind has none.
  QMenu* GetMenu(int kind) const;
  // Deletes every menu.
  void ClearMenus();

 private:
  std::map<int, std::vector<int>> m_commands;
  std::map<int, QMenu*> m_menus;
};
