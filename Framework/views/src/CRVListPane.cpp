/*
 * Fills a list control with the contents of one tree item and turns input on its rows into
 * commands. ShowItem chooses the columns by the item's type, writes one row per child and then
 * applies the column widths and order saved for that item. Each row carries its item, which
 * sorting, selection and commands work on. dispatch runs a command on the selected items, lets the
 * tree replay the devices it changed, and selects the rows again after attributes were fetched.
 */
#include "views/CRVListPane.h"

#include "views/CRVPropertyItem.h"
#include "views/CRVServiceItem.h"
#include "views/CRVServiceTargetItem.h"
#include "views/CRVTreeMgr.h"
#include "views/CRVTreePane.h"
#include "views/FrameStrings.h"

#include <shell/CRVController.h>
#include <shell/CRVServiceMgr.h>
#include <shell/CRVUIMenuMgr.h>
#include <shell/CRVUIMgr.h>
#include <shell/FrameMenus.h>
#include <shell/FrameMessage.h>
#include <shell/LogSession.h>

#include <rvcommon/CRVCommonTargetMgr.h>
#include <rvcommon/CRVContextMgr.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <QMenu>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>

namespace {

constexpr unsigned kStatusHeader = 61562;
constexpr unsigned kNameHeader = 61563;
constexpr unsigned kValueHeader = 61564;
constexpr unsigned kUndoQuestion = 61511;
constexpr unsigned kNoAddress = 61576;
// Longest heading text, in bytes, used to look up an attribute when sorting.
constexpr std::size_t kHeaderTextMax = 260;

// These ids name the fixed columns in saved layouts; with a changed id, a stored width or position
// is no longer found.
const char* const kStatusCol = "Status_Col";
const char* const kNameCol = "PropertyName_Col";
const char* const kValueCol = "PropertyValue_Col";

// Turns a width in characters into pixels: 20 characters give 162.
int PixelWidth(int characters) { return characters * 8 + 2; }

// The cast is unchecked: the item must really be a CRVPropertyItem or derived from it. Null stays
// null.
CRVPropertyItem* AsProperty(CRVItem* item) { return static_cast<CRVPropertyItem*>(item); }

bool IsAttribute(int type) {
  return type == CRVItem::kTypeSimpleProperty || type == CRVItem::kTypeListProperty ||
         type == CRVItem::kTypeStructProperty;
}

// A missing item and an item without a parent both give kTypeNone, so callers need no null test.
int ParentType(CRVItem* item) {
  CRVItem* parent = item ? item->GetParent() : nullptr;
  return parent ? parent->GetType() : CRVItem::kTypeNone;
}

// Case-insensitive byte order of two texts: -1, 0 or 1.
int CompareNoCase(const qvstd::CQVString& a, const qvstd::CQVString& b) {
  // Read as unsigned, because tolower is not defined for negative values other than EOF, which
  // bytes above 127 could become.
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a.c_str());
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b.c_str());
  for (;; ++x, ++y) {
    const int cx = std::tolower(*x);
    const int cy = std::tolower(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    // Both texts ended together. If only one ends, its zero byte is the smaller one, so "ab" comes
    // before "abc".
    if (!cx) return 0;
  }
}

// The first direct child of ITEM whose display name is NAME.
CRVPropertyItem* ChildNamed(CRVItem* item, const std::string& name) {
  for (int i = 0; i < item->GetChildCount(); ++i) {
    CRVItem* child = item->GetChild(i);
    if (name == child->GetName().c_str()) return AsProperty(child);
  }
  return nullptr;
}

// Rows lacking the attribute go first; two lacking it are equal.
int CompareChildren(CRVPropertyItem* a, CRVPropertyItem* b) {
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  return a->Compare(b);
}

template <class List>
long AsParameter(List& list) {
  return static_cast<long>(reinterpret_cast<std::intptr_t>(&list));
}

}  // namespace

// The host may be null and is tested before each use; the list control is used without a test and
// has to be there.
CRVListPane::CRVListPane(IRVListControl* list, IRVPaneHost* host)
    : m_list(list), m_host(host), m_treeMgr(CRVTreeMgr::GetInstance()), m_uiMgr(CRVUIMgr::GetInstance()) {}

CRVListPane::~CRVListPane() = default;

// ------------------------------------------------------------------ lists

