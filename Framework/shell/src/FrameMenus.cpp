/*
 * Builds the frame's context menus from a constant table. LoadFrameMenu turns one table entry into
 * a menu whose top level holds only pop-ups, and FirstPopup steps into the first of them, where
 * the commands are. AddCommand stores each command id as the action's data and CommandId reads it
 * back, so commands are told apart by id and not by caption.
 */
#include "shell/FrameMenus.h"

#include <QAction>
#include <QMenu>

#include <initializer_list>

namespace tleframe {

namespace {

// One item of a menu table: a command (id and caption) or a separator (id 0).
struct MenuItem {
  int id;
  const char* caption;
};
struct Popup {
  const char* title;
  std::initializer_list<MenuItem> items;
};
struct MenuResource {
  int id;
  std::initializer_list<Popup> popups;
};

constexpr MenuItem kSeparator{0, nullptr};
constexpr MenuItem kSelectAll{kCmdSelectAll, "Select &All\tCtrl+A/Alt+A"};
constexpr MenuItem kDummy{kCmdDummy, "Dummy"};

// In a caption, "&" marks the access key and the text after the tab appears in the shortcut
// column; it does not bind a key.
const MenuResource kMenus[] = {
    {145, {{"ServiceContext",
             {{32782, "Add &Device..."}, {32783, "Sea&rch and Add Device..."}, kSeparator, kSelectAll}}}},
    {150, {{"ServiceTargetContext",
             {{kCmdGetAttributes, "&Get Attributes from Device \tAlt+G"},
              kSeparator,
              {32775, "&Delete Device\tAlt+D"},
              kSeparator,
              {kCmdSaveAttributes, "&Save Attributes to Device\tAlt+S"},
              kSeparator,
              kSelectAll,
              kSeparator,
              {32774, "Device Ide&ntity Info...\tAlt+N"},
              {32833, "Dev&ice Communication Settings..."}}}}},
    {151, {{"ListAttrContext", {kDummy, kSelectAll}}}},
    {152, {{"StructAttrContext", {kDummy, kSelectAll}}}},
    {153, {{"SimpleAttrContext", {kDummy, kSelectAll}}}},
    {154, {{"STMappingColumn", {{32801, "Check All"}, {32800, "Uncheck All"}}},
           {"STMappingRow", {{32830, "Check All"}, {32831, "Uncheck All"}}}}},
    {230, {{"RightBlankContext", {kSelectAll, {kCmdPasteDevice, "&Paste Device\tCtrl+V"}}}}},
};

}  // namespace

QAction* AddCommand(QMenu* menu, const char* caption, int id) {
  QAction* action = menu->addAction(QString::fromUtf8(caption));
  action->setData(id);
  return action;
}

// Each call builds a new menu that the caller owns; the pop-ups are its children and go with it.
// An unknown id gives null.
QMenu* LoadFrameMenu(int id) {
  for (const MenuResource& resource : kMenus) {
    if (resource.id != id) continue;
    auto* menu = new QMenu();
    for (const Popup& popup : resource.popups) {
      QMenu* sub = menu->addMenu(QString::fromUtf8(popup.title));
      for (const MenuItem& item : popup.items) {
        if (item.id == 0) sub->addSeparator();
        else AddCommand(sub, item.caption, item.id);
      }
    }
    return menu;
  }
  return nullptr;
}

QMenu* FirstPopup(QMenu* menu) {
  if (!menu || menu->actions().isEmpty()) return nullptr;
  return menu->actions().first()->menu();
}

// 0 stands for no command, which is why id 0 can serve as the separator in the table.
int CommandId(const QAction* action) {
  if (!action || action->isSeparator() || action->menu()) return 0;
  return action->data().toInt();
}

}  // namespace tleframe
