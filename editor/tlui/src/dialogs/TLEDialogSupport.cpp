/*
 * Turns resource numbers and std strings into the Qt objects the dialogs use. Texts come from
 * TLELoadString, pictures pass through Qt's pixmap cache, and the warnings share one set of
 * message box flags.
 */
#include "TLEDialogSupport.h"

#include "TLESession.h"

#include <fd/resource.h>
#include <fd/ui.h>

#include <QPixmapCache>
#include <QPushButton>
#include <QWidget>

QPixmap TLELoadPixmap(unsigned id, bool bitmap) {
  // Decoded once per picture; windows made again and again reuse it.
  const QString key = QStringLiteral("tle-%1-%2").arg(bitmap ? 'b' : 'i').arg(id);
  // The key names the kind as well as the number: icon 12 is tle-i-12 and bitmap 12 is tle-b-12,
  // so the two do not mix.
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  std::string bytes;
  auto kind = bitmap ? fd::resource::Picture::kBitmap : fd::resource::Picture::kIcon;
  if (fd::resource::chain_load_picture(kind, id, bytes)) {
    pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                        static_cast<uint>(bytes.size()));
    // A picture that cannot be loaded or decoded is not cached, so the next call tries again.
    if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
  }
  return pixmap;
}

QString TLEText(unsigned id) { return QString::fromStdString(TLELoadString(id)); }

QString TLEQ(const std::string& text) { return QString::fromStdString(text); }

std::string TLEStd(const QString& text) { return text.toStdString(); }

void TLESetControlId(QWidget* widget, int id) { widget->setObjectName(QString::number(id)); }

QPushButton* TLEMakeButton(QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  TLESetControlId(button, id);
  // Push buttons in a QDialog are auto-default at first, and would become the default on focus.
  button->setAutoDefault(false);
  return button;
}

void TLEWarn(unsigned string_id, QWidget* owner) {
  TLEMessageBox(string_id, fd::ui::MB_OK | fd::ui::MB_ICONEXCLAMATION, owner);
}

void TLEWarnRange(long first, long second, unsigned string_id, QWidget* owner) {
  TLEMessageBox(first, second, "%ld", string_id, fd::ui::MB_OK | fd::ui::MB_ICONEXCLAMATION,
                owner);
}

void TLEWarnText(const std::string& text, QWidget* owner) {
  TLEMessageBox(text, fd::ui::MB_OK | fd::ui::MB_ICONEXCLAMATION, owner);
}