int CRVListPane::ShowItem(CRVItem* item) {
  // Set before anything else, since the saved layout is looked up by this item's path.
  m_shownItem = item;
  m_orderChanged = false;
  m_columnMap.Clear();
  // Stays off until rows and layout are complete. Nothing below may return early, or the list
  // would stay frozen.
  m_list->SetRedraw(false);
  // The flags belong to the old columns. The next header click creates new ones, and each column
  // starts ascending again.
  m_toggles.reset();
  // A null item is handled like the top of the tree and empties the list.
  switch (item ? item->GetType() : CRVItem::kTypeTop) {
    case CRVItem::kTypeService:
      ShowDevices(static_cast<CRVServiceItem*>(item));
      break;
    case CRVItem::kTypeServiceTarget:
      // The first attribute supplies width and alignment for the name and value columns. A device
      // without attributes passes null, which only clears the list.
      ShowAttributes(item, item->GetChildCount() ? AsProperty(item->GetChild(0)) : nullptr);
      break;
    // The column map was emptied above, so RestoreColumnLayout sees a count different from that of
    // the kept columns and leaves them alone.
    case CRVItem::kTypeSimpleProperty:
      break;  // a value has no contents: the list keeps its rows
    case CRVItem::kTypeListProperty:
      ShowElements(item);
      break;
    case CRVItem::kTypeStructProperty:
      ShowAttributes(item, AsProperty(item));
      break;
    default:
      ClearList();
      break;
  }
  RestoreColumnLayout();
  m_list->SetRedraw(true);
  return 0;
}

void CRVListPane::ClearList() {
  m_list->DeleteAllRows();
  // From last to first, so that a deletion does not shift the indexes still to come.
  for (int column = m_list->GetColumnCount() - 1; column >= 0; --column) m_list->DeleteColumn(column);
}

// List and map must grow together, as the layout is saved and restored only while their column
// counts agree.
void CRVListPane::AddColumn(int index, const qvstd::CQVString& id, const std::string& header, int format,
                            int width) {
  m_list->InsertColumn(index, header, format, width);
  m_columnMap.AddColumn(id, index, width);
}

int CRVListPane::RowImage(CRVItem* item) { return m_uiMgr->GetItemImage(item, true); }

// CELLS needs at least one entry, because the first text is inserted together with the row. The
// item goes along with the row, and GetRowItem returns it later.
void CRVListPane::WriteRow(CRVItem* item, const std::vector<CRVRightViewDisplayItem>& cells) {
  const int row = m_list->InsertRow(m_list->GetRowCount(), cells[0].text.c_str(), RowImage(item), item);
  // The row could not be inserted, so there is nothing to fill.
  if (row < 0) return;
  for (std::size_t column = 1; column < cells.size(); ++column)
    m_list->SetRowText(row, static_cast<int>(column), cells[column].text.c_str());
}

// One row per device and one column per attribute the service reports. Without devices or
// attributes the list stays without columns too.
void CRVListPane::ShowDevices(CRVServiceItem* service) {
  ClearList();
  if (service->GetChildCount() == 0) return;
  std::vector<CRVAttributeColumn> columns;
  service->CollectAttributeColumns(columns);
  if (columns.empty()) return;
  m_list->SetFullRowSelect(true);
  AddColumn(0, kStatusCol, tleframe::FrameString(kStatusHeader).c_str(), IRVListControl::kLeft, kStatusWidth);
  // Column 0 is the status, so attribute i goes to column i + 1.
  for (std::size_t i = 0; i < columns.size(); ++i)
    AddColumn(static_cast<int>(i + 1), columns[i].attrName, columns[i].displayName.c_str(), columns[i].alignment,
              PixelWidth(columns[i].width));

  // Reused for all devices. This works because every cell is written anew for each device, also
  // when it lacks the attribute.
  std::vector<CRVRightViewDisplayItem> cells(columns.size() + 1);
  for (int t = 0; t < service->GetChildCount(); ++t) {
    CRVItem* target = service->GetChild(t);
    cells[0] = CRVRightViewDisplayItem();
    cells[0].text = AsProperty(target)->GetStatusText();
    for (std::size_t c = 0; c < columns.size(); ++c) {
      CRVRightViewDisplayItem& cell = cells[c + 1];
      CRVPropertyItem* found = nullptr;
      // Looked up by attribute name and not by position, since a device may lack some of the
      // columns' attributes. The first match counts.
      for (int k = 0; k < target->GetChildCount() && !found; ++k) {
        auto* child = AsProperty(target->GetChild(k));
        if (child->GetAttrName() == columns[c].attrName) found = child;
      }
      if (found) {
        // A hidden attribute shows a blank, just like a missing one, and keeps its column.
        cell.text = found->IsVisible() ? found->GetValueText() : qvstd::CQVString(" ");
        cell.name = found->GetName();
        cell.alignment = found->GetAlignment();
        cell.width = found->GetDisplayWidth();
      } else {
        cell.text = " ";
        cell.name = columns[c].displayName;
        cell.alignment = columns[c].alignment;
        cell.width = columns[c].width;
      }
    }
    WriteRow(target, cells);
  }
}

