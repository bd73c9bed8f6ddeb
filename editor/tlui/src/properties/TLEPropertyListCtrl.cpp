/*
 * Shows the property list as a Qt list widget and lays one in-place editor over the value cell of
 * the edited row. Qt events are turned into the base class's calls for selection, lost focus and
 * commit, and the base class calls back to repaint, hide or reopen the editor. Rows reach an
 * editor through an adapter, whose destruction also retires the widget. While the code itself
 * changes the current row, syncing_ is set so that Qt's signals are not taken for a choice by the
 * user.
 */
#include "TLEPropertyListCtrl.h"

#include "TLESession.h"

#include <TLCore/TLVariant.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

const QColor kGridColour(198, 198, 198);

// ---- adapters: the rows' view of the five editors

class EditAdapter : public TLEEditAdapter {
 public:
  EditAdapter(TLEPropertyListCtrl* list, QWidget* window) : list_(list), window_(window) {}
  // The widget may already be gone, which the QPointer shows as null. ForgetEditor comes first, so
  // the focus loss caused by hiding is no longer taken as coming from the current editor.
  // deleteLater is needed because the adapter can be destroyed from inside one of the widget's own
  // event handlers.
  ~EditAdapter() override {
    if (!window_) return;
    list_->ForgetEditor(window_);
    window_->hide();
    window_->deleteLater();
  }
  void SetEnabled(bool enabled) override {
    if (window_) window_->setEnabled(enabled);
  }

 protected:
  TLEPropertyListCtrl* list_;
  QPointer<QWidget> window_;
};

class LineAdapter : public EditAdapter {
 public:
  LineAdapter(TLEPropertyListCtrl* list, TLEInPlaceEditImp* edit) : EditAdapter(list, edit), edit_(edit) {}
  void GetValue(TLEPropertyValue& out) override {
    if (!edit_) return;
    out.text = edit_->GetText();
    out.value = TLCore::TLVariant(out.text.c_str());
  }
  void SetValue(const TLEPropertyValue& v) override {
    // The raw value, where there is one, wins over the display text.
    if (edit_) edit_->SetText(v.value.IsUndefined() ? v.text : std::string(static_cast<const char*>(v.value)));
  }

 private:
  QPointer<TLEInPlaceEditImp> edit_;
};

class SpinAdapter : public EditAdapter {
 public:
  SpinAdapter(TLEPropertyListCtrl* list, TLEInPlaceSpinCtrlImp* spin) : EditAdapter(list, spin), spin_(spin) {}
  void GetValue(TLEPropertyValue& out) override {
    if (!spin_) return;
    TLEPropertyValue v = SpinValue(spin_->GetPos());
    out.text = v.text;
    out.value = v.value;
  }
  void SetValue(const TLEPropertyValue& v) override {
    if (!spin_) return;
    // An empty value has to leave the field blank; SetPos would put a number there.
    if (v.value.IsUndefined() || std::string(static_cast<const char*>(v.value)).empty())
      spin_->Edit()->clear();
    else
      spin_->SetPos(static_cast<int>(v.value));
  }
  void SetRange(int min, int max) override {
    if (spin_) spin_->SetRange(min, max);
  }

 private:
  QPointer<TLEInPlaceSpinCtrlImp> spin_;
};

class ComboAdapter : public EditAdapter {
 public:
  ComboAdapter(TLEPropertyListCtrl* list, TLEInPlaceComboBoxImp* combo)
      : EditAdapter(list, combo), combo_(combo) {}
  void GetValue(TLEPropertyValue& out) override {
    // With nothing chosen, out keeps what the caller put in.
    if (!combo_ || combo_->currentIndex() < 0) return;
    TLEPropertyValue v = ComboEntryValue(combo_->currentText().toStdString(),
                                         combo_->currentData().toInt(), type_);
    out.text = v.text;
    out.id = v.id;
    out.value = v.value;
  }
  // Value, choices and type may arrive in any order. Each is remembered or filled in and ends in
  // Select, so the last one to come finds the right entry.
  void SetValue(const TLEPropertyValue& v) override {
    value_ = v;
    Select();
  }
  void SetChoices(const TLEChoiceList& choices) override {
    if (!combo_) return;
    // Clearing and filling would fire index changes that look like a choice by the user.
    QSignalBlocker block(combo_);
    combo_->clear();
    for (const TLEPropertyValue& c : choices) combo_->addItem(q(c.text), c.id);
    Select();
  }
  void SetValueType(int type) override {
    type_ = type;
    Select();
  }

