/*
 * Ties the tree and list panes to their frame: commands are posted to the window holding the tree,
 * or the list when there is no tree, and focus switches between the two.
 */
#include "views/CRVPaneHost.h"

#include <fd/ui.h>

#include <QWidget>

void CRVDefaultPaneHost::PostFrameCommand(unsigned id) {
  QWidget* pane = m_tree ? m_tree : m_list;
  if (pane) fd::ui::post_message(pane->window(), kCommandMessage, static_cast<std::intptr_t>(id), 0);
}

void CRVDefaultPaneHost::SetActiveView(Pane pane) {
  if (QWidget* widget = Widget(pane)) widget->setFocus(Qt::OtherFocusReason);
}

void CRVDefaultPaneHost::ActivateNextPane(Pane from) {
  SetActiveView(from == kTreePane ? kListPane : kTreePane);
}

QWidget* CRVDefaultPaneHost::MenuOwner() { return m_tree ? m_tree->window() : nullptr; }