// The attributes of a device, the members of a structure, or the simple
// elements of a list: status, name and value of every visible child.
void CRVListPane::ShowAttributes(CRVItem* item, CRVPropertyItem* layout_from) {
  ClearList();
  // The list has been cleared already, so an item without children shows neither rows nor columns.
  if (item->GetChildCount() == 0 || !layout_from) return;
  m_list->SetFullRowSelect(true);
  // Name and value share one width and one alignment, both taken from LAYOUT_FROM.
  const int width = PixelWidth(layout_from->GetDisplayWidth());
  const int format = layout_from->GetAlignment();
  AddColumn(0, kStatusCol, tleframe::FrameString(kStatusHeader).c_str(), IRVListControl::kLeft, kStatusWidth);
  AddColumn(1, kNameCol, tleframe::FrameString(kNameHeader).c_str(), format, width);
  AddColumn(2, kValueCol, tleframe::FrameString(kValueHeader).c_str(), format, width);
  std::vector<CRVRightViewDisplayItem> cells(3);
  for (int i = 0; i < item->GetChildCount(); ++i) {
    CRVPropertyItem* child = AsProperty(item->GetChild(i));
    // Hidden children get no row, so a row number is not the index of the child; use the row's
    // item instead.
    if (!child->IsVisible()) continue;
    cells[0].text = child->GetStatusText();
    cells[1].text = child->GetName();
    cells[2].text = child->GetValueText();
    WriteRow(child, cells);
  }
}

// The first element decides the form of the table: simple values are listed as status, name and
// value, anything else gets one column per member of that element.
void CRVListPane::ShowElements(CRVItem* list) {
  ClearList();
  if (list->GetChildCount() == 0) return;
  CRVItem* first = list->GetChild(0);
  if (first->GetType() == CRVItem::kTypeSimpleProperty) {
    ShowAttributes(list, AsProperty(list));
    return;
  }
  // Without members there are no columns to build, and the list stays empty.
  if (first->GetChildCount() == 0) return;
  m_list->SetFullRowSelect(true);
  AddColumn(0, kStatusCol, tleframe::FrameString(kStatusHeader).c_str(), IRVListControl::kLeft, kStatusWidth);
  const int members = first->GetChildCount();
  for (int m = 0; m < members; ++m) {
    CRVPropertyItem* member = AsProperty(first->GetChild(m));
    AddColumn(m + 1, member->GetAttrName(), member->GetName().c_str(), member->GetAlignment(),
              PixelWidth(member->GetDisplayWidth()));
  }
  // Every row has the first element's columns; an element with fewer members
  // leaves the rest of its cells empty, one with more shows the first ones.
  for (int e = 0; e < list->GetChildCount(); ++e) {
    CRVItem* element = list->GetChild(e);
    // Created anew for each element, so one with fewer members does not show the previous row's
    // texts in the cells it leaves out.
    std::vector<CRVRightViewDisplayItem> cells(members + 1);
    cells[0].text = AsProperty(element)->GetStatusText();
    const int shown = std::min(members, element->GetChildCount());
    for (int m = 0; m < shown; ++m) {
      CRVPropertyItem* member = AsProperty(element->GetChild(m));
      // A hidden member shows a blank and is not skipped, as skipping would move the following
      // values into the wrong columns.
      cells[m + 1].text = member->IsVisible() ? member->GetValueText() : qvstd::CQVString(" ");
    }
    WriteRow(element, cells);
  }
}

// ----------------------------------------------------------------- layout

qvstd::CQVString CRVListPane::ContextKey() { return m_shownItem ? m_shownItem->GetLabelPath() : qvstd::CQVString(); }