 private:
  void Select() {
    if (!combo_) return;
    QSignalBlocker block(combo_);
    // Type 4 entries are matched by their text, the others by the id kept as item data. Without a
    // match the index is -1 and the box shows no choice.
    int index = type_ == 4 ? combo_->findText(q(value_.text)) : combo_->findData(value_.id);
    combo_->setCurrentIndex(index);
  }
  QPointer<TLEInPlaceComboBoxImp> combo_;
  TLEPropertyValue value_;
  int type_ = 1;
};

// Nothing is typed here, so the whole property value is kept in the button, including the changed
// mark that CommitCertificate tests.
class ButtonAdapter : public EditAdapter {
 public:
  ButtonAdapter(TLEPropertyListCtrl* list, TLEInPlaceButtonImp* button)
      : EditAdapter(list, button), button_(button) {}
  void GetValue(TLEPropertyValue& out) override {
    if (button_) out = button_->value;
  }
  void SetValue(const TLEPropertyValue& v) override {
    if (button_) button_->value = v;
  }
  void SetValueType(int type) override {
    if (button_) button_->valueType = type;
  }
  void SetServiceItem(TLCore::TLServiceItem* item) override {
    if (button_) button_->serviceItem = item;
  }

 private:
  QPointer<TLEInPlaceButtonImp> button_;
};

class EditButtonAdapter : public EditAdapter {
 public:
  EditButtonAdapter(TLEPropertyListCtrl* list, TLEInPlaceEditButtonImp* editor)
      : EditAdapter(list, editor), editor_(editor) {}
  void GetValue(TLEPropertyValue& out) override {
    if (!editor_) return;
    out.text = editor_->GetText();
    out.value = TLCore::TLVariant(out.text.c_str());
  }
  void SetValue(const TLEPropertyValue& v) override {
    // Unlike LineAdapter, this shows the display text even when there is a raw value.
    if (editor_) editor_->SetText(v.text);
  }

 private:
  QPointer<TLEInPlaceEditButtonImp> editor_;
};

