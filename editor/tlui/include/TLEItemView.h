// The service palette: seven services as large icons with captions in a
// vertical bar, scrolled by a pager with scroll buttons when the pane is
// shorter than the bar.  The selection follows the mouse; an enabled entry
// dragged onto the flow view or one of its buttons inserts a new service of
// its kind after the selected node.
#pragma once

#include <tlui_export.h>

#include <QIcon>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

class QLabel;
class QToolButton;
class TLEItemView;

// One palette entry: its kind, icon and caption.
struct TLEPaletteEntry {
  int kind;
  QIcon icon;
  QString caption;
};

// The bar of entries (70 pixels each).
class TLUI_EXPORT TLEOutlookBar : public QWidget {
 public:
  explicit TLEOutlookBar(TLEItemView* owner, QWidget* parent = nullptr);
  static constexpr int kItemHeight = 70;
  void SetEntries(const TLEPaletteEntry* entries, int count);
  void SetEnabled(int index, bool enabled);
  bool IsEnabled(int index) const;
  int GetCurrent() const { return current_; }
  int EntryAt(const QPoint& point) const;
  int GetCount() const { return count_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TLEItemView* owner_;
  const TLEPaletteEntry* entries_ = nullptr;
  int count_ = 0;
  int current_ = -1;
  bool hover_ = false;
  bool pressed_ = false;
  int pressed_index_ = 0;
  std::map<int, bool> enabled_;
};

// Scroll buttons above and below the bar when the pane is shorter than it.
class TLUI_EXPORT TLEPagerCtrl : public QWidget {
 public:
  explicit TLEPagerCtrl(QWidget* parent = nullptr);
  static constexpr int kBarHeight = 575;
  static constexpr int kButtonSize = 15;
  void SetChild(QWidget* child);
  bool HasScrollButtons() const;
  void ScrollBy(int dy);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  QWidget* child_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
  int offset_ = 0;
};

class TLUI_EXPORT TLEItemView : public QWidget {
 public:
  explicit TLEItemView(QWidget* parent = nullptr);
  ~TLEItemView() override;

  // The kinds in display order.
  static const int kKinds[7];
  // The narrowest palette that shows its entries: an icon and the margins
  // beside it.
  static constexpr int kSmallestWidth = 48;
  void EnableEntry(int kind, bool enabled);
  bool IsEntryEnabled(int kind) const;
  TLEOutlookBar* GetBar() const { return bar_; }
  TLEPagerCtrl* GetPager() const { return pager_; }
  bool IsDragging() const { return dragging_; }

  // From the bar (positions in global coordinates).
  void OnBarPressed(const QPoint& global);
  void OnBarMoved(const QPoint& global);
  void OnBarReleased(int index, const QPoint& global);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TLEPaletteEntry entries_[7];
  TLEPagerCtrl* pager_;
  TLEOutlookBar* bar_;
  bool dragging_ = false;
  std::unique_ptr<QLabel> drag_image_;
};