// Applies the stored widths and order for the shown item. Without a stored layout, or if list and
// map differ in their column count, the columns stay as they were created.
void CRVListPane::RestoreColumnLayout() {
  CRVContextMgr* context = CRVController::GetInstance()->GetContextMgr();
  if (!context || !m_shownItem) return;
  CRVContextHeader* header = nullptr;
  if (!context->RetrieveValue(ContextKey(), header) || !header) return;
  const int count = m_list->GetColumnCount();
  if (m_columnMap.GetCount() != count) return;
  std::vector<int> order;
  if (!m_list->GetColumnOrder(order) || static_cast<int>(order.size()) != count) return;
  for (int i = 0; i < count; ++i) {
    const qvstd::CQVString id = m_columnMap.GetColumnID(i);
    // A column missing from the stored layout takes its position from the map filled by AddColumn;
    // the width below falls back in the same way.
    int index = header->GetIndex(id);
    if (index == -1) index = m_columnMap.GetIndex(id);
    int width = header->GetWidth(index);
    if (width == -1) width = m_columnMap.GetWidth(id);
    m_list->SetColumnWidth(i, width);
    // Entry i is the position of column i. All positions are collected first and set with one call
    // after the loop.
    order[i] = index;
  }
  m_list->SetColumnOrder(order);
}

// Stores a header that holds just the resized column, under the path of the shown item.
void CRVListPane::OnColumnWidthChanged(int column) {
  if (column < 0 || !m_shownItem) return;
  CRVContextMgr* context = CRVController::GetInstance()->GetContextMgr();
  if (!context) return;
  const int width = m_list->GetColumnWidth(column);
  const qvstd::CQVString id = m_columnMap.GetColumnID(column);
  CRVContextHeader* stored = nullptr;
  int index = -1;
  // Keeps the position already stored for this column, so that a change of width does not reset a
  // changed order. Without one, the position at creation is used.
  if (context->RetrieveValue(ContextKey(), stored) && stored) index = stored->GetIndex(id);
  if (index == -1) index = m_columnMap.GetIndex(id);
  auto* header = new CRVContextHeader();
  header->AddColumn(index, id, width);
  // After a successful store the header is no longer ours; if the store fails, it has to be
  // deleted here.
  if (!context->StoreValue(ContextKey(), header)) delete header;
}

// Does nothing unless the order was changed since ShowItem. Unlike a change of width, this stores
// every column with its position and width.
void CRVListPane::SaveColumnOrder() {
  if (!m_orderChanged || !m_shownItem) return;
  CRVContextMgr* context = CRVController::GetInstance()->GetContextMgr();
  if (!context) return;
  const int count = m_list->GetColumnCount();
  if (m_columnMap.GetCount() != count) return;
  std::vector<int> order;
  if (!m_list->GetColumnOrder(order) || static_cast<int>(order.size()) != count) return;
  auto* header = new CRVContextHeader();
  for (int i = 0; i < count; ++i) header->AddColumn(order[i], m_columnMap.GetColumnID(i), m_list->GetColumnWidth(i));
  if (!context->StoreValue(ContextKey(), header)) delete header;
}

// Sorts by the clicked column and turns its direction for the next click. Each column has its own
// flag, so a click on column 2 does not affect the direction of column 1.
void CRVListPane::OnColumnClick(int column) {
  const int count = m_list->GetColumnCount();
  // Created at the first click after ShowItem, when the number of columns is known.
  if (!m_toggles) m_toggles = std::make_unique<std::vector<bool>>(count, false);
  if (column < 0 || column >= static_cast<int>(m_toggles->size())) return;
  m_sortColumn = column;
  // The flag is read before it is turned: the first click sorts ascending, the second descending,
  // the third ascending again.
  m_sortDescending = (*m_toggles)[column];
  (*m_toggles)[column] = !(*m_toggles)[column];
  // The header text is read once for the whole sort, not per comparison.
  m_sortHeader = m_list->GetColumnText(column);
  if (m_sortHeader.size() > kHeaderTextMax) m_sortHeader.resize(kHeaderTextMax);
  // Device rows: each row's attribute of that column is looked up once.
  m_sortChildren.clear();
  // Column 0 compares the status text and needs no lookup.
  if (column > 0) {
    for (int row = 0; row < m_list->GetRowCount(); ++row) {
      CRVItem* item = m_list->GetRowItem(row);
      // A device without the attribute is stored as null, so the missing attribute is not searched
      // for again in each comparison.
      if (item && ParentType(item) == CRVItem::kTypeService) m_sortChildren[item] = ChildNamed(item, m_sortHeader);
    }
  }
  // CompareRows takes column, direction, heading and cached attributes from the members set above,
  // so they have to be complete before this call.
  m_list->SortRows([this](CRVItem* a, CRVItem* b) { return CompareRows(a, b); });
  m_sortHeader.clear();
  // The cached pointers are meant for this one sort; items may be deleted afterwards.
  m_sortChildren.clear();
}