// Draws an entry as the list's owner draw does.
class EntryDelegate : public QStyledItemDelegate {
 public:
  explicit EntryDelegate(TLEPropertyListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The width is nominal, as the horizontal scroll bar is off; the height is what counts.
    return QSize(100, list_->RowHeight());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TLEPropertyItem* item = list_->GetItem(index.row());
    if (!item) return;
    painter->save();
    const QRect r = option.rect;
    const QPalette& pal = list_->palette();
    // Half of what remains right of the gutter. With a gutter of 16 and an entry 216 wide starting
    // at 0, the divider is at 16 + 100 = 116. ValueCellRect uses the same formula, and the two
    // must agree or editors will not sit on the drawn cells.
    int split = (r.left() + TLEPropertyListCtrl::kGutter) + (r.width() - TLEPropertyListCtrl::kGutter) / 2;
    if (item->IsCategory()) {
      int cx = (r.left() + list_->viewport()->rect().left() + TLEPropertyListCtrl::kGutter) / 2;
      int cy = (r.top() + r.bottom()) / 2;
      QRect box(QPoint(cx - 4, cy - 4), QPoint(cx + 4, cy + 4));
      painter->fillRect(box, Qt::white);
      painter->setPen(Qt::black);
      painter->drawRect(box);
      painter->drawLine(cx - 2, cy, cx + 2, cy);
      // The stroke across is drawn for both states; this second one turns the minus into a plus
      // while the category is closed.
      if (!static_cast<TLEPropertyItemCategory*>(item)->IsExpanded())
        painter->drawLine(cx, cy - 2, cx, cy + 2);
    }
    painter->setPen(QPen(kGridColour, 1));
    int gutter = list_->viewport()->rect().left() + TLEPropertyListCtrl::kGutter;
    painter->drawLine(gutter, r.top(), gutter, r.bottom());
    painter->drawLine(gutter, r.bottom(), r.right(), r.bottom());
    if (!item->IsCategory()) painter->drawLine(split, r.top(), split, r.bottom() - 1);

    bool selected = option.state & QStyle::State_Selected;
    // A heading has no value cell, so its title may run to the right edge.
    QRect name(r.left() + TLEPropertyListCtrl::kGutter + 1, r.top(),
               (item->IsCategory() ? r.right() : split) - (r.left() + TLEPropertyListCtrl::kGutter + 1),
               r.height() - 1);
    painter->fillRect(name, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    QFont font = list_->font();
    if (item->IsCategory()) font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    std::string title = (item->GetIndent() ? "  " : "") + item->Title();
    painter->drawText(name.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      q(title));
    // The value cell keeps the base colour even in the selected row; only the name is highlighted.
    if (!item->IsCategory()) {
      QRect value = TLEPropertyListCtrl::ValueCellRect(r);
      painter->fillRect(value, pal.color(QPalette::Base));
      painter->setFont(list_->font());
      painter->setPen(pal.color(QPalette::Text));
      painter->drawText(value.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        q(item->DisplayText()));
    }
    painter->restore();
  }

 private:
  TLEPropertyListCtrl* list_;
};

}  // namespace

TLEPropertyListCtrl::TLEPropertyListCtrl(QWidget* parent) : QListWidget(parent) {
  setObjectName("1006");
  setItemDelegate(new EntryDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt's own item editing stays off, because editors come from CreateEditor.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  // This signal also fires when the code moves the current row, which is why the handler looks at
  // syncing_.
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) { OnCurrentRowChanged(row); });
}

// The editor must go while this object is still whole, because its adapter calls ForgetEditor on
// the list. syncing_ keeps the focus loss this causes from starting a commit.
TLEPropertyListCtrl::~TLEPropertyListCtrl() {
  syncing_ = true;
  DropEditor();
}

void TLEPropertyListCtrl::SetCaptions(QWidget* left, QWidget* right) {
  left_caption_ = left;
  right_caption_ = right;
}

void TLEPropertyListCtrl::SetRowHeight(int height) {
  row_height_ = height;
  // Makes the view ask the delegate for the height again.
  doItemsLayout();
}

// Starts two pixels right of the divider and leaves the bottom pixel to the grid line. In an entry
// 216 by 20 at 0,0 with a gutter of 16, the cell runs from x 118 to 215 and from y 0 to 18.
QRect TLEPropertyListCtrl::ValueCellRect(const QRect& entry) {
  int split = (entry.left() + kGutter) + (entry.width() - kGutter) / 2;
  return QRect(QPoint(split + 2, entry.top()), QPoint(entry.right(), entry.bottom() - 1));
}

void TLEPropertyListCtrl::PlaceCaptions() {
  if (!left_caption_ || !right_caption_) return;
  // An empty list has no entry to measure, so the viewport stands in.
  QRect r = count() > 0 ? visualItemRect(item(0)) : viewport()->rect();
  int left = r.left() + kGutter;
  int split = left + (r.right() - left) / 2;
  // Both captions get the width of the value column. With a right edge of 215 and a gutter of 16,
  // split is 16 + 99 = 115, the width is 98 and the right caption starts at 117.
  int width = (r.right() - split) - 2;
  int height = fontMetrics().height() + 2 + 4;
  left_caption_->setGeometry(kGutter, 1, width, height);
  right_caption_->setGeometry((r.right() - split) + 17, 1, width, height);
}

