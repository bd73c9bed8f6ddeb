/*
 * Decides what the frame offers for the selected items: which commands are enabled, which context
 * menu pops up, what the service menu of the menu bar holds and which pictures the items show.
 * Init loads the menus and fills the image lists, and it has to run before the rest. Command
 * states come from the per-kind lists of CRVUIMenuMgr, cut down by the state of the selection.
 * Context menus start from a shared frame menu to which the service's own entries are added, and
 * ResetContextMenu takes them off again after use.
 */
#include "shell/CRVUIMgr.h"

#include "shell/CRVUIMenuMgr.h"
#include "shell/FrameMenus.h"

#include <views/CRVPropertyItem.h>
#include <views/CRVServiceItem.h>
#include <views/CRVServiceTargetItem.h>
#include <views/FrameStrings.h>

#include <rvcommon/CRVMenuItem.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVServiceTargetList.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <fd/paths.h>
#include <fd/resource.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <string>

namespace {

constexpr int kImageSize = 16;
constexpr unsigned kNoServiceFunction = 61553;

// Pictures of the two image lists, in the order they are added.
constexpr int kTreeIcons[] = {120, 176, 260, 253, 258, 259, 256, 257, 261, 254, 281, 284,
                              283, 282, 400, 402, 403, 401, 272, 275, 274, 273, 289, 288};
// An icon's position here is its image index in the list view, which differs from the tree: 281 is
// index 0 here but 10 in kTreeIcons.
constexpr int kListIcons[] = {281, 284, 283, 282, 400, 402, 403, 401, 272, 275, 274, 273, 289, 288};

// Which picture shows a device, by family (other, version 6.2 or later) and
// target state (new, being modified, saved/retrieved, imported), in the tree
// and in the list; and the first of the six attribute pictures (unchanged,
// modified, added, deleted, unchanged list, modified list).
constexpr std::int32_t kStates[] = {CRVServiceTargetItem::kStateNew, CRVServiceTargetItem::kStateModifying,
                                    CRVServiceTargetItem::kStateSaved, CRVServiceTargetItem::kStateImported};
// The row is the family and the column the position in kStates: a version 6.2 device being
// modified is [1][1], picture 254, while another family's is [0][1], picture 259.
constexpr int kTreeDevices[2][4] = {{258, 259, 256, 257}, {261, 254, 256, 257}};
// Both rows are equal, so in the list the family makes no difference to the picture.
constexpr int kListDevices[2][4] = {{403, 401, 272, 272}, {403, 401, 272, 272}};
// The other five follow by position in the icon arrays, not by number: 281, 284, 283, 282, 400,
// 402. That run has to stay unbroken and in this order in both arrays.
constexpr int kAttributeBase = 281;

// The resource module the pictures come from, loaded once.
fd::resource::Handle PictureModule() {
  static const fd::resource::Handle module = fd::resource::load(fd::paths::lib_dir(), "tleframeres");
  return module;
}

// Gives a null pixmap when the resource cannot be loaded or decoded; AddPicture still stores it,
// so the indexes of later pictures do not shift.
QPixmap Picture(int icon) {
  std::string bytes;
  QPixmap pixmap;
  if (fd::resource::load_picture(PictureModule(), fd::resource::Picture::kIcon, static_cast<unsigned>(icon), bytes))
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<uint>(bytes.size()));
  if (!pixmap.isNull() && pixmap.size() != QSize(kImageSize, kImageSize))
    pixmap = pixmap.scaled(kImageSize, kImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return pixmap;
}

// Looks at direct children only; a null service or one without devices gives false.
bool HasChildModifying(CRVItem* service) {
  if (!service) return false;
  for (int i = 0; i < service->GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(service->GetChild(static_cast<unsigned>(i)));
    if (device && device->GetTargetState() == CRVServiceTargetItem::kStateModifying) return true;
  }
  return false;
}

bool IsModifying(CRVItem* item) {
  auto* device = dynamic_cast<CRVServiceTargetItem*>(item);
  return device && device->GetTargetState() == CRVServiceTargetItem::kStateModifying;
}

// std::remove only moves the kept ids forward, so erase has to cut off the tail it leaves.
void RemoveUndoAll(std::vector<int>& commands) {
  commands.erase(std::remove(commands.begin(), commands.end(), tleframe::kCmdUndoAll), commands.end());
}

// A service item whose plug-in did not load.
bool IsUnloadedService(CRVItem* item) {
  auto* service = dynamic_cast<CRVServiceItem*>(item);
  // A null item or one of another type gives false, so callers may pass whatever is selected.
  return service && !service->GetService();
}

IRVService* ServiceOf(CRVItem* item) {
  auto* service = dynamic_cast<CRVServiceItem*>(item);
  return service ? service->GetService() : nullptr;
}

IRVServiceTarget* TargetOf(CRVItem* item) {
  auto* device = dynamic_cast<CRVServiceTargetItem*>(item);
  return device ? device->GetServiceTarget() : nullptr;
}

// An item that is not an attribute yields an empty path.
qvstd::CQVString PathOf(CRVItem* item) {
  qvstd::CQVString path;
  if (auto* attribute = dynamic_cast<CRVPropertyItem*>(item)) attribute->GetFullPath(path);
  return path;
}

IRVServiceTarget* AttributeTarget(CRVItem* item) {
  auto* attribute = dynamic_cast<CRVPropertyItem*>(item);
  return attribute ? attribute->GetServiceTarget() : nullptr;
}

bool IsAttribute(int kind) {
  return kind == CRVItem::kTypeSimpleProperty || kind == CRVItem::kTypeListProperty ||
         kind == CRVItem::kTypeStructProperty;
}

// Appends the service's menu ITEM to MENU: a pop-up becomes a sub-menu, a
// separator a separator, anything else a command.
void AppendMenuItem(QMenu* menu, const CRVMenuItem& item) {
  if (item.IsPopupMenu()) {
    QMenu* sub = menu->addMenu(QString::fromUtf8(item.GetCaption().c_str()));
    // Recursion carries nested pop-ups to the depth the service built them.
    for (unsigned i = 0; i < item.GetCount(); ++i)
      if (const CRVMenuItem* child = item.GetAt(i)) AppendMenuItem(sub, *child);
  } else if (item.IsSeperator()) {
    menu->addSeparator();
  } else {
    QAction* action = tleframe::AddCommand(menu, item.GetCaption().c_str(), item.GetID());
    if (!item.IsEnable()) action->setEnabled(false);
    // Only a checked entry is made checkable, which has to come before setChecked for the mark to
    // show.
    if (item.GetCheckState() == CRVMenuItem::MenuChecked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
}

}  // namespace

CRVUIMenuPolicy::CRVUIMenuPolicy() = default;
// These menus have no parent widget, so nothing else frees them.
CRVUIMenuPolicy::~CRVUIMenuPolicy() {
  for (auto& [kind, menu] : m_policyMenus) delete menu;
}

CRVUIToolBarPolicy::~CRVUIToolBarPolicy() = default;

CRVUIMgr::CRVUIMgr() = default;

CRVUIMgr::~CRVUIMgr() = default;

CRVUIMgr* CRVUIMgr::GetInstance() {
  // Never deleted: its menus and images are used until the process ends.
  static CRVUIMgr* const instance = new CRVUIMgr();
  return instance;
}

int CRVUIMgr::AddPicture(ImageList& images, int icon) {
  images.push_back(Picture(icon));
  return static_cast<int>(images.size()) - 1;
}

// May be called again: old menus are released and the lists emptied first. Pictures have to be
// added before the GetIconIndex calls below, which would otherwise get -1. If the menu manager
// cannot start, m_pMenuMgr stays null and GetCommandStates then reports no commands.
void CRVUIMgr::Init() {
  ReleaseMenus();
  // Separate copies from those in CRVUIMenuMgr; CollectServiceItems uses them when several
  // attributes are selected.
  for (const auto& [kind, id] : {std::pair{2, 145}, {3, 150}, {5, 151}, {6, 152}, {4, 153}})
    m_policyMenus[kind] = tleframe::LoadFrameMenu(id);

  m_listImages.clear();
  m_treeImages.clear();
  m_listIndexes.clear();
  m_treeIndexes.clear();
  // The map takes a resource number to the index AddPicture returned, so callers can go on using
  // resource numbers.
  for (int icon : kListIcons) m_listIndexes.emplace(icon, AddPicture(m_listImages, icon));
  for (int icon : kTreeIcons) m_treeIndexes.emplace(icon, AddPicture(m_treeImages, icon));
  SetTopImage(GetIconIndex(kIconProgram));
  // For family 1 and state 1 this sets tree picture 254, index 9, and list picture 401, index 7.
  for (int family = 0; family < 2; ++family) {
    for (int state = 0; state < 4; ++state) {
      SetTargetImage(false, family == 1, kStates[state], GetIconIndex(kTreeDevices[family][state]));
      SetTargetImage(true, family == 1, kStates[state], GetIconIndex(kListDevices[family][state], true));
    }
  }
  SetPropertyImageBase(false, GetIconIndex(kAttributeBase));
  SetPropertyImageBase(true, GetIconIndex(kAttributeBase, true));

  m_pMenuMgr = std::make_unique<CRVUIMenuMgr>();
  if (!m_pMenuMgr->Init()) {
    m_pMenuMgr->ClearMenus();
    m_pMenuMgr.reset();
  }
}

// Gives -1 for an icon outside the chosen list. Pictures added later by AddServiceIcons have no
// resource number and are not found here.
int CRVUIMgr::GetIconIndex(int icon, bool list_variant) const {
  const auto& indexes = list_variant ? m_listIndexes : m_treeIndexes;
  auto it = indexes.find(icon);
  return it == indexes.end() ? -1 : it->second;
}

// Appends two pictures for a loaded service and points the item at the first. Indexes handed out
// earlier stay valid because the list only grows here; Init empties it, so Init has to run before
// services are added.
void CRVUIMgr::AddServiceIcons(CRVServiceItem* item) {
  if (!item) return;
  IRVService* service = item->GetService();
  if (!service) {
    item->SetImage(GetIconIndex(kIconDefaultService));
    return;
  }
  auto icon = [&](IRVService::EIconType type) {
    // A service's icon handle points to a picture the service keeps.
    const auto* picture = reinterpret_cast<const QPixmap*>(service->GetIcon(type));
    return picture && !picture->isNull() ? *picture : Picture(kIconDefaultService);
  };
  m_treeImages.push_back(icon(IRVService::kIconType0));
  // The index is taken before the second picture goes in. After the 24 built-in ones, the first
  // service gets 24 and its other picture lands at 25.
  item->SetImage(static_cast<int>(m_treeImages.size()) - 1);
  m_treeImages.push_back(icon(IRVService::kIconType16));
}

void CRVUIMgr::GetCommandStates(std::vector<int>& commands) {
  commands.clear();
  if (m_selectionSource) GetCommandStates(m_selectionSource(), commands);
}

// Starts from the command list of the selected kind and drops Undo All where no device is being
// modified. The result is empty without a menu manager, for an unloaded service and for a view
// that is neither tree nor list.
void CRVUIMgr::GetCommandStates(const Selection& selection, std::vector<int>& commands) {
  commands.clear();
  if (!m_pMenuMgr) return;
  if (selection.view == Selection::kTree) {
    CRVItem* item = selection.treeItem;
    if (!item || IsUnloadedService(item)) return;
    m_pMenuMgr->GetCommands(item->GetType(), commands);
    if (item->GetType() == CRVItem::kTypeService && !HasChildModifying(item)) RemoveUndoAll(commands);
    if (item->GetType() == CRVItem::kTypeServiceTarget && !IsModifying(item)) RemoveUndoAll(commands);
    return;
  }
  if (selection.view != Selection::kList) return;

  const std::vector<CRVItem*>& rows = selection.listItems;
  // With no row selected, the blank area of the list decides the commands.
  int kind = CRVUIMenuMgr::kKindBlank;
  CRVItem* item = nullptr;
  if (rows.size() == 1) {
    item = rows.front();
    kind = item ? item->GetType() : CRVUIMenuMgr::kKindBlank;
  } else if (rows.size() > 1) {
    // The first row's parent stands for the whole selection, which assumes the rows are siblings.
    CRVItem* parent = rows.front() ? rows.front()->GetParent() : nullptr;
    const int parent_kind = parent ? parent->GetType() : CRVItem::kTypeNone;
    if (parent_kind == CRVItem::kTypeService) {
      m_pMenuMgr->GetCommands(CRVItem::kTypeServiceTarget, commands);
      // Undo All stays if any device of the service is being modified, even one outside the
      // selection.
      if (!HasChildModifying(parent)) RemoveUndoAll(commands);
      return;
    }
    // Several attributes of a device or structure keep the blank kind and get only its commands;
    // other rows go by the kind of the first.
    if (parent_kind != CRVItem::kTypeServiceTarget && parent_kind != CRVItem::kTypeStructProperty) {
      item = rows.front();
      kind = item ? item->GetType() : CRVUIMenuMgr::kKindBlank;
    }
  }
  // The blank area beside an unloaded service offers nothing, like the service itself in the tree.
  if (kind == CRVUIMenuMgr::kKindBlank && IsUnloadedService(selection.treeItem)) return;
  m_pMenuMgr->GetCommands(kind, commands);
  if (kind == CRVItem::kTypeServiceTarget && !IsModifying(item)) RemoveUndoAll(commands);
}

// Fills LIST with the service's own entries and BASE with the frame menu they belong to. False
// means the selection has no context menu; true can still come with a null BASE or an empty LIST,
// so callers have to test both.
bool CRVUIMgr::CollectServiceItems(const std::vector<CRVItem*>& items, CRVMenuItemList& list, QMenu** base) {
  *base = nullptr;
  if (items.empty()) return false;
  CRVItem* first = items.front();
  if (!first) return false;
  if (items.size() == 1) {
    const int kind = first->GetType();
    if (kind == CRVUIMenuMgr::kKindBlankMenuBar) return false;
    if (m_pMenuMgr) *base = m_pMenuMgr->GetMenu(kind);
    if (kind == CRVItem::kTypeService) {
      if (IRVService* service = ServiceOf(first)) service->GetContextMenu(list);
    } else if (kind == CRVItem::kTypeServiceTarget) {
      // A device does not know its service directly; it is reached through the parent item.
      IRVService* service = ServiceOf(first->GetParent());
      IRVServiceTarget* target = TargetOf(first);
      if (service && target) {
        CRVServiceTargetList targets;
        targets.Append(target);
        service->GetSTContextMenu(targets, list);
      }
    } else if (IsAttribute(kind)) {
      if (IRVServiceTarget* target = AttributeTarget(first)) {
        CRVQVStringList paths;
        paths.Append(PathOf(first));
        target->GetContextMenu(paths, list);
      }
    }
    return true;
  }
  CRVItem* parent = first->GetParent();
  const int parent_kind = parent ? parent->GetType() : CRVItem::kTypeNone;
  // Several attributes directly below a device or structure get no menu, in line with the blank
  // kind GetCommandStates uses for them.
  if (parent_kind == CRVItem::kTypeServiceTarget || parent_kind == CRVItem::kTypeStructProperty) return false;
  const int kind = first->GetType();
  if (kind == CRVItem::kTypeServiceTarget) {
    if (m_pMenuMgr) *base = m_pMenuMgr->GetMenu(kind);
    if (IRVService* service = ServiceOf(parent)) {
      CRVServiceTargetList targets;
      // Rows without a service target are left out rather than passed on as null.
      for (CRVItem* item : items)
        if (IRVServiceTarget* target = TargetOf(item)) targets.Append(target);
      service->GetSTContextMenu(targets, list);
    }
    return true;
  }
  if (IsAttribute(kind)) {
    auto it = m_policyMenus.find(kind);
    *base = it == m_policyMenus.end() ? nullptr : it->second;
    if (IRVServiceTarget* target = AttributeTarget(first)) {
      CRVQVStringList paths;
      // The first row's target answers for the whole selection, so the paths should belong to one
      // device.
      for (CRVItem* item : items) paths.Append(PathOf(item));
      target->GetContextMenu(paths, list);
    }
    return true;
  }
  return false;
}

// Changes the shared frame menu in place and returns it; the caller must not delete it.
// ResetContextMenu has to follow once the menu closes, or the next call would add its entries
// below the old ones.
QMenu* CRVUIMgr::GetContextMenu(const std::vector<CRVItem*>& items, int /*from_list*/) {
  CRVMenuItemList list;
  QMenu* base = nullptr;
  if (!CollectServiceItems(items, list, &base) || !base) return nullptr;
  QMenu* popup = tleframe::FirstPopup(base);
  if (!popup) return base;
  const QList<QAction*> actions = popup->actions();
  if (!actions.isEmpty() && tleframe::CommandId(actions.first()) == tleframe::kCmdDummy) {
    // The list taken above is a copy, so its first entry is still valid for the delete after
    // removal from the pop-up.
    popup->removeAction(actions.first());
    delete actions.first();
  }
  if (list.GetItemCount() == 0) {
    // -1 tells ResetContextMenu that no entries were added.
    m_nServiceMenuPos = -1;
    return base;
  }
  // Remembers where the added part begins. An attribute menu without its placeholder holds only
  // Select All, so the position is 1: the separator goes there and the service's entries from 2
  // on.
  m_nServiceMenuPos = static_cast<int>(popup->actions().size());
  if (m_nServiceMenuPos > 0) popup->addSeparator();
  for (unsigned i = 0; i < list.GetItemCount(); ++i)
    if (const CRVMenuItem* item = list.GetItem(i)) AppendMenuItem(popup, *item);
  return base;
}

void CRVUIMgr::ResetContextMenu(QMenu* menu) {
  if (m_nServiceMenuPos == -1) return;
  QMenu* popup = tleframe::FirstPopup(menu);
  int keep = m_nServiceMenuPos;
  if (popup && m_nServiceMenuPos == 0) {
    // The placeholder that was removed goes back first, so that the menu is
    // as it was loaded.
    QAction* dummy = new QAction(popup);
    dummy->setData(tleframe::kCmdDummy);
    popup->insertAction(popup->actions().isEmpty() ? nullptr : popup->actions().first(), dummy);
    keep = 1;
  }
  if (popup) {
    // Later entries move up after each removal, so the same index is deleted until only the kept
    // ones remain. Removing an action does not free it, hence the delete.
    while (popup->actions().size() > keep) {
      QAction* action = popup->actions().at(keep);
      popup->removeAction(action);
      delete action;
    }
  }
  m_nServiceMenuPos = -1;
}

void CRVUIMgr::UpdateServiceMenu(const std::vector<CRVItem*>& items) {
  if (items.empty() || !m_pMenuBar) return;
  const QList<QAction*> bar = m_pMenuBar->actions();
  // The service menu is found by position, as the fourth entry of the menu bar; reordering the bar
  // breaks this.
  QMenu* service_menu = bar.size() > 3 ? bar.at(3)->menu() : nullptr;
  if (!service_menu) return;
  service_menu->clear();
  // The disabled entry goes in first, so the menu is not left empty when the selection brings no
  // service entries.
  QAction* placeholder =
      tleframe::AddCommand(service_menu, tleframe::FrameString(kNoServiceFunction).c_str(), tleframe::kCmdNoServiceFunction);
  placeholder->setEnabled(false);
  CRVMenuItemList list;
  QMenu* base = nullptr;
  // The result and the frame menu do not matter here, only the collected entries.
  CollectServiceItems(items, list, &base);
  if (list.GetItemCount() == 0) return;
  service_menu->removeAction(placeholder);
  delete placeholder;
  for (unsigned i = 0; i < list.GetItemCount(); ++i)
    if (const CRVMenuItem* item = list.GetItem(i)) AppendMenuItem(service_menu, *item);
}

void CRVUIMgr::UpdateCommandStates(const std::vector<CRVItem*>& items, int from_list) {
  Selection selection;
  if (from_list) {
    selection.view = Selection::kList;
    selection.listItems = items;
    // The tree item is still needed for a list selection, to tell whether the blank area belongs
    // to an unloaded service.
    if (m_selectionSource) selection.treeItem = m_selectionSource().treeItem;
  } else {
    selection.view = Selection::kTree;
    selection.treeItem = items.empty() ? nullptr : items.front();
  }
  GetCommandStates(selection, m_recordedCommands);
}

// Adds to TARGETS without clearing it, and returns true only if at least one target was accepted.
bool CRVUIMgr::GetEditedTargets(CRVServiceItem* service, CRVServiceTargetList& targets) {
  if (!service) return false;
  bool found = false;
  for (int i = 0; i < service->GetChildCount(); ++i) {
    auto* device = dynamic_cast<CRVServiceTargetItem*>(service->GetChild(static_cast<unsigned>(i)));
    if (device && device->GetTargetState() == CRVServiceTargetItem::kStateModifying &&
        targets.Append(device->GetServiceTarget()))
      found = true;
  }
  return found;
}

void CRVUIMgr::ReleaseMenus() {
  for (auto& [kind, menu] : m_policyMenus) delete menu;
  // Without this the destructor or the next Init would delete the same menus again.
  m_policyMenus.clear();
}
