// The property list window of the attribute panes and its five in-place
// editors.  The list draws each entry (gutter with the expand box of a
// category, name column, value column), opens the editor a row asks for
// over the row's value cell and turns keys, clicks and focus changes into
// the protocol of TLEPropertyList (commit now, commit at the next selection,
// toggle a category).
#pragma once

#include <tlui_export.h>

#include "TLEPropertyList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <string>

class QAbstractButton;
class QToolButton;

class TLUI_EXPORT TLEPropertyListCtrl : public QListWidget, public TLEPropertyList {
 public:
  static constexpr int kGutter = 16;
  explicit TLEPropertyListCtrl(QWidget* parent = nullptr);
  ~TLEPropertyListCtrl() override;

  // The two column captions the view owns; the list places them on resize.
  void SetCaptions(QWidget* left, QWidget* right);
  void SetRowHeight(int height);
  int RowHeight() const { return row_height_; }
  // The value cell of an entry rectangle.
  static QRect ValueCellRect(const QRect& entry);
  // The open editor window (null: none).
  QWidget* EditorWindow() const { return editor_; }
  void PlaceCaptions();

  // Called by the editors.
  int RequestCommit();
  void EditorLostFocus(QWidget* editor, QWidget* new_focus);
  void ForgetEditor(QWidget* editor);

 protected:
  std::unique_ptr<TLEEditAdapter> CreateEditor(const TLEEditorRequest& request,
                                               TLEPropertyItem& row) override;
  void Invalidate() override;
  void RedrawWithEditor() override;
  void ReselectEditRow() override;
  void RepaintValues() override;
  void HideEditor() override;
  void EntriesChanged() override;
  QWidget* MessageOwner() override { return this; }

  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void OnCurrentRowChanged(int row);
  void PlaceEditor();

  QPointer<QWidget> editor_;
  QPointer<QWidget> left_caption_;
  QPointer<QWidget> right_caption_;
  int row_height_ = 18;
  bool syncing_ = false;
};

// ---- the in-place editors (owned by their adapters; parent: the list)

// A one-line edit; password edits show a mask for a stored text and give the
// stored text back while the mask is untouched.
class TLUI_EXPORT TLEInPlaceEditImp : public QLineEdit {
 public:
  TLEInPlaceEditImp(TLEPropertyListCtrl* list, bool number_only, bool password);
  void SetText(const std::string& text);
  std::string GetText();
  bool IsModified() const { return modified_; }

 protected:
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TLEPropertyListCtrl* list_;
  std::string text_;
  bool password_;
  bool modified_ = false;
  bool ending_ = false;
};

// A number edit with an up-down part; empty reads as -1.
class TLUI_EXPORT TLEInPlaceSpinCtrlImp : public QWidget {
 public:
  explicit TLEInPlaceSpinCtrlImp(TLEPropertyListCtrl* list);
  void SetRange(int lower, int upper);
  void SetPos(int value);
  int GetPos() const;
  QLineEdit* Edit() const { return edit_; }
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TLEPropertyListCtrl* list_;
  QLineEdit* edit_;
  QWidget* updown_;
  QToolButton* up_;
  QToolButton* down_;
  int lower_ = 0, upper_ = 100;
  bool ending_ = false;
};

// An edit with a browse button that chooses a folder.
class TLUI_EXPORT TLEInPlaceEditButtonImp : public QWidget {
 public:
  explicit TLEInPlaceEditButtonImp(TLEPropertyListCtrl* list);
  void SetText(const std::string& text);
  std::string GetText();
  QLineEdit* Edit() const { return edit_; }
  QPushButton* Button() const { return button_; }
  void Browse();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TLEPropertyListCtrl* list_;
  QLineEdit* edit_;
  QPushButton* button_;
  std::string text_;
  bool ending_ = false;
};

// A button opening the dialog of the row's button mode.
class TLUI_EXPORT TLEInPlaceButtonImp : public QPushButton {
 public:
  explicit TLEInPlaceButtonImp(TLEPropertyListCtrl* list);
  TLEPropertyValue value;
  int valueType = 0;
  TLCore::TLServiceItem* serviceItem = nullptr;
  void Open();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent*) override {}

 private:
  TLEPropertyListCtrl* list_;
};

// A drop-down list drawn flat; a choice commits at once.
class TLUI_EXPORT TLEInPlaceComboBoxImp : public QComboBox {
 public:
  explicit TLEInPlaceComboBoxImp(TLEPropertyListCtrl* list);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TLEPropertyListCtrl* list_;
};

// The \\server\share\... form of FOLDER when it lies in an SMB mount of
// MOUNTS (text as /proc/mounts has it); FOLDER itself otherwise.
TLUI_EXPORT std::string TLEFolderAsNetworkPath(const std::string& folder,
                                               const std::string& mounts);
