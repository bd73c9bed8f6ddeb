// CRVUIMgr: the process-wide keeper of the main program's menus and images.
// It decides which commands the current selection offers, builds the context
// menu of a selection from the base menu of its kind plus the items its
// service contributes, fills the menu bar's "Se&rvice" pop-up the same way,
// holds the tree and list image lists (and, in its icon-policy base, the
// index of every image), and remembers the service whose devices were
// copied.  It is created on first use and lives until the process ends.
//
// Images: the program's pictures by number (resource module "tleframeres").
// A service hands its own icons as HICON handles that point to a QPixmap the
// service keeps; a null handle shows the default service picture instead.
#pragma once

#include <views/CRVUIIconPolicy.h>

#include <QPixmap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CRVItem;
class CRVServiceItem;
class CRVServiceTargetList;
class CRVUIMenuMgr;
class CRVMenuItemList;
class QMenu;
class QMenuBar;
class QToolBar;

// The context menus of the item kinds for several selected items.
class CRVUIMenuPolicy {
 public:
  CRVUIMenuPolicy();
  CRVUIMenuPolicy(const CRVUIMenuPolicy&) = delete;
  CRVUIMenuPolicy& operator=(const CRVUIMenuPolicy&) = delete;
  virtual ~CRVUIMenuPolicy();

 protected:
  std::map<int, QMenu*> m_policyMenus;  // owned; null when a menu could not be made
};

// The toolbar's place among the bases; it holds nothing of its own.
class CRVUIToolBarPolicy {
 public:
  virtual ~CRVUIToolBarPolicy();
};

class CRVUIMgr : public CRVUIMenuPolicy, public CRVUIIconPolicy, public CRVUIToolBarPolicy {
 public:
  using ImageList = std::vector<QPixmap>;

  // Pictures whose index others ask for.
  enum Icon : int {
    kIconProgram = 120,
    kIconDefaultService = 176,
    kIconCategory = 260,
    kIconCategoryChanged = 253,
  };

  // Which pane is active and what is selected in each.
  struct Selection {
    enum View { kNone, kTree, kList } view = kNone;
    CRVItem* treeItem = nullptr;         // the tree's selected item; null for none
    std::vector<CRVItem*> listItems;     // the list's selected rows, in row order
  };

  // The single UI manager, created on the first call; never deleted.
  static CRVUIMgr* GetInstance();
  CRVUIMgr(const CRVUIMgr&) = delete;
  CRVUIMgr& operator=(const CRVUIMgr&) = delete;
  ~CRVUIMgr() override;

  // Loads the context menus, builds both image lists and sets up the UI
  // menu manager.
  void Init();
  void SetToolBar(QToolBar* toolbar) { m_pToolBar = toolbar; }
  QToolBar* GetToolBar() const { return m_pToolBar; }
  // The main window's menu bar, whose fourth pop-up is the service menu.
  void SetMenuBar(QMenuBar* menubar) { m_pMenuBar = menubar; }
  // The main frame tells where the selection is read.
  void SetSelectionSource(std::function<Selection()> source) { m_selectionSource = std::move(source); }

  const ImageList& GetTreeImageList() const { return m_treeImages; }
  const ImageList& GetListImageList() const { return m_listImages; }
  // The index at which picture ICON went into the tree (or list) image
  // list; -1 when it is not there.
  int GetIconIndex(int icon, bool list_variant = false) const;
  CRVUIMenuMgr* GetMenuMgr() const { return m_pMenuMgr.get(); }

  // The commands the current selection offers.
  void GetCommandStates(std::vector<int>& commands);
  // The same for SELECTION.
  void GetCommandStates(const Selection& selection, std::vector<int>& commands);
  // The context menu of ITEMS (null for none): a menu whose first pop-up is
  // shown; it stays owned here.
  QMenu* GetContextMenu(const std::vector<CRVItem*>& items, int from_list = 0);
  // Removes what GetContextMenu added to MENU.
  void ResetContextMenu(QMenu* menu);
  int GetServiceMenuPos() const { return m_nServiceMenuPos; }
  // Rebuilds the menu bar's service pop-up for ITEMS.
  void UpdateServiceMenu(const std::vector<CRVItem*>& items);
  // Records the commands ITEMS offer (FROM_LIST: 1 the list, 0 the tree).
  void UpdateCommandStates(const std::vector<CRVItem*>& items, int from_list);
  const std::vector<int>& GetRecordedCommandStates() const { return m_recordedCommands; }

  void SetPasteSource(CRVItem* item) { m_pPasteSource = item; }
  bool IsPasteSource(CRVItem* item) const { return item && item == m_pPasteSource; }
  CRVItem* GetPasteSource() const { return m_pPasteSource; }

  // Appends the service targets of SERVICE's devices in target state 0x50
  // (being modified) to TARGETS; true when there is at least one.
  bool GetEditedTargets(CRVServiceItem* service, CRVServiceTargetList& targets);
  // Gives ITEM its tree image: its service's two icons appended to the tree
  // image list, or the default service picture without a service.
  void AddServiceIcons(CRVServiceItem* item);
  // Deletes the context menus of the kinds.
  void ReleaseMenus();

 private:
  CRVUIMgr();
  // Collects the items the services add for ITEMS into LIST; the base menu
  // of the selection into BASE (may be null).  False when the selection has
  // no menu at all.
  bool CollectServiceItems(const std::vector<CRVItem*>& items, CRVMenuItemList& list, QMenu** base);
  int AddPicture(ImageList& images, int icon);

  std::unique_ptr<CRVUIMenuMgr> m_pMenuMgr;
  QToolBar* m_pToolBar = nullptr;
  QMenuBar* m_pMenuBar = nullptr;
  int m_nServiceMenuPos = -1;
  CRVItem* m_pPasteSource = nullptr;
  ImageList m_treeImages;
  ImageList m_listImages;
  std::map<int, int> m_treeIndexes;
  std::map<int, int> m_listIndexes;
  std::function<Selection()> m_selectionSource;
  std::vector<int> m_recordedCommands;
};