// Returns a negative number, 0 or a positive number. How two rows compare depends on the column
// and on the type of the parent, which is taken from the first item only.
int CRVListPane::CompareRows(CRVItem* a_item, CRVItem* b_item) {
  // Rows without an item count as equal to any other row.
  if (!a_item || !b_item) return 0;
  CRVPropertyItem* a = AsProperty(a_item);
  CRVPropertyItem* b = AsProperty(b_item);
  const int column = m_sortColumn;
  int result = 0;
  if (column == 0) {
    result = CompareNoCase(a->GetStatusText(), b->GetStatusText());
  } else if (column > 0) {
    switch (ParentType(a)) {
      case CRVItem::kTypeService: {
        std::string read;
        const std::string* header = &m_sortHeader;
        // Empty if the comparison does not come from OnColumnClick; the heading is then read from
        // the list.
        if (m_sortHeader.empty()) {
          read = m_list->GetColumnText(column);
          if (read.size() > kHeaderTextMax) read.resize(kHeaderTextMax);
          header = &read;
        }
        auto child = [&](CRVItem* item) {
          const auto cached = m_sortChildren.find(item);
          // An item that is not in the cache is searched by the heading, which is the display name
          // of its attribute.
          return cached != m_sortChildren.end() ? cached->second : ChildNamed(item, *header);
        };
        result = CompareChildren(child(a), child(b));
        break;
      }
      case CRVItem::kTypeServiceTarget:
      case CRVItem::kTypeStructProperty:
        // These rows have the columns status, name and value, so only 1 and 2 are left here.
        if (column == 1) result = CompareNoCase(a->GetName(), b->GetName());
        if (column == 2) result = CompareNoCase(a->GetValueText(), b->GetValueText());
        break;
      case CRVItem::kTypeListProperty: {
        // Column 0 is the status, so column 3 shows the element's member 2. An element with too
        // few members gives null and sorts first.
        auto nth = [column](CRVItem* item) {
          CRVItem* child = item->GetChild(static_cast<unsigned>(column - 1));
          return child ? AsProperty(child) : nullptr;
        };
        result = CompareChildren(nth(a), nth(b));
        break;
      }
      default:
        break;
    }
  }
  // Equal rows stay equal. Rows lacking the attribute come first in ascending order and therefore
  // last in descending order.
  if (m_sortDescending && result) result = result > 0 ? -1 : 1;
  return result;
}

// -------------------------------------------------------------- selection

const std::vector<int>* CRVListPane::GetSelectedIndexes() {
  // The result points to a member that each call refills, so a caller that needs it beyond the
  // next call has to copy it.
  m_selectedIndexes.clear();
  const int rows = m_list->GetRowCount();
  for (int row = 0; row < rows; ++row)
    if (m_list->IsRowSelected(row)) m_selectedIndexes.push_back(row);
  return &m_selectedIndexes;
}

// Appends to ITEMS without clearing it. Rows without an item are left out, so its positions need
// not match those of GetSelectedIndexes.
int CRVListPane::GetSelectedItems(std::vector<CRVItem*>& items) {
  for (int row : *GetSelectedIndexes())
    if (CRVItem* item = m_list->GetRowItem(row)) items.push_back(item);
  return 0;
}

void CRVListPane::SelectAll() { m_list->SelectAllRows(); }

CRVItem* CRVListPane::GetFirstItem() { return m_list->GetRowCount() ? m_list->GetRowItem(0) : nullptr; }

CRVItem* CRVListPane::GetFocusedFirstItem() {
  return m_list->GetRowCount() && m_list->IsRowFocused(0) ? m_list->GetRowItem(0) : nullptr;
}

// ------------------------------------------------------------------ input