// Brings the widget's items in line with the entries by position: first the number, then the
// titles. Adding and removing items can move the current row, so syncing_ covers the whole change.
void TLEPropertyListCtrl::EntriesChanged() {
  syncing_ = true;
  int n = Count();
  while (count() > n) delete takeItem(count() - 1);
  while (count() < n) addItem(QString());
  for (int i = 0; i < n; ++i) item(i)->setText(q(GetItem(i)->Title()));
  // The selection follows the edited row; without one, nothing is left selected.
  int edit = EditIndex();
  setCurrentRow(edit, QItemSelectionModel::ClearAndSelect);
  if (edit < 0) clearSelection();
  syncing_ = false;
  viewport()->update();
  // The edited row may have moved up or down, so its editor has to follow.
  PlaceEditor();
}

void TLEPropertyListCtrl::OnCurrentRowChanged(int row) {
  // A row of -1 means that the list has no current entry, not that the user chose one.
  if (syncing_ || row < 0) return;
  OnSelChange(row);
  PlaceEditor();
}

// Builds the widget and its adapter for one row. The caller owns the adapter and with it the
// widget's life, while editor_ merely points at the widget so that it can be placed, hidden and
// compared.
std::unique_ptr<TLEEditAdapter> TLEPropertyListCtrl::CreateEditor(const TLEEditorRequest& request,
                                                                  TLEPropertyItem& row) {
  std::unique_ptr<TLEEditAdapter> adapter;
  QWidget* window = nullptr;
  switch (request.kind) {
    case TLEEditorKind::kEdit: {
      auto* edit = new TLEInPlaceEditImp(this, request.numberOnly, request.password);
      window = edit;
      adapter = std::make_unique<LineAdapter>(this, edit);
      break;
    }
    case TLEEditorKind::kSpin: {
      auto* spin = new TLEInPlaceSpinCtrlImp(this);
      window = spin;
      adapter = std::make_unique<SpinAdapter>(this, spin);
      break;
    }
    case TLEEditorKind::kComboBox: {
      auto* combo = new TLEInPlaceComboBoxImp(this);
      window = combo;
      adapter = std::make_unique<ComboAdapter>(this, combo);
      break;
    }
    case TLEEditorKind::kButton: {
      auto* button = new TLEInPlaceButtonImp(this);
      window = button;
      adapter = std::make_unique<ButtonAdapter>(this, button);
      break;
    }
    case TLEEditorKind::kEditButton: {
      auto* editor = new TLEInPlaceEditButtonImp(this);
      window = editor;
      adapter = std::make_unique<EditButtonAdapter>(this, editor);
      break;
    }
  }
  editor_ = window;
  int index = IndexOf(&row);
  if (index >= 0 && index < count()) {
    QRect cell = ValueCellRect(visualItemRect(item(index)));
    // The button takes just a strip at the right end, as wide as a scroll bar, so the value stays
    // readable beside it. With the cell's right edge at 215 and a strip of 17, it starts at 199.
    // PlaceEditor repeats this and the combo box adjustment, so change both together.
    if (request.kind == TLEEditorKind::kButton) {
      int strip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      cell.setLeft(cell.right() - strip + 1);
    }
    if (request.kind == TLEEditorKind::kComboBox) cell.adjust(-1, -2, 0, 0);
    window->setGeometry(cell);
  }
  window->show();
  // Opened by a click on the value cell: the editor takes the focus with its
  // text selected.
  if (window->geometry().contains(viewport()->mapFromGlobal(QCursor::pos()))) {
    // An editor made of several widgets passes the focus on to its proxy, so the text field is
    // looked for there.
    QWidget* target = window->focusProxy() ? window->focusProxy() : window;
    if (auto* line = qobject_cast<QLineEdit*>(target)) line->selectAll();
    target->setFocus();
  }
  return adapter;
}

