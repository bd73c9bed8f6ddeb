// The editor's pane bar: a dockable, floatable bar on the right of the frame
// that holds views as tabbed pages, one shown at a time, with a flat close
// button that hides the bar.  A tab change first shows the new page, then asks
// the frame (WM_TLE_PAGECHANGE) whether the page may change; the frame shows
// the old page again when it may not.
#pragma once

#include <tlui_export.h>

#include <QDockWidget>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QStackedWidget;
class QTabBar;
class TLEFlatButton;

class TLUI_EXPORT TLETabControlBar : public QDockWidget {
 public:
  // Control numbers of the close button and the tab control.
  static constexpr int kCloseButton = 50;
  static constexpr int kTabControl = 1000;
  // Edge width and the smallest size across (edge + caption or buttons).
  static constexpr int kEdge = 4;
  static constexpr int kMinimumAcross = kEdge + 19;
  static constexpr int kMinimumFloating = 50;

  // A bar with control number ID (its object name) over FRAME, which also
  // receives the page-change request.
  TLETabControlBar(QWidget* frame, int id, const QString& title, int width, int height);

  // Adds VIEW as a page titled TITLE and makes it the active page; every
  // page but the newest is hidden and disabled.  False for a null view.
  bool AddView(const QString& title, QWidget* view);
  // Shows page INDEX (-1 and the active page change nothing).
  void SetActiveView(int index);
  int GetActiveIndex() const { return active_; }
  QWidget* GetActiveView() const;
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  QWidget* GetPage(int index) const;
  int IndexOf(const QWidget* view) const;
  // Sends MESSAGE to page INDEX's view; 0 for an invalid index.
  std::intptr_t SendToPage(int index, unsigned message, std::intptr_t wparam = 0,
                           std::intptr_t lparam = 0);
  // The caption shown while the bar floats (a docked bar draws none).
  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  TLEFlatButton* CloseButton() const { return close_; }
  QTabBar* Tabs() const { return tabs_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void OnTabChanged(int index);
  void OnFloatingChanged(bool floating);

  QWidget* frame_;
  QWidget* title_bar_;
  QLabel* title_label_;
  TLEFlatButton* close_;
  QTabBar* tabs_;
  QStackedWidget* stack_;
  std::vector<QWidget*> pages_;
  int active_ = -1;
  QString caption_;
  QSize docked_size_;
  bool switching_ = false;
  // Set while Enter is on its way to the active page.
  bool forwarding_ = false;
};
