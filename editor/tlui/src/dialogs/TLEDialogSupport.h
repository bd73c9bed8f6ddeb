// Small helpers the editor's dialogs share: pictures of the resource chain,
// the loaded texts as QStrings, named buttons and the help button.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

class QDialog;
class QPushButton;

// Picture ID of the resource chain (an icon, or a bitmap when BITMAP), null
// when the chain has none.
QPixmap TLELoadPixmap(unsigned id, bool bitmap = false);
// String ID of the editor's resources.
QString TLEText(unsigned id);
QString TLEQ(const std::string& text);
std::string TLEStd(const QString& text);
// Names WIDGET by its control number, so that tests find it.
void TLESetControlId(QWidget* widget, int id);
template <typename T>
T* TLEControl(const QWidget* parent, int id) {
  return parent->findChild<T*>(QString::number(id));
}
// A push button numbered ID with the text of string TEXT_ID (or TEXT).
QPushButton* TLEMakeButton(QWidget* parent, int id, const QString& text);
// Shows a modal message box captioned with string 200 over OWNER (the
// exclamation icon).
void TLEWarn(unsigned string_id, QWidget* owner);
void TLEWarnRange(long first, long second, unsigned string_id, QWidget* owner);
void TLEWarnText(const std::string& text, QWidget* owner);
