#include "fd/ui.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include <algorithm>

namespace fd::ui {

namespace {

// The spacer fit_caption puts into a layout, told apart from the layout's
// own spacers so that a second fit resizes it instead of adding another.
class CaptionSpacer : public QSpacerItem {
 public:
  explicit CaptionSpacer(int width) : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed) {}
};

CaptionSpacer* spacer_in(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i)
    if (auto* spacer = dynamic_cast<CaptionSpacer*>(layout->itemAt(i))) return spacer;
  return nullptr;
}

// A layout that holds a spacer of WIDTH and is then at least that wide: a
// grid (the spacer spans a row of its own) or a vertical box.
bool widen_layout(QLayout* layout, int width) {
  if (CaptionSpacer* spacer = spacer_in(layout)) {
    spacer->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->invalidate();
    return true;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    grid->addItem(new CaptionSpacer(width), grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    return true;
  }
  auto* box = qobject_cast<QBoxLayout*>(layout);
  if (box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
    box->addItem(new CaptionSpacer(width));
    return true;
  }
  return false;
}

}  // namespace

int caption_advance(const QString& caption) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(caption);
}

int caption_width(const QString& caption) { return caption_advance(caption) + kCaptionAllowance; }

void fit_caption(QWidget* window) {
  if (!window) return;
  const int needed = caption_width(window->windowTitle());
  if (QLayout* layout = window->layout()) {
    const QMargins margins = layout->contentsMargins();
    if (widen_layout(layout, needed - margins.left() - margins.right())) return;
    // Another kind of layout: an explicit minimum, kept at least as wide as
    // the layout needs.
    window->setMinimumWidth(std::max(needed, layout->totalMinimumSize().width()));
    return;
  }
  const int gain = needed - window->width();
  if (gain <= 0) return;
  if (window->minimumWidth() == window->maximumWidth()) {
    window->setFixedWidth(needed);
  } else {
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
    window->resize(needed, window->height());
  }
  for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) child->move(child->x() + gain / 2, child->y());
}

}  // namespace fd::ui
