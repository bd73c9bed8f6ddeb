// Drawing pieces shared by the list and its header.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QRect>

namespace listctrl_paint {

// A sunken edge around r (outer and inner border, all four sides), in the
// palette's 3-D colours.
inline void DrawSunkenEdge(QPainter* p, const QRect& r, const QPalette& pal) {
  auto edge = [p](const QRect& q, const QColor& topLeft, const QColor& bottomRight) {
    // Exclusive right and bottom edges, as the rectangles are measured.
    const int l = q.left(), t = q.top(), rr = q.left() + q.width() - 1, b = q.top() + q.height() - 1;
    p->setPen(topLeft);
    p->drawLine(l, t, rr - 1, t);
    p->drawLine(l, t, l, b - 1);
    p->setPen(bottomRight);
    p->drawLine(l, b, rr, b);
    p->drawLine(rr, t, rr, b);
  };
  edge(r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
  edge(r.adjusted(1, 1, -1, -1), pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
}

// The tick of a checked box: from (x, y) four 3-pixel vertical strokes stepping
// one pixel left and down, then three stepping one left and up.
inline void DrawTick(QPainter* p, int x, int y, const QColor& colour) {
  p->setPen(QPen(colour, 1));
  for (int i = 0; i < 4; ++i, --x, ++y) p->drawLine(x, y, x, y + 2);
  for (int i = 0; i < 3; ++i, --x, --y) p->drawLine(x, y, x, y + 2);
}

}  // namespace listctrl_paint
