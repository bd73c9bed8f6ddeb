/*
 * Implements the small editors that a property list places over a row: text, spin, text with
 * browse button, dialog button and combo box. Each is a child of the list's viewport and reports
 * back through RequestCommit when a value is to be stored. Text, spin and browse editors also call
 * EditorLostFocus when focus leaves them. They raise ending_ before they move the focus
 * themselves, so that one ending is not reported twice. A helper translates a chosen folder on a
 * network mount into a backslash path.
 */
#include "TLEDetailDialogs.h"
#include "TLEPropertyListCtrl.h"
#include "TLESession.h"
#include "TLESyntaxBaseDlg.h"

#include <TLCore/TLVariant.h>
#include <fd/ui.h>
#include <tlui/security/TLESecuritySettings.h>
#include <tlui/security/TLESignatureSettings.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>

#include <fstream>
#include <sstream>

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Escape is among these keys, so in the text and spin editors it commits like Return instead of
// restoring the old value.
bool IsEndingKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
         key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// "\040" and the like in a /proc/mounts field.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Needs three characters after the backslash; anything else is copied unchanged.
    // "/mnt/My\040Docs" becomes "/mnt/My Docs": the three digits are skipped here and the loop's
    // own step moves past the last of them.
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Gives an empty string if the file cannot be read, in which case TLEFolderAsNetworkPath returns
// the folder unchanged.
std::string ReadMounts() {
  std::ifstream in("/proc/self/mounts");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Finds the deepest SMB mount that contains FOLDER and replaces the mount point with its source.
// With //srv/data mounted on /mnt/share, /mnt/share/docs becomes \\srv\data\docs. A folder on no
// such mount is returned as it is.
std::string TLEFolderAsNetworkPath(const std::string& folder, const std::string& mounts) {
  std::istringstream lines(mounts);
  std::string line, best_point, best_source;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, point, type;
    if (!(fields >> source >> point >> type)) continue;
    if (type != "cifs" && type != "smb3" && type != "smbfs") continue;
    source = Unescape(source);
    point = Unescape(point);
    if (source.rfind("//", 0) != 0) continue;
    // The character after the mount point must be a slash, otherwise /mnt/share2 would count as
    // lying inside /mnt/share. A mount on "/" already ends in one and is exempt.
    bool inside = folder == point ||
                  (folder.size() > point.size() && folder.compare(0, point.size(), point) == 0 &&
                   (point == "/" || folder[point.size()] == '/'));
    // The longest mount point wins. On equal length the later line wins, since a later mount
    // covers an earlier one at the same place.
    if (inside && point.size() >= best_point.size()) {
      best_point = point;
      best_source = source;
    }
  }
  if (best_source.empty()) return folder;
  std::string rest = folder.substr(best_point.size());
  // Needed for a mount on "/", where cutting off the mount point also removes the separator:
  // "/docs" leaves "docs".
  if (!rest.empty() && rest[0] != '/') rest = "/" + rest;
  std::string out = best_source;
  while (!out.empty() && out.back() == '/') out.pop_back();
  out += rest;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// ---- edit

TLEInPlaceEditImp::TLEInPlaceEditImp(TLEPropertyListCtrl* list, bool number_only, bool password)
    : QLineEdit(list->viewport()), list_(list), password_(password) {
  setObjectName("8006");
  setFont(list->font());
  if (number_only)
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
  if (password) setEchoMode(QLineEdit::Password);
  // Qt sends textEdited only for changes by the user, so filling the field through setText does
  // not mark it as modified.
  connect(this, &QLineEdit::textEdited, this, [this] {
    modified_ = true;
    TLEReadPasswordText() = true;
  });
}

// A password field displays the mask while the real text stays in text_, which GetText returns as
// long as nothing was typed.
void TLEInPlaceEditImp::SetText(const std::string& text) {
  text_ = text;
  if (!password_)
    setText(q(text));
  else if (!text.empty())
    setText(TLE_PASSWORD_MASK);
  modified_ = false;
}

std::string TLEInPlaceEditImp::GetText() {
  if (modified_) return text().toStdString();
  // The flag is shared with the other editors and is cleared by this read. An unmodified mask over
  // a stored password still stands for text_, so the mask itself is not returned as the password.
  if (password_ && TLEReadPasswordText()) {
    TLEReadPasswordText() = false;
    std::string shown = text().toStdString();
    if (!(shown == TLE_PASSWORD_MASK && !text_.empty())) return shown;
  }
  return text_;
}

// Handled here and not in keyPressEvent, because QWidget::event uses Tab and Backtab for focus
// changes before a key handler sees them.
bool TLEInPlaceEditImp::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress && IsEndingKey(static_cast<QKeyEvent*>(e)->key())) {
    // Raised before the focus moves to the list, so that focusOutEvent does not report the loss as
    // well.
    ending_ = true;
    QPointer<TLEInPlaceEditImp> self(this);
    list_->RequestCommit();
    list_->setFocus();
    return true;
  }
  return QLineEdit::event(e);
}

