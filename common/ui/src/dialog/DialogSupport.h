// Building blocks of the library's dialogs: controls placed at fixed
// positions as the dialog templates give them and named by their numbers,
// the modal run (with the test seam), and the layout moves the dialogs make
// when they open.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace rvcommonui::detail {

QString Q(const std::string& text);
std::string S(const QString& text);

QLabel* AddStatic(QDialog* dialog, int id, const QString& text, QRect at);
QPushButton* AddButton(QDialog* dialog, int id, const QString& text, QRect at);
QCheckBox* AddCheck(QDialog* dialog, int id, const QString& text, QRect at);
QRadioButton* AddRadio(QDialog* dialog, int id, const QString& text, QRect at);
QTextEdit* AddRichEdit(QDialog* dialog, int id, QRect at);
QLineEdit* AddEdit(QDialog* dialog, int id, QRect at);

// Runs DIALOG modally on the GUI thread (or hands it to the test answerer)
// and answers its end code.
int RunModal(int template_id, QDialog& dialog);

// Hides HIDDEN, moves MOVERS up by its height and shrinks DIALOG by it.
void HideAndCloseGap(QDialog* dialog, QWidget* hidden, std::initializer_list<QWidget*> movers);
// Moves WIDGETS by DX, DY.
void MoveBy(std::initializer_list<QWidget*> widgets, int dx, int dy);
// Grows DIALOG and GROWING by EXTRA pixels in height.
void GrowBy(QDialog* dialog, QWidget* growing, int extra);

// Runs FN on the GUI thread with the library's dialogs; false (FN not run)
// when there is no GUI application to show them.
bool OnGuiThread(const std::function<void()>& fn);

// The application's main window, if any: its active window or the first
// visible top-level window.
QWidget* MainWindow();

}  // namespace rvcommonui::detail
