/*
 * Provides the editors that open over a cell of the list: a text box, a digit box with arrows and
 * a drop-down. An editor passes its result to OnEndLabelEdit and then calls NotifyValueChanged, so
 * the list has the value before it announces the change. Losing the focus is what ends an edit;
 * the editor then hides and deletes itself later, when its own event handler has returned. The
 * closed_ flag keeps a second focus loss from reporting again.
 */
#include "views/ListCtrlEditors.h"

#include "views/CRVListCtrlExt.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstdlib>

namespace {

bool IsEditKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- text box ----

CRVListCtrlEdit::CRVListCtrlEdit(CRVListCtrlExt* list, int row, int column,
                                 const QString& initialText, QWidget* parent)
    : QLineEdit(parent), list_(list), row_(row), column_(column), initialText_(initialText) {
  setFont(list->font());
  setText(initialText);
  selectAll();
}

bool CRVListCtrlEdit::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // Keys the box handles itself, and every Ctrl key, are not shortcuts of
    // the dialog while the box is open.
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEditKey(key->key()) || (key->modifiers() & Qt::ControlModifier)) {
      event->accept();
      return true;
    }
  }
  // Tab has to be caught here, because QWidget::event would use it to move the focus before
  // keyPressEvent is called.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      event->accept();  // no focus move, no character
      return true;
    }
  }
  return QLineEdit::event(event);
}

void CRVListCtrlEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Reports the text and keeps editing.
      if (list_) {
        // The box stays open, so the text is reported once more when the focus leaves.
        list_->OnEndLabelEdit(row_, column_, text());
        list_->NotifyValueChanged(row_, column_);
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      // Must be set before the focus moves, since setFocus can lead straight into focusOutEvent
      // and EndEdit, which read it.
      cancelled_ = true;
      if (list_) list_->setFocus(Qt::OtherFocusReason);
      event->accept();
      return;
    default:
      QLineEdit::keyPressEvent(event);
      // Up and Down stay with the box rather than moving the list's row.
      if (IsEditKey(event->key())) event->accept();
  }
}

void CRVListCtrlEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || closed_) return;  // its own context menu
  EndEdit();
}

void CRVListCtrlEdit::wheelEvent(QWheelEvent* event) { event->accept(); }

void CRVListCtrlEdit::EndEdit() {
  // Set first, because hiding a focused box takes its focus away and would lead back here.
  closed_ = true;
  if (list_) {
    // An empty optional tells the list that the edit was cancelled, which differs from an empty
    // text.
    list_->OnEndLabelEdit(row_, column_, cancelled_ ? std::nullopt : std::optional<QString>(text()));
    list_->NotifyValueChanged(row_, column_);
  }
  hide();
  deleteLater();
}

// ---- spin button ----

ListCtrlSpinButton::ListCtrlSpinButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
}

void ListCtrlSpinButton::SetRange(int lower, int upper) {
  // The arrows keep a 16-bit range.
  lower_ = std::clamp(lower, -32768, 32767);
  upper_ = std::clamp(upper, -32768, 32767);
  // Applies the position again, so that it moves inside the new range.
  SetPos(pos_);
}

void ListCtrlSpinButton::GetRange(int& lower, int& upper) const {
  lower = lower_;
  upper = upper_;
}

void ListCtrlSpinButton::SetPos(int pos) {
  // The bounds may come in either order, while std::clamp needs the lower one first. With the
  // range 10 to 0, a position of 15 becomes 10.
  pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
  update();
}

void ListCtrlSpinButton::Step(int step) {
  // The signal carries the position before the step, so the receiver adds the step itself. From 9
  // with a step of 1 it gets (9, 1), and the position becomes 10 afterwards.
  emit deltaPos(pos_, step);
  SetPos(pos_ + step);
}

void ListCtrlSpinButton::mousePressEvent(QMouseEvent* event) {
  Step(event->position().y() < height() / 2.0 ? 1 : -1);
  event->accept();
}

void ListCtrlSpinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  const int half = height() / 2;
  for (int i = 0; i < 2; ++i) {
    // The lower button takes the odd pixel: a height of 15 is split into 7 and 8.
    option.rect = QRect(0, i * half, width(), i == 0 ? half : height() - half);
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                           &option, &painter, this);
  }
}

// ---- spin editor ----

CRVListCtrlSpinEditBox::CRVListCtrlSpinEditBox(QWidget* parent) : QLineEdit(parent) {
  // Digits only, no sign.
  setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
}

void CRVListCtrlSpinEditBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The box reports the loss to the surrounding editor, which ends the edit for both parts.
  // Opening the box's own context menu does not count.
  if (event->reason() != Qt::PopupFocusReason) emit focusLost();
}

void CRVListCtrlSpinEditBox::wheelEvent(QWheelEvent* event) { event->accept(); }

