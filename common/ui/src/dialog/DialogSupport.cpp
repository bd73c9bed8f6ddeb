/*
 * Creates and arranges the controls of the library's dialogs and runs those dialogs modally. The
 * Add functions pass each new control through place, which names and positions it. RunModal
 * normally enters the dialog's own event loop, but while a DialogAnswerer is registered it asks
 * that object for the answer.
 */
#include "DialogSupport.h"

#include "rvcommonui/CRVDialogTestSeam.h"

#include <fd/ui.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace rvcommonui {

namespace {
// Not owned. A DialogAnswerer registers itself here when constructed, and null means dialogs run
// for real.
testing::DialogAnswerer* g_answerer = nullptr;
}

namespace testing {

DialogAnswerer::DialogAnswerer(Answer answer) : m_answer(std::move(answer)) { g_answerer = this; }

// Only the registered answerer clears the pointer, so destroying an older one leaves a newer one
// in place.
DialogAnswerer::~DialogAnswerer() {
  if (g_answerer == this) g_answerer = nullptr;
}

int DialogAnswerer::answer(int template_id, QDialog* dialog) {
  m_asked.push_back(template_id);
  return m_answer ? m_answer(template_id, dialog) : QDialog::Rejected;
}

}  // namespace testing

namespace detail {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

namespace {
template <class W>
W* place(QDialog*, W* w, int id, QRect at) {
  // The number becomes the object name, so control 1001 can be found as "1001" with findChild.
  w->setObjectName(QString::number(id));
  w->setGeometry(at);
  return w;
}
}  // namespace

QLabel* AddStatic(QDialog* dialog, int id, const QString& text, QRect at) {
  auto* l = place(dialog, new QLabel(text, dialog), id, at);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QPushButton* AddButton(QDialog* dialog, int id, const QString& text, QRect at) {
  auto* b = place(dialog, new QPushButton(text, dialog), id, at);
  // Qt makes buttons in a dialog auto-default, which would let Enter press one that merely has the
  // focus.
  b->setAutoDefault(false);
  return b;
}

QCheckBox* AddCheck(QDialog* dialog, int id, const QString& text, QRect at) {
  return place(dialog, new QCheckBox(text, dialog), id, at);
}

QRadioButton* AddRadio(QDialog* dialog, int id, const QString& text, QRect at) {
  return place(dialog, new QRadioButton(text, dialog), id, at);
}

QTextEdit* AddRichEdit(QDialog* dialog, int id, QRect at) {
  auto* e = place(dialog, new QTextEdit(dialog), id, at);
  e->setReadOnly(true);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return e;
}

QLineEdit* AddEdit(QDialog* dialog, int id, QRect at) { return place(dialog, new QLineEdit(dialog), id, at); }

int RunModal(int template_id, QDialog& dialog) {
  if (g_answerer) {
    // Marks that no button has ended the dialog yet; -1 differs from both Rejected (0) and
    // Accepted (1).
    dialog.setResult(-1);
    dialog.show();
    int answer = g_answerer->answer(template_id, &dialog);
    // A button that ended the dialog decides; otherwise the answerer does.
    if (!dialog.isVisible() && dialog.result() != -1) answer = dialog.result();
    dialog.hide();
    return answer;
  }
  return dialog.exec();
}

void HideAndCloseGap(QDialog* dialog, QWidget* hidden, std::initializer_list<QWidget*> movers) {
  // With a hidden control 20 high, the movers go up by 20 and a dialog of 200 is fixed at 180.
  const int dy = hidden->height();
  hidden->hide();
  MoveBy(movers, 0, -dy);
  dialog->setFixedHeight(dialog->height() - dy);
}

void MoveBy(std::initializer_list<QWidget*> widgets, int dx, int dy) {
  for (QWidget* w : widgets)
    if (w) w->move(w->x() + dx, w->y() + dy);
}

void GrowBy(QDialog* dialog, QWidget* growing, int extra) {
  dialog->setFixedHeight(dialog->height() + extra);
  if (growing) growing->resize(growing->width(), growing->height() + extra);
}

bool OnGuiThread(const std::function<void()>& fn) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  fd::ui::run_on_gui_thread(fn);
  return true;
}

// The active window may itself be a dialog; only the fallback search skips dialogs and hidden
// windows. Must run on the GUI thread.
QWidget* MainWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QDialog*>(w)) return w;
  return nullptr;
}

}  // namespace detail
}  // namespace rvcommonui