void CRVListPane::OnSetFocus() {
  // Selects the first row if the focus arrives and none is selected. During a pending get this is
  // skipped, as RestoreSelectionAfterGet will select the earlier rows and row 0 would be an extra
  // one.
  if (m_list->GetRowCount() > 0 && GetSelectedIndexes()->empty() && !m_getPending) m_list->SetRowSelected(0, true);
}

bool CRVListPane::IsFirstSelectedListElement() {
  std::vector<CRVItem*> items;
  GetSelectedItems(items);
  // Only the first selected item is looked at; it must be an attribute directly inside a list
  // property.
  return !items.empty() && IsAttribute(items[0]->GetType()) && ParentType(items[0]) == CRVItem::kTypeListProperty;
}

void CRVListPane::OnDblClk() {
  // Saved before the command runs, since a command can lead to ShowItem, which forgets a changed
  // order.
  SaveColumnOrder();
  if (IsFirstSelectedListElement()) dispatch(CRVTreePane::kCmdEditElementDblClk, 0);
}

// Returns true for Escape and Delete, and false for all other keys, including Tab, F6 and Enter,
// which are acted on here.
bool CRVListPane::OnKeyDown(int key) {
  switch (key) {
    case kKeyTab:
    case kKeyF6:
      if (m_host) m_host->ActivateNextPane(IRVPaneHost::kListPane);
      return false;
    case kKeyEnter:
    case kKeyReturn:
      SaveColumnOrder();
      if (IsFirstSelectedListElement()) dispatch(CRVTreePane::kCmdEditElementKey, 0);
      return false;
    case kKeyEscape:
      return true;
    case kKeyDelete: {
      std::vector<CRVItem*> items;
      GetSelectedItems(items);
      if (items.empty()) return true;
      // The first selected item alone decides which deletion is started, or whether there is one.
      const int type = items[0]->GetType();
      const int parent = ParentType(items[0]);
      if (type == CRVItem::kTypeServiceTarget) {
        // Devices are deleted through a command posted to the frame, whereas elements go straight
        // to dispatch.
        if (m_host) m_host->PostFrameCommand(CRVTreePane::kCmdDeleteDevice);
      } else if ((type == CRVItem::kTypeSimpleProperty || type == CRVItem::kTypeStructProperty) &&
                 parent == CRVItem::kTypeListProperty) {
        dispatch(CRVTreePane::kCmdDeleteElements, 0);
      } else if (type == CRVItem::kTypeListProperty &&
                 (parent == CRVItem::kTypeListProperty ||
                  ((parent == CRVItem::kTypeStructProperty || parent == CRVItem::kTypeServiceTarget) &&
                   GetSelectedIndexes()->size() == 1))) {
        // A list inside a list can be deleted together with others. A list that is a member of a
        // structure or a device is deleted only if it is the single selected row.
        dispatch(CRVTreePane::kCmdDeleteElements, 0);
      }
      return true;
    }
    default:
      return false;
  }
}

void CRVListPane::OnContextMenu(const QPoint& point, bool from_keyboard) {
  // A copy, because GetSelectedItems below refills the vector behind the pointer.
  const std::vector<int> rows = *GetSelectedIndexes();
  QPoint at = point;
  // From the keyboard the menu opens below the last selected row, or near the corner if none is
  // selected. With the mouse the cursor position is used and POINT is ignored.
  if (from_keyboard) at = rows.empty() ? QPoint(5, 5) : m_list->GetRowRect(rows.back()).bottomLeft();
  else at = m_list->CursorPos();
  std::vector<CRVItem*> items;
  GetSelectedItems(items);
  // The blank area (no selected row) offers the commands of the list
  // itself (menu 230: Select All, Paste Device) through a stand-in item.
  CRVCategoryItem blank;
  blank.SetType(CRVUIMenuMgr::kKindBlank);
  if (rows.empty()) items = {&blank};
  // Rows are selected, but none of them carries an item.
  if (items.empty()) return;
  QMenu* menu = m_uiMgr->GetContextMenu(items, 1);
  if (!menu || menu->actions().isEmpty()) return;
  QMenu* popup = tleframe::FirstPopup(menu);
  if (!popup) return;
  if (m_host) m_host->EnableMenuCommands(popup, IRVPaneHost::kListPane);
  const int command = m_list->TrackMenu(popup, at);
  // Only after the menu has been closed, because the popup shown belongs to it.
  m_uiMgr->ResetContextMenu(menu);
  // A command of 0 means that no entry was chosen.
  if (command && m_host) m_host->PostFrameCommand(static_cast<unsigned>(command));
}

