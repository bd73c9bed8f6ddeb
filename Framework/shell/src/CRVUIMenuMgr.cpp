/*
 * Keeps two tables keyed by item kind: the command ids open to that kind and the frame menu it
 * pops up. Init fills both, the getters only look up, and the menus stay owned here until
 * ClearMenus deletes them.
 */
#include "shell/CRVUIMenuMgr.h"

#include "shell/FrameMenus.h"

#include <QMenu>

CRVUIMenuMgr::CRVUIMenuMgr() = default;

CRVUIMenuMgr::~CRVUIMenuMgr() { ClearMenus(); }

bool CRVUIMenuMgr::Init() {
  // Every kind offers the general commands: exit, the two home pages and
  // the other link, help, display mode, mapping, save current job status.
  const std::vector<int> general = {tleframe::kCmdExit, 32789, 32790, 32791, 32788, 32802, 32784, 32820};
  auto with = [&](std::initializer_list<int> added) {
    std::vector<int> list = general;
    list.insert(list.end(), added);
    return list;
  };
  m_commands[0] = general;
  m_commands[1] = general;
  m_commands[2] = with({32771, 32772, 32777, 32780, 32781, 32782, 32821, 32783, 32785, 32786, 32793, 32778});
  m_commands[3] = with({40000, 40001, 32775, 32776, 32777, 32774, 32778, 32793, 32833});
  m_commands[4] = m_commands[5] = m_commands[6] = with({32793});
  m_commands[kKindBlankMenuBar] = general;
  m_commands[kKindBlank] = with({32777, 32793});

  for (const auto& [kind, id] : {std::pair{2, 145}, {3, 150}, {5, 151}, {6, 152}, {4, 153}, {kKindBlank, 230}})
    m_menus[kind] = tleframe::LoadFrameMenu(id);
  return true;
}

// An unknown kind leaves the caller's list untouched, so the caller has to clear it beforehand.
void CRVUIMenuMgr::GetCommands(int kind, std::vector<int>& commands) const {
  if (auto it = m_commands.find(kind); it != m_commands.end()) commands = it->second;
}

QMenu* CRVUIMenuMgr::GetMenu(int kind) const {
  auto it = m_menus.find(kind);
  return it == m_menus.end() ? nullptr : it->second;
}

// Emptying the map after the deletes lets this run again, as from the destructor, without freeing
// a menu twice.
void CRVUIMenuMgr::ClearMenus() {
  for (auto& [kind, menu] : m_menus) delete menu;
  m_menus.clear();
}