void TLEInPlaceEditImp::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (!ending_ && isVisible()) list_->EditorLostFocus(this, QApplication::focusWidget());
}

// ---- spin

TLEInPlaceSpinCtrlImp::TLEInPlaceSpinCtrlImp(TLEPropertyListCtrl* list)
    : QWidget(list->viewport()), list_(list) {
  setObjectName("8003");
  edit_ = new QLineEdit(this);
  edit_->setObjectName("8004");
  edit_->setFont(list->font());
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]*"), edit_));
  updown_ = new QWidget(this);
  updown_->setObjectName("8005");
  up_ = new QToolButton(updown_);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(updown_);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    // Without focus of their own, the arrows can be clicked while the edit keeps it; otherwise
    // each click would look like leaving the editor.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  edit_->installEventFilter(this);
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textEdited, this, [] { TLEReadPasswordText() = true; });
}

void TLEInPlaceSpinCtrlImp::resizeEvent(QResizeEvent*) {
  int strip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  edit_->setGeometry(0, 0, std::max(0, width() - strip), height());
  updown_->setGeometry(width() - strip, 0, strip, height());
  up_->setGeometry(0, 0, strip, height() / 2);
  down_->setGeometry(0, height() / 2, strip, height() - height() / 2);
}

// Cuts the limits to the signed 16-bit range, so 0 to 100000 becomes 0 to 32767. LOWER must not
// exceed UPPER, because Step passes both to std::clamp.
void TLEInPlaceSpinCtrlImp::SetRange(int lower, int upper) {
  lower_ = std::max(lower, -32768);
  upper_ = std::min(upper, 32767);
}

void TLEInPlaceSpinCtrlImp::SetPos(int value) {
  // A value outside the range is ignored and the previous text stays.
  if (value < lower_ || value > upper_) return;
  edit_->setText(QString::number(value));
}

int TLEInPlaceSpinCtrlImp::GetPos() const {
  // An empty field reads as -1, which can also be a real value, so Step checks the text itself for
  // emptiness.
  if (edit_->text().isEmpty()) return -1;
  return edit_->text().toInt();
}

void TLEInPlaceSpinCtrlImp::Step(int delta) {
  // A value outside the range is not stepped.
  int pos = GetPos();
  // Chosen so that adding DELTA lands on the lower limit in both directions: with a lower limit of
  // 1, up gives 0 + 1 and down gives 2 - 1.
  if (edit_->text().isEmpty()) pos = lower_ - delta;
  else if (pos < lower_ || pos > upper_) return;
  edit_->setText(QString::number(std::clamp(pos + delta, lower_, upper_)));
}