// --------------------------------------------------------------- commands

bool CRVListPane::dispatch(unsigned id, std::intptr_t /*parameter*/) {
  // The type of the first selected item decides between a device and an attribute command. With
  // nothing selected no command runs, but changes already waiting in the tree manager are still
  // replayed.
  try {
    std::vector<CRVItem*> items;
    GetSelectedItems(items);
    if (!items.empty()) {
      const int type = items[0]->GetType();
      const qvstd::CQVString name = items[0]->GetName();
      if (type == CRVItem::kTypeServiceTarget) {
        GetLogSession()->LogWrite(8, "CRVRightView::dispatch(service target) , cmdId is %d, item is %s",
                                  static_cast<int>(id), name.c_str());
        // The result code is not used: the counts below decide whether there is something to
        // replay. Only an exception makes dispatch return false.
        RunDeviceCommand(items, id);
      } else if (IsAttribute(type)) {
        GetLogSession()->LogWrite(8, "CRVRightView::dispatch(property) , cmdId is %d, item is %s",
                                  static_cast<int>(id), name.c_str());
        RunAttributeCommand(items, id);
      }
    }
    // Devices changed by the command (updated attributes, or a changed
    // managed device) are replayed; with neither list filled nothing is.
    if (m_treeMgr->GetUpdatedItemCount() == 0 && m_treeMgr->GetModifiedItemCount() == 0) return true;
    if (m_host) m_host->SetActiveView(IRVPaneHost::kTreePane);
    // The tree takes over the changes first, so that restoring the selection shows the items as
    // they are now.
    if (m_tree) m_tree->ApplyObserverChanges(false);
    RestoreSelectionAfterGet();
    return true;
  } catch (...) {
    // Whatever a service throws stops at the list: the command failed and
    // the tree is left as it was.
    GetLogSession()->LogWrite(1, "Exception occurs in CRVRightView::Dispatch()");
    return false;
  }
}

int CRVListPane::RunDeviceCommand(const std::vector<CRVItem*>& items, unsigned id) {
  CRVServiceTargetList targets;
  for (CRVItem* item : items) {
    IRVServiceTarget* target = static_cast<CRVServiceTargetItem*>(item)->GetServiceTarget();
    // One item without a target stops the command before any device has received it.
    if (!target) return -1;
    targets.Append(target);
  }
  // The rows are children of one shown service, so the first item's service stands for all of
  // them.
  IRVService* service = static_cast<CRVServiceTargetItem*>(items[0])->GetService();
  if (!service) return -1;
  if (id == CRVTreePane::kCmdUndoAll) {
    if (tleframe::FrameMessage(kUndoQuestion, fd::ui::MB_ICONINFORMATION | fd::ui::MB_YESNO, m_owner) !=
        fd::ui::IDYES)
      return 0;
    return service->OnCommand(id, AsParameter(targets));
  }
  // Only getting and saving attributes need a device address; all other commands go out with the
  // full selection.
  if (id != CRVTreePane::kCmdGetAttributes && id != CRVTreePane::kCmdSaveAttributes)
    return service->OnCommand(id, AsParameter(targets));
  // Notes the selection and its parent, because replaying the result can rebuild the rows.
  // RestoreSelectionAfterGet uses both.
  if (id == CRVTreePane::kCmdGetAttributes) {
    m_getPending = true;
    m_savedSelection = *GetSelectedIndexes();
    m_savedParent = items[0]->GetParent();
  }
  CRVServiceTargetList with_address;
  std::vector<qvstd::CQVString> without;
  for (CRVItem* item : items) {
    auto* device = static_cast<CRVServiceTargetItem*>(item);
    // Devices without an address are reported by name and left out, while the others are still
    // processed. With three devices selected and one lacking an address, two get the command.
    if (device->GetAddress().empty())
      without.push_back(device->GetName());
    else
      with_address.Append(device->GetServiceTarget());
  }
  if (!without.empty()) {
    const std::string text = std::string(tleframe::FrameString(kNoAddress).c_str()) + tleframe::JoinLines(without);
    tleframe::FrameMessage(text, fd::ui::MB_ICONERROR | fd::ui::MB_OK, nullptr);
  }
  // No device has an address, and the user has been told so.
  if (with_address.GetItemCount() == 0) return 0;
  if (id == CRVTreePane::kCmdGetAttributes) return GetAttributes(service, &with_address);
  return service->OnCommand(id, AsParameter(with_address));
}