CRVListCtrlSpinEdit::CRVListCtrlSpinEdit(CRVListCtrlExt* list, int row, int column, int lower,
                                         int upper, const QString& initialText, QWidget* parent)
    : QWidget(parent),
      box_(new CRVListCtrlSpinEditBox(this)),
      spin_(new ListCtrlSpinButton(this)),
      list_(list),
      row_(row),
      column_(column),
      lower_(lower),
      upper_(upper) {
  setCursor(Qt::ArrowCursor);
  // A click on the arrows leaves the focus in the box.
  setFocusPolicy(Qt::ClickFocus);
  // Giving the focus to the editor gives it to the box, where the typing happens.
  setFocusProxy(box_);
  box_->setFont(list->font());
  box_->setText(initialText);
  box_->selectAll();
  spin_->SetRange(lower, upper);
  // The position starts at the text's number (leading blanks and a sign
  // allowed, 0 without digits), kept within the bounds.
  const int value = std::atoi(initialText.toLocal8Bit().constData());
  // With "42" and bounds 0 to 10 the arrows start at 10, while the box keeps showing 42 until a
  // step is made.
  spin_->SetPos(std::clamp(value, std::min(lower, upper), std::max(lower, upper)));
  connect(spin_, &ListCtrlSpinButton::deltaPos, this, &CRVListCtrlSpinEdit::OnDeltaPos);
  connect(box_, &CRVListCtrlSpinEditBox::focusLost, this, &CRVListCtrlSpinEdit::EndEdit);
  Layout();
}

void CRVListCtrlSpinEdit::SetRange(int lower, int upper) { spin_->SetRange(lower, upper); }
void CRVListCtrlSpinEdit::GetRange(int& lower, int& upper) const { spin_->GetRange(lower, upper); }
void CRVListCtrlSpinEdit::GetText(QString& text) const { text = box_->text(); }
void CRVListCtrlSpinEdit::SetEditFocus() { box_->setFocus(Qt::OtherFocusReason); }
void CRVListCtrlSpinEdit::SetEditFont(const QFont& font) { box_->setFont(font); }

void CRVListCtrlSpinEdit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CRVListCtrlSpinEdit::Layout() {
  box_->setGeometry(0, 0, std::max(0, width() - 16), height());
  // At a width of 100 the box covers 0 to 83 and the arrows 85 to 98, which leaves one free pixel
  // on either side of the arrows.
  spin_->setGeometry(width() - 15, 0, 14, height());
}

void CRVListCtrlSpinEdit::OnDeltaPos(int pos, int step) {
  // Steps start from the arrows' own position, whatever was typed since.
  const int value = std::clamp(pos + step, std::min(lower_, upper_), std::max(lower_, upper_));
  box_->setText(QString::number(value));
  box_->setFocus(Qt::OtherFocusReason);
}

void CRVListCtrlSpinEdit::EndEdit() {
  if (closed_) return;
  closed_ = true;
  if (list_) {
    list_->OnEndLabelEdit(row_, column_, box_->text());
    list_->NotifyValueChanged(row_, column_);
  }
  hide();
  deleteLater();
}

// ---- drop-down ----

CRVListCtrlCombo::CRVListCtrlCombo(CRVListCtrlExt* list, int row, int column,
                                   const QStringList* choices, QWidget* parent)
    : QComboBox(parent), list_(list), row_(row), column_(column) {
  setFont(list->font());
  if (choices) {
    // Empty choices are left out, so the indexes count the entries shown: "a", "" and "b" put "b"
    // at index 1.
    for (const QString& choice : *choices)
      if (!choice.isEmpty()) addItem(choice);
  }
  // Starts with nothing chosen, so that focusOutEvent can tell an edit left without a choice.
  setCurrentIndex(-1);
}

void CRVListCtrlCombo::hidePopup() {
  QComboBox::hidePopup();
  // The list takes the focus once the choice (if any) has been taken, which
  // ends the edit.
  QPointer<CRVListCtrlExt> list = list_;
  // The queued call runs after the current event. It holds a guarded pointer because the list may
  // be gone by then, and Qt drops the call if the drop-down itself is destroyed first.
  QMetaObject::invokeMethod(
      this, [list] { if (list) list->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

void CRVListCtrlCombo::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Escape marks the edit as cancelled and then leaves the same way as Enter, by handing the
      // focus to the list.
      cancelled_ = true;
      [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (list_) list_->setFocus(Qt::OtherFocusReason);
      event->accept();
      return;
    default:
      QComboBox::keyPressEvent(event);
  }
}

void CRVListCtrlCombo::focusOutEvent(QFocusEvent* event) {
  const int index = currentIndex();
  QComboBox::focusOutEvent(event);
  if (event->reason() == Qt::PopupFocusReason || closed_) return;  // its own drop-down
  closed_ = true;
  const QString text = currentText();
  // Nothing is reported without a choice, or when SetComboSelection returns false. The editor
  // closes in either case.
  if (index >= 0 && list_ && list_->SetComboSelection(row_, column_, index)) {
    list_->OnEndLabelEdit(row_, column_, cancelled_ ? std::nullopt : std::optional<QString>(text));
    list_->NotifyValueChanged(row_, column_);
  }
  hide();
  deleteLater();
}