bool TLEInPlaceSpinCtrlImp::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_) {
    if (e->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(e)->key();
      if (IsEndingKey(key)) {
        ending_ = true;
        list_->RequestCommit();
        list_->setFocus();
        return true;
      }
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Step(key == Qt::Key_Up ? 1 : -1);
        return true;
      }
    } else if (e->type() == QEvent::FocusIn && edit_->text().isEmpty()) {
      // An empty field starts at the lower limit as soon as it gets the focus.
      edit_->setText(QString::number(lower_));
    } else if (e->type() == QEvent::FocusOut && !ending_ && isVisible()) {
      list_->EditorLostFocus(this, QApplication::focusWidget());
    }
  }
  return QWidget::eventFilter(watched, e);
}

// ---- edit with browse button

TLEInPlaceEditButtonImp::TLEInPlaceEditButtonImp(TLEPropertyListCtrl* list)
    : QWidget(list->viewport()), list_(list) {
  setObjectName("8000");
  edit_ = new QLineEdit(this);
  edit_->setObjectName("8001");
  edit_->setFont(list->font());
  button_ = new QPushButton(q(TLELoadString(2061)), this);
  button_->setObjectName("8002");
  button_->setFont(list->font());
  edit_->installEventFilter(this);
  button_->installEventFilter(this);
  connect(button_, &QPushButton::clicked, this, [this] { Browse(); });
  // Focus given to the wrapper goes on to the text field.
  setFocusProxy(edit_);
}

void TLEInPlaceEditButtonImp::resizeEvent(QResizeEvent*) {
  int strip = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  edit_->setGeometry(0, 0, std::max(0, width() - strip), height());
  button_->setGeometry(width() - strip, 0, strip, height());
}

void TLEInPlaceEditButtonImp::SetText(const std::string& text) {
  text_ = text;
  edit_->setText(q(text));
}

std::string TLEInPlaceEditButtonImp::GetText() {
  text_ = edit_->text().toStdString();
  return text_;
}

void TLEInPlaceEditButtonImp::Browse() {
  // The dialog takes the focus away from the editor; the flag keeps this from being reported as
  // leaving it.
  ending_ = true;
  fd::ui::FileDialogRequest request{fd::ui::FileDialog::kFolder, button_, TLELoadString(2054), "", ""};
  std::string folder = fd::ui::file_dialog(request);
  // An empty result means that no folder was chosen, so the text stays and nothing is committed.
  if (!folder.empty()) {
    SetText(TLEFolderAsNetworkPath(folder, ReadMounts()));
    list_->RequestCommit();
  }
  ending_ = false;
}

bool TLEInPlaceEditButtonImp::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
    // Keyboard use has two stages: an ending key in the text field only moves to the button. There
    // Return or Enter opens the folder dialog, and the other ending keys commit and return to the
    // list.
    if (watched == edit_ && IsEndingKey(key)) {
      ending_ = true;
      button_->setFocus();
      ending_ = false;
      return true;
    }
    if (watched == button_ && IsEndingKey(key)) {
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Browse();
      } else {
        ending_ = true;
        list_->RequestCommit();
        list_->setFocus();
      }
      return true;
    }
  } else if (e->type() == QEvent::FocusOut && !ending_ && isVisible()) {
    QWidget* to = QApplication::focusWidget();
    // Moving between the text field and its button stays inside the editor and must not end the
    // edit.
    if (to != this && to != edit_ && to != button_) list_->EditorLostFocus(this, to);
  }
  return QWidget::eventFilter(watched, e);
}

// ---- button

TLEInPlaceButtonImp::TLEInPlaceButtonImp(TLEPropertyListCtrl* list)
    : QPushButton(q(TLELoadString(2061)), list->viewport()), list_(list) {
  setObjectName("8007");
  setFont(list->font());
  connect(this, &QPushButton::clicked, this, [this] { Open(); });
}