// Sends the full paths of all selected attributes with one call, so the target sees them as one
// command.
int CRVListPane::RunAttributeCommand(const std::vector<CRVItem*>& items, unsigned id) {
  CRVQVStringList paths;
  for (CRVItem* item : items) {
    if (!item) return -1;
    qvstd::CQVString path;
    AsProperty(item)->GetFullPath(path);
    paths.Append(path);
  }
  // The selected rows belong to the same device, so the target of the last one receives the paths
  // of all.
  IRVServiceTarget* target = AsProperty(items.back())->GetServiceTarget();
  if (!target) return -1;
  return target->OnCommand(id, AsParameter(paths));
}

void CRVListPane::RestoreSelectionAfterGet() {
  // dispatch calls this after every replay, but only a get leaves rows to be selected again.
  if (!m_getPending || m_savedSelection.empty()) return;
  if (m_tree && m_savedParent) {
    m_tree->SelectNode(m_savedParent->GetTreeItem());
    // Already the selected node: no selection change shows it again.
    if (m_shownItem != m_savedParent) ShowItem(m_savedParent);
  }
  // This can bring the focus to the list. m_getPending is still set here, which keeps OnSetFocus
  // from selecting the first row.
  if (m_host) m_host->SetActiveView(IRVPaneHost::kListPane);
  // Every row selected before (Select All, then Get): one selection change,
  // as row by row a long list takes seconds.
  const int rows = m_list->GetRowCount();
  // True only if the saved rows are exactly 0, 1, 2 and so on up to the last row. With 3 rows now,
  // a saved 0, 1, 2 counts as all, and 0, 2 does not.
  bool all = static_cast<int>(m_savedSelection.size()) == rows;
  for (std::size_t i = 0; all && i < m_savedSelection.size(); ++i) all = m_savedSelection[i] == static_cast<int>(i);
  if (all) {
    m_list->SelectAllRows();
  } else {
    // Fewer rows may be left than before the get; saved rows past the end are dropped.
    for (int row : m_savedSelection)
      if (row < rows) m_list->SetRowSelected(row, true);
  }
  // Cleared last, after the focus change and the selection above have relied on it.
  m_getPending = false;
  m_savedSelection.clear();
}

int CRVListPane::GetAttributes(IRVService* service, CRVServiceTargetList* targets) {
  // Passed before each retrieval, so a changed owner takes effect with the next one.
  m_retrieval.SetOwner(m_owner);
  return m_retrieval.GetAttributes(service, targets);
}

// Deletes the selected devices from the tree and then from the common target manager. A refused
// device stays in both, and the loop goes on with the next one.
void CRVListPane::DeleteSelectedTargets() {
  std::vector<CRVItem*> items;
  GetSelectedItems(items);
  if (items.empty() || !m_tree) return;
  CRVCommonTargetMgr* targets = CRVCommonTargetMgr::GetTargetMgr(nullptr, nullptr);
  // Read before the loop, since the items may no longer exist after it.
  CRVItem* parent = items[0]->GetParent();
  for (CRVItem* item : items) {
    if (item->GetType() != CRVItem::kTypeServiceTarget) continue;
    std::vector<CRVItem*> found;
    // Collects the tree items that stand for this device, so that all of them are deleted
    // together.
    CRVServiceMgr::GetInstance()->FindTargetItems(item, found);
    // The id is needed for the log and the target manager, when the item may already be gone.
    const qvstd::CQVString id = static_cast<CRVServiceTargetItem*>(item)->GetTargetID();
    // ITEM itself is among FOUND and may be deleted now.
    const bool all_gone = m_tree->DeleteTargetItems(found);
    if (!all_gone) {
      GetLogSession()->LogWrite(1, "CRVRightView::DeleteSelectedTargets(), device %s kept: a service refused",
                                id.c_str());
      continue;
    }
    // Only after all tree items of the device are gone, so none is left that refers to a device
    // the manager no longer has.
    if (targets) targets->DeleteTarget(id);
  }
  if (parent) {
    m_tree->GetTree()->Expand(parent->GetTreeItem(), true);
    m_tree->SelectNode(parent->GetTreeItem());
    // The rows still carry the deleted items. Showing the parent again replaces them, even if
    // selecting its node brought no selection change.
    ShowItem(parent);
  }
}
