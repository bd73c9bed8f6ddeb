// What the two panes of the main window ask of the frame that holds them:
// post a command to the frame, make a pane the active view, move to the
// splitter's next pane, and the window that owns their context menus.  The
// frame implements it; tests record the calls.
#pragma once

class QMenu;
class QWidget;

class IRVPaneHost {
 public:
  enum Pane { kTreePane = 0, kListPane = 1 };

  virtual ~IRVPaneHost() = default;
  // Queues command ID for the frame (the command runs later, not now).
  virtual void PostFrameCommand(unsigned id) = 0;
  // The frame's active view becomes PANE.
  virtual void SetActiveView(Pane pane) = 0;
  // The splitter activates the pane after FROM (Tab, F6).
  virtual void ActivateNextPane(Pane from) = 0;
  // The owner of context menus; null for none.
  virtual QWidget* MenuOwner() = 0;
  // Called with the pop-up of PANE's context menu before it is shown: the
  // frame makes PANE its active view and greys the commands its enabling
  // rules refuse there, as in its menu bar.
  virtual void EnableMenuCommands(QMenu* /*popup*/, Pane /*pane*/) {}
};

// The host the panes use until the frame gives its own: the active view is
// the pane with the focus, and a posted command reaches the pane's top-level
// window as the message event WM_COMMAND (wparam the command).
class CRVDefaultPaneHost : public IRVPaneHost {
 public:
  static constexpr unsigned kCommandMessage = 0x0111;

  CRVDefaultPaneHost(QWidget* tree, QWidget* list) : m_tree(tree), m_list(list) {}
  void SetPanes(QWidget* tree, QWidget* list) {
    m_tree = tree;
    m_list = list;
  }
  void PostFrameCommand(unsigned id) override;
  void SetActiveView(Pane pane) override;
  void ActivateNextPane(Pane from) override;
  QWidget* MenuOwner() override;

 private:
  QWidget* Widget(Pane pane) const { return pane == kTreePane ? m_tree : m_list; }

  QWidget* m_tree;
  QWidget* m_list;
};
