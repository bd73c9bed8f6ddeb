// The helpers that need the running Qt application: context help and
// bitmaps drawn with a transparent colour.
#include "rvcommon/CRVCommonUtility.h"

#include <fd/help.h>

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <string>

using qvstd::CQVString;

namespace {

// The window help opens for: the active window of the running application,
// else its first visible top-level window; null without an application or
// a window.
QWidget* help_owner() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isWindow() && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

int CRVCommonUtility::ShowContextHelp(const CQVString& file, unsigned long context_id, const CQVString& window,
                                      int fall_back, int relative) {
  if (!help_owner() || file.empty()) return 0;
  std::string path;
  if (relative) {
    CQVString folder;
    if (!GetRunTimeDirectory(folder)) return 0;
    path = folder.c_str();
  }
  path += file.c_str();
  if (!window.empty()) path += std::string(">") + window.c_str();
  const fd::help::Opened opened = fd::help::open_topic(path, static_cast<unsigned>(context_id));
  if (opened == fd::help::Opened::kYes) return 1;
  // A page the system could not open was named to the user already: the
  // contents would fare no better.
  if (opened == fd::help::Opened::kNotOpened || !fall_back) return 0;
  return fd::help::open_contents(file.c_str()) == fd::help::Opened::kYes ? 1 : 0;
}

void CRVCommonUtility::PrepareMask(QPixmap* image, QBitmap* mask, unsigned int colour, int x, int y) {
  if (!image || !mask || image->isNull()) return;
  QImage pixels = image->toImage().convertToFormat(QImage::Format_RGB32);
  if (colour == 0) colour = pixels.valid(x, y) ? pixels.pixel(x, y) : 0;
  const QRgb transparent = qRgb(qRed(colour), qGreen(colour), qBlue(colour));

  QImage bits(pixels.size(), QImage::Format_MonoLSB);
  bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  for (int row = 0; row < pixels.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
    for (int column = 0; column < pixels.width(); ++column) {
      const bool clear = qRgb(qRed(line[column]), qGreen(line[column]), qBlue(line[column])) == transparent;
      bits.setPixel(column, row, clear ? 0 : 1);
      if (clear) line[column] = qRgb(0, 0, 0);
    }
  }
  *mask = QBitmap::fromImage(bits);
  *image = QPixmap::fromImage(pixels);
}

void CRVCommonUtility::DrawTransparentBitmap(QPainter* target, const QBitmap* mask, int x, int y, int width,
                                             int height, const QPixmap* source, int source_x, int source_y) {
  if (!target || !mask || !source || width <= 0 || height <= 0) return;
  QPixmap part = source->copy(source_x, source_y, width, height);
  part.setMask(QBitmap::fromPixmap(mask->copy(source_x, source_y, width, height)));
  target->drawPixmap(x, y, part);
}
