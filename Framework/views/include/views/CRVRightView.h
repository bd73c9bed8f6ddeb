// CRVRightView: the list pane of the main window, a report list of the
// contents of the item the tree pane selected: a service's devices, a
// device's attributes, a list's elements or a structure's members.  Column
// order and widths are kept per shown item; a column click sorts.  The rules
// live in CRVListPane; this class is its list control over a QTreeView used
// as a flat report list.
#pragma once

#include "views/CRVListPane.h"
#include "views/CRVPaneHost.h"
#include "views/RVPaneControls.h"

#include <QTreeView>

#include <cstdint>
#include <memory>
#include <vector>

class CRVItem;
class CRVLeftView;
class CRVServiceTargetList;
class IRVService;

class CRVRightView : public QTreeView {
  Q_OBJECT

 public:
  explicit CRVRightView(QWidget* parent = nullptr);
  ~CRVRightView() override;

  // Stores the tree pane; called once by the frame after both panes exist.
  int SetLeftView(CRVLeftView* view);
  // The frame's seam; without one a default host over the two panes.
  void SetPaneHost(IRVPaneHost* host);
  // List images and header drag; then the tree pane expands its first
  // levels and selects the first service.
  void OnInitialUpdate();

  int ShowItem(CRVItem* item) { return m_pane.ShowItem(item); }
  const std::vector<int>* GetSelectedIndexes() { return m_pane.GetSelectedIndexes(); }
  int GetSelectedItems(std::vector<CRVItem*>& items) { return m_pane.GetSelectedItems(items); }
  void SelectAll() { m_pane.SelectAll(); }
  CRVItem* GetFirstItem() { return m_pane.GetFirstItem(); }
  CRVItem* GetFocusedFirstItem() { return m_pane.GetFocusedFirstItem(); }
  void DeleteSelectedTargets() { m_pane.DeleteSelectedTargets(); }
  bool dispatch(unsigned int id, std::intptr_t lparam) { return m_pane.dispatch(id, lparam); }
  int GetAttributes(IRVService* service, CRVServiceTargetList* targets) {
    return m_pane.GetAttributes(service, targets);
  }

  CRVListPane& Pane() { return m_pane; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Model;
  class Control;
  friend class Control;

  Model* m_model;
  std::unique_ptr<Control> m_control;
  CRVDefaultPaneHost m_defaultHost;
  CRVListPane m_pane;
  CRVLeftView* m_leftView = nullptr;
};