void TLEPropertyListCtrl::PlaceEditor() {
  // Called after changes that can move the edited entry. The index is checked against the widget's
  // own count, since items and entries can differ for a moment.
  if (!editor_ || EditIndex() < 0 || EditIndex() >= count()) return;
  QRect cell = ValueCellRect(visualItemRect(item(EditIndex())));
  if (dynamic_cast<TLEInPlaceButtonImp*>(editor_.data())) {
    int strip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    cell.setLeft(cell.right() - strip + 1);
  }
  if (dynamic_cast<TLEInPlaceComboBoxImp*>(editor_.data())) cell.adjust(-1, -2, 0, 0);
  editor_->setGeometry(cell);
}

void TLEPropertyListCtrl::ForgetEditor(QWidget* editor) {
  // A newer editor may already be in place when an old adapter is destroyed, and it must not be
  // forgotten.
  if (editor_ == editor) editor_ = nullptr;
}

// Repaints whether or not the value was accepted; 0 means that it was refused.
int TLEPropertyListCtrl::RequestCommit() {
  int result = OnEditCommit();
  viewport()->update();
  return result;
}

void TLEPropertyListCtrl::EditorLostFocus(QWidget* editor, QWidget* new_focus) {
  // Reports from an editor that has been dropped or replaced, or that come while the list is
  // changing itself, are not the user leaving the field.
  if (editor != editor_ || syncing_) return;
  // No new focus widget, as when another window becomes active, counts as nowhere. The list and
  // its viewport count as the list, since a click lands on either.
  FocusTarget target = !new_focus ? FocusTarget::kNowhere
                       : (new_focus == this || new_focus == viewport()) ? FocusTarget::kList
                                                                         : FocusTarget::kElsewhere;
  // Tells a click on an entry, which may bring a selection change, from one on empty space, after
  // which no selection change would come to make a commit that was put off.
  bool on_entry = indexAt(viewport()->mapFromGlobal(QCursor::pos())).isValid();
  OnEditKillFocus(target, on_entry);
  viewport()->update();
}

void TLEPropertyListCtrl::Invalidate() { viewport()->update(); }

void TLEPropertyListCtrl::RepaintValues() { viewport()->update(); }

void TLEPropertyListCtrl::HideEditor() {
  // Hidden, not destroyed: a commit that was put off still reads the typed text from it.
  if (editor_) editor_->hide();
}

// Used after a row's type or choices changed, when the open editor may no longer suit the row.
void TLEPropertyListCtrl::RedrawWithEditor() {
  HideEditor();
  viewport()->update();
  ReopenEditor();
  PlaceEditor();
}

void TLEPropertyListCtrl::ReselectEditRow() {
  // A refusal must not pull the focus back from some other control, so this goes on only while the
  // focus is in the list or its editor.
  if (!hasFocus() && !(editor_ && editor_->isAncestorOf(QApplication::focusWidget())) &&
      QApplication::focusWidget() != editor_)
    return;
  // Without this, setCurrentRow could start another selection change and commit the refused value
  // again.
  syncing_ = true;
  setCurrentRow(EditIndex());
  syncing_ = false;
  ReopenEditor();
  PlaceEditor();
  setFocus();
}

void TLEPropertyListCtrl::mousePressEvent(QMouseEvent* event) {
  // Read before the base class handles the press, which may already move the edit to another row.
  int before = EditIndex();
  QListWidget::mousePressEvent(event);
  int row = currentRow();
  // Pressing the row already being edited changes no current row, so Qt sends no signal. Without
  // this call the commit would stay pending and the editor hidden.
  if (CommitPending() && row == before && row >= 0) OnSelChange(row);
  if (event->position().x() <= kGutter && row >= 0 && GetItem(row) && GetItem(row)->IsCategory())
    ToggleCategory(row);
}

void TLEPropertyListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  int row = currentRow();
  // A double click toggles anywhere on the heading, a single click only in the gutter.
  if (row >= 0 && GetItem(row) && GetItem(row)->IsCategory()) ToggleCategory(row);
}

void TLEPropertyListCtrl::keyPressEvent(QKeyEvent* event) {
  int row = currentRow();
  TLEPropertyItem* selected = GetItem(row);
  int key = event->key();
  if (selected && !(event->modifiers() & Qt::ControlModifier)) {
    auto* category = dynamic_cast<TLEPropertyItemCategory*>(selected);
    if (category) {
      bool keypad = event->modifiers() & Qt::KeypadModifier;
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ToggleCategory(row);
        return;
      }
      // Plus on the keypad only opens and minus only closes, while Return toggles.
      if (keypad && key == Qt::Key_Plus) {
        if (!category->IsExpanded()) ToggleCategory(row);
        return;
      }
      if (keypad && key == Qt::Key_Minus) {
        if (category->IsExpanded()) ToggleCategory(row);
        return;
      }
    } else if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (editor_) {
        // The editor may have been hidden when it lost the focus, so it is shown before it gets
        // the focus back.
        editor_->show();
        editor_->setFocus();
        // A row edited by its "..." button has nothing to type: Return
        // presses the button (as it does once the button has the focus), so
        // the key is answered at once with the row's dialog.
        auto* button = qobject_cast<QPushButton*>(editor_.data());
        if (button && key != Qt::Key_Tab && button->isEnabled() && button->hasFocus()) button->click();
      }
      // The key ends here even when the row has no editor, so the list does not act on it.
      return;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z && hasFocus() && !(event->modifiers() & Qt::ControlModifier)) {
    QChar letter(static_cast<char16_t>(key));
    // Looks for the next title with this letter, starting behind the current row and wrapping
    // round to it last. With 5 entries and row 3 the order is 4, 0, 1, 2, 3; with no current row
    // it starts at 0. An empty list skips the loop, so there is no division by zero.
    for (int step = 1; step <= Count(); ++step) {
      int i = (std::max(row, -1) + step) % Count();
      TLEPropertyItem* candidate = GetItem(i);
      if (!candidate->Title().empty() && q(candidate->Title()).at(0).toUpper() == letter) {
        // syncing_ is not set here, so this counts as a selection by the user and the editor moves
        // along.
        setCurrentRow(i);
        break;
      }
    }
    // Letters stop here even without a match, which keeps Qt's own keyboard search out.
    return;
  }
  QListWidget::keyPressEvent(event);
}

bool TLEPropertyListCtrl::event(QEvent* event) {
  // Tab on a setting row moves into the open editor instead of leaving the list.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt turns Tab into a focus change before keyPressEvent would see it, so it has to be caught
    // at this point. Headings and rows without an editor keep the usual Tab.
    if (key->key() == Qt::Key_Tab && GetItem(currentRow()) && !GetItem(currentRow())->IsCategory() &&
        editor_) {
      keyPressEvent(key);
      return true;
    }
  }
  return QListWidget::event(event);
}

void TLEPropertyListCtrl::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so that the entry rectangles used below already have the new width.
  QListWidget::resizeEvent(event);
  PlaceCaptions();
  PlaceEditor();
}

void TLEPropertyListCtrl::wheelEvent(QWheelEvent* event) {
  // The editor lies over the entries, so it is repainted along with them when they scroll.
  if (editor_) {
    viewport()->update();
    editor_->update();
  }
  QListWidget::wheelEvent(event);
}

void TLEPropertyListCtrl::scrollContentsBy(int dx, int dy) {
  QListWidget::scrollContentsBy(dx, dy);
  // Repainted after the contents have moved, for scrolling that did not come from the wheel as
  // well.
  if (editor_) editor_->update();
}