// The button mode selects the dialog, and an accepted dialog leads to a commit. Unknown modes, and
// the security and signature modes without a row being edited, return without one.
void TLEInPlaceButtonImp::Open() {
  bool ok = false;
  switch (value.buttonMode) {
    case 0: {
      TLESyntaxBaseDlg dialog(list_);
      dialog.SetServiceItem(serviceItem);
      dialog.SetAttributeId(value.attributeId);
      ok = dialog.exec() == QDialog::Accepted;
      break;
    }
    case 1: {
      // Two attributes have a file filter of their own; 0 stands for none and gives the dialog an
      // empty filter string.
      unsigned filter = value.attributeId == 70410 ? 2060 : value.attributeId == 74002 ? 2078 : 0;
      fd::ui::FileDialogRequest request{fd::ui::FileDialog::kOpen, this, "", "",
                                        filter ? TLELoadString(filter) : std::string()};
      std::string path = fd::ui::file_dialog(request);
      if (!path.empty()) {
        value.value = TLCore::TLVariant(path.c_str());
        value.text = path;
        value.changed = true;
        ok = true;
      }
      break;
    }
    case 3: {
      TLEScanSizeDlg dialog;
      // The dimension holds the height first and the width second, the same order in which the
      // result is written back. A value of another type leaves the dialog at its own defaults.
      if (value.value.GetType() == TLCore::eVtDimension) {
        TLCore::tagDIMENSION size = static_cast<TLCore::tagDIMENSION>(value.value);
        dialog.height = size.first;
        dialog.width = size.second;
      }
      if (dialog.exec() == QDialog::Accepted) {
        value.value = TLCore::TLVariant(dialog.height, dialog.width);
        ok = true;
      }
      break;
    }
    case 4: {
      if (list_->EditIndex() < 0) return;
      TLUI::NLogic::TLESecurityHandler handler(serviceItem);
      try {
        ok = handler.Edit();
      } catch (...) {
        ok = false;
      }
      if (ok) value.value = TLCore::TLVariant(static_cast<TLCore::TLOIDs>(handler.GetMethod()));
      break;
    }
    case 5: {
      if (list_->EditIndex() < 0) return;
      TLUI::NLogic::TLESignatureHandler handler(serviceItem);
      try {
        ok = handler.Edit();
      } catch (...) {
        ok = false;
      }
      if (ok) value.value = TLCore::TLVariant(static_cast<TLCore::TLOIDs>(handler.GetSignature()));
      break;
    }
    default: return;
  }
  if (ok) list_->RequestCommit();
}

bool TLEInPlaceButtonImp::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Open();
      return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) {
      list_->setFocus();
      return true;
    }
    // Swallowed because a Qt button would otherwise use the arrow keys to move the focus to a
    // neighbouring widget.
    if (key == Qt::Key_Up || key == Qt::Key_Down) return true;
  }
  return QPushButton::event(e);
}

// ---- combo box

TLEInPlaceComboBoxImp::TLEInPlaceComboBoxImp(TLEPropertyListCtrl* list)
    : QComboBox(list->viewport()), list_(list) {
  setObjectName("8008");
  setFont(list->font());
  setFrame(false);
  // Qt sends activated only for a choice by the user, so filling the box or setting its index in
  // code does not commit.
  connect(this, &QComboBox::activated, this, [this](int) { list_->RequestCommit(); });
}

bool TLEInPlaceComboBoxImp::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress && IsEndingKey(static_cast<QKeyEvent*>(e)->key())) {
    // No commit is needed here, since a choice was already committed when it was made.
    list_->setFocus();
    return true;
  }
  return QComboBox::event(e);
}

void TLEInPlaceComboBoxImp::paintEvent(QPaintEvent* e) {
  QComboBox::paintEvent(e);
  QPainter painter(this);
  // With a pen one pixel wide, drawRect covers one pixel more than the rectangle's width and
  // height, so both are reduced to keep the right and bottom edges visible.
  QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(palette().color(QPalette::Base));
  painter.drawRect(r);
  // The inner frame is black only while the box is enabled; in the base colour it blends into the
  // background.
  painter.setPen(isEnabled() ? QColor(Qt::black) : palette().color(QPalette::Base));
  painter.drawRect(r.adjusted(1, 1, -1, -1));
}
