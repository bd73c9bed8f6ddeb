// The in-place editors of the extended list: a text box, a numeric box with a
// spin button and a drop-down list.  Each edits one cell, reports its result
// to the list when it loses the focus (the list takes the text, the parent
// gets the value-changed report) and then deletes itself.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>

class CRVListCtrlExt;

// One-line text box.  Enter reports and stays open; Escape cancels; focus
// loss reports (a null text when cancelled) and closes.
class CRVListCtrlEdit : public QLineEdit {
  Q_OBJECT

 public:
  CRVListCtrlEdit(CRVListCtrlExt* list, int row, int column, const QString& initialText,
                  QWidget* parent);
  static constexpr int kControlId = 1001;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void EndEdit();

  QPointer<CRVListCtrlExt> list_;
  int row_;
  int column_;
  QString initialText_;
  bool cancelled_ = false;
  bool closed_ = false;
};

// The up-down arrows of the spin editor: a 16-bit range and a position; a
// press on an arrow reports the step before the position moves.  Never takes
// the focus, so the box keeps it while the arrows are used.
class ListCtrlSpinButton : public QWidget {
  Q_OBJECT

 public:
  explicit ListCtrlSpinButton(QWidget* parent);
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  // A press on the up (step +1) or down (step -1) arrow.
  void Step(int step);

 signals:
  void deltaPos(int pos, int step);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int lower_ = 0;
  int upper_ = 100;
  int pos_ = 0;
};

// The digits-only box of the spin editor; swallows the mouse wheel.
class CRVListCtrlSpinEditBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit CRVListCtrlSpinEditBox(QWidget* parent);
  static constexpr int kControlId = 1001;

 signals:
  void focusLost();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

// Numeric box with a spin button.  Arrow steps start from the spin
// position and stay within the bounds it was opened with; typed numbers are
// not compared with them.  No cancel: focus loss always reports.
class CRVListCtrlSpinEdit : public QWidget {
  Q_OBJECT

 public:
  CRVListCtrlSpinEdit(CRVListCtrlExt* list, int row, int column, int lower, int upper,
                      const QString& initialText, QWidget* parent);
  static constexpr int kControlId = 0;

  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  void GetText(QString& text) const;
  void SetEditFocus();
  void SetEditFont(const QFont& font);

  CRVListCtrlSpinEditBox* EditBox() const { return box_; }
  ListCtrlSpinButton* SpinButton() const { return spin_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Layout();
  void OnDeltaPos(int pos, int step);
  void EndEdit();

  CRVListCtrlSpinEditBox* box_;
  ListCtrlSpinButton* spin_;
  QPointer<CRVListCtrlExt> list_;
  int row_;
  int column_;
  int lower_;
  int upper_;
  bool closed_ = false;
};

// Drop-down list of fixed choices; empty choices are left out, so the index
// handed to the list counts the shown lines.  A choice ends the edit.
class CRVListCtrlCombo : public QComboBox {
  Q_OBJECT

 public:
  CRVListCtrlCombo(CRVListCtrlExt* list, int row, int column, const QStringList* choices,
                   QWidget* parent);
  static constexpr int kControlId = 4661;

  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void EndEdit();

  QPointer<CRVListCtrlExt> list_;
  int row_;
  int column_;
  bool cancelled_ = false;
  bool closed_ = false;
};
