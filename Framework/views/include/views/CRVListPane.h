// The rules of the right pane without its window: the lists of a service's
// devices, a device's attributes, a list's elements and a structure's
// members; the column layout kept per shown item and the column sort; the
// selection operations, keys, context menu and the routing of commands on
// the selected rows.  It works on an IRVListControl; CRVRightView puts it
// over a report list widget.
#pragma once

#include "views/CRVAttributeRetrieval.h"
#include "views/CRVColumnMap.h"
#include "views/CRVItem.h"
#include "views/CRVPaneHost.h"
#include "views/RVPaneControls.h"

#include <qvstd/CQVString.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CRVPropertyItem;
class CRVServiceItem;
class CRVServiceTargetList;
class CRVTreeMgr;
class CRVTreePane;
class CRVUIMgr;
class IRVService;
class QWidget;

// The content of one cell while a row is built.
class CRVRightViewDisplayItem {
 public:
  CRVRightViewDisplayItem() = default;
  CRVRightViewDisplayItem(const CRVRightViewDisplayItem&) = default;
  CRVRightViewDisplayItem& operator=(const CRVRightViewDisplayItem&) = default;
  virtual ~CRVRightViewDisplayItem() = default;

  qvstd::CQVString name;  // display name of the column's attribute
  qvstd::CQVString text;  // the cell's text
  std::int32_t alignment = 0;
  std::int32_t width = 0;  // in characters
};

class CRVListPane {
 public:
  enum Key : int { kKeyTab = 0x01000001, kKeyEscape = 0x01000000, kKeyEnter = 0x01000004,
                   kKeyReturn = 0x01000005, kKeyDelete = 0x01000007, kKeyF6 = 0x01000035 };
  static constexpr int kStatusWidth = 100;

  CRVListPane(IRVListControl* list, IRVPaneHost* host);
  CRVListPane(const CRVListPane&) = delete;
  CRVListPane& operator=(const CRVListPane&) = delete;
  ~CRVListPane();

  void SetTreePane(CRVTreePane* tree) { m_tree = tree; }
  CRVTreePane* GetTreePane() const { return m_tree; }
  void SetHost(IRVPaneHost* host) { m_host = host; }
  void SetOwner(QWidget* owner) { m_owner = owner; }
  IRVListControl* GetList() const { return m_list; }
  CRVAttributeRetrieval& Retrieval() { return m_retrieval; }

  // Fills the list for ITEM and restores the layout saved for it.
  int ShowItem(CRVItem* item);
  CRVItem* GetShownItem() const { return m_shownItem; }
  const CRVColumnMap& GetColumnMap() const { return m_columnMap; }

  // Selection.
  const std::vector<int>* GetSelectedIndexes();
  int GetSelectedItems(std::vector<CRVItem*>& items);
  void SelectAll();
  CRVItem* GetFirstItem();
  CRVItem* GetFocusedFirstItem();

  // Input.
  void OnSetFocus();
  void OnKillFocus() { SaveColumnOrder(); }
  void OnDblClk();
  // True when the key is taken (no default handling).
  bool OnKeyDown(int key);
  void OnContextMenu(const QPoint& point, bool from_keyboard);

  // Column layout and sorting.
  void RestoreColumnLayout();
  // The user changed the width of COLUMN.
  void OnColumnWidthChanged(int column);
  // The user finished dragging a column to a new place.
  void OnColumnDragged() { m_orderChanged = true; }
  bool IsColumnOrderChanged() const { return m_orderChanged; }
  void SaveColumnOrder();
  void OnColumnClick(int column);
  // Compares the rows of A and B for the current sort column and direction.
  int CompareRows(CRVItem* a, CRVItem* b);
  int GetSortColumn() const { return m_sortColumn; }
  bool IsSortDescending() const { return m_sortDescending; }

  // Commands.
  bool dispatch(unsigned id, std::intptr_t parameter);
  int GetAttributes(IRVService* service, CRVServiceTargetList* targets);
  void DeleteSelectedTargets();
  bool IsGetPending() const { return m_getPending; }

 private:
  void ClearList();
  void AddColumn(int index, const qvstd::CQVString& id, const std::string& header, int format, int width);
  void ShowDevices(CRVServiceItem* item);
  void ShowAttributes(CRVItem* item, CRVPropertyItem* layout_from);
  void ShowElements(CRVItem* item);
  void WriteRow(CRVItem* item, const std::vector<CRVRightViewDisplayItem>& cells);
  int RowImage(CRVItem* item);
  int RunDeviceCommand(const std::vector<CRVItem*>& items, unsigned id);
  int RunAttributeCommand(const std::vector<CRVItem*>& items, unsigned id);
  void RestoreSelectionAfterGet();
  bool IsFirstSelectedListElement();
  qvstd::CQVString ContextKey();

  IRVListControl* m_list;
  IRVPaneHost* m_host;
  CRVTreePane* m_tree = nullptr;
  CRVTreeMgr* m_treeMgr;
  CRVUIMgr* m_uiMgr;
  QWidget* m_owner = nullptr;
  CRVAttributeRetrieval m_retrieval;

  CRVItem* m_shownItem = nullptr;
  CRVColumnMap m_columnMap;
  bool m_orderChanged = false;
  bool m_sortDescending = true;
  int m_sortColumn = -1;
  std::string m_sortHeader;  // the sort column's header text while sorting
  std::unordered_map<CRVItem*, CRVPropertyItem*> m_sortChildren;  // row item -> its cell's attribute
  std::unique_ptr<std::vector<bool>> m_toggles;
  bool m_getPending = false;
  std::vector<int> m_savedSelection;
  CRVItem* m_savedParent = nullptr;
  std::vector<int> m_selectedIndexes;
};
