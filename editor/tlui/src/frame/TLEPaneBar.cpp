#include "TLEPaneBar.h"

#include "TLEDefs.h"
#include "TLEPanelListCtrl.h"
#include "dialogs/TLEDialogSupport.h"

#include <fd/ui.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

TLETabControlBar::TLETabControlBar(QWidget* frame, int id, const QString& title, int width,
                                   int height)
    : QDockWidget(title, frame), frame_(frame), docked_size_(width, height) {
  setObjectName(QString::number(id));
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
              QDockWidget::DockWidgetClosable);

  // The docked bar's top strip: no caption, only the flat close button.
  title_bar_ = new QWidget(this);
  auto* strip = new QHBoxLayout(title_bar_);
  strip->setContentsMargins(5, 3, 5, 0);
  title_label_ = new QLabel(title_bar_);
  title_label_->setVisible(false);
  close_ = new TLEFlatButton(title_bar_);
  TLESetControlId(close_, kCloseButton);
  close_->setFixedSize(12, 12);
  close_->setFlat(true);
  close_->setFocusPolicy(Qt::NoFocus);
  close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close_->setIconSize(QSize(10, 10));
  strip->addWidget(title_label_, 1);
  strip->addStretch();
  strip->addWidget(close_);
  setTitleBarWidget(title_bar_);
  connect(close_, &QPushButton::clicked, this, [this] { hide(); });

  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(5, 0, 5, 8);
  layout->setSpacing(3);
  stack_ = new QStackedWidget(body);
  tabs_ = new QTabBar(body);
  TLESetControlId(tabs_, kTabControl);
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setExpanding(false);
  // Reached by the keyboard (Tab, and the focus the bar is given); a click
  // on a tab leaves the focus where it is, so that a value being edited on
  // the page is asked about once, by the page change, not also by its loss
  // of the focus.
  tabs_->setFocusPolicy(Qt::TabFocus);
  layout->addWidget(stack_, 1);
  layout->addWidget(tabs_);
  setWidget(body);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { OnTabChanged(index); });
  connect(this, &QDockWidget::topLevelChanged, this, [this](bool f) { OnFloatingChanged(f); });
}

QSize TLETabControlBar::sizeHint() const { return docked_size_; }

QSize TLETabControlBar::minimumSizeHint() const {
  if (isFloating()) return QSize(kMinimumFloating, kMinimumFloating);
  return QSize(kMinimumAcross, kMinimumAcross);
}

bool TLETabControlBar::AddView(const QString& title, QWidget* view) {
  if (!view) return false;
  pages_.push_back(view);
  stack_->addWidget(view);
  switching_ = true;
  tabs_->addTab(title);
  tabs_->setTabToolTip(tabs_->count() - 1, title);
  switching_ = false;
  // A tab bar not yet shown does not tell its layout that its size changed:
  // the layout would keep the size it had without tabs (none).
  tabs_->updateGeometry();
  for (QWidget* page : pages_) page->setEnabled(false);
  active_ = -1;
  SetActiveView(static_cast<int>(pages_.size()) - 1);
  return true;
}

void TLETabControlBar::SetActiveView(int index) {
  if (index < 0 || index >= GetPageCount() || index == active_) return;
  if (QWidget* old = GetActiveView()) old->setEnabled(false);
  active_ = index;
  pages_[index]->setEnabled(true);
  stack_->setCurrentWidget(pages_[index]);
  switching_ = true;
  tabs_->setCurrentIndex(index);
  switching_ = false;
}

QWidget* TLETabControlBar::GetActiveView() const { return GetPage(active_); }

QWidget* TLETabControlBar::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[index] : nullptr;
}

int TLETabControlBar::IndexOf(const QWidget* view) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (pages_[i] == view) return i;
  return -1;
}

std::intptr_t TLETabControlBar::SendToPage(int index, unsigned message, std::intptr_t wparam,
                                           std::intptr_t lparam) {
  QWidget* page = GetPage(index);
  return page ? fd::ui::send_message(page, message, wparam, lparam) : 0;
}

void TLETabControlBar::SetCaption(const QString& caption) {
  caption_ = caption;
  title_label_->setText(caption);
  setWindowTitle(caption);
}

void TLETabControlBar::OnTabChanged(int index) {
  if (switching_) return;
  SetActiveView(index);
  fd::ui::send_message(frame_, WM_TLE_PAGECHANGE);
}

void TLETabControlBar::OnFloatingChanged(bool floating) {
  // A floating bar shows its caption and no close button.
  title_label_->setVisible(floating);
  close_->setVisible(!floating);
}

void TLETabControlBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter pressed in the bar (its tab bar) goes to the active page once.
    // A page that does not take it passes it back up here: it ends here,
    // as does one pressed inside the page itself, which the page has had.
    QWidget* view = GetActiveView();
    QWidget* focus = QApplication::focusWidget();
    const bool from_page = view && focus && (focus == view || view->isAncestorOf(focus));
    if (view && !forwarding_ && !from_page) {
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                     event->isAutoRepeat(), static_cast<ushort>(event->count()));
      const QScopedValueRollback<bool> once(forwarding_, true);
      QApplication::sendEvent(view, &copy);
    }
    event->accept();
    return;
  }
  QDockWidget::keyPressEvent(event);
}

void TLETabControlBar::focusInEvent(QFocusEvent* event) {
  QDockWidget::focusInEvent(event);
  tabs_->setFocus();
}
